// text_view.h: the sentence text pane (window class "TextV"): the sentence
// of a tree window shown as wrapped text under its tree, on its speaker's
// colour, the words of the tree's selection underlined; pressing a word
// selects its node, dragging across words selects the sibling subtrees they
// lie in, keys go on to the tree window.
//
// The pane knows its tree window only through TextViewOwner, which the tree
// window gives for its window handle (SetTextViewOwnerLookup).
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

#include <cstdint>

class TreeNode;
struct LineLayout;
struct WordRecord;

// What the pane needs of the tree window that holds it.
class TextViewOwner {
public:
    virtual ~TextViewOwner() = default;
    // The sentence's tree (its root); none while the window shows none.
    virtual TreeNode* SentenceTree() = 0;
    // The tree window's text-pane flags: bit 2 overlap, bits 4-5 the
    // extra-corpus level (the layout's text flags).
    virtual int TextPaneFlags() = 0;
    // Whether the tree window shows sentences on their speaker's colour.
    virtual bool SpeakerHighlighting() = 0;
    // The tree window's kind: 0 a corpus tree, 2 or 3 a fragment.
    virtual int Kind() = 0;
    // Selects the node in the tree pane with the Ctrl and Shift rules of a
    // click there.
    virtual void SelectTreeNodeWithModifiers(TreeNode* node) = 0;
    // Selects the sibling range from first to last in the tree pane.
    virtual void ChangeTreeSelection(TreeNode* first, TreeNode* last) = 0;
};

// The owner object of a tree window, none for any other window. The tree
// windows install theirs; until then no window is a tree window.
using TextViewOwnerLookup = TextViewOwner* (*)(HWND window);
TextViewOwnerLookup SetTextViewOwnerLookup(TextViewOwnerLookup lookup);
TextViewOwner* FindTextViewOwner(HWND window);

// The pane's drags (the program-wide drag mode while they run).
inline constexpr int TextViewScrollDrag = 5;
inline constexpr int TextViewWordDrag = 18;

// Bits of the layout text flags the tree window's text-pane flags give.
inline constexpr int TextPaneOwnFlags = 0x34;

struct TextViewState {
    LineLayout* layout;            // none before the first layout
    HWND window;                   // the pane
    HWND owner;                    // its tree window
    int layoutWidth;               // the layout's measured width
    int lineHeight;                // 21: the row height of scale 4, plus 1
    int baseline;                  // lineHeight x 5 / 6
    int scale;                     // 4: the scale of the text font set
    int textFlags;                 // the layout's text flags
    std::uint8_t backgroundColour; // 0 white, else speaker colour n
    std::uint8_t speakerCode;      // the sentence's speaker code
    int firstLine;                 // the first visible wrapped row
    int lineCount;                 // the layout's wrapped rows
    int scrollMaximum;             // lineCount - visibleLines, at least 0
    int visibleLines;              // client height / lineHeight
    bool speakerHighlighting;      // copied from the tree window at creation
    const WordRecord* rangeFrom;   // the underlined words: the selection's first word
    const WordRecord* rangeTo;     // and the word after its last (none: to the end)
    RECT client;                   // right: the width, bottom: the height
    // The drag in progress: a scroll drag's first line and y, a word drag's
    // start node and the last pair of subtrees selected.
    int dragFirstLine;
    int dragStartY;
    TreeNode* dragNode;
    TreeNode* dragFirst;
    TreeNode* dragLast;
};

inline constexpr int TextViewLineHeight = 21;
inline constexpr int TextViewScale = 4;

LRESULT TextVWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The pane's state; none before its creation and after its end.
TextViewState* GetTextViewState(HWND pane);

// Fills the state from its window and tree window and lays the sentence out.
void InitTextView(TextViewState* state, HWND hwnd);
// Lays the tree window's sentence out again (after edits, file reads, option
// changes, relinking); with recomputeColour the speaker's colour too.
void LayoutTextView(TextViewState* state, bool recomputeColour);
// Underlines another word range, scrolled into view.
void SetTextViewHighlight(TextViewState* state, const WordRecord* from, const WordRecord* to);
void PaintTextView(TextViewState* state, HDC dc);
LRESULT HandleTextViewMessage(TextViewState* state, UINT message, WPARAM wParam, LPARAM lParam);
void HandleTextViewMouse(TextViewState* state, UINT message, WPARAM wParam, LPARAM lParam);
// During a word drag: selects the sibling subtrees under the common ancestor
// of the start word's node and the node of the word under the point.
void SelectTextRange(TextViewState* state, int x, int y);
void OnTextViewVScroll(TextViewState* state, int code, int position);
void ScrollHighlightIntoView(TextViewState* state);
void ScrollTextViewTo(TextViewState* state, int line);
// Frees the layout and the state.
void FreeTextViewLayout(TextViewState* state);
