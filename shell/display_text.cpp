// display_text.cpp: display text in the display fonts, and tab fitting.
#include "shell/display_text.h"

#include "core/display_coding.h"
#include "corpus/corpus_loading.h"
#include "platform/gdi.h"
#include "platform/private_fonts.h"
#include "shell/screen_fonts.h"

#include <algorithm>
#include <cstring>

namespace {

// Measures, draws and fits text whose bytes may need different fonts. With PrivateFontPresent one
// font takes the bytes as they stand; otherwise each byte maps to a font slot and a replacement
// byte, and runs of one slot are handled in turn. Fitting measures the text and turns its tabs
// into blanks or line breaks in the caller's buffer, and DrawTextSwitchingFonts draws a text line
// by line at such breaks. Measuring and drawing leave a display font selected in the device
// context, so a caller that needs its old font must restore it.
constexpr unsigned char kTab = 9;
constexpr unsigned char kEscape = 27;
constexpr int kRunChunk = 256;

// Holds the result of ClearDisplayBits for each byte value. That function takes a string, so each
// byte is passed as a string of one character.
struct FallbackBytes {
    unsigned char of[256];
    FallbackBytes()
    {
        for (int c = 0; c < 256; ++c) {
            char one[2] = {static_cast<char>(c), 0};
            ClearDisplayBits(one);
            of[c] = static_cast<unsigned char>(one[0]);
        }
    }
};

// Calls `run`(slot, bytes, count) for each run of one class, its bytes as the
// slot's font draws them, in pieces of at most kRunChunk bytes.
template <typename Run>
void for_each_run(const char* text, int length, Run&& run)
{
    // The pieces carry no terminator, so the callback must go by the count. A run of 600 bytes in
    // one slot arrives as 256, 256 and 88.
    char cleared[kRunChunk];
    int i = 0;
    while (i < length) {
        const int slot = FallbackSlot(static_cast<unsigned char>(text[i]));
        int count = 0;
        while (i < length && count < kRunChunk && FallbackSlot(static_cast<unsigned char>(text[i])) == slot)
            cleared[count++] = static_cast<char>(FallbackByte(static_cast<unsigned char>(text[i++])));
        run(slot, cleared, count);
    }
}

DWORD pack(long height, long width)
{
    // Height 20 and width 300 give 0x0014012C. A negative height becomes 0, and only the low 16
    // bits of the width survive.
    return (static_cast<DWORD>(std::max(0L, height)) << 16) | (static_cast<DWORD>(width) & 0xFFFF);
}

// The next tab at or after `from` that stands for itself (the code byte of an
// escape pair is never one).
int next_tab(const char* text, int from, int length)
{
    // For the bytes 27, 9, 9 the answer is 2, as the first 9 belongs to the escape pair. The
    // length itself means that no tab was found.
    for (int i = from; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) == kEscape) {
            ++i; // the code byte of the pair is no tab
            continue;
        }
        if (static_cast<unsigned char>(text[i]) == kTab)
            return i;
    }
    return length;
}

int measure_width(HDC dc, const char* text, int length)
{
    return DisplayTextWidth(MeasureDisplayText(dc, text, length));
}

} // namespace

int BoundedTextLength(const char* text, int length)
{
    if (!text)
        return 0;
    // A negative length means up to the terminator; otherwise it is a limit: "abc" gives 3 with 10
    // and 2 with 2. The search stays within the limit, so a text cut there needs no terminator.
    if (length < 0)
        return static_cast<int>(std::strlen(text));
    const void* end = std::memchr(text, 0, static_cast<std::size_t>(length));
    return end ? static_cast<int>(static_cast<const char*>(end) - text) : length;
}

int FallbackSlot(unsigned char byte)
{
    // The slot must be chosen from the original byte, before FallbackByte changes it.
    if (byte < 128)
        return 1;
    return byte == 170 || byte == 191 ? 2 : 0;
}

unsigned char FallbackByte(unsigned char byte)
{
    static const FallbackBytes table;
    return table.of[byte];
}

