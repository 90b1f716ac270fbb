// menu_bar.cpp: laying out and drawing the menu bar in a window's frame.
// The titles stand left to right in one row; the first title flagged
// MF_HELP and those after it are pushed to the right end. The picture items
// that a maximised document window puts into its frame's bar (its system
// menu box first, its minimise, restore and close buttons last) are drawn
// as the caption draws the same boxes.
#include "platform/menu_bar.h"

#include "platform/frame_parts.h"
#include "platform/gdi.h"
#include "platform/menu_loop.h"
#include "platform/menus.h"
#include "platform/nonclient.h"
#include "platform/sys_colours.h"

#include <algorithm>

namespace platform {
namespace {
constexpr int kTitlePadding = 7; // on each side of a title's text

bool is_button_picture(HBITMAP bitmap)
{
    // These are reserved handle values and not real bitmaps, so callers test for them before
    // asking GetObject for a size. The two ending in _D are the disabled forms.
    return bitmap == HBMMENU_MBAR_RESTORE || bitmap == HBMMENU_MBAR_MINIMIZE ||
           bitmap == HBMMENU_MBAR_CLOSE || bitmap == HBMMENU_MBAR_CLOSE_D ||
           bitmap == HBMMENU_MBAR_MINIMIZE_D;
}

// The width of one title, used by both passes of LayoutMenuBar. In a bar 20 high a system box or
// button is 18 wide, a bitmap 32 wide takes 32 + 14 = 46, and a missing or unreadable bitmap still
// takes 14.
int title_width(const MenuItem& item, int bar_height)
{
    if (item.flags & MF_BITMAP) {
        if (item.bitmap == HBMMENU_SYSTEM || is_button_picture(item.bitmap))
            return bar_height - 2;
        BITMAP bm{};
        if (item.bitmap && GetObject(item.bitmap, sizeof bm, &bm))
            return bm.bmWidth + 2 * kTitlePadding;
        return 2 * kTitlePadding;
    }
    if (item.flags & MF_SEPARATOR)
        return kTitlePadding;
    return FrameTextWidth(MenuLabel(item.text).c_str(), false) + 2 * kTitlePadding;
}

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A selected title: pushed in while its popup is open, raised otherwise.
void draw_title_edge(HDC dc, const RECT& r, bool open)
{
    // Swapping the two colours is what turns the raised edge into a pushed-in one.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF top_left = open ? dark : light, bottom_right = open ? light : dark;
    // The top and left lines stop one pixel short, and the bottom and right ones own the shared
    // corners. For a title 50 wide the top line covers x 0 to 48 and the right line x 49.
    fill(dc, r.left, r.top, r.right - 1, r.top + 1, top_left);
    fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, top_left);
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, bottom_right);
    fill(dc, r.right - 1, r.top, r.right, r.bottom, bottom_right);
}

void draw_picture_title(HDC dc, const MenuItem& item, const RECT& r)
{
    RECT box{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (item.bitmap == HBMMENU_SYSTEM) {
        // A maximised document's box shows that document's icon.
        if (const MenuRecord* menu = FindMenu(item.popup); menu && WindowCaptionIcon(menu->system_menu_of)) {
            // The largest centred square: in a bar 20 high the box is 16 by 18, so the icon is 16
            // by 16, one pixel down. Only the corner of square is used; the far edges are worked
            // out in the call.
            const int size = std::min(box.right - box.left, box.bottom - box.top);
            const RECT square{box.left + (box.right - box.left - size) / 2,
                              box.top + (box.bottom - box.top - size) / 2, 0, 0};
            DrawCaptionIcon(dc, menu->system_menu_of,
                            RECT{square.left, square.top, square.left + size, square.top + size});
            return;
        }
        // Without a menu record or an icon the box gets the drawn system menu sign instead.
        DrawButtonBox(dc, box, false);
        DrawGlyph(dc, box, Glyph::SystemMenu, true, false);
        return;
    }
    if (is_button_picture(item.bitmap)) {
        // Whether a button looks enabled depends on its picture alone; the item's grey flag is not
        // looked at here.
        const bool enabled = item.bitmap != HBMMENU_MBAR_CLOSE_D && item.bitmap != HBMMENU_MBAR_MINIMIZE_D;
        const Glyph glyph = item.bitmap == HBMMENU_MBAR_RESTORE ? Glyph::Restore
                            : (item.bitmap == HBMMENU_MBAR_MINIMIZE || item.bitmap == HBMMENU_MBAR_MINIMIZE_D)
                                ? Glyph::Minimize
                                : Glyph::Close;
        DrawButtonBox(dc, box, false);
        DrawGlyph(dc, box, glyph, enabled, false);
        return;
    }
    BITMAP bm{};
    if (!item.bitmap || !GetObject(item.bitmap, sizeof bm, &bm))
        return;
    // The bitmap belongs to the item, so it is selected out of the temporary context before that
    // is deleted. It is centred vertically and, if taller than the bar, cut by PaintMenuBar's
    // clipping.
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, item.bitmap);
    BitBlt(dc, r.left + kTitlePadding, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight,
           source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}
} // namespace

