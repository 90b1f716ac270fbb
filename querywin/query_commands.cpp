// query_commands.cpp: the command table of a query window (menu bar 305, its
// keys and the window's toolbar) and the program messages of its panels and
// linked tree windows. Commands that change a view option call the option's
// operation (view_commands.cpp), which also updates its part of the menus.
#include "querywin/query_commands.h"

#include "core/proposition.h"
#include "corpus/corpus_description.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "platform/scrollbar.h"
#include "platform/win_messages.h"
#include "query/cquery.h"
#include "querywin/location_caret.h"
#include "querywin/logic_panel.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_menus.h"
#include "querywin/result_rows.h"
#include "querywin/rows_input.h"
#include "querywin/rows_navigation.h"
#include "querywin/unit_selection.h"
#include "querywin/view_commands.h"
#include "shell/button_bar.h"
#include "shell/draw_resources.h"
#include "shell/frame_window.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/toolbar_windows.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Turns the messages that reach a query window and its rows view into operations on the window's
// state. The three handlers return true for a message that is theirs and false to leave it to the
// caller. Logic edits, saving and drops go out through the table of hooks, where an empty entry
// means the command is claimed but has no effect. Browsing builds a query or a location text from
// the current row for a new window or the corpus map. Links with tree windows sit in two slots of
// the state and change by LinkMessage codes.
constexpr int kShowMapCommand = 541;
constexpr int kMapShowRowCommand = 632;
constexpr int kLocationTextEnd = 176;
constexpr int kHotSpotCursor = 113;
constexpr int kSplitCursor = 110;
constexpr UINT kHotSpotTipDelay = 1000;
constexpr COLORREF kControlGrey = RGB(192, 192, 192);

// One table serves all query windows. InstalledQueryWindowHooks gives it out by reference, so an
// entry set there counts from the next message on.
QueryWindowHooks hooks;

// An unchecked downcast: the node must really be a CQUERY. A null node stays null.
CQUERY* Q(ABSTREE* node) { return static_cast<CQUERY*>(node); }

// The panel is tested first because GetFocus can return null, which would otherwise equal a panel
// that does not exist.
bool left_panel_has_focus(const QueryWindowState* state)
{
    return state->logicPanels[0] && GetFocus() == state->logicPanels[0];
}

void logic_command(QueryWindowState* state, int id, LPARAM lparam)
{
    if (hooks.logicCommand)
        hooks.logicCommand(state, id, lparam);
}

// The exclusive or flips one bit and keeps the rest: flags 5 with bit 1 become 4, and the next
// call gives 5 again.
void toggle_text_flag(QueryWindowState* state, int bit) { SetTextOptionFlags(state->textFlags ^ bit, true); }

// Replaces the whole group of syntax bits at once, while the bits of syntaxFocus outside
// SyntaxBits keep their values.
void set_syntax_bits(QueryWindowState* state, int bits)
{
    SetSyntaxFocus((state->syntaxFocus & ~SyntaxBits) | bits);
}

// The window's own link protocol with tree windows (WM_USER + 66).
LRESULT on_link_message(QueryWindowState* state, WPARAM code, LPARAM lparam)
{
    // The lowest bit of a code names the slot, so 0, 100 and 102 work on slot 0 and 1, 101 and 103
    // on slot 1.
    const int slot = static_cast<int>(code & 1);
    auto* other = reinterpret_cast<HWND>(lparam);
    switch (code) {
        case 0:
        case 1:
            // Codes 0 and 1 fill only an empty slot. The handle is stored before the other window
            // is told, since SendMessage runs its handler at once and that may send a message back
            // here.
            if (!state->linkedTreeWindows[slot] && other && IsWindow(other)) {
                state->linkedTreeWindows[slot] = other;
                SendMessage(other, LinkMessage, 100, reinterpret_cast<LPARAM>(state->hwnd));
                UpdateBrowseItems(state);
            }
            return 1;
        case 100:
        // Stores the link without sending code 100 back, so two windows that link each other do
        // not go on answering for ever.
        case 101: LinkTreeWindow(state, slot, other); return 1;
        case 102:
        case 103: UnlinkTreeWindow(state, slot); return 1;
        default: return 0;
    }
}

void on_panel_selection(QueryWindowState* state, WPARAM mode, LPARAM node)
{
    // Only a mode whose low three bits are clear selects: 8 passes, 9 does not. A null node leaves
    // the current element as it was.
    if ((mode & 7) != 0 || !node)
        return;
    state->currentElement = reinterpret_cast<CQUERY*>(node);
    UpdateSelectionColourBit(state);
    UpdateLogicMenu(state);
    UpdateSelectUnitCheck();
}

