// edit_control.cpp: the "Edit" class: a single line of text (scrolled
// sideways with ES_AUTOHSCROLL, else held to the width of the control) or
// many lines (broken at CR LF and, without ES_AUTOHSCROLL, wrapped at
// blanks; scrolled with ES_AUTOVSCROLL and the vertical bar). Typing,
// the caret keys, the mouse, the clipboard keys and the EM_ messages change
// the text and the selection; the parent hears EN_UPDATE and EN_CHANGE,
// EN_MAXTEXT when text was refused, and EN_SETFOCUS and EN_KILLFOCUS.
//
// Positions are byte offsets into the text (Windows-1252, one byte a
// character); the selection runs from the anchor to the caret.
#include "platform/controls.h"

#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/global_memory.h"
#include "platform/scrollbar.h"
#include "platform/sys_colours.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {
// Keeps the whole state of an edit field in one heap object, whose pointer sits in the window's
// extra bytes from WM_NCCREATE to WM_NCDESTROY. Messages enter at EditProc; typing, pasting and
// deleting go through user_replace and replace_selection to changed_view, which rebuilds the line
// table, clamps the selection, scrolls to the caret and asks for a repaint. Painting, hit testing
// and caret placement read that table, so it must match the text before they run. Notifications
// run the parent's code, which may destroy the control, so the state is looked up again before it
// is used after one.
constexpr int kMargin = 1;
// Holds until EM_LIMITTEXT sets another limit.
constexpr int kDefaultLimit = 30000;
// Fits in an int, as the limit is kept in one. EM_LIMITTEXT with 0 selects it, and larger requests
// are cut to it.
constexpr int kLargestLimit = 0x7FFFFFFE;

// One row of the layout. For "ab", CR LF, "cd" the rows are {0, 2} and {4, 2}: the bytes of the
// break belong to no row. Wrapped rows follow each other without a gap.
struct Line {
    int start = 0;  // first byte
    int length = 0; // bytes shown (without the line break)
};

// Caret and anchor stay within 0 and the text's size, and the line table has at least one row once
// lay_out has run; the helpers index it without checking.
struct EditState {
    HFONT font = nullptr;
    std::string text;
    int caret = 0;
    // The end of the selection that stays put while the caret moves. It may lie on either side of
    // the caret, so users take the smaller and the larger of the two; equal values mean no
    // selection.
    int anchor = 0;
    int limit = kDefaultLimit;
    int first_char = 0; // single line: the first byte shown
    int first_line = 0; // multi-line: the first line shown
    // Set by replace_selection, cleared by WM_SETTEXT, and read and written by the program through
    // EM_GETMODIFY and EM_SETMODIFY.
    bool modified = false;
    bool focused = false;
    // True while a drag with the left button extends the selection.
    bool selecting = false;
    // Advance width of each byte value in the current font, filled by measure_font. Layout and hit
    // testing use it and need no device context.
    std::array<int, 256> widths{};
    // Never below 1 after measure_font, because rows are found by dividing by it.
    int line_height = 13;
    std::vector<Line> lines; // multi-line layout
    bool formatSet = false;  // EM_SETRECT gave the formatting rectangle
    RECT format{};
};

// Gives nullptr once WM_NCDESTROY has cleared the slot, which is how callers notice that a
// notification destroyed the control.
EditState* state_of(HWND window) { return reinterpret_cast<EditState*>(GetWindowLongPtr(window, 0)); }
DWORD style_of(HWND window) { return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)); }
bool multiline(HWND window) { return (style_of(window) & ES_MULTILINE) != 0; }
bool read_only(HWND window) { return (style_of(window) & ES_READONLY) != 0; }

// Must run again whenever the font changes, and before lay_out, which wraps by these widths. A
// memory device context is enough, so it works before the window has its state.
void measure_font(EditState& s)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, ControlFont(s.font));
    GetCharWidth32(dc, 0, 255, s.widths.data());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    s.line_height = std::max<int>(1, tm.tmHeight);
    DeleteDC(dc);
}

// Bytes are read as unsigned, so characters from 0x80 up index the upper half of the table instead
// of a negative place.
int width_of(const EditState& s, std::string_view text)
{
    int w = 0;
    for (unsigned char c : text)
        w += s.widths[c];
    return w;
}

// A rectangle set by the program is used as it stands. Otherwise it is the client area less a
// pixel on each side: a client 100 wide gives 1 to 99, so 98 pixels of room. The right edge never
// falls left of the left one.
RECT text_area(HWND window)
{
    if (const EditState* s = state_of(window); s && s->formatSet)
        return s->format;
    RECT r{};
    GetClientRect(window, &r);
    r.left += kMargin;
    r.right = std::max(r.left, r.right - kMargin);
    return r;
}

