// rows_paint.cpp: painting the rows view of a query window. Each row is its
// label (text code and sentence number on a bevelled box copied from the
// scale's picture, with the optional subtext, speaker and matches boxes),
// the optional Parse Unit column and the sentence line; a word-wrapped row
// takes several screen lines. Lines are painted one at a time into a memory
// context the width of the view and copied, so nothing flickers.
#include "querywin/rows_paint.h"

#include "core/format.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset.h"
#include "corpus/mapping.h"
#include "corpus/text_codes.h"
#include "corpus/tree_node.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "query/highlight.h"
#include "querywin/line_layout.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "querywin/text_fonts.h"
#include "shell/draw_resources.h"
#include "shell/view_resources.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// PaintResultRows readies fonts, palette, brushes and memory context, then walks the rows from
// topRow down; PaintRowLines splits a row into screen lines, and PaintResultRow draws one of them,
// leaving the label's pictures to PaintRowLabel. Row data comes from the slot arrays of
// CurrentQueryWindow, a ring indexed by row number and slotMask. Values shared by the rows of one
// paint lie in `pass`, which PaintResultRows must fill first, since the inner functions take the
// update rectangle and the text's edges from it. The last two functions draw nothing: one
// invalidates the current row's label, the other tests whether a position is in view.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kPurple = RGB(128, 0, 128);
constexpr COLORREF kProblemText = RGB(255, 0, 0);
constexpr COLORREF kProblemEmpty = RGB(0, 128, 0);
// The picture of a word-wrapped row's continuation label.
constexpr int kContinuationBitmap = 10;
// Label mask of the Parse Unit column: function, category and features.
constexpr std::uint32_t kParseUnitMask = 500;
// The length limit handed to LabelText; the buffer it fills is 8 bytes larger than this.
constexpr std::size_t kParseUnitLimit = 100;
// Longer names are cut to this by snprintf; the buffer has one byte more for the terminator.
constexpr std::size_t kMappedNameLength = 13;

// What one paint keeps between its rows.
struct PaintPass {
    RECT update{};
    std::int32_t startX = 0;    // the layout's x at the text's left edge
    std::int32_t originX = 0;   // where that x is drawn
    std::int32_t textRight = 0; // the text's right edge
    // The text whose code is held in `code`, so that neighbouring rows of one text format it once;
    // -1 means none yet.
    std::int32_t labelText = -1;
    char code[32] = {};
    char mappedName[kMappedNameLength + 1] = {};
    // The text last looked up for mappedName; an empty name beside a matching number records that
    // the text has no mapped name.
    std::int32_t mappedText = -1;
};
// Shared by the functions below rather than passed down, so a paint nested in another would
// overwrite the outer one's values.
PaintPass pass;

// The low bits of slotFlags pick the colour, and a number past the table gives white; with
// highlighting off every row takes entry 1.
COLORREF row_background(const QueryWindowState* state, std::int32_t slot)
{
    if (!state->showHighlight)
        return SpeakerColours[1];
    const int n = state->slotFlags[slot] & RowColourMask;
    return n < SpeakerColourCount ? SpeakerColours[n] : kWhite;
}

// The strip belongs to the boundary below a row, so the flags come from the row after it. A new
// text adds 1 and a new subtext adds 2: a row that starts both gives RowStripBitmap + 3.
int divider_strip(const QueryWindowState* state, std::int32_t nextSlot)
{
    if (!state->showDividers)
        return RowStripBitmap;
    // The caller passes slot + 1, which can step past the ring's end; with a mask of 255, slot 256
    // wraps to 0.
    const std::uint8_t flags = state->slotFlags[nextSlot & state->slotMask];
    const bool text = flags & RowNewText;
    const bool subtext = flags & RowNewSubtext;
    return RowStripBitmap + (text ? 1 : 0) + (subtext ? 2 : 0);
}

// Empty or inverted boxes are skipped, so callers can pass clipped edges unchecked. The brush is
// made and deleted in each call, which leaves no GDI object behind.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    if (right <= left || bottom <= top)
        return;
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A text centred in a box, clipped to it.
void centred_text(HDC dc, int left, int right, int baseline, int top, int bottom, const char* text)
{
    // The clip and the alignment set below are undone by RestoreDC, so they do not narrow later
    // drawing. The text colour is the caller's and must be set before the call.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, left, top, right, bottom);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOut(dc, (left + right) / 2, baseline, text, static_cast<int>(std::strlen(text)));
    RestoreDC(dc, saved);
}

