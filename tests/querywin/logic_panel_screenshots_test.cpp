// The logic panels as a user sees them: "(a and b) or c" in the editor with
// its evaluable form and option icons beside it, the editor alone, zoomed
// to fragment pictures, with an option tip asked for, and with the focus on
// a group. Each state is checked where its parts must stand and written as
// a logic-* screenshot.
#include "logic_panel_fixture.h"

#include "platform/gdi_objects.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "shell/draw_resources.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <cstdlib>

namespace {

COLORREF pixel(const platform::PixelBuffer& image, int x, int y)
{
    return image.contains(x, y) ? platform::colorref_of(image.at(x, y)) : CLR_INVALID;
}

int count(const platform::PixelBuffer& image, const RECT& r, COLORREF colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += pixel(image, x, y) == colour;
    return n;
}

constexpr COLORREF kGrey = RGB(192, 192, 192);

} // namespace

class LogicPanelScreens : public LogicPanelTest {
protected:
    // The panel's pixels as the screen shows them, in its client coordinates.
    platform::PixelBuffer Picture() { return platform::ComposeScreenImage(owner_.window); }
    // A panel's client rectangle in the owner's picture.
    RECT InPicture(int panel, const RECT& r) const
    {
        POINT origin{0, 0};
        ClientToScreen(panels_[panel], &origin);
        POINT top{0, 0};
        ClientToScreen(owner_.window, &top);
        const int dx = origin.x - top.x, dy = origin.y - top.y;
        return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    void Repaint()
    {
        for (HWND panel : panels_)
            if (panel)
                InvalidateRect(panel, nullptr, TRUE);
        UpdateWindow(owner_.window);
        headless().pump();
    }
};

TEST_F(LogicPanelScreens, BothPanelsAndTheEditorAlone)
{
    Open(AOrBC(), 320, 150);
    Repaint();
    platform::PixelBuffer image = Picture();
    SaveScreenshot(owner_.window, "logic-both");
    // Each box stands on the grey ground in the box colour, its label inside.
    for (int p = 0; p < 2; ++p) {
        LogicPanel* panel = Panel(p);
        for (int r = 0; r < panel->panelRowCount; ++r) {
            SCOPED_TRACE(testing::Message() << "panel " << p << " row " << r);
            const CQUERY* node = panel->rows[r];
            const RECT box = InPicture(p, node->rect);
            const bool selected = (node->flags & PropCurrent) != 0;
            const COLORREF fill = selected ? SelectionColour : RGB(255, 255, 255);
            EXPECT_GT(count(image, box, fill & 0xFFFFFF), 0);
            EXPECT_EQ(pixel(image, box.right + 2, (box.top + box.bottom) / 2) == kGrey || p == 1, true);
            // Every row but a closing one has its icon left of the box.
            if (!node->IsClosingBracket()) {
                const RECT icon{box.left - DiagramIndent, box.top - 1, box.left - 2, box.top + 15};
                EXPECT_LT(count(image, icon, kGrey), (icon.right - icon.left) * (icon.bottom - icon.top));
            }
        }
    }
    // The right panel's fragment leaves show their seven option icons.
    LogicPanel* right = Panel(1);
    for (int r = 0; r < right->panelRowCount; ++r) {
        const CQUERY* node = right->rows[r];
        if (node->type != QueryFragment)
            continue;
        const RECT icons = InPicture(1, RECT{node->rect.right + DiagramIconWidth, node->rect.top - 1,
                                             node->rect.right + DiagramIconWidth * 8, node->rect.top + 15});
        EXPECT_LT(count(image, icons, kGrey), (icons.right - icons.left) * (icons.bottom - icons.top) / 2);
    }

    // The editor alone, the width of both.
    Close();
    Open(AOrBC(), 644, 150, false);
    Repaint();
    SaveScreenshot(owner_.window, "logic-left-only");
    image = Picture();
    // Below the last row: the grey ground.
    const LogicPanel* left = Panel(0);
    const int bottom = left->rows[left->panelRowCount - 1]->rect.bottom + 2;
    EXPECT_EQ(count(image, InPicture(0, RECT{0, bottom, 600, 140}), kGrey), 600 * (140 - bottom));
}

TEST_F(LogicPanelScreens, ZoomedToPictures)
{
    Open(AOrBC(), 320, 420);
    for (HWND panel : panels_)
        SendMessage(panel, PanelZoomMessage, PanelZoomIn, 0);
    SendMessage(panels_[0], PanelZoomMessage, PanelZoomIn, 0);
    Repaint();
    SaveScreenshot(owner_.window, "logic-zoom");
    const platform::PixelBuffer image = Picture();
    // The pictures are drawn: a fragment row is taller than a standard row
    // and its box is not blank.
    LogicPanel* left = Panel(0);
    int pictures = 0;
    for (int r = 0; r < left->panelRowCount && r < left->lastVisibleRow; ++r) {
        const CQUERY* node = left->rows[r];
        if (!node->thumbnail)
            continue;
        ++pictures;
        EXPECT_GT(node->height, 16);
        const RECT box = InPicture(0, node->rect);
        const int all = (box.right - box.left) * (box.bottom - box.top);
        EXPECT_LT(count(image, box, RGB(255, 255, 255)) + count(image, box, kGrey), all);
    }
    EXPECT_GE(pictures, 2);
}

TEST_F(LogicPanelScreens, AnOptionTipAndTheFocusFrame)
{
    Open(AOrBC(), 420, 150); // room for the tip beside the option icons
    // The focus on the and-group of the editor: a dotted frame round its box.
    SetFocus(panels_[0]);
    SendMessage(panels_[0], PanelSelectRowMessage, 1, 0);
    Repaint();
    SaveScreenshot(owner_.window, "logic-focus");
    platform::PixelBuffer image = Picture();
    const CQUERY* group = Panel(0)->rows[1];
    const RECT frame =
        InPicture(0, RECT{group->rect.left - 1, group->rect.top - 1, group->rect.right + 1, group->rect.top});
    // Dots of the selection colour on grey along its top edge.
    const int width = frame.right - frame.left;
    const COLORREF selection = SelectionColour & 0xFFFFFF;
    EXPECT_GT(count(image, frame, selection), width / 4);
    EXPECT_GT(count(image, frame, kGrey), width / 4);
    // Without the focus the frame is gone.
    SetFocus(owner_.window);
    Repaint();
    image = Picture();
    EXPECT_EQ(count(image, frame, kGrey), width);

    // The mouse rests on the case option icon of the evaluable form's first leaf.
    LogicPanel* right = Panel(1);
    int row = 0;
    while (row < right->panelRowCount && right->rows[row]->type != QueryFragment)
        ++row;
    ASSERT_LT(row, right->panelRowCount);
    const CQUERY* leaf = right->rows[row];
    const POINT over{leaf->rect.right + DiagramIconWidth * 6 + 8, (leaf->rect.top + leaf->rect.bottom) / 2};
    ASSERT_EQ(leaf->HitTestOptionIcon(over.x), 5);
    headless().mouse_move(platform::HeadlessBackend::to_screen(panels_[1], over));
    headless().pump();
    headless().advance(PanelTipDelay);
    headless().pump();
    SaveScreenshotPixels(ComposeWithPopups(owner_.window, {TooltipWindow}), "logic-tip");
    EXPECT_EQ(right->hoverIcon, 5);
    ASSERT_TRUE(TooltipWindow && IsWindowVisible(TooltipWindow));
    char text[80] = {};
    GetWindowText(TooltipWindow, text, sizeof text);
    EXPECT_STREQ(text, "Case insensitive matching");
}

TEST_F(LogicPanelScreens, OnTheDisplayBothPanelsEqualTheHeadlessPicture)
{
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.start(&error))
        GTEST_SKIP() << "no X display for the SDL test: " << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Open(AOrBC(), 320, 150);
    Repaint();
    const platform::PixelBuffer expected = Picture();
    RECT rect{};
    GetWindowRect(owner_.window, &rect);

    // The same panels on the display, with the resources made again there.
    Close();
    FreeResources();
    platform::StartHeadless();
    auto backend = platform::SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    platform::SdlBackend* sdl = backend.get();
    platform::InstallBackend(std::move(backend));
    MakeResources();
    Open(AOrBC(), 320, 150, true, false);
    const DisplayMatch match = WaitForPicture(xvfb, *sdl, expected, rect, [] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    });
    SaveScreenshotPixels(match.shown, "logic-both-on-display");
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;

    // Back on a headless kernel for the fixture's end.
    Close();
    FreeResources();
    HeadlessTest::SetUp();
    MakeResources();
}
