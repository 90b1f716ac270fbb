// The fragment builders on hand-made trees: pruning, grouping, chopping,
// hedging and the text-only finish of the first builder, and the selection
// rules of version II.
#include "fragment_builder_support.h"

namespace {

const char* const kSentence = "PU,CL(main)\n"
                              " SU,NP\n"
                              "  DT,ART(def) {the}\n"
                              "  NPHD,N(com,sing) {cat}\n"
                              " VB,VP\n"
                              "  MVB,V {sat}\n"
                              " A,PP\n"
                              "  P,PREP {on}\n"
                              "  PC,NP\n"
                              "   DT,ART(def) {the}\n"
                              "   NPPR,AJP\n"
                              "    AJHD,ADJ {green}\n"
                              "   NPHD,N(com,sing) {mat}\n"
                              " A,AVP(ignore)\n"
                              "  AVHD,ADV {well}\n"
                              " PUNCT,PUNC {.}\n";

class FragmentBuilder : public FragmentBuilderTest {};

TEST_F(FragmentBuilder, IgnoredSingleNodeGivesNoFragment)
{
    TreePtr tree = ReadTreeText(kSentence);
    TreeNode* ignored = ChildAt(tree.get(), 3);
    ASSERT_EQ(ignored->ignored, 1);
    EXPECT_EQ(MakeFragmentFromTree(ignored, nullptr), nullptr);
    WizardFlags |= WizardKeepIgnored;
    TreePtr kept(MakeFragmentFromTree(ignored, nullptr));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FragmentOutline(kept.get()), "AVP(ADV)");
}

// Grouping puts the run under a new root; chop rows count from the selected
// nodes, which stand one row below that root.
TEST_F(FragmentBuilder, GroupingAndChopping)
{
    TreePtr tree = ReadTreeText(kSentence);
    TreeNode* verb = ChildAt(tree.get(), 1);
    TreeNode* phrase = ChildAt(tree.get(), 2);
    struct Case {
        std::uint32_t prune;
        float chop;
        const char* outline;
    } cases[] = {
        {WizardPruneGroup, 2, "?(VP(V) PP(PREP NP(ART AJP N)))"},
        {WizardPruneGroup, 1, "?(VP(V) PP(PREP NP))"},
        {WizardPruneGroup, 0, "?(VP PP)"},
        {WizardPruneGroup, std::numeric_limits<float>::max(), "?(VP(V) PP(PREP NP(ART AJP(ADJ) N)))"},
        {0, 2, "VP(V)"}, // no grouping in tree mode: the first node only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        WizardMatchFlags = c.prune;
        WizardChopRows = c.chop;
        TreePtr fragment(MakeFragmentFromTree(verb, phrase));
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(FragmentOutline(fragment.get()), c.outline);
        EXPECT_TRUE(NextLinksAreCodes(fragment.get()));
    }
}

TEST_F(FragmentBuilder, RunWithoutGroupingIsRootedAtFirstNode)
{
    TreePtr tree = ReadTreeText(kSentence);
    TreePtr fragment(MakeFragmentFromTree(ChildAt(tree.get(), 0), ChildAt(tree.get(), 2)));
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(FragmentOutline(fragment.get()), "NP(ART N)");
    EXPECT_EQ(fragment->parent, nullptr);
    EXPECT_EQ(fragment->nextSibling, nullptr);
    EXPECT_EQ(fragment->spec->linkByte & (LinkReset | LinkOrigin), LinkReset | LinkOrigin);
}

