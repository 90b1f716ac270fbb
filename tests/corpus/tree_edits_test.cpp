// Structure edits, navigation and the ignored state of syntax trees,
// including a property test of random edit sequences on random trees.
#include "tree_test_support.h"

#include "core/random.h"
#include "corpus/word_chain.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Small trees, read from text or built at random, go through structural edits, and the resulting
// links, child counts and words are compared with what they should be. The fixed cases pin down
// return values and argument conventions of single operations; the property test at the end mixes
// such edits in random order. ExpectConsistent is the shared check after an edit, leaf_words shows
// the order of the leaves, and word_set shows which words exist regardless of order. A node that
// an edit takes out of the tree has to be put back or deleted by the test itself.
class TreeEdits : public SampleGrammarTrees {};

// The words of the leaves, left to right.
std::string leaf_words(TreeNode* node)
{
    // A leaf without a word or text gives "_ ", so an empty leaf still shows its position. Each
    // leaf ends in a blank, which is why the expected strings do too.
    if (!node->firstChild)
        return node->word && node->word->text ? std::string(node->word->text) + " " : "_ ";
    std::string words;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        words += leaf_words(child);
    return words;
}

// Counts from 0 and returns null when the node has too few children, so an index that is too large
// shows up as a null pointer in the caller.
TreeNode* nth_child(TreeNode* node, int n)
{
    TreeNode* child = node->firstChild;
    while (child && n-- > 0)
        child = child->nextSibling;
    return child;
}

// One more leading blank means one level further down. The root has four children, SU, VB, OD and
// PUNCT; the first three hold the words two levels down, while PUNCT is itself a leaf directly
// below the root.
const char* kFiveLeaves = "PU,CL\n"
                          " SU,NP\n"
                          "  DT,ART {the}\n"
                          "  NPHD,N {dog}\n"
                          " VB,VP\n"
                          "  MVB,V {saw}\n"
                          " OD,NP\n"
                          "  NPHD,PRON {it}\n"
                          " PUNCT,PUNC {.}\n";

TEST_F(TreeEdits, NavigationAndRangeTests)
{
    TreePtr root = ReadTreeText(kFiveLeaves);
    TreeNode* su = nth_child(root.get(), 0);
    TreeNode* vb = nth_child(root.get(), 1);
    TreeNode* od = nth_child(root.get(), 2);
    TreeNode* punct = nth_child(root.get(), 3);
    EXPECT_EQ(root->LastChild(), punct);
    EXPECT_EQ(root->ChildBefore(su), nullptr);
    EXPECT_EQ(root->ChildBefore(od), vb);
    EXPECT_EQ(od->PrevSibling(), vb);
    EXPECT_EQ(root->PrevSibling(), nullptr);
    // The range is given by its first and last sibling. A null last leaves it open to the end of
    // the chain, so punct lies in the range that starts at vb.
    EXPECT_TRUE(vb->InSiblingRange(su, od));
    EXPECT_FALSE(punct->InSiblingRange(su, od));
    EXPECT_TRUE(punct->InSiblingRange(vb, nullptr));
    // Only siblings count: a child of su is outside the range even though su itself is its first
    // node.
    EXPECT_FALSE(su->firstChild->InSiblingRange(su, od));
    // Reads as "the argument precedes this node or is this node", so od with vb is true and vb
    // with od is false. PrecedesSibling below puts the receiver first instead.
    EXPECT_TRUE(od->SiblingPrecedes(vb));
    EXPECT_TRUE(od->SiblingPrecedes(od));
    EXPECT_FALSE(vb->SiblingPrecedes(od));
    EXPECT_TRUE(vb->PrecedesSibling(od));
    // Counts from the receiver to the argument with both ends included: su to su is 1, su to od
    // with vb between them is 3. Null gives 0.
    EXPECT_EQ(su->IndexAmongSiblings(nullptr), 0);
    EXPECT_EQ(su->IndexAmongSiblings(su), 1);
    EXPECT_EQ(su->IndexAmongSiblings(vb), 2);
    EXPECT_EQ(su->IndexAmongSiblings(od), 3);
    EXPECT_EQ(vb->IndexAmongSiblings(su), 2); // not after it: also 2
    // The nodes from su to od all have children, which gives 1; extending the range to punct, a
    // leaf, gives 0.
    EXPECT_EQ(su->AllHaveChildrenInRange(od), 1);
    EXPECT_EQ(su->AllHaveChildrenInRange(punct), 0);
    EXPECT_EQ(root->AllHaveChildrenInRange(nullptr), 4);
    // Height counts levels, not steps: PU, SU and DT make 3.
    EXPECT_EQ(root->Height(), 3);
    EXPECT_STREQ(root->FirstLeaf()->word->text, "the");
    EXPECT_STREQ(root->LastLeaf()->word->text, ".");
    // Climbs from the receiver to the node directly below the given ancestor. The result is null
    // when the argument is the receiver itself or is not above it, as the next two checks show.
    EXPECT_EQ(su->firstChild->ChildOnPathTo(root.get()), su);
    EXPECT_EQ(su->ChildOnPathTo(su), nullptr);
    EXPECT_EQ(su->ChildOnPathTo(od), nullptr);
}

