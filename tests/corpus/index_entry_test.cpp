// Tests of index entries: reading entry lines, collecting and sorting entries,
// merging their postings (by unions and densely), the in-memory index, the
// ditto index and the close timer of the data-file cache.
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_entry.h"
#include "corpus/index_hash.h"
#include "corpus/label_codes.h"
#include "corpus/sentence_position.h"
#include "index_test_support.h"
#include "support/headless_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

namespace {

// Small index files are made from literal bytes or with IndexWriter, read back through the index
// functions, and compared with sums kept in plain vectors and maps. Merging runs from sorted
// record offsets through ReadIndexEntries to MergeEntryPostings, while key lookups go by hash
// bucket and slot. The position layout and the grammar are process-wide, so fixtures set them up
// before each test and undo them afterwards. Entry lists, hit sets and indexes are raw pointers
// released by hand. The helper here rewinds its temporary file so that reading starts at the first
// byte; the caller closes it.
std::FILE* file_of(const std::string& bytes)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

TEST(IndexEntry, AnEntryLineGivesItsOffsetsAndReportsTheLineEnd)
{
    // The literals are split after the byte that ends the key because a hex escape takes in every
    // hex digit after it: "\x8712" would be read as one escape, not as 0x87 followed by "12".
    struct Case {
        std::string line;
        // Single spaces separate the four fields, and both "-" and an empty field read as -1. In
        // "5 6  8" the third field is the nothing between two spaces, giving 5, 6, -1 and 8.
        std::int32_t o0, o1, o2, fourth;
        // True when the fourth number is followed by a line end, "\r\n" included; more text on the
        // line, as in "7 next", gives false.
        bool lineEnd;
        std::string key;
    } cases[] = {
        {"key\x87"
         "12 - - 7\n",
         12, -1, -1, 7, true, "key"},
        {"key\x87"
         "12 - - 7 next",
         12, -1, -1, 7, false, "key"},
        {"k\x87"
         "1 2 3 4\r\n",
         1, 2, 3, 4, true, "k"},
        {"\x87  - 9\n", -1, -1, -1, 9, true, ""},
        {"w\xff"
         "5 6  8\n",
         5, 6, -1, 8, true, "w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::FILE* f = file_of(c.line);
        IndexEntry entry;
        EXPECT_EQ(ReadIndexEntry(&entry, f, true), c.lineEnd);
        EXPECT_EQ(entry.offsets[0], c.o0);
        EXPECT_EQ(entry.offsets[1], c.o1);
        EXPECT_EQ(entry.offsets[2], c.o2);
        EXPECT_EQ(entry.fourth, c.fourth);
        // This has to stop the test on a null key, since building a std::string from a null
        // pointer is undefined.
        ASSERT_NE(entry.key, nullptr);
        EXPECT_EQ(std::string(entry.key), c.key);
        DestroyIndexEntry(&entry);
        std::fclose(f);
    }
}

TEST(IndexEntry, AnEntryCutOffByTheEndOfTheFileIsNotWhole)
{
    // The cuts fall inside the key, right after its end byte, and after two of the four numbers.
    for (const char* bytes : {"key", "key\x87",
                              "key\x87"
                              "1 2"}) {
        SCOPED_TRACE(bytes);
        std::FILE* f = file_of(bytes);
        IndexEntry entry;
        // Starts out true, so the check below passes only if the reader itself clears it.
        bool whole = true;
        ReadIndexEntry(&entry, f, false, &whole);
        EXPECT_FALSE(whole);
        EXPECT_EQ(entry.key, nullptr);
        std::fclose(f);
    }
}

class IndexEntryFileTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        // The order here must match the std::tie in TearDown, or the globals would get each
        // other's values back. They outlive the test, so later tests would otherwise run with this
        // layout.
        saved_ = {SentenceShift, SentenceMask, TextMask, TotalTexts};
        SentenceShift = 10;
        // The two masks share out 32 bits: 1023 covers the low ten, matching the shift of 10, and
        // 0x3FFFFF the remaining 22.
        SentenceMask = 1023;
        TextMask = 0x3FFFFF;
        TotalTexts = 3;
    }
    void TearDown() override
    {
        std::tie(SentenceShift, SentenceMask, TextMask, TotalTexts) = saved_;
        IndexFolderTest::TearDown();
    }
    // corpus.SSI for texts of the given sentence counts.
    static Postings WriteUniverse(std::initializer_list<int> sentences)
    {
        // Sentences count from 1 and texts from 0, so {2, 1} yields text 0 sentences 1 and 2, then
        // text 1 sentence 1. That order keeps the appended positions ascending. Each has a count
        // of 1, which is why the number of sentences and the total passed to AppendHitSetText are
        // the same.
        Postings all;
        std::uint32_t t = 0;
        for (int n : sentences) {
            for (int s = 1; s <= n; ++s)
                all.emplace_back(MakeSentencePosition(t, static_cast<std::uint32_t>(s)), 1);
            ++t;
        }
        IndexWriter dummy(KeyKindText, false);
        std::string text;
        HitSetChunk* set = NewHitSet();
        for (auto& [p, c] : all)
            AppendToHitSet(set, p, c);
        AppendHitSetText(text, set, static_cast<std::uint32_t>(all.size()),
                         static_cast<std::uint32_t>(all.size()));
        DeleteHitSet(set);
        WriteBytes(std::string(VariablesFolder) + "/corpus.SSI", text);
        return all;
    }
    std::tuple<int, std::uint32_t, std::uint32_t, int> saved_;
};

