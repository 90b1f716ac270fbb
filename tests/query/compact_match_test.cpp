// The match answered on the compact record against the leaf's own match:
// over hand-made trees with every case loading treats apart, and over every
// sentence of the sample corpus for fragments made from its labels and words
// and written by hand, wherever the matcher answers, it answers the count
// MatchTree gives on the loaded tree, with no overflow; it answers most trees
// of the shapes it covers; and it declines the trees and fragments it cannot
// be certain of.
#include "compact_match_support.h"

#include "corpus/pertext_fixture.h"
#include "query/built_corpus.h"

namespace {

// A compact file made of tree texts, with the offsets of its records.
struct RecordFile {
    explicit RecordFile(const std::vector<std::string>& trees)
    {
        for (const std::string& tree : trees) {
            offsets.push_back(static_cast<long>(text.size()));
            text += tree + "\n";
        }
        bytes = MakeCompactTreeText(text, offsets);
        file = OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                    text.size());
    }
    ~RecordFile() { CloseCompactTreeFile(file); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    std::string text, bytes;
    std::vector<long> offsets;
    CompactTreeFile* file = nullptr;
};

std::vector<std::pair<std::string, int>> hand_fragments()
{
    std::vector<std::pair<std::string, int>> fragments;
    for (const auto& [text, options] : kCompactMatchFragments)
        fragments.emplace_back(text, options);
    for (const char* text : kCompactMatchLinkShapes)
        fragments.emplace_back(text, 1);
    return fragments;
}

// Trees each with one thing loading finishes in its own way, and plain ones.
const char* const kPlainTree = "PU,CL(main,intr,pres)\n"
                               " SU,NP\n"
                               "  DT,ART(def) {The}\n"
                               "  NPHD,N(com,sing) {dog}\n"
                               " VB,VP(intr,pres)\n"
                               "  MVB,V(intr,pres) {runs}\n";
const char* const kTreesDeclined[] = {
    // A word with a blank: split into a ditto chain.
    "PU,CL(main)\n"
    " SU,NP\n"
    "  NPHD,N(prop,sing) {New York}\n"
    " VB,VP(intr,pres)\n"
    "  MVB,V(intr,pres) {runs}\n",
    // A discontinuous part.
    "PU,CL(main)\n"
    " SU,NP(disc1)\n"
    "  NPHD,N(com,sing) {dog}\n"
    " VB,VP(intr,pres)\n"
    "  MVB,V(intr,pres) {runs}\n",
    // Ignored material.
    "PU,CL(main)\n"
    " SU,NP\n"
    "  NPHD,N(com,sing) {dog}\n"
    " VB,VP(intr,pres)\n"
    "  MVB,V(intr,pres,ignore) {runs}\n",
    // A root with a word.
    "PU,CL(main) {runs}\n",
    // A line kept whole in the record.
    "PU,CL(main)\n"
    " SU,NP extra\n"
    "  NPHD,N(com,sing) {dog}\n",
};

class CompactMatchRecords : public CQueryTest {
protected:
    void TearDown() override
    {
        TooManyArrangements = false;
        CQueryTest::TearDown();
    }
};

TEST_F(CompactMatchRecords, AnswersOnlyWhatTheLeafsMatchAnswers)
{
    std::vector<std::string> trees = FixtureTreeTexts();
    for (const char* tree : {kChasedSentence, kThreeConjoins, kNestedCoordination, kPlainTree})
        trees.push_back(tree);
    // An indented root, a child at indentation 0 and a step back out of
    // several levels: hung as the reader hangs them.
    trees.push_back("  PU,CL(main)\n"
                    "SU,NP\n"
                    "   NPHD,N(com,sing) {dog}\n"
                    " VB,VP(intr,pres)\n"
                    "       MVB,V(intr,pres) {runs}\n"
                    "  A,AVP\n"
                    "    AVHD,ADV(ge) {fast}\n"
                    " PUNCT,PUNC(per) {.}\n");
    for (const char* tree : kTreesDeclined)
        trees.push_back(tree);
    RecordFile records(trees);
    ASSERT_NE(records.file, nullptr);
    std::vector<std::pair<std::string, int>> fragments = hand_fragments();
    for (const Shape& shape : TreeStageShapes())
        fragments.emplace_back(shape.fragment, shape.options);
    CompactMatchCheck check(fragments);
    std::vector<CompactNodeView> nodes;
    for (long offset : records.offsets) {
        if (!ReadCompactRecordNodes(records.file, offset, nodes))
            continue;
        WordRecord* first = nullptr;
        TreePtr tree(ReadCompactTree(records.file, offset, first));
        ASSERT_TRUE(tree);
        check.Tree(records.file, nodes, tree.get());
    }
    EXPECT_EQ(check.wrong, 0);
    long answered = 0;
    for (const CompactMatchCheck::Entry& entry : check.entries)
        answered += entry.answered;
    EXPECT_GT(answered, check.trees * 10);
}

TEST_F(CompactMatchRecords, DeclinesTreesLoadingFinishesApart)
{
    std::vector<std::string> trees(std::begin(kTreesDeclined), std::end(kTreesDeclined));
    trees.insert(trees.begin(), kPlainTree);
    RecordFile records(trees);
    ASSERT_NE(records.file, nullptr);
    for (const char* fragment : {"NP\n", "CL\n NP [P]\n", "N :{dog}\n", "VP\n V\n"}) {
        SCOPED_TRACE(fragment);
        QueryPtr leaf = MatchableFragmentLeaf(fragment);
        ASSERT_TRUE(leaf);
        CompactMatcher* matcher = NewCompactMatcher(leaf.get());
        ASSERT_NE(matcher, nullptr);
        std::vector<CompactNodeView> nodes;
        for (std::size_t i = 0; i < records.offsets.size(); ++i) {
            SCOPED_TRACE(trees[i]);
            int count = -1;
            const bool sound = ReadCompactRecordNodes(records.file, records.offsets[i], nodes);
            if (i == 0) {
                ASSERT_TRUE(sound);
                EXPECT_TRUE(CompactMatchAnswers(matcher, leaf.get(), records.file, nodes, count));
            } else {
                EXPECT_FALSE(sound && CompactMatchAnswers(matcher, leaf.get(), records.file, nodes, count));
            }
        }
        DeleteCompactMatcher(matcher);
    }
}

TEST_F(CompactMatchRecords, DeclinesFragmentsItDoesNotCoverAndLeavesPreparedOtherwise)
{
    for (const char* fragment :
         {"N [D+]\n", "N [d+]\n", "N :{*} [L+,fw+]\n", "CL\n NP [W+]\n VP\n", "NP\n ART :{the} [lw-]\n",
          "CL\n NP :{*} [N-,W+]\n VP :{*}\n", "NP\n ART [W-]\n N\n"}) {
        SCOPED_TRACE(fragment);
        QueryPtr leaf = MatchableFragmentLeaf(fragment);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(NewCompactMatcher(leaf.get()), nullptr);
    }
    // Ignored material searched: declined.
    SetNewQueryOptionWord(3);
    QueryPtr both = MatchableFragmentLeaf("NP\n");
    ASSERT_TRUE(both);
    SetNewQueryOptionWord(2);
    QueryPtr ignoredOnly = MatchableFragmentLeaf("NP\n");
    ASSERT_TRUE(ignoredOnly);
    EXPECT_EQ(NewCompactMatcher(ignoredOnly.get()), nullptr);
    SetNewQueryOptionWord(1);

    RecordFile records({kPlainTree});
    ASSERT_NE(records.file, nullptr);
    std::vector<CompactNodeView> nodes;
    ASSERT_TRUE(ReadCompactRecordNodes(records.file, 0, nodes));
    QueryPtr leaf = MatchableFragmentLeaf("NP\n N :{dog}\n");
    ASSERT_TRUE(leaf);
    CompactMatcher* matcher = NewCompactMatcher(leaf.get());
    ASSERT_NE(matcher, nullptr);
    int count = 0;
    EXPECT_TRUE(CompactMatchAnswers(matcher, leaf.get(), records.file, nodes, count));
    EXPECT_EQ(count, 1);
    // Other options or order records than it was made for: it stands aside.
    const std::uint32_t options = leaf->options;
    leaf->options ^= 64;
    EXPECT_FALSE(CompactMatchAnswers(matcher, leaf.get(), records.file, nodes, count));
    leaf->options = options;
    const std::int32_t records_count = leaf->orderCount;
    leaf->orderCount = records_count + 1;
    EXPECT_FALSE(CompactMatchAnswers(matcher, leaf.get(), records.file, nodes, count));
    leaf->orderCount = records_count;
    EXPECT_TRUE(CompactMatchAnswers(matcher, leaf.get(), records.file, nodes, count));
    EXPECT_FALSE(CompactMatchAnswers(matcher, leaf.get(), nullptr, nodes, count));
    DeleteCompactMatcher(matcher);
    // A negated leaf gets none.
    leaf->flags |= PropNegated;
    EXPECT_EQ(NewCompactMatcher(leaf.get()), nullptr);
    leaf->flags &= ~PropNegated;
}

// A phrase of `nouns` nouns side by side.
std::string flat_phrase(int nouns)
{
    std::string tree = "PU,NP\n";
    for (int i = 0; i < nouns; ++i)
        tree += " NPHD,N(com,sing) {dog}\n";
    return tree;
}

// The leaf's match on the tree loaded from the record at `offset` and the
// matcher's answer on the record: with `expected` >= 0 both are that count
// and nothing overflows; with -1 the match overflows and the matcher declines.
void expect_store_outcome(CompactMatcher* matcher, CQUERY* leaf, const RecordFile& records, long offset,
                          int expected)
{
    std::vector<CompactNodeView> nodes;
    ASSERT_TRUE(ReadCompactRecordNodes(records.file, offset, nodes));
    WordRecord* first = nullptr;
    TreePtr loaded(ReadCompactTree(records.file, offset, first));
    ASSERT_TRUE(loaded);
    TooManyArrangements = false;
    const int count = leaf->MatchTree(loaded.get(), first);
    leaf->FreeMatchArrangements();
    int answer = -1;
    const bool answered = CompactMatchAnswers(matcher, leaf, records.file, nodes, answer);
    if (expected >= 0) {
        EXPECT_FALSE(TooManyArrangements);
        EXPECT_EQ(count, expected);
        EXPECT_TRUE(answered);
        EXPECT_EQ(answer, expected);
    } else {
        EXPECT_TRUE(TooManyArrangements) << "the tree overflows the store";
        EXPECT_FALSE(answered);
    }
    TooManyArrangements = false;
}

TEST_F(CompactMatchRecords, DeclinesCountsNearTheStoresLimit)
{
    // A flat phrase of many nouns: "NP / N" has one chain per noun. A few
    // hundred are answered; past what the store holds the match overflows,
    // and the matcher declines well before.
    RecordFile records({flat_phrase(300), flat_phrase(1500)});
    ASSERT_NE(records.file, nullptr);
    QueryPtr leaf = MatchableFragmentLeaf("NP\n N\n");
    ASSERT_TRUE(leaf);
    CompactMatcher* matcher = NewCompactMatcher(leaf.get());
    ASSERT_NE(matcher, nullptr);
    expect_store_outcome(matcher, leaf.get(), records, records.offsets[0], 300);
    expect_store_outcome(matcher, leaf.get(), records, records.offsets[1], -1);
    DeleteCompactMatcher(matcher);
}

TEST_F(CompactMatchRecords, DeclinesSiblingGroupCountsNearTheStoresLimit)
{
    // Two sibling nouns under a flat phrase: "unknown" counts every pair
    // (the same noun twice included), "after" every ordered pair, the
    // default link every adjacent one. The store holds fewer arrangements of
    // five entries: a few hundred are answered, past it the match overflows.
    struct Case {
        const char* fragment;
        int nouns;
        int count; // -1: the match overflows
    };
    const Case cases[] = {
        {"NP\n N [N?]\n N\n", 14, 196}, {"NP\n N [N?]\n N\n", 40, -1},  {"NP\n N [N+]\n N\n", 20, 190},
        {"NP\n N [N+]\n N\n", 60, -1},  {"NP\n N\n N\n N\n", 150, 148}, {"NP\n N [N+]\n N [N?]\n N\n", 6, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fragment << c.nouns << " nouns");
        RecordFile records({flat_phrase(c.nouns)});
        ASSERT_NE(records.file, nullptr);
        QueryPtr leaf = MatchableFragmentLeaf(c.fragment);
        ASSERT_TRUE(leaf);
        CompactMatcher* matcher = NewCompactMatcher(leaf.get());
        ASSERT_NE(matcher, nullptr);
        expect_store_outcome(matcher, leaf.get(), records, records.offsets[0], c.count);
        DeleteCompactMatcher(matcher);
    }
}

#ifdef VORLAN_SAMPLE_CORPUS

using CompactMatchSample = SampleCorpusTest;

TEST_F(CompactMatchSample, EveryAnswerOverEverySentenceIsTheLeafsCount)
{
    std::vector<TreeNode*> trees;
    for (const auto& tree : corpus_->trees)
        trees.push_back(tree.get());
    std::vector<std::pair<std::string, int>> generated = FragmentsFromTrees(trees);
    std::vector<std::pair<std::string, int>> fragments = generated;
    for (const auto& fragment : hand_fragments())
        fragments.push_back(fragment);
    CompactMatchCheck check(fragments);
    EXPECT_GE(check.WithMatcher(), 60);
    const int records = corpus_->ForEachTreeRecord(
        [&check](TreeNode* tree, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes) {
            check.Tree(file, nodes, tree);
        });
    EXPECT_EQ(check.wrong, 0);
    EXPECT_GE(records, static_cast<int>(corpus_->trees.size()) * 9 / 10) << "the sample has compact records";
    // Every generated fragment gets a matcher, and answers most trees.
    check.ExpectAnswered(generated, records, 90);
    check.ExpectAnswered(TreeGroupFragments(), records, 90);
    check.ExpectAnswered(LinkShapeFragments(), records, 90);
    EXPECT_GE(check.Matching(), 50) << "the fragments match somewhere";
}

#endif

} // namespace