// The right and bottom edges are outside: a rectangle from 10 to 20 holds 10 to 19, and an empty
// one holds no point.
bool in_rect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void set_cursor_resource(int id) { SetCursor(LoadCursor(AppInstance, MAKEINTRESOURCE(id))); }

// The first area that holds the mouse decides, so the order of the tests is their priority. False
// means no cursor was set, and the caller then lets the default procedure choose one.
bool on_set_cursor(QueryWindowState* state, HWND hwnd, LPARAM lparam)
{
    if (state->isMinimized)
        return false;
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    const bool tips = (DisplayOptions & TooltipsOption) != 0;
    const RECT& bar = state->locationBar;
    // The high word of lparam is the mouse message that caused this one, so a button press over
    // the location text does not bring up the tip. Without tips the text gets no I-beam here
    // either.
    if (state->matchSet && tips && HIWORD(lparam) == WM_MOUSEMOVE && p.y >= bar.top && p.y < bar.bottom &&
        p.x < kLocationTextEnd) {
        ShowQueryWindowTip(hwnd, p.x, p.y);
        SetCursor(LoadCursor(nullptr, IDC_IBEAM));
        return true;
    }
    if (DragCursor) {
        RestoreDragCursor();
        return true;
    }
    if (in_rect(state->revealEditorSpot, p)) {
        if (tips)
            ShowPopupTip(hwnd, false, "Reveal logical query editor", &state->revealEditorSpot, true,
                         kHotSpotTipDelay);
        set_cursor_resource(kHotSpotCursor);
        return true;
    }
    // The band, the splitter and the second spot are tested only while the logic area has a
    // height; with none, their rectangles are ignored.
    if (state->logicHeight) {
        if (in_rect(state->logicBand, p)) {
            set_cursor_resource(kHotSpotCursor);
            return true;
        }
        // This spot counts only while the two panels are not both shown. It shares the cursor of
        // the splitter, but only the spot has a tip.
        const bool onSpot = !state->bothPanels && in_rect(state->revealWindowSpot, p);
        if (in_rect(state->splitter, p) || onSpot) {
            if (onSpot && tips)
                ShowPopupTip(hwnd, false, "Reveal window", &state->revealWindowSpot, true, kHotSpotTipDelay);
            set_cursor_resource(kSplitCursor);
            return true;
        }
    }
    return false;
}

// A thumb position in full: the message carries only its low 16 bits, and
// the rows of a large corpus run past them.
int thumb_position(HWND hwnd, int bar, WPARAM wparam)
{
    const int low = HIWORD(wparam);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    // The full position is taken only when its low word agrees with the message. Row 70000 arrives
    // as 4464; a tracked 70000 has the same low word and is returned whole. On a mismatch or a
    // failed call the short value has to do.
    if (GetScrollInfo(hwnd, bar, &info) && (info.nTrackPos & 0xFFFF) == low)
        return info.nTrackPos;
    return low;
}

} // namespace

void OnQueryWindowActivated(bool active)
{
    HideAllPopups();
    // Mode 4 is the layout for a query window. The layout comes first and the buttons are then
    // matched to the menu, on deactivation too.
    LayoutToolbarByMode(active ? 4 : ToolbarModeNone);
    SyncToolbarWithMenu();
}

QueryWindowHooks& InstalledQueryWindowHooks() { return hooks; }