// Breaks the text into lines: at CR LF, and at blanks where a line would be
// wider than the control (unless it scrolls sideways).
void lay_out(HWND window, EditState& s)
{
    s.lines.clear();
    // A single line gets one row over the whole text, so the other functions can use the table
    // without a case of their own.
    if (!multiline(window)) {
        s.lines.push_back({0, static_cast<int>(s.text.size())});
        return;
    }
    const bool wrap = !(style_of(window) & ES_AUTOHSCROLL);
    const RECT area = text_area(window);
    const int room = std::max<int>(1, area.right - area.left);
    const int n = static_cast<int>(s.text.size());
    int start = 0;
    while (true) {
        int end = start;
        while (end < n && s.text[static_cast<std::size_t>(end)] != '\r' &&
               s.text[static_cast<std::size_t>(end)] != '\n')
            ++end;
        // [start, end) is one hard line; wrap it.
        int from = start;
        // The body runs at least once, so an empty line between two breaks still gets its row.
        do {
            int cut = end;
            if (wrap) {
                int w = 0, last_blank = -1;
                for (int i = from; i < end; ++i) {
                    w += s.widths[static_cast<unsigned char>(s.text[static_cast<std::size_t>(i)])];
                    if (s.text[static_cast<std::size_t>(i)] == ' ')
                        last_blank = i;
                    // The first character of a row is accepted whatever its width, so every row
                    // takes at least one byte and the loop ends.
                    if (w > room && i > from) {
                        // The blank stays at the end of the upper row. With 6-pixel characters and
                        // a room of 30, "one two" overflows at "w" and gives the rows {0, 4} and
                        // {4, 3}. A word without a blank is cut at the character that overflowed.
                        cut = last_blank >= from ? last_blank + 1 : i;
                        break;
                    }
                }
            }
            s.lines.push_back({from, cut - from});
            from = cut;
        } while (from < end);
        if (end >= n)
            break;
        // Skip the line break (CR LF, or a lone CR or LF).
        start = end + ((s.text[static_cast<std::size_t>(end)] == '\r' && end + 1 < n &&
                        s.text[static_cast<std::size_t>(end) + 1] == '\n')
                           ? 2
                           : 1);
        // Text that ends in a break gets an empty last row, where the caret can stand. "ab" with
        // CR LF gives {0, 2} and {4, 0}.
        if (start >= n) {
            s.lines.push_back({start, 0});
            break;
        }
    }
    if (s.lines.empty())
        s.lines.push_back({0, 0});
}

// Searches from the end for the last row that starts at or before the position. A position where
// two wrapped rows meet therefore belongs to the lower one, and one inside a CR LF to the row
// before it.
int line_of(const EditState& s, int position)
{
    for (int i = static_cast<int>(s.lines.size()) - 1; i >= 0; --i)
        if (s.lines[static_cast<std::size_t>(i)].start <= position)
            return i;
    return 0;
}

// Counts whole rows only, and at least one: a client height of 40 with rows of 13 gives 3.
int visible_lines(HWND window, const EditState& s)
{
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.bottom) / s.line_height);
}

// Where the text of a line starts on the screen (the single line is centred
// in the control's height).
POINT line_origin(HWND window, const EditState& s, int line)
{
    // For a single line the origin is where byte 0 would be, so it moves left of the control once
    // first_char is above 0. Callers can then add widths from the start of the text without
    // knowing about scrolling.
    const RECT area = text_area(window);
    if (!multiline(window)) {
        RECT client{};
        GetClientRect(window, &client);
        const int top = std::max(0, static_cast<int>(client.bottom - s.line_height) / 2);
        return {area.left -
                    width_of(s, std::string_view(s.text).substr(0, static_cast<std::size_t>(s.first_char))),
                top};
    }
    // Rows above the first visible one get a smaller y than the top of the text.
    return {area.left, (s.formatSet ? area.top : 0) + (line - s.first_line) * s.line_height};
}

// The offset is clamped to the row's shown bytes, so a caret within a line break is placed at the
// end of its row.
POINT position_point(HWND window, const EditState& s, int position)
{
    const int line = line_of(s, position);
    const Line& l = s.lines[static_cast<std::size_t>(line)];
    POINT p = line_origin(window, s, line);
    const int in_line = std::clamp(position - l.start, 0, l.length);
    p.x += width_of(s, std::string_view(s.text).substr(static_cast<std::size_t>(l.start),
                                                       static_cast<std::size_t>(in_line)));
    return p;
}

// The position nearest a client point.
int position_at(HWND window, const EditState& s, POINT point)
{
    int line = 0;
    // Points above or below the text take the nearest existing row. A single line ignores y
    // altogether.
    if (multiline(window))
        line = std::clamp(s.first_line +
                              static_cast<int>(point.y - (s.formatSet ? s.format.top : 0)) / s.line_height,
                          0, static_cast<int>(s.lines.size()) - 1);
    const Line& l = s.lines[static_cast<std::size_t>(line)];
    const POINT origin = line_origin(window, s, line);
    int x = origin.x;
    for (int i = 0; i < l.length; ++i) {
        const int w = s.widths[static_cast<unsigned char>(s.text[static_cast<std::size_t>(l.start + i)])];
        // The left half of a character gives the position before it, the right half the one after.
        // A character 6 wide that starts at 1 is split at 4.
        if (point.x < x + w / 2)
            return l.start + i;
        x += w;
    }
    // A point past the last character gives the end of the row.
    return l.start + l.length;
}

