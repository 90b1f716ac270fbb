// Tests of the sentence sets: marker files of other copies, the lock, writing
// through a checked temporary file that leaves the old set whole when any
// step fails, and the requests a tree window makes.
#include "corpus/sentence_sets.h"

#include "corpus/hitset_encoding.h"
#include "description_fixture.h"
#include "support/file_faults.h"

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exercises the sentence sets on real files in a temporary edit folder. A set shows in three
// places that the tests compare: its ".ssi" file, the marker files in a folder of the same name,
// and the chunk list and count held in globals. The lock is the set file's write permission, so a
// test can play another copy of the program by taking that permission off. SetUp points EditFolder
// at the temporary folder before a set is used, and TearDown clears the globals for the next test.
class SentenceSetsTest : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        // With 1024 sentences to a text, the numbers in the set files can be worked out by hand as
        // text * 1024 + sentence: At(1, 1) is 1025 and At(2, 3) is 2051.
        ASSERT_TRUE(Read("name TEST\nsections\nT-%03d 5\nend\nsentences 1024\n"));
        fs::create_directories(folder_.path() / "edit");
        ReplaceText(&EditFolder, (folder_.path() / "edit").string().c_str());
    }
    void TearDown() override
    {
        // Gives back the write permission that a lock took off, also when a test stopped at a
        // failed ASSERT while it held one.
        for (int n = 0; n < SentenceSetCount; ++n) {
            SentenceSetCounts[n] = 0;
            const fs::path file = folder_.path() / "edit" / (std::string(SentenceSetNames[n]) + ".ssi");
            // A set without a file makes the call fail; the overload with an error code keeps that
            // from throwing.
            std::error_code ec;
            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
        }
        FreeSentenceSets();
        DescriptionTest::TearDown();
    }

    static SentencePosition At(std::uint32_t text, std::uint32_t sentence)
    {
        return MakeSentencePosition(text, sentence);
    }

    fs::path SetFile(int n) const
    {
        return folder_.path() / "edit" / (std::string(SentenceSetNames[n]) + ".ssi");
    }

    // Makes an empty marker file: its path alone says what to change. "edit/green/T-002/f0010.a"
    // asks for sentence 10 of the second text to be added to the green set.
    void Marker(int n, const std::string& text_code, const std::string& name)
    {
        folder_.write("edit/" + std::string(SentenceSetNames[n]) + "/" + text_code + "/" + name, "");
    }

    // Copies the positions of every chunk in list order, so a comparison also checks that the set
    // is sorted. An empty set is a null list and gives an empty vector.
    static std::vector<SentencePosition> Members(int n)
    {
        std::vector<SentencePosition> positions;
        for (HitSetChunk* chunk = SentenceSets[n]; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i)
                positions.push_back(chunk->positions[i]);
        return positions;
    }

    // Tells whether a set file is locked, by the owner's write permission alone.
    static bool ReadOnly(const fs::path& file)
    {
        return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
    }
};

TEST_F(SentenceSetsTest, RemovingFromAnEmptySetWithoutAFileWritesNothing)
{
    EXPECT_EQ(ToggleSentenceInSet(RedSentenceSet, At(0, 3), false), 0);
    EXPECT_FALSE(fs::exists(SetFile(RedSentenceSet)));
    EXPECT_EQ(SentenceSets[RedSentenceSet], nullptr);
    // Starts at 1 so that the check below proves the read itself sets it to 0.
    int changed = 1;
    EXPECT_EQ(ReadSentenceSet(RedSentenceSet, changed, false), nullptr);
    EXPECT_EQ(changed, 0);
}

// T-001 gains sentence 3, and sentence 4 is added by ".a" and taken out again by ".x". T-002 gains
// 10, while 11 is added and then removed. The definition has five texts and sentences count from
// 1, so T-099 and f0000 are passed over, which leaves two members.
TEST_F(SentenceSetsTest, MarkersAddByTheirLetterAIgnoringCaseAndRemoveByAnyOther)
{
    folder_.write("edit/green.ssi", "");
    Marker(GreenSentenceSet, "T-001", "f0003.A");
    Marker(GreenSentenceSet, "T-001", "f0004.a");
    Marker(GreenSentenceSet, "T-002", "f0010.a");
    Marker(GreenSentenceSet, "T-002", "f0011.a");
    Marker(GreenSentenceSet, "T-002", "f0011.b");
    Marker(GreenSentenceSet, "T-001", "f0004.x");
    Marker(GreenSentenceSet, "T-099", "f0001.a"); // no such text
    Marker(GreenSentenceSet, "T-001", "f0000.a"); // no such sentence
    int changed = 0;
    ASSERT_NE(ReadSentenceSet(GreenSentenceSet, changed, false), nullptr);
    EXPECT_EQ(changed, 1);
    // Within a folder the names come in order: f0004.a before f0004.x, f0011.a before f0011.b.
    EXPECT_EQ(Members(GreenSentenceSet), (std::vector<SentencePosition>{At(0, 3), At(1, 10)}));
    EXPECT_EQ(SentenceSetCounts[GreenSentenceSet], 2u);
    // Read for a query: the markers stay.
    EXPECT_TRUE(fs::exists(folder_.path() / "edit/green/T-001/f0003.A"));
}

