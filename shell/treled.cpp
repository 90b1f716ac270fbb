// treled.cpp: the TrelEd control's window procedure: its messages, typing
// and pasting through the same tests, keys, measuring and wrapping in the
// display fonts, hit tests, scrolling, painting and the caret.
#include "shell/treled.h"

#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/global_memory.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"
#include "shell/display_text.h"
#include "shell/screen_fonts.h"
#include "shell/treled_normalise.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Implements a text edit control whose state is one block per window, made at WM_CREATE and looked
// up for each later message. An edit changes the text buffer first, then the text is normalised,
// laid out into per-character positions, scrolled to the caret and repainted, and the parent hears
// of a changed context. Hit tests, caret moves and painting read only those positions, so a text
// change must be measured before they run. Multi-line controls wrap and scroll vertically;
// single-line ones scroll sideways.
constexpr int kMargin = 2;
constexpr int kToolMargin = 3;
// The caret is kept this far from the right edge of a single-line control.
constexpr int kRightGap = 4;
constexpr LRESULT kDialogCodes = DLGC_WANTARROWS | DLGC_WANTCHARS;

// Drops the lock at once, so callers have nothing to release. The result is null for a window
// without state, as with messages that arrive before WM_CREATE.
TrelEdState* state_of(HWND window)
{
    HLOCAL handle = nullptr;
    auto* s = static_cast<TrelEdState*>(GetWindowObject(window, &handle));
    if (handle)
        LocalUnlock(handle);
    return s;
}

// Holds one entry for each position of the text buffer. It is zeroed because lay_out writes only
// as far as the text and its lines reach, and hit_test reads lineStart[0] even for empty text.
int* new_array()
{
    auto* array = static_cast<int*>(PoolAlloc(TrelEdBufferSize * sizeof(int)));
    if (array)
        std::memset(array, 0, TrelEdBufferSize * sizeof(int));
    return array;
}

// Also takes a half-built state from create_state, whose missing blocks are null. The state itself
// goes last, since it holds the other pointers.
void free_state(TrelEdState* s)
{
    if (!s)
        return;
    FreeBlock(s->text);
    for (int* array : {s->charX, s->charWidth, s->charY, s->lineStart})
        FreeBlock(array);
    FreeBlock(s);
}

// The line height of the display fonts: the tallest of them, so that the
// larger missing-word glyphs of the fallback fit their line too.
int display_line_height()
{
    const DisplayFontMetrics& metrics = DisplayMetrics();
    // The final 1 keeps the height above zero for metrics that are still empty.
    return std::max({metrics.slotHeight[0], metrics.slotHeight[1], metrics.slotHeight[2], 1});
}

// Must run again whenever disabled or toolWindow changes. Stock and system colour brushes are not
// ours to delete, so the old one is simply overwritten.
void set_background(TrelEdState* s)
{
    s->background = s->disabled || s->toolWindow ? static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))
                                                 : GetSysColorBrush(COLOR_WINDOW);
}

TrelEdState* create_state(HWND window)
{
    auto* s = static_cast<TrelEdState*>(PoolAlloc(sizeof(TrelEdState)));
    if (!s)
        return nullptr;
    // Makes every pointer null, so that free_state can run whichever of the allocations below
    // fails.
    std::memset(s, 0, sizeof *s);
    s->text = static_cast<unsigned char*>(PoolAlloc(TrelEdBufferSize));
    s->charX = new_array();
    s->charWidth = new_array();
    s->charY = new_array();
    s->lineStart = new_array();
    if (!s->text || !s->charX || !s->charWidth || !s->charY || !s->lineStart) {
        free_state(s);
        return nullptr;
    }
    std::memset(s->text, 0, TrelEdBufferSize);
    s->limit = TrelEdMostCharacters;
    s->lastContext = -1;
    s->blanksAllowed = 1;
    // Wrapping is decided here once for the life of the control, while the disabled flag is kept
    // up to date later by WM_ENABLE.
    const LONG_PTR style = GetWindowLongPtr(window, GWL_STYLE);
    s->multiLine = (style & ES_MULTILINE) != 0;
    s->disabled = (style & WS_DISABLED) != 0;
    s->window = window;
    s->margin = kMargin;
    s->lineHeight = display_line_height();
    set_background(s);
    RECT client{};
    GetClientRect(window, &client);
    s->clientWidth = client.right;
    s->clientHeight = client.bottom;
    return s;
}

