// Tests of loading a sentence's tree by its position: through the per-text
// files kept open per text, with record offsets kept in the hit set, and
// through the tree cache.
#include "pertext_fixture.h"

#include "corpus/hitset.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_loader.h"

namespace {

// Loads sentence trees by position from small per-text files and checks the tree, the files held
// open, the offset kept with the hit and the error messages. SetUp writes the same trees as text 0
// in order and as text 1 reversed, so a tree taken from the wrong text mostly shows as a wrong
// outline. Loads go through one shared state_, so the files opened by one load are still there for
// the next. TearDown closes them and frees the tree cache before the base fixture's own teardown.
class TreeLoader : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        errors_.set_string(500, "Corpus index file %s not found.");
        errors_.set_string(501, "Corpus file %s not found.");
        trees_ = FixtureTreeTexts();
        offsets_ = WriteText(0, trees_);
        // Text 1 holds the same trees in reverse order.
        WriteText(1, {trees_.rbegin(), trees_.rend()});
    }
    void TearDown() override
    {
        CloseCorpusFiles(state_);
        FreeTreeCache();
        PerTextFilesTest::TearDown();
    }

    // The caller owns the tree that comes back. A chunk and index name the hit whose kept offset
    // the load may use and fill; without a chunk there is nowhere to keep one.
    TreePtr Load(SentencePosition position, HitSetChunk* chunk = nullptr, std::uint32_t index = 0)
    {
        WordRecord* first = nullptr;
        TreePtr tree(LoadTreeAtPosition(first, position, chunk, index, state_));
        if (tree) {
            EXPECT_NE(first, nullptr);
        }
        return tree;
    }

    std::vector<std::string> trees_;
    // Offsets of text 0 only: sentence n has its record at offsets_[n - 1].
    std::vector<long> offsets_;
    CorpusFileState state_;
};

