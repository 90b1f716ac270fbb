// The hit-set text encoding: exact bytes written, sets read back from memory
// and files, short and corrupt input, and random bytes fed to the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset_encoding.h"
#include "corpus/sentence_position.h"
#include "hitset_test_support.h"
#include "support/error_double.h"
#include "support/file_faults.h"
#include "support/temp_folder.h"

using namespace hitset_test;

namespace {

// Turns entries into text by way of a real set, so the writer walks chunks as it does in use. The
// count and total in the header come from the arguments, not from the set, which is why they are
// worked out from the same entries here.
std::string encode(const Entries& entries)
{
    HitSetChunk* set = MakeSet(entries);
    std::string text;
    AppendHitSetText(text, set, static_cast<std::uint32_t>(entries.size()), TotalOf(entries));
    DeleteHitSet(set);
    return text;
}

// What one read gives back: the entries, the two numbers the reader reports, how far it moved the
// cursor, and whether the set is the bare empty form.
struct Decoded {
    Entries entries;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
    std::size_t consumed = 0;
    bool allZero = false;
};

Decoded decode(const std::string& text)
{
    // An exact-size copy, so that any read past the end is caught.
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.data(), text.size());
    const char* cursor = bytes.get();
    Decoded d;
    HitSetChunk* set = ReadHitSetFromMemory(nullptr, cursor, bytes.get() + text.size(), d.count, d.total);
    d.consumed = static_cast<std::size_t>(cursor - bytes.get());
    d.entries = ToEntries(set);
    // True for a set that exists but has no arrays, no capacity and no entries. A null set gives
    // false, so a test that expects allZero also shows that the reader returned a chunk rather
    // than nothing.
    d.allZero = set && !set->positions && set->capacity == 0 && set->used == 0;
    ExpectWellFormed(set);
    DeleteHitSet(set);
    return d;
}

// Gets the bytes of a single count code by writing it to a temporary stream and reading the stream
// back. The rewind is needed between the two, as a stream open for update may not go from writing
// to reading without a reposition.
std::string count_code(std::uint32_t n)
{
    std::FILE* file = std::tmpfile();
    EXPECT_EQ(WriteHitCount(file, n), FileStatus::Ok);
    std::rewind(file);
    std::string text;
    // The character is held in an int so that EOF stays distinct from the high bytes of the codes,
    // which go up to 0xfe.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

} // namespace