TEST_F(TreeEdits, CommonAncestorChildrenMakeASiblingRange)
{
    TreePtr root = ReadTreeText(kFiveLeaves);
    TreeNode* the = root->firstChild->firstChild;
    TreeNode* it = nth_child(root.get(), 2)->firstChild;
    // The second node goes in by reference and comes back as the right end of the range, while the
    // return value is the left end. "the" and "it" first meet at the root, so the range runs from
    // SU to OD.
    TreeNode* other = it;
    EXPECT_EQ(the->FindCommonAncestorChildren(other), root->firstChild);
    EXPECT_EQ(other, nth_child(root.get(), 2));
    other = the; // the other way round gives the same range
    EXPECT_EQ(it->FindCommonAncestorChildren(other), root->firstChild);
    EXPECT_EQ(other, nth_child(root.get(), 2));
    TreeNode* dog = the->nextSibling;
    // With the same node on both sides the range shrinks to that one node instead of moving up to
    // the parent.
    other = dog;
    EXPECT_EQ(dog->FindCommonAncestorChildren(other), dog);
    EXPECT_EQ(other, dog);
}

TEST_F(TreeEdits, RemovingTheOnlyChildGivesItsWordToTheParent)
{
    TreePtr root = ReadTreeText(kFiveLeaves);
    TreeNode* od = nth_child(root.get(), 2);
    TreeNode* it = od->firstChild;
    WordRecord* word = it->word;
    // Starting from -1 proves that the 0 comes from RemoveLeaf. Here 0 goes with a word handed to
    // the parent; a leaf that leaves siblings behind gives 1 in the next test. ReattachLeaf needs
    // this value to undo the right case.
    int flag = -1;
    ASSERT_TRUE(it->RemoveLeaf(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(od->firstChild, nullptr);
    EXPECT_EQ(od->childCount, 0);
    // The word record itself moves up, so the pointer is the same one and its leaf link has to
    // follow to od.
    EXPECT_EQ(od->word, word);
    EXPECT_EQ(word->leaf, od);
    ASSERT_TRUE(it->ReattachLeaf(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(od->firstChild, it);
    EXPECT_EQ(it->word, word);
    EXPECT_EQ(od->word, nullptr);
    ExpectConsistent(root.get());
}

TEST_F(TreeEdits, RemovingAndReattachingALeafRestoresTheTreeExactly)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP\n  DT,ART {a}\n  AJP,ADJ {b}\n  NPHD,N {c}\n");
    // The words must be chained before the loop, because it checks the neighbours of the removed
    // word and reads the text from the first word on.
    WordRecord* last = nullptr;
    root->LinkLeafWords(last);
    const std::string before = TreeOutline(root.get());
    TreeNode* np = root->firstChild;
    // The three rounds remove the first, the middle and the last child, which differ in the
    // sibling and word links that have to be mended.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        TreeNode* leaf = nth_child(np, k);
        WordRecord* word = leaf->word;
        int flag = -1;
        ASSERT_TRUE(leaf->RemoveLeaf(flag));
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(np->childCount, 2);
        // The word is out of the chain, its neighbours joined.
        if (word->previous) {
            EXPECT_NE(word->previous->next, word);
        }
        ASSERT_TRUE(leaf->ReattachLeaf(flag));
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(TreeOutline(root.get()), before);
        // Starts from a word instead of a node, so a word that is back in the tree but not back in
        // the chain would show here.
        EXPECT_EQ(WordsToText(np->firstChild->word, 100, nullptr, 3, false, false), std::string("a b c"));
        ExpectConsistent(root.get());
    }
}

TEST_F(TreeEdits, ReinsertedEmptyLeafFindsItsPlaceByItsWord)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP {a}\n OD,NP {c}\n");
    TreeNode* empty = TreeNode::NewCleared();
    empty->CreateLabel();
    empty->word = NewWordRecord();
    empty->word->leaf = empty;
    // The new leaf knows its parent and its word knows both neighbours, but nothing points back to
    // either yet. ReinsertLeafByWord has to work out the place among the siblings from the
    // neighbouring words.
    empty->parent = root.get();
    empty->word->previous = root->firstChild->word;
    empty->word->next = root->LastChild()->word;
    ASSERT_TRUE(empty->ReinsertLeafByWord());
    EXPECT_EQ(nth_child(root.get(), 1), empty);
    // Only the new word's own links were set above; the link from the word before it must come
    // from the call.
    EXPECT_EQ(root->firstChild->word->next, empty->word);
    ExpectConsistent(root.get());
}

TEST_F(TreeEdits, MovingARangeAmongItsSiblings)
{
    TreePtr root = ReadTreeText(kFiveLeaves);
    TreeNode* su = nth_child(root.get(), 0);
    TreeNode* vb = nth_child(root.get(), 1);
    // Direction 0 moves the range from su to vb one place to the left. It already starts the
    // chain, so nothing moves and the result is null.
    EXPECT_EQ(su->MoveAmongSiblings(vb, 0), nullptr); // the range starts the chain
    EXPECT_EQ(leaf_words(root.get()), "the dog saw it . ");
    TreeNode* od = nth_child(root.get(), 2);
    // Direction 1 moves the range one place to the right: SU VB OD PUNCT becomes OD SU VB PUNCT.
    // The return value is the sibling that changed sides.
    EXPECT_EQ(su->MoveAmongSiblings(vb, 1), od); // OD moved before the range
    EXPECT_EQ(root->firstChild, od);
    EXPECT_EQ(leaf_words(root.get()), "it the dog saw . ");
    // Moving left again jumps back over OD, whose leaf is "it", and restores the first order.
    EXPECT_EQ(su->MoveAmongSiblings(vb, 0)->firstChild->word->text, std::string("it"));
    EXPECT_EQ(leaf_words(root.get()), "the dog saw it . ");
    ExpectConsistent(root.get());
}

TEST_F(TreeEdits, StructureEditsKeepCountsAndOrder)
{
    TreePtr root = ReadTreeText(kFiveLeaves);
    TreeNode* su = nth_child(root.get(), 0);
    TreeNode* od = nth_child(root.get(), 2);
    // Group VB and OD under a new node.
    TreeNode* group = TreeNode::NewCleared();
    group->CreateLabel();
    // The new node describes the range before the call: its parent, the first sibling to take in,
    // the first one to leave outside and the number between them. ReparentSiblingRange then fits
    // the tree to that description.
    group->parent = root.get();
    group->firstChild = nth_child(root.get(), 1);
    group->nextSibling = od->nextSibling;
    group->childCount = 2;
    ASSERT_TRUE(group->ReparentSiblingRange());
    // Two of the four children went into the group, which counts as one: 4 - 2 + 1 = 3.
    EXPECT_EQ(root->childCount, 3);
    EXPECT_EQ(nth_child(root.get(), 1), group);
    ExpectConsistent(root.get());
    EXPECT_EQ(leaf_words(root.get()), "the dog saw it . ");
    // And dissolve it again.
    ASSERT_TRUE(group->RemoveLiftingChildren());
    // RemoveLiftingChildren leaves this pointer set, and DeleteTree would follow it and delete VB
    // and OD, which are in use below the root again.
    group->firstChild = nullptr; // the lifted children are no longer its own
    TreeNode::DeleteTree(group);
    EXPECT_EQ(root->childCount, 4);
    ExpectConsistent(root.get());
    EXPECT_EQ(leaf_words(root.get()), "the dog saw it . ");
    // A node inserted below a leaf takes its word.
    TreeNode* the = su->firstChild;
    TreeNode* below = TreeNode::NewCleared();
    EXPECT_EQ(the->InsertBelow(below), 0);
    EXPECT_EQ(the->word, nullptr);
    EXPECT_STREQ(below->word->text, "the");
    ExpectConsistent(root.get());
    // Detach and attach a subtree somewhere else.
    ASSERT_TRUE(od->Detach());
    EXPECT_EQ(root->childCount, 3);
    // A null second argument puts the subtree in front of the first child.
    ASSERT_TRUE(od->AttachAfter(root.get(), nullptr));
    EXPECT_EQ(root->firstChild, od);
    EXPECT_EQ(leaf_words(root.get()), "it the dog saw . ");
    ExpectConsistent(root.get());
}

TEST_F(TreeEdits, IgnoredStateComesFromTheLeaves)
{
    TreePtr root = ReadTreeText("PU,CL\n A,AVP\n  AVHD,ADV(ignore) {uh}\n  AVHD,ADV {well}\n");
    TreeNode* avp = root->firstChild;
    EXPECT_FALSE(avp->UpdateIgnoredState());
    // Three states are told apart: 1 when all leaves below are ignored, -1 when only some are. The
    // two label bits follow the same split and exclude each other.
    EXPECT_EQ(avp->ignored, -1);
    EXPECT_EQ(avp->FlagBits() & (LabelBitIgnored | LabelBitPartIgnored), LabelBitPartIgnored);
    // The range runs from this node to the end of its siblings, so only the leaf "well" changes
    // and "uh" was ignored already.
    avp->LastChild()->SetIgnoredOverRange(nullptr, true);
    // Called on the root, the update also renews avp below it, which the next check relies on.
    EXPECT_TRUE(root->UpdateIgnoredState());
    EXPECT_EQ(avp->ignored, 1);
    EXPECT_EQ(root->ignored, 1);
    EXPECT_EQ(avp->FlagBits() & (LabelBitIgnored | LabelBitPartIgnored), LabelBitIgnored);
}

TEST_F(TreeEdits, TextMovesDownToTheFirstLeafInOrder)
{
    // A bracketed line belongs to the node that follows it, so each of the four levels starts with
    // a text of its own.
    TreePtr root =
        ReadTreeText("[<root>]\nPU,CL\n[<outer>]\n SU,NP\n[<inner>]\n  DT,ART\n[<leaf>]\n   X,ART {a}\n");
    root->PushTextToLeaves();
    // The root keeps its own text; only text of the nodes below it moves down.
    EXPECT_EQ(TextListString(root->textBefore), "<root> ");
    // Text from higher nodes goes in front of text from lower ones, which keeps the reading order
    // of the source.
    EXPECT_EQ(TextListString(root->FirstLeaf()->textBefore), "<outer> <inner> <leaf> ");
    EXPECT_EQ(root->firstChild->textBefore, nullptr);
}

TEST_F(TreeEdits, NumberingPasses)
{
    TreePtr root = ReadTreeText(kFiveLeaves);
    // The result is one more than the distance to the nearest leaf. PUNCT is one step below the
    // root, which gives 2, and SU, one step above its leaves, gets 2 as well.
    EXPECT_EQ(root->SetMinLeafDepth(), 2); // the punctuation leaf hangs at depth 1
    EXPECT_EQ(root->firstChild->number, 2);
    // The argument is the depth given to the root, and the number falls by one per level: -1 for
    // PU, -2 for SU, -3 for DT.
    root->SetNegativeDepth(1);
    EXPECT_EQ(root->number, -1);
    EXPECT_EQ(root->firstChild->firstChild->number, -3);
    root->ClearNumbers();
    EXPECT_EQ(root->firstChild->firstChild->number, 0);
}

// ---------------------------------------------------------------------------
// Random edits keep every parent, sibling and child count consistent.

class RandomTrees {
public:
    explicit RandomTrees(std::uint32_t seed) : random_(seed) {}
    // Gives an index below n. Zero or less yields 0 without a draw, which also avoids a division
    // by zero.
    int pick(int n) { return n <= 0 ? 0 : random_.next() % n; }

    TreeNode* make(int depth, int& words)
    {
        TreeNode* node = TreeNode::NewCleared();
        node->CreateLabel();
        // The root is never a leaf, nodes at depth 1 and 2 are leaves one time in three, and depth
        // 3 ends every branch. With at most four children each, a tree has no more than 4 * 4 * 4
        // = 64 leaves.
        if (depth >= 3 || (depth > 0 && pick(3) == 0)) {
            node->word = NewWordRecord();
            // The counter is shared through the whole recursion, so the words w0, w1 and so on are
            // distinct and a lost or doubled one can be noticed.
            InitWordFromText(node->word, ("w" + std::to_string(words++)).c_str(), node, nullptr);
            return node;
        }
        const int n = 1 + pick(4);
        TreeNode* last = nullptr;
        for (int i = 0; i < n; ++i) {
            TreeNode* child = make(depth + 1, words);
            child->parent = node;
            (last ? last->nextSibling : node->firstChild) = child;
            last = child;
            ++node->childCount;
        }
        return node;
    }

    // Every node of the tree in pre-order.
    static void collect(TreeNode* node, std::vector<TreeNode*>& out)
    {
        out.push_back(node);
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            collect(child, out);
    }

private:
    RandomGenerator random_;
};

// A multiset keeps duplicates, so a word that hangs on two nodes after an edit makes a difference.
// Inner nodes are searched too, not just leaves.
std::multiset<std::string> word_set(TreeNode* node)
{
    std::vector<TreeNode*> nodes;
    RandomTrees::collect(node, nodes);
    std::multiset<std::string> words;
    for (TreeNode* n : nodes)
        if (n->word && n->word->text)
            words.insert(n->word->text);
    return words;
}

TEST_F(TreeEdits, RandomEditSequencesKeepTheStructureConsistent)
{
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        RandomTrees random(seed);
        int words = 0;
        TreePtr root(random.make(0, words));
        ExpectConsistent(root.get());
        const std::multiset<std::string> allWords = word_set(root.get());
        for (int step = 0; step < 40; ++step) {
            // Collected anew in each step, because earlier steps add and delete nodes and an old
            // list could hold dangling pointers.
            std::vector<TreeNode*> nodes;
            RandomTrees::collect(root.get(), nodes);
            TreeNode* node = nodes[static_cast<std::size_t>(random.pick(static_cast<int>(nodes.size())))];
            const int op = random.pick(6);
            SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);
            switch (op) {
                case 0: { // remove a leaf and put it back
                    int flag = 0;
                    // When RemoveLeaf returns false nothing is put back, so the check after the
                    // switch also proves that a refusal left the tree intact.
                    if (node->RemoveLeaf(flag)) {
                        ASSERT_TRUE(node->ReattachLeaf(flag));
                    }
                    break;
                }
                case 1: { // move a range of siblings
                    if (!node->parent)
                        break;
                    TreeNode* last = node;
                    for (int k = random.pick(3); k > 0 && last->nextSibling; --k)
                        last = last->nextSibling;
                    node->MoveAmongSiblings(last, random.pick(2));
                    break;
                }
                case 2: { // group a range under a new node
                    if (!node->parent)
                        break;
                    TreeNode* last = node;
                    int n = 1;
                    // n grows only when the range really does, so it stays the true length when
                    // the siblings run out before k does.
                    for (int k = random.pick(3); k > 0 && last->nextSibling; --k, ++n)
                        last = last->nextSibling;
                    TreeNode* group = TreeNode::NewCleared();
                    group->CreateLabel();
                    group->parent = node->parent;
                    group->firstChild = node;
                    group->nextSibling = last->nextSibling;
                    group->childCount = n;
                    ASSERT_TRUE(group->ReparentSiblingRange());
                    break;
                }
                case 3: { // dissolve an inner node that is not the root
                    // A leaf has no children to lift, and deleting it would take its word out of
                    // the final comparison.
                    if (!node->parent || !node->firstChild)
                        break;
                    ASSERT_TRUE(node->RemoveLiftingChildren());
                    node->firstChild = nullptr;
                    TreeNode::DeleteTree(node);
                    break;
                }
                case 4: { // move a subtree under another node that is not inside it
                    if (!node->parent)
                        break;
                    TreeNode* target =
                        nodes[static_cast<std::size_t>(random.pick(static_cast<int>(nodes.size())))];
                    // Attaching below a node inside the moved subtree would close a loop, and a
                    // target with a word would end up with both a word and children.
                    if (target->IsDescendantOf(node) || target->word)
                        break;
                    ASSERT_TRUE(node->Detach());
                    // Looked up after the detach, because node may have been the last child of
                    // target and would otherwise be attached after itself.
                    TreeNode* after = random.pick(2) ? target->LastChild() : nullptr;
                    ASSERT_TRUE(node->AttachAfter(target, after));
                    break;
                }
                default: { // insert a node below a leaf or an inner node
                    TreeNode* below = TreeNode::NewCleared();
                    below->CreateLabel();
                    node->InsertBelow(below);
                    break;
                }
            }
            ExpectConsistent(root.get());
            // ExpectConsistent may only record a failure, so this stops the run at the first
            // broken tree instead of editing on with damaged links.
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
        // Each kind of edit rearranges, groups or inserts nodes, so the words after 40 steps must
        // be exactly those of the start.
        EXPECT_EQ(word_set(root.get()), allWords);
    }
}

} // namespace
