// Fragment pictures: a one-node fragment fills its picture, renders with
// either highlight flag keep their layout, a selected picture is framed and
// banded, pictures of any size down to nothing render, a new tree replaces
// the old one without the caller freeing it, painting a picture inside a
// window's paint leaves that window's drawing current, and freeing gives
// back every block, drawing object and font.
#include "tree_fixture.h"
#include "tree_pane_window.h"

#include "core/pool.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "query/cquery_services.h"
#include "shell/font_table.h"
#include "support/gdi_canvas.h"
#include "support/screenshots.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_services.h"
#include "treewin/tree_thumbnail.h"
#include "treewin/tree_window_hooks.h"

#include <array>
#include <vector>

namespace {

using platform::PixelBuffer;

// Fixture for pictures drawn without a pane: pixels() reads back what a drawing rendered, and
// references() snapshots the font use counts for a before-and-after comparison. No window class is
// registered here, so the one test that opens a window registers and unregisters it itself.
class TreeThumbnailTest : public TreeDrawingTest {
protected:
    void SetUp() override { TreeDrawingTest::SetUp(); }
    void TearDown() override { TreeDrawingTest::TearDown(); }

    // The picture's pixels, copied out of its memory context.
    static PixelBuffer pixels(TreeDrawing* d)
    {
        // The buffer is at least 1 by 1, while the loops run over the bitmap's own size. For an
        // empty picture no pixel is read from the memory context.
        PixelBuffer out(std::max(1, d->bitmapWidth), std::max(1, d->bitmapHeight),
                        platform::PixelFormat::Rgb32);
        for (int y = 0; y < d->bitmapHeight; ++y)
            for (int x = 0; x < d->bitmapWidth; ++x)
                out.set(x, y, platform::pixel_of(GetPixel(d->memoryDc, x, y)));
        return out;
    }

