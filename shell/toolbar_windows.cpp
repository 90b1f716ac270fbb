// toolbar_windows.cpp: the main command bar and the toolbar window, their
// controls, their layout by the active document's mode, and the main bar's
// buttons kept in line with the frame's menu.
#include "shell/toolbar_windows.h"

#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/menus.h"
#include "query/search_job.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/draw_resources.h"
#include "shell/draw_routines.h"
#include "shell/owner_draw_items.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/window_classes.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <cstring>

// Runs two bar windows: one procedure for the main command bar, one for the toolbar window with
// its six controls. Creating either window builds its button bar and publishes it in a global,
// which painting and sizing then read. A selected list entry or Enter in a find field reaches the
// toolbar window as WM_COMMAND and goes on from there to the active document window. The controls
// are made hidden, and LayoutToolbarByMode decides which of them show. The find fields are
// subclassed after they exist and get their own procedures back before their handles are cleared.
HWND ToolbarControls[ToolbarControlCount] = {};

// The row order must match ToolbarControlIndex, because CreateToolbarChildren stores the control
// of row i at index i. The ids carry meaning too: CreateToolbarControl picks font and text
// treatment by comparing them with FindNodeId and FindPrefixId. For the combo boxes the height of
// 140 includes the dropped list.
const ToolbarControlDescriptor ToolbarDescriptors[ToolbarControlCount] = {
    {"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS, NodeComboId, 83, -1, 159,
     140, "Select node"},
    {"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_AUTOHSCROLL, VariableComboId, 102, -1, 133, 140,
     "Select variable"},
    {TextEntryClass, 0, FindElementId, 237, 3, 80, 14, "Find element"},
    {TextEntryClass, 0, FindNodeId, 186, 3, 37, 14, "Find node"},
    {"STATIC", SS_CENTER, FindPrefixId, 172, 3, 11, 14, "+<"},
    {"STATIC", SS_CENTER, FindSuffixId, 226, 3, 5, 14, ">"},
};

namespace {

// The main command bar: strip 211 with ground 210, buttons 50 x 60, 12 faces a row.
constexpr int kMainStrip = 211;
constexpr int kMainExtra = 210;
constexpr int kMainFacesPerRow = 12;
constexpr int kMainButtonHeight = 60;
constexpr int kMainBevel = 4;
// The toolbar window's bar: strip 202 (203 large), ground 200 (201), masks
// 212 (213) so that a colour chooser there shows its colour; 122 faces a row.
constexpr int kToolStrip = 202;
constexpr int kToolStripLarge = 203;
constexpr int kToolExtra = 200;
constexpr int kToolExtraLarge = 201;
constexpr int kToolMask = 212;
constexpr int kToolMaskLarge = 213;
constexpr int kToolFacesPerRow = 122;
constexpr int kToolBevel = 2;
// The small shared bar: strip 204 with mask 205, buttons 17 x 17, 32 faces a row.
constexpr int kSmallStrip = 204;
constexpr int kSmallMask = 205;
constexpr int kSmallFacesPerRow = 32;
constexpr int kSmallBevel = 2;
// Items of the toolbar's lists.
constexpr int kListItemHeight = 15;
constexpr int kSearchCaption = 5206;

// The find fields' own procedures.
WNDPROC g_field_procs[2] = {};

// LineTo leaves out its end point, so drawing to client.right still colours the last column,
// client.right - 1. The old pen goes back because the DC belongs to the caller.
void black_bottom_line(HWND window, HDC dc)
{
    RECT client{};
    GetClientRect(window, &client);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 0, client.bottom - 1, nullptr);
    LineTo(dc, client.right, client.bottom - 1);
    SelectObject(dc, old);
}

// The pool hands out raw memory, so Clear must run before another ButtonBar routine sees the
// block. Null means that the pool had none, and the callers then leave their global unset.
ButtonBar* new_bar()
{
    auto* bar = static_cast<ButtonBar*>(PoolAlloc(sizeof(ButtonBar)));
    if (bar)
        ButtonBar::Clear(bar);
    return bar;
}

// ---- the main command bar ----