// ---- measuring and wrapping ------------------------------------------------

// Places every character; a multi-line control wraps a line whose next
// character would end past the width, after the line's last blank (or
// before that character when the line has none).
void lay_out(TrelEdState* s)
{
    const DisplayFontMetrics& widths = DisplayMetrics();
    // A client width of 100 with margin 2 leaves 96 pixels for the characters.
    const int room = s->clientWidth - 2 * s->margin;
    int line = 0, x = 0;
    s->lineStart[0] = 0;
    for (int i = 0; i < s->length; ++i) {
        const int w = widths.advance[s->text[i]];
        // A line takes at least one character even when that character is wider than the room;
        // without this test the same character would open new lines endlessly. The last test keeps
        // lineStart within its array.
        if (s->multiLine && x + w > room && i > s->lineStart[line] && line + 1 < TrelEdBufferSize) {
            int start = i;
            for (int k = i - 1; k >= s->lineStart[line]; --k)
                if (s->text[k] == treled::Blank) {
                    start = k + 1;
                    break;
                }
            s->lineStart[++line] = start;
            x = 0;
            // The characters after the blank were already placed on the old line and move to the
            // new one. With room 40 and cells of 10, "ab cd" overflows at d: the line starts again
            // at c, which moves from x 30 to 0, and d lands at 10.
            for (int k = start; k < i; ++k) {
                s->charX[k] = x;
                s->charY[k] = line * s->lineHeight;
                x += s->charWidth[k];
            }
        }
        s->charX[i] = x;
        s->charWidth[i] = w;
        s->charY[i] = line * s->lineHeight;
        x += w;
    }
    // One less than the number of lines, so 0 for empty text and for a single-line control. Loops
    // over the lines therefore run up to and including this value.
    s->extraLines = line;
}

// The clamp lets callers pass a y above the first or below the last line, which Up, Down and the
// page keys do at the ends of the text.
int line_of(const TrelEdState* s, int y)
{
    return std::clamp(y / std::max(1, s->lineHeight), 0, s->extraLines);
}

// The end is exclusive: the start of the next line, or the text length on the last line.
int line_end(const TrelEdState* s, int line)
{
    return line < s->extraLines ? s->lineStart[line + 1] : s->length;
}

// The character position nearest a point of the text: on the point's line,
// the character whose cell holds x, or the one after it when x lies in the
// cell's right half; left of the line its first character, right of it its
// last (the end of the text on the last line).
int hit_test(const TrelEdState* s, int x, int y)
{
    const int line = line_of(s, y);
    const int start = s->lineStart[line], end = line_end(s, line);
    if (start >= end || x < s->charX[start])
        return start;
    // For a cell at x 20 with width 10, x 24 gives the character itself and x 25 the position
    // after it.
    for (int k = start; k < end; ++k)
        if (x < s->charX[k] + s->charWidth[k])
            return x >= s->charX[k] + s->charWidth[k] / 2 ? k + 1 : k;
    // On an inner line the position `end` is already the first one of the next line, so a point
    // past the last cell stays on the last character instead.
    return line < s->extraLines ? end - 1 : end;
}

// The end of the text has no cell of its own, so the caret goes to the right edge of the last
// character, on that character's line.
void place_caret_point(TrelEdState* s)
{
    if (s->caret < s->length) {
        s->caretX = s->charX[s->caret];
        s->caretY = s->charY[s->caret];
    } else if (s->length > 0) {
        s->caretX = s->charX[s->length - 1] + s->charWidth[s->length - 1];
        s->caretY = s->charY[s->length - 1];
    } else {
        s->caretX = s->caretY = 0;
    }
}

void update_scroll_range(TrelEdState* s)
{
    if (!s->multiLine)
        return;
    const int lines_height = s->extraLines * s->lineHeight + s->lineHeight;
    // Ten lines of 16 in a client height of 100 give 160 - 100 - 1 = 59. Text that fits gives 0,
    // and a range from 0 to 0 makes Windows hide the scroll bar.
    s->maxScrollY = std::max(0, lines_height - s->clientHeight - 1);
    s->scrollY = std::clamp(s->scrollY, 0, s->maxScrollY);
    // Showing or hiding the scroll bar resizes the client, which measures again.
    if (s->scrollUpdates > 0)
        return;
    // SetScrollRange can send WM_SIZE from inside the call, which comes back here through measure.
    // The counter stops that inner call before it touches the scroll bar again, while its new
    // limits are still stored.
    ++s->scrollUpdates;
    SetScrollRange(s->window, SB_VERT, 0, s->maxScrollY, FALSE);
    SetScrollPos(s->window, SB_VERT, s->scrollY, TRUE);
    --s->scrollUpdates;
}

