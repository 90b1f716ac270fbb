// Match arrangements: their enumeration into blocks, the removal of
// duplicates, the single-arrangement path, the block limit, and the
// highlights that arrangements leave on tree nodes.
#include "tree_stage_support.h"

#include "corpus/word_highlights.h"
#include "query/highlight_record.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// These tests read small trees from text, match a prepared fragment against them, enumerate the
// matches into a chain of blocks and check the chain or the highlights it leaves on the tree. The
// fixture owns the chain through blocks_, and collect() runs the two steps in their required
// order: candidates first, then arrangements. Entries point at nodes of the tree, so the tree must
// outlive their use. The chain's counters, its first block and the TooManyArrangements flag are
// globals, which is why the fixture restores the option word and clears the flag after each test.
class Arrangements : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        // The base runs first, so the word saved here is the one in force after its setup, and
        // TearDown puts that word back before the base is torn down.
        SampleGrammarTrees::SetUp();
        saved_ = NewQueryOptionWord();
        SetNewQueryOptionWord(1);
    }
    void TearDown() override
    {
        FreeArrangementBlocks(blocks_);
        blocks_ = nullptr;
        SetNewQueryOptionWord(saved_);
        TooManyArrangements = false;
        SampleGrammarTrees::TearDown();
    }
    // Matches and collects; the blocks stay with the fixture.
    int collect(const PreparedFragment& f, TreeNode* tree, int options = 1)
    {
        // A test may collect several times. Entry pointers from an earlier collect() die here, and
        // the null keeps TearDown from freeing the old chain again when the match below fails.
        FreeArrangementBlocks(blocks_);
        blocks_ = nullptr;
        if (!MatchCandidatesOnly(f, tree, options))
            return 0;
        // A starting value no enumeration can return: were the count left unset, the caller's
        // comparison would fail instead of passing as zero.
        int count = -1;
        blocks_ = CollectArrangements(f.root(), f.firstWord(), count, f.total(), f.nodes(), f.owner());
        return count;
    }
    ArrangementBlock* blocks_ = nullptr;
    int saved_ = 0;
};

TEST_F(Arrangements, OneNodeWithThreeCandidatesGivesThreeDistinctArrangements)
{
    TreePtr tree = ReadTreeText(kThreeConjoins);
    PreparedFragment f("N\n");
    ASSERT_EQ(collect(f, tree.get()), 3);
    std::set<TreeNode*> nodes;
    for (int k = 0; k < 3; ++k) {
        ArrangementEntry* e = ArrangementAt(blocks_, k);
        ASSERT_NE(e, nullptr);
        // Entry 0 is the fragment's only node and entry 1 belongs to its word. Three different
        // nodes in the set show that no candidate was used twice.
        nodes.insert(e[0].node);
        // The word entry: the leaf's own word, one word.
        EXPECT_EQ(e[1].depth, WordEntryDepth);
        EXPECT_EQ(e[1].word, e[0].node->word);
        EXPECT_EQ(e[1].lastWord, nullptr);
    }
    EXPECT_EQ(nodes.size(), 3u);
    // Places run from 0 to count - 1; the first place past the end gives null, not a stale slot.
    EXPECT_EQ(ArrangementAt(blocks_, 3), nullptr);
    // A node over several words gets the span of its words, clipped to it.
    PreparedFragment np("NP\n");
    // This collect() frees the three noun arrangements, so their entries must not be read below.
    ASSERT_EQ(collect(np, tree.get()), 4);
    ArrangementEntry* whole = ArrangementAt(blocks_, 0);
    ASSERT_EQ(whole[0].node, tree.get());
    ASSERT_NE(whole[1].lastWord, nullptr);
    EXPECT_STREQ(whole[1].word->text, "Ann");
    EXPECT_STREQ(whole[1].lastWord->text, "Cy");
}