void update_scroll_bar(HWND window, const EditState& s)
{
    if (!multiline(window) || !(style_of(window) & WS_VSCROLL))
        return;
    // The range is 0 to the last row, with the visible rows as the page. For 10 rows with 4 shown,
    // the thumb stops at 6, the same last position that scroll_lines allows. The bar is disabled
    // rather than hidden when everything fits.
    SCROLLINFO info{sizeof info,
                    SIF_ALL | SIF_DISABLENOSCROLL,
                    0,
                    static_cast<int>(s.lines.size()) - 1,
                    static_cast<UINT>(visible_lines(window, s)),
                    s.first_line,
                    0};
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void place_caret(HWND window, const EditState& s)
{
    // The system caret is shared by all windows, so a control without the focus must not move it.
    if (!s.focused)
        return;
    const POINT p = position_point(window, s, s.caret);
    SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret shows.
void show_caret_position(HWND window, EditState& s)
{
    if (multiline(window)) {
        // Scrolls no further than needed. With the caret on row 7 and 4 rows shown, the first row
        // becomes 4, so rows 4 to 7 are visible.
        const int line = line_of(s, s.caret), shown = visible_lines(window, s);
        if (line < s.first_line)
            s.first_line = line;
        else if (line >= s.first_line + shown)
            s.first_line = line - shown + 1;
        // Also brings the first row back into range after the text has become shorter.
        s.first_line = std::clamp(s.first_line, 0, std::max(0, static_cast<int>(s.lines.size()) - 1));
        update_scroll_bar(window, s);
    } else {
        const RECT area = text_area(window);
        const int room = area.right - area.left;
        if (s.caret < s.first_char)
            s.first_char = s.caret;
        // Drops bytes on the left until the text up to the caret is narrower than the room, which
        // leaves a pixel for the caret itself. With a room of 98 and 17 characters of 6, the width
        // of 102 is too much, and first_char becomes 1 with 96 left.
        while (s.first_char < s.caret &&
               width_of(s, std::string_view(s.text).substr(
                               static_cast<std::size_t>(s.first_char),
                               static_cast<std::size_t>(s.caret - s.first_char))) >= room)
            ++s.first_char;
    }
    place_caret(window, s);
}

void changed_view(HWND window, EditState& s)
{
    // The layout comes first, because scrolling to the caret looks the caret up in the new rows.
    // The clamping must also come before that lookup, as the text may now be shorter than the old
    // positions.
    lay_out(window, s);
    s.caret = std::clamp(s.caret, 0, static_cast<int>(s.text.size()));
    s.anchor = std::clamp(s.anchor, 0, static_cast<int>(s.text.size()));
    show_caret_position(window, s);
    InvalidateRect(window, nullptr, TRUE);
}

void paint(HWND window, HDC dc)
{
    EditState* s = state_of(window);
    if (!s)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    // Read-only and disabled fields ask for their colours with the message of static controls, so
    // they take on the look of a label.
    const UINT colour_message = (read_only(window) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH back = ControlColours(window, dc, colour_message);
    FillRect(dc, &client, back);
    // Read after ControlColours, so that a text colour set there is used. A disabled field takes
    // the grey of the system instead.
    const COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SelectObject(dc, ControlFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    const int from = std::min(s->anchor, s->caret), to = std::max(s->anchor, s->caret);
    // Without the focus the selection is hidden, unless ES_NOHIDESEL asks for it to stay.
    const bool show_selection = from != to && (s->focused || (style_of(window) & ES_NOHIDESEL));
    const RECT area = text_area(window);
    // The clipping and the text colours set below are undone together by RestoreDC.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, 0, area.right, client.bottom);
    const int first = multiline(window) ? s->first_line : 0;
    // One row more than the whole ones, for the row cut off by the lower edge.
    const int last = multiline(window)
                         ? std::min(static_cast<int>(s->lines.size()), first + visible_lines(window, *s) + 1)
                         : 1;
    const bool password = (style_of(window) & ES_PASSWORD) != 0;
    for (int i = first; i < last; ++i) {
        const Line& l = s->lines[static_cast<std::size_t>(i)];
        const POINT origin = line_origin(window, *s, i);
        std::string shown =
            s->text.substr(static_cast<std::size_t>(l.start), static_cast<std::size_t>(l.length));
        if (password)
            std::fill(shown.begin(), shown.end(), '*');
        // Three runs: before the selection, the selection, after it.
        const int a = std::clamp(from - l.start, 0, l.length), b = std::clamp(to - l.start, 0, l.length);
        int x = origin.x;
        // Paints one stretch in its colours and moves x on by its width, so the calls must come
        // from left to right. An empty stretch paints nothing.
        auto run = [&](int begin, int end, bool selected) {
            if (end <= begin)
                return;
            const std::string part =
                shown.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
            const int w = width_of(*s, part);
            if (selected) {
                const RECT r{x, origin.y, x + w, origin.y + s->line_height};
                FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, ink);
            }
            TextOut(dc, x, origin.y, part.c_str(), static_cast<int>(part.size()));
            x += w;
        };
        // The bounds were clamped to the row. For a row that starts at 4 with 5 bytes and a
        // selection from 6 to 20, they are 2 and 5; a row outside the selection gets two equal
        // bounds and no highlighted stretch.
        if (show_selection) {
            run(0, a, false);
            run(a, b, true);
            run(b, l.length, false);
        } else {
            run(0, l.length, false);
        }
    }
    RestoreDC(dc, saved);
}

void notify_change(HWND window, bool update_only = false)
{
    // The parent may destroy the control while it handles EN_UPDATE, so the window is checked
    // before EN_CHANGE follows.
    NotifyParent(window, EN_UPDATE);
    if (!update_only && IsWindow(window))
        NotifyParent(window, EN_CHANGE);
}

// The characters that may be typed, as the style lets them through.
std::string filtered(HWND window, std::string_view text)
{
    // Characters dropped here do not count as refused, so they cause no EN_MAXTEXT. With
    // ES_NUMBER, "a1b2" becomes "12".
    const DWORD style = style_of(window);
    std::string out;
    for (char c : text) {
        if (!multiline(window) && (c == '\r' || c == '\n'))
            continue;
        if ((style & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(c)))
            continue;
        if (style & ES_UPPERCASE)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (style & ES_LOWERCASE)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += c;
    }
    return out;
}

// Puts text in place of the selection, as much as the limit (and, without
// sideways scrolling, the width) allows. False when some was refused.
bool replace_selection(HWND window, EditState& s, std::string text)
{
    const int from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
    // The selected bytes make room, as they are about to go. With a limit of 10, a text of 8 and 3
    // selected, 5 bytes may come in.
    const int room = s.limit - (static_cast<int>(s.text.size()) - (to - from));
    bool refused = false;
    // The room is negative when the text is already over the limit, for example after the limit
    // was lowered; nothing is inserted then.
    if (static_cast<int>(text.size()) > std::max(room, 0)) {
        text.resize(static_cast<std::size_t>(std::max(room, 0)));
        refused = true;
    }
    // The result is built in a copy, so the width can be tested before the real text changes.
    std::string next = s.text;
    next.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), text);
    if (!multiline(window) && !(style_of(window) & ES_AUTOHSCROLL)) {
        // Without sideways scrolling the line never grows past the control.
        const RECT area = text_area(window);
        // Gives up inserted bytes from the end until the line fits. Text that was there before is
        // not shortened, so the loop also stops when nothing is left to insert.
        while (!text.empty() && width_of(s, next) > area.right - area.left) {
            text.pop_back();
            next = s.text;
            next.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), text);
            refused = true;
        }
    }
    // With nothing to insert and nothing selected, the text, the modified flag and the view stay
    // as they are. With a selection the code goes on and deletes it, even if all the new text was
    // refused.
    if (text.empty() && from == to)
        return !refused;
    s.text = std::move(next);
    s.caret = s.anchor = from + static_cast<int>(text.size());
    s.modified = true;
    changed_view(window, s);
    return !refused;
}

