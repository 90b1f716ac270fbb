// Tests of the sentence-offset file: lookups forward and backward, the
// replacement mark written byte for byte, and the bytes a builder writes.
#include "pertext_fixture.h"

#include "corpus/cix_file.h"

namespace {

using CixFile = PerTextFilesTest;

// Pins the fixed layout that lookups and marking depend on: a six-byte header (count in four
// columns, CR LF), then eight bytes per entry (six digits, CR LF). Entry n therefore starts at
// byte 6 + 8 * (n - 1).
TEST_F(CixFile, TheBuilderBytesAreCountThenZeroPaddedOffsetsWithCrLf)
{
    std::string text;
    ASSERT_TRUE(MakeCixText({0, 123, 999999}, text));
    EXPECT_EQ(text, "   3\r\n000000\r\n000123\r\n999999\r\n");
    // The string still holds the three entries from before, so this also shows that the builder
    // replaces its output instead of appending.
    ASSERT_TRUE(MakeCixText({}, text));
    EXPECT_EQ(text, "   0\r\n");

    EXPECT_FALSE(MakeCixText({0, 1000000}, text)) << "an offset of seven digits does not fit";
    EXPECT_FALSE(MakeCixText({0, -5}, text));
    EXPECT_FALSE(MakeCixText(std::vector<long>(10000, 0), text)) << "a text holds at most 9999 sentences";
    EXPECT_TRUE(MakeCixText(std::vector<long>(9999, 0), text));
    // 9999 is the largest count that fits the four columns; the file is then 6 + 79992 = 79998
    // bytes.
    EXPECT_EQ(text.size(), 6u + 8u * 9999u);
}

// Sentence numbers start at 1, so sentence n is compared with offsets[n - 1]. Zero, negative
// numbers, one past the count and a null file share one result.
TEST_F(CixFile, LookupGivesEachOffsetAndMinusOneOutsideTheCount)
{
    const std::vector<long> offsets = WriteText(0, FixtureTreeTexts());
    FilePtr cix(Open(CixPath(0)));
    ASSERT_TRUE(cix);
    for (std::size_t n = 1; n <= offsets.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(LookupCixOffset(cix.get(), static_cast<int>(n)), offsets[n - 1]);
    }
    EXPECT_EQ(LookupCixOffset(cix.get(), static_cast<int>(offsets.size()) + 1), CixBeyondCount);
    EXPECT_EQ(LookupCixOffset(cix.get(), 0), CixBeyondCount);
    EXPECT_EQ(LookupCixOffset(cix.get(), -3), CixBeyondCount);
    EXPECT_EQ(LookupCixOffset(nullptr, 1), CixBeyondCount);
}

TEST_F(CixFile, EntriesAsOtherToolsMayPadThemRead)
{
    // Blank padding, as well as zeros, for real offsets; the mark; an entry
    // that is no number; a count with leading blanks; a file cut short.
    folder_.write("cix/T-001.CIX", "   6\r\n     0\r\n    57\r\n-9    \r\n000200\r\n  abc \r\n      \r\n");
    FilePtr cix(Open(CixPath(0)));
    // Entry 5, "abc", lies within the count but gives CixBeyondCount, so that value also means an
    // unreadable entry. The all-blank entry 6 reads as replaced, just as the -9 mark does.
    const struct {
        int n;
        std::int32_t offset;
    } cases[] = {{1, 0},
                 {2, 57},
                 {3, CixReplaced},
                 {4, 200},
                 {5, CixBeyondCount},
                 {6, CixReplaced},
                 {7, CixBeyondCount}};
    // The lookup in the file's bytes reads each entry as the file lookup does.
    const std::string bytes = folder_.read(CixPath(0));
    auto in_bytes = [](const std::string& text, int n) {
        return LookupCixOffsetInBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), n);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(LookupCixOffset(cix.get(), c.n), c.offset);
        EXPECT_EQ(in_bytes(bytes, c.n), c.offset);
    }

    // The count promises nine entries but the file ends after 26 bytes. Entry 3 starts at byte 22
    // and has four of its six digits; entry 8 would start at byte 62, past the end.
    folder_.write("cix/T-002.CIX", "   9\r\n000000\r\n000010\r\n0000");
    FilePtr short_file(Open(CixPath(1)));
    EXPECT_EQ(LookupCixOffset(short_file.get(), 2), 10);
    EXPECT_EQ(LookupCixOffset(short_file.get(), 3), CixBeyondCount) << "an entry cut short is not read";
    EXPECT_EQ(LookupCixOffset(short_file.get(), 8), CixBeyondCount);
    const std::string short_bytes = folder_.read(CixPath(1));
    EXPECT_EQ(in_bytes(short_bytes, 2), 10);
    // 3 and 8 are within the count but not in the bytes; 0 and 10 are outside the count itself.
    for (int n : {3, 8, 0, 10})
        EXPECT_EQ(in_bytes(short_bytes, n), CixBeyondCount) << n;
    EXPECT_EQ(in_bytes("  9", 1), CixBeyondCount) << "a header cut short";
    EXPECT_EQ(LookupCixOffsetInBytes(nullptr, 0, 1), CixBeyondCount);

    // Entry 2 is within the count and parses as -40, so only its sign rules it out; of the
    // negative values tried here, just the -9 mark has a meaning of its own.
    folder_.write("cix/T-003.CIX", "   2\r\n000000\r\n-00040\r\n");
    FilePtr negative(Open(CixPath(2)));
    EXPECT_EQ(LookupCixOffset(negative.get(), 2), CixBeyondCount) << "a negative offset is never sought";
    EXPECT_EQ(in_bytes(folder_.read(CixPath(2)), 2), CixBeyondCount);
}

