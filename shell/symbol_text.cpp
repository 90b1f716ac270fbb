// symbol_text.cpp: the two walks over escape-coded text, the glyph fonts and
// drawn shapes of the entities, and the style fonts.
#include "shell/symbol_text.h"

#include "core/charset.h"
#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "shell/display_text.h"
#include "shell/font_table.h"
#include "shell/view_resources.h"

#include <algorithm>
#include <cstring>
#include <string>

// Measures and draws text that carries escape pairs, and makes the fonts for its glyphs and for
// styled sentences. MeasureSymbolText and DrawSymbolText feed the same walk, which splits the text
// into plain runs and pairs, so a change to one switch needs its match in the other. Drawing leans
// on the context's current position: DrawSymbolText turns on TA_UPDATECP and each piece moves the
// position by its own width. BreakMarkHeight must not change between zero and non-zero from
// measuring a line to drawing it, or the widths no longer agree.
int BreakMarkHeight = 0;
int BreakMarkTop = 0;
int StyleSizeIndex = 0;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);

// An empty or negative length gives 0 without reading the text.
int extent(HDC dc, const char* text, int length)
{
    if (length <= 0)
        return 0;
    SIZE size{};
    GetTextExtentPoint32(dc, text, length, &size);
    return static_cast<int>(size.cx);
}

SIZE cell_of_c(HDC dc)
{
    SIZE size{};
    GetTextExtentPoint32(dc, "C", 1, &size);
    return size;
}

int find_byte(const char* text, int from, int length, unsigned char byte)
{
    // Without this test a negative difference would become a huge size_t in memchr.
    if (from >= length)
        return -1;
    const void* at = std::memchr(text + from, byte, static_cast<std::size_t>(length - from));
    return at ? static_cast<int>(static_cast<const char*>(at) - text) : -1;
}

// Null stands both for a code without an entity and for a table that is not there, so measuring
// and drawing treat the two alike.
const EL* entity_of_code(unsigned char code)
{
    const int k = EntityNumberOfCodeByte(code);
    if (k < 0 || k >= EntityCount || !EntityArray)
        return nullptr;
    return EntityArray[k];
}

// An entity's rendering text: its kind and its character or shape number.
const char* rendering_of(const EL* entity)
{
    return entity && entity->aliasCount > 0 && entity->aliases ? entity->aliases[0] : nullptr;
}

// The description comes by value, so the caller's copy keeps its face. The symbol character set
// has to go with the face name, or the font mapper may pick a text font instead.
HFONT glyph_font_from(LOGFONT d, char kind)
{
    std::memset(d.lfFaceName, 0, LF_FACESIZE);
    std::strcpy(d.lfFaceName, kind == '-' ? "Symbol" : "Wingdings");
    d.lfCharSet = SYMBOL_CHARSET;
    return CreateFontIndirect(&d);
}

// The glyph font of a kind in the entry's description, or, without an entry,
// in that of the context's font.
HFONT make_glyph_font(HDC dc, FontTableEntry* entry, char kind)
{
    if (entry)
        return CreateFontVariant(entry, kind == '-' ? "Symbol" : "Wingdings", true, false, 1.0);
    LOGFONT d{};
    if (!GetFontDescription(static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)), &d))
        return nullptr;
    return glyph_font_from(d, kind);
}

// Follows the same cases as draw_entity: one character of the glyph font for '-' and 'W', the cell
// of "C" for 'S', and 0 where nothing is drawn.
int measure_entity(HDC dc, FontTableEntry* entry, unsigned char code)
{
    const char* rendering = rendering_of(entity_of_code(code));
    if (!rendering)
        return 0;
    switch (rendering[0]) {
        case '-':
        case 'W': {
            HFONT font = make_glyph_font(dc, entry, rendering[0]);
            HGDIOBJ old = SelectObject(dc, font);
            const int width = rendering[1] ? extent(dc, rendering + 1, 1) : 0;
            // The old font goes back first, because a font must not be deleted while a context
            // holds it.
            SelectObject(dc, old);
            DeleteObject(font);
            return width;
        }
        case 'S': return static_cast<int>(cell_of_c(dc).cx);
        default: return 0;
    }
}

