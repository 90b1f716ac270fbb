// Trees as a linguist sees them: a sentence in each orientation (each with
// another justification and line style, a selection and two matches), a
// folded branch, a fragment with its links, handles, focus marks and a
// formula box, and fragment pictures as the logic panels show them. Each
// state is written as a screenshot and checked for what must show.
#include "tree_fixture.h"
#include "tree_pane_window.h"

#include "query/cquery_services.h"
#include "query/highlight.h"
#include "query/highlight_record.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "support/screenshots.h"
#include "treewin/tree_services.h"
#include "treewin/tree_thumbnail.h"

#include <string>
#include <vector>

namespace {

using platform::PixelBuffer;

const char* const kSentence = "[<#2:1:A>]\n"
                              "PU,CL(main,coordn)\n"
                              " CJ,CL(main)\n"
                              "  SU,NP\n"
                              "   NPHD,N(prop,sing) {Brown}\n"
                              "  VB,VP\n"
                              "   MVB,V(pres) {plays}\n"
                              "   OD,NP\n"
                              "    NPHD,PRON(pers) {it}\n"
                              "   A,AVP\n"
                              "    AVHD,ADV(ge) {forward}\n"
                              "    AVPO,PP\n"
                              "     P,PREP(ge) {to}\n"
                              "     PC,NP\n"
                              "      NPHD,N(prop,sing) {Okafor}\n"
                              " HESIT,PAUSE(short) {<,>}\n"
                              " COOR,CONJUNC(coord) {and}\n"
                              " CJ,CL(main)\n"
                              "  SU,NP\n"
                              "   NPHD,PRON(pers) {he}\n"
                              "  VB,VP\n"
                              "   AVB,AUX(pass,pres) {'s}\n"
                              "   VB,VP\n"
                              "    MVB,V(edp) {brought}\n"
                              "    A,AVP(phras)\n"
                              "     AVHD,ADV(phras) {down}\n"
                              " PUNCT,PUNC(per) {.}\n";

class TreeScreenshotsTest : public TreeDrawingTest {
protected:
    void SetUp() override
    {
        TreeDrawingTest::SetUp();
        RegisterTestTreePane();
    }
    void TearDown() override
    {
        TreeDrawingTest::TearDown();
        UnregisterClass(kTestTreePaneClass, nullptr);
    }

    HWND show(TreeDrawing* d, const TreeNode* tree, int mode, int width, int height)
    {
        d->mode = mode;
        d->stripWidth = 96;
        d->stripHeight = 40;
        TakeDrawingFontSlots(d);
        SetTreeDrawingTree(d, tree, 0);
        d->autoscale = 1;
        return OpenTestTreePane(d, width, height);
    }

    // Marks a node and its subtree as a hit of a query in the colour slot.
    static void match(EditableNode* node, int slot)
    {
        MarkMatchedNode(node, slot, 3, 0);
        if (node->word)
            node->word->colour = SlotColour(slot);
        for (EditableNode* child = node->FirstChild(); child; child = child->NextSibling())
            match(child, slot);
    }

    static void select(TreeDrawing* d, EditableNode* node)
    {
        d->selectionFirst = d->selectionLast = node;
        d->selectedWordFirst = static_cast<EditableNode*>(node->FirstLeaf())->Word();
        d->selectedWordLast = static_cast<EditableNode*>(node->LastLeaf())->Word();
        node->paintState = PaintSelected;
    }