// Like centred_text, but the text starts at x, which is also the left edge of the clip; what runs
// past `right` is cut off.
void left_text(HDC dc, int x, int baseline, int right, int top, int bottom, const char* text)
{
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, x, top, right, bottom);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    TextOut(dc, x, baseline, text, static_cast<int>(std::strlen(text)));
    RestoreDC(dc, saved);
}

} // namespace

// Code 2 gives 'A' and 27 gives 'Z'; 28 starts the small letters with 'a'.
char SpeakerLetter(int code)
{
    if (code <= 0)
        return ' ';
    if (code == 1)
        return '?';
    if (code <= 27)
        return static_cast<char>('A' + code - 2);
    return static_cast<char>('a' + code - 28);
}

// Bits 0 to 11 index QueryColours, 12 and 13 stand for the two problem colours, and higher bits
// are ignored. The colours are mixed one after another in bit order. With no known bit set the
// result is 0, which is black, so PaintRowLabel calls this only for a slot with a selection.
COLORREF MixSelectionColours(std::uint32_t bits, bool lighten)
{
    COLORREF result = 0;
    int set = 0;
    for (int bit = 0; bit < 14; ++bit) {
        if (!(bits & (1u << bit)))
            continue;
        const COLORREF colour = bit < 12    ? (QueryColours[bit] & 0xFFFFFF)
                                : bit == 12 ? kProblemText
                                            : kProblemEmpty;
        // The first set bit must replace the initial black, not be mixed with it.
        if (set == 0)
            result = colour;
        else if (colour != (result & 0xFFFFFF))
            result = MixColours(result, colour) & 0xFFFFFF;
        // Counts bits, not distinct colours: two lists of the same colour leave the mix unchanged
        // but still make `set` 2, which changes the ratio used for lightening.
        ++set;
    }
    if (set && lighten)
        result = MixColoursRatio(result, kWhite, 1, set) & 0xFFFFFF;
    return result & 0xFFFFFF;
}

// The pointer leads into `pass`: it holds until a call for another text or the next paint. The
// cache is emptied with `pass` at each paint, so a changed mapping shows at the next one.
const char* FetchMappedTextName(SentencePosition position)
{
    const auto text = static_cast<std::int32_t>(TextOfPosition(position));
    if (text != pass.mappedText) {
        // Stored before the lookup, so a text without a mapped name is not looked up again on each
        // of its rows.
        pass.mappedText = text;
        pass.mappedName[0] = '\0';
        if (const char* code = MappedTextCode(text)) {
            std::snprintf(pass.mappedName, sizeof pass.mappedName, "%s", code);
        }
    }
    return pass.mappedName[0] ? pass.mappedName : nullptr;
}

void PaintDividerStrip(HDC dc, int bitmap, std::int32_t left, std::int32_t right, std::int32_t y)
{
    const SharedBitmap& strip = SharedBitmaps[bitmap];
    // Without a loaded picture a plain grey line takes the strip's place; the width test also
    // keeps the loop below from standing still on a step of 0.
    if (!strip.dc || strip.width <= 0) {
        fill(dc, left, y, right, y + 1, RGB(192, 192, 192));
        return;
    }
    // The last tile is cut to what is left: from 0 to 100 with a strip 40 wide, the widths are 40,
    // 40 and 20.
    for (int x = left; x < right; x += strip.width)
        BitBlt(dc, x, y, std::min(strip.width, right - x), 1, strip.dc, 0, 0, SRCCOPY);
}