// Two siblings with equal logic over two corpus siblings a and b: under
// "either order" one corpus node never stands for both; with no test it may.
TEST_F(Arrangements, SiblingsEitherOrderGiveTwoAndUntestedGiveFour)
{
    TreePtr tree = ReadTreeText("PU,NP(coordn)\n"
                                " CJ,NP\n"
                                "  NPHD,N(prop,sing) {Ann}\n"
                                " COOR,CONJUNC {and}\n"
                                " CJ,NP\n"
                                "  NPHD,N(prop,sing) {Bob}\n");
    struct Case {
        // Each sibling has the candidates a and b, giving 2 x 2 = 4 pairs. [N?] keeps them all,
        // while [N-] drops (a,a) and (b,b) and leaves (a,b) and (b,a).
        const char* fragment;
        int count;
    } cases[] = {{"NP\n NP [N-]\n NP\n", 2}, {"NP\n NP [N?]\n NP\n", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        PreparedFragment f(c.fragment);
        ASSERT_EQ(collect(f, tree.get()), c.count);
        std::set<std::pair<TreeNode*, TreeNode*>> pairs;
        for (int k = 0; k < c.count; ++k) {
            ArrangementEntry* e = ArrangementAt(blocks_, k);
            // Entry 0 is the parent and the two siblings follow it, so a pair of sibling nodes
            // identifies an arrangement here.
            pairs.insert({e[1].node, e[2].node});
            if (c.count == 2) {
                EXPECT_NE(e[1].node, e[2].node);
            }
        }
        EXPECT_EQ(pairs.size(), static_cast<std::size_t>(c.count)) << "every arrangement distinct";
    }
}

TEST_F(Arrangements, EveryNodeWithOneCandidateTakesTheSingleArrangementPath)
{
    TreePtr tree = ReadTreeText(kThreeConjoins);
    PreparedFragment f("NP\n N :{Bob}\n");
    // The steps of collect() are written out because IsSingleArrangement has to be asked between
    // matching and collecting. blocks_ is still null, so nothing is leaked.
    ASSERT_EQ(MatchCandidatesOnly(f, tree.get(), 1), 1);
    EXPECT_TRUE(IsSingleArrangement(f.root()));
    int count = 0;
    blocks_ = CollectArrangements(f.root(), f.firstWord(), count, f.total(), f.nodes(), f.owner());
    ASSERT_EQ(count, 1);
    ArrangementEntry* e = ArrangementAt(blocks_, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[1].node->word->text, std::string("Bob"));
    EXPECT_EQ(e[0].node, e[1].node->parent);
    // Word entries come after the node entries: two nodes fill places 0 and 1, and the leaf's word
    // takes place 2.
    EXPECT_EQ(e[2].depth, WordEntryDepth);
    EXPECT_EQ(e[2].word, e[1].node->word);
    EXPECT_EQ(f.root()->spec->candidates->stored, 1u);
    // Two candidates for the leaf: not single.
    PreparedFragment two("NP\n N\n");
    // The 1 returned is not a number of arrangements: it is the same here, where the leaf has two
    // candidates, as for the single arrangement above.
    ASSERT_EQ(MatchCandidatesOnly(two, tree.get(), 1), 1);
    EXPECT_FALSE(IsSingleArrangement(two.root()));
}

TEST_F(Arrangements, RemovingTheOnlyArrangementEmptiesTheChain)
{
    TreePtr tree = ReadTreeText(kThreeConjoins);
    PreparedFragment f("N :{Cy}\n");
    ASSERT_EQ(collect(f, tree.get()), 1);
    // Removing the last arrangement frees its block, so a pointer kept here would make TearDown
    // free it a second time.
    blocks_ = nullptr; // the chain is the enumeration's now
    // False means that nothing is left; while arrangements remain, the call returns true.
    EXPECT_FALSE(RemoveArrangement(0));
    EXPECT_EQ(ArrangementCount, 0);
    EXPECT_EQ(FirstArrangementBlock, nullptr);
    EXPECT_EQ(ArrangementBlockCount, 0);
}

TEST_F(Arrangements, ChainStaysGaplessAcrossBlocks)
{
    // 28 nouns, two untested siblings: 784 arrangements of 5 entries, 25 a
    // block, 32 blocks.
    TreePtr tree = ReadTreeText(FlatNounPhrase(28));
    PreparedFragment f("NP\n N [N?]\n N\n");
    // Three nodes and a word entry for each of the two leaves.
    ASSERT_EQ(f.total(), 5);
    ASSERT_EQ(collect(f, tree.get()), 28 * 28);
    EXPECT_FALSE(TooManyArrangements);
    EXPECT_EQ(ArrangementBlockCount, 32);
    EXPECT_EQ(blocks_->arrangementsFit, 25);
    // Removing nine from the front frees the last block; the rest move forward.
    ArrangementEntry* tenth = ArrangementAt(blocks_, 9);
    // The nodes are copied out now because the removals below move other arrangements into the
    // slot that tenth points at.
    TreeNode* a = tenth[1].node;
    TreeNode* b = tenth[2].node;
    // 31 full blocks hold 775, so the last one holds 784 - 775 = 9. Nine removals are just enough
    // to empty it; after eight it would still be in use.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(RemoveArrangement(0));
    EXPECT_EQ(ArrangementBlockCount, 31);
    EXPECT_EQ(ArrangementAt(blocks_, 0)[1].node, a);
    EXPECT_EQ(ArrangementAt(blocks_, 0)[2].node, b);
    EXPECT_EQ(ArrangementAt(blocks_, 774), ArrangementAt(blocks_, 774));
    EXPECT_EQ(ArrangementAt(blocks_, 775), nullptr);
    // A copy made by InsertArrangementSlot is a duplicate and goes again.
    ASSERT_TRUE(InsertArrangementSlot(3));
    EXPECT_EQ(ArrangementCount, 776);
    // The copy makes places 3 and 4 equal, and the later of the two counts as the duplicate.
    EXPECT_TRUE(IsDuplicateArrangement(f.nodes(), 4));
    RemoveDuplicateArrangements();
    EXPECT_EQ(ArrangementCount, 775);
}

TEST_F(Arrangements, DuplicatesFarIntoTheChainGoAndTheRestKeepTheirOrder)
{
    // 784 distinct arrangements; copies made at places far past the first
    // few, some of them next to each other and one a copy of a copy.
    TreePtr tree = ReadTreeText(FlatNounPhrase(28));
    PreparedFragment f("NP\n N [N?]\n N\n");
    ASSERT_EQ(collect(f, tree.get()), 28 * 28);
    // Later arrangements move forward and emptied blocks go from the end, so blocks_ remains the
    // head of the chain. 684 are left.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(RemoveArrangement(0));
    // Each insertion shifts what follows, so the order of this list matters. Places 40 and 41 give
    // three equal arrangements in a row; 300, 301 and 302 give four, at 300 to 303, which the
    // final insertion at 0 moves to 301 to 304.
    for (int k : {5, 40, 41, 300, 301, 302, 683, 0})
        ASSERT_TRUE(InsertArrangementSlot(k));
    using Key = std::pair<TreeNode*, TreeNode*>;
    std::vector<Key> before;
    for (int k = 0; k < ArrangementCount; ++k)
        before.emplace_back(ArrangementAt(blocks_, k)[1].node, ArrangementAt(blocks_, k)[2].node);
    // The expected result is worked out without the code under test: the first appearance of each
    // pair stays, in chain order, which takes 692 back to 684.
    std::vector<Key> expected;
    std::set<Key> seen;
    for (const Key& key : before)
        if (seen.insert(key).second)
            expected.push_back(key);
    ASSERT_EQ(expected.size(), 684u);
    // Place 303 lies inside the run 301 to 304 and has equals before it; place 300 is just ahead
    // of the run and has none.
    EXPECT_TRUE(IsDuplicateArrangement(f.nodes(), 303));
    EXPECT_FALSE(IsDuplicateArrangement(f.nodes(), 300));
    RemoveDuplicateArrangements();
    ASSERT_EQ(ArrangementCount, 684);
    for (int k = 0; k < ArrangementCount; ++k) {
        ArrangementEntry* e = ArrangementAt(blocks_, k);
        EXPECT_EQ(Key(e[1].node, e[2].node), expected[static_cast<std::size_t>(k)]) << "arrangement " << k;
    }
}

TEST_F(Arrangements, ThirtyFourthBlockStopsTheEnumeration)
{
    // 29 x 29 = 841 arrangements would need a 34th block of 25.
    TreePtr tree = ReadTreeText(FlatNounPhrase(29));
    PreparedFragment f("NP\n N [N?]\n N\n");
    TooManyArrangements = false;
    // 33 blocks hold 825, fewer than 841. Passing the limit gives 0, not a partial count, so only
    // the flag tells this from a fragment that does not match.
    EXPECT_EQ(collect(f, tree.get()), 0);
    EXPECT_TRUE(TooManyArrangements);
    const OracleResult oracle = MatchFragmentByBruteForce(f.root(), tree.get(), 1);
    EXPECT_TRUE(oracle.tooMany);
    // Cleared so that the last check proves CountArrangements raises the flag itself.
    TooManyArrangements = false;
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 0);
    EXPECT_TRUE(TooManyArrangements);
}