const DisplayFontMetrics& DisplayMetrics()
{
    struct Cached {
        DisplayFontMetrics metrics{};
        HFONT fonts[DisplayFontSlots] = {};
        unsigned generation = 0;
        bool own = false;
        bool made = false;
    };
    // The cached widths hold for one set of font handles, one generation and one state of
    // PrivateFontPresent; a change in any of them measures afresh. The answered reference points
    // to this one object, so a later call may change what it shows.
    static Cached cached;
    const bool same_fonts = std::equal(std::begin(DisplayFonts), std::end(DisplayFonts), cached.fonts);
    if (cached.made && same_fonts && cached.generation == PrivateFontGeneration() &&
        cached.own == PrivateFontPresent)
        return cached.metrics;
    // A new context uses MM_TEXT, so these widths are in pixels; that is why MeasureDisplayText
    // uses them in that mapping mode only.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int widths[DisplayFontSlots][256] = {};
    for (int slot = 0; slot < DisplayFontSlots; ++slot) {
        HGDIOBJ old = SelectObject(ic, DisplayFonts[slot]);
        GetCharWidth32(ic, 0, 255, widths[slot]);
        TEXTMETRIC tm{};
        GetTextMetrics(ic, &tm);
        cached.metrics.slotHeight[slot] = static_cast<int>(tm.tmHeight);
        SelectObject(ic, old);
    }
    DeleteDC(ic);
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        // Without the private font the width is that of the replacement byte in its slot's font,
        // just as the runs draw it.
        cached.metrics.advance[c] =
            PrivateFontPresent ? widths[1][byte] : widths[FallbackSlot(byte)][FallbackByte(byte)];
    }
    std::copy(std::begin(DisplayFonts), std::end(DisplayFonts), cached.fonts);
    cached.generation = PrivateFontGeneration();
    cached.own = PrivateFontPresent;
    cached.made = true;
    return cached.metrics;
}

DWORD MeasureDisplayText(HDC dc, const char* text, int length)
{
    SelectObject(dc, DisplayFonts[1]);
    const int n = BoundedTextLength(text, length);
    if (GetMapMode(dc) == MM_TEXT) {
        // The advances as the runs would measure them, summed without a call a run.
        const DisplayFontMetrics& metrics = DisplayMetrics();
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        long width = 0;
        for (int i = 0; i < n; ++i)
            width += metrics.advance[bytes[i]];
        if (PrivateFontPresent)
            return pack(metrics.slotHeight[1], width);
        // The last byte's slot gives the height, as the last run does in the loop below: a slot
        // height of 18 is reported as 16. The private font's height is reported without this
        // deduction.
        return n == 0 ? 0 : pack(metrics.slotHeight[FallbackSlot(bytes[n - 1])] - 2, width);
    }
    SIZE size{};
    if (PrivateFontPresent) {
        GetTextExtentPoint32(dc, text ? text : "", n, &size);
        return pack(size.cy, size.cx);
    }
    long width = 0, height = 2; // an empty text measures 0
    // Slot 1 was selected at the top, so a text that starts in it needs no further selection.
    int selected = 1;
    for_each_run(text, n, [&](int slot, const char* bytes, int count) {
        if (slot != selected)
            SelectObject(dc, DisplayFonts[selected = slot]);
        GetTextExtentPoint32(dc, bytes, count, &size);
        width += size.cx;
        // Each run overwrites the height, so the last one decides it, not the tallest.
        height = size.cy;
    });
    return pack(height - 2, width);
}

void DrawDisplayText(HDC dc, int x, int y, const char* text, int length)
{
    SelectObject(dc, DisplayFonts[1]);
    const int n = BoundedTextLength(text, length);
    if (PrivateFontPresent) {
        TextOut(dc, x, y, text ? text : "", n);
        return;
    }
    const UINT align = GetTextAlign(dc);
    // The runs go left to right from the current position; text meant to be
    // centred or right-aligned is first moved by its width, as the own font
    // would place it.
    const UINT horizontal = align & TA_CENTER;
    // TA_CENTER contains the bit of TA_RIGHT, so the mask yields left, right or centre. For a
    // width of 100 at x 200, centred text starts at 150 and right-aligned text at 100.
    if (horizontal == TA_CENTER || horizontal == TA_RIGHT) {
        const int width = DisplayTextWidth(MeasureDisplayText(dc, text, n));
        x -= horizontal == TA_CENTER ? width / 2 : width;
    }
    // With TA_UPDATECP each TextOut starts at the current position and moves it on, which joins
    // the runs; the 0, 0 passed below is ignored. The vertical alignment is kept.
    SetTextAlign(dc, (align & TA_BASELINE) | TA_LEFT | TA_UPDATECP);
    MoveToEx(dc, x, y + DisplayFontOffset, nullptr);
    // Measuring may have left another slot selected, so -1 makes the first run select its font.
    int selected = -1;
    for_each_run(text, n, [&](int slot, const char* bytes, int count) {
        if (slot != selected)
            SelectObject(dc, DisplayFonts[selected = slot]);
        TextOut(dc, 0, 0, bytes, count);
    });
    SetTextAlign(dc, align);
}