// A change by the user: the parent hears it, and EN_MAXTEXT when text was refused.
void user_replace(HWND window, EditState& s, const std::string& text)
{
    // Kept for comparison, so that the parent hears nothing when a character was replaced by the
    // same one.
    const std::string before = s.text;
    const bool all = replace_selection(window, s, filtered(window, text));
    if (s.text != before) {
        notify_change(window);
        // The parent may have destroyed the control while it was notified. The state would then be
        // freed, so nothing more is done.
        if (!(state_of(window)))
            return;
    }
    if (!all)
        NotifyParent(window, EN_MAXTEXT);
}

// The order of the two positions matters: the second becomes the caret and is scrolled into view,
// the first stays as the fixed end for later extension with Shift.
void set_selection(HWND window, EditState& s, int anchor, int caret)
{
    const int n = static_cast<int>(s.text.size());
    s.anchor = std::clamp(anchor, 0, n);
    s.caret = std::clamp(caret, 0, n);
    show_caret_position(window, s);
    InvalidateRect(window, nullptr, FALSE);
}

void copy_selection(HWND window, const EditState& s)
{
    const int from = std::min(s.anchor, s.caret), to = std::max(s.anchor, s.caret);
    // A password never goes to the clipboard. An empty selection leaves the clipboard's content
    // alone.
    if (from == to || (style_of(window) & ES_PASSWORD))
        return;
    const std::string text =
        s.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    // One byte more for the terminating zero that CF_TEXT needs.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory)
        return;
    if (auto* bytes = static_cast<char*>(GlobalLock(memory))) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
    }
    if (OpenClipboard(window)) {
        EmptyClipboard();
        // Once SetClipboardData succeeds, the memory belongs to the clipboard and must not be
        // freed here. It is freed only when the call fails or the clipboard could not be opened.
        if (!SetClipboardData(CF_TEXT, memory))
            GlobalFree(memory);
        CloseClipboard();
    } else {
        GlobalFree(memory);
    }
}