// ---------------------------------------------------------------------------
// Highlights

TEST_F(Arrangements, BlendingKeepsMatchesOverTints)
{
    HighlightRecord record;
    // The third argument holds mask bits that are or-ed into the record; 0 blends a tint. The
    // count grows with each blend that takes effect and serves as the weight of the present
    // colour.
    BlendHighlightColour(&record, 2, 1);
    BlendHighlightColour(&record, 2, 1);
    EXPECT_EQ(record.colour, SlotColour(2)) << "the same slot twice leaves the colour";
    EXPECT_EQ(record.count, 2u);
    EXPECT_EQ(record.mask, 1u);
    BlendHighlightColour(&record, 5, 0);
    EXPECT_EQ(record.colour, SlotColour(2)) << "a tint never covers a match";
    EXPECT_EQ(record.count, 2u);
    // Two blends are already in the record, so the old colour weighs 2 against 1 for the new one,
    // and the mask becomes 1 | 2 = 3.
    BlendHighlightColour(&record, 0, 2);
    EXPECT_EQ(record.mask, 3u);
    EXPECT_EQ(record.colour, MixColoursRatio(SlotColour(2), SlotColour(0), 2, 1));
    HighlightRecord tint;
    BlendHighlightColour(&tint, 4, 0);
    EXPECT_EQ(tint.colour, SlotTint(4));
    EXPECT_EQ(tint.mask, 0u);
    BlendHighlightColour(&tint, -1, 0);
    EXPECT_EQ(tint.colour, MixColoursRatio(SlotTint(4), 0, 1, 1));
    // Each channel is averaged by itself: 10 and 30 give 20, 20 and 20 give 20, 30 and 10 give 20,
    // all in hex.
    EXPECT_EQ(MixColoursRatio(0x102030, 0x302010, 1, 1), 0x202020u);
}