TEST_F(FragmentBuilder, SkippedMaterialAndIgnoredNodesArePruned)
{
    TreePtr tree = ReadTreeText(kSentence);
    struct Case {
        std::uint32_t flags;
        std::uint32_t prune;
        const char* outline;
    } cases[] = {
        {0, 0, "CL(NP(ART N) VP(V) PP(PREP NP(ART AJP(ADJ) N)))"},
        {0, WizardPruneKeepSkipped, "CL(NP(ART N) VP(V) PP(PREP NP(ART AJP(ADJ) N)) PUNC)"},
        {WizardKeepIgnored, 0, "CL(NP(ART N) VP(V) PP(PREP NP(ART AJP(ADJ) N)) AVP(ADV))"},
        // Categories left out: an empty category list is no reason to prune.
        {0x40 | 0x8000, 0, "?(?(? ?) ?(?) ?(? ?(? ?(?) ?)) ?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        WizardFlags = 260 | c.flags;
        WizardMatchFlags = c.prune;
        TreePtr fragment(MakeFragmentFromTree(tree.get(), nullptr));
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(FragmentOutline(fragment.get()), c.outline);
        ExpectConsistent(fragment.get());
    }
}

// In text mode with one row of hedge only the leaves stay, tied to the bare
// root as descendants in the order of their words.
TEST_F(FragmentBuilder, TextModeKeepsNodesNearTheWords)
{
    TreePtr tree = ReadTreeText(kSentence);
    WizardBase = 2;
    WizardTrimRows = 1;
    WizardTextLinks = 1;
    TreePtr fragment(MakeFragmentFromTree(tree.get(), nullptr));
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(FragmentOutline(fragment.get()), "?(ART N V PREP ART ADJ N)");
    EXPECT_EQ(fragment->spec->structureByte, StructRoot);
    for (TreeNode* leaf = fragment->firstChild; leaf; leaf = leaf->nextSibling) {
        EXPECT_EQ(leaf->spec->linkByte & LinkParentMask, LinkParentAncestor);
        EXPECT_EQ(leaf->spec->linkByte & LinkNextMask, LinkNextUnknown);
        EXPECT_EQ(leaf->spec->wordByte & WordNextMask, 1);
        EXPECT_EQ(leaf->spec->structureByte & (StructLeaf | StructNotLeaf), StructLeaf);
    }
    WordRecord* last = nullptr;
    int words = 0;
    for (WordRecord* word = fragment->LinkLeafWords(last); word; word = word->next)
        ++words;
    EXPECT_EQ(words, 7);

    // A node's distance is to its nearest word: with two rows every phrase
    // beside a word stays, and only the adjective phrase lies too high with one.
    WizardTrimRows = 2;
    TreePtr two(MakeFragmentFromTree(tree.get(), nullptr));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(FragmentOutline(two.get()), "?(NP(ART N) VP(V) PP(PREP NP(ART AJP(ADJ) N)))");
}

// Tree and text together: the rows below the chop limit are hedged instead
// of cut, and no or-ed combination of link bits leaves a next link above 20.
TEST_F(FragmentBuilder, BothModesHedgeBelowTheChopLimit)
{
    TreePtr tree = ReadTreeText(kSentence);
    WizardBase = 3;
    WizardChopRows = 0;
    WizardTrimRows = 1;
    for (std::uint32_t links : {0u, 8u, 24u, 28u, 31u}) {
        SCOPED_TRACE(links);
        WizardTreeLinks = links;
        TreePtr fragment(MakeFragmentFromTree(tree.get(), nullptr));
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(FragmentOutline(fragment.get()), "CL(NP(ART N) VP(V) PP(PREP ART ADJ N))");
        EXPECT_TRUE(NextLinksAreCodes(fragment.get()));
    }
}

TEST_F(FragmentBuilder, DittoCopiesArePrunedUnlessKept)
{
    TreePtr tree = ReadTreeText("PU,CL\n"
                                " SU,NP\n"
                                "  NPHD,N(com,sing) {ice}\n"
                                "  NPHD,N(com,sing) {cream}\n"
                                " VB,VP\n"
                                "  MVB,V {melts}\n");
    TreeNode* np = ChildAt(tree.get(), 0);
    ASSERT_TRUE(np->firstChild->LinkDitto(np->firstChild->nextSibling));
    np->NumberDittoChains();
    ASSERT_EQ(np->firstChild->nextSibling->LinkRecord()->position, 2);
    TreePtr pruned(MakeFragmentFromTree(tree.get(), nullptr));
    ASSERT_NE(pruned, nullptr);
    EXPECT_EQ(FragmentOutline(pruned.get()), "CL(NP(N) VP(V))");
    WizardMatchFlags = WizardPruneKeepDitto;
    TreePtr kept(MakeFragmentFromTree(tree.get(), nullptr));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FragmentOutline(kept.get()), "CL(NP(N N) VP(V))");
    for (TreeNode* n = kept->firstChild->firstChild; n; n = n->nextSibling)
        EXPECT_EQ(n->LinkRecord(), nullptr) << "the chain is not part of the fragment";
}

