// Editable trees: copies that write back as their sources, the word chain,
// folding and the word states it leaves, the child nearest a column,
// multi-word leaves split into ditto chains, word texts swapped, focus marks
// cleared, match state copied, and a copy that runs out of memory.
#include "tree_fixture.h"

#include "core/pool.h"
#include "query/highlight_record.h"
#include "query/node_spec.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One space of indentation is one level. The root has three children and the tree has six words;
// the paths given to at() below count children from 0, so {1, 1} is the PP under VB.
const char* const kSentence = "[<#1:1:A>]\n"
                              "PU,CL(main)\n"
                              " SU,NP\n"
                              "  NPHD,PRON(pers) {we}\n"
                              " VB,VP\n"
                              "  MVB,V(pres) {'re}\n"
                              "  A,PP\n"
                              "   P,PREP(ge) {under}\n"
                              "   PC,NP\n"
                              "    DT,ART(def) {the}\n"
                              "    NPHD,N(com,sing) {way}\n"
                              " PUNCT,PUNC(per) {.}\n";

// Collects the states along the word chain, starting from the word of the first leaf, so the place
// in the result is the place of the word in the sentence.
std::vector<int> states(EditableNode* root)
{
    std::vector<int> out;
    for (DisplayWord* w = static_cast<EditableNode*>(root->FirstLeaf())->Word(); w; w = w->Next())
        out.push_back(w->state);
    return out;
}

class EditableTreeTest : public TreeDrawingTest {};

TEST_F(EditableTreeTest, CopyWritesBackAsItsSource)
{
    struct Case {
        const char* name;
        std::string text;
        bool isFragment;
    };
    const Case cases[] = {
        {"a corpus sentence", kSentence, false},
        {"a fragment with words and links", "CL\n NP [P,L+]\n  N :{dog}\n VP\n", true},
    };
    // Both sources go through the same check, though one is read as a corpus tree and the other as
    // a fragment. The assertion on firstChild matters: two trees that failed to read could
    // otherwise write the same string and pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr source = c.isFragment ? fragment(c.text) : corpus(c.text);
        ASSERT_TRUE(source->firstChild);
        EditablePtr copy = editable(source.get());
        ExpectConsistent(copy.get());
        EXPECT_EQ(WriteTreeString(copy.get()), WriteTreeString(source.get()));
    }
}

TEST_F(EditableTreeTest, WordChainRunsInWordOrderWithOpenEnds)
{
    TreePtr source = corpus(kSentence);
    EditablePtr root = editable(source.get());
    std::vector<std::string> words;
    DisplayWord* first = static_cast<EditableNode*>(root->FirstLeaf())->Word();
    EXPECT_EQ(first->previous, nullptr);
    for (DisplayWord* w = first; w; w = w->Next()) {
        words.push_back(w->text);
        // The stored length leaves out the terminator, so "'re" has length 3. Whoever changes a
        // word's text must keep the two in step.
        EXPECT_EQ(w->length, static_cast<int>(std::strlen(w->text)));
        // Leaf and word point at each other; a copy that set just one direction would fail here.
        EXPECT_EQ(w->Leaf()->Word(), w);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"we", "'re", "under", "the", "way", "."}));
}

TEST_F(EditableTreeTest, FoldingABranchLeavesItsWordsStatesAndOneColumn)
{
    TreePtr source = corpus(kSentence);
    EditablePtr root = editable(source.get());
    DisplayWord* first = static_cast<EditableNode*>(root->FirstLeaf())->Word();
    EXPECT_EQ(CountLeafColumns(first), 6);

    // The PP over three words: "under", "the", "way".
    EditableNode* pp = at(root.get(), {1, 1});
    ASSERT_EQ(std::string(pp->CategoryName()), "PP");
    EXPECT_TRUE(HideShowBranches(pp, nullptr, true));
    EXPECT_TRUE(pp->Folded());
    // The first word of the folded branch gets state 1 and stands for the branch, while the words
    // after it get 2. Those in state 2 take no column: six words less "the" and "way" leave four
    // columns.
    EXPECT_EQ(states(root.get()), (std::vector<int>{0, 0, 1, 2, 2, 0}));
    EXPECT_EQ(CountLeafColumns(first), 4);
    // With the PP folded, the deepest path has three levels, such as PU, VB, PP. Unfolded it would
    // have five, down to "the" and "way".
    EXPECT_EQ(ComputeSubtreeDepth(root.get()), 3);

    EXPECT_TRUE(HideShowBranches(pp, nullptr, false));
    EXPECT_EQ(states(root.get()), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CountLeafColumns(first), 6);

    // A branch of one leaf keeps its word shown.
    EditableNode* su = at(root.get(), {0});
    // Folding SU would hide nothing behind its first word, so "we" stays in state 0 and the column
    // count does not change.
    HideShowBranches(su, nullptr, true);
    EXPECT_EQ(states(root.get())[0], 0);
    EXPECT_EQ(CountLeafColumns(first), 6);
}

