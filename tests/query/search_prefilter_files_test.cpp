// The search driver's prefilter where the tree loaded is not the one of the
// compact record: a replaced sentence (its edited tree) and a tree the tree
// cache holds (a window's edited tree) are always loaded and matched, and a
// text without a compact tree file is searched as before.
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
        savedOptions_ = SearchOptionWord;
        SearchOptionWord = 1;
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
        SearchOptionWord = savedOptions_;
        PerTextFilesTest::TearDown();
    }

    // Searches the fragment over every sentence of text 0: the units hit.
    std::vector<SentencePosition> Search(const char* fragment, bool prefilter, SearchManager& manager)
    {
        auto* record = new QueryResult{};
        records_.emplace_back(record);
        record->colourSlot = -1;
        record->prototype = CQUERY::ConstructLeaf(
            QueryFragment, nullptr, ReadTreeText(fragment, TreeModeFragment).release(), FragmentTree);
        record->candidates = MakeUnitSet(units_);
        record->candidatesLeft = record->candidateTotal = static_cast<std::uint32_t>(units_.size());
        record->flags = ResultSearching;
        InitSearchManager(&manager);
        manager.noPrefilter = !prefilter;
        AddQueryToManager(&manager, record);
        for (int step = 0; step < 1000; ++step) {
            int work = 0;
            if (StepSearchManager(&manager, work))
                break;
        }
        FreeSearchManager(&manager);
        std::vector<SentencePosition> hit;
        for (const auto& [unit, count] : SetEntries(record->set))
            hit.push_back(unit);
        return hit;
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

} // namespace