// Scrolls so that the caret is in view, and puts the system caret there.
void show_caret_point(TrelEdState* s)
{
    place_caret_point(s);
    const int old_x = s->scrollX, old_y = s->scrollY;
    // Scrolls only as far as needed. A caret line at 96 with height 16 in a client height of 100
    // moves scrollY from 0 to 12.
    if (s->multiLine) {
        if (s->caretY < s->scrollY)
            s->scrollY = s->caretY;
        else if (s->caretY + s->lineHeight > s->scrollY + s->clientHeight)
            s->scrollY = s->caretY + s->lineHeight - s->clientHeight;
        s->scrollY = std::clamp(s->scrollY, 0, s->maxScrollY);
    } else {
        // With a client width of 100 and margin 2 the caret may stand up to 94, so a caretX of 120
        // gives a scrollX of 26.
        const int right = std::max(0, s->clientWidth - kRightGap - s->margin);
        if (s->caretX - s->scrollX < 0)
            s->scrollX = s->caretX;
        else if (s->caretX - s->scrollX > right)
            s->scrollX = s->caretX - right;
        s->scrollX = std::max(0, s->scrollX);
    }
    if (s->scrollX != old_x || s->scrollY != old_y) {
        InvalidateRect(s->window, nullptr, FALSE);
        if (s->multiLine && s->scrollUpdates == 0)
            SetScrollPos(s->window, SB_VERT, s->scrollY, TRUE);
    }
    // The system caret is shared between windows, so it is moved only while this one has the
    // focus. The extra pixel centres a caret that WM_SETFOCUS makes two pixels shorter than the
    // line.
    if (GetFocus() == s->window)
        SetCaretPos(s->margin + s->caretX - s->scrollX, s->caretY - s->scrollY + 1);
}

// The order matters: the scroll range needs the line count from lay_out, and showing the caret
// needs both the new positions and the new maxScrollY.
void measure(TrelEdState* s)
{
    lay_out(s);
    update_scroll_range(s);
    show_caret_point(s);
}

// ---- changes -------------------------------------------------------------

void report_context(TrelEdState* s)
{
    const int context = TrelEdContext(s->text, s->length, s->caret);
    // Typing within one context stays silent, and only a change is reported. The report is posted,
    // so the parent handles it after the current message is done.
    if (context == s->lastContext)
        return;
    s->lastContext = context;
    PostMessage(GetParent(s->window), TrelEdContextReport, static_cast<WPARAM>(context), 0);
}

void normalise(TrelEdState* s)
{
    const int most = std::min(s->limit, TrelEdMostCharacters);
    // The first mode recodes the whole text in place, the second leaves it as it is, and otherwise
    // normalising may change the length and carries the caret along.
    if (s->mode & TrelEdCodeEverything)
        DisplayCodeTrelEdText(s->text, s->length);
    else if (!(s->mode & TrelEdNoNormalising))
        s->length = NormaliseTrelEdText(s->text, s->length, most, &s->caret, s->blanksAllowed != 0);
    // The display coding gets the length by value and returns nothing, so the length is counted
    // again from the terminator and the caret is brought back inside it.
    s->length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(s->text)));
    s->caret = std::clamp(s->caret, 0, s->length);
}

// After an edit: the canonical form, the new places, the picture and the report.
void text_changed(TrelEdState* s)
{
    normalise(s);
    measure(s);
    InvalidateRect(s->window, nullptr, FALSE);
    report_context(s);
}

void caret_moved(TrelEdState* s, int caret)
{
    // Clamping here lets the key handlers pass -1 or one past the end without tests of their own.
    s->caret = std::clamp(caret, 0, s->length);
    show_caret_point(s);
    report_context(s);
}