void paste(HWND window, EditState& s)
{
    if (read_only(window) || !OpenClipboard(window))
        return;
    // The text is copied and the clipboard closed before the field changes, because the change
    // notifies the parent, whose code may want the clipboard itself.
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            text = bytes;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (!text.empty())
        user_replace(window, s, text);
}

// Letters, digits and the underscore form words, and so do the bytes from 0xC0 up, where
// Windows-1252 has its accented letters.
bool is_word(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0xC0;
}

// Goes back over separators first and then over the word, so it lands on a word's start. In "one
// two" it goes from 7 to 4, and from 4 to 0.
int word_left(const EditState& s, int from)
{
    int i = from;
    while (i > 0 && !is_word(s.text[static_cast<std::size_t>(i) - 1]))
        --i;
    while (i > 0 && is_word(s.text[static_cast<std::size_t>(i) - 1]))
        --i;
    return i;
}

// Goes over the rest of the word and then the separators, so it lands on the start of the next
// word: from 0 to 4 in "one two", and from 4 to the end at 7.
int word_right(const EditState& s, int from)
{
    const int n = static_cast<int>(s.text.size());
    int i = from;
    while (i < n && is_word(s.text[static_cast<std::size_t>(i)]))
        ++i;
    while (i < n && !is_word(s.text[static_cast<std::size_t>(i)]))
        ++i;
    return i;
}

// The caret keys; true when the key was one of them.
bool move_key(HWND window, EditState& s, int key)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0,
               control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const int n = static_cast<int>(s.text.size());
    const int line = line_of(s, s.caret);
    const Line& l = s.lines[static_cast<std::size_t>(line)];
    int to = s.caret;
    // Keeps the caret's x in pixels and scrolls the view by the same number of rows. The point is
    // corrected for the rows really scrolled, as position_at counts from the new first row. With
    // rows of 13, the first row 3 and the caret on row 5, Down takes y from 26 to 39 and back to
    // 26, which is row 6 once the first row is 4.
    auto vertical = [&](int lines) {
        const int target = std::clamp(line + lines, 0, static_cast<int>(s.lines.size()) - 1);
        POINT p = position_point(window, s, s.caret);
        p.y += (target - line) * s.line_height;
        const int old_first = s.first_line;
        s.first_line = std::clamp(s.first_line + lines, 0, std::max(0, static_cast<int>(s.lines.size()) - 1));
        p.y -= (s.first_line - old_first) * s.line_height;
        return position_at(window, s, p);
    };
    switch (key) {
        case VK_LEFT:
            // Without Shift an existing selection collapses to its left end, and the caret does
            // not step any further.
            if (!shift && s.anchor != s.caret)
                to = std::min(s.anchor, s.caret);
            else
                to = control ? word_left(s, s.caret) : std::max(0, s.caret - 1);
            // Over a CR LF in one step.
            if (to > 0 && s.text[static_cast<std::size_t>(to)] == '\n' &&
                s.text[static_cast<std::size_t>(to) - 1] == '\r')
                --to;
            break;
        case VK_RIGHT:
            if (!shift && s.anchor != s.caret)
                to = std::max(s.anchor, s.caret);
            else
                to = control ? word_right(s, s.caret) : std::min(n, s.caret + 1);
            // A caret that would land between CR and LF goes on past the LF, so the pair is never
            // split by this key.
            if (to < n && to > 0 && s.text[static_cast<std::size_t>(to) - 1] == '\r' &&
                s.text[static_cast<std::size_t>(to)] == '\n')
                ++to;
            break;
        // In a single line Home goes to the start of the text, as Ctrl+Home does in many lines.
        case VK_HOME: to = control || !multiline(window) ? 0 : l.start; break;
        case VK_END: to = control || !multiline(window) ? n : l.start + l.length; break;
        case VK_UP:
            if (!multiline(window))
                return false;
            to = vertical(-1);
            break;
        case VK_DOWN:
            if (!multiline(window))
                return false;
            to = vertical(1);
            break;
        case VK_PRIOR:
        case VK_NEXT:
            if (!multiline(window))
                return false;
            // A page is one row less than is shown, so a row of the old view stays visible: with 4
            // rows shown it moves by 3.
            to = vertical((key == VK_PRIOR ? -1 : 1) * std::max(1, visible_lines(window, s) - 1));
            break;
        default: return false;
    }
    // Shift leaves the anchor where it was and extends the selection; otherwise both ends move
    // together.
    set_selection(window, s, shift ? s.anchor : to, to);
    return true;
}

void key_down(HWND window, EditState& s, int key)
{
    // The caret keys work in read-only fields too, so they are tried before any check for that
    // style.
    if (move_key(window, s, key))
        return;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0,
               control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (key) {
        case VK_DELETE:
            // Shift+Delete cuts; in a read-only field it only copies.
            if (shift) {
                copy_selection(window, s);
                if (!read_only(window))
                    user_replace(window, s, "");
                return;
            }
            if (read_only(window))
                return;
            // With no selection, the character after the caret is selected first, and the common
            // path then deletes it. A CR LF counts as one character, so no half of it is left
            // behind.
            if (s.anchor == s.caret) {
                if (s.caret >= static_cast<int>(s.text.size()))
                    return;
                const bool crlf = s.text.compare(static_cast<std::size_t>(s.caret), 2, "\r\n") == 0;
                s.anchor = s.caret + (crlf ? 2 : 1);
            }
            user_replace(window, s, "");
            return;
        case VK_INSERT:
            if (control)
                copy_selection(window, s);
            else if (shift)
                paste(window, s);
            return;
        default: return;
    }
}