TEST_F(CixFile, CorpusSentencesFollowEachTextsCount)
{
    // Three texts: the first with its trees, the second with no files, the
    // third with an offset file too short to hold a count, then with a count
    // alone (the count is what is taken, not the entries).
    const std::size_t trees = WriteText(0, FixtureTreeTexts()).size();
    ASSERT_GT(trees, 1u);
    std::vector<SentencePosition> expected;
    for (std::uint32_t n = 1; n <= trees; ++n)
        expected.push_back(MakeSentencePosition(0, n));
    // Two bytes cannot hold the four-column count, so the third text adds no sentences and raises
    // no failure. File names count texts from 1 while positions count from 0: T-003 is text 2.
    folder_.write("cix/T-003.CIX", "  ");
    EXPECT_EQ(CorpusSentencesByOffsetFiles(), expected);
    folder_.write("cix/T-003.CIX", "   2\r\n");
    // New positions go at the end because the result is ordered by text, then by sentence.
    expected.push_back(MakeSentencePosition(2, 1));
    expected.push_back(MakeSentencePosition(2, 2));
    EXPECT_EQ(CorpusSentencesByOffsetFiles(), expected);
}

TEST_F(CixFile, MarkReplacesExactlyTheEightBytesOfTheEntry)
{
    WriteText(0, FixtureTreeTexts());
    const std::string before = folder_.read(CixPath(0));
    MarkCixEntryReplaced(MakeSentencePosition(0, 3));
    const std::string after = folder_.read(CixPath(0));
    ASSERT_EQ(after.size(), before.size());
    // Entry 3 starts at 6 + 8 * 2 = 22 and ends before byte 30. The mark is padded to the full
    // entry width, since a shorter one would shift the entries after it and break lookup by
    // position.
    EXPECT_EQ(after.substr(22, 8), "-9    \r\n");
    EXPECT_EQ(after.substr(0, 22), before.substr(0, 22));
    EXPECT_EQ(after.substr(30), before.substr(30));
    FilePtr cix(Open(CixPath(0)));
    EXPECT_EQ(LookupCixOffset(cix.get(), 3), CixReplaced);
}

TEST_F(CixFile, MarkingPastTheCountOrWithoutAFileChangesNothing)
{
    WriteText(0, FixtureTreeTexts());
    const std::string before = folder_.read(CixPath(0));
    // One past the fixture's five sentences. Sentence 0, tried next, would by the same arithmetic
    // fall at byte -2, before the file begins.
    MarkCixEntryReplaced(MakeSentencePosition(0, 6));
    MarkCixEntryReplaced(MakeSentencePosition(0, 0));
    EXPECT_EQ(folder_.read(CixPath(0)), before);
    MarkCixEntryReplaced(MakeSentencePosition(1, 1)); // text 1 has no files
    // Marking must not create an offset file for a text that has none.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / CixPath(1)));
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(CixFile, BackwardLookupWalksToTheNearestRealOffset)
{
    const std::vector<long> offsets = WriteText(0, FixtureTreeTexts());
    // Leaves sentence 2 as the only entry with a real offset.
    for (int n : {1, 3, 4, 5})
        MarkCixEntryReplaced(MakeSentencePosition(0, static_cast<std::uint32_t>(n)));
    FilePtr cix(Open(CixPath(0)));
    // From 5 the walk passes 4 and 3 and stops at 2. Sentence 1 gives offset 0 even though it is
    // marked, so a walk that finds no real offset still ends at the start of the tree file. A
    // start of 0 is raised to 1, while 6 is past the count and comes back unchanged.
    const struct {
        int k;
        std::int32_t offset;
        int reached;
    } cases[] = {
        {5, static_cast<std::int32_t>(offsets[1]), 2}, // 5, 4 and 3 replaced: sentence 2
        {2, static_cast<std::int32_t>(offsets[1]), 2},
        {1, 0, 1}, // sentence 1 begins the tree file, replaced or not
        {0, 0, 1},
        {6, CixBeyondCount, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        // The lookup writes the sentence it reached back into its argument, so it needs a copy
        // that can change.
        int k = c.k;
        EXPECT_EQ(LookupCixOffsetBackward(cix.get(), k), c.offset);
        EXPECT_EQ(k, c.reached);
    }
}

TEST_F(CixFile, TextFilePathsFollowTheTextCodes)
{
    // The text number counts from 0 and the file code from 1, so text 2 gives T-003.
    EXPECT_EQ(TextFilePath("c:\\x", 2, "COR"), "c:\\x\\T-003.COR");
    EXPECT_EQ(TextFilePath("x", 3, "CIX"), "") << "a number past the patterns has no code";
}

} // namespace