TEST_F(EditableTreeTest, ChildNearestColumnOfACentredParent)
{
    TreePtr source = corpus("PU,CL\n SU,NP\n  NPHD,N {a}\n  NPHD,N {b}\n  NPHD,N {c}\n");
    EditablePtr root = editable(source.get());
    EditableNode* np = at(root.get(), {0});
    struct Case {
        const char* name;
        int parent;
        float half;
        std::vector<int> children;
        int expected; // index of the child, -1 none
    };
    // A parent stands at column plus half. In the first case it is at 3.5, which is 0.5 from both
    // 3 and 4, so the earlier child wins. In the third it is at 4.5, 1.5 from both 3 and 6, and
    // again the earlier wins. In the last, 20 lies past 9, the closest of the three.
    const Case cases[] = {
        {"between two columns: the first", 3, 0.5f, {3, 4, 5}, 0},
        {"on a column: the exact one", 4, 0.0f, {3, 4, 5}, 1},
        {"ties: the earlier", 4, 0.5f, {3, 6, 9}, 0},
        {"beyond every child: the nearest", 20, 0.0f, {3, 6, 9}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The columns are set by hand, so the cases do not depend on how a layout would place
        // these nodes.
        np->column = c.parent;
        np->halfColumn = c.half;
        int i = 0;
        for (EditableNode* child = np->FirstChild(); child; child = child->NextSibling(), ++i) {
            child->column = c.children[static_cast<std::size_t>(i)];
            child->halfColumn = 0;
        }
        EXPECT_EQ(FindChildNearestColumn(np), at(np, {c.expected}));
    }
    // A leaf has no children to choose from, so the answer is null.
    EXPECT_EQ(FindChildNearestColumn(at(np, {0})), nullptr);
}

TEST_F(EditableTreeTest, MultiWordLeavesBecomeDittoChains)
{
    TreePtr source = corpus("PU,CL\n A,PP\n  P,PREP(ge) {in spite}\n  PC,NP\n   NPHD,N {a [x] b}\n");
    EditablePtr root = editable(source.get());
    SplitMultiwordLeaves(root.get());
    ExpectConsistent(root.get());
    EditableNode* pp = at(root.get(), {0});
    // "in spite" was one leaf and is now two, both directly under the PP. With the NP that makes
    // three children, and the NP moves from index 1 to index 2.
    ASSERT_EQ(pp->childCount, 3);
    EditableNode* in = at(pp, {0});
    EditableNode* spite = at(pp, {1});
    EXPECT_STREQ(in->Word()->text, "in");
    EXPECT_STREQ(spite->Word()->text, "spite");
    ASSERT_TRUE(in->link && spite->link);
    // The second leaf points back to the first as its head, and the first points on to the second.
    // Positions in the chain count from 1.
    EXPECT_EQ(spite->link->head, in);
    EXPECT_EQ(in->link->next, spite);
    EXPECT_EQ(in->link->position, 1);
    EXPECT_EQ(spite->link->position, 2);
    // The new word must be spliced into the word chain too; otherwise a walk along the words would
    // pass over "spite".
    EXPECT_EQ(in->Word()->Next(), spite->Word());

    EditableNode* np = at(pp, {2});
    // The bracketed part of "a [x] b" is not a word: the leaf splits into "a" and "b", and x goes
    // to the text list before "b".
    ASSERT_EQ(np->childCount, 2);
    EditableNode* b = at(np, {1});
    EXPECT_STREQ(b->Word()->text, "b");
    ASSERT_NE(b->textBefore, nullptr);
    EXPECT_EQ(TextListString(b->textBefore), "x ");
}

TEST_F(EditableTreeTest, SwappingEqualWordsChangesNothing)
{
    TreePtr source = corpus("PU,CL\n SU,N {dog}\n OD,N {dog}\n A,N {cat}\n");
    EditablePtr root = editable(source.get());
    DisplayWord* a = at(root.get(), {0})->Word();
    DisplayWord* b = at(root.get(), {1})->Word();
    DisplayWord* c = at(root.get(), {2})->Word();
    // The result tells whether anything changed: 0 when both texts are equal, 1 when they were
    // exchanged. The records stay where they are and trade their texts, so a still belongs to the
    // first leaf afterwards.
    EXPECT_EQ(SwapWordRecordTexts(a, b), 0);
    EXPECT_STREQ(a->text, "dog");
    EXPECT_EQ(SwapWordRecordTexts(a, c), 1);
    EXPECT_STREQ(a->text, "cat");
    EXPECT_STREQ(c->text, "dog");
    EXPECT_EQ(a->length, 3);
}

TEST_F(EditableTreeTest, ClearingFocusMarksLeavesOtherLinkBits)
{
    TreePtr source = fragment("CL\n NP\n VP\n");
    EditablePtr root = editable(source.get());
    // Each node gets the two bits to be cleared and two that must survive, so a call that zeroed
    // the whole byte would fail. Root and children are both checked, since the clearing has to go
    // down the tree.
    for (EditableNode* node : {root.get(), at(root.get(), {0}), at(root.get(), {1})})
        node->spec->linkByte =
            static_cast<std::uint8_t>(LinkSecondFocus | LinkOrigin | LinkParentAncestor | 8);
    ClearFragmentFlagBits(root.get(), nullptr, LinkSecondFocus | LinkOrigin);
    for (EditableNode* node : {root.get(), at(root.get(), {0}), at(root.get(), {1})})
        EXPECT_EQ(node->spec->linkByte, LinkParentAncestor | 8);
}

TEST_F(EditableTreeTest, MatchStateFollowsATreeOfTheSameShapeOnly)
{
    TreePtr source = corpus(kSentence);
    EditablePtr root = editable(source.get());
    TreePtr matched = corpus(kSentence);
    // The marks sit on two levels, a highlight on the NP and a colour on the word of its leaf, so
    // the copy must descend and carry both kinds to the same paths.
    TreeNode* np = matched->firstChild;
    np->highlight = new HighlightRecord;
    np->highlight->mask = 3;
    np->highlight->colour = 0x0000FF;
    np->firstChild->word->colour = 0x00FF00;
    EXPECT_EQ(CopyMatchState(root.get(), matched.get()), 1);
    ASSERT_NE(at(root.get(), {0})->highlight, nullptr);
    EXPECT_EQ(at(root.get(), {0})->highlight->colour, 0x0000FFu);
    EXPECT_EQ(at(root.get(), {0, 0})->word->colour, 0x00FF00u);

    // Here the root has one child where the copy has three, so the shapes differ and the call
    // reports 0.
    TreePtr other = corpus("PU,CL\n SU,NP {we}\n");
    EXPECT_EQ(CopyMatchState(root.get(), other.get()), 0);
}

// Fails the system allocation with the given number, counting from the
// moment it is installed.
int fail_at = 0;
int allocations = 0;
// The count goes up before the comparison, so the first allocation is number 1. Exactly one
// allocation fails, the later ones succeed again, which lets the cleanup after a failure be tested
// at that single point.
void* failing_allocator(std::size_t bytes) { return ++allocations == fail_at ? nullptr : std::malloc(bytes); }

TEST_F(EditableTreeTest, ACopyThatRunsOutOfMemoryIsFreedWhole)
{
    TreePtr source = corpus(kSentence);
    const std::string expected = WriteTreeString(source.get());
    // The earlier setting is kept so that it can be put back after the loop. Pass-through lets the
    // copy's allocations reach the system allocator, where they can be counted and failed.
    const bool passThrough = SetPoolPassThrough(true);
    bool succeeded = false;
    int failures = 0;
    // Each round fails a later allocation, until the copy needs fewer than fail_at and succeeds.
    // If it needed 30, rounds 1 to 30 would fail and round 31 would end the loop. The bound of 400
    // stops a copy that never succeeds.
    for (fail_at = 1; fail_at < 400 && !succeeded; ++fail_at) {
        EditableNode* root = NewEditableNode();
        ASSERT_NE(root, nullptr);
        // The root was made before the failing allocator goes in, so it is not counted, and the
        // numbering starts anew in every round.
        allocations = 0;
        SetSystemAllocator(failing_allocator);
        EditableNode* copy = CopyEditableTree(root, source.get(), nullptr, true);
        // The normal allocator returns before anything is checked, since writing the tree or
        // freeing it must not run into the planned failure.
        SetSystemAllocator(nullptr);
        if (copy) {
            succeeded = true;
            EXPECT_EQ(WriteTreeString(copy), expected);
        } else {
            ++failures;
            // Nothing of the copy is left: no children, label, word or texts.
            EXPECT_EQ(root->firstChild, nullptr);
            EXPECT_EQ(root->childCount, 0);
            EXPECT_EQ(root->label, nullptr);
            EXPECT_EQ(root->word, nullptr);
            EXPECT_EQ(root->textBefore, nullptr);
            EXPECT_EQ(root->view, nullptr);
        }
        // The root belongs to the test whether the copy worked or not: a failed copy empties it
        // but does not delete it.
        DestroyEditableTree(root);
        DeleteEditableNode(root);
    }
    SetPoolPassThrough(passThrough);
    // The provoked failures can leave this flag set, and it would carry over into the tests that
    // run after this one.
    OutOfMemoryFlag = 0;
    EXPECT_TRUE(succeeded);
    // Shows that the loop really hit many different allocations, and that the copy did not succeed
    // after the first few.
    EXPECT_GT(failures, 10);
}

} // namespace
