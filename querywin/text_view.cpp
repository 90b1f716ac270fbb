// text_view.cpp: the sentence text pane: its state and window procedure,
// laying the tree window's sentence out, painting it wrapped on the
// speaker's colour with the selection underlined, scrolling, and the mouse:
// a word selects its node, a drag across words a range of sibling subtrees,
// a drag elsewhere scrolls.
#include "querywin/text_view.h"

#include "core/pool.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/scrollbar.h"
#include "querywin/line_layout.h"
#include "querywin/line_layout_walk.h"
#include "querywin/text_fonts.h"
#include "shell/draw_resources.h"
#include "shell/window_routines.h"

#include <algorithm>
#include <cstring>

namespace {

// Null until a lookup is installed; until then FindTextViewOwner finds no owner and LayoutTextView
// does nothing.
TextViewOwnerLookup g_owner_lookup = nullptr;

constexpr int kSpeakerPatternBase = 19; // bitmap 19 + n: speaker colour n on palette displays

// The coordinates are signed: while the pane holds the capture, the mouse can be above or left of
// it.
int x_of(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int y_of(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }
int width_of(const TextViewState* state) { return static_cast<int>(state->client.right); }
int height_of(const TextViewState* state) { return static_cast<int>(state->client.bottom); }
// The top of the whole layout in pane coordinates: with firstLine 3 and a line height of 20 it
// lies at -60.
int layout_top(const TextViewState* state) { return -(state->firstLine * state->lineHeight); }

// The layout settings the pane paints and hit-tests with: its own line
// height, no owner (its tokens carry no speaker backgrounds), a cached
// colour brush of its own. What was there before is put back.
class PaneLayoutSettings {
public:
    explicit PaneLayoutSettings(const TextViewState* state) : saved_(LayoutSettings)
    {
        LayoutSettings.lineHeight = state->lineHeight;
        LayoutSettings.owner = nullptr;
        LayoutSettings.speakerBackgrounds = false;
        LayoutSettings.colourBrush = nullptr;
        LayoutSettings.brushColour = 0;
    }
    ~PaneLayoutSettings()
    {
        // A brush cached while these settings were in force belongs to this scope and is deleted
        // before the earlier handle returns.
        if (LayoutSettings.colourBrush)
            DeleteObject(LayoutSettings.colourBrush);
        // Only the five fields changed by the constructor are restored; other settings changed in
        // the meantime, such as the fonts, stay as they are.
        LayoutSettings.lineHeight = saved_.lineHeight;
        LayoutSettings.owner = saved_.owner;
        LayoutSettings.speakerBackgrounds = saved_.speakerBackgrounds;
        LayoutSettings.colourBrush = saved_.colourBrush;
        LayoutSettings.brushColour = saved_.brushColour;
    }
    PaneLayoutSettings(const PaneLayoutSettings&) = delete;
    PaneLayoutSettings& operator=(const PaneLayoutSettings&) = delete;

private:
    LineLayoutSettings saved_;
};

// The layout's text flags: the tree window's overlap and extra-corpus level,
// ignored text and text additions always, fragment text for a fragment.
int text_flags_of(TextViewOwner* owner)
{
    int flags = (owner->TextPaneFlags() & TextPaneOwnFlags) | TextFlagIgnored | TextFlagAdditions;
    if (owner->Kind() != 0)
        flags |= TextFlagFragment;
    return flags;
}

// The node a point of the pane stands on: a word's leaf, or a tag's node;
// none between words and on words of text lists.
TreeNode* node_at(TextViewState* state, int x, int y)
{
    // Division rounds toward zero, so without this test a point just above the pane, say y = -5
    // with a line height of 20, would count as the first visible row.
    if (!state->layout || y < 0)
        return nullptr;
    const int row = y / state->lineHeight + state->firstLine;
    // The hit test must use the same settings as painting, or the row and token found would not
    // match what is on the screen.
    PaneLayoutSettings settings(state);
    int index = 0;
    LineLayout* block = FindTokenInRow(state->layout, &index, x, row, width_of(state), nullptr);
    if (!block || !block->items[index])
        return nullptr;
    // Items are untyped pointers. The cursor tells whether this one is a word record or a tree
    // node, and the cast depends on that answer.
    const TokenCursor token{block, index};
    if (token.isWord())
        return static_cast<const WordRecord*>(token.item())->leaf;
    return const_cast<TreeNode*>(static_cast<const TreeNode*>(token.item()));
}

void update_scroll_maximum(TextViewState* state)
{
    state->visibleLines = state->lineHeight > 0 ? height_of(state) / state->lineHeight : 0;
    state->scrollMaximum = std::max(0, state->lineCount - state->visibleLines);
}

// The scroll bar shows the range the layout needs now. Changing it may show
// or hide the bar, which resizes the pane (and wraps it again) at once, so it
// is changed only when it differs.
void sync_scroll_bar(TextViewState* state)
{
    update_scroll_maximum(state);
    int low = 0, high = 0;
    GetScrollRange(state->window, SB_VERT, &low, &high);
    if (low != 0 || high != state->scrollMaximum)
        SetScrollRange(state->window, SB_VERT, 0, state->scrollMaximum, TRUE);
    // Clamped after the range is set, because a resize triggered by that call runs this function
    // again and can leave new values in lineCount and scrollMaximum.
    state->firstLine = std::clamp(state->firstLine, 0, state->scrollMaximum);
    if (GetScrollPos(state->window, SB_VERT) != state->firstLine)
        SetScrollPos(state->window, SB_VERT, state->firstLine, TRUE);
}

void invalidate_range(TextViewState* state)
{
    if (!state->layout || !state->rangeFrom)
        return;
    // Highlighted rows are found with the pane's line height, so the settings must be in force
    // during the call.
    PaneLayoutSettings settings(state);
    InvalidateLayoutRange(state->layout, state->window, layout_top(state), width_of(state), state->rangeFrom,
                          state->rangeTo);
}

void end_drag(TextViewState* state)
{
    if (DragMode == TextViewScrollDrag) {
        // The earlier cursor is selected first, because a cursor must not be destroyed while it is
        // in use.
        SetCursor(CursorBeforeDrag);
        DestroyCursor(DragCursor);
        DragCursor = nullptr;
    }
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // its handler must find no drag left to end.
    DragMode = 0;
    if (GetCapture() == state->window)
        ReleaseCapture();
}

bool our_drag(const TextViewState* state)
{
    // DragMode is shared by the program's windows, so the capture shows whether the drag is this
    // pane's.
    return (DragMode == TextViewScrollDrag || DragMode == TextViewWordDrag) && GetCapture() == state->window;
}

} // namespace

TextViewOwnerLookup SetTextViewOwnerLookup(TextViewOwnerLookup lookup)
{
    // The earlier lookup is returned so that the caller can put it back.
    TextViewOwnerLookup old = g_owner_lookup;
    g_owner_lookup = lookup;
    return old;
}

TextViewOwner* FindTextViewOwner(HWND window)
{
    return window && g_owner_lookup && IsWindow(window) ? g_owner_lookup(window) : nullptr;
}

TextViewState* GetTextViewState(HWND pane)
{
    HLOCAL handle = nullptr;
    auto* state = static_cast<TextViewState*>(GetWindowObject(pane, &handle));
    // The lock is released here, so the caller gets just the pointer and has nothing to unlock.
    if (handle)
        LocalUnlock(handle);
    return state;
}

void InitTextView(TextViewState* state, HWND hwnd)
{
    state->window = hwnd;
    state->owner = GetParent(hwnd);
    if (TextViewOwner* owner = FindTextViewOwner(state->owner)) {
        state->speakerHighlighting = owner->SpeakerHighlighting();
        state->textFlags = text_flags_of(owner);
    }
    // The pane has no size yet, so the first layout is wrapped to width 0; WM_SIZE supplies the
    // real width and wraps it again.
    state->client = RECT{0, 0, 0, 0};
    state->lineHeight = TextViewLineHeight;
    // The multiplication comes first to keep the integer result exact: a line height of 24 puts
    // the baseline at 20.
    state->baseline = state->lineHeight * 5 / 6;
    state->scale = TextViewScale;
    state->rangeFrom = state->rangeTo = nullptr;
    LayoutTextView(state, true);
}

void LayoutTextView(TextViewState* state, bool recomputeColour)
{
    // Without an owner the function returns before touching anything, so an existing layout stays.
    TextViewOwner* owner = state ? FindTextViewOwner(state->owner) : nullptr;
    if (!owner)
        return;
    TreeNode* tree = owner->SentenceTree();
    const bool corpus_tree = owner->Kind() == 0;
    // Options may have changed since the pane was made: they are read again.
    state->textFlags = text_flags_of(owner);
    if (recomputeColour) {
        state->speakerHighlighting = owner->SpeakerHighlighting();
        state->speakerCode = 0;
        if (!state->speakerHighlighting) {
            // With highlighting off the pane takes colour 1. Index 0, used for fragments and for
            // markers that ask for no colour, is painted white.
            state->backgroundColour = 1;
        } else if (corpus_tree && tree) {
            // The marker stands before the sentence: before the root, or
            // before its first word once the loader moved it there.
            TreeNode* marked = tree->textBefore ? tree : tree->FirstLeaf();
            int unit = 0, subtext = 0, no_colour = 0;
            const int code = ParseSentenceMarker(marked, unit, subtext, no_colour);
            state->speakerCode = static_cast<std::uint8_t>(code);
            state->backgroundColour = static_cast<std::uint8_t>(no_colour ? 0 : SpeakerColourIndex(code));
        } else {
            state->backgroundColour = 0;
        }
    }
    // A fragment's words keep letter constraints where a sentence's words
    // keep their open tags, so only a corpus sentence is scanned.
    if (corpus_tree && tree)
        ScanMarkupTags(tree, tree->FirstLeaf()->word);
    // The old layout goes even when there is no tree, which leaves the pane empty with a line
    // count of 0.
    DeleteLineLayout(state->layout);
    state->layout = nullptr;
    if (tree) {
        // The tokens are measured in the fonts of the pane's scale. The font set in use before
        // returns at the end of this block, since wrapping needs only the stored measurements.
        ScopedTextFontSet fonts(state->scale);
        // An information context is enough here, because the text is measured and nothing is
        // drawn.
        HDC info = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        LayoutSettings.placementBits = 0;
        state->layout = NewLineLayout();
        if (state->layout)
            LayoutSentenceText(state->layout, tree, state->textFlags, info, &state->layoutWidth);
        DeleteDC(info);
    }
    // Wrapping is separate from measuring, so WM_SIZE can wrap the same layout again without
    // rebuilding it.
    state->lineCount = state->layout ? WrapLineLayout(state->layout, width_of(state)) : 0;
    InvalidateRect(state->window, nullptr, TRUE);
    sync_scroll_bar(state);
}

void PaintTextView(TextViewState* state, HDC dc)
{
    // The same scale as in LayoutTextView, so the words are drawn in the fonts they were measured
    // with.
    ScopedTextFontSet fonts(state->scale);
    PaneLayoutSettings settings(state);
    if (AppPalette)
        SelectAppPalette(dc);
    SetBkMode(dc, TRANSPARENT);
    const RECT client{0, 0, state->client.right, state->client.bottom};
    const int n = state->backgroundColour;
    // Index 0 means no colour, and an index past the table would read outside SpeakerColours; both
    // give a white background.
    if (n == 0 || n >= SpeakerColourCount) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
        HBRUSH brush = CreateColourBrush(SpeakerColours[n], dc, 0, 0, false, kSpeakerPatternBase + n);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    // Text is placed by its baseline, so fonts of different heights line up in a row. The former
    // alignment is put back after painting.
    const UINT align = SetTextAlign(dc, TA_BASELINE);
    const int width = width_of(state);
    PaintLineLayout(state->layout, dc, 0, width, 0, layout_top(state), state->baseline, width, true, -1,
                    state->rangeFrom, state->rangeTo);
    SetTextAlign(dc, align);
    // The scroll bar is checked again after painting, as its range may no longer fit the layout.
    sync_scroll_bar(state);
}

void OnTextViewVScroll(TextViewState* state, int code, int position)
{
    // A negative answer means that the scroll code asks for no move.
    const int line = ComputeScrollPosition(code, position, state->firstLine, state->visibleLines, 1,
                                           state->scrollMaximum, 0, true);
    if (line >= 0)
        ScrollTextViewTo(state, line);
}

void ScrollTextViewTo(TextViewState* state, int line)
{
    line = std::clamp(line, 0, std::max(state->scrollMaximum, 0));
    if (line == state->firstLine)
        return;
    const int dy = (state->firstLine - line) * state->lineHeight;
    // Set before the window scrolls, because the repaint forced by UpdateWindow places the text by
    // firstLine.
    state->firstLine = line;
    ScrollWindow(state->window, 0, dy, nullptr, nullptr);
    SetScrollPos(state->window, SB_VERT, line, TRUE);
    UpdateWindow(state->window);
}

void SetTextViewHighlight(TextViewState* state, const WordRecord* from, const WordRecord* to)
{
    // The old range is invalidated while its ends are still stored. The new one is invalidated
    // after scrolling, when its rows have their final places.
    invalidate_range(state);
    state->rangeFrom = from;
    state->rangeTo = to;
    ScrollHighlightIntoView(state);
    invalidate_range(state);
}

void ScrollHighlightIntoView(TextViewState* state)
{
    if (!state->layout || !state->rangeFrom)
        return;
    TextViewOwner* owner = FindTextViewOwner(state->owner);
    TreeNode* tree = owner ? owner->SentenceTree() : nullptr;
    // A range that starts with the sentence's first word shows the text from the very top,
    // whichever row that word is on.
    if (tree && tree->FirstLeaf()->word == state->rangeFrom) {
        ScrollTextViewTo(state, 0);
        return;
    }
    // Stays negative when the range is not in the layout, and then nothing scrolls.
    int first = -1;
    const int to_row =
        FindRangeRows(state->layout, &first, width_of(state), state->rangeFrom, state->rangeTo);
    if (first < 0)
        return;
    update_scroll_maximum(state);
    // The row that ends the range: the row of the word after it, or the
    // last row when the range runs to the end.
    const int last = state->rangeTo && to_row < state->lineCount ? to_row : state->lineCount - 1;
    // At least one row is assumed, so a pane lower than one line still gives a usable target.
    const int visible = std::max(state->visibleLines, 1);
    if (first < state->firstLine)
        ScrollTextViewTo(state, first);
    else if (first > state->firstLine && last > state->firstLine + visible - 1)
        ScrollTextViewTo(state, std::min(first, last - visible + 1));
}

void SelectTextRange(TextViewState* state, int x, int y)
{
    TreeNode* node = node_at(state, x, y);
    TextViewOwner* owner = FindTextViewOwner(state->owner);
    if (!node || !state->dragNode || !owner)
        return;
    // The children of the common ancestor on the two paths, in word order.
    TreeNode* last = node;
    TreeNode* first = state->dragNode->FindCommonAncestorChildren(last);
    // Moves that give the same pair of subtrees are ignored, so the owner is told only when the
    // range changes.
    if (!first || (first == state->dragFirst && last == state->dragLast))
        return;
    state->dragFirst = first;
    state->dragLast = last;
    owner->ChangeTreeSelection(first, last);
}

void HandleTextViewMouse(TextViewState* state, UINT message, WPARAM, LPARAM lParam)
{
    const int x = x_of(lParam), y = y_of(lParam);
    switch (message) {
        case WM_LBUTTONDOWN: {
            // A press during a running drag must not replace its state.
            if (DragMode != 0)
                return;
            TextViewOwner* owner = FindTextViewOwner(state->owner);
            TreeNode* node = owner ? node_at(state, x, y) : nullptr;
            if (node) {
                owner->SelectTreeNodeWithModifiers(node);
                state->dragNode = state->dragFirst = state->dragLast = node;
                DragMode = TextViewWordDrag;
                // With the capture, moves and the release reach the pane even outside its borders.
                SetCapture(state->window);
            } else if (state->scrollMaximum > 0) {
                // A press beside the words starts a scroll drag, but only when there is something
                // to scroll. The starting line and height are kept as its fixed reference.
                state->dragFirstLine = state->firstLine;
                state->dragStartY = y;
                BeginDragCaptureZone(state->window, TextViewScrollDrag, x, y);
            }
            return;
        }
        case WM_MOUSEMOVE:
            if (!our_drag(state))
                return;
            if (DragMode == TextViewScrollDrag)
                ScrollTextViewTo(state, state->dragFirstLine + (state->dragStartY - y) / state->lineHeight);
            else
                SelectTextRange(state, x, y);
            return;
        case WM_LBUTTONUP:
            if (!our_drag(state))
                return;
            // The release point may differ from the last move, so the word range is brought up to
            // date once more.
            if (DragMode == TextViewWordDrag)
                SelectTextRange(state, x, y);
            end_drag(state);
            state->dragNode = nullptr;
            return;
        default: return;
    }
}

LRESULT HandleTextViewMessage(TextViewState* state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = state->window;
    switch (message) {
        case WM_SIZE:
            state->client.right = LOWORD(lParam);
            state->client.bottom = HIWORD(lParam);
            // A new width breaks the lines elsewhere, so the old line number no longer marks the
            // same text and the view returns to the top.
            state->firstLine = 0;
            state->lineCount = state->layout ? WrapLineLayout(state->layout, width_of(state)) : 0;
            sync_scroll_bar(state);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(hwnd, &ps);
            PaintTextView(state, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // Erasing is reported as done, since PaintTextView fills the whole client area itself;
        // this avoids flicker.
        case WM_ERASEBKGND: return 1;
        case WM_KEYDOWN:
        // The pane does not act on keys itself; they are passed to the owner window's queue.
        case WM_KEYUP: PostMessage(state->owner, message, wParam, lParam); return 0;
        case WM_VSCROLL:
            OnTextViewVScroll(state, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return 0;
        case WM_MOUSEWHEEL: return WheelToScroll(hwnd, message, wParam);
        case WM_LBUTTONDOWN:
            // The pane takes the focus, so that keys typed after a click arrive here and are
            // passed on to the owner.
            SetFocus(hwnd);
            HandleTextViewMouse(state, message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: HandleTextViewMouse(state, message, wParam, lParam); return 0;
        case WM_SETCURSOR:
            // The open hand stays while the text is dragged.
            if (DragMode == TextViewScrollDrag && GetCapture() == hwnd && RestoreDragCursor())
                return TRUE;
            return DefWindowProc(hwnd, message, wParam, lParam);
        case WM_CAPTURECHANGED:
            // Capture taken away mid-drag ends the drag.
            if ((DragMode == TextViewScrollDrag || DragMode == TextViewWordDrag) &&
                reinterpret_cast<HWND>(lParam) != hwnd) {
                if (DragMode == TextViewScrollDrag) {
                    SetCursor(CursorBeforeDrag);
                    DragCursor = nullptr;
                }
                DragMode = 0;
                // Without a start node SelectTextRange does nothing, so no later call can extend
                // the ended drag.
                state->dragNode = nullptr;
            }
            return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void FreeTextViewLayout(TextViewState* state)
{
    if (!state)
        return;
    DeleteLineLayout(state->layout);
    state->layout = nullptr;
    // The state itself is freed along with its layout, so the caller's pointer must not be used
    // afterwards.
    FreeBlock(state);
}

LRESULT TextVWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CREATE: {
            auto* state = static_cast<TextViewState*>(PoolAlloc(sizeof(TextViewState)));
            // Returning 0 lets the window be created even without memory for its state.
            if (!state)
                return 0;
            // Zeroed memory makes the layout pointer null and the counts 0, which the first
            // LayoutTextView depends on when it deletes the old layout.
            std::memset(static_cast<void*>(state), 0, sizeof *state);
            // The state is attached before InitTextView, because setting the scroll range there
            // can send messages to this procedure, which must find it.
            if (!SetWindowObject(hwnd, state)) {
                FreeBlock(state);
                return 0;
            }
            InitTextView(state, hwnd);
            return 0;
        }
        case WM_DESTROY: {
            TextViewState* state = GetTextViewState(hwnd);
            // The drag ends first, while the state still exists, since end_drag reads it and
            // releases the capture.
            if (state && (DragMode == TextViewScrollDrag || DragMode == TextViewWordDrag) &&
                GetCapture() == hwnd)
                end_drag(state);
            FreeTextViewLayout(state);
            ReleaseWindowObject(hwnd);
            return 0;
        }
        case WM_CLOSE:
        // WM_CLOSE is swallowed, so a close request does not destroy the pane. WM_NCDESTROY comes
        // after WM_DESTROY has freed the state, and nothing is left to do.
        case WM_NCDESTROY: return 0;
        default: break;
    }
    HLOCAL handle = nullptr;
    auto* state = static_cast<TextViewState*>(GetWindowObject(hwnd, &handle));
    // Messages that arrive before WM_CREATE has attached a state, such as WM_NCCREATE, need the
    // default handling or the window would not be created.
    if (!handle)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (!state)
        return 0;
    const LRESULT result = HandleTextViewMessage(state, message, wParam, lParam);
    // The lock is held while the message is handled and released on this single way out, so
    // HandleTextViewMessage must return normally.
    LocalUnlock(handle);
    return result;
}
