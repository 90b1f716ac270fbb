// Tests of the tree records of the per-text files: every sentence by its
// offset equals the tree read in order, replaced sentences, edited trees and
// their times, and the finishing pass.
#include "pertext_fixture.h"

#include "corpus/tree_records.h"
#include "corpus/word_record.h"

#include <chrono>

namespace {

using TreeRecords = PerTextFilesTest;

// Gathers what one load returns. The tree is owned and deleted with the struct; first is a plain
// pointer that is not freed here.
struct Loaded {
    TreePtr tree;
    WordRecord* first = nullptr;
    // The sentence's place in the file, or a negative marker such as CixReplaced or CixBeyondCount
    // in its stead.
    std::int32_t offset = 0;
};

class TreeRecordsText : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        trees_ = FixtureTreeTexts();
        // The tests below index these lists by sentence number, so a different count must stop
        // here.
        ASSERT_EQ(trees_.size(), 5u);
        // Sentences count from 1 and the lists from 0, so sentence n starts at offsets_[n - 1].
        offsets_ = WriteText(0, trees_);
    }

    // Loads sentence n of text 0. The files are opened anew for each call, so no load depends on
    // where the one before left them.
    Loaded Load(int n)
    {
        FilePtr cix(Open(CixPath(0)));
        FilePtr cor(Open(CorPath(0)));
        Loaded loaded;
        loaded.tree.reset(LoadTreeViaCix(cor.get(), cix.get(), 0, n, loaded.first, loaded.offset, latest_));
        return loaded;
    }

    std::vector<std::string> trees_;
    std::vector<long> offsets_;
    // Shared by the loads of one test and zero at its start.
    FILETIME latest_{};
};

TEST_F(TreeRecordsText, EverySentenceByItsOffsetEqualsTheTreeReadInOrder)
{
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        Loaded loaded = Load(n);
        ASSERT_TRUE(loaded.tree);
        EXPECT_EQ(loaded.offset, offsets_[static_cast<std::size_t>(n - 1)]);
        // Compared with the outline after the finishing pass and not with the raw text, because a
        // loaded tree has already been through that pass.
        EXPECT_EQ(TreeOutline(loaded.tree.get()), FinishedOutline(trees_[static_cast<std::size_t>(n - 1)]));
        ExpectConsistent(loaded.tree.get());
        ASSERT_NE(loaded.first, nullptr);
        EXPECT_EQ(loaded.first->previous, nullptr);
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TreeRecordsText, ASentencePastTheCountGivesNoTreeAndMinusOne)
{
    Loaded loaded = Load(6);
    EXPECT_FALSE(loaded.tree);
    EXPECT_EQ(loaded.offset, CixBeyondCount);
    EXPECT_EQ(loaded.first, nullptr);
}

TEST_F(TreeRecordsText, ReplacedSentencesWithoutEditedFilesGiveTheirOldRecords)
{
    // Sentence 2 keeps its offset, so the walk to 3, 4 and 5 has a place to start, while sentence
    // 1 has no usable entry at or before it.
    for (int n : {1, 3, 4, 5})
        MarkCixEntryReplaced(MakeSentencePosition(0, static_cast<std::uint32_t>(n)));
    for (int n : {1, 3, 4, 5}) {
        SCOPED_TRACE(n);
        Loaded loaded = Load(n);
        ASSERT_TRUE(loaded.tree);
        // The offset reports the marker although a tree was found, so a caller cannot use it as a
        // file position without checking.
        EXPECT_EQ(loaded.offset, CixReplaced);
        EXPECT_EQ(TreeOutline(loaded.tree.get()), FinishedOutline(trees_[static_cast<std::size_t>(n - 1)]));
    }
    // The walk behind it: from sentence 2's offset, three records skipped.
    FilePtr cix(Open(CixPath(0)));
    FilePtr cor(Open(CorPath(0)));
    WordRecord* first = nullptr;
    std::int32_t reached = 0;
    TreePtr tree(ReadTreeAfterNearestOffset(cor.get(), cix.get(), 5, first, reached));
    EXPECT_EQ(reached, offsets_[4]);
    // The same walk gives just the place of the record; a number past the last sentence gives -1.
    EXPECT_EQ(SeekTreeRecord(cix.get(), 4, cor.get()), offsets_[3]);
    EXPECT_EQ(SeekTreeRecord(cix.get(), 6, cor.get()), -1);
}

