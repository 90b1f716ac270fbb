// Tests of the corpus index reader: the hashes, opening an index, the slot
// scan with its masks and fourth sets, the data-file cache and damaged files.
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/index_entry.h"
#include "corpus/index_hash.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the key hashes by themselves, then writes small index files, opens them and compares the
// postings found with those written. A key's hash names a bucket and a slot; that line of the IDX
// table holds an offset into the SID entry file, where the listed keys are compared, and the
// matching entry leads to its postings in the SSI or SSO file. Data files are opened when a lookup
// needs them and kept in a cache that indexes share, so the order of lookups decides which file is
// open.
struct HashCase {
    const char* key;
    // Returns the slot and hands the bucket back through its second argument.
    std::uint32_t (*hash)(const void*, std::uint32_t&);
    std::uint32_t bucket;
    std::uint32_t slot;
};

// The hash value is split by remainder and quotient. For number keys there are 5 buckets of 25
// slots: 399 mod 5 = 4 is the bucket of "3$", and 399 / 5 = 79, mod 25 = 4, is its slot. For the
// letter key "a1b", 123 = 4 x 27 + 15 gives bucket 15 and slot 4.
TEST(IndexHash, KeysLandInTheirBucketsAndSlots)
{
    // Worked by hand from the hash rules.
    const HashCase cases[] = {
        {"3$", HashNumberKey, 4, 4},    // n 3, h 36 x 11 + 3 = 399
        {"10", HashNumberKey, 0, 2},    // h 10
        {"*", HashNumberKey, 2, 17},    // no digits: h = 42 x 11 = 462
        {"", HashNumberKey, 0, 0},      // nothing at all
        {"1A", HashNumberKey, 1, 18},   // 65 x 11 + 1 = 716
        {"ab", HashLetterKey, 13, 0},   // 1 x 11 + 2 = 13
        {"a1b", HashLetterKey, 15, 4},  // (1 x 11 + 0) x 11 + 2 = 123
        {"AB", HashCodeKey, 10, 53},    // 65 x 13 + 66 = 911
        {"AB!C", HashCodeKey, 10, 122}, // 911 x 13 + 67 = 11910 (the "!" skipped)
        {"A!BC", HashCodeKey, 11, 53},  // 65 x 13 + 67 = 912 (the "!" and the third byte skipped)
        {"<b>", HashTextKey, 2, 63},    // (30 x 13 + 68) x 13 + 32 = 5986
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.key);
        // 99 is none of the expected buckets, so a hash that leaves its bucket unset fails the
        // check.
        std::uint32_t bucket = 99;
        EXPECT_EQ(c.hash(c.key, bucket), c.slot);
        EXPECT_EQ(bucket, c.bucket);
    }
}

// In C++ the remainder of a negative number is negative or zero, and turned into an unsigned value
// it would point far outside the table. Both results must therefore stay below their limits for
// keys with a minus sign, even for "-" with no digit after it.
TEST(IndexHash, NegativeNumberKeysStayInsideTheTable)
{
    for (const char* key : {"-1A", "-32768", "-9@@", "-"}) {
        SCOPED_TRACE(key);
        std::uint32_t bucket = 0;
        const std::uint32_t slot = HashNumberKey(key, bucket);
        EXPECT_LT(bucket, NumberKeyBuckets);
        EXPECT_LT(slot, NumberKeySlots);
    }
}

// Letters count from 1 for a to 26 for z whatever their case, and an accented letter counts as its
// base: 233, e with an acute, gives 5. Everything that is no letter gives 0, including 215, the
// multiplication sign, which lies in the midst of the accented capitals.
TEST(IndexHash, LetterValuesFoldAccentsAndCase)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {'a', 1},  {'Z', 26}, {'7', 0}, {233, 5}, {199, 3}, {209, 14}, {216, 15},
        {156, 15}, {159, 25}, {215, 0}, {223, 0}, {508, 5}, {'@', 0},
    };
    for (auto [code, value] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(IndexLetterValue(code), value);
    }
}