// The tests a typed character passes: no control characters, a blank only
// where blanks are allowed and not first or doubled, nothing past the limit.
bool insert_typed(TrelEdState* s, unsigned char c)
{
    if (c < 32 || c == 127)
        return false;
    // The test for position 0 must come before the look at the character in front of the caret.
    if (c == treled::Blank && (!s->blanksAllowed || s->caret == 0 || s->text[s->caret - 1] == treled::Blank))
        return false;
    if (s->length >= std::min(s->limit, TrelEdMostCharacters))
        return false;
    // Moves only the tail, and the terminator is written anew below. Putting b into "ac" at caret
    // 1 moves c, leaves the caret at 2 and ends the text at 3. The positions are now stale, so the
    // caller has to normalise and measure.
    std::memmove(s->text + s->caret + 1, s->text + s->caret, static_cast<std::size_t>(s->length - s->caret));
    s->text[s->caret++] = c;
    s->text[++s->length] = 0;
    return true;
}

// Inserts text at the caret, each character through the typing tests; the
// caret ends `back` characters before the end of what went in.
void insert_text(TrelEdState* s, const char* text, int back)
{
    if (!text)
        return;
    bool inserted = false;
    // The compound form tries every character, even after one was refused or accepted. A refused
    // character is skipped and the rest still goes in.
    for (const char* p = text; *p; ++p)
        inserted |= insert_typed(s, static_cast<unsigned char>(*p));
    if (!inserted)
        return;
    // Normalising can move the caret, so the step back is counted afterwards, and measuring waits
    // until the caret is final. Inserting a pair of brackets with `back` 1 leaves the caret
    // between them.
    normalise(s);
    s->caret = std::max(0, s->caret - std::max(0, back));
    measure(s);
    InvalidateRect(s->window, nullptr, FALSE);
    report_context(s);
}

void paste(TrelEdState* s)
{
    if (!OpenClipboard(s->window))
        return;
    // The handle stays the clipboard's property: it is unlocked but not freed, and the text is
    // read before the clipboard closes. Line breaks and tabs in it are dropped by the typing
    // tests.
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            insert_text(s, text, 0);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
}

void delete_at(TrelEdState* s, int at)
{
    if (at < 0 || at >= s->length)
        return;
    // The count includes the terminator: deleting at 1 in "abc" moves two bytes, c and the final
    // zero.
    std::memmove(s->text + at, s->text + at + 1, static_cast<std::size_t>(s->length - at));
    --s->length;
    s->caret = at;
    text_changed(s);
}

// Word starts for Ctrl+Left and Ctrl+Right: after a blank or an opening
// bracket, or before a closing bracket.
bool word_starts_at(const TrelEdState* s, int i)
{
    // Both ends of the text count as word starts, which also keeps the look at i - 1 inside the
    // buffer.
    if (i <= 0 || i >= s->length)
        return true;
    return s->text[i - 1] == treled::Blank || s->text[i - 1] == treled::TagOpen ||
           s->text[i] == treled::TagClose;
}

// A tool-window control tells the active document: Escape posts the command,
// losing the focus sends it with 2.
void tool_command(bool lost_focus)
{
    HWND document = GetActiveMdiChild();
    if (!document)
        return;
    // Sending completes the document's handling before the focus change goes on, while the posted
    // Escape waits until the key has been dealt with.
    if (lost_focus)
        SendMessage(document, WM_COMMAND, TrelEdToolCommand, 2);
    else
        PostMessage(document, WM_COMMAND, TrelEdToolCommand, 0);
}

void key_down(TrelEdState* s, int key)
{
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int line = line_of(s, s->caretY);
    switch (key) {
        case VK_BACK:
            if (s->caret > 0)
                delete_at(s, s->caret - 1);
            return;
        case VK_DELETE: delete_at(s, s->caret); return;
        case VK_LEFT: {
            // The first step is taken without a test, so the caret leaves the word start it stands
            // on. In "ab cd" Ctrl+Left from the end passes 4 and stops at 3, after the blank.
            int to = s->caret - 1;
            while (ctrl && to > 0 && !word_starts_at(s, to))
                --to;
            caret_moved(s, to);
            return;
        }
        case VK_RIGHT: {
            int to = s->caret + 1;
            while (ctrl && to < s->length && !word_starts_at(s, to))
                ++to;
            caret_moved(s, to);
            return;
        }
        case VK_HOME: caret_moved(s, s->multiLine && !ctrl ? s->lineStart[line] : 0); return;
        case VK_END:
            // An x this large lies past every cell, so hit_test gives the end of the text on the
            // last line and the last character on an inner one.
            caret_moved(s, s->multiLine && !ctrl ? hit_test(s, INT_MAX / 2, s->caretY) : s->length);
            return;
        // The column comes from the caret's present x and is not remembered, so passing through a
        // short line moves the caret left for good.
        case VK_UP: caret_moved(s, hit_test(s, s->caretX, s->caretY - s->lineHeight)); return;
        case VK_DOWN: caret_moved(s, hit_test(s, s->caretX, s->caretY + s->lineHeight)); return;
        case VK_PRIOR: caret_moved(s, hit_test(s, s->caretX, s->caretY - s->clientHeight)); return;
        case VK_NEXT: caret_moved(s, hit_test(s, s->caretX, s->caretY + s->clientHeight)); return;
        case VK_ESCAPE:
            if (s->toolWindow)
                tool_command(false);
            return;
        // Paste is taken from the key itself, because WM_CHAR ignores characters while Ctrl is
        // down.
        case 'V':
            if (ctrl)
                paste(s);
            return;
        default: return;
    }
}

