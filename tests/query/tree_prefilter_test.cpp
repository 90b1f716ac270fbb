// The prefilter of the search against the tree stage: over hand-made trees
// with every case loading treats apart (words split into ditto chains,
// ignored material, discontinuous parts, conjoins, words of every kind) and
// over every sentence of the sample corpus, for fragments of every shape, a
// tree whose compact record a prefilter rejects is one its leaf does not
// match; and selective fragments do get rejections.
#include "tree_prefilter_support.h"

#include "corpus/pertext_fixture.h"
#include "query/built_corpus.h"

namespace {

// The trees of the per-text fixture file and the matcher's hand-made ones,
// with a leaf that has no word and a possessive "'s" that is no verb.
std::vector<std::string> hand_made_trees()
{
    std::vector<std::string> trees = FixtureTreeTexts();
    trees.push_back(kChasedSentence);
    trees.push_back(kThreeConjoins);
    trees.push_back(kNestedCoordination);
    trees.push_back("PU,CL(main,intr,pres)\n"
                    " SU,NP\n"
                    "  NPHD,N(com,sing)\n"
                    " VB,VP(intr,pres)\n"
                    "  MVB,V(intr,pres) {runs}\n");
    trees.push_back("PU,NP\n"
                    " DT,NP\n"
                    "  NPHD,N(prop,sing) {Ann}\n"
                    "  GENF,GENM {'s}\n"
                    " NPHD,N(com,sing) {dog}\n");
    // Adjectives that are subjects only as conjoins of their coordination.
    trees.push_back("PU,CL(main,intr,past)\n"
                    " SU,AJP(coordn)\n"
                    "  CJ,ADJ(ge) {big}\n"
                    "  COOR,CONJUNC {and}\n"
                    "  CJ,ADJ(ge) {red}\n"
                    " VB,VP(intr,past)\n"
                    "  MVB,V(intr,past) {fell}\n");
    return trees;
}

class TreePrefilterRecords : public CQueryTest {
protected:
    void TearDown() override
    {
        TooManyArrangements = false;
        CQueryTest::TearDown();
    }
    // The chased sentence alone as a compact file, and its record's nodes;
    // none when either cannot be had.
    CompactTreeFile* OpenChasedSentence(std::vector<CompactNodeView>& nodes)
    {
        text_ = std::string(kChasedSentence) + "\n";
        bytes_ = MakeCompactTreeText(text_, {0});
        CompactTreeFile* file = OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                                     bytes_.size(), text_.size());
        if (file && !ReadCompactRecordNodes(file, 0, nodes)) {
            CloseCompactTreeFile(file);
            return nullptr;
        }
        return file;
    }
    std::string text_, bytes_; // the file's bytes live as long as the test
};

TEST_F(TreePrefilterRecords, RejectsOnlyTreesTheLeafDoesNotMatch)
{
    const std::vector<std::string> trees = hand_made_trees();
    ASSERT_GE(trees.size(), 8u);
    std::string text;
    std::vector<long> offsets;
    for (const std::string& tree : trees) {
        offsets.push_back(static_cast<long>(text.size()));
        text += tree + "\n";
    }
    const std::string bytes = MakeCompactTreeText(text, offsets);
    CompactTreeFile* file =
        OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.size());
    ASSERT_NE(file, nullptr);
    PrefilterCheck check(PrefilterShapes());
    std::vector<CompactNodeView> nodes;
    int records = 0;
    for (long offset : offsets) {
        if (!ReadCompactRecordNodes(file, offset, nodes))
            continue;
        ++records;
        WordRecord* first = nullptr;
        TreePtr tree(ReadCompactTree(file, offset, first));
        ASSERT_TRUE(tree);
        check.Tree(file, nodes, tree.get(), true);
    }
    CloseCompactTreeFile(file);
    EXPECT_GE(records, static_cast<int>(trees.size()) - 1) << "nearly every tree has a record";
    EXPECT_EQ(check.unsound, 0);

    // The cases loading treats apart are met: each leaf matches somewhere,
    // and is rejected where the record shows it cannot.
    // (A conjoin may stand for a node that inherits a function with any
    // function: every tree with a conjoin passes such a leaf.)
    const std::pair<const char*, bool> cases[] = {
        {"CL\n VP\n  V :{'s}\n", true}, {"N :{york}\n", true},  {"NP\n N :{new}\n", true}, {"N [D+]\n", true},
        {"#CJ,NP\n N :{bob}\n", true},  {"AUX :{did}\n", true}, {"#SU,ADJ\n", false}};
    for (const auto& [fragment, exact] : cases) {
        SCOPED_TRACE(fragment);
        const PrefilterCheck::Entry* entry = check.Find(fragment);
        ASSERT_NE(entry, nullptr);
        EXPECT_GT(entry->matched, 0);
        EXPECT_GT(entry->rejected, 0);
        if (exact) {
            EXPECT_EQ(entry->matched + entry->rejected, records) << "every other tree is rejected";
        }
    }
    // The possessive "'s" is no verb: only the tree with the verb passes.
    const PrefilterCheck::Entry* verb = check.Find("V :{'s}\n");
    ASSERT_NE(verb, nullptr);
    EXPECT_EQ(verb->rejected, records - 1);
}