void main_bar_created(HWND window)
{
    ButtonBar* bar = new_bar();
    if (!bar)
        return;
    // The window's parent is passed here as the third argument, where both bars of the toolbar
    // window pass null.
    ButtonBar::Create(bar, window, GetParent(window), kMainStrip, kMainExtra, 0, MainButtonWidth,
                      kMainButtonHeight, kMainFacesPerRow, kMainBevel, 1.0);
    MainCommandButtonBar = bar;
    ButtonBar::SetButtons(bar, ButtonSets[MainButtonSet].records, ButtonSets[MainButtonSet].count);
    if (SearchJobPointer) {
        // Made while a search runs: the bar shows it from here on.
        SetSearchButtonState(false);
        ButtonBar::SetStatusCaptionFromResource(bar, kSearchCaption);
    }
}

void main_bar_destroyed()
{
    DeleteButtonBar(MainCommandButtonBar);
    // WM_SIZE, WM_PAINT and SyncToolbarWithMenu test this global, so it must not keep pointing at
    // the deleted bar.
    MainCommandButtonBar = nullptr;
}

// BeginPaint and EndPaint run even without a bar, since an update region left unvalidated would
// bring WM_PAINT again and again. The find field frames lie on the toolbar around the controls, so
// the toolbar has to draw them.
void paint_bar(HWND window, ButtonBar* bar, bool fields)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    black_bottom_line(window, dc);
    if (bar)
        ButtonBar::Paint(bar, dc);
    if (fields) {
        DrawEditFieldFrame(dc, window, ToolbarControls[FindElementControl]);
        DrawEditFieldFrame(dc, window, ToolbarControls[FindNodeControl]);
    }
    EndPaint(window, &ps);
}

// ---- the toolbar window ----

LRESULT draw_item(const DRAWITEMSTRUCT* item)
{
    if (!item)
        return FALSE;
    // The node list gets its ground and clipping from the Begin and End pair here, while the
    // variable list leaves the whole item to its own routine. EndOwnerDrawItem runs only after
    // BeginOwnerDrawItem has returned true, and takes the clip region that call filled in.
    if (item->CtlID == NodeComboId) {
        HRGN clip = nullptr;
        if (BeginOwnerDrawItem(item->itemAction, item->hDC, &item->rcItem, item->itemState, &clip,
                               LightGreyBrush ? LightGreyBrush
                                              : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)))) {
            // An item number of -1 stands for an empty list or selection field: the ground is
            // drawn, but there is no item to put on it.
            if (item->itemID != static_cast<UINT>(-1))
                DrawNodeComboItem(item);
            EndOwnerDrawItem(item->hDC, clip);
        }
    } else if (item->CtlID == VariableComboId) {
        DrawComboQueryItem(item);
    }
    return TRUE;
}

// The system paints the control's ground with the returned brush and does not delete it, so the
// shared brush can be handed out each time. The text background is set to the same light grey so
// that no boxes show behind the letters.
LRESULT control_colour(HDC dc)
{
    SetTextColor(dc, RGB(128, 128, 128));
    SetBkColor(dc, RGB(192, 192, 192));
    return reinterpret_cast<LRESULT>(LightGreyBrush ? LightGreyBrush : GetStockObject(LTGRAY_BRUSH));
}

// WM_DESTROY reaches a parent while its children still exist, so the field handles are still good
// here. The button bars are not touched; DestroyToolbarButtonBars frees those.
void tool_bar_destroyed()
{
    // The find fields are destroyed after their bar: they get their own
    // procedures back first, so that their own end frees their state.
    for (int i = 0; i < 2; ++i)
        if (HWND field = ToolbarControls[FindElementControl + i]; field && g_field_procs[i])
            SetWindowLongPtr(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_field_procs[i]));
    // Cleared only after the loop above has used the handles. From here on LayoutToolbarByMode
    // skips the controls and ToolbarControlTipText finds none.
    for (HWND& control : ToolbarControls)
        control = nullptr;
    g_field_procs[0] = g_field_procs[1] = nullptr;
}

} // namespace