// Needs TA_UPDATECP in the context: TextOut then ignores the 0, 0, draws at the current position
// and moves it past the character.
void draw_entity(HDC dc, FontTableEntry* entry, unsigned char code)
{
    const char* rendering = rendering_of(entity_of_code(code));
    if (!rendering)
        return;
    if (rendering[0] == '-' || rendering[0] == 'W') {
        if (!rendering[1])
            return;
        HFONT font = make_glyph_font(dc, entry, rendering[0]);
        HGDIOBJ old = SelectObject(dc, font);
        TextOut(dc, 0, 0, rendering + 1, 1);
        SelectObject(dc, old);
        DeleteObject(font);
    } else if (rendering[0] == 'S') {
        // DrawGlyph wants a point rather than the current position, and moves the position on by
        // itself.
        POINT at{};
        GetCurrentPositionEx(dc, &at);
        DrawGlyph(dc, at.x, at.y, static_cast<unsigned char>(rendering[1]));
    }
}

void draw_in_colour(HDC dc, COLORREF colour, const char* text, int length)
{
    if (length <= 0)
        return;
    const COLORREF old = SetTextColor(dc, colour);
    TextOut(dc, 0, 0, text, length);
    SetTextColor(dc, old);
}

// With "o" 6 wide, the picture spans 3 to 7 from the current x and the position moves on by 6 + 4
// = 10, as MeasureSymbolText counts. BreakMarkTop is used as it stands, not added to the current
// y. StretchBlt does not move the position, so MoveToEx must, with or without a bitmap.
void draw_break_mark(HDC dc)
{
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    const int o = extent(dc, "o", 1);
    const SharedBitmap& marker = SharedBitmaps[MarkerBitmap];
    if (marker.dc && marker.width > 0 && marker.height > 0)
        StretchBlt(dc, at.x + o / 2, BreakMarkTop, BreakMarkerWidth, BreakMarkHeight, marker.dc,
                   marker.origin.x, marker.origin.y, marker.width, marker.height, SRCCOPY);
    MoveToEx(dc, at.x + o + BreakMarkerWidth, at.y, nullptr);
}

// Walks the text: plain runs go to `plain`(start, count), each pair to the
// handlers. The walk never looks at a byte at or past `length`.
template <typename Plain, typename Pair>
void walk(const char* text, int length, Plain&& plain, Pair&& pair)
{
    // For "ab", 27, 253, "c" (length 5) the calls are plain(0, 2, false), pair(253, 4) and
    // plain(4, 1, true). The third argument is true only for a run that reaches the end, so a text
    // ending in a pair never passes true.
    int i = 0;
    while (i < length) {
        int j = find_byte(text, i, length, EscapeByte);
        if (j < 0)
            j = length;
        if (j > i)
            plain(i, j - i, j >= length);
        if (j >= length)
            return;
        // A lone escape byte at the end has no code: it renders as nothing.
        const unsigned char code = j + 1 < length ? static_cast<unsigned char>(text[j + 1]) : 0;
        // The handler returns where to go on, and must not return less than the index it was
        // given, or the walk could go round forever.
        i = pair(code, std::min(j + 2, length));
    }
}

} // namespace

int MeasureSymbolText(HDC dc, FontTableEntry* entry, const char* text, int length)
{
    const int n = BoundedTextLength(text, length);
    if (find_byte(text, 0, n, EscapeByte) < 0)
        return extent(dc, text, n);
    int width = 0;
    walk(
        text, n, [&](int start, int count, bool) { width += extent(dc, text + start, count); },
        [&](unsigned char code, int next) {
            switch (code) {
                case UrlMarkByte: {
                    // Only the text up to the closing byte 8 is drawn, so only it takes width.
                    const int close = find_byte(text, next, n, UrlMarkByte);
                    // Without a closing byte the rest of the text is swallowed: no width here, and
                    // nothing drawn in DrawSymbolText.
                    if (close < 0)
                        return n;
                    width += extent(dc, text + next, close - next);
                    return close + 1;
                }
                case LigatureMarkByte: return next;
                case BreakPointByte:
                    if (BreakMarkHeight != 0)
                        width += extent(dc, "o", 1) + BreakMarkerWidth;
                    return next;
                case ColourMarkByte:
                    // The character after the pair is drawn twice: in blue, then in the text.
                    if (next < n)
                        width += extent(dc, text + next, 1);
                    // Going on at next rather than next + 1 leaves the character in the walk,
                    // which then adds its second width.
                    return next;
                default: width += measure_entity(dc, entry, code); return next;
            }
        });
    return width;
}

