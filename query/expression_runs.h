// expression_runs.h: node formulas laid out as runs of text for the boxes of
// the tree windows: names in their list styles, brackets, not-signs and
// connective glyphs, then measured, wrapped into centred lines, drawn (with
// highlight bands under the alternative being edited), invalidated and hit.
//
// A run list (WVISFRAME) is a DLLIST of ExpressionRuns, 16 to a block. The
// layout appends to the global ExpressionFrame; its caller takes the frame
// over when the layout is done. A run's text is never owned: a constant or a
// term's identifier. Wrapping leaves its line table in ScratchWork (at most
// ExpressionLineLimit lines: past the limit the rest stays on the last line).
#pragma once

#include "core/dllist.h"
#include "platform/gdi_types.h"
#include "platform/win_handles.h"

#include <cstddef>
#include <cstdint>

class WILD_PROP;
struct FeatureSet;
struct FontTableEntry;
struct TermCell;

// Styles of a run.
inline constexpr std::uint8_t RunFunction = 1; // a function name or its list's bracket
inline constexpr std::uint8_t RunCategory = 2;
inline constexpr std::uint8_t RunFeature = 3;
inline constexpr std::uint8_t RunPlain = 5;      // brackets, signs and constants of the formula
inline constexpr std::uint8_t RunConnective = 6; // the glyph between alternatives

// Flags of a run.
inline constexpr std::uint32_t RunSymbolFont = 1;
inline constexpr std::uint32_t RunBold = 2;
inline constexpr std::uint32_t RunMarkMask = 4 | 8 | 16; // consistency marks of the name
inline constexpr std::uint32_t RunUnderlined = 32;       // dotted underline
inline constexpr std::uint32_t RunLineEnd = 64;          // last run of its line (set by drawing)
inline constexpr std::uint32_t RunNoBreak = 128;         // no line break after this run

// The glyph bytes of the runs: the not-sign, and the "Symbol" font's and/or.
inline constexpr unsigned char RunNotByte = 172;
inline constexpr unsigned char RunAndByte = 217;
inline constexpr unsigned char RunOrByte = 218;

struct ExpressionRun {
    std::int32_t gapAfter;  // space after the run when another run follows on its line
    std::int32_t gapBefore; // space before the run
    WILD_PROP* node;        // the formula node the run belongs to
    const char* text;       // not owned
    std::int32_t length;    // bytes of the text
    std::uint8_t style;     // Run... styles above
    std::uint32_t flags;    // Run... flags above
    std::int32_t width;     // measured width of the text
    std::int32_t x, y;      // where the run was last drawn
};

// The run list: a DLLIST of ExpressionRuns, 16 to a block.
class WVISFRAME : public DLLIST {
public:
    WVISFRAME();
    DLLIST* NewBlock() const override;
};

// The frame the layout appends to; none when it could not be made.
extern WVISFRAME* ExpressionFrame;

// One entry of the wrapping's line table.
struct ExpressionLine {
    std::int32_t width; // without the last run's gap after
    std::int32_t runs;
};
inline constexpr int ExpressionLineLimit = 64;
// The line table WrapExpressionRuns fills (in ScratchWork).
ExpressionLine* ExpressionLineTable();

// Makes a new empty frame the ExpressionFrame (the old one stays with whoever
// took it over); none when memory ran out.
void CreateExpressionFrame();
// Appends a run to ExpressionFrame (nothing without a frame).
void AppendExpressionRun(WILD_PROP* node, std::uint8_t style, const char* text, std::uint32_t flags,
                         std::int32_t gapBefore, std::int32_t gapAfter);
// Appends the runs of the node's tree.
void BuildExpressionRuns(WILD_PROP* node, int gap);
// Modes of BuildSetExpressionRuns: 0 one list on its own (no brackets, no
// separators), 2 a feature list in round brackets, 3 a function or category
// list (square brackets around a set).
inline constexpr int RunListAlone = 0;
inline constexpr int RunListFeatures = 2;
inline constexpr int RunListTerms = 3;
// Appends the runs of one list of a leaf, in the list's style.
void BuildSetExpressionRuns(WILD_PROP* node, const TermCell* list, std::uint8_t style, int mode, int gap,
                            const FeatureSet* combinationSet);

// Every run's width in the context's font, or in the entry's Symbol or bold
// variant for runs that ask for one.
void MeasureExpressionRuns(WVISFRAME* frame, HDC dc, const FontTableEntry* entry);
// Breaks the runs into lines of at most `width` (a group of runs joined by
// RunNoBreak is never split); fills the line table and returns its count.
int WrapExpressionRuns(WVISFRAME* frame, int width);
// Draws the lines centred on centreX, the first line's y half the block's
// height above middleY; records every run's place and line ends. With
// `highlight`, the runs of a marked or current node get a band below them.
void DrawExpressionRuns(WVISFRAME* frame, HDC dc, const FontTableEntry* entry, bool highlight, int centreX,
                        int middleY, const ExpressionLine* lines, int lineCount, int lineHeight);
// Invalidates (with erasing) the highlight bands of the node's runs.
void InvalidateExpressionRuns(WVISFRAME* frame, HWND window, const WILD_PROP* node, int lineHeight);
// The run under the point on the last drawing, or none.
ExpressionRun* HitTestExpressionRuns(WVISFRAME* frame, int x, int y, int lineHeight);

// Every run of the frame, in order (tests, and the callers that walk them).
int ExpressionRunCount(WVISFRAME* frame);
ExpressionRun* ExpressionRunAt(WVISFRAME* frame, int index);
