// node_box_paint.cpp: one node's box: its outline and fill by state and
// match colours, the marks of fragment nodes (ignore triangle, focus frames,
// negation frame, equals sign, inherit bars), its label texts (corpus names
// and features, or a fragment's expression runs), dividers, the fold mark
// and the inherit handle.
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/user_options.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/win_rect.h"
#include "query/expression_runs.h"
#include "query/highlight_record.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "treewin/editable_node.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_fonts.h"
#include "treewin/tree_paint.h"
#include "treewin/tree_resources.h"

#include <cmath>
#include <cstring>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 192, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kOrange = RGB(255, 127, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);

// A pen selected for the scope, deleted afterwards when it was made here.
class ScopedPen {
public:
    ScopedPen(HDC dc, int style, int width, COLORREF colour)
        : dc_(dc), pen_(CreatePen(style, width, colour)), old_(SelectObject(dc, pen_))
    {
    }
    // The old pen goes back first, since GDI cannot properly delete a pen that is still selected.
    ~ScopedPen()
    {
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    // A copy would restore and delete the same pen a second time.
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    // Members are initialised in this order: old_ selects pen_, so pen_ must be declared before
    // it.
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

void fill(HDC dc, RECT r, COLORREF colour)
{
    // An empty or inverted rectangle is skipped, so callers may pass halves of very small boxes
    // without checking.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

// A frame w pixels wide just inside the box, or a small solid fill when the
// box is too small for one.
void draw_inner_frame(HDC dc, const RECT& box, COLORREF colour, int w)
{
    // With w = 4 the box must be at least 8 pixels each way. A box of 6 gets a fill from 2 to 4,
    // three pixels square, and one under 4 gets nothing.
    if (width_of(box) >= 2 * w && height_of(box) >= 2 * w) {
        ScopedPen pen(dc, PS_SOLID, w, colour);
        // The hollow brush keeps the fill already in the box.
        HGDIOBJ old = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        // The pen is centred on its line, so the line is moved in by w to keep its full width
        // within the box. Rectangle leaves out its right and bottom edge, hence the + 1.
        Rectangle(dc, box.left + w, box.top + w, box.right - w + 1, box.bottom - w + 1);
        SelectObject(dc, old);
    } else if (width_of(box) >= 4 && height_of(box) >= 4) {
        fill(dc, RECT{box.left + 2, box.top + 2, box.right - 1, box.bottom - 1}, colour);
    }
}

// The brush of an ignored node: the colour crossed by white hatching (a
// shared brush), or white backward diagonals on silver without a colour.
struct FillBrush {
    HBRUSH brush = nullptr;
    bool owned = false;
    bool opaqueHatch = false; // a hatch brush drawn on silver
};

// Chooses the fill and tells the caller how to treat it: no brush means plain white, owned means
// the caller deletes it, and opaqueHatch asks for a silver background. An ignored node is hatched
// whatever its selection.
FillBrush node_fill_brush(const EditableNode* node, HDC dc, bool selected)
{
    FillBrush b;
    const HighlightRecord* record = node->highlight;
    if (node->ignored > 0) {
        if (record) {
            // Shared, so owned stays false and the caller must not delete it. Only the low 24 bits
            // of the record's colour are used.
            b.brush = TreeHatchedBrush(dc, record->colour & 0xFFFFFF);
        } else {
            b.brush = CreateHatchBrush(HS_BDIAGONAL, kWhite);
            b.owned = true;
            b.opaqueHatch = true;
        }
        return b;
    }
    if (record) {
        // The selection colour replaces the match colour only where the record has a mask. Other
        // selected matches keep their colour, and the frame shows the selection.
        const COLORREF colour = selected && record->mask ? TreeSelectionColour() : record->colour & 0xFFFFFF;
        b.brush = CreateSolidBrush(colour);
        b.owned = true;
    }
    return b;
}

// The names of a corpus node's function and category terms.
const EL* label_term(const EditableNode* node, int part)
{
    // Part 1 is the function; any other part is taken as the category. A node without a label has
    // neither.
    if (!node->label)
        return nullptr;
    return part == 1 ? GetFunctionById(node->label[LabelFunctionField])
                     : static_cast<const EL*>(GetCategoryById(node->label[LabelCategoryField]));
}

void draw_name(HDC dc, const EditableNode* node, int part, const RECT& rect, COLORREF textColour)
{
    const EL* term = label_term(node, part);
    if (!term)
        return;
    // The terms LastFunction and LastCategory stand for an unset name and are written red in every
    // state of the node.
    const bool unset = term == (part == 1 ? LastFunction : static_cast<const EL*>(LastCategory));
    HFONT font = CurrentDrawing.fonts[part == 1 ? FontFunction : FontCategory];
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const COLORREF oldColour = SetTextColor(dc, unset ? kRed : textColour);
    // Relies on the centred, top-based alignment that PaintNodeBox sets: x is the middle of the
    // text, and y is moved up by half the label height.
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const TreeDrawing* d = CurrentDrawing.drawing;
    if (d && d->labelFontIndex == 0) {
        // The smallest font may still be too wide: keep the name in its half.
        RECT clip = rect;
        InflateRect(&clip, -1, -1);
        ExtTextOut(dc, cx, cy - CurrentDrawing.halfLabelHeight, ETO_CLIPPED, &clip, term->identifier,
                   static_cast<UINT>(std::strlen(term->identifier)), nullptr);
    } else {
        TextOut(dc, cx, cy - CurrentDrawing.halfLabelHeight, term->identifier,
                static_cast<int>(std::strlen(term->identifier)));
    }
    SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
}

// The features of a corpus node's label, line by line in its rectangle; an
// arrow head at the right edge when they do not all fit.
void draw_features_line(HDC dc, const EditableNode* node, const RECT& rect)
{
    const TreeDrawing* d = CurrentDrawing.drawing;
    const CAT* category = node->label ? GetCategoryById(node->label[LabelCategoryField]) : nullptr;
    if (!category || !d)
        return;
    // The names to write: each set slot's feature, then the flag names.
    const char* names[64];
    int count = 0;
    // The first empty slot ends the list, whereas NoValueId only skips its own slot. Stopping at
    // 62 leaves two places in names for the flag names below.
    for (int i = 0; i < category->SlotCount() && node->label[LabelFirstSlot + i] && count < 62; ++i) {
        const std::uint32_t id = node->label[LabelFirstSlot + i];
        if (id == NoValueId)
            continue;
        if (const EL* feature = GetTermById(id, TermKindFeature))
            names[count++] = feature->identifier;
    }
    // Flag names are added only after at least one feature; they are not written on their own.
    if (count == 0)
        return;
    const std::uint32_t flags = node->FlagBits();
    for (int bit = 1; bit <= 2; ++bit)
        if ((flags & (1u << bit)) && PseudoFeatureArray && bit < PseudoFeatureCount)
            names[count++] = PseudoFeatureArray[bit]->identifier;

    HFONT font = CurrentDrawing.fonts[FontFeatures];
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    RECT clip = rect;
    InflateRect(&clip, -1, -1);
    HRGN region = CreateRectRgnIndirect(&clip);
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means that the DC had a clip region, now copied to saved. Otherwise saved is
    // no use, and the clip is removed altogether at the end.
    const bool hadClip = GetClipRgn(dc, saved) == 1;
    ExtSelectClipRgn(dc, region, RGN_AND);
    // The lower bounds of 1 avoid a division by zero here and keep one name per line in a very
    // narrow box.
    const int step = std::max(1, d->labelLineWidth);
    const int lineStep = std::max(1, d->labelLineHeight);
    const int perLine = std::max(1, width_of(clip) / step);
    // Centres the columns. For a clip from 0 to 100 and a step of 30, three fit and stand at 20,
    // 50 and 80, since each name is centred on its x.
    const int firstX = (clip.left + clip.right) / 2 - (perLine - 1) * step / 2;
    // A further line starts only where it shows whole; else the arrow says
    // that more features follow.
    const int bottomLimit = clip.bottom - lineStep;
    int x = firstX, y = clip.top;
    for (int i = 0; i < count; ++i) {
        TextOut(dc, x, y, names[i], static_cast<int>(std::strlen(names[i])));
        x += step;
        // Wraps once the next name's middle would be less than half a step from the right edge.
        // After the last name it does not wrap, so no arrow appears when everything has been
        // written.
        if (x > clip.right - step / 2 && i + 1 < count) {
            x = firstX;
            y += lineStep;
            if (y > bottomLimit) {
                // More than fits: an arrow head half a line above the new line.
                const int r = clip.right, ay = y - lineStep / 2;
                // The first point is repeated because Polyline does not close the figure.
                const POINT head[4] = {{r - 2, ay}, {r - 6, ay - 4}, {r - 6, ay + 4}, {r - 2, ay}};
                Polyline(dc, head, 4);
                break;
            }
        }
    }
    // SelectClipRgn works with a copy of the region, so both regions can be deleted straight
    // after.
    SelectClipRgn(dc, hadClip ? saved : nullptr);
    DeleteObject(saved);
    DeleteObject(region);
    if (oldFont)
        SelectObject(dc, oldFont);
}

// A fragment node's label row: its runs in its rectangle.
void draw_row(HDC dc, const EditableNode* node, int row, bool selected)
{
    const NodeViewRecord* view = node->view;
    // Rows that have not been laid out lack their runs or line breaks and are not drawn.
    if (!view || !view->rowRuns[row] || !view->rowBreaks[row])
        return;
    const RECT& r = view->rowRect[row];
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HFONT font = CurrentDrawing.fonts[row];
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    HRGN region = CreateRectRgnIndirect(&r);
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, saved) == 1;
    ExtSelectClipRgn(dc, region, RGN_AND);
    // The runs are placed from the left on a baseline, unlike the centred names of corpus nodes,
    // so the alignment is switched here and put back below.
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const int lineHeight = view->rowLineHeight[row];
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The baseline passed in lies 0.9 of a line below the middle: with a middle of 50 and a line
    // height of 20 it is 68.
    DrawExpressionRuns(view->rowRuns[row], dc, TreeRowFontEntry(row), selected, cx,
                       static_cast<int>(cy + 0.9 * lineHeight), view->rowBreaks[row], view->rowLineCount[row],
                       lineHeight);
    SetTextAlign(dc, oldAlign);
    SelectClipRgn(dc, hadClip ? saved : nullptr);
    DeleteObject(saved);
    DeleteObject(region);
    if (oldFont)
        SelectObject(dc, oldFont);
}

// The point where the line to the node's first child starts.
POINT child_side_anchor(const EditableNode* node)
{
    // The box's right and bottom lie just outside it, so on those sides the anchor is one pixel
    // in, on the outline itself.
    switch (TreeOrientation) {
        case OrientTop: return POINT{node->centreX, node->box.bottom - 1};
        case OrientBottom: return POINT{node->centreX, node->box.top};
        case OrientRight: return POINT{node->box.left, node->centreY};
        default: return POINT{node->box.right - 1, node->centreY};
    }
}

int ln_width(int extent)
{
    // Grows with the logarithm, so large boxes get only slightly longer bars. An extent of 40 has
    // a logarithm of 3.68, cut to 3, which gives 18. Extents of 1 or less give 0, as the logarithm
    // is of no use there.
    return extent > 1 ? 2 * 3 * static_cast<int>(std::log(static_cast<double>(extent))) : 0;
}

} // namespace

// Paints from back to front: fill and outline, fragment marks, texts and dividers, inherit bars,
// cross, fold mark and inherit handle. Each covers what came before it, so the order matters. The
// DC's pen, alignment, brush and clip are put back on the way.
void PaintNodeBox(EditableNode* node, HDC dc)
{
    const RECT box = node->box;
    const bool selected = node->paintState == PaintSelected;
    const HighlightRecord* record = node->highlight;
    const bool marked = record && record->mask != 0;
    const TreeDrawing* drawing = CurrentDrawing.drawing;

    COLORREF textColour = kBlack, penColour = kBlack;
    bool insideFrame = false;
    COLORREF frameColour = kBlack;
    // The first case that fits wins: a marked match, then the selection, then a move preview. A
    // marked match therefore stays white during a preview, and when selected it gets a white
    // inside frame.
    if (marked) {
        textColour = penColour = kWhite;
        if (selected) {
            insideFrame = true;
            frameColour = kWhite;
        }
    } else if (selected) {
        textColour = penColour = frameColour = TreeSelectionColour();
        insideFrame = true;
    } else if (node->paintState == PaintPathMark || node->paintState == PaintPathCross) {
        textColour = penColour = kGreen;
    }
    // The width of the outline, used below so that dividers and the corner triangle start inside
    // it.
    const int w = insideFrame ? 2 : 1;
    // Needed even when the frame pen draws the outline, because the dividers stay one pixel wide.
    HPEN onePixel = CreatePen(PS_SOLID, 1, penColour);
    HPEN framePen = insideFrame ? CreatePen(PS_INSIDEFRAME, 2, frameColour) : nullptr;
    HPEN statePen = framePen ? framePen : onePixel;
    HGDIOBJ oldPen = SelectObject(dc, statePen);
    const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);