// Draws the pictures only; PaintResultRow writes the texts over them afterwards and uses the
// returned flag to choose white or black.
bool PaintRowLabel(HDC dc, std::int32_t y, std::int32_t slot, bool isCurrent)
{
    QueryWindowState* state = CurrentQueryWindow;
    const bool focusedCurrent = isCurrent && state->rowsViewFocused;
    // The scale's picture holds three bands, one row height each: 0 for ordinary rows, 1 for the
    // current row and 2 for the current row while the view has the focus. With a row height of 18,
    // band 2 starts at y 36.
    const int band = isCurrent ? (focusedCurrent ? 2 : 1) : 0;
    HDC picture = ScalePictureDc(state->scale);
    const int bandTop = band * state->rowHeight;
    auto copy = [&](int x, int from, int width) {
        if (picture)
            BitBlt(dc, x, y, width, state->rowHeight, picture, from, bandTop, SRCCOPY);
        else
            fill(dc, x, y, x + width, y + state->rowHeight, RGB(192, 192, 192));
    };
    copy(0, 0, state->baseWidth);
    bool selectionFill = false;
    // slotSelection itself may be null, and a value of 0 means the unit is in no list; both leave
    // the plain label picture.
    if (state->slotSelection && state->slotSelection[slot]) {
        // The inset leaves the picture's bevel showing round the fill: a row height of 20 gives 2
        // pixels, and small rows still get 1.
        const int inset = std::max(state->rowHeight / 8, 1);
        fill(dc, inset, y + inset, state->baseWidth - inset, y + state->rowHeight - inset,
             MixSelectionColours(state->slotSelection[slot], !focusedCurrent));
        selectionFill = true;
    }
    // Source offsets in the picture, where the boxes stand side by side in a fixed order. The
    // targets come from the state instead, since hidden boxes take no part there.
    const int subtextFrom = state->baseWidth;
    const int speakerFrom = subtextFrom + state->unitWidth;
    const int recordingFrom = speakerFrom + state->unitWidth;
    const int matchesFrom = recordingFrom + state->unitWidth;
    if (state->showSubtext)
        copy(state->subtextX, subtextFrom, state->unitWidth);
    if (state->showSpeaker)
        copy(state->speakerX, (state->slotSpeaker[slot] & SpeakerHasRecording) ? recordingFrom : speakerFrom,
             state->unitWidth);
    if (state->showMatches)
        copy(state->matchesX, matchesFrom, state->unitAndHalf);
    // The current row's label is closed by a black line in the last pixel column before the text.
    if (isCurrent) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, state->textX - 1, y, nullptr);
        LineTo(dc, state->textX - 1, y + state->rowHeight);
        SelectObject(dc, old);
    }
    return selectionFill;
}