LRESULT VN3MTBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: main_bar_created(window); return 0;
        case WM_DESTROY: main_bar_destroyed(); return 0;
        case WM_SIZE:
            // The buttons take their enabled state from the menu before the repaint asked for
            // below, so that one paint shows both the new width and the new states.
            SyncToolbarWithMenu();
            if (MainCommandButtonBar)
                ButtonBar::SetPosition(MainCommandButtonBar, 0, 0, LOWORD(lparam));
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_PAINT: paint_bar(window, MainCommandButtonBar, false); return 0;
        // Claims the background as erased, which saves a flicker before WM_PAINT draws.
        case WM_ERASEBKGND: return 1;
        case WM_TIMER:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: return ButtonBar::OnMessage(MainCommandButtonBar, message, wparam, lparam);
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

LRESULT VN3TBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: CreateToolbarChildren(window); return 0;
        case WM_DESTROY: tool_bar_destroyed(); return 0;
        case WM_MOVE:
            // A dropped list is a popup window of its own and does not travel with its combo box,
            // so both lists are seen to when the toolbar moves.
            RedropComboList(ToolbarControls[NodeComboControl]);
            RedropComboList(ToolbarControls[VariableComboControl]);
            return 0;
        case WM_PAINT: paint_bar(window, ToolbarButtonBar, true); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            // The high word names the mouse message behind WM_SETCURSOR, so only movement asks for
            // a tip, not a click. Child controls pass this message up to their parent first, which
            // is why the window under the pointer is looked up. The break lets the default
            // procedure still set the cursor.
            if (HIWORD(lparam) == WM_MOUSEMOVE && (DisplayOptions & ButtonTipsOption)) {
                POINT p{};
                GetCursorPos(&p);
                ShowPopupTip(WindowFromPoint(p), false, nullptr, nullptr, true, ButtonTipDelay);
            }
            break;
        case WM_DRAWITEM: return draw_item(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
        case WM_MEASUREITEM:
            // A combo box asks for this while it is being created, before its handle is in
            // ToolbarControls, so the answer must not depend on that array. With WideScreen set
            // the selection field gets 15 + 1 = 16 and the list items 15.
            if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)) {
                // The selection field stands one pixel taller with large buttons.
                item->itemHeight =
                    kListItemHeight + (item->itemID == static_cast<UINT>(-1) && WideScreen ? 1 : 0);
                return TRUE;
            }
            return FALSE;
        case WM_COMMAND: {
            const WORD id = LOWORD(wparam), code = HIWORD(wparam);
            const bool list = (id == NodeComboId || id == VariableComboId) && code == CBN_SELCHANGE;
            // Other notifications, such as a list dropping down or a field gaining the focus, end
            // here. The parameters go on unchanged, so the document gets the control's id, the
            // code and the control's handle.
            if (list || code == FindFieldEnter)
                if (HWND active = GetActiveMdiChild())
                    SendMessage(active, WM_COMMAND, wparam, lparam);
            return 0;
        }
        case WM_TIMER:
        case WM_MOUSEMOVE: return ButtonBar::OnMessage(ToolbarButtonBar, message, wparam, lparam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (ButtonBar* bar = ToolbarButtonBar)
                ButtonBar::SendCommand(
                    bar, ButtonBar::Click(bar, GET_X_LPARAM(lparam), message == WM_LBUTTONDOWN), false);
            return 0;
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC: return control_colour(reinterpret_cast<HDC>(wparam));
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

// Only x and width are scaled; the height stays and y moves down by 2 for a scale above 1. At a
// scale of 1.5 the "Find element" field would stand at x 355 (237 * 1.5, cut), y 5, with width 120
// and height 14.
HWND CreateToolbarControl(const ToolbarControlDescriptor& d, HWND parent, double scale)
{
    const int x = static_cast<int>(d.x * scale);
    const int width = static_cast<int>(d.width * scale);
    int y = d.y + (scale > 1.0 ? 2 : 0);
    char text[17] = {};
    // At most 16 characters are copied into the zeroed 17 bytes, so the text stays terminated. The
    // longest descriptor text, "Select variable", has 15.
    std::strncpy(text, d.text, sizeof text - 1);
    // Only the two signs, ids 27 and 28, get here. With the private font their codes move to the
    // upper half, '+' from 0x2B to 0xAB and '<' from 0x3C to 0xBC; otherwise they stay plain and
    // shift by DisplayFontOffset.
    if (d.id >= FindPrefixId) {
        if (PrivateFontPresent) {
            for (char* p = text; *p; ++p)
                if (static_cast<unsigned char>(*p) > 31)
                    *p = static_cast<char>(static_cast<unsigned char>(*p) | 0x80);
        } else {
            y += DisplayFontOffset;
        }
    }
    // Without WS_VISIBLE the control stays hidden until LayoutToolbarByMode shows it. For a child
    // window the menu argument carries the control id.
    HWND control = CreateWindow(d.className, text, WS_CHILD | d.style, x, y, width, d.height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)), AppInstance, nullptr);
    if (control) {
        // Ids 9, 10 and 25 take font 1; ids 26 to 28, the node field and its two signs, take font
        // 0.
        HFONT font = DisplayFonts[d.id < FindNodeId ? 1 : 0];
        if (font)
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    return control;
}