    // A box without width or height is drawn as a line, and everything that needs room inside is
    // left out.
    if (width_of(box) == 0 || height_of(box) == 0) {
        MoveToEx(dc, box.left, box.top, nullptr);
        LineTo(dc, box.right, box.bottom);
    } else {
        const int rows = CurrentDrawing.rowCount;
        const int cx = node->centreX, cy = node->centreY;
        if (record && record->next && (TreeLabelParts & 1)) {
            // Two matches: the first's colour right of the centre, the second's left.
            const HighlightRecord* second = record->next;
            const COLORREF first = record->colour & 0xFFFFFF, other = second->colour & 0xFFFFFF;
            // With three rows the second match gets only the upper left quarter. The lower row
            // runs across the whole width and takes the first match's colour.
            if (rows == 3) {
                fill(dc, RECT{cx + 1, box.top + 1, box.right - 1, cy}, first);
                fill(dc, RECT{box.left + 1, cy, box.right - 1, box.bottom - 1}, first);
                fill(dc, RECT{box.left + 1, box.top + 1, cx + 1, cy}, other);
            } else {
                fill(dc, RECT{cx + 1, box.top + 1, box.right - 1, box.bottom - 1}, first);
                fill(dc, RECT{box.left + 1, box.top + 1, cx + 1, box.bottom - 1}, other);
            }
            // A hollow brush, so that the outline does not paint over the two fills.
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            if (record->mask || second->mask) {
                // The left part's outline in the second match's state.
                HRGN left = CreateRectRgn(box.left, box.top, cx + 1, box.bottom);
                HRGN saved = CreateRectRgn(0, 0, 0, 0);
                const bool hadClip = GetClipRgn(dc, saved) == 1;
                // Limits the second outline to the left part; the right part keeps the outline
                // just drawn in the first match's state.
                ExtSelectClipRgn(dc, left, RGN_AND);
                HPEN pen = nullptr;
                if (selected)
                    pen = CreatePen(PS_INSIDEFRAME, 2, second->mask ? kWhite : TreeSelectionColour());
                // Without a selection a stock pen is used, which must not be deleted; pen then
                // stays null and the delete is skipped.
                HGDIOBJ before = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen)
                                                      : GetStockObject(second->mask ? WHITE_PEN : BLACK_PEN));
                Rectangle(dc, box.left, box.top, box.right, box.bottom);
                SelectObject(dc, before);
                if (pen)
                    DeleteObject(pen);
                SelectClipRgn(dc, hadClip ? saved : nullptr);
                DeleteObject(saved);
                DeleteObject(left);
            }
            SelectObject(dc, oldBrush);
        } else {
            FillBrush brush = node_fill_brush(node, dc, selected);
            int oldMode = 0;
            COLORREF oldBk = 0;
            // An opaque background fills the gaps between the hatch lines with silver. It is put
            // back after the box, since it would also paint behind the texts.
            if (brush.opaqueHatch) {
                oldMode = SetBkMode(dc, OPAQUE);
                oldBk = SetBkColor(dc, kSilver);
            }
            // Hatching stays aligned with the tree while it scrolls.
            if (brush.brush && node->ignored > 0 && drawing)
                SetBrushOrgEx(dc, drawing->brushOriginX, drawing->brushOriginY, nullptr);
            // Without a brush of its own the node is filled white, which also covers what was
            // there before.
            HGDIOBJ oldBrush = SelectObject(dc, brush.brush ? static_cast<HGDIOBJ>(brush.brush)
                                                            : GetStockObject(WHITE_BRUSH));
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, oldBrush);
            if (brush.opaqueHatch) {
                SetBkMode(dc, oldMode);
                SetBkColor(dc, oldBk);
            }
            // The brush has been deselected above and may go. The shared hatch brush is kept.
            if (brush.owned)
                DeleteObject(brush.brush);
        }

        const NodeSpec* spec = node->spec;
        if (spec) {
            // Ignored material that the search passes over.
            if ((spec->optionByte & 3) && (IgnoreOptions & 3) == 3) {
                // Covers the lower right corner of the box, from the middle of the bottom edge to
                // the middle of the right edge.
                const POINT corner[3] = {
                    {cx, box.bottom - w}, {box.right - w, box.bottom - w}, {box.right - w, cy}};
                // The option swaps the two colours: white lines on silver when it is set, silver
                // lines on white otherwise.
                const bool notIgnored = (spec->optionByte & OptionNotIgnored) != 0;
                HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, notIgnored ? kWhite : kSilver);
                const int mode = SetBkMode(dc, OPAQUE);
                const COLORREF bk = SetBkColor(dc, notIgnored ? kSilver : kWhite);
                HGDIOBJ b = SelectObject(dc, hatch);
                // Without a pen the triangle has no outline, so the hatching alone marks it.
                HGDIOBJ p = SelectObject(dc, GetStockObject(NULL_PEN));
                Polygon(dc, corner, 3);
                SelectObject(dc, p);
                SelectObject(dc, b);
                SetBkColor(dc, bk);
                SetBkMode(dc, mode);
                DeleteObject(hatch);
            }
            const int focus = spec->linkByte & (LinkSecondFocus | LinkOrigin);
            if (focus) {
                const bool flag = drawing && drawing->paintFlag;
                // Green stays when both focus bits are set. A single one is yellow or cyan, and
                // the drawing's paint flag swaps these two.
                COLORREF colour = kGreen;
                if (focus == LinkSecondFocus)
                    colour = flag ? kYellow : kCyan;
                else if (focus == LinkOrigin)
                    colour = flag ? kCyan : kYellow;
                draw_inner_frame(dc, box, colour, 4);
            }
        } else if (node->displayFlags & NodeBandMarked) {
            // Only nodes without a spec get here, so this frame never competes with the focus
            // frame.
            draw_inner_frame(dc, box, TreeSelectionTint(), 4);
        }

        const bool formulaBox = InFormulaBoxMode(node);
        const COLORREF oldText = SetTextColor(dc, textColour);
        if (!formulaBox) {
            const WILD_PROP* element = node->selectedElement;
            if (spec && element && (element->flags & PropNegated)) {
                RECT inner = box;
                // Moved in by 5 so that the negation frame lies inside the 4 pixel focus frame and
                // both can be seen.
                InflateRect(&inner, -5, -5);
                draw_inner_frame(dc, inner, kOrange, 2);
            }
            for (int i = 0; i < rows; ++i) {
                // Parts count from 1 while draw_row counts rows from 0. Nodes with a spec draw
                // their runs, the others the names from their label.
                const int part = CurrentDrawing.rowParts[i];
                if (spec) {
                    draw_row(dc, node, part - 1, selected);
                    continue;
                }
                const RECT r = LabelPartRect(node, part);
                if (part == 3)
                    draw_features_line(dc, node, r);
                else
                    draw_name(dc, node, part, r, textColour);
            }
            // Dividers, red where the grammar does not link the label's terms.
            const int grammar = node->grammarCheck;
            auto divider = [&](bool inconsistent, POINT a, POINT b) {
                // The red pen exists only for an inconsistent divider; otherwise the shared
                // one-pixel pen is used and must not be deleted here.
                HPEN red = inconsistent ? CreatePen(PS_SOLID, 1, kRed) : nullptr;
                HGDIOBJ before = SelectObject(dc, red ? red : onePixel);
                MoveToEx(dc, a.x, a.y, nullptr);
                LineTo(dc, b.x, b.y);
                SelectObject(dc, before);
                if (red)
                    DeleteObject(red);
            };
            if (rows == 2) {
                // With two rows there is one divider, and the bits to test depend on whether one
                // of the rows is the features: bit 4 if so, else the low two.
                const bool features = (CurrentDrawing.rowMask & 4) != 0;
                divider(features ? (grammar & 4) != 0 : (grammar & 3) != 0, POINT{cx, box.top + w},
                        POINT{cx, box.bottom - w});
            } else if (rows == 3) {
                // The upper divider parts the two names and stops at the middle; the next one runs
                // across the box above the features.
                divider((grammar & 3) != 0, POINT{cx, box.top + w}, POINT{cx, cy});
                divider((grammar & 4) != 0, POINT{box.left + w, cy}, POINT{box.right - w, cy});
            }
            if (spec && element && (element->formFlags & WildFormExact)) {
                // Half a box of 40 by 20 pixels gives a = 10 and b = 5: two lines about 20 long, 5
                // above and 5 below the middle.
                const int a = (cx - box.left) >> 2, b = (cy - box.top) >> 2;
                divider(false, POINT{cx - a, cy - b}, POINT{cx + a, cy - b});
                divider(false, POINT{cx - a, cy + b}, POINT{cx + a, cy + b});
            }
        } else {
            // A formula box shows just the first row, without dividers, negation frame or equals
            // sign.
            draw_row(dc, node, 0, selected);
        }
        SetTextColor(dc, oldText);

        if (spec && (spec->optionByte & OptionInheritCJ)) {
            // Half a width of 40 gives a bar 18 wide and 3 high, centred on the top edge. Being
            // white, it breaks the outline there.
            const int width = ln_width(cx - box.left);
            fill(dc, RECT{cx - width / 2, box.top, cx + width / 2, box.top + 3}, kWhite);
            if (formulaBox || rows < 3) {
                fill(dc, RECT{cx - width / 2, box.bottom - 3, cx + width / 2, box.bottom}, kWhite);
            } else {
                // With three rows the second bar is on the left edge and its length follows the
                // height; otherwise it is on the bottom edge.
                const int height = ln_width(cy - box.top);
                fill(dc, RECT{box.left, cy - height / 2, box.left + 3, cy + height / 2}, kWhite);
            }
        }
        // Drawn after the texts so that the cross lies on top of them.
        if (node->paintState & PaintPathCross) {
            ScopedPen cross(dc, PS_SOLID, 3, kRed);
            MoveToEx(dc, box.left + 1, box.top + 1, nullptr);
            LineTo(dc, box.right - 2, box.bottom - 2);
            MoveToEx(dc, box.right - 2, box.top + 1, nullptr);
            LineTo(dc, box.left + 1, box.bottom - 2);
        }
    }
    SetTextColor(dc, kBlack);
    // The fold mark is outlined in black whatever the node's state. The caller's own pen is still
    // held in oldPen.
    SelectObject(dc, GetStockObject(BLACK_PEN));

    // Only a folded node that really has children gets the mark. Its three points are offsets from
    // the place where the line to the children would start.
    if (node->Folded() && node->firstChild && drawing) {
        const POINT at = child_side_anchor(node);
        POINT triangle[3];
        for (int i = 0; i < 3; ++i)
            triangle[i] = POINT{drawing->marks.fold[i].x + at.x, drawing->marks.fold[i].y + at.y};
        Polygon(dc, triangle, 3);
    }
    if (node->spec)
        DrawNodeLinks(node, dc, LinkMaskInherit);

    SetTextAlign(dc, oldAlign);
    // Deselects whichever pen is current, so that both pens made at the start can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(onePixel);
    if (framePen)
        DeleteObject(framePen);
}