bool HandleQueryWindowCommand(QueryWindowState* state, HWND hwnd, WPARAM wparam, LPARAM lparam)
{
    const int id = LOWORD(wparam);
    // All thirty ids are claimed whatever the combo box reports, but only a changed selection has
    // an effect. The distance from FirstComboId is the index of the leaf.
    if (id >= FirstComboId && id < FirstComboId + 30) {
        if (HIWORD(wparam) == CBN_SELCHANGE)
            SelectCountingLeaf(id - FirstComboId);
        return true;
    }
    if ((id >= 450 && id <= 461) || (id >= 571 && id <= 581) || (id >= 619 && id <= 621) || id == 470 ||
        id == 471 || id == 584 || id == 632 || id == 600) {
        logic_command(state, id, lparam);
        return true;
    }
    // The ids run in the order of the modes, so 755 gives mode 0 and 757 mode 2. The two ranges
    // below pass the id itself instead.
    if (id >= 755 && id <= 760) {
        SetShowMode(id - 755);
        return true;
    }
    if (id >= 727 && id <= 730) {
        SetFocusLevel(id);
        return true;
    }
    if (id >= 735 && id <= 738) {
        SetExtraCorpusLevel(id);
        return true;
    }
    switch (id) {
        case GoToRowCommand: GoToRow(static_cast<std::int32_t>(lparam)); return true;
        case 499:
        case 751:
            // The rows are invalidated without erasing, so they are painted over in place.
            HighlightCurrentRow();
            if (state->rowsView)
                InvalidateRect(state->rowsView, nullptr, FALSE);
            return true;
        // Posted, so this command has returned before the window starts to close.
        case 519: PostMessage(hwnd, WM_CLOSE, 0, 0); return true;
        case 559: BrowseCorpusMap(state); return true;
        case 560: BrowseContext(state, false); return true;
        case 567: BrowseContext(state, true); return true;
        case 561:
        case 609:
            // The frame carries these out: the same id and lparam are posted on to it, and without
            // a frame the command is still claimed.
            if (FrameWindow)
                PostMessage(FrameWindow, WM_COMMAND, static_cast<WPARAM>(id), lparam);
            return true;
        case 565:
            if (hooks.saveResults)
                hooks.saveResults(state);
            return true;
        case 585: SetLogicPanelMode(LogicPanelMode() + 1); return true;
        case 592:
        case 593:
        case 594: SetLogicPanelMode(id - 592); return true;
        case 675: NextConcordanceMode(); return true;
        case 676: ToggleMatches(); return true;
        case 677: ToggleLogicArea(); return true;
        case 701: ToggleSpeaker(); return true;
        case 702: ToggleSubtext(); return true;
        case 703: ToggleRowHighlight(true); return true;
        case 704: ToggleDividers(); return true;
        case 710: CycleShowMode(); return true;
        // These three flip a single bit each, whereas 724 to 726 set the group outright; 725 sets
        // 6, which is bits 2 and 4 together.
        case 721: SetSyntaxFocus(state->syntaxFocus ^ 1); return true;
        case 722: SetSyntaxFocus(state->syntaxFocus ^ 2); return true;
        case 723: SetSyntaxFocus(state->syntaxFocus ^ 4); return true;
        case 724: set_syntax_bits(state, 0); return true;
        case 725: set_syntax_bits(state, 6); return true;
        case 726: set_syntax_bits(state, 7); return true;
        case 740: SetDefaultScale(); return true;
        case 747: SetScaleClamped(state->scale - 1); return true;
        case 748: SetScaleClamped(state->scale + 1); return true;
        case 752:
            // Tab and Ctrl+I are one accelerator: Tab (Ctrl up) moves the
            // focus forward; Ctrl+I and the menu item toggle ignored text.
            ReadShiftCtrlState();
            // A high word of 1 marks an accelerator, and a menu choice has 0 there. The key state
            // has to be read just before, as the test uses the stored CtrlKeyState.
            if (HIWORD(wparam) == 1 && !(CtrlKeyState & 0x8000))
                CycleFocus(true);
            else
                toggle_text_flag(state, 1);
            return true;
        case 753: toggle_text_flag(state, 2); return true;
        case 754: toggle_text_flag(state, 4); return true;
        case 770: SelectUnitIntoSelection(state->currentUnit, state->currentUnit, SelectToggle); return true;
        case 771: SetShowParseUnit(!state->showParseUnit); return true;
        case 791: CycleFocus(false); return true;
        default: return false;
    }
}

bool HandleQueryWindowExtraMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                   LPARAM lparam, LRESULT* result)
{
    *result = 0;
    // The range spans mouse moves and the left, right and middle buttons. The casts to short keep
    // the sign, so 0xFFFB is -5 for a point left of the window while the mouse is captured.
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) {
        POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        HandleQueryWindowMouse(hwnd, message, wparam, p);
        return true;
    }
    switch (message) {
        case WM_MOVE:
            // The default procedure must still see the move, since it updates the scroll bars of
            // the MDI client.
            OnQueryWindowMoved(POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
            *result = DefMDIChildProc(hwnd, message, wparam, lparam);
            return true;
        case WM_SETCURSOR:
            // An answer of 1 stops further cursor handling; otherwise the default procedure would
            // put its own cursor over the one just set.
            if (!on_set_cursor(state, hwnd, lparam))
                *result = DefMDIChildProc(hwnd, message, wparam, lparam);
            else
                *result = 1;
            return true;
        case WM_TIMER:
            if (state->toolbar)
                ButtonBar::OnTimer(state->toolbar, wparam);
            return true;
        case WM_INITMENUPOPUP:
            HideAllPopups();
            *result = DefMDIChildProc(hwnd, message, wparam, lparam);
            return true;
        case WM_CTLCOLORMSGBOX: *result = reinterpret_cast<LRESULT>(LightGreyBrush); return true;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            // Both are needed: the background colour fills the cells behind the characters, the
            // returned brush the rest of the control.
            SetBkColor(reinterpret_cast<HDC>(wparam), kControlGrey);
            *result = reinterpret_cast<LRESULT>(LightGreyBrush);
            return true;
        case NotifyOwnerMessage:
            if (wparam == DisplayChangedCode)
                for (HWND panel : state->logicPanels)
                    if (panel)
                        PostMessage(panel, NotifyOwnerMessage, PanelNewPictures, 0);
            return true;
        case PanelSelectionMessage: on_panel_selection(state, wparam, lparam); return true;
        case SearchOptionsMessage:
        case ResultFileWrittenMessage:
            // A written result file always repaints the second logic panel, a change of search
            // options only when lparam is 1.
            if ((message == ResultFileWrittenMessage || lparam == 1) && state->logicPanels[1])
                InvalidateRect(state->logicPanels[1], nullptr, FALSE);
            return true;
        case DropMessage:
            // Codes from 99 up belong to the drag protocol and bring no query to take over, so
            // they are just agreed to. Lower ones are the kind of drop, with the payload in
            // lparam.
            if (wparam >= 99)
                *result = 1;
            else if (hooks.acceptDroppedQuery)
                hooks.acceptDroppedQuery(state, static_cast<int>(wparam), lparam, 0);
            return true;
        case HidePopupsMessage: HideAllPopups(); return true;
        case PanelQueryChangedMessage:
        case PanelEditMessage:
        case SelectionChangedMessage:
        case RecordColourMessage:
            if (hooks.logicMessage)
                *result = hooks.logicMessage(state, message, wparam, lparam);
            return true;
        case LinkMessage: *result = on_link_message(state, wparam, lparam); return true;
        // Steps one row from the current one: forward for a non-zero wparam, back for zero.
        case ShowValueMessage: GoToRow(state->currentRow + (wparam ? 1 : -1)); return true;
        default: return false;
    }
}

bool HandleResultsViewInputMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                   LPARAM lparam, LRESULT* result)
{
    *result = 0;
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK && message != WM_MOUSEWHEEL) {
        POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        HandleResultsViewMouse(hwnd, message, wparam, p);
        return true;
    }
    switch (message) {
        case WM_KEYDOWN:
            // Escape stops the searches and then still goes on to the ordinary key handling below.
            if (wparam == VK_ESCAPE)
                StopQuerySearches(state);
            HandleResultsViewInput(static_cast<int>(wparam));
            return true;
        case WM_KEYUP: return true;
        // The position is worked out for each scroll code, although only thumb messages carry one
        // in the high word.
        case WM_VSCROLL: OnRowsVScroll(LOWORD(wparam), thumb_position(hwnd, SB_VERT, wparam)); return true;
        case WM_HSCROLL: OnRowsHScroll(LOWORD(wparam), thumb_position(hwnd, SB_HORZ, wparam)); return true;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: *result = WheelToScroll(hwnd, message, wparam); return true;
        case WM_SETCURSOR:
            if (!SetResultsViewCursor())
                return false;
            *result = 1;
            return true;
        default: return false;
    }
}

void DuplicateQuery(QueryWindowState* state)
{
    if (!state || !state->query || !FrameWindow)
        return;
    CQUERY* element = state->query;
    if (left_panel_has_focus(state) && state->currentElement) {
        // With the focus in the left panel only the current element is copied. A closing bracket
        // steps on to the node after it, if there is one.
        element = state->currentElement;
        if (element->IsClosingBracket() && element->nextSibling)
            element = Q(element->nextSibling);
    }
    // The cast cuts the view options out of the larger state. They are saved before the message
    // goes out, because the frame handles it before SendMessage returns.
    if (DisplayOptions & KeepViewOptionsOption)
        SavedViewOptions = static_cast<const ViewOptions&>(*state);
    // The element still belongs to this window. Sending keeps it in place while the frame works
    // with it; a posted pointer could outlive it.
    SendMessage(FrameWindow, DropMessage, 0, reinterpret_cast<LPARAM>(element));
}