TEST_F(Arrangements, EntriesFromOriginToTopGetMaskThree)
{
    TreePtr tree = ReadTreeText(kThreeConjoins);
    // The origin mark on the second child; the top is the third, which
    // carries the mark too.
    PreparedFragment f("NP\n NP [N+]\n CONJUNC [N+,*]\n NP [*]\n");
    ASSERT_EQ(f.owner()->originNode, f.node(2));
    ASSERT_EQ(f.owner()->topNode, f.node(3));
    const int count = collect(f, tree.get());
    ASSERT_GT(count, 0);
    ArrangementEntry* e = ArrangementAt(blocks_, 0);
    HighlightArrangementEntries(blocks_, 0, true, 1);
    // Only the four node entries are visited, since word entries follow them. The origin is node 2
    // and the top node 3, hence the bound in the mask check.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(e[n].node->highlight, nullptr);
        EXPECT_EQ(e[n].node->highlight->mask, n >= 2 ? 3u : 1u);
        EXPECT_EQ(e[n].node->highlight->colour, SlotColour(1));
    }
    // This frees the highlights on the tree but not the blocks, so e stays usable. Without it the
    // tint below would meet a match, which a tint never covers.
    FreeMatchRecords(tree.get());
    EXPECT_EQ(e[0].node->highlight, nullptr);
    HighlightArrangementEntries(blocks_, 0, false, 1);
    EXPECT_EQ(e[0].node->highlight->mask, 0u) << "not on: a tint";
    FreeMatchRecords(tree.get());
}

