// Ditto chains: splitting compound words into one leaf per word, joining them
// back, rebuilding and numbering the chain pointers, linking and unlinking,
// and the word-level bookkeeping of discontinuous parts.
#include "tree_test_support.h"

#include "corpus/word_chain.h"
#include "support/error_double.h"

namespace {

// Reads small trees from text, changes the ditto chains among their leaves, and checks the links
// that result. Each leaf in a chain has a link with its position, the chain's length, the head and
// the next part. Some operations go by the positions and others by the pointers, so tests often
// spoil or omit one of the two and let the other restore it. Words form a list of their own beside
// the tree, and linking that list comes before the operations that depend on sentence order.
class DittoChains : public SampleGrammarTrees {
protected:
    // Reads a tree, splits its compounds and rebuilds the chain pointers, as
    // the loading of a tree does.
    static TreePtr split(const std::string& text)
    {
        TreePtr root = ReadTreeText(text);
        WordRecord* last = nullptr;
        // The words are linked before the split, so the new words can be threaded into an existing
        // list. The rebuild comes last because it needs the positions that the split gives out.
        root->LinkLeafWords(last);
        root->SplitIntoDittoChain();
        root->RebuildDittoChains();
        return root;
    }

    // Gives each child as its text, followed by position and length if it has a link: "a:1/3 " is
    // the first of three parts. A child without a word shows as an underscore.
    static std::string parts(TreeNode* parent)
    {
        std::string out;
        for (TreeNode* child = parent->firstChild; child; child = child->nextSibling) {
            out += child->word && child->word->text ? child->word->text : "_";
            if (child->link)
                out +=
                    ":" + std::to_string(child->link->position) + "/" + std::to_string(child->link->length);
            out += " ";
        }
        return out;
    }
};

TEST_F(DittoChains, CompoundWordSplitsIntoAChainAndJoinsBack)
{
    TreePtr root = split("PU,CL\n NPHD,N(prop,sing) {a b c}\n PUNCT,PUNC {.}\n");
    ExpectConsistent(root.get());
    EXPECT_EQ(parts(root.get()), "a:1/3 b:2/3 c:3/3 . ");
    TreeNode* head = root->firstChild;
    // The loop stops at the full stop, the last child, which belongs to no chain.
    for (TreeNode* part = head; part != root->LastChild(); part = part->nextSibling) {
        EXPECT_TRUE(part->SameLabel(head));
        EXPECT_EQ(part->link->head, head);
    }
    EXPECT_EQ(head->link->next, head->nextSibling);
    EXPECT_EQ(DittoChainLastNode(head->link), head->nextSibling->nextSibling);
    // Three steps from "a" pass "b" and "c" and reach the full stop, so the split put its new
    // words into the word list too.
    EXPECT_STREQ(head->word->next->next->next->text, ".");

    EXPECT_TRUE(root->JoinDittoChain(true, true));
    ExpectConsistent(root.get());
    EXPECT_EQ(root->childCount, 2);
    EXPECT_STREQ(root->firstChild->word->text, "a b c");
    // The words of the second and third parts have left the list, and the joined word leads
    // straight to the full stop.
    EXPECT_EQ(root->firstChild->word->next, root->LastChild()->word);
}

TEST_F(DittoChains, TextPortionInBracketsStandsBeforeTheNextPart)
{
    // The bracketed portion is not counted as a word, so the chain has three parts and the portion
    // is kept as text before "b".
    TreePtr root = split("PU,CL\n NPHD,N {a [<,>] b c}\n");
    EXPECT_EQ(parts(root.get()), "a:1/3 b:2/3 c:3/3 ");
    EXPECT_EQ(TextListString(root->firstChild->nextSibling->textBefore), "<,> ");
    ASSERT_TRUE(root->JoinDittoChain(true, true));
    EXPECT_STREQ(root->firstChild->word->text, "a [<,>] b c");
    // Written and read again, the compound is the same text.
    EXPECT_EQ(WriteTreeString(root.get()), "PU,CL \n NPHD,N {a [<,>] b c}\n");
}

TEST_F(DittoChains, UnclosedBracketKeepsItsTextAfterTheLastPart)
{
    // Without a closing bracket, everything up to the brace counts as text, including "c". The
    // chain has two parts, and the text moves to the next leaf, "d".
    TreePtr root = split("PU,CL\n NPHD,N {a b [<x> c}\n OD,NP {d}\n");
    EXPECT_EQ(parts(root.get()), "a:1/2 b:2/2 d ");
    EXPECT_EQ(TextListString(root->LastChild()->textBefore), "<x> c ");
}

TEST_F(DittoChains, HeadlessAdjacentPartsJoinOnlyWhenTheirPositionsContinue)
{
    // A copied subtree: positions and lengths kept, chain pointers not.
    TreePtr source = split("PU,CL\n NPHD,N {a b}\n NPHD,N {c d}\n");
    TreePtr copy(TreeNode::NewCleared());
    copy->CopySubtree(source.get(), nullptr);
    EXPECT_EQ(parts(copy.get()), "a:1/2 b:2/2 c:1/2 d:2/2 ");
    // With no head pointers to follow, joining goes by the numbers: 1/2 and 2/2 continue each
    // other, but 2/2 followed by 1/2 begins a new chain. That keeps "a b" and "c d" apart.
    EXPECT_TRUE(copy->JoinDittoChain(false, false));
    EXPECT_EQ(parts(copy.get()), "a b:1/2 c d:1/2 ");
    // Neighbours that hold only a discontinuity number stay apart.
    TreePtr loose = ReadTreeText("PU,CL\n MVB,V(disc1) {look}\n AVHD,ADV(disc1) {up}\n");
    loose->JoinDittoChain(false, false);
    EXPECT_EQ(parts(loose.get()), "look:0/0 up:0/0 ");
}

TEST_F(DittoChains, RebuildNestsAnInnerChainInAnOuterOne)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {p}\n A,ADV {q}\n A,ADV {r}\n A,ADV {s}\n");
    // A closing part belongs to the chain opened last, so the third leaf closes the second leaf's
    // chain and the fourth closes the first leaf's.
    int positions[][2] = {{1, 2}, {1, 2}, {2, 2}, {2, 2}};
    TreeNode* nodes[4];
    int k = 0;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling, ++k) {
        child->SetDittoPart(positions[k][0], positions[k][1]);
        nodes[k] = child;
    }
    // The flags are global, so they are cleared first to show that this rebuild sets the bit.
    DittoLoadFlags = 0;
    root->RebuildDittoChains();
    EXPECT_EQ(DittoLoadFlags, DittoLoadLinked);
    EXPECT_EQ(nodes[0]->link->next, nodes[3]);
    EXPECT_EQ(nodes[3]->link->head, nodes[0]);
    EXPECT_EQ(nodes[1]->link->next, nodes[2]);
    EXPECT_EQ(nodes[2]->link->head, nodes[1]);
    EXPECT_EQ(nodes[3]->link->next, nullptr);
}