void CreateToolbarChildren(HWND window)
{
    const double scale = ToolbarButtonScale();
    const bool large = scale > 1.0;
    for (int i = 0; i < ToolbarControlCount; ++i)
        ToolbarControls[i] = CreateToolbarControl(ToolbarDescriptors[i], window, scale);
    // Frees the bars of an earlier call before new ones replace them. It also leaves both globals
    // null, which is what they remain if new_bar fails below.
    DestroyToolbarButtonBars();
    if (ButtonBar* bar = new_bar()) {
        ButtonBar::Create(bar, window, nullptr, large ? kToolStripLarge : kToolStrip,
                          large ? kToolExtraLarge : kToolExtra, large ? kToolMaskLarge : kToolMask,
                          ToolbarButtonWidth, ToolbarButtonWidth, kToolFacesPerRow, kToolBevel, scale);
        ToolbarButtonBar = bar;
        ButtonBar::SetTitleText(bar);
    }
    // Relies on FindNodeControl following FindElementControl directly in the enum. The procedure
    // that SetWindowLongPtr returns is kept both for passing messages on and for restoring it when
    // the toolbar goes.
    for (int i = 0; i < 2; ++i) {
        HWND field = ToolbarControls[FindElementControl + i];
        if (field)
            g_field_procs[i] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ToolbarEditSubclassProc)));
    }
    if (ButtonBar* small = new_bar()) {
        ButtonBar::Create(small, window, nullptr, kSmallStrip, 0, kSmallMask, LogicButtonWidth,
                          LogicButtonWidth, kSmallFacesPerRow, kSmallBevel, 1.0);
        SmallSharedBar = small;
    }
}

void DestroyToolbarButtonBars()
{
    DeleteButtonBar(ToolbarButtonBar);
    ToolbarButtonBar = nullptr;
    DeleteButtonBar(SmallSharedBar);
    SmallSharedBar = nullptr;
}

int ToolbarWindowHeight(HWND toolbar)
{
    (void)toolbar;
    // The extra pixel is the black line that paint_bar draws at the bottom. Before
    // CreateToolbarChildren has made the bar the height is 0, so ask for it afterwards.
    return ToolbarButtonBar ? ToolbarButtonBar->buttonHeight + 1 : 0;
}

bool ToolbarWindowsAvailable()
{
    return WindowClassHasProcedure(ToolbarClass) && WindowClassHasProcedure(MainBarClass);
}