// Gives one rectangle per item, separators included, so an index here is also the item's index in
// the menu. Painting and hit testing both use it and so agree. The result is empty when the window
// has no menu or its frame has no room for a bar.
std::vector<RECT> LayoutMenuBar(HWND window)
{
    std::vector<RECT> titles;
    MenuRecord* m = FindMenu(GetMenu(window));
    const RECT bar = LayoutFrame(window).menu_bar;
    if (!m || IsRectEmpty(&bar))
        return titles;
    const int height = bar.bottom - bar.top;
    titles.resize(m->items.size());
    // Without an MF_HELP title this stays at the item count, and the right-hand group is empty.
    std::size_t right_from = m->items.size();
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].flags & MF_HELP) {
            right_from = i;
            break;
        }
    int x = bar.left;
    for (std::size_t i = 0; i < right_from; ++i) {
        const int w = title_width(m->items[i], height);
        titles[i] = {x, bar.top, x + w, bar.bottom};
        x += w;
    }
    // In a bar from 0 to 400 with left titles ending at 150 and right ones 60 wide, the right
    // group starts at 340. In a bar only 180 wide it starts at 150 and runs to 210, past the bar's
    // end.
    int right_width = 0;
    for (std::size_t i = right_from; i < m->items.size(); ++i)
        right_width += title_width(m->items[i], height);
    // The right-hand titles never slide over the left-hand ones.
    x = std::max(x, static_cast<int>(bar.right) - right_width);
    for (std::size_t i = right_from; i < m->items.size(); ++i) {
        const int w = title_width(m->items[i], height);
        titles[i] = {x, bar.top, x + w, bar.bottom};
        x += w;
    }
    return titles;
}

void PaintMenuBar(HDC dc, HWND window, const RECT& bar)
{
    // The whole bar is filled first, which also covers the gap between the two groups.
    FillWithSysColour(dc, bar, COLOR_MENU);
    MenuRecord* m = FindMenu(GetMenu(window));
    if (!m)
        return;
    const std::vector<RECT> titles = LayoutMenuBar(window);
    // MenuBarSelection leaves these alone when no loop follows this window's bar, so they must
    // start as "nothing selected".
    int selected = -1;
    bool open = false;
    MenuBarSelection(window, &selected, &open);
    const int saved = SaveDC(dc);
    // The titles may be wider than the bar; the clip keeps them off the rest of the frame, and
    // RestoreDC gives the caller its old clip back.
    IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    for (std::size_t i = 0; i < m->items.size() && i < titles.size(); ++i) {
        const MenuItem& item = m->items[i];
        const RECT& r = titles[i];
        if (item.flags & MF_SEPARATOR)
            continue;
        // Pictures leave the loop here, before the edge, so they never show as selected.
        if (item.flags & MF_BITMAP) {
            draw_picture_title(dc, item, r);
            continue;
        }
        if (static_cast<int>(i) == selected)
            draw_title_edge(dc, r, open);
        RECT text{r.left + kTitlePadding, r.top, r.right, r.bottom};
        // The text moves with the pushed-in edge, one pixel right and down.
        if (static_cast<int>(i) == selected && open)
            OffsetRect(&text, 1, 1);
        // Greyed text is drawn twice, the light copy one pixel right and down and the grey one
        // over it; the other order would cover the grey. Any text after a tab is cut off, and
        // without a tab find gives npos and substr keeps the whole text.
        if (item.flags & (MF_GRAYED | MF_DISABLED)) {
            RECT shadow = text;
            OffsetRect(&shadow, 1, 1);
            DrawFrameText(dc, shadow, item.text.substr(0, item.text.find('\t')).c_str(),
                          GetSysColor(COLOR_BTNHIGHLIGHT), false);
            DrawFrameText(dc, text, item.text.substr(0, item.text.find('\t')).c_str(),
                          GetSysColor(COLOR_GRAYTEXT), false);
        } else {
            DrawFrameText(dc, text, item.text.substr(0, item.text.find('\t')).c_str(),
                          GetSysColor(COLOR_MENUTEXT), false);
        }
    }
    RestoreDC(dc, saved);
}

int MenuBarItemAt(HWND window, POINT screen)
{
    RECT outer{};
    if (!GetWindowRect(window, &outer))
        return -1;
    // Titles are measured from the window's corner, not the client area's: with the window at
    // (100, 50) the screen point (130, 75) becomes (30, 25). PtInRect leaves out the right and
    // bottom edges, so neighbouring titles never both match. The item found may be greyed or a
    // separator; callers must check.
    const POINT p{screen.x - outer.left, screen.y - outer.top};
    const std::vector<RECT> titles = LayoutMenuBar(window);
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (PtInRect(&titles[i], p))
            return static_cast<int>(i);
    return -1;
}

RECT MenuBarItemRectOnScreen(HWND window, int index)
{
    const std::vector<RECT> titles = LayoutMenuBar(window);
    RECT outer{};
    // A bad index or a window that is gone gives an empty rectangle.
    if (index < 0 || index >= static_cast<int>(titles.size()) || !GetWindowRect(window, &outer))
        return {};
    RECT r = titles[static_cast<std::size_t>(index)];
    OffsetRect(&r, outer.left, outer.top);
    return r;
}

RECT MenuBarRectOnScreen(HWND window)
{
    RECT bar = LayoutFrame(window).menu_bar;
    RECT outer{};
    if (IsRectEmpty(&bar) || !GetWindowRect(window, &outer))
        return {};
    OffsetRect(&bar, outer.left, outer.top);
    return bar;
}

} // namespace platform