TEST_F(TreePrefilterRecords, ALeafNoLongerPreparedAsItWasIsNotJudged)
{
    std::vector<CompactNodeView> nodes;
    CompactTreeFile* file = OpenChasedSentence(nodes);
    ASSERT_NE(file, nullptr);
    QueryPtr leaf = MatchableFragmentLeaf("V :{sleep}\n");
    ASSERT_TRUE(leaf);
    TreePrefilter* prefilter = NewTreePrefilter(leaf.get());
    ASSERT_NE(prefilter, nullptr);
    EXPECT_TRUE(TreePrefilterRejects(prefilter, leaf.get(), file, nodes));
    // Other options, or other order records, than it was made for: the
    // prefilter stands aside.
    const std::uint32_t options = leaf->options;
    leaf->options ^= 64;
    EXPECT_FALSE(TreePrefilterRejects(prefilter, leaf.get(), file, nodes));
    leaf->options = options;
    const std::int32_t count = leaf->orderCount;
    leaf->orderCount = count + 1;
    EXPECT_FALSE(TreePrefilterRejects(prefilter, leaf.get(), file, nodes));
    leaf->orderCount = count;
    EXPECT_TRUE(TreePrefilterRejects(prefilter, leaf.get(), file, nodes));
    DeleteTreePrefilter(prefilter);
    // A negated leaf gets none.
    leaf->flags |= PropNegated;
    EXPECT_EQ(NewTreePrefilter(leaf.get()), nullptr);
    leaf->flags &= ~PropNegated;
    CloseCompactTreeFile(file);
}

TEST_F(TreePrefilterRecords, AQueryFewOfWhoseRecordsAreRejectedIsNoLongerAsked)
{
    std::vector<CompactNodeView> nodes;
    CompactTreeFile* file = OpenChasedSentence(nodes);
    ASSERT_NE(file, nullptr);
    QueryPtr common = MatchableFragmentLeaf("CL\n NP\n");
    QueryPtr rare = MatchableFragmentLeaf("V :{sleep}\n");
    ASSERT_TRUE(common && rare);
    TreePrefilter* passes = NewTreePrefilter(common.get());
    TreePrefilter* rejects = NewTreePrefilter(rare.get());
    ASSERT_TRUE(passes && rejects);
    int askedCommon = 0, askedRare = 0;
    for (int i = 0; i < 1000; ++i) {
        if (TreePrefilterWorthAsking(passes)) {
            ++askedCommon;
            EXPECT_FALSE(TreePrefilterRejects(passes, common.get(), file, nodes));
        }
        if (TreePrefilterWorthAsking(rejects)) {
            ++askedRare;
            EXPECT_TRUE(TreePrefilterRejects(rejects, rare.get(), file, nodes));
        }
    }
    EXPECT_GT(askedCommon, 10);
    EXPECT_LT(askedCommon, 1000);
    EXPECT_EQ(askedRare, 1000);
    EXPECT_FALSE(TreePrefilterWorthAsking(nullptr));
    DeleteTreePrefilter(passes);
    DeleteTreePrefilter(rejects);
    CloseCompactTreeFile(file);
}

#ifdef VORLAN_SAMPLE_CORPUS

class TreePrefilterSample : public SampleCorpusTest {
protected:
    void TearDown() override
    {
        TooManyArrangements = false;
        SampleCorpusTest::TearDown();
    }
};

TEST_F(TreePrefilterSample, EveryShapeOverEverySentenceRejectsOnlyTreesWithoutAMatch)
{
    const int saved = NewQueryOptionWord();
    PrefilterCheck check(PrefilterShapes());
    const int records = corpus_->ForEachTreeRecord(
        [&check](TreeNode* tree, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes) {
            check.Tree(file, nodes, tree, true);
        });
    SetNewQueryOptionWord(saved);
    EXPECT_EQ(check.unsound, 0);
    EXPECT_GE(records, static_cast<int>(corpus_->trees.size()) * 9 / 10) << "the sample has compact records";
    // Leaves of a rare word or label are rejected in most trees they do not match.
    int selective = 0;
    for (const PrefilterCheck::Entry& entry : check.entries) {
        const std::string fragment = entry.shape.fragment;
        if (fragment.find(":{") == std::string::npos || fragment.find(":{*") != std::string::npos ||
            entry.matched * 4 > records)
            continue;
        SCOPED_TRACE(fragment);
        ++selective;
        EXPECT_GE(entry.rejected * 2, records - entry.matched);
    }
    EXPECT_GE(selective, 5);
    EXPECT_GT(check.Rejected(), records);
}

#endif

} // namespace