// Nothing is marked as shown at first; the mode marks its controls, and the last loop applies the
// marks to all six. A mode without a branch here, such as -1 or 4, therefore hides them all.
void LayoutToolbarByMode(int mode)
{
    const double scale = ToolbarButtonScale();
    bool show[ToolbarControlCount] = {};
    auto place = [&](int index, int x, int width) {
        HWND control = ToolbarControls[index];
        if (!control)
            return;
        // Window rectangles are in screen coordinates and MoveWindow wants the parent's client
        // area, hence the conversion. Reusing the present y keeps the shift that creation gave the
        // control.
        RECT r{};
        GetWindowRect(control, &r);
        POINT top_left{r.left, r.top};
        ScreenToClient(GetParent(control), &top_left);
        MoveWindow(control, static_cast<int>(x * scale), top_left.y, static_cast<int>(width * scale),
                   r.bottom - r.top, FALSE);
        show[index] = true;
    };
    if (mode >= 5 && mode <= 8) {
        // Indexed by mode - 5: mode 6 puts the element field at 433 with width 76 and the variable
        // list at 62 with width 133, all before scaling.
        const int xs[4] = {260, 433, 131, WideScreen ? 110 : 111};
        place(FindElementControl, xs[mode - 5], mode == 7 ? 39 : 76);
        if (mode == 7) {
            // These three keep their places from creation. At scale 1 the element field ends at
            // 131 + 39 = 170, and the sign at 172, the node field at 186 and the sign at 226
            // follow it in a row.
            show[FindNodeControl] = show[FindPrefixControl] = show[FindSuffixControl] = true;
        }
        if (mode == 5 || mode == 6)
            place(VariableComboControl, mode == 5 ? 102 : 62, 133);
    } else if (mode == 1) {
        show[NodeComboControl] = true;
    }
    // SW_SHOWNA shows a control without activating it, so the document keeps the focus.
    for (int i = 0; i < ToolbarControlCount; ++i)
        if (ToolbarControls[i])
            ShowWindow(ToolbarControls[i], show[i] ? SW_SHOWNA : SW_HIDE);
    // The frames around the find fields are drawn on the toolbar itself, so it must be painted
    // again when fields move, show or hide.
    if (ToolbarButtonBar && ToolbarButtonBar->owner)
        InvalidateRect(ToolbarButtonBar->owner, nullptr, FALSE);
}

void SyncToolbarWithMenu()
{
    ButtonBar* bar = MainCommandButtonBar;
    if (!bar)
        return;
    HMENU menu = FrameWindow ? GetMenu(FrameWindow) : nullptr;
    for (int i = 0; i < bar->count; ++i) {
        const ButtonRecord& r = bar->buttons[i];
        // GetMenuState returns -1 for a command the menu does not have. That disables the button,
        // and so does a frame without a menu.
        const UINT state =
            menu ? GetMenuState(menu, static_cast<UINT>(r.command), MF_BYCOMMAND) : static_cast<UINT>(-1);
        const bool enable = state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
        ButtonBar::EnableButton(bar, r.face, enable);
    }
}

LRESULT ToolbarEditSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Every window other than the node field counts as the element field, so only these two may be
    // given this procedure.
    const int index = window == ToolbarControls[FindNodeControl] ? 1 : 0;
    WNDPROC own = g_field_procs[index];
    if (message == WM_KEYDOWN) {
        const int key = static_cast<int>(wparam);
        if (key == VK_RETURN) {
            const int id = GetDlgCtrlID(window);
            SendMessage(GetParent(window), WM_COMMAND, MAKEWPARAM(id, FindFieldEnter),
                        reinterpret_cast<LPARAM>(window));
            return 0;
        }
        const bool always =
            key == VK_TAB || key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
        const bool with_ctrl = (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) &&
                               (GetKeyState(VK_CONTROL) & 0x8000);
        // Home, End, Left and Right edit the field unless Ctrl is down; the keys of the first
        // group always leave it. They are swallowed even when there is no active document.
        if (always || with_ctrl) {
            if (HWND active = GetActiveMdiChild())
                SendMessage(active, WM_KEYDOWN, wparam, lparam);
            return 0;
        }
    }
    // The characters of the keys handled above are not typed into the field.
    if (message == WM_CHAR && (wparam == '\r' || wparam == '\t'))
        return 0;
    return own ? CallWindowProc(own, window, message, wparam, lparam)
               : DefWindowProc(window, message, wparam, lparam);
}

void DrawEditFieldFrame(HDC dc, HWND toolbar, HWND field)
{
    if (!field || !IsWindowVisible(field))
        return;
    RECT r{};
    GetWindowRect(field, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(toolbar, &a);
    ScreenToClient(toolbar, &b);
    // Draw3DEdge takes its rectangle from the shared ScratchRect, so it has to be set right before
    // the call. A field from (237, 3) to (317, 17) gets an edge from (235, 1) to (319, 19).
    ScratchRect = RECT{a.x - 2, a.y - 2, b.x + 2, b.y + 2};
    Draw3DEdge(dc);
}

const char* ToolbarControlTipText(HWND window)
{
    // Controls that were not created are null in the array, so a null window would otherwise match
    // one of them and get its text.
    if (!window)
        return nullptr;
    for (int i = 0; i < ToolbarControlCount; ++i)
        if (ToolbarControls[i] == window)
            return ToolbarDescriptors[i].text;
    return nullptr;
}