    // Returns the counts by value, so a later call can be compared with an earlier one slot by
    // slot through the array's ==.
    static std::array<int, FontTableSize> references()
    {
        std::array<int, FontTableSize> counts{};
        for (int i = 0; i < FontTableSize; ++i)
            counts[i] = FontTable[i].references;
        return counts;
    }
};

TEST_F(TreeThumbnailTest, AOneNodeFragmentFillsItsPicture)
{
    TreePtr tree = fragment("NP\n");
    DrawingHolder h;
    const RECT rect{0, 0, 160, 80};
    InitTreeThumbnail(&h.d, &rect, tree.get(), 0);
    // Must stop the test on failure, since the root is dereferenced below.
    ASSERT_NE(h.d.root, nullptr);
    EXPECT_EQ(h.d.bitmapWidth, 160);
    EXPECT_EQ(h.d.bitmapHeight, 80);
    // The box spans the tree area's columns and depth as the box size allows.
    const RECT& box = h.d.root->box;
    const RECT& tree_area = h.d.treeArea;
    // The box is expected to take 0.8 of the tree area on both axes, give or take 2 for rounding:
    // an area 100 wide accepts a box from 78 to 82.
    EXPECT_NEAR(box.right - box.left, (tree_area.right - tree_area.left) * 0.8, 2);
    EXPECT_NEAR(box.bottom - box.top, (tree_area.bottom - tree_area.top) * 0.8, 2);
    // Its word place stands in the strip although it has no word.
    ASSERT_NE(h.d.words, nullptr);
    EXPECT_GE(h.d.words->placeX, h.d.wordStrip.left);
    EXPECT_LE(h.d.words->placeX, h.d.wordStrip.right);
}

TEST_F(TreeThumbnailTest, RendersWithEitherHighlightFlagKeepTheLayout)
{
    // The root and the VP carry different focus marks, so the root's own box has to be searched
    // alone to tell which colour the root got.
    TreePtr tree = fragment("CL [*]\n SU,NP\n  N :{dog}\n VP [*+]\n");
    DrawingHolder h;
    const RECT rect{0, 0, 200, 100};
    InitTreeThumbnail(&h.d, &rect, tree.get(), 0);
    // Copied, not referenced: the render below works on the same drawing, and a reference would
    // compare the new box with itself.
    const RECT before = h.d.root->box;
    const RECT client = h.d.clientArea;
    // Taken before the second render, because pixels() reads the drawing's one memory context.
    const PixelBuffer plain = pixels(&h.d);
    RenderTreeDrawing(&h.d, 1);
    EXPECT_EQ(h.d.paintFlag, 1);
    EXPECT_EQ(h.d.root->box.left, before.left);
    EXPECT_EQ(h.d.root->box.bottom, before.bottom);
    EXPECT_EQ(h.d.clientArea.right, client.right);
    EXPECT_EQ(h.d.clientArea.bottom, client.bottom);
    // The two focus marks swap their colours, nothing else moves.
    const PixelBuffer marked = pixels(&h.d);
    const RECT& r = h.d.root->box;
    // Counts a colour inside the root's box only, with the right and bottom edges left out. With
    // flag 0 the root must show yellow and no cyan, with flag 1 the reverse; the VP's mark
    // elsewhere does not enter the count.
    auto inside = [&r](const PixelBuffer& image, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += platform::colorref_of(image.at(x, y)) == colour;
        return n;
    };
    EXPECT_GT(inside(plain, RGB(255, 255, 0)), 0);
    EXPECT_EQ(inside(plain, RGB(0, 255, 255)), 0);
    EXPECT_GT(inside(marked, RGB(0, 255, 255)), 0);
    EXPECT_EQ(inside(marked, RGB(255, 255, 0)), 0);
    EXPECT_EQ(plain.at(1, 1), marked.at(1, 1));
}

TEST_F(TreeThumbnailTest, PicturesOfAnySizeRenderWithoutNegativeRectangles)
{
    TreePtr tree = fragment("CL\n NP\n VP\n");
    // Halving in integers gives 0x0, 1x0, 3x1, 8x4 and 40x20, so the list covers a picture with no
    // area, one with a width but no height, and some too small for their contents.
    for (int size : {0, 1, 3, 8, 40}) {
        SCOPED_TRACE(size);
        DrawingHolder h;
        const RECT rect{0, 0, size, size / 2};
        InitTreeThumbnail(&h.d, &rect, tree.get(), 0);
        // Empty rectangles pass, since equal edges are allowed; only swapped edges fail.
        for (const RECT* r : {&h.d.treeArea, &h.d.wordStrip, &h.d.separatorBand}) {
            EXPECT_LE(r->left, r->right);
            EXPECT_LE(r->top, r->bottom);
        }
        EXPECT_GE(h.d.columnAxisSize, 0);
        EXPECT_GE(h.d.depthAxisSize, 0);
    }
}

TEST_F(TreeThumbnailTest, ANewTreeReplacesTheOldOneWithoutTheCallerFreeingIt)
{
    TreePtr first = fragment("CL\n NP\n VP\n");
    TreePtr second = fragment("NP\n N :{cat}\n");
    // Counted once both source trees exist, so whatever they hold is part of the baseline and only
    // the drawing's own blocks can make a difference.
    const std::int64_t blocks = PoolBlocksInUse;
    {
        // The holder's scope has to close before the final count, as the drawing's last tree is
        // given back only when the holder goes.
        DrawingHolder h;
        const RECT rect{0, 0, 120, 60};
        InitTreeThumbnail(&h.d, &rect, first.get(), 0);
        SetTreeDrawingTree(&h.d, second.get(), 0);
        ASSERT_NE(h.d.root, nullptr);
        // One child tells the trees apart: the first has NP and VP under its root, the second only
        // N.
        EXPECT_EQ(h.d.root->childCount, 1);
        // Setting the same source again, with another last argument, must also release the tree it
        // replaces.
        SetTreeDrawingTree(&h.d, second.get(), 1);
    }
    EXPECT_EQ(PoolBlocksInUse, blocks);
}

TEST_F(TreeThumbnailTest, FreeingAPictureGivesBackBlocksObjectsAndFonts)
{
    TreePtr tree = fragment("CL [*]\n SU,NP\n  N :{dog}\n VP\n");
    // All four baselines are read before the holder exists and compared after it is gone.
    const std::int64_t blocks = PoolBlocksInUse;
    const int objects = GdiLiveObjectCount();
    const int contexts = GdiLiveDcCount();
    const auto fonts = references();
    {
        DrawingHolder h;
        const RECT rect{0, 0, 160, 80};
        InitTreeThumbnail(&h.d, &rect, tree.get(), 0);
        RenderTreeDrawing(&h.d, 1);
        // Shows that the picture does take pool blocks; without this the equal counts below could
        // hold for a picture that allocated nothing.
        EXPECT_GT(PoolBlocksInUse, blocks);
    }
    EXPECT_EQ(PoolBlocksInUse, blocks);
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDcCount(), contexts);
    EXPECT_EQ(references(), fonts);
    // A picture whose tree was never set releases only what it made.
    {
        DrawingHolder h;
        const RECT rect{0, 0, 50, 30};
        // With a null tree the root stays null, and the holder's clean-up has to cope with that.
        InitTreeThumbnail(&h.d, &rect, nullptr, 0);
        EXPECT_EQ(h.d.root, nullptr);
    }
    EXPECT_EQ(PoolBlocksInUse, blocks);
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(references(), fonts);
}