CQUERY* MakeTextCodeQuery(SentencePosition position, int subtext)
{
    const int text = static_cast<int>(TextOfPosition(position));
    if (text < 0 || text >= TotalTexts)
        return nullptr;
    char code[40] = {};
    if (!FormatTextCode(code, sizeof code, text, false) || !code[0])
        return nullptr;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char* c = code; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    int level = 2;
    // A text with one subtext or no known count gets the plain code at level 2. With more, a code
    // AB1 and subtext 2 become AB1:2 at level 3.
    const bool subtexts = TextInfo && TextInfo->subtextCounts && text < TextInfo->textCount &&
                          TextInfo->subtextCounts[text] > 1;
    if (subtexts) {
        const std::size_t used = std::strlen(code);
        std::snprintf(code + used, sizeof code - used, ":%d", subtext);
        level = 3;
    }
    CQUERY* leaf = CQUERY::ConstructLeaf(QueryMapUnit, code, nullptr, level);
    // Set only once the leaf exists, so a failure leaves the earlier value alone.
    if (leaf)
        UnitToShowFirst = position;
    return leaf;
}

void BrowseContext(QueryWindowState* state, bool withQuery)
{
    if (!state || !state->matchSet || state->rowCount == 0)
        return;
    // Without subtext data or a current slot the subtext is 0.
    const int subtext =
        state->slotSubtext && state->currentSlot >= 0 ? state->slotSubtext[state->currentSlot] : 0;
    CQUERY* text = MakeTextCodeQuery(state->currentUnit, subtext);
    if (!text)
        return;
    if (!withQuery) {
        OpenQueryWindow(text, 0);
        return;
    }
    // (T and Q) or T': every sentence of the text, the window's own query
    // counted within it.
    CQUERY* textAgain = CQUERY::CopyConstruct(text);
    // The text leaf is needed twice and a node has one parent, hence the copy. The window's query
    // is copied too, so its own tree stays untouched. Without a query, both and root stay null and
    // no window opens.
    CQUERY* query = state->query ? CQUERY::CopyConstruct(state->query) : nullptr;
    PROPOSITION* both = textAgain && query ? PROPOSITION::GroupPair(text, query, 0) : nullptr;
    PROPOSITION* root = both ? PROPOSITION::GroupPair(both, textAgain, 1) : nullptr;
    if (!root) {
        // Parts that never got a parent are deleted one by one. If only the last grouping failed,
        // text and query already hang under both and go with it, while textAgain is deleted here.
        for (CQUERY* part : {text, textAgain, query})
            if (part && !part->parent)
                CQUERY::Delete(part);
        if (both)
            CQUERY::Delete(Q(both));
        return;
    }
    PROPOSITION::CollapseSingleChildOperators(root);
    OpenQueryWindow(Q(root), 0);
}

void BrowseCorpusMap(QueryWindowState* state)
{
    if (!state || !FrameWindow)
        return;
    // Sent, so the frame has handled the command before the loop below looks for the map among the
    // MDI children.
    SendMessage(FrameWindow, WM_COMMAND, kShowMapCommand, 0);
    const char* location = FormatRowLocation(state, state->currentSlot, false);
    HWND map = nullptr;
    if (MdiClientWindow)
        for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (SendMessage(child, KindQueryMessage, 0, 0) == CorpusMapKind) {
                map = child;
                break;
            }
    if (!map)
        return;
    PostMessage(map, WM_COMMAND, kMapShowRowCommand, 0);
    // The text travels in a buffer of the map's own that lives until it reads it.
    static char shown[32];
    // The copy is needed because the message is read later, and the next FormatRowLocation call
    // overwrites its own static buffer. A second browse before the map reads replaces the text for
    // both messages.
    std::snprintf(shown, sizeof shown, "%s", location);
    PostMessage(map, ShowValueMessage, 0, reinterpret_cast<LPARAM>(shown));
}