TEST_F(DittoChains, NestingDeeperThanTenStillLinksEveryChain)
{
    std::string text = "PU,CL\n";
    for (int i = 0; i < 24; ++i)
        text += " A,ADV {w" + std::to_string(i) + "}\n";
    TreePtr root = ReadTreeText(text);
    std::vector<TreeNode*> nodes;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
        nodes.push_back(child);
    // Leaf i opens a chain that leaf 23 - i closes, so 0 pairs with 23 and 11 with 12. Twelve
    // chains are open at once in the middle.
    for (int i = 0; i < 12; ++i) {
        nodes[static_cast<std::size_t>(i)]->SetDittoPart(1, 2);
        nodes[static_cast<std::size_t>(23 - i)]->SetDittoPart(2, 2);
    }
    root->RebuildDittoChains();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[static_cast<std::size_t>(i)]->link->next, nodes[static_cast<std::size_t>(23 - i)]);
    }
}

TEST_F(DittoChains, NumberingFollowsTheNextPointers)
{
    TreePtr root = split("PU,CL\n NPHD,N {a b c}\n");
    // Only the numbers are spoiled here. The pointers stay intact, and numbering must work from
    // them alone.
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
        child->SetDittoPart(9, 9);
    root->NumberDittoChains();
    EXPECT_EQ(parts(root.get()), "a:1/3 b:2/3 c:3/3 ");
}

// Taking out the head leaves the second part with a link but no head. Taking out the second part
// clears the head's link as well, since a single leaf is no chain.
TEST_F(DittoChains, UnlinkingTheHeadOrTheSecondPartOfTwo)
{
    TreePtr root = split("PU,CL\n NPHD,N {a b}\n");
    TreeNode* head = root->firstChild;
    TreeNode* second = head->nextSibling;
    ASSERT_TRUE(head->UnlinkDitto());
    EXPECT_EQ(head->link, nullptr);
    ASSERT_NE(second->link, nullptr);
    EXPECT_EQ(second->link->head, nullptr);
    EXPECT_FALSE(head->UnlinkDitto());

    // A fresh tree is needed because the first one is left with a headless part.
    TreePtr again = split("PU,CL\n NPHD,N {a b}\n");
    head = again->firstChild;
    second = head->nextSibling;
    ASSERT_TRUE(second->UnlinkDitto());
    EXPECT_EQ(second->link, nullptr);
    EXPECT_EQ(head->link, nullptr);
}

TEST_F(DittoChains, LinkingMergesChainsInSentenceOrder)
{
    TreePtr root = ReadTreeText("PU,CL\n MVB,V {look}\n OD,NP {it}\n AVHD,ADV {up}\n");
    WordRecord* last = nullptr;
    root->LinkLeafWords(last);
    TreeNode* look = root->firstChild;
    TreeNode* up = root->LastChild();
    ASSERT_TRUE(up->LinkDitto(look)); // the later leaf asks: the earlier still heads the chain
    EXPECT_EQ(look->link->head, look);
    EXPECT_EQ(up->link->head, look);
    EXPECT_EQ(look->link->next, up);
    // The two leaves already share a chain, so linking them again is refused.
    EXPECT_FALSE(look->LinkDitto(up));
    EXPECT_TRUE(look->DittoChainHasGap());
}