// `y` is the top of the whole row, not of the line, and `line` runs from 0 to the row's line count
// less 1. Both the direct and the memory context path use these view coordinates; PaintRowLines
// moves the memory context's origin to suit.
void PaintResultRow(HDC dc, std::int32_t y, std::int32_t slot, bool isCurrent, HBRUSH continuationBrush,
                    std::int32_t line)
{
    QueryWindowState* state = CurrentQueryWindow;
    // A slot with a line count of 0 is still painted as one line, the same rule the row walk uses
    // for its heights.
    const int lines = std::max(state->slotLines[slot], 1);
    const int top = y + line * state->rowHeight;
    const bool last = line == lines - 1;
    // The last line gives up its bottom pixel to the divider strip; earlier lines fill their whole
    // height, so no gap shows inside a wrapped row.
    const int bottom = top + state->rowHeight - (last ? 1 : 0);
    // The text stands five sixths down the line: a row height of 18 puts the baseline at 15.
    const int baseline = top + state->rowHeight * 5 / 6;
    const COLORREF background = row_background(state, slot);
    const int strip = divider_strip(state, slot + 1);
    const SentencePosition position = state->slotPosition[slot];
    TreeNode* matchTree = SlotMatchTree(state, slot);

    // 1. The label, or the continuation of a wrapped row.
    bool selectionFill = false;
    if (line == 0) {
        selectionFill = PaintRowLabel(dc, top, slot, isCurrent);
    } else {
        // A continuation line has no label boxes, so its area reaches as far as the Parse Unit
        // column, or grey fills it when there is no pattern brush.
        RECT area{0, top, state->parseUnitX, top + state->rowHeight};
        if (continuationBrush)
            FillRect(dc, &area, continuationBrush);
        else
            fill(dc, 0, top, state->parseUnitX, top + state->rowHeight, RGB(192, 192, 192));
        HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, state->parseUnitX - 1, top, nullptr);
        LineTo(dc, state->parseUnitX - 1, top + state->rowHeight);
        SelectObject(dc, old);
        // The mapped name goes on the second line alone, so a row that fits on one line does not
        // show it.
        if (line == 1)
            if (const char* name = FetchMappedTextName(position)) {
                SetTextColor(dc, kPurple);
                left_text(dc, 5, baseline, state->parseUnitX - 2, top, top + state->rowHeight, name);
            }
    }

    // 3. The Parse Unit column.
    if (state->showParseUnit && pass.update.left < state->textX && pass.update.right > state->parseUnitX) {
        const int right = state->parseUnitX + state->parseUnitWidth;
        fill(dc, state->parseUnitX, top, right, bottom, background);
        // The label stands on the first line; further lines of a wrapped row get the background
        // alone.
        if (line == 0 && matchTree) {
            char label[kParseUnitLimit + 8] = {};
            matchTree->LabelText(label, sizeof label, kParseUnitMask, kParseUnitLimit, 0);
            SetTextColor(dc, kBlue);
            left_text(dc, state->parseUnitX + 2, baseline, right, top, bottom, label);
        }
        if (last)
            PaintDividerStrip(dc, strip, state->parseUnitX, right, bottom);
        // The marker stands just right of the column and is stretched to the row height, so it
        // joins up from line to line.
        const SharedBitmap& marker = SharedBitmaps[MarkerBitmap];
        if (marker.dc)
            StretchBlt(dc, right, top, marker.width, state->rowHeight, marker.dc, 0, 0, marker.width,
                       marker.height, SRCCOPY);
        else
            fill(dc, right, top, right + 4, top + state->rowHeight, RGB(128, 128, 128));
    }

    // 4. The label's texts.
    if (line == 0 && pass.update.left < state->textX) {
        // White is needed on the focused band and on a selection fill, black on the other
        // pictures.
        const bool light = (isCurrent && state->rowsViewFocused) || selectionFill;
        SetTextColor(dc, light ? kWhite : kBlack);
        const auto text = static_cast<std::int32_t>(TextOfPosition(position));
        // The code is formatted again only when the text changes; a failed format leaves an empty
        // code, which is remembered for that text too.
        if (text != pass.labelText) {
            pass.labelText = text;
            if (!FormatTextCode(pass.code, sizeof pass.code, text, false))
                pass.code[0] = '\0';
        }
        const int labelBottom = top + state->rowHeight;
        left_text(dc, 5, baseline, state->numberX - 2, top, labelBottom, pass.code);
        char number[16];
        std::snprintf(number, sizeof number, SentenceNumberFormat[0] ? SentenceNumberFormat : "%d",
                      static_cast<int>(SentenceOfPosition(position)));
        left_text(dc, state->numberX, baseline, state->baseWidth - 2, top, labelBottom, number);
        if (state->showSubtext) {
            // The subtext byte is read as signed, so a stored 255 prints as -1.
            std::snprintf(number, sizeof number, "%d",
                          static_cast<int>(static_cast<std::int8_t>(state->slotSubtext[slot])));
            centred_text(dc, state->subtextX, state->subtextX + state->unitWidth, baseline, top, labelBottom,
                         number);
        }
        const int code = state->slotSpeaker[slot] & SpeakerCodeMask;
        if (state->showSpeaker && code != 0) {
            const char letter[2] = {SpeakerLetter(code), '\0'};
            // A recording that is playing turns the letter navy, whatever the light or dark choice
            // for the other texts.
            SetTextColor(dc, (state->slotSpeaker[slot] & SpeakerRecordingNow) ? kNavy
                                                                              : (light ? kWhite : kBlack));
            centred_text(dc, state->speakerX, state->speakerX + state->unitWidth, baseline, top, labelBottom,
                         letter);
        }
        if (state->showMatches) {
            std::snprintf(number, sizeof number, "%d", static_cast<int>(state->slotMatchCount[slot]));
            SetTextColor(dc, kWhite);
            centred_text(dc, state->matchesX, state->matchesX + state->unitAndHalf, baseline, top,
                         labelBottom, number);
        }
    }

    // 5. The sentence line.
    const int saved = SaveDC(dc);
    // The clip keeps scrolled text and the strip's first tile, which may begin left of textX, out
    // of the label columns.
    IntersectClipRect(dc, state->textX, top, pass.textRight, top + state->rowHeight);
    fill(dc, state->textX, top, pass.textRight, bottom, background);
    if (last) {
        // C++ gives a negative remainder for a negative startX, so the width is added and the
        // remainder taken again: -3 with a width of 8 gives 5, not -3. The width of at least 1
        // prevents a division by zero.
        const int stripWidth = std::max(SharedBitmaps[strip].width, 1);
        PaintDividerStrip(dc, strip, state->textX - ((pass.startX % stripWidth + stripWidth) % stripWidth),
                          pass.textRight, bottom);
    }
    SetTextColor(dc, kBlack);
    // A slot without a layout keeps its background and divider but shows no text.
    if (LineLayout* layout = state->slotLayout[slot]) {
        // With one row per match, each row's start is moved by its own anchor, while pass.startX
        // is common to all rows.
        const std::int32_t startX =
            pass.startX + (RowPerMatch(state->concordance) ? state->slotAnchor[slot] : 0);
        PaintLineLayout(layout, dc, pass.originX, pass.textRight - pass.originX, startX, top,
                        state->rowHeight * 5 / 6, state->wrapWidth, lines > 1, line, nullptr, nullptr);
    }
    RestoreDC(dc, saved);
}

