// expression_runs.cpp: laying a node formula out as text runs, measuring,
// wrapping, drawing, invalidating and hit-testing them.
#include "query/expression_runs.h"

#include "core/feature_set.h"
#include "core/pseudo_features.h"
#include "core/scratch.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/window.h"
#include "query/cquery_services.h"
#include "query/wild_prop.h"

#include <cstring>

WVISFRAME* ExpressionFrame = nullptr;

static_assert(sizeof(ExpressionLine) * ExpressionLineLimit <= ScratchWorkSize,
              "the line table lives in ScratchWork");

namespace {

// The constant texts of runs.
constexpr char kNot[] = {static_cast<char>(RunNotByte), 0};
constexpr char kAnd[] = {static_cast<char>(RunAndByte), 0};
constexpr char kOr[] = {static_cast<char>(RunOrByte), 0};

// A cursor over the runs of a frame, block by block.
class RunCursor {
public:
    explicit RunCursor(WVISFRAME* frame) : block_(frame) { settle(); }
    ExpressionRun* get() const
    {
        return block_ ? reinterpret_cast<ExpressionRun*>(block_->Element(index_)) : nullptr;
    }
    void next()
    {
        ++index_;
        settle();
    }

private:
    void settle()
    {
        while (block_ && index_ >= block_->count) {
            block_ = block_->next;
            index_ = 0;
        }
    }
    DLLIST* block_;
    int index_ = 0;
};

int non_negative(int gap) { return gap < 0 ? 0 : gap; }

// The run ends its line: the drawing's line-end flag.
bool ends_line(const ExpressionRun* run) { return (run->flags & RunLineEnd) != 0; }

// The right edge of a run's extent (its gap after unless it ends its line).
int extent_right(const ExpressionRun* run)
{
    return run->x + run->gapBefore + run->width + (ends_line(run) ? 0 : run->gapAfter);
}

// Where a node's runs end: at the first run of its next sibling, or of its
// parent when it has none (the parent's closing bracket); none at the root.
const WILD_PROP* span_stop(const WILD_PROP* node)
{
    return static_cast<const WILD_PROP*>(node->nextSibling ? node->nextSibling : node->parent);
}

RECT band_rect(const ExpressionRun* run, int lineHeight)
{
    return RECT{run->x, run->y + static_cast<LONG>(0.1 * lineHeight), extent_right(run),
                run->y + static_cast<LONG>(0.3 * lineHeight)};
}

// The "Symbol" and bold variants of a font entry, made on first use and
// deleted when the operation ends.
class FontVariants {
public:
    explicit FontVariants(const FontTableEntry* entry) : entry_(entry) {}
    ~FontVariants()
    {
        for (HFONT font : fonts_)
            if (font)
                DeleteObject(font);
    }
    FontVariants(const FontVariants&) = delete;
    FontVariants& operator=(const FontVariants&) = delete;