// The path from p to a later leaf is free if every chain that starts in between also ends before
// that leaf. The chain q, r fits before t; once it takes in t, it runs past s and reaches t, and
// both paths are blocked.
TEST_F(DittoChains, FreePathBetweenChainParts)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {p}\n A,ADV {q}\n A,ADV {r}\n A,ADV {s}\n A,ADV {t}\n");
    WordRecord* last = nullptr;
    root->LinkLeafWords(last);
    TreeNode* p = root->firstChild;
    TreeNode* q = p->nextSibling;
    TreeNode* r = q->nextSibling;
    TreeNode* s = r->nextSibling;
    TreeNode* t = s->nextSibling;
    EXPECT_TRUE(p->DittoChainIsContiguous(t)); // no chain in between
    ASSERT_TRUE(q->LinkDitto(r));              // a chain q..r lies wholly before t
    EXPECT_TRUE(p->DittoChainIsContiguous(t));
    ASSERT_TRUE(q->LinkDitto(t)); // now the chain q..t reaches t itself
    EXPECT_FALSE(p->DittoChainIsContiguous(s));
    EXPECT_FALSE(p->DittoChainIsContiguous(t));
    EXPECT_FALSE(s->DittoChainHasGap());
    EXPECT_TRUE(q->DittoChainHasGap()); // r to t passes over s
}

TEST_F(DittoChains, DiscontinuousPartsLinkByTheirNumberOnLoad)
{
    TreePtr root = ReadTreeText("PU,CL\n MVB,V(disc1) {look}\n OD,NP {it}\n AVHD,ADV(disc1) {up}\n");
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    TreeNode* look = root->firstChild;
    TreeNode* up = root->LastChild();
    // Different labels: no chain, and the discontinuous bit goes.
    LinkWordsByDiscontinuity(first);
    // The link itself remains, but it names no head, so the leaf is in no chain.
    EXPECT_EQ(look->link->head, nullptr);
    EXPECT_EQ(look->FlagBits() & LabelBitDiscontinuous, 0u);

    TreePtr same = ReadTreeText("PU,CL\n MVB,V(disc2) {look}\n OD,NP {it}\n MVB,V(disc2) {up}\n");
    first = same->LinkLeafWords(last);
    LinkWordsByDiscontinuity(first);
    look = same->firstChild;
    up = same->LastChild();
    EXPECT_EQ(up->link->head, look);
    // Groups are numbered afresh from 1, so the number 2 read from the text becomes 1.
    EXPECT_EQ(NumberLinkGroups(first), 1);
    EXPECT_EQ(look->Discontinuity(), 1);
    EXPECT_EQ(up->Discontinuity(), 1);
    MarkDiscontinuousDittoChains(first);
    EXPECT_NE(up->FlagBits() & LabelBitDiscontinuous, 0u);
    EXPECT_EQ(UpdateDittoLinkGroups(first), 0); // a gap and a number: nothing to change
}

TEST_F(DittoChains, LinkTargetsAreRestored)
{
    TreePtr root = split("PU,CL\n NPHD,N {a b}\n OD,NP {c}\n");
    WordRecord* first = root->FirstLeaf()->word;
    // The targets are taken before the unlinking, which clears the links of both parts of this
    // two-part chain. Restoring must therefore make the links again, and leave "c" without one.
    TreeNode** targets = CollectLinkTargets(first);
    TreeNode* head = root->firstChild;
    head->nextSibling->UnlinkDitto();
    RestoreLinkTargets(first, targets);
    EXPECT_EQ(head->link->head, head);
    EXPECT_EQ(head->nextSibling->link->head, head);
    EXPECT_EQ(head->link->next, head->nextSibling);
    EXPECT_EQ(root->LastChild()->link, nullptr);
}

TEST_F(DittoChains, ConsistencyCheckReportsBrokenChains)
{
    ErrorServiceDouble errors;
    TreePtr root = split("PU,CL\n NPHD,N {a b}\n");
    EXPECT_TRUE(root->CheckDittoChains());
    EXPECT_TRUE(errors.texts().empty());
    // The last child is this second part itself, so it now claims to be its own head while the
    // first part still points to it.
    root->firstChild->nextSibling->link->head = root->LastChild(); // a part that names another head
    EXPECT_FALSE(root->CheckDittoChains());
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_EQ(errors.texts()[0].rfind("Check failed for ", 0), 0u);
    // Clearing the earlier message lets the next count cover the floating head alone.
    errors.clear();
    TreePtr floating = ReadTreeText("PU,CL\n NPHD,N {a}\n");
    floating->firstChild->SetDittoHead(floating->firstChild);
    // A head with no further parts is reported, but the check still succeeds, unlike the wrong
    // head above.
    EXPECT_TRUE(floating->CheckDittoChains());
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_EQ(errors.texts()[0].rfind("Floating head ", 0), 0u);
}

} // namespace