TEST_F(IndexEntryFileTest, EntriesAreReadAtTheirOffsetsAndTheirPostingsMerged)
{
    IndexWriter writer(KeyKindText, false);
    const Postings a{{1, 1}, {1025, 2}}, b{{1, 3}}, c{{2050, 1}};
    ASSERT_TRUE(writer.Add("<a>", {a, {}, {}}, a));
    // The last argument is the union of the entry's own lists, so it has to change along with
    // them.
    ASSERT_TRUE(writer.Add("<b>", {b, c, {}}, UnitePostings(b, c)));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindText, 0, IndexFolderMarkup);
    ASSERT_NE(index, nullptr);
    // This hit set holds file offsets of entry records in place of sentence positions. The offsets
    // are sorted first so that they are appended in ascending order.
    HitSetChunk* offsets = NewHitSet();
    std::vector<std::int32_t> records = writer.RecordOffsets();
    std::sort(records.begin(), records.end());
    for (std::int32_t r : records)
        AppendToHitSet(offsets, static_cast<SentencePosition>(r), 1);
    std::FILE* sid = OpenIndexDataFile(index, IndexFileSid);
    IndexEntry* list = ReadIndexEntries(offsets, sid);
    DeleteHitSet(offsets);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    // Entries read by offset come without their keys, so code that needs key text cannot use this
    // list.
    EXPECT_EQ(list->key, nullptr);
    std::uint32_t count = 0, total = 0;
    PostingTotals* totals = NewPostingTotals();
    HitSetChunk* merged =
        MergeEntryPostings(list, OpenIndexDataFile(index, IndexFileSsi), count, total, 1, totals, -1);
    // Mask 1: lists 0 only, list 1 counted.
    EXPECT_EQ(EntriesOf(merged), (Postings{{1, 4}, {1025, 2}}));
    // Two sentences remain, with 1 + 3 hits at position 1 and 2 at 1025, so the total is 6. The
    // single hit at 2050 belongs to list 1 and shows up in totals->total[1] alone.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(total, 6u);
    EXPECT_EQ(totals->total[0], 6u);
    EXPECT_EQ(totals->total[1], 1u);
    DeleteHitSet(merged);
    FreePostingTotals(totals);
    DeleteCorpusIndex(index);
}

