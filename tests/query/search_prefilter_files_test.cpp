// The search driver's prefilter and its match on the compact record where
// the tree loaded is not the one of the compact record: a replaced sentence
// (its edited tree) and a tree the tree cache holds (a window's edited tree)
// are always loaded and matched, and a text without a compact tree file (or
// with a damaged one) is searched as before.
#include "corpus/pertext_fixture.h"
#include "query/search_manager_test_support.h"

#include "corpus/compact_tree_file.h"
#include "corpus/tree_cache.h"

namespace {

class SearchPrefilterFiles : public PerTextFilesTest {
protected:
    void SetUp() override
    {
        PerTextFilesTest::SetUp();
        savedOptions_ = NewQueryOptionWord();
        SetNewQueryOptionWord(1);
        trees_ = FixtureTreeTexts();
        ASSERT_GE(trees_.size(), 5u);
        const std::vector<long> offsets = WriteText(0, trees_);
        std::string cor;
        for (const std::string& tree : trees_)
            cor += tree + "\n";
        folder_.write("cor/T-001.CTR", MakeCompactTreeText(cor, offsets));
        for (std::size_t n = 1; n <= trees_.size(); ++n)
            units_.push_back(MakeSentencePosition(0, static_cast<std::uint32_t>(n)));
    }
    void TearDown() override
    {
        records_.clear();
        FreeTreeCache();
        SetNewQueryOptionWord(savedOptions_);
        PerTextFilesTest::TearDown();
    }

    // Searches the fragment over every sentence of text 0: the units hit.
    // Either the prefilter or the match on the record is on.
    std::vector<SentencePosition> Search(const char* fragment, bool prefilter, SearchManager& manager,
                                         bool recordMatch = false)
    {
        return SearchUnitsInOnePass(fragment, units_, records_, manager, prefilter, recordMatch);
    }

    std::vector<std::string> trees_;
    std::vector<SentencePosition> units_;
    std::vector<RecordPtr> records_;
    int savedOptions_ = 0;
};

TEST_F(SearchPrefilterFiles, RecordsNoQueryMatchesAreNotLoaded)
{
    SearchManager manager;
    EXPECT_EQ(Search("V :{sleep}\n", true, manager), std::vector<SentencePosition>{units_[0]});
    EXPECT_EQ(manager.treesLoaded, 1u);
    EXPECT_EQ(manager.prefiltered, units_.size() - 1);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(SearchPrefilterFiles, AReplacedSentenceIsLoadedAndItsEditedTreeMatched)
{
    MarkCixEntryReplaced(units_[2]);
    WriteEdited(0, 3, trees_[0]); // sentence 3 now reads as sentence 1
    CorpusFileState state;
    CompactTreeFile* file = nullptr;
    long offset = -1;
    EXPECT_FALSE(FindCompactTreeRecord(units_[2], state, file, offset));
    EXPECT_TRUE(FindCompactTreeRecord(units_[1], state, file, offset));
    CloseCorpusFiles(state);
    SearchManager with, without;
    const std::vector<SentencePosition> hits = Search("V :{sleep}\n", true, with);
    EXPECT_EQ(hits, (std::vector<SentencePosition>{units_[0], units_[2]}));
    EXPECT_EQ(Search("V :{sleep}\n", false, without), hits);
    EXPECT_EQ(with.treesLoaded, 2u);
    EXPECT_EQ(with.prefiltered, units_.size() - 2);
}

TEST_F(SearchPrefilterFiles, ATreeTheCacheHoldsIsLoadedFromTheCache)
{
    CreateTreeCache();
    // A window holds an edited tree of sentence 2 that reads as sentence 1.
    TreePtr edited = ReadTreeText(trees_[0]);
    FinishLoadedTree(edited.get(), true);
    AddTreeToCache(edited.get(), units_[1]);
    CorpusFileState state;
    CompactTreeFile* file = nullptr;
    long offset = -1;
    EXPECT_FALSE(FindCompactTreeRecord(units_[1], state, file, offset));
    CloseCorpusFiles(state);
    SearchManager manager;
    EXPECT_EQ(Search("V :{sleep}\n", true, manager), (std::vector<SentencePosition>{units_[0], units_[1]}));
    EXPECT_EQ(manager.prefiltered, units_.size() - 2);
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(units_[1]), edited.get(), units_[1], false), 1);
}