TEST_F(Arrangements, WordsFromOriginToTopTakeTheColourOthersTheTint)
{
    TreePtr tree = ReadTreeText(kThreeConjoins);
    PreparedFragment f("NP\n NP [N+]\n CONJUNC [N+,*]\n NP [*]\n");
    const int count = collect(f, tree.get());
    // With the words Ann, and, Bob, and, Cy, the first "and" allows Ann-Bob and Ann-Cy, the second
    // Ann-Cy and Bob-Cy.
    ASSERT_EQ(count, 4) << "a conjoin, an and after it, a conjoin after that";
    WordRecord* last = nullptr;
    WordRecord* first = ArrangementWordSpan(f.owner()->originNode, &last, ArrangementAt(blocks_, 0),
                                            f.owner()->topNode->number, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(first->text, "and");
    EXPECT_STREQ(last->text, "Bob");
    WordRecord* words = ChainCorpusWords(tree.get());
    // Colours must start from zero, or the check that Ann stays uncoloured would prove nothing.
    ResetWordHighlights(words);
    WordRecord* from = nullptr;
    WordRecord* to = nullptr;
    MixCurrentArrangementWords(f.owner()->originNode, f.owner()->topNode, blocks_, 0, &from, &to, 4);
    EXPECT_EQ(from, first);
    EXPECT_EQ(to, last);
    EXPECT_EQ(first->colour, SlotColour(4));
    EXPECT_EQ(last->colour, SlotColour(4));
    EXPECT_EQ(words->colour, 0u) << "Ann lies before the origin";
    // The other arrangements as tints (the current one passed over): the
    // root, in all four, has three tints and no mask; shown on, all four
    // mark it as matched.
    TreeNode* root = ArrangementAt(blocks_, 0)[0].node;
    HighlightOtherArrangements(blocks_, count, 0, false, 4);
    ASSERT_NE(root->highlight, nullptr);
    EXPECT_EQ(root->highlight->mask, 0u);
    EXPECT_EQ(root->highlight->count, 3u);
    // The root's record has to go first, so that the count checked next comes from the second call
    // alone.
    FreeMatchRecords(tree.get());
    HighlightOtherArrangements(blocks_, count, 0, true, 4);
    ASSERT_NE(root->highlight, nullptr);
    EXPECT_EQ(root->highlight->mask, 1u);
    EXPECT_EQ(root->highlight->count, 4u);
    FreeMatchRecords(tree.get());
}

TEST_F(Arrangements, InheritedConjoinMarksItsCoordinationToo)
{
    TreePtr tree = ReadTreeText("PU,CL\n"
                                " SU,NP(coordn)\n"
                                "  CJ,NP\n"
                                "   NPHD,N(prop,sing) {Ann}\n"
                                "  COOR,CONJUNC {and}\n"
                                "  CJ,NP\n"
                                "   NPHD,N(prop,sing) {Bob}\n"
                                " VB,VP\n"
                                "  MVB,V(intr,past) {left}\n");
    TreeNode* coordination = tree->firstChild;
    TreeNode* conjoin = coordination->firstChild;
    // One call marks two nodes. On each, the first record is the node's own highlight and the next
    // one the view in which the conjoin stands for its coordination.
    MarkMatchedNode(conjoin, 3, 1, 1);
    ASSERT_NE(conjoin->highlight, nullptr);
    ASSERT_NE(conjoin->highlight->next, nullptr) << "the conjoin keeps its own view";
    EXPECT_EQ(conjoin->highlight->mask, 1u);
    ASSERT_NE(coordination->highlight, nullptr);
    ASSERT_NE(coordination->highlight->next, nullptr);
    EXPECT_EQ(coordination->highlight->next->mask, 1u);
    EXPECT_EQ(coordination->highlight->mask, 0u) << "its own highlight is untouched";
    // The chains differ in their first records, mask 1 on the conjoin and 0 on the coordination.
    EXPECT_FALSE(HighlightChainsEqual(conjoin->highlight, coordination->highlight));
    FreeMatchRecords(tree.get());
    EXPECT_EQ(conjoin->highlight, nullptr);
    EXPECT_EQ(coordination->highlight, nullptr);
}

} // namespace