void scroll_vertically(TrelEdState* s, int code, int thumb)
{
    if (!s->multiLine)
        return;
    // A page is a whole number of lines and at least one: a client height of 100 with lines of 16
    // gives 6 * 16 = 96.
    const int page = std::max(1, s->clientHeight / std::max(1, s->lineHeight)) * s->lineHeight;
    const int to =
        ComputeScrollPosition(code, thumb, s->scrollY, page, s->lineHeight, s->maxScrollY, 0, true);
    if (to < 0 || to == s->scrollY)
        return;
    s->scrollY = to;
    SetScrollPos(s->window, SB_VERT, s->scrollY, TRUE);
    InvalidateRect(s->window, nullptr, FALSE);
    // Only moves the system caret along with the text. Calling show_caret_point here would scroll
    // straight back to the caret.
    if (GetFocus() == s->window)
        SetCaretPos(s->margin + s->caretX - s->scrollX, s->caretY - s->scrollY + 1);
}

// ---- painting --------------------------------------------------------------

void paint(TrelEdState* s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(s->window, &ps);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    int top = -s->scrollY;
    // Starts above the client area when scrolled, skips lines that lie wholly above it and stops
    // at the first one below it.
    for (int line = 0; line <= s->extraLines && top < s->clientHeight; ++line, top += s->lineHeight) {
        if (top + s->lineHeight <= 0)
            continue;
        const RECT band{0, top, s->clientWidth, top + s->lineHeight};
        FillRect(dc, &band, s->background);
        const int start = s->lineStart[line], end = line_end(s, line);
        if (end > start)
            DrawDisplayText(dc, s->margin - s->scrollX + s->charX[start], top,
                            reinterpret_cast<const char*>(s->text) + start, end - start);
    }
    // WM_ERASEBKGND paints nothing, so the area under the last line must be filled here, or old
    // pixels would stay after the text gets shorter.
    if (top < s->clientHeight) {
        const RECT below{0, std::max(0, top), s->clientWidth, s->clientHeight};
        FillRect(dc, &below, s->background);
    }
    EndPaint(s->window, &ps);
}

// ---- messages --------------------------------------------------------------

LRESULT set_text(TrelEdState* s, WPARAM keep_start, const char* text)
{
    const int most = std::min(s->limit, TrelEdMostCharacters);
    const std::size_t given = text ? std::strlen(text) : 0;
    s->length = static_cast<int>(std::min<std::size_t>(given, static_cast<std::size_t>(most)));
    if (s->length > 0)
        std::memcpy(s->text, text, static_cast<std::size_t>(s->length));
    s->text[s->length] = 0;
    // Normalising reads and adjusts the caret, so it must lie within the new text first. The final
    // place is set after it: the start for a disabled control or when asked for, otherwise the
    // end.
    s->caret = s->length;
    normalise(s);
    s->caret = s->disabled || keep_start ? 0 : s->length;
    // Reset before measuring, so that the scrolling which follows starts from the beginning and
    // goes only as far as the caret needs.
    s->scrollX = s->scrollY = 0;
    measure(s);
    InvalidateRect(s->window, nullptr, FALSE);
    report_context(s);
    return TRUE;
}

LRESULT get_text(const TrelEdState* s, WPARAM size, char* buffer)
{
    // A buffer of no bytes gets nothing, not even a terminator.
    if (!buffer || size == 0)
        return 0;
    // With a size of 10 and a text of 20, nine characters and the terminator are copied and 9 is
    // returned. The size is capped before it is narrowed to int.
    const int copied =
        std::min(s->length, static_cast<int>(std::min<WPARAM>(size - 1, TrelEdMostCharacters)));
    std::memcpy(buffer, s->text, static_cast<std::size_t>(copied));
    buffer[copied] = 0;
    return copied;
}