TEST_F(TreeLoader, SentencesOfTwoTextsInAnyOrderComeFromTheRightFiles)
{
    // The index into trees_ is the sentence less 1 for text 0 and 5 less the sentence for text 1,
    // so sentence 4 of text 1 is tree 1.
    const struct {
        std::uint32_t text, sentence;
        std::size_t tree;
    } cases[] = {{0, 1, 0}, {0, 5, 4}, {1, 1, 4}, {0, 2, 1}, {1, 4, 1}, {1, 5, 0}, {0, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text * 100 + c.sentence);
        TreePtr tree = Load(MakeSentencePosition(c.text, c.sentence));
        ASSERT_TRUE(tree);
        EXPECT_EQ(TreeOutline(tree.get()), FinishedOutline(trees_[c.tree]));
        EXPECT_EQ(HeldText(state_), static_cast<int>(c.text));
    }
    // Sentence 6 is one past the last of five: no tree comes back, and no error box either.
    EXPECT_FALSE(Load(MakeSentencePosition(0, 6)));
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TreeLoader, AHitWithOffsetsReadsTheOffsetFileOnlyTheFirstTime)
{
    HitSetChunk* set = NewHitSet();
    AppendToHitSet(set, MakeSentencePosition(0, 4), 1);
    AddOffsetArrays(set);
    ASSERT_NE(set->offsets, nullptr);
    // The slot starts with a value that is no record offset, so the real offset found after the
    // load must have been stored by it.
    set->offsets[0] = CixBeyondCount;

    TreePtr first = Load(MakeSentencePosition(0, 4), set, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(set->offsets[0], offsets_[3]);

    // Without the offset file (and with the loader's files closed) the kept
    // offset still finds the record.
    CloseCorpusFiles(state_);
    // From here on a load that went to the offset file would fail, so success shows that the kept
    // offset was used.
    std::filesystem::remove(folder_.path() / CixPath(0));
    TreePtr second = Load(MakeSentencePosition(0, 4), set, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(TreeOutline(second.get()), TreeOutline(first.get()));
    // The text's files are open again, yet both ways of holding the offset file stay empty: it was
    // not even tried.
    ASSERT_NE(state_.files, nullptr);
    EXPECT_EQ(state_.files->cixBytes.data, nullptr);
    EXPECT_EQ(state_.files->cixFile, nullptr);
    EXPECT_TRUE(errors_.boxes().empty());
    DeleteHitSet(set);
}

TEST_F(TreeLoader, AReplacedHitKeepsTheOffsetOfItsOldRecordWhenNoEditedFileExists)
{
    MarkCixEntryReplaced(MakeSentencePosition(0, 3));
    HitSetChunk* set = NewHitSet();
    AppendToHitSet(set, MakeSentencePosition(0, 3), 1);
    AddOffsetArrays(set);
    // Sentence 3 is marked as replaced both in the offset file and in the hit's slot. With no
    // edited file to read, the load falls back on the old record, tree 2, and puts that record's
    // offset over the mark.
    set->offsets[0] = CixReplaced;
    TreePtr tree = Load(MakeSentencePosition(0, 3), set, 0);
    ASSERT_TRUE(tree);
    EXPECT_EQ(TreeOutline(tree.get()), FinishedOutline(trees_[2]));
    EXPECT_EQ(set->offsets[0], offsets_[2]);
    DeleteHitSet(set);
}

TEST_F(TreeLoader, MissingFilesAreReportedWithTheirPathsAndGiveNoTree)
{
    const struct {
        const char* name;
        std::string remove;
        std::string message;
    } cases[] = {
        {"offset file", CixPath(1),
         "Corpus index file " + (folder_.path() / "cix").string() + "\\T-002.CIX not found."},
        {"tree file", CorPath(1),
         "Corpus file " + (folder_.path() / "cor").string() + "\\T-002.COR not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew each round, because the round before removed one of this text's two files.
        WriteText(1, trees_);
        std::filesystem::remove(folder_.path() / c.remove);
        errors_.clear();
        EXPECT_FALSE(Load(MakeSentencePosition(1, 1)));
        // Comparing the whole list also shows that the failure was reported once and not again by
        // a later step.
        EXPECT_EQ(errors_.texts(), std::vector<std::string>{c.message});
        // The missing file is not taken for open.
        const TextFiles* held = state_.files;
        ASSERT_NE(held, nullptr);
        if (c.remove == CixPath(1))
            EXPECT_TRUE(!held->cixBytes.data && !held->cixFile);
        else
            EXPECT_EQ(held->corFile, nullptr);
        // The other text still loads.
        EXPECT_TRUE(Load(MakeSentencePosition(0, 1)));
    }
}

TEST_F(TreeLoader, TheCacheGivesUpARingTreeAndCopiesAWindowsTree)
{
    CreateTreeCache();
    const SentencePosition two = MakeSentencePosition(0, 2);
    // Released because the cache's ring is to own the tree; a TreePtr kept here would delete it a
    // second time.
    TreeNode* ring_tree = Load(two).release();
    AddTreeToCache(ring_tree, two);
    ASSERT_EQ(InsertIntoTreeCache(ring_tree, two), 1);
    // A number other than 0, so that the clearing on the way out can be seen.
    ring_tree->number = 77;

    // The ring's tree itself comes back, numbers cleared, and leaves the cache.
    std::filesystem::remove(folder_.path() / CorPath(0));
    // With the tree file gone, the tree can come only from the cache.
    TreePtr back = Load(two);
    ASSERT_EQ(back.get(), ring_tree);
    EXPECT_EQ(back->number, 0);
    EXPECT_EQ(LookupTreeCache(two), nullptr);
    EXPECT_EQ(TreeRing->count, 0);

    // A tree a window holds is copied, and stays the window's.
    AddTreeToCache(back.get(), two);
    // This time the tree was added for lookup but not put into the ring, which is what makes it
    // count as held by a window.
    TreePtr copy = Load(two);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), back.get());
    EXPECT_EQ(TreeOutline(copy.get()), FinishedOutline(trees_[1]));
    ExpectConsistent(copy.get());
    ASSERT_NE(LookupTreeCache(two), nullptr);
    // Taken out by hand before back deletes the tree at the end of the test; otherwise the cache
    // would keep a pointer to a deleted tree.
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(two), back.get(), two, false), 1);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