// Text and blank go out in one TextOut, so the context's alignment treats them as one piece. Up to
// 255 characters and the blank fit the stack buffer; longer text goes to the string.
void DrawPlainRun(HDC dc, int x, int y, const char* text, int length, bool trailingBlank)
{
    const int n = BoundedTextLength(text, length);
    if (!trailingBlank) {
        TextOut(dc, x, y, text ? text : "", n);
        return;
    }
    char small[256];
    // Declared outside the branch because with_blank may point into it until the TextOut.
    std::string large;
    char* with_blank = small;
    if (n + 1 > static_cast<int>(sizeof small)) {
        large.resize(static_cast<std::size_t>(n) + 1);
        with_blank = large.data();
    }
    if (n > 0)
        std::memcpy(with_blank, text, static_cast<std::size_t>(n));
    with_blank[n] = ' ';
    TextOut(dc, x, y, with_blank, n + 1);
}

void DrawSymbolText(HDC dc, FontTableEntry* entry, int x, int y, const char* text, int length,
                    bool trailingBlank)
{
    const int n = BoundedTextLength(text, length);
    if (find_byte(text, 0, n, EscapeByte) < 0) {
        DrawPlainRun(dc, x, y, text, n, trailingBlank);
        return;
    }
    const UINT align = GetTextAlign(dc);
    POINT at{x, y};
    if (align & TA_UPDATECP)
        GetCurrentPositionEx(dc, &at);
    // TA_CENTER is 6 and TA_RIGHT is 2, so masking with TA_CENTER yields the whole horizontal
    // field. For a width of 60, centred text starts 30 further left and right-aligned text 60.
    const UINT horizontal = align & TA_CENTER;
    if (horizontal == TA_CENTER || horizontal == TA_RIGHT) {
        int width = MeasureSymbolText(dc, entry, text, n);
        if (trailingBlank)
            width += extent(dc, " ", 1);
        at.x -= horizontal == TA_CENTER ? width / 2 : width;
    }
    // Masking with TA_BASELINE keeps the vertical field. The pieces must be left-aligned, or each
    // would not start where the one before it ended.
    SetTextAlign(dc, (align & TA_BASELINE) | TA_LEFT | TA_UPDATECP);
    MoveToEx(dc, at.x, at.y, nullptr);
    bool last_drawn = false;
    walk(
        text, n,
        [&](int start, int count, bool last) {
            // The blank joins the final run here, and last_drawn keeps it from being added again
            // after the walk.
            if (last) {
                DrawPlainRun(dc, 0, 0, text + start, count, trailingBlank);
                last_drawn = true;
            } else {
                TextOut(dc, 0, 0, text + start, count);
            }
        },
        [&](unsigned char code, int next) {
            switch (code) {
                case UrlMarkByte: {
                    const int close = find_byte(text, next, n, UrlMarkByte);
                    if (close < 0)
                        return n;
                    draw_in_colour(dc, kBlue, text + next, close - next);
                    return close + 1;
                }
                case LigatureMarkByte: return next;
                case BreakPointByte:
                    if (BreakMarkHeight != 0)
                        draw_break_mark(dc);
                    return next;
                case ColourMarkByte:
                    // The blue copy moves the position, so the copy in the text's colour lands to
                    // its right, not on top of it.
                    if (next < n)
                        draw_in_colour(dc, kBlue, text + next, 1);
                    return next;
                default: draw_entity(dc, entry, code); return next;
            }
        });
    // A text ending in a pair still gets its trailing blank, as measured.
    if (!last_drawn && trailingBlank)
        DrawPlainRun(dc, 0, 0, "", 0, true);
    SetTextAlign(dc, align);
}

// An entity given wins over the text at *position. Without one, the byte after an escape byte is
// read, so there must be a readable byte there.
HFONT CreateGlyphFont(FontTableEntry* entry, const char** position, const EL* entity)
{
    if (!position)
        return nullptr;
    if (!entity && *position && (*position)[0] == static_cast<char>(EscapeByte))
        entity = entity_of_code(static_cast<unsigned char>((*position)[1]));
    const char* rendering = rendering_of(entity);
    if (!rendering || (rendering[0] != '-' && rendering[0] != 'W' && rendering[0] != 'S')) {
        *position = nullptr;
        return nullptr;
    }
    *position = rendering;
    // *position is already set, which lets the caller tell a drawn shape from an unknown code, as
    // both return null.
    if (rendering[0] == 'S')
        return nullptr;
    // There is no context to take a font from, as make_glyph_font does, so the first table entry
    // serves.
    if (!entry)
        entry = &FontTable[0];
    return CreateFontVariant(entry, rendering[0] == '-' ? "Symbol" : "Wingdings", true, false, 1.0);
}