TEST_F(SentenceSetsTest, AnEmptySetFileWithOneAddMarkerMakesASetOfOne)
{
    folder_.write("edit/changed.ssi", "");
    Marker(ChangedSentenceSet, "T-003", "f0007.a");
    int changed = 0;
    ReadSentenceSet(ChangedSentenceSet, changed, false);
    EXPECT_EQ(Members(ChangedSentenceSet), std::vector<SentencePosition>{At(2, 7)});
    EXPECT_EQ(SentenceSetCounts[ChangedSentenceSet], 1u);
}

// The file holds At(1, 1) and At(1, 2). The markers add At(0, 5) and remove At(1, 1), and the
// toggle adds At(3, 9), so three positions come back. The set file is replaced during the change,
// yet the new one must be read-only too, or another copy could take the lock too early.
TEST_F(SentenceSetsTest, AChangeByTheLockHolderTakesInTheMarkersAndLeavesTheFileLockedUntilReleased)
{
    folder_.write("edit/red.ssi", "2[2]1025a1a\r\n"); // text 1, sentences 1 and 2
    Marker(RedSentenceSet, "T-001", "f0005.a");
    Marker(RedSentenceSet, "T-002", "f0001.b");

    ASSERT_EQ(LockSentenceSet(true, RedSentenceSet), 1);
    EXPECT_TRUE(ReadOnly(SetFile(RedSentenceSet)));
    // The lock is kept in the file and not in the process, so a second call from this test meets
    // it as another copy would.
    EXPECT_EQ(LockSentenceSet(true, RedSentenceSet), 0) << "a second copy finds it locked";
    EXPECT_EQ(ToggleSentenceInSet(RedSentenceSet, At(3, 9), true), 1);
    EXPECT_TRUE(ReadOnly(SetFile(RedSentenceSet)));
    EXPECT_FALSE(fs::exists(folder_.path() / "edit/red")) << "markers and their folders are gone";
    ASSERT_EQ(LockSentenceSet(false, RedSentenceSet), 1);
    EXPECT_FALSE(ReadOnly(SetFile(RedSentenceSet)));

    std::uint32_t count = 0, total = 0;
    HitSetChunk* back = LoadHitSetFile(SetFile(RedSentenceSet).string().c_str(), count, total);
    std::vector<SentencePosition> positions;
    // Only the first chunk is read, which is enough for three positions. A failed load leaves the
    // vector empty, so the comparison below fails instead of a null pointer being followed.
    for (std::uint32_t i = 0; back && i < back->used; ++i)
        positions.push_back(back->positions[i]);
    DeleteHitSet(back);
    EXPECT_EQ(positions, (std::vector<SentencePosition>{At(0, 5), At(1, 2), At(3, 9)}));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(total, 3u);
    EXPECT_FALSE(fs::exists(folder_.path() / "edit/red.tmp"));
    EXPECT_TRUE(errors_.boxes().empty());
}