    // The font a run asks for, or null for the context's own.
    HFONT for_run(const ExpressionRun* run)
    {
        const unsigned kind = run->flags & (RunSymbolFont | RunBold);
        if (kind == 0)
            return nullptr;
        if (!tried_[kind]) {
            tried_[kind] = true;
            const bool symbol = (kind & RunSymbolFont) != 0;
            fonts_[kind] = ExpressionFontVariant(entry_, symbol ? "Symbol" : nullptr, symbol,
                                                 (kind & RunBold) != 0, 1.0f);
        }
        return fonts_[kind];
    }

private:
    const FontTableEntry* entry_;
    HFONT fonts_[4] = {};
    bool tried_[4] = {};
};

// Selects a run's font for the scope of one measurement or drawing.
class RunFont {
public:
    RunFont(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~RunFont()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    RunFont(const RunFont&) = delete;
    RunFont& operator=(const RunFont&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The flags of a name of a list: bold for a class, its consistency marks,
// the dotted underline of a looked-up name.
std::uint32_t item_flags(const TermCell* cell)
{
    std::uint32_t flags = (cell->flag & TermCellClass) ? RunBold : 0;
    if (cell->order >= 32)
        flags |= static_cast<std::uint32_t>((cell->order >> 5) & 7) << 2;
    if (cell->flag & TermCellLookUpMark)
        flags |= RunUnderlined;
    return flags;
}

// The separator before an item of a list: the or-glyph between the names of
// a term set, a comma between features.
void append_separator(WILD_PROP* node, std::uint8_t style, int mode, int gap)
{
    if (mode == 1) {
        AppendExpressionRun(node, style, kOr, RunSymbolFont | (gap < 0 ? RunNoBreak : 0), gap,
                            non_negative(gap));
    } else {
        const int half = gap / 2;
        AppendExpressionRun(node, style, ",", half < 0 ? RunNoBreak : 0, 0, non_negative(half));
    }
}

// One entry of a list: its separator (none before the first, none in a list
// shown alone), its not-sign, its name. Alone, an entry may end a line and
// keeps the gap after it; in brackets it stays with what follows.
void append_entry(WILD_PROP* node, std::uint8_t style, int mode, int gap, bool first, bool notSign,
                  const char* text, std::uint32_t flags)
{
    if (mode != RunListAlone && !first)
        append_separator(node, style, mode, gap);
    if (notSign)
        AppendExpressionRun(node, style, kNot, RunNoBreak, 0, 0);
    if (mode == RunListAlone)
        AppendExpressionRun(node, style, text, flags, 0, non_negative(gap));
    else
        AppendExpressionRun(node, style, text, flags | RunNoBreak, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// The frame.

WVISFRAME::WVISFRAME() : DLLIST(sizeof(ExpressionRun), 16) {}

DLLIST* WVISFRAME::NewBlock() const
{
    auto* block = new WVISFRAME;
    if (block)
        block->ownsElements = ownsElements;
    return block;
}

ExpressionLine* ExpressionLineTable() { return reinterpret_cast<ExpressionLine*>(ScratchWork); }

void CreateExpressionFrame()
{
    auto* frame = new WVISFRAME;
    if (frame && !frame->storage) {
        DLLIST::DestroyAndFree(frame);
        frame = nullptr;
    }
    ExpressionFrame = frame;
}

void AppendExpressionRun(WILD_PROP* node, std::uint8_t style, const char* text, std::uint32_t flags,
                         std::int32_t gapBefore, std::int32_t gapAfter)
{
    if (!ExpressionFrame)
        return;
    ExpressionRun run{};
    run.gapAfter = gapAfter;
    run.gapBefore = gapBefore;
    run.node = node;
    run.text = text;
    run.length = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
    run.style = style;
    run.flags = flags;
    DLLIST::Append(ExpressionFrame, &run);
}

int ExpressionRunCount(WVISFRAME* frame) { return frame ? DLLIST::TotalCount(frame) : 0; }

ExpressionRun* ExpressionRunAt(WVISFRAME* frame, int index)
{
    if (!frame)
        return nullptr;
    DLLIST* block = DLLIST::BlockOfIndex(frame, index);
    return block ? reinterpret_cast<ExpressionRun*>(block->Element(index)) : nullptr;
}

// ---------------------------------------------------------------------------
// Layout.

void BuildExpressionRuns(WILD_PROP* node, int gap)
{
    if (!node)
        return;
    if (node->flags & PropNegated)
        AppendExpressionRun(node, RunPlain, kNot, RunNoBreak, 0, 0);
    if (node->firstChild) {
        AppendExpressionRun(node, RunPlain, "(", RunNoBreak, 0, 0);
        for (ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
            auto* child = static_cast<WILD_PROP*>(c);
            if (c != node->firstChild)
                AppendExpressionRun(child, RunConnective, (child->flags & PropAnd) ? kAnd : kOr,
                                    RunSymbolFont | (gap < 0 ? RunNoBreak : 0), gap, non_negative(gap));
            BuildExpressionRuns(child, gap);
        }
        AppendExpressionRun(node, RunPlain, ")", RunNoBreak, 0, 0);
        return;
    }
    if (IsConstantType(node->type)) {
        AppendExpressionRun(node, RunPlain, IsTrueType(node->type) ? "True" : "False", RunNoBreak, 0, 0);
        return;
    }
    if (node->formFlags & WildFormExact)
        AppendExpressionRun(node, RunPlain, "=", RunNoBreak, 0, 0);
    BuildSetExpressionRuns(node, node->functions, RunFunction, RunListTerms, gap, nullptr);
    AppendExpressionRun(node, RunPlain, ",", (node->functions && node->categories) ? 0 : RunNoBreak, 0, 0);
    BuildSetExpressionRuns(node, node->categories, RunCategory, RunListTerms, gap, nullptr);
    if (node->features || node->combinationSet)
        BuildSetExpressionRuns(node, node->features, RunFeature, RunListFeatures, gap, node->combinationSet);
}

void BuildSetExpressionRuns(WILD_PROP* node, const TermCell* list, std::uint8_t style, int mode, int gap,
                            const FeatureSet* combinationSet)
{
    if (!node || !ExpressionFrame)
        return;
    const bool exact = (node->formFlags & WildFormExact) != 0;
    // The brackets opened, innermost last, with the run index of the one
    // that goes again when no item follows it.
    const char* closers[2] = {};
    int openCount = 0;
    int removable = -1;
    if (mode == RunListTerms) {
        if (list && list->flag != 0) {
            AppendExpressionRun(node, style, "[", RunNoBreak, 0, 0);
            closers[openCount++] = "]";
        }
        mode = 1;
    } else if (mode == RunListFeatures) {
        removable = ExpressionRunCount(ExpressionFrame);
        AppendExpressionRun(node, style, "(", RunNoBreak, 0, 0);
        closers[openCount++] = ")";
    }
    if (mode == 1) {
        if (list && (list->flag & TermCellNegated))
            AppendExpressionRun(node, style, kNot, RunNoBreak, 0, 0);
        if (list && list->next) {
            removable = ExpressionRunCount(ExpressionFrame);
            AppendExpressionRun(node, style, "[", RunNoBreak, 0, 0);
            closers[openCount++] = "]";
        }
    }

    bool written = false;
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value || (exact && (cell->flag & TermCellClass)))
            continue;
        const bool negated = (cell->flag & TermCellNegated) != 0;
        append_entry(node, style, mode, gap, !written, negated && mode != 1, cell->value->identifier,
                     item_flags(cell));
        written = true;
    }

    // The pseudo-feature classes the combination set fixes.
    if (combinationSet && CombinationClassCount() >= 2) {
        for (int v = 1; v < CombinationClassCount(); ++v) {
            int off = 0;
            if (!combinationSet->IsClassFixed(v, off))
                continue;
            const EL* term = v < PseudoFeatureCount && PseudoFeatureArray ? PseudoFeatureArray[v] : nullptr;
            append_entry(node, style, mode, gap, !written, off != 0, term ? term->identifier : "", 0);
            written = true;
        }
    }

    // Close in reverse order; a bracket with nothing inside goes again.
    for (int i = openCount - 1; i >= 0; --i) {
        const bool innermost = i == openCount - 1;
        if (!written && innermost && removable >= 0) {
            DLLIST::RemoveAt(ExpressionFrame, removable, nullptr);
            continue;
        }
        AppendExpressionRun(node, style, closers[i], RunNoBreak, 0, 0);
    }
}

// ---------------------------------------------------------------------------
// Measuring and wrapping.

void MeasureExpressionRuns(WVISFRAME* frame, HDC dc, const FontTableEntry* entry)
{
    if (!frame || !dc)
        return;
    FontVariants variants(entry);
    for (RunCursor c(frame); ExpressionRun* run = c.get(); c.next()) {
        RunFont font(dc, variants.for_run(run));
        SIZE size{};
        if (run->length > 0 && GetTextExtentPoint32(dc, run->text, run->length, &size))
            run->width = size.cx;
        else
            run->width = 0;
    }
}

int WrapExpressionRuns(WVISFRAME* frame, int width)
{
    ExpressionLine* lines = ExpressionLineTable();
    if (!frame || ExpressionRunCount(frame) == 0)
        return 0;
    // The last run may always end a line.
    if (ExpressionRun* last = ExpressionRunAt(frame, ExpressionRunCount(frame) - 1))
        last->flags &= ~RunNoBreak;

    int lineCount = 0;
    int lineWidth = 0; // with the last group's gap after
    int lastGap = 0;
    int lineRuns = 0;
    auto close_line = [&] {
        lines[lineCount].width = lineWidth - lastGap;
        lines[lineCount].runs = lineRuns;
        ++lineCount;
        lineWidth = lastGap = lineRuns = 0;
    };
    RunCursor c(frame);
    while (c.get()) {
        // One group: runs joined by RunNoBreak up to the first without it.
        int groupWidth = 0;
        int groupRuns = 0;
        int groupGap = 0;
        for (ExpressionRun* run = c.get(); run; run = c.get()) {
            groupWidth += run->width + run->gapBefore;
            groupGap = run->gapAfter;
            ++groupRuns;
            c.next();
            if (!(run->flags & RunNoBreak))
                break;
        }
        // A full table keeps the rest on its last line.
        if (lineRuns > 0 && lineWidth + groupWidth > width && lineCount < ExpressionLineLimit - 1)
            close_line();
        lineWidth += groupWidth + groupGap;
        lastGap = groupGap;
        lineRuns += groupRuns;
    }
    close_line();
    return lineCount;
}

// ---------------------------------------------------------------------------
// Drawing.

void DrawExpressionRuns(WVISFRAME* frame, HDC dc, const FontTableEntry* entry, bool highlight, int centreX,
                        int middleY, const ExpressionLine* lines, int lineCount, int lineHeight)
{
    if (!frame || !dc || !lines)
        return;
    FontVariants variants(entry);
    HBRUSH red = nullptr;
    HPEN underline = nullptr;
    const COLORREF textColour = GetTextColor(dc);

    // The highlight span in force: the node whose runs are banded, where it
    // stops and with which brush.
    const WILD_PROP* spanStop = nullptr;
    bool inSpan = false;
    bool spanMarked = false;

    RunCursor c(frame);
    int y = middleY - lineCount * lineHeight / 2;
    for (int line = 0; line < lineCount && c.get(); ++line, y += lineHeight) {
        int x = centreX - lines[line].width / 2;
        for (int i = 0; i < lines[line].runs && c.get(); ++i, c.next()) {
            ExpressionRun* run = c.get();
            run->x = x;
            run->y = y;
            if (i == lines[line].runs - 1)
                run->flags |= RunLineEnd;
            else
                run->flags &= ~RunLineEnd;

            if (highlight) {
                if (inSpan && run->node == spanStop)
                    inSpan = false;
                if (!inSpan && run->style != RunConnective && run->node &&
                    (run->node->flags & (PropMarked | PropCurrent))) {
                    inSpan = true;
                    spanMarked = (run->node->flags & PropMarked) != 0;
                    spanStop = span_stop(run->node);
                }
                if (inSpan) {
                    const RECT band = band_rect(run, lineHeight);
                    HBRUSH brush = nullptr;
                    if (spanMarked) {
                        if (!red)
                            red = CreateSolidBrush(RGB(255, 0, 0));
                        brush = red;
                    } else {
                        brush = ExpressionHighlightBrush();
                    }
                    if (brush)
                        FillRect(dc, &band, brush);
                }
            }

            const std::uint32_t marks = (run->flags & RunMarkMask) >> 2;
            if (marks)
                SetTextColor(dc, ExpressionMarkColour(marks == 1 ? 0 : marks == 2 ? 1 : marks == 3 ? 2 : 3));
            {
                RunFont font(dc, variants.for_run(run));
                if (run->length > 0)
                    TextOut(dc, x + run->gapBefore, y, run->text, run->length);
            }
            if (marks)
                SetTextColor(dc, textColour);
            if (run->flags & RunUnderlined) {
                if (!underline)
                    underline = CreatePen(PS_DOT, 1, ExpressionUnderlineColour());
                HGDIOBJ old = SelectObject(dc, underline);
                MoveToEx(dc, x + run->gapBefore + 1, y + 2, nullptr);
                LineTo(dc, x + run->gapBefore + run->width, y + 2);
                SelectObject(dc, old);
            }
            x += run->gapBefore + run->width + run->gapAfter;
        }
    }
    if (red)
        DeleteObject(red);
    if (underline)
        DeleteObject(underline);
}

void InvalidateExpressionRuns(WVISFRAME* frame, HWND window, const WILD_PROP* node, int lineHeight)
{
    if (!frame || !window || !node)
        return;
    const WILD_PROP* stop = span_stop(node);
    bool inside = false;
    for (RunCursor c(frame); ExpressionRun* run = c.get(); c.next()) {
        if (!inside) {
            if (run->node != node)
                continue;
            inside = true;
        } else if (run->node == stop) {
            break;
        }
        const RECT band = band_rect(run, lineHeight);
        InvalidateRect(window, &band, TRUE);
    }
}

ExpressionRun* HitTestExpressionRuns(WVISFRAME* frame, int x, int y, int lineHeight)
{
    RunCursor c(frame);
    const ExpressionRun* first = c.get();
    if (!first || !(y > first->y - lineHeight + 0.2 * lineHeight))
        return nullptr;
    for (; ExpressionRun* run = c.get(); c.next()) {
        if (!(y < run->y + 0.2 * lineHeight))
            continue;
        if (x >= run->x && x < extent_right(run))
            return run;
        if (ends_line(run))
            return nullptr;
    }
    return nullptr;
}