// The Ctrl combinations arrive here as control codes, the letter's place in the alphabet: Ctrl+C
// is 3, Ctrl+V is 22 and Ctrl+X is 24.
void character(HWND window, EditState& s, int c)
{
    switch (c) {
        case 3: copy_selection(window, s); return; // Ctrl+C
        case 22: paste(window, s); return;         // Ctrl+V
        case 24:                                   // Ctrl+X
            copy_selection(window, s);
            if (!read_only(window))
                user_replace(window, s, "");
            return;
        case 8: // Backspace
            if (read_only(window))
                return;
            // Works like Delete but selects backwards, again taking a CR LF as a whole.
            if (s.anchor == s.caret) {
                if (s.caret == 0)
                    return;
                const bool crlf =
                    s.caret >= 2 && s.text.compare(static_cast<std::size_t>(s.caret) - 2, 2, "\r\n") == 0;
                s.anchor = s.caret - (crlf ? 2 : 1);
            }
            user_replace(window, s, "");
            return;
        case '\r':
            // Enter is stored as CR LF. A single line ignores it.
            if (multiline(window) && !read_only(window))
                user_replace(window, s, "\r\n");
            return;
        case '\t':
            if (multiline(window) && !read_only(window))
                user_replace(window, s, "\t");
            return;
        default:
            // The remaining control codes are dropped here, so that they do not end up in the
            // text.
            if (c < ' ' || read_only(window))
                return;
            user_replace(window, s, std::string(1, static_cast<char>(c)));
            return;
    }
}

LRESULT copy_text(const std::string& text, WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<char*>(buffer);
    // A size of 0 must be caught before 1 is subtracted from it, since the unsigned value would
    // wrap around.
    if (!out || size == 0)
        return 0;
    // The size includes the terminating zero: with a size of 5, "abcdef" is copied as "abcd" and 4
    // is returned.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

// Extends from the position in both directions over word characters. A click between two
// separators finds none and leaves an empty selection there.
void select_word(HWND window, EditState& s, int at)
{
    int from = at, to = at;
    const int n = static_cast<int>(s.text.size());
    while (from > 0 && is_word(s.text[static_cast<std::size_t>(from) - 1]))
        --from;
    while (to < n && is_word(s.text[static_cast<std::size_t>(to)]))
        ++to;
    set_selection(window, s, from, to);
}

void scroll_lines(HWND window, EditState& s, int lines)
{
    // The last row stops at the lower edge: with 10 rows and 4 shown, the first row is at most 6.
    const int most = std::max(0, static_cast<int>(s.lines.size()) - visible_lines(window, s));
    const int next = std::clamp(s.first_line + lines, 0, most);
    if (next == s.first_line)
        return;
    s.first_line = next;
    update_scroll_bar(window, s);
    // The caret keeps its position in the text and moves with its row, even out of view.
    place_caret(window, s);
    InvalidateRect(window, nullptr, TRUE);
    // Sent last, when the state is settled and no longer needed, as the parent's handler may do
    // anything to the control.
    NotifyParent(window, EN_VSCROLL);
}
} // namespace