// Turns y from the alignment's reference point into the top of the cell, draws in fractions of the
// cell, and ends at the given y so that following text stays on its line.
void DrawGlyph(HDC dc, int x, int y, int shape)
{
    const SIZE cell = cell_of_c(dc);
    const int w = static_cast<int>(cell.cx), h = static_cast<int>(cell.cy);
    const int given_y = y;
    const UINT vertical = GetTextAlign(dc) & TA_BASELINE;
    // The baseline is taken to lie a quarter of the height above the cell's bottom: with h 16 the
    // top is y - 12.
    if (vertical == TA_BASELINE)
        y -= h - h / 4;
    else if (vertical == TA_BOTTOM)
        y -= h;
    const COLORREF colour = GetTextColor(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // The null brush leaves the circles hollow; as a stock object it needs no deleting.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    auto line = [dc](int x0, int y0, int x1, int y1) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    switch (shape) {
        case 0: {
            // Three dots: two at the edges near the top, one centred near the bottom.
            HBRUSH brush = CreateSolidBrush(colour);
            // With w 12 and h 16 the dots are 3 by 2 with an inset of 4: the upper two fill rows 4
            // and 5 at columns 0 to 2 and 9 to 11, the lower one rows 10 and 11 at columns 4 to 6.
            const int dw = std::max(3, w / 4), dh = h / 8, inset = std::max(3, h / 4);
            const RECT left{x, y + inset, x + dw, y + inset + dh};
            const RECT right{x + w - dw, y + inset, x + w, y + inset + dh};
            const int middle = x + (w - dw) / 2;
            const RECT centre{middle, y + h - inset - dh, middle + dw, y + h - inset};
            FillRect(dc, &left, brush);
            FillRect(dc, &right, brush);
            FillRect(dc, &centre, brush);
            DeleteObject(brush);
            break;
        }
        case 1: {
            // A circle on a cross-bar and a stem.
            const int bottom = y + h - h / 4;
            Ellipse(dc, x, y + h / 8, x + w, bottom);
            line(x + w / 2, bottom, x + w / 2, y + h);
            line(x + w / 4 + 1, bottom, x + w - w / 4, bottom);
            break;
        }
        case 2: {
            // A circle with an arrow rising to the upper right corner.
            Ellipse(dc, x + w / 8, y + h / 4 + h / 8, x + w - w / 8, y + h - h / 4);
            // LineTo leaves out its end point, so the shaft stops just short of the corner and the
            // two barbs, which start there, fill it.
            line(x + w / 2, y + h / 8, x + w, y);
            line(x + w, y, x + w, y + h / 2 - h / 8);
            line(x + w, y, x + w / 2 + w / 8, y + h / 2 - h / 8);
            break;
        }
        case 3: {
            // A dashed line at half height.
            const int step = std::max(1, w / 4);
            for (int dx = 0; dx < w; dx += step)
                line(x + dx, y + h / 2, x + dx + w / 8, y + h / 2);
            break;
        }
        default: break;
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    // An unknown shape draws nothing but still moves on by w, the width measure_entity gives to
    // kind 'S'.
    MoveToEx(dc, x + w, given_y, nullptr);
}

HFONT CreateStyleFont(int style, FontTableEntry** entry, double scale)
{
    // Keeps the index within the style sizes, whatever value the shared variable holds.
    const int size = std::clamp(StyleSizeIndex, 0, StyleFontSizes - 1);
    FontTableEntry* chosen =
        &FontTable[StyleFontEntry(size, (style & StyleItalic) != 0, (style & StyleSemibold) != 0)];
    if (entry)
        *entry = chosen;
    // Tested before the symbol bits, so StyleArial with StyleSymbol (8 + 16 = 24) gives Arial
    // without the symbol set.
    if (style & (StyleScaled | StyleArial))
        return CreateFontVariant(chosen, (style & StyleArial) ? "Arial" : nullptr, false, false, scale);
    if (style & (StyleSymbol | StyleWingdings))
        return CreateFontVariant(chosen, (style & StyleSymbol) ? "Symbol" : "Wingdings", true, false, scale);
    // Semi-bold and italic alone (style 3) end here: the entry stored above is withdrawn, as no
    // font was made from it.
    if (entry)
        *entry = nullptr;
    return nullptr;
}