void PaintRowLines(HDC dc, std::int32_t y, std::int32_t slot, SentencePosition, bool isCurrent,
                   HBRUSH continuationBrush, HDC memoryDc)
{
    QueryWindowState* state = CurrentQueryWindow;
    const int lines = std::max(state->slotLines[slot], 1);
    for (int line = 0; line < lines; ++line) {
        const int top = y + line * state->rowHeight;
        // Further lines wholly outside the update are skipped; the first line is drawn whenever
        // the row itself was chosen.
        if (line != 0 && (top + state->rowHeight <= pass.update.top || top >= pass.update.bottom))
            continue;
        if (!memoryDc) {
            PaintResultRow(dc, y, slot, isCurrent, continuationBrush, line);
            continue;
        }
        // The line is drawn at the memory context's top, then copied.
        POINT old{};
        // Moves the origin so that view coordinate `top` falls on the bitmap's row 0. It must be
        // put back before the BitBlt, which reads from 0, 0.
        SetViewportOrgEx(memoryDc, 0, -top, &old);
        PaintResultRow(memoryDc, y, slot, isCurrent, continuationBrush, line);
        SetViewportOrgEx(memoryDc, old.x, old.y, nullptr);
        BitBlt(dc, 0, top, state->viewWidth, state->rowHeight, memoryDc, 0, 0, SRCCOPY);
    }
}