TEST_F(IndexEntryFileTest, LongEntryListsMergeDenselyAsUnionsWould)
{
    const Postings universe = WriteUniverse({40, 70, 25});
    // A fixed seed gives the same postings on every run, so a failure can be repeated.
    std::mt19937 random(7);
    IndexWriter writer(KeyKindText, false);
    std::map<SentencePosition, std::uint32_t> expected;
    const int entries = 101;
    for (int e = 0; e < entries; ++e) {
        Postings lists[2];
        // Each list takes about one in nine of the 135 sentences, with counts from 1 to 3. Walking
        // the universe in order keeps the list ascending.
        for (auto& list : lists)
            for (auto& [p, c] : universe)
                if (random() % 9 == 0)
                    list.emplace_back(p, 1 + random() % 3);
        // Both lists are summed because the merge below is called with mask 3, which takes lists 0
        // and 1.
        for (auto& list : lists)
            for (auto& [p, c] : list)
                expected[p] += c;
        ASSERT_TRUE(writer.Add("<k" + std::to_string(e) + ">", {lists[0], lists[1], {}}, {}));
    }
    // A sentence the set of all sentences lacks still counts.
    expected[MakeSentencePosition(1, 900)] += 4;
    // Text 1 was written with 70 sentences, so sentence 900 is missing from corpus.SSI, though it
    // still fits the sentence mask of 1023.
    ASSERT_TRUE(writer.Add("<gap>", {{{MakeSentencePosition(1, 900), 4}}, {}, {}}, {}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindText, 0, IndexFolderMarkup);
    ASSERT_NE(index, nullptr);
    // The first round reads all 102 entries and the second just the 100 lowest offsets, so the two
    // rounds fall on either side of the switch between merging methods.
    for (int n : {entries + 1, 100}) {
        SCOPED_TRACE(n);
        std::vector<std::int32_t> records(writer.RecordOffsets().begin(), writer.RecordOffsets().end());
        std::sort(records.begin(), records.end());
        // 100 entries take unions; the gap entry is then left out.
        std::map<SentencePosition, std::uint32_t> want = expected;
        if (n == 100) {
            // With fewer entries the full sums no longer apply. The expected ones are rebuilt by
            // reading each posting list on its own and adding it to the map, which does not depend
            // on the merge being tested.
            want.clear();
            HitSetChunk* offsets = NewHitSet();
            for (int k = 0; k < n; ++k)
                AppendToHitSet(offsets, static_cast<SentencePosition>(records[static_cast<std::size_t>(k)]),
                               1);
            IndexEntry* list = ReadIndexEntries(offsets, OpenIndexDataFile(index, IndexFileSid));
            DeleteHitSet(offsets);
            for (IndexEntry* e = list; e; e = e->next)
                for (int j = 0; j < 2; ++j)
                    if (e->offsets[j] >= 0) {
                        // A negative offset marks a list the entry does not have, so just the
                        // others are read.
                        std::uint32_t c = 0, t = 0;
                        HitSetChunk* s = ReadPostingsAt(index, e->offsets[j], c, t, IndexFileSsi);
                        for (auto& [p, k] : EntriesOf(s))
                            want[p] += k;
                        DeleteHitSet(s);
                    }
            // DeleteIndexEntryList leaves the head in place, so the head needs its own call, and
            // that call must come second.
            DeleteIndexEntryList(list);
            DeleteIndexEntry(list);
        }
        HitSetChunk* offsets = NewHitSet();
        for (int k = 0; k < n; ++k)
            AppendToHitSet(offsets, static_cast<SentencePosition>(records[static_cast<std::size_t>(k)]), 1);
        IndexEntry* list = ReadIndexEntries(offsets, OpenIndexDataFile(index, IndexFileSid));
        DeleteHitSet(offsets);
        std::uint32_t count = 0, total = 0;
        HitSetChunk* merged =
            MergeEntryPostings(list, OpenIndexDataFile(index, IndexFileSsi), count, total, 3, nullptr, -1);
        const Postings got = EntriesOf(merged);
        // The map iterates by ascending position, so its copy can be compared element by element
        // with the merged set.
        const Postings wanted(want.begin(), want.end());
        EXPECT_EQ(got, wanted);
        EXPECT_EQ(count, wanted.size());
        std::uint32_t sum = 0;
        for (auto& [p, c] : wanted)
            sum += c;
        EXPECT_EQ(total, sum);
        // No zero counts remain after the dense pass.
        EXPECT_TRUE(std::none_of(got.begin(), got.end(), [](auto& e) { return e.second == 0; }));
        DeleteHitSet(merged);
    }
    DeleteCorpusIndex(index);
}

TEST_F(IndexEntryFileTest, CollectingStopsAfterTheRunOfOneWordWithModeEight)
{
    // Word keys "cat" "Cat" "cat" "dog" in one slot; with mode 0 case does not count.
    IndexWriter writer(KeyKindWord, false);
    std::uint32_t bucket = 0;
    // HashWordKey returns the slot and sets bucket by reference, so it must run before either is
    // used. All four keys, "dog" too, are then placed in the slot of "cat" by hand.
    const std::uint32_t slot = HashWordKey("cat", bucket);
    for (const char* key : {"cat", "Cat", "dog", "CAT"})
        ASSERT_TRUE(writer.Add(key, bucket, slot, {{{1, 1}}, {}, {}}, {{1, 1}}));
    CorpusIndex* index = WriteAndOpen(writer, KeyKindWord, 0, IndexFolderLexical);
    ASSERT_NE(index, nullptr);
    // Takes over the list: the key texts are copied out before the entries are deleted, so the
    // caller must not touch the list again.
    auto keys = [](IndexEntry* list) {
        std::vector<std::string> out;
        for (IndexEntry* e = list; e; e = e->next)
            out.emplace_back(e->key);
        DeleteIndexEntryList(list);
        DeleteIndexEntry(list);
        return out;
    };
    EXPECT_EQ(keys(CollectMatchingEntries(index, "cat", 0)), (std::vector<std::string>{"cat", "Cat", "CAT"}));
    // "dog" stands between "Cat" and "CAT" and ends the run, so "CAT" is not reached. Mode 0 above
    // passes over "dog" and finds all three.
    EXPECT_EQ(keys(CollectMatchingEntries(index, "cat", 8)), (std::vector<std::string>{"cat", "Cat"}));
    EXPECT_EQ(keys(CollectMatchingEntries(index, "cat", 64)), (std::vector<std::string>{"cat"}));
    DeleteCorpusIndex(index);
}

// The sort hands over pointers to entry pointers, in the manner of qsort, hence the double
// dereference. Neither key may be null.
int by_key(const void* a, const void* b)
{
    return std::strcmp((*static_cast<IndexEntry* const*>(a))->key,
                       (*static_cast<IndexEntry* const*>(b))->key);
}

TEST(IndexEntryList, SortingOrdersEveryEntryOfLongLists)
{
    for (int n : {511, 512, 3000}) {
        SCOPED_TRACE(n);
        IndexEntry* head = nullptr;
        for (int i = 0; i < n; ++i) {
            auto* e = new IndexEntry;
            char key[16];
            // 7919 is prime and divides none of the sizes, so each number below n turns up exactly
            // once, in scrambled order: for 512 the keys start 0, 239, 478, 205. Zero padding
            // makes strcmp order equal numeric order.
            std::snprintf(key, sizeof key, "%05d", (i * 7919) % n);
            NewIndexEntry(e, key, head);
            head = e;
        }
        // The result must replace head, because the entry that was first before sorting may now
        // stand anywhere in the list.
        head = SortIndexEntryList(head, by_key, n);
        int seen = 0;
        for (IndexEntry* e = head; e; e = e->next, ++seen) {
            char key[16];
            std::snprintf(key, sizeof key, "%05d", seen);
            ASSERT_STREQ(e->key, key);
        }
        // The loop would also end quietly on a shortened list; this count catches entries lost
        // from the tail.
        EXPECT_EQ(seen, n);
        DeleteIndexEntryList(head);
        DeleteIndexEntry(head);
    }
}

TEST(InMemoryIndex, AddingAKeyAgainCountsItsOccurrences)
{
    auto* index = CreateDittoIndex(new CorpusIndex);
    const char* keys[] = {"AB!of course", "AB!of course", "AB!at all", "AB!of course"};
    // AddKeyToIndex takes its key from the shared ScratchText buffer, so the text must be written
    // before each call. The comma operator keeps both steps in the loop body.
    for (const char* key : keys)
        std::snprintf(ScratchText, ScratchTextSize, "%s", key), AddKeyToIndex(index);
    std::uint32_t bucket = 0;
    const std::uint32_t slot = HashDittoKey("AB!of course", bucket);
    IndexEntry* found = FindEntryInList(index->entryTable[bucket][slot], "AB!of course");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(EntriesOf(found->sets[0]), (Postings{{1, 3}}));
    EXPECT_EQ(found->setTotals[0], 3u);
    // A repeated key must raise the count of the existing entry, so the next entry, if there is
    // one, must hold a different key.
    EXPECT_EQ(found->next == nullptr || std::strcmp(found->next->key, "AB!of course") != 0, true);
    // Looked up, its occurrences come back as a set at position 1.
    std::uint32_t count = 0, total = 0;
    int flag = 2;
    PostingTotals* totals = NewPostingTotals();
    HitSetChunk* set = LookupIndexKey(index, "AB!of course", 7, count, total, flag, 1, totals, false);
    EXPECT_EQ(EntriesOf(set), (Postings{{1, 3}}));
    EXPECT_EQ(totals->total[0], 3u);
    DeleteHitSet(set);
    FreePostingTotals(totals);
    // With the last argument true the lookup just tells whether the key exists. The marker's
    // address is not a set of hits and must not be passed to DeleteHitSet.
    EXPECT_EQ(LookupIndexKey(index, "AB!of course", 7, count, total, flag, 1, nullptr, true),
              &KeyFoundMarker);
    EXPECT_EQ(LookupIndexKey(index, "AB!never", 7, count, total, flag, 1, nullptr, true), nullptr);
    // Mode 0 ignores the case of ASCII letters.
    IndexEntry probe;
    probe.key = const_cast<char*>("AB!Of Course");
    EXPECT_TRUE(EntryKeyMatches(&probe, "AB!of course", 0));
    EXPECT_FALSE(EntryKeyMatches(&probe, "AB!of course", 1));
    // The key is a string literal that the entry does not own, so it is taken out before probe
    // goes out of scope.
    probe.key = nullptr;
    DeleteCorpusIndex(index);
}

class DittoFileTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        // The category names in the ditto file are looked up in the loaded grammar, so it must be
        // read before ReadDittoFile runs.
        const std::string grammar = VORLAN_SOURCE_DIR "/sample/kavdata";
        ReadGrammarFiles(grammar.c_str(), grammar.c_str());
        ASSERT_NE(FunctionList, nullptr);
    }
    void TearDown() override
    {
        FreeGrammarData();
        IndexFolderTest::TearDown();
    }
    static std::vector<std::string> Keys(CorpusIndex* index)
    {
        std::vector<std::string> keys;
        // A null index or a missing table gives an empty list. The keys are sorted afterwards
        // because their order in the table follows the hash.
        for (std::uint32_t b = 0; index && index->entryTable && b < index->bucketCount; ++b)
            for (std::uint32_t s = 0; s < index->slotsPerBucket; ++s)
                for (IndexEntry* e = index->entryTable[b][s]; e; e = e->next)
                    keys.emplace_back(e->key);
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

TEST_F(DittoFileTest, ItemsAfterACategoryLineShareItsLabelCode)
{
    // The blank line does not end the category: "at all" still belongs to ADV, and no key is made
    // for the blank itself.
    WriteBytes(std::string(DataFolder) + "/ditto.dat", "*ADV\nof course\n\nat all\n*PREP\nin front of\n");
    CorpusIndex* index = ReadDittoFile();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->keyKind, KeyKindDitto);
    EXPECT_EQ(index->flag, IndexInMemory);
    const std::vector<std::string> keys = Keys(index);
    ASSERT_EQ(keys.size(), 3u);
    std::map<std::string, std::string> codeOf;
    for (const std::string& key : keys) {
        // The search starts past the first two bytes so that a code byte equal to '!' is not taken
        // for the separator. "AB!at all" splits at index 2 into "AB" and "at all".
        const std::size_t bang = key.find('!', 2);
        ASSERT_NE(bang, std::string::npos) << key;
        codeOf[key.substr(bang + 1)] = key.substr(0, bang);
    }
    EXPECT_EQ(codeOf["of course"], codeOf["at all"]);
    EXPECT_NE(codeOf["of course"], codeOf["in front of"]);
    // The code is the category's, then the flag word.
    CAT* adv = static_cast<CAT*>(FindTermByName(CategoryList, "ADV"));
    ASSERT_NE(adv, nullptr);
    // Plain char may be signed, so the byte is cast before comparing; otherwise a code above 127
    // could come out negative.
    EXPECT_EQ(static_cast<unsigned char>(codeOf["at all"][0]), LabelCodeByte(adv->number + 1u));
    DeleteCorpusIndex(index);
    EXPECT_EQ(errors_.texts().size(), 0u);
}