TEST(HitSetEncoding, WritesRunsDifferencesAndCountCodes)
{
    // The text is "count[total]", then the entries, then CR LF. An entry is its distance from the
    // position before (from 0 for the first) and a count code, where "a" is 1, "b" 2 and "c" 3.
    // Two or more entries in a row with distance 1 and count 1 become "*n*". So 5, 6, 7, 8 and 20
    // with count 3 give "5a", "*3*" and "12c", while a lone step stays "1a" and a count of 2 ends
    // a run.
    struct Case {
        const char* name;
        Entries entries;
        std::string text;
    } cases[] = {
        {"run from the start", {{1, 1}, {2, 1}, {3, 1}}, "3[3]*3*\r\n"},
        {"single", {{2, 1}}, "1[1]2a\r\n"},
        {"lone one-step entry", {{4, 1}, {5, 1}}, "2[2]4a1a\r\n"},
        {"run after an entry", {{5, 1}, {6, 1}, {7, 1}, {8, 1}, {20, 3}}, "5[7]5a*3*12c\r\n"},
        {"count breaks a run", {{1, 1}, {2, 2}, {3, 1}}, "3[4]1a1b1a\r\n"},
        {"large counts", {{7, 159}, {8, 25281}}, "2[25440]7@a`1?a``\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.entries), c.text);
        Decoded back = decode(c.text);
        EXPECT_EQ(back.entries, c.entries);
        EXPECT_EQ(back.count, c.entries.size());
        EXPECT_EQ(back.total, TotalOf(c.entries));
        EXPECT_EQ(back.consumed, c.text.size());
    }
}

TEST(HitSetEncoding, CountCodesAtEachWidth)
{
    // A count below 159 is one byte, 96 + n. Larger ones are digits in base 159, each stored as 96
    // + digit, after "@" for two digits or "?" for three. So 159 is 1 and 0, "@a`"; 25280 is 158 *
    // 159 + 158, "@" and two bytes 0xfe; 25281 is 159 * 159 and needs the third digit.
    struct Case {
        std::uint32_t n;
        std::string code;
    } cases[] = {
        {0, "`"},
        {1, "a"},
        {158, "\xfe"},
        {159, "@a`"},
        {25280, "@\xfe\xfe"},
        {25281, "?a``"},
        {MaxHitCodeCount, "?\xfe\xfe\xfe"},
        {MaxHitCodeCount + 1, "?\xfe\xfe\xfe"}, // held at the largest that fits
        {0xFFFFFFFFu, "?\xfe\xfe\xfe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(count_code(c.n), c.code);
    }
    // Each code reads back as its count (the held ones as the largest).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The code stands as the count of one entry at position 9. The header's total of 1 does
        // not fit most of these counts, which is no obstacle, since the reader does not hold the
        // counts against it.
        Decoded back = decode("1[1]9" + c.code + "\n");
        ASSERT_EQ(back.entries.size(), 1u);
        EXPECT_EQ(back.entries[0].second, std::min(c.n, MaxHitCodeCount));
    }
}

TEST(HitSetEncoding, EmptyForms)
{
    // Each of these gives a set without entries, and none is an error. A header count of "-" is
    // taken as no entries and is reported as 0. The consumed column fixes where the cursor stops,
    // since a caller reading several sets from one buffer goes on from there.
    struct Case {
        const char* name;
        std::string text;
        std::size_t consumed;
    } cases[] = {
        {"zero header", "0[0]\n", 4}, // the line end stays unread
        {"zero header CR LF", "0[0]\r\n", 4},
        {"empty input", "", 0},
        {"lone minus header", "-[0]\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = decode(c.text);
        EXPECT_TRUE(back.entries.empty());
        EXPECT_EQ(back.count, 0u);
        EXPECT_EQ(back.total, 0u);
        EXPECT_TRUE(back.allZero);
        EXPECT_EQ(back.consumed, c.consumed);
    }
}

TEST(HitSetEncoding, ReaderTakesTildeAndEitherLineEnd)
{
    // Three sets one after another in one buffer, to show that the cursor is left where the next
    // header begins. The "~" before the first entry adds nothing to its position: 4, then 4 + 1 =
    // 5.
    std::string text = "2[3]~4a1b\r\n3[3]*3*\n1[1]7a";
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    std::uint32_t count, total;
    HitSetChunk* first = ReadHitSetFromMemory(nullptr, cursor, end, count, total);
    EXPECT_EQ(ToEntries(first), (Entries{{4, 1}, {5, 2}}));
    // Both bytes of the CR LF have been passed; had either been left, the next read would not
    // start at a header.
    EXPECT_EQ(*cursor, '3');
    HitSetChunk* second = ReadHitSetFromMemory(nullptr, cursor, end, count, total);
    EXPECT_EQ(ToEntries(second), (Entries{{1, 1}, {2, 1}, {3, 1}}));
    HitSetChunk* third = ReadHitSetFromMemory(nullptr, cursor, end, count, total);
    EXPECT_EQ(ToEntries(third), (Entries{{7, 1}}));
    // The last set has no line end at all, and the reader stops at the end of the buffer without
    // missing it.
    EXPECT_EQ(cursor, end);
    for (HitSetChunk* set : {first, second, third})
        DeleteHitSet(set);
}

TEST(HitSetEncoding, ShortInputGivesEntriesReadSoFar)
{
    // Input that stops early is not an error: the entries that were complete are kept, and count
    // and total describe those rather than the header. "9[20]5a*3*" gives 4 entries and a total of
    // 4, not 9 and 20. An entry whose count code is cut off or absent is dropped whole, as with
    // "3@a" and "12". In the last case the header's count rules instead, and a run of 9 is cut to
    // the 3 announced.
    struct Case {
        const char* name;
        std::string text;
        Entries entries;
        std::uint32_t total;
    } cases[] = {
        {"ends after a run", "9[20]5a*3*", {{5, 1}, {6, 1}, {7, 1}, {8, 1}}, 4},
        {"ends inside a count code", "3[9]5b3@a", {{5, 2}}, 2},
        {"ends after a difference", "3[9]5b12", {{5, 2}}, 2},
        {"ends after the header", "4[4]", {}, 0},
        {"run longer than the count", "3[3]*9*\n", {{1, 1}, {2, 1}, {3, 1}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = decode(c.text);
        EXPECT_EQ(back.entries, c.entries);
        EXPECT_EQ(back.count, c.entries.size());
        EXPECT_EQ(back.total, c.total);
    }
}

TEST(HitSetEncoding, HeaderTotalIsReportedAsWrittenWhenComplete)
{
    // The counts add up to 1 + 2 = 3, yet 10 is reported. With the announced number of entries
    // present the total is taken from the header, unlike after short input, where it is summed
    // from what was read.
    Decoded back = decode("2[10]3a4b\n");
    EXPECT_EQ(back.entries, (Entries{{3, 1}, {7, 2}}));
    EXPECT_EQ(back.total, 10u);
}

TEST(HitSetEncoding, FilesRoundTripAndLeaveTheStreamAfterTheSet)
{
    // Positions run 2, 4, 7, 10 and so on, with every seventh entry one higher. Neighbours are at
    // least 2 apart, so no runs are written and each entry goes through the difference form.
    Entries big;
    for (std::uint32_t i = 0; i < 1000; ++i)
        big.emplace_back(3 * i + (i % 7 == 0 ? 1 : 0) + 1, i % 5 == 0 ? 2 : 1);
    // With 17 entries to a chunk the set has 59 chunks, so the writer must carry the last position
    // over from one chunk to the next to get the differences right.
    HitSetChunk* set = MakeSet(big, 17);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(WriteHitSet(set, file, static_cast<std::uint32_t>(big.size()), TotalOf(big)), FileStatus::Ok);
    // A null set is written as the empty form. Reading it back below works only if the first read
    // left the stream exactly at this header.
    ASSERT_EQ(WriteHitSet(nullptr, file, 0, 0), FileStatus::Ok);
    std::fputs("tail", file);
    std::rewind(file);
    std::uint32_t count, total;
    HitSetChunk* back = ReadHitSet(nullptr, file, count, total);
    EXPECT_TRUE(HitSetsEqual(back, set));
    EXPECT_EQ(count, big.size());
    EXPECT_EQ(total, TotalOf(big));
    ExpectWellFormed(back);
    HitSetChunk* empty = ReadHitSet(nullptr, file, count, total);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(std::fgetc(file), '\r'); // "0[0]" leaves its line end unread
    std::fclose(file);
    for (HitSetChunk* s : {set, back, empty})
        DeleteHitSet(s);
}

TEST(HitSetEncoding, LoadFileByPath)
{
    TempFolder folder;
    std::string path = folder.write("changed.ssi", "2[2]4a1a\r\n").string();
    std::uint32_t count, total;
    HitSetChunk* set = LoadHitSetFile(path.c_str(), count, total);
    EXPECT_EQ(ToEntries(set), (Entries{{4, 1}, {5, 1}}));
    EXPECT_EQ(count, 2u);
    DeleteHitSet(set);
    // Backslashes and another case find the same file.
    std::string windowsPath = folder.path().string() + "\\CHANGED.SSI";
    set = LoadHitSetFile(windowsPath.c_str(), count, total);
    EXPECT_EQ(ToEntries(set), (Entries{{4, 1}, {5, 1}}));
    DeleteHitSet(set);
    // A file that is not there gives null, while an empty set gives a chunk. The count still holds
    // 2 from the load above, so the 0 that follows is written by the loader.
    EXPECT_EQ(LoadHitSetFile((folder.path() / "missing.ssi").c_str(), count, total), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(HitSetEncoding, KeyedSortOrder)
{
    // In this form the number before each letter is the entry's key, and the letter is the step to
    // its position: "5a" is key 5 at 0 + 1 = 1, "7b" key 7 at 1 + 2 = 3, and "-2a" key -1 at 3 + 1
    // = 4. No counts are stored; each entry gets 1, which makes the total 3.
    std::FILE* file = std::tmpfile();
    std::fputs("3 5a7b-2a12", file);
    std::rewind(file);
    std::uint32_t count = 0;
    HitSetChunk* set = ReadKeyedHitSet(nullptr, file, count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ToEntries(set), (Entries{{1, 1}, {3, 1}, {4, 1}}));
    ASSERT_NE(set->keys, nullptr);
    EXPECT_EQ(set->keys[0], 5);
    EXPECT_EQ(set->keys[1], 7);
    EXPECT_EQ(set->keys[2], -1); // a number that begins with "-" reads as -1
    EXPECT_EQ(set->total, 3u);
    EXPECT_EQ(std::fgetc(file), '1'); // nothing read after the last entry
    std::fclose(file);
    DeleteHitSet(set);
}

// Random bytes, from an alphabet rich in the encoding's own symbols, never
// make the reader read past its input or build a broken chain.
TEST(HitSetEncoding, RandomBytesStayInsideTheBuffer)
{
    ErrorServiceDouble errors;
    // A fixed seed, so that the round number in a failure message is enough to get the same text
    // again.
    std::mt19937 random(20240611);
    const std::string symbols = "0123456789[]*~-@?`abcz\r\n\xfe\x01";
    for (int round = 0; round < 4000; ++round) {
        std::size_t length = random() % 64;
        std::string text;
        if (round % 2 == 0) { // a plausible header first
            text = std::to_string(random() % 200) + "[" + std::to_string(random() % 300) + "]";
        }
        for (std::size_t i = 0; i < length; ++i)
            text +=
                (random() % 4 == 0) ? static_cast<char>(random() % 256) : symbols[random() % symbols.size()];
        SCOPED_TRACE(round);
        // The block ends where the text ends, so a read one byte too far leaves it. An empty text
        // still gets one byte, because the stream opened on it below may not accept a length of 0.
        auto bytes = std::make_unique<char[]>(text.size() ? text.size() : 1);
        std::memcpy(bytes.get(), text.data(), text.size());
        const char* cursor = bytes.get();
        const char* end = bytes.get() + text.size();
        std::uint32_t count = 0, total = 0;
        errors.clear();
        HitSetChunk* set = ReadHitSetFromMemory(nullptr, cursor, end, count, total);
        EXPECT_LE(cursor, end);
        // Null means refused, and nothing else: short or empty input gives a chunk. The pairing is
        // checked both ways, one message with null and no message with a set.
        if (!set) {
            // Refused: said so, and nothing is left.
            EXPECT_EQ(count, 0u);
            ASSERT_EQ(errors.texts().size(), 1u);
            EXPECT_EQ(errors.texts()[0].rfind("Damaged hit set: ", 0), 0u);
        } else {
            EXPECT_TRUE(errors.texts().empty());
            ExpectWellFormed(set, true);
            std::uint32_t used = 0;
            for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
                ASSERT_LE(chunk->used, chunk->capacity);
                used += chunk->used;
            }
            // The reported count must be what the chunks really hold, whatever number the random
            // header announced.
            EXPECT_EQ(used, count);
            DeleteHitSet(set);
        }

        // The same bytes through a stream.
        std::FILE* file = fmemopen(bytes.get(), text.size() ? text.size() : 1, "rb");
        ASSERT_NE(file, nullptr);
        // The stream has its own path through the reader, which must get through the same bytes.
        // The set may be null here, and messages from this read are dropped by the clear at the
        // start of the next round.
        HitSetChunk* fromFile = ReadHitSet(nullptr, file, count, total);
        DeleteHitSet(fromFile);
        std::fclose(file);
    }
}

namespace {

// The corpus description's split of positions for one test: `texts` texts of
// 2^shift sentence numbers each. No description: texts 0.
class PositionSpace {
public:
    // The old values are taken in the initialiser list, before the body overwrites the globals.
    // With 4 texts and a shift of 10 the mask is 1023 and there are 4 * 1024 = 4096 positions, 0
    // to 4095.
    PositionSpace(int texts, int shift)
        : texts_(TotalTexts), shift_(SentenceShift), mask_(SentenceMask), text_mask_(TextMask)
    {
        TotalTexts = texts;
        SentenceShift = shift;
        SentenceMask = shift > 0 ? (std::uint32_t{1} << shift) - 1 : 0;
        TextMask = 0xFFFF;
    }
    // Puts the globals back, so that a test running later in the same process does not inherit
    // this position space.
    ~PositionSpace()
    {
        TotalTexts = texts_;
        SentenceShift = shift_;
        SentenceMask = mask_;
        TextMask = text_mask_;
    }

private:
    int texts_, shift_;
    std::uint32_t mask_, text_mask_;
};

// Bytes asked of the system while it lives; past `budget` bytes it refuses.
class CountingAllocator {
public:
    // The counters are set before the hook goes in, so the first request is already measured
    // against the new budget. The previous allocator is kept for the destructor. Two of these must
    // not live at once, since they would share the counters.
    explicit CountingAllocator(std::size_t budget = SIZE_MAX)
    {
        asked_ = 0;
        refused_ = 0;
        after_refusal_ = 0;
        budget_ = budget;
        saved_ = SetSystemAllocator(allocate);
    }
    ~CountingAllocator() { SetSystemAllocator(saved_); }
    std::size_t asked() const { return asked_; }
    // Requests made once the pool has said that memory ran out.
    int asked_after_refusal() const { return after_refusal_; }

private:
    static void* allocate(std::size_t bytes)
    {
        // Counted before the budget is looked at, so a request that is refused as well still shows
        // up as one made after memory ran out.
        if (OutOfMemoryFlag)
            ++after_refusal_;
        if (asked_ + bytes > budget_) {
            ++refused_;
            return nullptr;
        }
        asked_ += bytes;
        // Plain malloc memory, as the pool may keep using it after this object is gone; the tests
        // delete their sets outside its scope.
        return std::malloc(bytes);
    }
    // Static because the hook is a plain function pointer and has no object to reach them through.
    static inline std::size_t asked_ = 0;
    static inline std::size_t budget_ = 0;
    static inline int refused_ = 0;
    static inline int after_refusal_ = 0;
    SystemAllocator saved_;
};

// A private pool for one test, recycling for real (the sanitizer build's
// pass-through is off); what was there before comes back afterwards.
class PrivatePool {
public:
    // Saves the current pool, mode and flag before the body replaces the root. The initialisers
    // run in the order the members are declared, so SetPoolPassThrough hands over the old mode
    // before the new pool is created.
    PrivatePool() : root_(PoolRoot), pass_through_(SetPoolPassThrough(false)), flag_(OutOfMemoryFlag)
    {
        PoolRoot = nullptr;
        CreatePool();
    }
    // The order matters: DestroyPool takes no argument and works on the current pool, so it must
    // run before the saved root is put back, or the outer pool would be the one destroyed.
    ~PrivatePool()
    {
        DestroyPool();
        PoolRoot = root_;
        SetPoolPassThrough(pass_through_);
        OutOfMemoryFlag = flag_;
    }

private:
    PoolRootRecord* root_;
    bool pass_through_;
    std::uint32_t flag_;
};

} // namespace

// Text that promises more than a set can hold is an error and gives no set,
// whatever the header and the runs claim, and costs no memory to find out.
TEST(HitSetEncoding, HostileTextGivesAnErrorAndNoSet)
{
    // With no corpus read, the highest position is 2^31 - 1 = 2147483647; the run case reaches
    // 2147483646 + 2, one past it. With 4 texts and a shift of 10 the highest is 4095, so
    // "4094a1a" fits and "4094a*2*" reaches 4096. Positions must rise: a distance of 0 is refused
    // between entries but allowed for the first, which may be at position 0.
    struct Case {
        const char* name;
        int texts, shift; // the corpus's position space (texts 0: none read)
        std::string text;
        const char* error; // nullptr: a sound set
        Entries entries;
    } cases[] = {
        {"four billion entries", 0, 0, "4000000000[1]*4000000000*", "more entries than positions", {}},
        {"count of 2^31", 0, 0, "2147483648[1]5a", "more entries than positions", {}},
        {"position 2^31", 0, 0, "1[1]2147483648a", "a position beyond the corpus", {}},
        {"difference past 2^31", 0, 0, "2[2]2147483647a1a", "a position beyond the corpus", {}},
        {"run past 2^31", 0, 0, "3[3]2147483646a*2*", "a position beyond the corpus", {}},
        {"last position", 0, 0, "1[1]2147483647a", nullptr, {{2147483647u, 1}}},
        {"position going down", 0, 0, "2[2]5a-a", "positions out of order", {}},
        {"missing difference", 0, 0, "2[2]5aa", "positions out of order", {}},
        {"repeated position", 0, 0, "2[2]5a0a", "positions out of order", {}},
        {"position 0 first", 0, 0, "2[2]0a3b", nullptr, {{0, 1}, {3, 2}}},
        // Count code bytes run from 96 to 254; any other would wrap the count round.
        {"one-byte count code below the code", 0, 0, "2[2]5a2A", "a count code out of range", {}},
        {"two-byte count code with a digit", 0, 0, "1[9]7@a5", "a count code out of range", {}},
        {"three-byte count code with byte 255",
         0,
         0,
         "1[9]7?a\xff"
         "a",
         "a count code out of range",
         {}},
        {"the largest count code", 0, 0, "1[1]7?\xfe\xfe\xfe", nullptr, {{7, MaxHitCodeCount}}},
        {"the largest one-byte count code", 0, 0, "1[1]7\xfe", nullptr, {{7, 158}}},
        {"a hundred million in a small corpus",
         4,
         10,
         "100000000[100000000]*100000000*",
         "more entries than positions",
         {}},
        {"run past the corpus", 4, 10, "3[3]4094a*2*", "a position beyond the corpus", {}},
        {"difference past the corpus", 4, 10, "1[1]4096a", "a position beyond the corpus", {}},
        {"the corpus's last position", 4, 10, "2[2]4094a1a", nullptr, {{4094, 1}, {4095, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PositionSpace space(c.texts, c.shift);
        ErrorServiceDouble errors;
        for (bool from_file : {false, true}) {
            SCOPED_TRACE(from_file ? "file" : "memory");
            errors.clear();
            // Started at 7 so that the zeros expected after a refusal must have been written by
            // the reader.
            std::uint32_t count = 7, total = 7;
            HitSetChunk* set;
            {
                // The inner scope puts the real allocator back before the results are checked and
                // the set is deleted.
                CountingAllocator allocator(std::size_t{64}
                                            << 20); // a reader that trusts the text stops here
                if (from_file) {
                    // The cast is harmless because the stream is opened for reading only. Its
                    // length is the text's own, so the reader meets the end of the file right
                    // after the last character.
                    std::FILE* file = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "rb");
                    set = ReadHitSet(nullptr, file, count, total);
                    std::fclose(file);
                } else {
                    const char* cursor = c.text.data();
                    set = ReadHitSetFromMemory(nullptr, cursor, c.text.data() + c.text.size(), count, total);
                }
                // Far less than the budget: a refused header must not have led to room being set
                // aside for the entries it claims.
                EXPECT_LT(allocator.asked(), 64u * 1024) << "bytes asked of the system";
            }
            if (c.error) {
                EXPECT_EQ(set, nullptr);
                EXPECT_EQ(count, 0u);
                EXPECT_EQ(total, 0u);
                EXPECT_EQ(errors.texts(),
                          std::vector<std::string>{std::string("Damaged hit set: ") + c.error + "."});
            } else {
                EXPECT_EQ(ToEntries(set), c.entries);
                EXPECT_EQ(count, c.entries.size());
                EXPECT_TRUE(errors.texts().empty());
            }
            DeleteHitSet(set);
        }
    }
}

// When memory runs out in the middle of a set, what was read is given back
// without asking the system for anything more, and there is no set.
TEST(HitSetEncoding, OutOfMemoryWhileReadingGivesNoSetAndAllocatesNothingMore)
{
    ErrorServiceDouble errors;
    // The pool must start empty, otherwise blocks it already held could serve the read without a
    // request that the budget can refuse.
    PrivatePool pool;
    const std::string text = "1000000[1000000]*1000000*";
    // Failure at the first request, then after some progress. Even the largest budget is only a
    // fifth of a byte for each of the million entries, so no round can finish.
    for (std::size_t budget : {std::size_t{0}, std::size_t{3000}, std::size_t{200000}}) {
        SCOPED_TRACE(budget);
        errors.clear();
        // The round before left the flag set, and the allocator would then count even the first
        // request as one made after the refusal.
        OutOfMemoryFlag = 0;
        std::uint32_t count = 7, total = 7;
        const char* cursor = text.data();
        HitSetChunk* set;
        int after_refusal;
        {
            CountingAllocator allocator(budget);
            set = ReadHitSetFromMemory(nullptr, cursor, text.data() + text.size(), count, total);
            after_refusal = allocator.asked_after_refusal();
        }
        EXPECT_EQ(set, nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(after_refusal, 0);
        // Running out of memory is reported once and as itself, not as a damaged set.
        EXPECT_EQ(errors.texts(), std::vector<std::string>{"Out of memory. Sorry!"});
    }
}

// Each write, the flush to the disk, the close and the rename of a set file
// made to fail in turn: the old file survives whole, no temporary file is
// left, and the failure is shown. The set spans several of the stream's
// writes.
TEST(HitSetEncoding, FailedWriteOfASetFileKeepsTheOldFileAndSaysSo)
{
    TempFolder folder;
    const std::string old = "1[1]4a\r\n";
    const std::string path = folder.write("kept.ssi", old).string();
    // Positions 3 apart give no runs, so each entry takes two bytes, such as "3b". That is 120000
    // bytes of entries, enough to go out in more than one write.
    Entries big;
    for (std::uint32_t i = 0; i < 60000; ++i)
        big.emplace_back(1 + 3 * i, 1 + i % 3);
    HitSetChunk* set = MakeSet(big);
    ErrorServiceDouble errors;
    const std::string shown = "Could not write file \"" + path + "\".";
    for (FileFault::Call call :
         {FileFault::Call::Write, FileFault::Call::Flush, FileFault::Call::Close, FileFault::Call::Rename}) {
        // The old content is written anew for each kind of call, because the previous kind ended
        // with a save that succeeded and replaced it.
        folder.write("kept.ssi", old);
        // There is no upper bound: nth rises until the save makes fewer such calls than that. The
        // fault then does not fire, and this last round must succeed and read back equal.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(FileFaultName(call)) + " " + std::to_string(nth));
            errors.clear();
            FileStatus status;
            bool fired;
            {
                // The fault lives for the save alone; otherwise the checks that read the folder
                // could run into it.
                FileFault fault(call, nth);
                status =
                    SaveHitSetFile(path.c_str(), set, static_cast<std::uint32_t>(big.size()), TotalOf(big));
                fired = fault.fired();
            }
            if (!fired) {
                EXPECT_EQ(status, FileStatus::Ok);
                std::uint32_t count = 0, total = 0;
                HitSetChunk* back = LoadHitSetFile(path.c_str(), count, total);
                EXPECT_TRUE(HitSetsEqual(back, set));
                DeleteHitSet(back);
                // The final nth is one more than the number of calls that were made to fail, so
                // more than 2 means at least two writes were tested, and more than 1 at least one
                // flush, close or rename.
                if (call == FileFault::Call::Write)
                    EXPECT_GT(nth, 2) << "the set should take several writes";
                else
                    EXPECT_GT(nth, 1) << "the writer never made this call";
                break;
            }
            EXPECT_NE(status, FileStatus::Ok);
            EXPECT_EQ(folder.read("kept.ssi"), old);
            // The new text goes to a file of the same name with the extension "tmp" and is renamed
            // over the old one at the end, so every failure must also clear that file away.
            EXPECT_FALSE(std::filesystem::exists(folder.path() / "kept.tmp"));
            EXPECT_EQ(errors.texts(), std::vector<std::string>{shown});
        }
    }
    DeleteHitSet(set);
}

// A set file larger than one read of its stream, whose Nth read fails: the
// reader reports the failure, naming the file, and gives no set rather than
// the entries before it.
TEST(HitSetEncoding, FailedReadGivesNoSetAndIsReported)
{
    TempFolder folder;
    Entries big;
    for (std::uint32_t i = 0; i < 60000; ++i)
        big.emplace_back(1 + 3 * i, 1 + i % 3);
    HitSetChunk* set = MakeSet(big);
    const std::string path = (folder.path() / "big.ssi").string();
    ASSERT_EQ(SaveHitSetFile(path.c_str(), set, static_cast<std::uint32_t>(big.size()), TotalOf(big)),
              FileStatus::Ok);
    // The first read fails before any entry is known, the later ones with many already taken in.
    // The check on fired() also proves that the file needs at least three reads.
    for (int nth : {1, 2, 3}) {
        SCOPED_TRACE(nth);
        ErrorServiceDouble errors;
        // Each round expects a message of its own for the same path, so what is remembered about
        // the last reported failure is dropped first.
        ForgetReportedReadError();
        std::uint32_t count = 7, total = 7;
        HitSetChunk* back;
        {
            FileFault fault(FileFault::Call::Read, nth);
            back = LoadHitSetFile(path.c_str(), count, total);
            EXPECT_TRUE(fault.fired());
        }
        // A failed read must not pass for text that merely ends early, which would give the
        // entries read so far and no message.
        EXPECT_EQ(back, nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(errors.texts(), std::vector<std::string>{"Could not read file \"" + path + "\"."});
    }
    DeleteHitSet(set);
}