// While the file is read-only, each change becomes a marker: ".a" for the addition, ".b" for the
// removal. After the permission returns, adding At(4, 1) also applies both markers, so At(0, 5)
// goes and At(1, 12) comes in.
TEST_F(SentenceSetsTest, ACopyThatFindsTheSetLockedLeavesAMarkerInstead)
{
    folder_.write("edit/green.ssi", "1[1]5a\r\n");
    const std::string before = folder_.read("edit/green.ssi");
    fs::permissions(SetFile(GreenSentenceSet), fs::perms::owner_write, fs::perm_options::remove);
    ChangeSentenceSet(GreenSentenceSet, At(1, 12), true);
    ChangeSentenceSet(GreenSentenceSet, At(0, 5), false);
    EXPECT_TRUE(fs::exists(folder_.path() / "edit/green/T-002/f0012.a"));
    EXPECT_TRUE(fs::exists(folder_.path() / "edit/green/T-001/f0005.b"));
    EXPECT_EQ(folder_.read("edit/green.ssi"), before);

    // Once the other copy lets go, the next change takes both in.
    fs::permissions(SetFile(GreenSentenceSet), fs::perms::owner_write, fs::perm_options::add);
    ChangeSentenceSet(GreenSentenceSet, At(4, 1), true);
    EXPECT_EQ(Members(GreenSentenceSet), (std::vector<SentencePosition>{At(1, 12), At(4, 1)}));
    EXPECT_FALSE(ReadOnly(SetFile(GreenSentenceSet)));
    EXPECT_FALSE(fs::exists(folder_.path() / "edit/green"));
}

// Each round restores the old file and reads it again, so the change to write is the same one for
// every failing call.
TEST_F(SentenceSetsTest, TheOldSetSurvivesAFailureAtEveryStepOfTheWrite)
{
    const std::string old_text = "2[2]1025a1a\r\n";
    for (FileFault::Call call :
         {FileFault::Call::Write, FileFault::Call::Flush, FileFault::Call::Close, FileFault::Call::Rename}) {
        SCOPED_TRACE(FileFaultName(call));
        folder_.write("edit/changed.ssi", old_text);
        int changed = 0;
        ReadSentenceSet(ChangedSentenceSet, changed, true);
        UpdateSentenceSet(ChangedSentenceSet, At(2, 3), true, changed);
        ASSERT_EQ(changed, 1);
        {
            // The inner block ends the fault before the files are checked, so the checks
            // themselves do not run into it.
            FileFault fault(call, 1);
            WriteSentenceSet(ChangedSentenceSet);
            EXPECT_TRUE(fault.fired());
        }
        EXPECT_EQ(folder_.read("edit/changed.ssi"), old_text);
        EXPECT_FALSE(fs::exists(folder_.path() / "edit/changed.tmp"));
        EXPECT_FALSE(ReadOnly(SetFile(ChangedSentenceSet)));
    }
    // Without a fault the change goes in.
    WriteSentenceSet(ChangedSentenceSet);
    // The list in memory still holds the change of the last round. Positions are written as
    // distances from the one before: 1025, then 1 to reach 1026, then 1025 to reach 2051, which is
    // At(2, 3).
    EXPECT_EQ(folder_.read("edit/changed.ssi"), "3[3]1025a1a1025a\r\n");
}

// The write itself succeeds here; the failing read hits the check that reads the new text back.
// That check must come before the rename, or the old set would already be lost.
TEST_F(SentenceSetsTest, ASetThatDoesNotReadBackIsReportedAndNotInstalled)
{
    const std::string old_text = "1[1]5a\r\n";
    folder_.write("edit/red.ssi", old_text);
    int changed = 0;
    ReadSentenceSet(RedSentenceSet, changed, true);
    UpdateSentenceSet(RedSentenceSet, At(0, 9), true, changed);
    {
        FileFault fault(FileFault::Call::Read, 1);
        WriteSentenceSet(RedSentenceSet);
        EXPECT_TRUE(fault.fired());
    }
    const std::vector<std::string> texts = errors_.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "written text not validated"), texts.end());
    EXPECT_EQ(folder_.read("edit/red.ssi"), old_text);
    EXPECT_FALSE(fs::exists(folder_.path() / "edit/red.tmp"));
}

// An emptied set keeps its file at zero length, and such a file can still be locked and released.
TEST_F(SentenceSetsTest, RemovingTheLastSentenceLeavesAnEmptyFileThatReadsAsAnEmptySet)
{
    folder_.write("edit/green.ssi", "1[1]5a\r\n");
    ChangeSentenceSet(GreenSentenceSet, At(0, 5), false);
    EXPECT_EQ(folder_.read("edit/green.ssi"), "");
    int changed = 0;
    EXPECT_EQ(ReadSentenceSet(GreenSentenceSet, changed, false), nullptr);
    EXPECT_EQ(SentenceSetCounts[GreenSentenceSet], 0u);
    EXPECT_EQ(LockSentenceSet(true, GreenSentenceSet), 1);
    EXPECT_EQ(LockSentenceSet(false, GreenSentenceSet), 1);
    EXPECT_EQ(LockSentenceSet(true, RedSentenceSet), 1) << "a missing set file is never locked";
}

} // namespace