TEST_F(DittoFileTest, NoDittoFileGivesNoIndex) { EXPECT_EQ(ReadDittoFile(), nullptr); }

class IndexCloseTimerTest : public HeadlessTest {};

TEST_F(IndexCloseTimerTest, CachedFilesCloseAboutASecondAfterTheFirstOpening)
{
    TempFolder folder;
    IndexWriter writer(KeyKindText, false);
    ASSERT_TRUE(writer.Add("<b>", {{{1, 1}}, {}, {}}, {{1, 1}}));
    ASSERT_TRUE(writer.Write(folder.path().c_str(), "t"));
    auto* index = new CorpusIndex;
    SetIndexFileName(index, (folder.path() / "t.IDX").c_str());
    ASSERT_NE(OpenIndexDataFile(index, IndexFileSid), nullptr);
    // Time moves only by these calls, so the test needs no waiting and the limit can be hit
    // exactly.
    headless().advance(600);
    ASSERT_NE(OpenIndexDataFile(index, IndexFileSsi), nullptr);
    EXPECT_GE(CachedIndexFileSize(index, IndexFileSid), 0);
    // The timer runs from the first opening, not the last use.
    headless().advance(400);
    // 600 + 400 reaches 1000, and both files close together, although the second was opened just
    // 400 earlier. The size query reports -1 for a file that is not cached and does not open it.
    EXPECT_EQ(CachedIndexFileSize(index, IndexFileSid), -1);
    EXPECT_EQ(CachedIndexFileSize(index, IndexFileSsi), -1);
    // The next opening starts a new timer.
    ASSERT_NE(OpenIndexDataFile(index, IndexFileSid), nullptr);
    // 999 leaves the file cached and one more step closes it, which fixes the limit at exactly
    // 1000 from the new opening.
    headless().advance(999);
    EXPECT_GE(CachedIndexFileSize(index, IndexFileSid), 0);
    headless().advance(1);
    EXPECT_EQ(CachedIndexFileSize(index, IndexFileSid), -1);
    DeleteCorpusIndex(index);
}

} // namespace