TEST_F(TreeRecordsText, AnEditedTreeStandsForAReplacedSentenceAndAnEmptyOneCountsAsAbsent)
{
    MarkCixEntryReplaced(MakeSentencePosition(0, 2));
    MarkCixEntryReplaced(MakeSentencePosition(0, 4));
    const std::string edited = "PU,CL(main,intr,pres) \n SU,NP \n  NPHD,PRON(pers,sing) {we}\n";
    WriteEdited(0, 2, edited);
    // The file exists but contains no tree, so sentence 4 must fall back to its old record.
    WriteEdited(0, 4, "");
    Loaded two = Load(2);
    ASSERT_TRUE(two.tree);
    EXPECT_EQ(TreeOutline(two.tree.get()), FinishedOutline(edited));
    Loaded four = Load(4);
    ASSERT_TRUE(four.tree);
    EXPECT_EQ(TreeOutline(four.tree.get()), FinishedOutline(trees_[3]));
    // Only a replaced entry sends the reader to the edited file.
    WriteEdited(0, 3, edited);
    EXPECT_EQ(TreeOutline(Load(3).tree.get()), FinishedOutline(trees_[2]));
}

TEST_F(TreeRecords, EditedTreeTimesMoveTheLatestTimeOnAndGateTheViewsReread)
{
    const std::string first_text = "PU,CL \n SU,NP \n  NPHD,PRON(pers,sing) {we}\n";
    const std::string second_text = "PU,CL \n SU,NP \n  NPHD,PRON(pers,sing) {they}\n";
    WriteEdited(0, 7, first_text);
    const auto path = folder_.path() / "edit/T-001/f0007.int";
    // Times are set relative to this one later, so the test does not depend on how fast it runs or
    // on how finely the file system keeps time.
    const auto written = std::filesystem::last_write_time(path);

    FILETIME latest{};
    WordRecord* first = nullptr;
    // latest starts at zero, so reading the file moves it on to the file's time.
    TreePtr tree(ReadEditedTree(0, 7, first, latest));
    ASSERT_TRUE(tree);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->text, "we");
    // The time the view knows; it stays fixed while latest may move on.
    FILETIME file_time = latest;
    EXPECT_NE(FileTimeTicks(file_time), 0u);

    // A file as old as the known time, or older, leaves the slot alone.
    TreeNode* slot = tree.release();
    WriteEdited(0, 7, second_text);
    // Writing the new text also renewed the file's time, so the old one is put back to make the
    // two equal.
    std::filesystem::last_write_time(path, written);
    EXPECT_EQ(ReadEditedTreeForView(slot, 0, 7, first, latest, file_time), 0);
    std::filesystem::last_write_time(path, written - std::chrono::seconds(5));
    EXPECT_EQ(ReadEditedTreeForView(slot, 0, 7, first, latest, file_time), 0);
    EXPECT_EQ(TreeOutline(slot), FinishedOutline(first_text));

    // A later one replaces it and moves the latest time on.
    std::filesystem::last_write_time(path, written + std::chrono::seconds(5));
    EXPECT_EQ(ReadEditedTreeForView(slot, 0, 7, first, latest, file_time), 1);
    EXPECT_EQ(TreeOutline(slot), FinishedOutline(second_text));
    EXPECT_GT(CompareFileTime(&latest, &file_time), 0);
    TreeNode::DeleteTree(slot);

    // No file, or an empty one: nothing.
    TreeNode* none = nullptr;
    EXPECT_EQ(ReadEditedTreeForView(none, 0, 8, first, latest, file_time), 0);
    WriteEdited(0, 8, "");
    // With a known time of zero the file counts as newer, so the 0 returned comes from its being
    // empty and not from its age.
    EXPECT_EQ(ReadEditedTreeForView(none, 0, 8, first, latest, FILETIME{}), 0);
    EXPECT_EQ(ReadEditedTree(0, 8, first, latest), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(TreeRecords, ReadingAtAnOffsetPastTheEndOrWithoutAFileGivesNothing)
{
    const std::vector<long> offsets = WriteText(0, FixtureTreeTexts());
    FilePtr cor(Open(CorPath(0)));
    WordRecord* first = nullptr;
    // The size is the first offset behind the last byte, where no record can start.
    const long end = static_cast<long>(folder_.read(CorPath(0)).size());
    EXPECT_EQ(ReadTreeAtOffset(cor.get(), end, first), nullptr);
    EXPECT_EQ(ReadTreeAtOffset(cor.get(), -4, first), nullptr);
    EXPECT_EQ(ReadTreeAtOffset(nullptr, 0, first), nullptr);
    // The handle must still be usable after the failed reads, and the last record must be found
    // without another one behind it.
    TreePtr last(ReadTreeAtOffset(cor.get(), offsets.back(), first));
    EXPECT_TRUE(last);
}

TEST_F(TreeRecords, TheFinishingPassMovesTextSplitsCompoundsAndChainsWords)
{
    const std::vector<std::string> trees = FixtureTreeTexts();
    EXPECT_EQ(FinishLoadedTree(nullptr, true), nullptr);

    // Tree 2: "New York City" becomes a ditto chain of three leaves, and the
    // "<,>" line before the verb phrase moves down to its first leaf.
    TreePtr root = ReadTreeText(trees[1]);
    WordRecord* first = FinishLoadedTree(root.get(), true);
    std::vector<std::string> words;
    WordRecord* last = nullptr;
    for (WordRecord* word = first; word; word = word->next) {
        words.push_back(word->text);
        // Checks the backward pointer of each pair; the last word has no successor to check.
        if (word->next) {
            EXPECT_EQ(word->next->previous, word);
        }
        last = word;
    }
    EXPECT_EQ(words, (std::vector<std::string>{"the", "dog", "chased", "New", "York", "City", "."}));
    EXPECT_EQ(last->next, nullptr);
    // Four steps from "the" lead through "dog", "chased" and "New" to "York", the second of the
    // three parts.
    TreeNode* york = first->next->next->next->next->leaf;
    ASSERT_NE(york->link, nullptr);
    EXPECT_EQ(york->link->position, 2);
    EXPECT_EQ(york->link->length, 3);
    TreeNode* chased = first->next->next->leaf;
    EXPECT_EQ(TextListString(chased->textBefore), "<,> ");
    // The text was moved and not copied, so the verb phrase no longer has it.
    EXPECT_EQ(chased->parent->textBefore, nullptr);

    // Parts of one label with one discontinuity number are linked into one
    // chain across the word between them.
    root = ReadTreeText("PU,CL\n MVB,V(disc2) {look}\n OD,NP {it}\n MVB,V(disc2) {up}\n");
    first = FinishLoadedTree(root.get(), true);
    WordRecord* look = first;
    WordRecord* up = look->next->next;
    ASSERT_STREQ(up->text, "up");
    ASSERT_NE(look->leaf->link, nullptr);
    // The chain runs forward through next and back to its first leaf through head, passing over
    // "it"; the last part has no next.
    EXPECT_EQ(look->leaf->link->next, up->leaf);
    EXPECT_EQ(up->leaf->link->head, look->leaf);
    EXPECT_EQ(up->leaf->link->next, nullptr);

    // Tree 3: the ignored adverb phrase rolls up, its clause is partly ignored.
    root = ReadTreeText(trees[2]);
    FinishLoadedTree(root.get(), true);
    // The clause contains both ignored and other words, which gives -1 and not 1.
    EXPECT_EQ(root->ignored, -1);
}

} // namespace
