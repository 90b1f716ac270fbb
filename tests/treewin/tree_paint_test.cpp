// Tree painting, read back as pixels at points worked out from the layout:
// the paths of the four line styles (straight wherever parent and child are
// aligned), selected, split and hatched box fills, the immediate-parent link
// drawn over the looser ones, the ditto connectors' offsets, and a partial
// repaint that equals that part of a full one.
#include "tree_fixture.h"
#include "tree_pane_window.h"

#include "query/highlight_record.h"
#include "query/node_spec.h"
#include "treewin/tree_thumbnail.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using platform::PixelBuffer;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kSilver = RGB(192, 192, 192);

// Whether a pixel of the colour lies within `radius` of (x, y).
bool near(const PixelBuffer& image, int x, int y, COLORREF colour, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (PanePixel(image, x + dx, y + dy) == colour)
                return true;
    return false;
}

class TreePaintTest : public TreeDrawingTest {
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

    // The drawing takes the tree and shows it in a new pane, at fixed
    // pitches or fitted.
    HWND show(TreeDrawing* d, const TreeNode* tree, int mode, int width, int height, float pitch = 0)
    {
        d->mode = mode;
        d->stripWidth = 96;
        d->stripHeight = 40;
        TakeDrawingFontSlots(d);
        SetTreeDrawingTree(d, tree, 0);
        d->autoscale = pitch > 0 ? 0 : 1;
        d->pitchX = d->pitchY = pitch;
        return OpenTestTreePane(d, width, height);
    }

    static PixelBuffer picture(HWND pane)
    {
        UpdateWindow(pane);
        return platform::ComposeScreenImage(pane);
    }
};

TEST_F(TreePaintTest, EachLineStyleDrawsItsPathAndAlignedLinesAreStraight)
{
    TreePtr tree = corpus("PU,CL\n SU,N {a}\n OD,N {b}\n");
    for (int style : {LinesStraight, LinesAngled, LinesCurved, LinesCurly}) {
        SCOPED_TRACE(style);
        TreeArcs = style;
        DrawingHolder h;
        HWND pane = show(&h.d, tree.get(), 0, 400, 300, 80);
        const PixelBuffer image = picture(pane);
        const EditableNode* a = at(h.d.root, {0});
        const EditableNode* b = at(h.d.root, {1});
        // The first child stands level with its parent: one straight line.
        const POINT ap = a->parentAnchor, ao = a->ownAnchor;
        ASSERT_EQ(ap.y, ao.y);
        EXPECT_TRUE(near(image, (ap.x + ao.x) / 2, ap.y, kBlack, 0));

        const POINT p = b->parentAnchor, o = b->ownAnchor, m = b->mid;
        const int quarterY = p.y + (o.y - p.y) / 4;
        switch (style) {
            case LinesStraight:
                EXPECT_TRUE(near(image, p.x + (o.x - p.x) / 4, quarterY, kBlack));
                EXPECT_FALSE(near(image, m.x, quarterY, kBlack, 0));
                break;
            case LinesAngled:
                EXPECT_TRUE(near(image, m.x, quarterY, kBlack, 0));
                EXPECT_TRUE(near(image, (p.x + m.x) / 2, p.y, kBlack, 0));
                break;
            case LinesCurved: {
                // The quarter ellipse centred at (o.x, p.y) through p and o.
                const double rx = o.x - p.x, ry = o.y - p.y;
                const int y = p.y + static_cast<int>(ry / 2);
                const int x = o.x - static_cast<int>(rx * std::sqrt(0.75));
                EXPECT_TRUE(near(image, x, y, kBlack, 2));
                EXPECT_FALSE(near(image, m.x, quarterY, kBlack, 0));
                break;
            }
            default:
                EXPECT_TRUE(near(image, m.x, m.y, kBlack, 0));
                EXPECT_FALSE(near(image, m.x, p.y + 2, kBlack, 0));
                break;
        }
        DestroyWindow(pane);
    }
}