// The key is built from the letter's class, not the letter itself: 233 falls under E, and a digit
// under "^@", the class of non-letters. LetterKeyAtEnd decides on which side of the class the star
// goes.
TEST(IndexHash, LetterKeysNameTheFirstOrLastLetterClass)
{
    struct Case {
        std::uint32_t code;
        bool atEnd;
        const char* key;
    } cases[] = {
        {233, false, "E*"}, {'7', false, "^@*"}, {'q', false, "Q*"}, {233, true, "*E"}, {'7', true, "*^@"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LetterKeyAtEnd = c.atEnd;
        EXPECT_STREQ(MakeLetterKeyText(c.code), c.key);
    }
    // The flag is global and outlives this test, so it is put back for those that run after it.
    LetterKeyAtEnd = false;
}

TEST(IndexHash, WildcardKeysTellLetterKeysApart)
{
    struct Case {
        const char* key;
        bool wildcard;
        bool letterKey;
    } cases[] = {{"cat", false, false}, {"E*", true, true},  {"^@*", true, true},
                 {"ca*", true, false},  {"*E", true, false}, {"?", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts as true so that the function has to write false itself for a key such as "cat",
        // which is no wildcard at all.
        bool letter = true;
        EXPECT_EQ(IsWildcardKey(c.key, letter), c.wildcard);
        EXPECT_EQ(letter, c.letterKey);
    }
}

// Adds a lookup that checks its own bookkeeping, so that each test using it also proves the two
// counters right, for empty results too.
class IndexLookupTest : public IndexFolderTest {
protected:
    // Looks a key up and answers its entries (the set is freed).
    Postings Lookup(CorpusIndex* index, const char* key, int mask, int& flag, PostingTotals* totals = nullptr,
                    int mode = 0)
    {
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = LookupIndexKey(index, key, mode, count, total, flag, mask, totals, false);
        // The entries are copied out before the set is deleted below, so the returned list does
        // not depend on it.
        Postings out = EntriesOf(set);
        std::uint32_t sum = 0;
        for (auto& e : out)
            sum += e.second;
        // count is the number of entries and total the sum of their second members: {3, 1}, {4,
        // 1}, {9, 2} gives 3 and 4.
        EXPECT_EQ(count, out.size());
        EXPECT_EQ(total, sum);
        DeleteHitSet(set);
        return out;
    }
};

TEST_F(IndexLookupTest, EveryWrittenKeyIsFoundWithItsPostings)
{
    IndexWriter writer(KeyKindText, false);
    // a and b share no first member, so their union has three entries and shows whether one list
    // or both were read.
    const Postings a{{3, 1}, {9, 2}}, b{{4, 1}}, c{{700, 5}};
    ASSERT_TRUE(writer.Add("<b>", {a, b, {}}, UnitePostings(a, b)));
    ASSERT_TRUE(writer.Add("</b>", {c, {}, {}}, c));
    ASSERT_TRUE(writer.Add("<#>", {{}, {}, {}}, a));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindText, 0, IndexFolderMarkup);
    ASSERT_NE(index, nullptr);
    // The flag goes in as a request and comes back changed by the lookup, so it is set anew before
    // each call that depends on it.
    int flag = 2;
    EXPECT_EQ(Lookup(index, "<b>", 3, flag), (Postings{{3, 1}, {4, 1}, {9, 2}}));
    EXPECT_EQ(flag, IndexFileSsi);
    flag = 2;
    // Mask 1 picks list 0 alone, so the entry {4, 1} of list 1 must be absent.
    EXPECT_EQ(Lookup(index, "<b>", 1, flag), a);
    flag = 2;
    EXPECT_EQ(Lookup(index, "</b>", 3, flag), c);
    flag = 2;
    EXPECT_TRUE(Lookup(index, "<i>", 3, flag).empty());
    // A postings flag of 0 asks for the fourth set.
    flag = 0;
    // Mask 1 would give only a; the entry {4, 1} shows that the answer came from the fourth set,
    // which holds the union.
    EXPECT_EQ(Lookup(index, "<b>", 1, flag), (Postings{{3, 1}, {4, 1}, {9, 2}}));
    EXPECT_EQ(flag, 2);
    EXPECT_TRUE(errors_.texts().empty());
    DeleteCorpusIndex(index);
}

// The mask asks for list 0, which this entry does not have. The lookup then turns to the fourth
// set instead of answering with nothing.
TEST_F(IndexLookupTest, AnEntryWithoutListsZeroAndOneIsAnsweredFromItsFourthSet)
{
    IndexWriter writer(KeyKindNumber, false);
    ASSERT_TRUE(writer.Add("*", {{}, {}, {}}, {{12, 1}, {40, 1}}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindNumber, 2, IndexFolderNodal);
    ASSERT_NE(index, nullptr);
    int flag = 2;
    EXPECT_EQ(Lookup(index, "*", 1, flag), (Postings{{12, 1}, {40, 1}}));
    EXPECT_EQ(flag, 2);
    DeleteCorpusIndex(index);
}

TEST_F(IndexLookupTest, TheMaskChoosesTheListsReadAndTotalsCountThemAll)
{
    IndexWriter writer(KeyKindText, false);
    // The three lists carry the different sums 2, 3 and 4, so each total shows which lists went
    // into it.
    const Postings l0{{1, 2}}, l1{{2, 3}}, l2{{3, 4}};
    ASSERT_TRUE(writer.Add("<x>", {l0, l1, l2}, UnitePostings(l0, l1)));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindText, 0, IndexFolderMarkup);
    ASSERT_NE(index, nullptr);
    struct Case {
        int mask;
        Postings read;
        // Lists 0 and 1 are counted whatever the mask says. List 2 is counted only when the mask
        // has bit 4, and it then goes into the first total: 2 + 4 = 6.
        std::uint32_t totals0, totals1;
    } cases[] = {
        {1, {{1, 2}}, 2, 3},                 // list 0; list 1 is considered and counted
        {2, {{2, 3}}, 2, 3},                 // list 1
        {3, {{1, 2}, {2, 3}}, 2, 3},         // lists 0 and 1
        {5, {{1, 2}, {3, 4}}, 6, 3},         // lists 0 and 2
        {4, {}, 6, 3},                       // list 2 alone is counted, never read
        {7, {{1, 2}, {2, 3}, {3, 4}}, 6, 3}, // all three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        int flag = 2;
        // Fresh totals for each mask; sums left from the case before would otherwise be mixed in.
        PostingTotals* totals = NewPostingTotals();
        EXPECT_EQ(Lookup(index, "<x>", c.mask, flag, totals), c.read);
        EXPECT_EQ(totals->total[0], c.totals0);
        EXPECT_EQ(totals->total[1], c.totals1);
        // List 2 has no total of its own, even when it is read.
        EXPECT_EQ(totals->total[2], 0u);
        FreePostingTotals(totals);
    }
    DeleteCorpusIndex(index);
}

TEST_F(IndexLookupTest, NumberKeysCompareExactly)
{
    // "100" is written in the slot of "10", so the comparison alone tells them apart.
    IndexWriter writer(KeyKindNumber, false);
    // The key "10" has hash value 10, which gives bucket 0 and slot 2. "100" belongs in slot 20 of
    // the same bucket, since 100 / 5 = 20.
    std::uint32_t bucket = 0;
    const std::uint32_t slot = HashNumberKey("10", bucket);
    ASSERT_TRUE(writer.Add("100", bucket, slot, {{}, {}, {}}, {{5, 1}}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindNumber, 2, IndexFolderNodal);
    ASSERT_NE(index, nullptr);
    int flag = 2;
    // The scan does reach an entry here, "100", and must turn it down although it begins with the
    // key sought.
    EXPECT_TRUE(Lookup(index, "10", 1, flag).empty());
    EXPECT_EQ(Lookup(index, "100", 1, flag).size(), 0u) << "100 hashes elsewhere";
    DeleteCorpusIndex(index);
}

TEST_F(IndexLookupTest, AnEmptySlotLineGivesNoOffsetAndTheEntryFileStaysShut)
{
    // Hand-written: 5 x 25 slots, only bucket 4 slot 4 ("3$") used.
    std::string idx = "125\n";
    for (int i = 0; i < 125; ++i)
        idx += i == 4 * 25 + 4 ? "0\n" : "\n";
    WriteBytes(FilePath(IndexFolderNodal, "t.IDX"), idx);
    // One key in the list, then the key closed by byte 0x87, three dashes for the lists it lacks
    // and the offset 0 of its fourth set in the SSI file. The dash also ends the \x escape, which
    // would take in any hex digit that followed it directly.
    WriteBytes(FilePath(IndexFolderNodal, "t.SID"), "1|3$\x87- - - 0\n");
    WriteBytes(FilePath(IndexFolderNodal, "t.SSI"), "1[1]7a\n");
    CorpusIndex* index = OpenIndex("t", 2, KeyKindNumber, IndexFolderNodal);
    ASSERT_NE(index, nullptr);
    // The header gives the slots of all buckets together: 125 / 5 = 25.
    EXPECT_EQ(index->slotsPerBucket, 25u);
    // A blank line means that no key hashes there and is told apart from offset 0, which is the
    // valid start of the entry file.
    EXPECT_EQ(IndexSlotOffset(index, 0, 0), -1);
    EXPECT_EQ(IndexSlotOffset(index, 4, 4), 0);
    int flag = 2;
    // "10" belongs to bucket 0, slot 2, a blank line, so the answer is known without the entry
    // file. A cached size of -1 below shows that the file is not open.
    EXPECT_TRUE(Lookup(index, "10", 1, flag).empty());
    EXPECT_EQ(CachedIndexFileSize(index, IndexFileSid), -1) << "the SID file was opened";
    EXPECT_EQ(Lookup(index, "3$", 1, flag), (Postings{{7, 1}}));
    EXPECT_GE(CachedIndexFileSize(index, IndexFileSid), 0);
    DeleteCorpusIndex(index);
}

// With "\r\n" an unused slot's line still holds a "\r". It must read as blank, and the used line
// as a plain 0.
TEST_F(IndexLookupTest, SlotTablesWithWindowsLineEndsReadAlike)
{
    std::string idx = "125\r\n";
    for (int i = 0; i < 125; ++i)
        idx += i == 4 * 25 + 4 ? "0\r\n" : "\r\n";
    WriteBytes(FilePath(IndexFolderNodal, "t.IDX"), idx);
    WriteBytes(FilePath(IndexFolderNodal, "t.SID"), "1|3$\x87- - - 0\r\n");
    WriteBytes(FilePath(IndexFolderNodal, "t.SSI"), "1[1]7a\r\n");
    CorpusIndex* index = OpenIndex("t", 2, KeyKindNumber, IndexFolderNodal);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(IndexSlotOffset(index, 0, 0), -1);
    EXPECT_EQ(IndexSlotOffset(index, 4, 4), 0);
    // The slot right after the used one: its line must not pick up the offset before it.
    EXPECT_EQ(IndexSlotOffset(index, 4, 5), -1);
    int flag = 2;
    EXPECT_EQ(Lookup(index, "3$", 1, flag), (Postings{{7, 1}}));
    DeleteCorpusIndex(index);
}

// The cache holds one open entry file for both indexes. The lookup in b closes the file of a,
// whose size then reads -1, and the next lookup in a has to open it again and still find its own
// posting.
TEST_F(IndexLookupTest, TwoLookupsInTwoIndexesReopenTheEntryFile)
{
    IndexWriter first(KeyKindNumber, false), second(KeyKindNumber, false);
    ASSERT_TRUE(first.Add("*", {{}, {}, {}}, {{1, 1}}));
    ASSERT_TRUE(second.Add("*", {{}, {}, {}}, {{2, 1}}));
    CorpusIndex* a = WriteAndOpen(first, KeyKindNumber, 2, IndexFolderNodal, "a");
    CorpusIndex* b = WriteAndOpen(second, KeyKindNumber, 2, IndexFolderLdb, "b");
    ASSERT_TRUE(a && b);
    int flag = 2;
    EXPECT_EQ(Lookup(a, "*", 1, flag), (Postings{{1, 1}}));
    EXPECT_GE(CachedIndexFileSize(a, IndexFileSid), 0);
    EXPECT_EQ(Lookup(b, "*", 1, flag), (Postings{{2, 1}}));
    EXPECT_EQ(CachedIndexFileSize(a, IndexFileSid), -1);
    EXPECT_GE(CachedIndexFileSize(b, IndexFileSid), 0);
    EXPECT_EQ(Lookup(a, "*", 1, flag), (Postings{{1, 1}}));
    EXPECT_GE(CachedIndexFileSize(a, IndexFileSid), 0);
    DeleteCorpusIndex(a);
    DeleteCorpusIndex(b);
}

// With the last argument true the lookup only tells whether the key exists. It answers with the
// address of KeyFoundMarker, a shared marker and not a set built for the caller, so it is compared
// by address and not passed to DeleteHitSet; null means the key is absent.
TEST_F(IndexLookupTest, StopAtFirstAnswersTheFoundMarker)
{
    IndexWriter writer(KeyKindCode, true);
    ASSERT_TRUE(writer.Add("\x1f!!", {{{4, 1}}, {}, {}}, {}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindCode, 1, IndexFolderNodal);
    ASSERT_NE(index, nullptr);
    std::uint32_t count = 9, total = 9;
    int flag = 1;
    EXPECT_EQ(LookupIndexKey(index, "\x1f!!", 7, count, total, flag, 3, nullptr, true), &KeyFoundMarker);
    EXPECT_EQ(LookupIndexKey(index, "!!!", 7, count, total, flag, 3, nullptr, true), nullptr);
    // Without stopping, the lists come from the SSO file.
    flag = 1;
    EXPECT_EQ(Lookup(index, "\x1f!!", 3, flag, nullptr, 7), (Postings{{4, 1}}));
    EXPECT_EQ(flag, IndexFileSso);
    DeleteCorpusIndex(index);
}

// The lower-case spelling finds the entry under options 0, so both spellings lead to the same slot
// and the comparison alone decides about case.
TEST_F(IndexLookupTest, WordKeysCompareByTheSearchOptions)
{
    IndexWriter writer(KeyKindWord, false);
    ASSERT_TRUE(writer.Add("Caf&eacute;", {{{1, 1}}, {}, {}}, {{1, 1}}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindWord, 0, IndexFolderLexical);
    ASSERT_NE(index, nullptr);
    int flag = 2;
    EXPECT_EQ(Lookup(index, "Caf&eacute;", 1, flag, nullptr, 0).size(), 1u);
    // Case counts only with option bit 64.
    EXPECT_EQ(Lookup(index, "caf&eacute;", 1, flag, nullptr, 0).size(), 1u);
    EXPECT_EQ(Lookup(index, "caf&eacute;", 1, flag, nullptr, 64).size(), 0u);
    DeleteCorpusIndex(index);
}

// Damaged files: each gives no postings and one message, never a crash.
TEST_F(IndexLookupTest, DamagedIndexFilesGiveNoPostingsAndOneMessage)
{
    struct Case {
        const char* name;
        std::string idx, sid, ssi;
        // False where the fault lies in the slot table, which is checked on opening. Faults in the
        // entry and set files come to light in the first lookup that reads them.
        bool opens;
    };
    auto table = [](const std::string& slot) {
        std::string idx = "125\n";
        for (int i = 0; i < 125; ++i)
            idx += i == 4 * 25 + 4 ? slot + "\n" : "\n";
        return idx;
    };
    // The case that breaks off holds "4$" and not "3$": the first key does not match, so the scan
    // goes on to the second key that its count promises and meets the end of the file.
    const Case cases[] = {
        {"header is no number", "abc\n", "", "", false},
        {"header below the bucket count", "3\n\n\n\n", "", "", false},
        {"table breaks off", "125\n5\n", "", "", false},
        {"slot offset is negative", table("-7"), "", "", false},
        {"slot offset beyond the entry file", table("900"), "1|3$\x87- - - 0\n", "1[1]7a\n", true},
        {"list count without its bar", table("0"), "1 3$\x87- - - 0\n", "1[1]7a\n", true},
        {"list claims more keys than the file holds", table("0"), "99999|3$\x87- - - 0\n", "1[1]7a\n", true},
        {"list breaks off", table("0"), "2|4$\x87- - - 0\n", "1[1]7a\n", true},
        {"key without its end", table("0"), "1|3$", "1[1]7a\n", true},
        {"posting beyond the set file", table("0"), "1|3$\x87- - - 500\n", "1[1]7a\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        WriteBytes(FilePath(IndexFolderNodal, "t.IDX"), c.idx);
        WriteBytes(FilePath(IndexFolderNodal, "t.SID"), c.sid);
        WriteBytes(FilePath(IndexFolderNodal, "t.SSI"), c.ssi);
        CorpusIndex* index = OpenIndex("t", 2, KeyKindNumber, IndexFolderNodal);
        EXPECT_EQ(index != nullptr, c.opens);
        if (index) {
            int flag = 2;
            EXPECT_TRUE(Lookup(index, "3$", 1, flag).empty());
            // The second lookup meets the same damage and must stay silent, or the check for
            // exactly one message would fail.
            EXPECT_TRUE(Lookup(index, "3$", 1, flag).empty());
        }
        ASSERT_EQ(errors_.texts().size(), 1u);
        EXPECT_NE(errors_.texts()[0].find("Damaged"), std::string::npos) << errors_.texts()[0];
        // The next case writes files of the same names, so the cache has to let go of these first;
        // otherwise it could go on reading the old ones.
        CloseIndexDataFiles();
        DeleteCorpusIndex(index);
    }
}

// Absence is not damage: a missing index gives null and a missing data file gives no postings,
// both without a message.
TEST_F(IndexLookupTest, AMissingIndexOrDataFileGivesNothingAndNoMessage)
{
    EXPECT_EQ(OpenIndex("none", 0, KeyKindText, IndexFolderMarkup), nullptr);
    IndexWriter writer(KeyKindText, false);
    ASSERT_TRUE(writer.Add("<b>", {{{1, 1}}, {}, {}}, {{1, 1}}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindText, 0, IndexFolderMarkup);
    ASSERT_NE(index, nullptr);
    // Taken away after the index was opened and before its first lookup, so the failure happens
    // when the postings are to be read.
    std::filesystem::remove(FilePath(IndexFolderMarkup, "t.SSI"));
    int flag = 2;
    EXPECT_TRUE(Lookup(index, "<b>", 1, flag).empty());
    EXPECT_TRUE(errors_.texts().empty());
    DeleteCorpusIndex(index);
}

TEST_F(IndexLookupTest, TheIndexKeepsItsPathAndSwitchesExtensions)
{
    IndexWriter writer(KeyKindText, false);
    ASSERT_TRUE(writer.Add("<b>", {{{1, 1}}, {}, {}}, {{1, 1}}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindText, 0, IndexFolderMarkup, "stem");
    ASSERT_NE(index, nullptr);
    const std::string sid = GetIndexSidPath(index);
    // "\stem.SID" has nine characters, so the check covers the end of the path and not the folder,
    // which varies.
    EXPECT_EQ(sid.substr(sid.size() - 9), "\\stem.SID");
    EXPECT_TRUE(OpenIndexOwnFiles(index));
    // A second call with the files already open must succeed as well.
    EXPECT_TRUE(OpenIndexOwnFiles(index));
    ASSERT_NE(index->ownSid, nullptr);
    // The index's own handle stands at the start of the file, so the text read up to the key's end
    // still has the "1|" in front.
    EXPECT_STREQ(ReadIndexKey(index->ownSid), "1|<b>") << "the slot list's count comes first";
    char* stem = FindIndexFileStem(IndexFolderMarkup);
    ASSERT_NE(stem, nullptr);
    EXPECT_STREQ(stem, "stem");
    // The stem comes back as a block that the caller owns and has to free.
    FreeBlock(stem);
    DeleteCorpusIndex(index);
}

} // namespace