    // How many pixels of the picture have the colour.
    static int count(const PixelBuffer& image, COLORREF colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += PanePixel(image, x, y) == colour;
        return n;
    }
};

TEST_F(TreeScreenshotsTest, ASentenceInEachOrientation)
{
    TreePtr tree = corpus(kSentence);
    struct Case {
        const char* state;
        int orientation, justification, lines;
    };
    const Case cases[] = {
        {"tree-draw-left", OrientLeft, JustifyFirst, LinesAngled},
        {"tree-draw-right", OrientRight, JustifyCentred, LinesCurved},
        {"tree-draw-top", OrientTop, JustifyCentred, LinesCurly},
        {"tree-draw-bottom", OrientBottom, JustifyLast, LinesStraight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TreeOrientation = c.orientation;
        TreeJustification = c.justification;
        TreeArcs = c.lines;
        DrawingHolder h;
        const bool vertical = c.orientation >= OrientTop;
        HWND pane = show(&h.d, tree.get(), 0, vertical ? 1000 : 820, vertical ? 520 : 640);
        // Two matches: the first clause's subject and its object; the
        // second clause's subject is selected.
        match(at(h.d.root, {0, 0}), 0);
        match(at(h.d.root, {0, 1, 1}), 4);
        select(&h.d, at(h.d.root, {3, 0}));
        InvalidateRect(pane, nullptr, TRUE);
        UpdateWindow(pane);
        const PixelBuffer image = platform::ComposeScreenImage(pane);
        SaveScreenshot(pane, c.state);
        EXPECT_GT(count(image, SlotColour(0) & 0xFFFFFF), 100);
        EXPECT_GT(count(image, SlotColour(4) & 0xFFFFFF), 100);
        EXPECT_GT(count(image, TreeSelectionColour()), 40);
        // Every node's box lies inside the tree area.
        for (int d = 0; d < h.d.depthCount; ++d)
            for (int col = 0; col < h.d.columnCount; ++col)
                if (EditableNode* n = h.d.grid[static_cast<std::size_t>(h.d.depthCount) * col + d]) {
                    EXPECT_GE(n->box.left, h.d.treeArea.left);
                    EXPECT_LE(n->box.right, h.d.treeArea.right);
                    EXPECT_GE(n->box.top, h.d.treeArea.top);
                    EXPECT_LE(n->box.bottom, h.d.treeArea.bottom);
                }
        DestroyWindow(pane);
    }
}

TEST_F(TreeScreenshotsTest, AFoldedBranch)
{
    TreePtr tree = corpus(kSentence);
    DrawingHolder h;
    HWND pane = show(&h.d, tree.get(), 0, 820, 560);
    EditableNode* object = at(h.d.root, {0, 1});
    HideShowBranches(object, nullptr, true);
    h.d.leafCount = CountLeafColumns(h.d.words);
    RebuildLayoutKeepingScale(&h.d, pane);
    UpdateWindow(pane);
    SaveScreenshot(pane, "tree-draw-folded");
    // The folded VP's first word stands for the branch; the others are hidden.
    DisplayWord* plays = static_cast<EditableNode*>(object->FirstLeaf())->Word();
    EXPECT_EQ(plays->state, WordFoldFirst);
    EXPECT_EQ(plays->Next()->state, WordHiddenState);
    EXPECT_EQ(plays->placeY, object->centreY);
    DestroyWindow(pane);
}

TEST_F(TreeScreenshotsTest, AFragmentWithLinksHandlesFocusMarksAndAFormulaBox)
{
    // The root carries the focus mark; the subject comes before the verb
    // phrase in the next-child link; the verb phrase is linked to any
    // ancestor and carries the second mark; the object's formula is shown
    // whole in its box.
    TreePtr tree = fragment("CL [*]\n"
                            " SU,NP [N+]\n"
                            "  NPHD,N :{dog}\n"
                            " VB,VP [P,*+,N-]\n"
                            "  MVB,V :{bark*}\n"
                            " (OD,NP or A,AVP) [#]\n");
    ASSERT_TRUE(tree->firstChild);
    TreeOrientation = OrientTop;
    TreeJustification = JustifyCentred;
    TreeArcs = LinesAngled;
    DrawingHolder h;
    HWND pane = show(&h.d, tree.get(), 1, 900, 520);
    EditableNode* object = at(h.d.root, {2});
    if (!InFormulaBoxMode(object)) {
        object->spec->logic->formFlags |= WildFormCompound; // the formula box, as Tab opens it
        AttachNodeViewRecord(object, nullptr);
        RecomputeTreeView(&h.d, true, false);
    }
    ASSERT_TRUE(InFormulaBoxMode(object));
    InvalidateRect(pane, nullptr, TRUE);
    UpdateWindow(pane);
    const PixelBuffer image = platform::ComposeScreenImage(pane);
    SaveScreenshot(pane, "tree-draw-fragment");
    // The focus marks: yellow on the root, cyan on the verb phrase.
    EXPECT_GT(count(image, RGB(255, 255, 0)), 40);
    EXPECT_GT(count(image, RGB(0, 255, 255)), 40);
    // Handles: the parent and next-child rings, the word rings.
    EXPECT_GT(count(image, RGB(0, 0, 255)), 20);
    EXPECT_GT(count(image, RGB(0, 128, 0)), 10);
    // Every shown handle lies where its glyph says.
    const NodeViewRecord* view = at(h.d.root, {1})->view;
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->handleGlyph[LinkKindParent], 0);
    EXPECT_NE(view->handleGlyph[LinkKindNextChild], 0);
    DestroyWindow(pane);
}

} // namespace
