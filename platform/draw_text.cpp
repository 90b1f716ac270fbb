// draw_text.cpp: DrawText: text laid out in a rectangle: lines at line
// breaks, optional word wrapping at blanks, tab expansion, "&" mnemonic
// prefixes, horizontal and (single-line) vertical alignment, clipping to the
// rectangle, and the measuring form (DT_CALCRECT) that only sets it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi_text.h"
#include "platform/text_output.h"

using namespace platform;

namespace {

// Draws or measures text in two passes. The first turns the input into a list of lines: prefixes
// are removed, then tabs are expanded, then each line is wrapped or shortened, and the position of
// the mnemonic is carried along through each step. The second pass either writes the measured size
// into the rectangle and stops, or walks the list downwards, aligning and painting each line by
// the width of its final bytes.
constexpr int kTabColumns = 8;

// One laid-out line: its bytes after prefix removal and tab expansion, and
// the position of the mnemonic character in them (-1 when none).
struct Line {
    // These are the bytes that are painted, so their widths are measured after every change to the
    // text.
    std::string text;
    int mnemonic = -1;
};

// Removes "&" prefixes: "&&" is one "&", "&x" marks x.
Line strip_prefixes(std::string_view raw, bool keep)
{
    // "E&xit" becomes "Exit" with the mnemonic at 1, and "A&&B" becomes "A&B" with none. When
    // several characters are marked, the last one wins.
    Line line;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!keep && raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&')
                line.mnemonic = static_cast<int>(line.text.size());
        } else if (!keep && raw[i] == '&') {
            continue; // a trailing "&" shows nothing
        }
        line.text += raw[i];
    }
    return line;
}

void expand_tabs(Line& line, RealizedFont& font)
{
    // Tab stops are counted in pixels from the start of the line, eight average character widths
    // apart.
    const long stop = std::max<long>(1, font.metrics().tmAveCharWidth) * kTabColumns;
    std::string out;
    int mnemonic = -1;
    long x = 0;
    // At least one pixel, since a blank of no width would keep the fill loop below from ending.
    const long blank = std::max(1, font.advance(' '));
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        // The blanks put in for earlier tabs shift the mnemonic, so its place is taken again from
        // the output.
        if (static_cast<int>(i) == line.mnemonic)
            mnemonic = static_cast<int>(out.size());
        const char c = line.text[i];
        if (c != '\t') {
            out += c;
            x += font.advance(static_cast<unsigned char>(c));
            continue;
        }
        // Text that stands exactly on a stop goes to the next one. With stops every 48 pixels,
        // blanks of 3 and x at 50, the target is 96 and 16 blanks bring x to 98.
        const long next = (x / stop + 1) * stop;
        while (x < next) {
            out += ' ';
            x += blank;
        }
    }
    line.text = std::move(out);
    line.mnemonic = mnemonic;
}

// Cuts a line into pieces no wider than `width` at blanks (a word wider than
// the rectangle stays whole on its own line).
std::vector<Line> wrap(const Line& line, RealizedFont& font, long width)
{
    std::vector<Line> out;
    const std::string& t = line.text;
    std::size_t start = 0;
    while (start < t.size()) {
        long x = 0;
        std::size_t end = start, last_break = std::string::npos;
        while (end < t.size()) {
            const long w = font.advance(static_cast<unsigned char>(t[end]));
            // Blanks may run past the width, as they are trimmed later. The first character is
            // taken even when it is too wide, so each piece makes progress.
            if (x + w > width && end > start && t[end] != ' ')
                break;
            if (t[end] == ' ')
                last_break = end;
            x += w;
            ++end;
        }
        // The cut falls on the last blank seen, or on the character that did not fit when there is
        // none after the start. With 6-pixel characters and a width of 30, "one two" stops at the
        // "w" and is cut at the blank, giving "one" and "two".
        std::size_t cut = end;
        if (end < t.size() && last_break != std::string::npos && last_break > start)
            cut = last_break;
        Line piece;
        piece.text = t.substr(start, cut - start);
        while (!piece.text.empty() && piece.text.back() == ' ')
            piece.text.pop_back();
        // The mnemonic goes to the piece that holds it, counted from that piece's start.
        if (line.mnemonic >= static_cast<int>(start) && line.mnemonic < static_cast<int>(cut))
            piece.mnemonic = line.mnemonic - static_cast<int>(start);
        out.push_back(std::move(piece));
        start = cut;
        while (start < t.size() && t[start] == ' ')
            ++start;
    }
    // An empty line still gives one piece, so it keeps its height in the layout.
    if (out.empty())
        out.push_back(Line{});
    return out;
}