TEST_F(TreePaintTest, SelectedSplitAndHatchedBoxesFillByTheirState)
{
    TreePtr tree = corpus("PU,CL\n SU,N {a}\n OD,N {b}\n A,N {c}\n");
    DrawingHolder h;
    HWND pane = show(&h.d, tree.get(), 0, 500, 300, 90);
    EditableNode* selected = at(h.d.root, {0});
    EditableNode* split = at(h.d.root, {1});
    EditableNode* ignored = at(h.d.root, {2});
    selected->paintState = PaintSelected;
    split->highlight = new HighlightRecord{1, 1, RGB(0, 0, 160), nullptr};
    split->highlight->next = new HighlightRecord{1, 1, RGB(0, 140, 0), nullptr};
    ignored->ignored = 1;
    InvalidateRect(pane, nullptr, TRUE);
    const PixelBuffer image = picture(pane);

    // Selected: a two-pixel frame in the selection colour, white inside.
    const COLORREF selection = TreeSelectionColour();
    const RECT& s = selected->box;
    EXPECT_EQ(PanePixel(image, s.left, selected->centreY), selection);
    EXPECT_EQ(PanePixel(image, s.left + 1, selected->centreY), selection);
    EXPECT_EQ(PanePixel(image, s.left + 3, s.top + 3), kWhite);

    // Two matches: the first's colour on the right, the second's on the left.
    const RECT& t = split->box;
    EXPECT_EQ(PanePixel(image, t.right - 4, t.top + 3), RGB(0, 0, 160));
    EXPECT_EQ(PanePixel(image, t.left + 3, t.top + 3), RGB(0, 140, 0));
    SetTreeDrawingGlobals(&h.d);
    if (CurrentDrawing.rowCount == 3) { // the whole bottom half is the first's
        EXPECT_EQ(PanePixel(image, t.left + 3, t.bottom - 4), RGB(0, 0, 160));
    }

    // Ignored without a match: white hatching on silver.
    const RECT& i = ignored->box;
    bool white = false, silver = false;
    for (int x = i.left + 2; x < i.left + 12; ++x) {
        white |= PanePixel(image, x, i.top + 3) == kWhite;
        silver |= PanePixel(image, x, i.top + 3) == kSilver;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(silver);
    DestroyWindow(pane);
}

TEST_F(TreePaintTest, TheImmediateParentLinkLiesOnTopOfLooserOnes)
{
    // A fragment: the first child linked to its immediate parent (a thin
    // black line), the second to any ancestor (thin white); both lines leave
    // the parent along the same path.
    TreePtr tree = fragment("CL\n VP\n NP\n");
    tree->firstChild->spec->linkByte &= static_cast<std::uint8_t>(~3);
    TreeNode* second = tree->firstChild->nextSibling;
    second->spec->linkByte = static_cast<std::uint8_t>((second->spec->linkByte & ~3) | LinkParentAncestor);
    DrawingHolder h;
    HWND pane = show(&h.d, tree.get(), 1, 500, 300, 90);
    const PixelBuffer image = picture(pane);
    const EditableNode* vp = at(h.d.root, {0});
    const EditableNode* np = at(h.d.root, {1});
    const POINT p = np->parentAnchor;
    ASSERT_EQ(vp->parentAnchor.y, p.y);
    ASSERT_EQ(vp->ownAnchor.y, p.y);
    // On the shared stretch next to the parent the black line shows.
    EXPECT_EQ(PanePixel(image, p.x + 2, p.y), kBlack);
    // Where the lines part, the looser one keeps its own colour.
    EXPECT_EQ(PanePixel(image, np->mid.x, (np->parentAnchor.y + np->ownAnchor.y) / 2), kWhite);
    DestroyWindow(pane);
}

TEST_F(TreePaintTest, DittoConnectorsStandFurtherOutForEachOpenChain)
{
    TreePtr tree = corpus("PU,CL\n A,N {a}\n A,N {b}\n A,N {c}\n A,N {d}\n");
    DrawingHolder h;
    HWND pane = show(&h.d, tree.get(), 0, 500, 300);
    // Chains a..d and, nested in it, b..c.
    EditableNode* leaf[4];
    for (int i = 0; i < 4; ++i)
        leaf[i] = at(h.d.root, {i});
    auto chain = [](EditableNode* head, EditableNode* tail) {
        head->SetDittoPart(1, 2);
        tail->SetDittoPart(2, 2);
        head->link->head = tail->link->head = head;
        head->link->next = tail;
    };
    chain(leaf[0], leaf[3]);
    chain(leaf[1], leaf[2]);
    InvalidateRect(pane, nullptr, TRUE);
    const PixelBuffer image = picture(pane);
    // Left: the strip lies to the right of the separator.
    const int outer = h.d.separator + 6, inner = h.d.separator + 10;
    const int outerY = (leaf[0]->Word()->placeY + leaf[3]->Word()->placeY) / 2;
    const int innerY = (leaf[1]->Word()->placeY + leaf[2]->Word()->placeY) / 2;
    EXPECT_TRUE(near(image, outer, outerY, kYellow, 0));
    EXPECT_TRUE(near(image, inner, innerY, kYellow, 0));
    EXPECT_FALSE(near(image, outer + 2, innerY, kYellow, 0));
    DestroyWindow(pane);
}

TEST_F(TreePaintTest, APartialRepaintEqualsThatPartOfAFullOne)
{
    TreePtr tree = corpus("PU,CL\n SU,NP\n  DT,ART {the}\n  NPHD,N {dog}\n VB,VP\n  MVB,V {barks}\n"
                          " A,AVP\n  AVHD,ADV {loudly}\n");
    for (int orientation : {OrientLeft, OrientRight, OrientTop, OrientBottom}) {
        SCOPED_TRACE(orientation);
        TreeOrientation = orientation;
        DrawingHolder h;
        HWND pane = show(&h.d, tree.get(), 0, 420, 320);
        const PixelBuffer full = picture(pane);
        // Paint over everything, then repaint a middle part only.
        HDC dc = GetDC(pane);
        RECT all{0, 0, 420, 320};
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        ReleaseDC(pane, dc);
        const RECT part{97, 61, 311, 247};
        InvalidateRect(pane, &part, TRUE);
        const PixelBuffer partial = picture(pane);
        int differing = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 420; ++x) {
                const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
                const COLORREF expected = inside ? PanePixel(full, x, y) : RGB(255, 0, 255);
                differing += PanePixel(partial, x, y) != expected;
            }
        EXPECT_EQ(differing, 0);
        DestroyWindow(pane);
    }
}

} // namespace