TEST_F(SearchPrefilterFiles, WithoutACompactFileEveryTreeIsLoaded)
{
    std::filesystem::remove(folder_.path() / "cor/T-001.CTR");
    SearchManager manager;
    EXPECT_EQ(Search("V :{sleep}\n", true, manager), std::vector<SentencePosition>{units_[0]});
    EXPECT_EQ(manager.treesLoaded, units_.size());
    EXPECT_EQ(manager.prefiltered, 0u);
    // A damaged one as well.
    folder_.write("cor/T-001.CTR", "VCTF damaged");
    SearchManager again;
    Search("V :{sleep}\n", true, again);
    EXPECT_EQ(again.prefiltered, 0u);
}

TEST_F(SearchPrefilterFiles, OnTheRecordOnlyTreesNotFromTheirRecordsAreLoaded)
{
    // Trees the match on the record answers (no split words, ignored or
    // discontinuous material), the first with the verb.
    trees_.clear();
    for (const char* verb : {"sleep", "runs", "sits", "eats", "falls"})
        trees_.push_back(std::string("PU,CL(main,intr,pres)\n"
                                     " SU,NP\n"
                                     "  NPHD,N(com,sing) {dog}\n"
                                     " VB,VP(intr,pres)\n"
                                     "  MVB,V(intr,pres) {") +
                         verb + "}\n");
    const std::vector<long> offsets = WriteText(0, trees_);
    std::string cor;
    for (const std::string& tree : trees_)
        cor += tree + "\n";
    folder_.write("cor/T-001.CTR", MakeCompactTreeText(cor, offsets));
    // Every record answered: nothing loaded.
    SearchManager plain;
    EXPECT_EQ(Search("V :{sleep}\n", false, plain, true), std::vector<SentencePosition>{units_[0]});
    EXPECT_EQ(plain.treesLoaded, 0u);
    EXPECT_EQ(plain.recordMatched, units_.size());

    // A replaced sentence: its edited tree is loaded and matched.
    MarkCixEntryReplaced(units_[2]);
    WriteEdited(0, 3, trees_[0]);
    SearchManager replaced;
    EXPECT_EQ(Search("V :{sleep}\n", false, replaced, true),
              (std::vector<SentencePosition>{units_[0], units_[2]}));
    EXPECT_EQ(replaced.treesLoaded, 1u);
    EXPECT_EQ(replaced.recordMatched, units_.size() - 1);

    // A tree a window holds in the tree cache: loaded from there.
    CreateTreeCache();
    TreePtr edited = ReadTreeText(trees_[0]);
    FinishLoadedTree(edited.get(), true);
    AddTreeToCache(edited.get(), units_[1]);
    SearchManager cached;
    EXPECT_EQ(Search("V :{sleep}\n", false, cached, true),
              (std::vector<SentencePosition>{units_[0], units_[1], units_[2]}));
    EXPECT_EQ(cached.treesLoaded, 2u);
    EXPECT_EQ(cached.recordMatched, units_.size() - 2);
    // The hit answered on its record went into the ring all the same.
    EXPECT_GE(TreeRing->Find(units_[0]), 0);
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(units_[1]), edited.get(), units_[1], false), 1);

    // A damaged compact file, then none: every tree loaded.
    folder_.write("cor/T-001.CTR", "VCTF damaged");
    SearchManager damaged;
    Search("V :{sleep}\n", false, damaged, true);
    EXPECT_EQ(damaged.recordMatched, 0u);
    EXPECT_EQ(damaged.treesLoaded, units_.size());
    std::filesystem::remove(folder_.path() / "cor/T-001.CTR");
    SearchManager missing;
    Search("V :{sleep}\n", false, missing, true);
    EXPECT_EQ(missing.recordMatched, 0u);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