// Shortens a line with "..." until it fits.
void add_ellipsis(Line& line, RealizedFont& font, long width)
{
    if (RunWidth(font, line.text) <= width)
        return;
    // The dots are kept even when they alone are wider than the rectangle; the text is then cut to
    // nothing.
    const long dots = RunWidth(font, "...");
    while (!line.text.empty() && RunWidth(font, line.text) + dots > width)
        line.text.pop_back();
    if (line.mnemonic >= static_cast<int>(line.text.size()))
        line.mnemonic = -1;
    line.text += "...";
}

} // namespace

int DrawText(HDC h, LPCSTR text, int length, LPRECT rect, UINT format)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !rect)
        return 0;
    if (!text)
        text = "";
    // A negative length means the text ends at its zero byte.
    const std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    std::shared_ptr<RealizedFont> font = SelectedFont(*dc);
    const TEXTMETRIC& tm = font->metrics();
    const long box_width = rect->right - rect->left;
    const bool single = format & DT_SINGLELINE;

    // Lines at CR, LF or CR LF, unless the text is one line.
    std::vector<Line> lines;
    const std::string_view all(text, n);
    auto add_line = [&](std::string_view raw) {
        Line line = strip_prefixes(raw, format & DT_NOPREFIX);
        if (format & DT_EXPANDTABS)
            expand_tabs(line, *font);
        // Wrapping and the ellipsis exclude each other: a wrapped line is never shortened.
        if ((format & DT_WORDBREAK) && !single) {
            for (Line& piece : wrap(line, *font, box_width))
                lines.push_back(std::move(piece));
        } else {
            if (format & DT_END_ELLIPSIS)
                add_ellipsis(line, *font, box_width);
            lines.push_back(std::move(line));
        }
    };
    if (single) {
        add_line(all);
    } else {
        std::size_t start = 0;
        // The loop runs one step past the last byte to add the final line. "a" followed by a line
        // break therefore gives two lines, the second one empty.
        for (std::size_t i = 0; i <= n; ++i) {
            if (i < n && all[i] != '\r' && all[i] != '\n')
                continue;
            add_line(all.substr(start, i - start));
            if (i + 1 < n && all[i] == '\r' && all[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }

    const long line_height = tm.tmHeight;
    const long total = line_height * static_cast<long>(lines.size());
    long widest = 0;
    for (const Line& l : lines)
        widest = std::max(widest, RunWidth(*font, l.text));

    if (format & DT_CALCRECT) {
        // Without wrapping the right edge follows the widest line, inwards or outwards; with
        // wrapping it only moves outwards.
        if (!(format & DT_WORDBREAK) || widest > box_width)
            rect->right = static_cast<LONG>(rect->left + widest);
        rect->bottom = static_cast<LONG>(rect->top + total);
        return static_cast<int>(total);
    }

    long top = rect->top;
    // In a rectangle 20 high, a line of 13 starts 3 pixels down.
    if (single && (format & DT_VCENTER))
        top = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect->bottom - line_height;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    const bool opaque = dc->state().bk_mode == OPAQUE;
    for (const Line& l : lines) {
        const long w = RunWidth(*font, l.text);
        long left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (box_width - w) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - w;
        PaintRun(*dc, *font, static_cast<int>(left), static_cast<int>(top), l.text, nullptr, opaque, clip);
        if (l.mnemonic >= 0 && !(format & DT_HIDEPREFIX)) {
            // The underline spans just the mnemonic character, found by measuring the text before
            // it.
            const long x0 = left + RunWidth(*font, std::string_view(l.text).substr(0, l.mnemonic));
            const long x1 = x0 + font->advance(static_cast<unsigned char>(l.text[l.mnemonic]));
            const LONG y = static_cast<LONG>(top + tm.tmAscent + font->decorations().underline_offset);
            PaintTextBar(*dc, RECT{static_cast<LONG>(x0), y, static_cast<LONG>(x1), y + 1}, clip);
        }
        top += line_height;
    }
    // Counted from the top of the rectangle, so the offset of centred or bottom text is part of
    // the result.
    return static_cast<int>(top - rect->top);
}