// Version II: an unselected leaf between selected ones goes and its previous
// sibling follows only "after" it, unless immediate tree links keep it as an
// empty place.
TEST_F(FragmentBuilder, VersionTwoRemovesUnselectedLeaves)
{
    TreePtr tree = ReadTreeText("PC,NP\n"
                                " DT,ART(def) {the}\n"
                                " NPPR,ADJ {green}\n"
                                " NPHD,N(com,sing) {mat}\n");
    Select({tree.get(), ChildAt(tree.get(), 0), ChildAt(tree.get(), 2)});
    struct Case {
        std::uint32_t flags;
        const char* outline;
        int nextLink;
    } cases[] = {
        {0, "NP(ART N)", LinkNextAfter},
        {WizardImmediateTree, "NP(ART ? N)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        WizardFlags = c.flags;
        TreePtr fragment(MakeFragmentFromTreeV2(tree.get()));
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(FragmentOutline(fragment.get()), c.outline);
        EXPECT_EQ(fragment->firstChild->spec->linkByte & LinkNextMask, c.nextLink);
        ExpectConsistent(fragment.get());
        EXPECT_FALSE(AnyFocusMark(fragment.get()));
    }
}

TEST_F(FragmentBuilder, VersionTwoDescendsChainOfSingleChildren)
{
    TreePtr tree = ReadTreeText("PU,CL\n"
                                " VB,VP\n"
                                "  OD,NP\n"
                                "   DT,ART(def) {the}\n"
                                "   NPHD,N(com,sing) {mat}\n");
    TreeNode* np = ChildAt(ChildAt(tree.get(), 0), 0);
    Select({np, np->firstChild, np->firstChild->nextSibling});
    for (std::uint32_t flags : {0u, WizardImmediateTree}) {
        SCOPED_TRACE(flags);
        WizardFlags = flags;
        TreePtr fragment(MakeFragmentFromTreeV2(tree.get()));
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(FragmentOutline(fragment.get()), "NP(ART N)");
        EXPECT_EQ(fragment->parent, nullptr);
        for (TreeNode* child = fragment->firstChild; child; child = child->nextSibling)
            EXPECT_TRUE(child->spec->linkByte & LinkOrigin);
    }
}

// Unselected inner nodes are cut out: their children hang from the nearest
// kept ancestor as descendants, and the root that is not selected keeps its
// place without a label.
TEST_F(FragmentBuilder, VersionTwoCollapsesUnselectedInnerNodes)
{
    TreePtr tree = ReadTreeText(kSentence);
    TreeNode* pp = ChildAt(tree.get(), 2);
    TreeNode* inner = ChildAt(pp, 1);
    Select({ChildAt(tree.get(), 1), ChildAt(inner, 0), ChildAt(inner, 2)});
    WizardFlags = 0;
    TreePtr fragment(MakeFragmentFromTreeV2(tree.get()));
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(FragmentOutline(fragment.get()), "?(VP ART N)");
    EXPECT_EQ(fragment->spec->structureByte & (StructRoot | StructNotRoot), StructRoot);
    for (TreeNode* child = fragment->firstChild; child; child = child->nextSibling)
        EXPECT_EQ(child->spec->linkByte & LinkParentMask, LinkParentAncestor);
    EXPECT_TRUE(NextLinksAreCodes(fragment.get()));
}

// The search option word's material decides which unselected leaves stay as
// empty places under immediate links; its skip bits do not.
TEST_F(FragmentBuilder, VersionTwoKeepsPlacesOfSearchedMaterial)
{
    TreePtr tree = ReadTreeText("PC,NP\n"
                                " DT,ART(def) {the}\n"
                                " NPPR,ADJ(ignore) {green}\n"
                                " NPHD,N(com,sing) {mat}\n");
    Select({tree.get(), ChildAt(tree.get(), 0), ChildAt(tree.get(), 2)});
    struct Case {
        int search;
        const char* outline;
    } cases[] = {
        {1, "NP(ART N)"},       {1 | 8, "NP(ART N)"},    {2, "NP(ART ? N)"},
        {2 | 8, "NP(ART ? N)"}, {3 | 16, "NP(ART ? N)"}, {3, "NP(ART ? N)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        WizardFlags = WizardImmediateTree;
        SetNewQueryOptionWord(c.search);
        TreePtr fragment(MakeFragmentFromTreeV2(tree.get()));
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(FragmentOutline(fragment.get()), c.outline);
    }
}

} // namespace