int FitTextWithTabs(HDC dc, int* width, int* height, int* lineHeight, char* text, int length, int maxWidth,
                    int maxLines)
{
    const int n = BoundedTextLength(text, length);
    const DWORD whole = MeasureDisplayText(dc, text, n);
    const int line_height = DisplayTextHeight(whole);
    int widest = DisplayTextWidth(whole);
    int lines = 1;
    // A text that fits stays on one line whatever maxLines says.
    if (widest <= maxWidth) {
        bool had_tab = false;
        for (int i = next_tab(text, 0, n); i < n; i = next_tab(text, i + 1, n)) {
            text[i] = ' ';
            had_tab = true;
        }
        // The blanks may differ in width from the tabs they replace, so the text is measured
        // again.
        if (had_tab)
            widest = measure_width(dc, text, n);
    } else {
        const int blank = measure_width(dc, " ", 1);
        maxLines = std::max(maxLines, 1);
        widest = 0;
        int line_width = 0, line_start = 0;
        bool cut = false;
        for (int start = 0;;) {
            const int end = next_tab(text, start, n);
            const int piece = measure_width(dc, text + start, end - start);
            // Tabs are the only places to break, and the first piece stays on its line even when
            // too wide. With maxWidth 100, a blank of 4 and pieces of 40, 50 and 30, the second
            // ends at 44 + 50 = 94 and fits; the third would reach 98 + 30 = 128 and starts a new
            // line.
            if (start > 0 && line_width + piece > maxWidth) {
                if (lines >= maxLines) {
                    // No line is left for the rest: "..." stands for it, in
                    // place of the tab and inside the text's own bytes.
                    int at = start - 1;
                    // A comma before the tab gives way to the dots: "one,\ttwo" cut at its tab
                    // becomes "one...".
                    if (at > 0 && text[at - 1] == ',')
                        --at;
                    // The limit puts the terminator at n - 1 at the latest, so fewer than three
                    // dots are written when the rest is short.
                    const int dots = std::min(3, n - 1 - at);
                    std::memcpy(text + at, "...", static_cast<std::size_t>(dots));
                    text[at + dots] = '\0';
                    widest = std::max(widest, measure_width(dc, text + line_start, at + dots - line_start));
                    cut = true;
                    break;
                }
                // line_width includes a blank after its last piece, and half of it is taken off:
                // 98 in the example above counts as 96.
                widest = std::max(widest, line_width - blank / 2);
                text[start - 1] = '\n';
                ++lines;
                line_width = 0;
                line_start = start;
            } else if (start > 0) {
                text[start - 1] = ' ';
            }
            line_width += piece + blank;
            if (end >= n)
                break;
            start = end + 1;
        }
        // The last line has not been counted yet, unless the cut has already measured it.
        if (!cut)
            widest = std::max(widest, line_width - blank / 2);
    }
    if (width)
        *width = widest;
    if (lineHeight)
        *lineHeight = line_height;
    if (height)
        *height = line_height * lines;
    return lines;
}

void DrawTextSwitchingFonts(HDC dc, int x, int y, int lineHeight, const char* text)
{
    if (!text)
        return;
    // Each break moves y down, so an empty line still takes its height.
    for (;;) {
        const char* end = std::strchr(text, '\n');
        const int length = end ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
        DrawDisplayText(dc, x, y, text, length);
        if (!end)
            break;
        text = end + 1;
        y += lineHeight;
    }
}