void limit_text(TrelEdState* s, WPARAM limit, LPARAM mode)
{
    // A limit of 0 keeps the current one. Text already in the control is neither cut nor
    // normalised here; the new limit and mode act from the next change on.
    if (limit != 0)
        s->limit = static_cast<int>(std::min<WPARAM>(limit + 1, TrelEdMostCharacters));
    s->mode = static_cast<int>(mode);
    s->blanksAllowed = (mode & TrelEdBlanksAllowed) != 0;
    s->toolWindow = (mode & TrelEdToolWindow) != 0;
    s->margin = s->toolWindow ? kToolMargin : kMargin;
    set_background(s);
    // The margin may have changed, and with it the room that wrapping works with.
    measure(s);
    InvalidateRect(s->window, nullptr, FALSE);
}

} // namespace

LRESULT TrelEdProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        TrelEdState* s = create_state(window);
        // Returning -1 makes the creation of the window fail. free_state takes the null of a
        // failed create_state as well.
        if (!s || !SetWindowObject(window, s)) {
            free_state(s);
            return -1;
        }
        measure(s);
        return 0;
    }
    TrelEdState* s = state_of(window);
    if (!s)
        return DefWindowProc(window, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            if (GetFocus() == window)
                DestroyCaret();
            // The window lets go of the state before it is freed, so that later messages find none
            // and go to the default procedure.
            ReleaseWindowObject(window);
            free_state(s);
            return 0;
        case WM_SIZE:
            s->clientWidth = LOWORD(lParam);
            s->clientHeight = HIWORD(lParam);
            // A new width changes where the lines wrap, so everything is laid out again and not
            // just repainted.
            measure(s);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(s); return 0;
        case WM_ENABLE:
            s->disabled = wParam == 0;
            set_background(s);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_SETTEXT: return set_text(s, wParam, reinterpret_cast<const char*>(lParam));
        case WM_GETTEXT: return get_text(s, wParam, reinterpret_cast<char*>(lParam));
        case WM_GETTEXTLENGTH: return s->length;
        case EM_REPLACESEL:
            insert_text(s, reinterpret_cast<const char*>(lParam), static_cast<int>(wParam));
            return 0;
        case EM_LIMITTEXT: limit_text(s, wParam, lParam); return 0;
        case TrelEdGetContext: return TrelEdContext(s->text, s->length, s->caret);
        // Hands out the control's own buffer, not a copy; it is freed when the window is
        // destroyed.
        case TrelEdGetBuffer: return reinterpret_cast<LRESULT>(s->text);
        case WM_GETDLGCODE: return kDialogCodes;
        case WM_CHAR: {
            if (GetKeyState(VK_CONTROL) < 0)
                return 0;
            // The low word counts the repeats of a held key. All of them go in before text_changed
            // runs once for the whole lot.
            const int repeat = std::max(1, static_cast<int>(LOWORD(lParam)));
            bool inserted = false;
            for (int i = 0; i < repeat; ++i)
                inserted |= insert_typed(s, static_cast<unsigned char>(wParam));
            if (inserted)
                text_changed(s);
            return 0;
        }
        case WM_KEYDOWN: key_down(s, static_cast<int>(wParam)); return 0;
        case WM_LBUTTONDOWN: {
            // The casts to short keep coordinates left of or above the client area negative.
            const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
            // Taking the focus creates the system caret, so it exists by the time caret_moved puts
            // it at the clicked place.
            SetFocus(window);
            caret_moved(s, hit_test(s, x - s->margin + s->scrollX, y + s->scrollY));
            return 0;
        }
        case WM_SETFOCUS:
            // The caret has to exist before show_caret_point can position it, and it is made
            // visible only once it stands in the right place.
            CreateCaret(window, nullptr, 1, std::max(1, s->lineHeight - 2));
            show_caret_point(s);
            ShowCaret(window);
            return 0;
        case WM_KILLFOCUS:
            HideCaret(window);
            DestroyCaret();
            // Comes last, after the caret is gone, and nothing here reads the state once the
            // document has been told.
            if (s->toolWindow)
                tool_command(true);
            return 0;
        case WM_VSCROLL: scroll_vertically(s, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: return WheelToScroll(window, message, wParam);
        default: return DefWindowProc(window, message, wParam, lParam);
    }
}