TEST_F(TreeThumbnailTest, APictureRenderedInAWindowsPaintLeavesThatWindowsDrawing)
{
    TreePtr sentence = corpus("PU,CL\n SU,NP {we}\n VB,VP {go}\n");
    TreePtr tree = fragment("CL\n NP\n");
    DrawingHolder window;
    LayOut(&window.d, sentence.get(), 0, RECT{0, 0, 300, 200});
    // Makes the window's drawing current, as it would be in the middle of its paint, before the
    // picture is set up and rendered.
    SetTreeDrawingGlobals(&window.d);
    // A copy of the whole state. The pitch and fonts are stored beside the drawing pointer, so a
    // restore of the pointer alone would show up in the checks below.
    const CurrentDrawingState before = CurrentDrawing;
    DrawingHolder picture;
    const RECT rect{0, 0, 120, 60};
    InitTreeThumbnail(&picture.d, &rect, tree.get(), 0);
    RenderTreeDrawing(&picture.d, 1);
    EXPECT_EQ(CurrentDrawing.drawing, before.drawing);
    EXPECT_EQ(CurrentDrawing.pitchX, before.pitchX);
    EXPECT_EQ(CurrentDrawing.fonts[FontWord], before.fonts[FontWord]);
}

TEST_F(TreeThumbnailTest, ANodeListItemPaintedInAWindowsPaintLeavesThatWindowsDrawing)
{
    TreePtr sentence = corpus("PU,CL\n SU,NP {we}\n VB,VP {go}\n");
    DrawingHolder window;
    LayOut(&window.d, sentence.get(), 0, RECT{0, 0, 300, 200});
    DrawingHolder preview;
    LayOut(&preview.d, sentence.get(), 0, RECT{0, 0, 120, 60});
    // Comes after both layouts, so the window's drawing is the current one whatever they left
    // behind.
    SetTreeDrawingGlobals(&window.d);
    const CurrentDrawingState before = CurrentDrawing;
    // The preview painter sees its own drawing current.
    static TreeDrawing* seen = nullptr;
    // Starts from the installed hooks and replaces one, so the others go on working; the set
    // returned by SetTreeWindowHooks is kept to be put back.
    TreeWindowHooks hooks = InstalledTreeWindowHooks();
    // The lambda needs no capture because seen is static. If the hook is never called, seen stays
    // null and the check against the preview fails.
    hooks.paintPreviewNode = [](TreeDrawing*, EditableNode*, HDC) { seen = CurrentDrawing.drawing; };
    const TreeWindowHooks old = SetTreeWindowHooks(hooks);
    NodePreviewDrawing = &preview.d;
    gdi_test::Canvas canvas(300, 20);
    const RECT item{0, 0, 300, 20};
    const std::int64_t blocks = PoolBlocksInUse;
    // The node belongs to the window's drawing, but the preview's drawing must be current while it
    // is painted.
    DrawNodeListItem(canvas.dc(), at(window.d.root, {0}), &item, ODS_SELECTED, nullptr);
    // Both globals are reset before the checks: one points to a local drawing, the other holds
    // this test's lambda.
    NodePreviewDrawing = nullptr;
    SetTreeWindowHooks(old);
    EXPECT_EQ(seen, &preview.d);
    EXPECT_EQ(CurrentDrawing.drawing, before.drawing);
    EXPECT_EQ(CurrentDrawing.pitchX, before.pitchX);
    EXPECT_EQ(PoolBlocksInUse, blocks);
}