// Before WM_NCCREATE has stored a state and after WM_NCDESTROY has removed it, messages go to the
// default procedure.
LRESULT EditProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* s = new EditState;
        // The name may be a resource number in place of a pointer, and must not be read as a
        // string then.
        if (const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
            cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            s->text = cs->lpszName;
        // The order matters: lay_out needs the measured widths, and it finds the formatting
        // rectangle through the window's state pointer, which must be stored by then.
        measure_font(*s);
        SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(s));
        lay_out(window, *s);
        return TRUE;
    }
    EditState* s = state_of(window);
    if (message == WM_NCDESTROY) {
        // The slot is cleared before the state is freed, so that a later lookup finds nullptr and
        // not a dead object.
        SetWindowLongPtr(window, 0, 0);
        delete s;
        return DefWindowProc(window, message, wparam, lparam);
    }
    if (!s)
        return DefWindowProc(window, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(window, &ps)) {
                paint(window, dc);
                EndPaint(window, &ps);
            }
            return 0;
        }
        // Claims the background as erased, since paint fills the whole client area itself; erasing
        // here as well would flicker.
        case WM_ERASEBKGND: return 1;
        // A new width changes where lines wrap, so the layout is made again.
        case WM_SIZE: changed_view(window, *s); return 0;
        case WM_GETDLGCODE: {
            // DLGC_HASSETSEL tells a dialog that the field understands EM_SETSEL, so that its text
            // can be selected when the focus arrives by keyboard.
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (multiline(window))
                code |= DLGC_WANTALLKEYS;
            // In a dialog, Enter and Escape belong to the dialog unless a
            // multi-line field asks for Enter.
            if (const auto* msg = reinterpret_cast<const MSG*>(lparam);
                msg && multiline(window) && msg->message == WM_KEYDOWN &&
                ((msg->wParam == static_cast<WPARAM>(VK_RETURN) && !(style_of(window) & ES_WANTRETURN)) ||
                 msg->wParam == static_cast<WPARAM>(VK_ESCAPE)))
                code &= ~DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFONT:
            s->font = reinterpret_cast<HFONT>(wparam);
            measure_font(*s);
            changed_view(window, *s);
            // The caret's height is fixed when it is created, so a new font needs a new caret.
            if (s->focused) {
                DestroyCaret();
                CreateCaret(window, nullptr, 1, s->line_height);
                place_caret(window, *s);
                ShowCaret(window);
            }
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
        case WM_SETTEXT: {
            s->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
            // The old positions mean nothing in the new text, so selection and scrolling go back
            // to the start before the layout is made.
            s->caret = s->anchor = 0;
            s->first_char = s->first_line = 0;
            s->modified = false;
            changed_view(window, *s);
            if (!multiline(window))
                notify_change(window);
            return TRUE;
        }
        case WM_GETTEXT: return copy_text(s->text, wparam, lparam);
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
        case WM_SETFOCUS:
            // Must be set before place_caret, which does nothing without the focus.
            s->focused = true;
            CreateCaret(window, nullptr, 1, s->line_height);
            place_caret(window, *s);
            ShowCaret(window);
            InvalidateRect(window, nullptr, FALSE);
            NotifyParent(window, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            // Losing the focus also ends a drag, so later mouse moves no longer change the
            // selection.
            s->selecting = false;
            DestroyCaret();
            InvalidateRect(window, nullptr, FALSE);
            NotifyParent(window, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
        case WM_KEYDOWN: key_down(window, *s, static_cast<int>(wparam)); return 0;
        case WM_CHAR: character(window, *s, static_cast<int>(wparam & 0xFF)); return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != window)
                SetFocus(window);
            // SetFocus sends notifications that may destroy the control, so the state is fetched
            // again.
            if (!(s = state_of(window)))
                return 0;
            const int at = position_at(window, *s, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            // With Shift the old anchor stays and the selection is extended to the click.
            set_selection(window, *s, (wparam & MK_SHIFT) ? s->anchor : at, at);
            s->selecting = true;
            // With the capture, moves and the button's release arrive even when the pointer has
            // left the control.
            SetCapture(window);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            select_word(window, *s, position_at(window, *s, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
            return 0;
        case WM_MOUSEMOVE:
            if (s->selecting)
                set_selection(window, *s, s->anchor,
                              position_at(window, *s, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
            return 0;
        case WM_LBUTTONUP:
            if (s->selecting) {
                // Cleared before ReleaseCapture, which itself brings a WM_CAPTURECHANGED to this
                // window.
                s->selecting = false;
                if (GetCapture() == window)
                    ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED: s->selecting = false; return 0;
        case WM_MOUSEWHEEL:
            if (multiline(window)) {
                // One notch away from the user is 120 and scrolls 3 rows up. Multiplying before
                // dividing keeps parts of a notch: 40 gives one row.
                scroll_lines(window, *s,
                             -3 * static_cast<SHORT>(HIWORD(static_cast<DWORD>(wparam))) / WHEEL_DELTA);
                return 0;
            }
            // A single line has no use for the wheel and leaves it to the default procedure.
            break;
        case WM_VSCROLL: {
            if (!multiline(window))
                return 0;
            const int page = std::max(1, visible_lines(window, *s) - 1);
            switch (LOWORD(static_cast<DWORD>(wparam))) {
                case SB_LINEUP: scroll_lines(window, *s, -1); break;
                case SB_LINEDOWN: scroll_lines(window, *s, 1); break;
                case SB_PAGEUP: scroll_lines(window, *s, -page); break;
                case SB_PAGEDOWN: scroll_lines(window, *s, page); break;
                case SB_TOP: scroll_lines(window, *s, -s->first_line); break;
                // Asks for more than is possible and relies on the clamping in scroll_lines to
                // stop at the last position.
                case SB_BOTTOM: scroll_lines(window, *s, static_cast<int>(s->lines.size())); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    // The message gives an absolute row, which is turned into a distance from the
                    // present one.
                    scroll_lines(window, *s,
                                 static_cast<int>(HIWORD(static_cast<DWORD>(wparam))) - s->first_line);
                    break;
                default: break;
            }
            return 0;
        }
        case WM_COPY: copy_selection(window, *s); return 0;
        case WM_CUT:
            copy_selection(window, *s);
            if (!read_only(window))
                user_replace(window, *s, "");
            return 0;
        case WM_PASTE: paste(window, *s); return 0;
        case WM_CLEAR:
            if (!read_only(window))
                user_replace(window, *s, "");
            return 0;
        case EM_GETSEL: {
            const int from = std::min(s->anchor, s->caret), to = std::max(s->anchor, s->caret);
            if (wparam)
                *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(from);
            if (lparam)
                *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(to);
            // The result has 16 bits for each end, so larger positions show as 0xFFFF there; the
            // two pointers receive the full values.
            return MAKELONG(std::min(from, 0xFFFF), std::min(to, 0xFFFF));
        }
        case EM_SETSEL: {
            // (0, -1) selects everything; a start of -1 removes the selection.
            const int n = static_cast<int>(s->text.size());
            int start = static_cast<int>(static_cast<INT_PTR>(wparam)), end = static_cast<int>(lparam);
            if (start == -1) {
                set_selection(window, *s, s->caret, s->caret);
                return 0;
            }
            // Any negative end means the end of the text, so (5, -1) selects from 5 onwards.
            if (end < 0 || end > n)
                end = n;
            start = std::clamp(start, 0, n);
            set_selection(window, *s, start, end);
            return 0;
        }
        case EM_REPLACESEL: {
            const std::string before = s->text;
            // A change by the program: unlike the keys it also works in a read-only field, but the
            // style's filter and the limit still apply.
            const bool all = replace_selection(
                window, *s, lparam ? filtered(window, reinterpret_cast<const char*>(lparam)) : "");
            if (s->text != before)
                notify_change(window);
            if (!all && IsWindow(window))
                NotifyParent(window, EN_MAXTEXT);
            return 0;
        }
        case EM_LIMITTEXT:
            // Only later insertions are held to the limit; text already longer stays.
            s->limit = wparam ? static_cast<int>(std::min<WPARAM>(wparam, kLargestLimit)) : kLargestLimit;
            return 0;
        case EM_GETLIMITTEXT: return s->limit;
        case EM_SETREADONLY: {
            const DWORD style = style_of(window);
            // The style bit is the only record of this setting; read_only looks it up each time.
            SetWindowLong(window, GWL_STYLE,
                          static_cast<LONG>(wparam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        }
        case EM_GETRECT:
            if (auto* out = reinterpret_cast<RECT*>(lparam))
                *out = text_area(window);
            return 0;
        case EM_SETRECT:
        case EM_SETRECTNP: {
            const auto* in = reinterpret_cast<const RECT*>(lparam);
            // A null rectangle returns the field to its default area.
            s->formatSet = in != nullptr;
            if (in) {
                s->format = *in;
                // Keeps the rectangle from being inside out, so its width is never negative in the
                // layout.
                s->format.right = std::max(s->format.left, s->format.right);
                s->format.bottom = std::max(s->format.top, s->format.bottom);
            }
            lay_out(window, *s);
            if (message == EM_SETRECT)
                InvalidateRect(window, nullptr, TRUE);
            return 0;
        }
        case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
        case EM_SETMODIFY: s->modified = wparam != 0; return 0;
        case EM_CANUNDO: return FALSE;
        case EM_GETLINECOUNT: return static_cast<LRESULT>(s->lines.size());
        // For a single line the answer is the first visible character, not a row.
        case EM_GETFIRSTVISIBLELINE: return multiline(window) ? s->first_line : s->first_char;
        case EM_LINEINDEX: {
            // A line of -1 asks for the one with the caret. The answer is the byte offset of its
            // start, or -1 when there is no such line.
            const int line = static_cast<int>(static_cast<INT_PTR>(wparam)) == -1 ? line_of(*s, s->caret)
                                                                                  : static_cast<int>(wparam);
            return line >= 0 && line < static_cast<int>(s->lines.size())
                       ? s->lines[static_cast<std::size_t>(line)].start
                       : -1;
        }
        case EM_LINEFROMCHAR: {
            const int at = static_cast<int>(static_cast<INT_PTR>(wparam));
            // A negative position stands for the start of the selection.
            return line_of(*s, at < 0 ? std::min(s->anchor, s->caret) : at);
        }
        case EM_LINELENGTH: {
            // The argument is a position in the text, not a line number; the answer is the length
            // of the row that holds it, without its line break.
            const int at = static_cast<int>(static_cast<INT_PTR>(wparam));
            return s->lines[static_cast<std::size_t>(line_of(*s, at < 0 ? s->caret : at))].length;
        }
        case EM_GETLINE: {
            const int line = static_cast<int>(wparam);
            auto* buffer = reinterpret_cast<char*>(lparam);
            if (!buffer || line < 0 || line >= static_cast<int>(s->lines.size()))
                return 0;
            // The buffer's first word holds its size; the line is not terminated.
            WORD size = 0;
            std::memcpy(&size, buffer, sizeof size);
            const Line& l = s->lines[static_cast<std::size_t>(line)];
            // Copies no more than the buffer's stated size or the row's length, whichever is
            // smaller.
            const int n = std::min<int>(size, l.length);
            std::memcpy(buffer, s->text.data() + l.start, static_cast<std::size_t>(n));
            return n;
        }
        case EM_SCROLLCARET:
            show_caret_position(window, *s);
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

} // namespace platform