// Paints the rows that meet the clip box, then clears the space below the last one. The memory
// context only avoids flicker: when it cannot be made, the rows are painted straight to `dc`.
void PaintResultRows(HDC dc, bool useMemoryDc)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state)
        return;
    // With no usable clip box the whole view counts as the update.
    RECT update{};
    if (GetClipBox(dc, &update) == NULLREGION || IsRectEmpty(&update))
        update = RECT{0, 0, state->viewWidth, state->viewHeight};
    // Clears the cached code and mapped name of the previous paint before the new edges are set.
    pass = PaintPass{};
    pass.update = update;
    ScopedTextFontSet fonts(state->scale);
    SelectAppPalette(dc);
    // The layout code reads these shared settings, so the row height and owner must be set before
    // the first line is painted.
    LayoutSettings.lineHeight = state->rowHeight;
    SetLayoutOwner(state->hwnd, state->showHighlight != 0);
    const int paintLeft = std::max<int>(update.left, state->textX);
    pass.originX = paintLeft;
    // With scrollX 40, textX 100 and an update starting at 150, originX is 150 and startX is 40 +
    // 50 = 90.
    pass.startX = state->scrollX + (paintLeft - state->textX);
    pass.textRight = std::min<int>(update.right, state->viewWidth);

    HDC memoryDc = nullptr;
    HBITMAP memoryBitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldMemoryFont = nullptr;
    if (useMemoryDc && state->viewWidth > 0 && state->rowHeight > 0) {
        memoryDc = CreateCompatibleDC(dc);
        // Made from `dc`, since a new memory context holds a monochrome bitmap and would give a
        // compatible one without colour.
        memoryBitmap = memoryDc ? CreateCompatibleBitmap(dc, state->viewWidth, state->rowHeight) : nullptr;
        if (memoryBitmap) {
            oldBitmap = SelectObject(memoryDc, memoryBitmap);
            SetTextAlign(memoryDc, TA_BASELINE);
            SetBkMode(memoryDc, TRANSPARENT);
            SelectAppPalette(memoryDc);
            if (LayoutSettings.fonts.fonts[0])
                oldMemoryFont = SelectObject(memoryDc, LayoutSettings.fonts.fonts[0]);
        } else if (memoryDc) {
            DeleteDC(memoryDc);
            memoryDc = nullptr;
        }
    }
    const int savedDc = SaveDC(dc);
    SetTextAlign(dc, TA_BASELINE);
    // Lets the label pictures and row colours show behind the letters.
    SetBkMode(dc, TRANSPARENT);
    if (LayoutSettings.fonts.fonts[0])
        SelectObject(dc, LayoutSettings.fonts.fonts[0]);
    HBRUSH continuation = nullptr;
    HBITMAP continuationBitmap = nullptr;
    if (state->concordance == ConcordanceWrap) {
        continuationBitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(kContinuationBitmap));
        if (continuationBitmap)
            continuation = CreatePatternBrush(continuationBitmap);
    }

    // The top row may be partly scrolled out: an offset of 7 with rows 18 high puts it from -7 to
    // 11.
    std::int32_t y = -state->topRowOffset;
    std::int64_t row = state->topRow;
    const auto rows = static_cast<std::int64_t>(state->rowCount);
    for (; state->matchSet && row < rows && y < state->viewHeight; ++row) {
        const std::int32_t slot = static_cast<std::int32_t>(row) & state->slotMask;
        const std::int32_t bottom = y + std::max(state->slotLines[slot], 1) * state->rowHeight;
        // Rows outside the update and slots without a position are not drawn, but y still moves
        // past them, so the rows below stay in place.
        if (bottom > update.top && y < update.bottom &&
            state->slotPosition[slot] != static_cast<SentencePosition>(-1))
            PaintRowLines(dc, y, slot, state->slotPosition[slot], row == state->currentRow, continuation,
                          memoryDc);
        y = bottom;
    }
    // While rows remain, the view is painted to its bottom; otherwise this is where the last row
    // ends.
    state->paintedBottom = row < rows ? state->viewHeight : y;
    if (row >= rows || !state->matchSet) {
        const int below = std::max(y, 0);
        if (below < state->viewHeight) {
            RECT rest{0, below, state->viewWidth, state->viewHeight};
            FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
            HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveToEx(dc, 0, below, nullptr);
            LineTo(dc, state->viewWidth, below);
            SelectObject(dc, old);
        }
    }
    // Brings back the caller's font, clip and text modes; the brush and bitmap can go afterwards,
    // as they were not selected into `dc`.
    RestoreDC(dc, savedDc);
    if (continuation)
        DeleteObject(continuation);
    if (continuationBitmap)
        DeleteObject(continuationBitmap);
    if (memoryDc) {
        // A bitmap or font must be selected out before it is deleted or its context goes, hence
        // the order here.
        if (oldMemoryFont)
            SelectObject(memoryDc, oldMemoryFont);
        SelectObject(memoryDc, oldBitmap);
        DeleteObject(memoryBitmap);
        DeleteDC(memoryDc);
    }
}

// Covers the label of the row's first line, not its text. False means that there is no view or
// that the row lies outside topRow .. topRow + rowsInView.
bool InvalidateCurrentRowLabel(bool updateNow)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->rowsView || state->currentRow < state->topRow ||
        state->currentRow > state->topRow + state->rowsInView)
        return false;
    RECT r{0, state->currentRowY, state->textX, state->currentRowY + state->rowHeight};
    InvalidateRect(state->rowsView, &r, FALSE);
    // Without this the repaint waits for the next WM_PAINT in the message loop.
    if (updateNow)
        UpdateWindow(state->rowsView);
    return true;
}

bool IsPositionInView(SentencePosition position)
{
    QueryWindowState* state = CurrentQueryWindow;
    if (!state || !state->matchSet || !state->topChunk || state->topIndex >= state->topChunk->used)
        return false;
    // Positions before the top row are turned away here, without looking up their row.
    if (HitPositionBelow(position, state->topChunk->positions[state->topIndex]))
        return false;
    const std::int32_t row = RowOfUnit(position, 0);
    // The distance from the top row is reduced by what is scrolled out: 300 less an offset of 10
    // is 290, which is out of view when the view is 280 high.
    return row >= state->topRow && RowOffset(state->topRow, row) - state->topRowOffset < state->viewHeight;
}