TEST_F(TreeThumbnailTest, TheToolbarsNodeListDrawsItsItemsAsNodesOnlyWithAPreviewDrawing)
{
    TreePtr sentence = corpus("PU,CL\n SU,NP {we}\n VB,VP {go}\n");
    DrawingHolder window;
    LayOut(&window.d, sentence.get(), 0, RECT{0, 0, 300, 200});
    DrawingHolder preview;
    LayOut(&preview.d, sentence.get(), 0, RECT{0, 0, 120, 60});
    static int painted = 0;
    // The static is initialised once per process, so a repeated run needs this reset.
    painted = 0;
    TreeWindowHooks hooks = InstalledTreeWindowHooks();
    hooks.paintPreviewNode = [](TreeDrawing*, EditableNode*, HDC) { ++painted; };
    const TreeWindowHooks old = SetTreeWindowHooks(hooks);
    gdi_test::Canvas canvas(200, 16);
    DRAWITEMSTRUCT item{};
    item.hDC = canvas.dc();
    item.rcItem = RECT{0, 0, 200, 16};
    item.itemData = reinterpret_cast<ULONG_PTR>(at(window.d.root, {0}));
    // Without the Edit Node dialog's preview the toolbar shows the item's text.
    NodePreviewDrawing = nullptr;
    EXPECT_FALSE(DrawNodeComboItemAsNode(&item));
    EXPECT_EQ(painted, 0);
    NodePreviewDrawing = &preview.d;
    item.itemData = 0; // an item without its node
    EXPECT_FALSE(DrawNodeComboItemAsNode(&item));
    item.itemData = reinterpret_cast<ULONG_PTR>(at(window.d.root, {0}));
    EXPECT_TRUE(DrawNodeComboItemAsNode(&item));
    NodePreviewDrawing = nullptr;
    SetTreeWindowHooks(old);
    // Three calls, one paint: the item without a node was refused before the painter was reached,
    // and the last call painted exactly once.
    EXPECT_EQ(painted, 1);
}

TEST_F(TreeThumbnailTest, PicturesAsTheLogicPanelShowsThem)
{
    RegisterTestTreePane();
    TreePtr small = fragment("NP [*]\n N :{dog}\n");
    TreePtr wide = fragment("CL [*]\n SU,NP [N+]\n  N :{dog}\n VB,VP [*+]\n  V :{bark*}\n A,AVP\n");
    TreePtr deep = fragment("CL\n VP [*]\n  VP\n   V :{go}\n");
    struct Picture {
        DrawingHolder h;
        int x, y;
        bool selected;
    };
    // Held by pointer, so each drawing keeps its address when the vector grows.
    std::vector<std::unique_ptr<Picture>> pictures;
    auto add = [&](const TreeNode* tree, RECT rect, int x, int y, bool selected, int highlight) {
        auto p = std::make_unique<Picture>();
        p->x = x;
        p->y = y;
        p->selected = selected;
        InitTreeThumbnail(&p->h.d, &rect, tree, highlight);
        pictures.push_back(std::move(p));
    };
    add(small.get(), RECT{0, 0, 120, 60}, 10, 10, false, 0);
    // This picture and the next share tree and size and differ in selection and highlight flag,
    // which lets the check at the end use one band rectangle for both.
    add(wide.get(), RECT{0, 0, 240, 120}, 150, 10, true, 0);
    add(wide.get(), RECT{0, 0, 240, 120}, 410, 10, false, 1);
    add(deep.get(), RECT{0, 0, 160, 80}, 10, 150, false, 0);
    add(deep.get(), RECT{0, 0, 60, 30}, 190, 150, true, 0);

    // The window gets no drawing in its user data, so its procedure leaves painting to
    // DefWindowProc and the pictures are put on it directly through its device context.
    HWND window = CreateWindowEx(0, kTestTreePaneClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 670, 280, nullptr,
                                 nullptr, nullptr, nullptr);
    HDC dc = GetDC(window);
    RECT all{0, 0, 670, 280};
    // The white ground has to go down before the pictures, or it would cover them.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (auto& p : pictures)
        BlitTreeThumbnail(&p->h.d, dc, p->x, p->y, p->selected);
    ReleaseDC(window, dc);
    const PixelBuffer image = platform::ComposeScreenImage(window);
    SaveScreenshot(window, "tree-draw-pictures");
    // A selected picture's band is filled with the selection tint; an
    // unselected one keeps its own pixels there.
    const Picture& selected = *pictures[1];
    const RECT band = selected.h.d.separatorBand;
    // The band is in picture coordinates, so its centre is shifted by the picture's place: a
    // centre at (120, 100) would be read at (270, 110) for the selected picture and at (530, 110)
    // for the plain one.
    const int bx = selected.x + (band.left + band.right) / 2, by = selected.y + (band.top + band.bottom) / 2;
    EXPECT_EQ(PanePixel(image, bx, by), TreeSelectionTint());
    const Picture& plain = *pictures[2];
    EXPECT_NE(
        PanePixel(image, plain.x + (band.left + band.right) / 2, plain.y + (band.top + band.bottom) / 2),
        TreeSelectionTint());
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClass(kTestTreePaneClass, nullptr);
}

} // namespace