// The result lies in a static buffer that the next call overwrites, so a caller that keeps it must
// copy it. A bad slot or missing positions give an empty string.
const char* FormatRowLocation(QueryWindowState* state, int slot, bool withUnit)
{
    static char text[32];
    text[0] = '\0';
    if (!state || slot < 0 || slot >= RowSlotCount || !state->slotPosition)
        return text;
    const SentencePosition unit = state->slotPosition[slot];
    char code[16] = {};
    if (!FormatTextCode(code, sizeof code, static_cast<int>(TextOfPosition(unit)), false))
        code[0] = '\0';
    code[8] = '\0';
    std::size_t used = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%s", code));
    // snprintf returns the length it wanted, not what fitted. Once the text is cut, used reaches
    // the buffer size and later pieces are skipped instead of written past the end.
    auto add = [&](const char* format, auto value) {
        if (used < sizeof text)
            used += static_cast<std::size_t>(std::snprintf(text + used, sizeof text - used, format, value));
    };
    // With the unit, code AB1, sentence 12, subtext 2 and speaker 2 give "AB1 <#12:2:A>"; without
    // it, "AB1:2:A".
    if (withUnit)
        add(" <#%u", static_cast<unsigned>(SentenceOfPosition(unit)));
    add(":%d", state->slotSubtext ? static_cast<int>(static_cast<std::int8_t>(state->slotSubtext[slot])) : 0);
    const int speaker = state->slotSpeaker ? state->slotSpeaker[slot] & SpeakerCodeMask : 0;
    // Code 1 prints a question mark, 2 to 27 print A to Z (63 + 2 is 65) and 28 onwards start at a
    // (69 + 28 is 97). Code 0 adds nothing.
    if (speaker)
        add(":%c", speaker == 1    ? '?'
                   : speaker <= 27 ? static_cast<char>(63 + speaker)
                                   : static_cast<char>(69 + speaker));
    if (withUnit)
        add("%s", ">");
    return text;
}

void LinkTreeWindow(QueryWindowState* state, int slot, HWND tree)
{
    if (!state || slot < 0 || slot > 1 || state->linkedTreeWindows[slot] == tree)
        return;
    HWND older = state->linkedTreeWindows[slot];
    // The slot is emptied before the older window is told, so a message it sends back during the
    // call finds no link to undo. The new window is stored after that.
    state->linkedTreeWindows[slot] = nullptr;
    if (older && IsWindow(older))
        SendMessage(older, LinkMessage, 102, reinterpret_cast<LPARAM>(state->hwnd));
    state->linkedTreeWindows[slot] = tree;
    UpdateBrowseItems(state);
}

void UnlinkTreeWindow(QueryWindowState* state, int slot)
{
    if (!state || slot < 0 || slot > 1)
        return;
    HWND tree = state->linkedTreeWindows[slot];
    // Cleared first for the same reason as in LinkTreeWindow. A window that is already gone is
    // only forgotten, not sent a message.
    state->linkedTreeWindows[slot] = nullptr;
    if (tree && IsWindow(tree))
        SendMessage(tree, LinkMessage, 102, reinterpret_cast<LPARAM>(state->hwnd));
    UpdateBrowseItems(state);
}

void ShowRowInLinkedTreeWindow(QueryWindowState* state, int slot)
{
    // Only the window in slot 0 follows the rows. A negative slot is refused, and the mask below
    // folds a larger one back into the row cache.
    HWND tree = state ? state->linkedTreeWindows[0] : nullptr;
    if (!tree || !IsWindow(tree) || slot < 0)
        return;
    // Sent, not posted: the row's tree lives in the cache only while the rows stay.
    SendMessage(tree, LinkMessage, 104,
                reinterpret_cast<LPARAM>(SlotMatchTree(state, slot & state->slotMask)));
}

void CopyQueryToClipboard(QueryWindowState* state)
{
    if (state && state->query)
        SetClipboardQuery(state->query, true);
}

void AcceptQueryFromClipboard(QueryWindowState* state, CQUERY* held)
{
    // A paste takes the same road as a drop of kind 0, so both end in the one hook.
    if (hooks.acceptDroppedQuery && held)
        hooks.acceptDroppedQuery(state, 0, reinterpret_cast<LPARAM>(held), 0);
}

bool FormatRowTreeLabel(QueryWindowState* state, int slot, char* buffer, std::size_t size)
{
    TreeNode* tree = SlotMatchTree(state, slot);
    // Two bytes are the least that hold a character and its end. The buffer is untouched in this
    // case.
    if (!tree || size < 2)
        return false;
    // Emptied first, so a label that writes nothing is reported as false.
    buffer[0] = '\0';
    tree->LabelText(buffer, size, 500, size - 1, 0);
    return buffer[0] != '\0';
}
