// editable_node.h: EditableNode, the node the tree windows and fragment
// pictures draw and edit (a TreeNode with its box, grid place, line anchors,
// paint state and display flags), the display word records of its leaves,
// and the NodeViewRecord of fragment nodes (link handles and wrapped label
// rows). Also: building, copying and freeing editable trees, folding
// branches, and the metrics the layout needs.
//
// Every node of an editable tree is an EditableNode from the pool; every leaf
// owns a DisplayWord, the words chained in word order for the word strip.
#pragma once

#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/gdi_types.h"
#include "platform/win_handles.h"

#include <cstdint>

class WILD_PROP;
class WVISFRAME;
struct DisplayWord;
struct ExpressionLine;
struct TermCell;
struct TreeDrawing;
struct UndoRecord;

// Link kinds, in handle order.
inline constexpr int LinkKindParent = 0;
inline constexpr int LinkKindNextChild = 1;
inline constexpr int LinkKindInherit = 2;
inline constexpr int LinkKindRoot = 3;
inline constexpr int LinkKindLeaf = 4;
inline constexpr int LinkKindFirstChild = 5;
inline constexpr int LinkKindLastChild = 6;
inline constexpr int LinkKindNextWord = 7;
inline constexpr int LinkKindFirstWord = 8;
inline constexpr int LinkKindLastWord = 9;
inline constexpr int LinkKindCount = 10;

// Label rows.
inline constexpr int RowFunction = 0;
inline constexpr int RowCategory = 1;
inline constexpr int RowFeatures = 2;

struct NodeViewRecord {
    std::int32_t handleGlyph[LinkKindCount]; // per link kind: its handle's glyph, 0 none
    POINT handlePosition[LinkKindCount];     // centre of each handle in pane pixels
    ExpressionLine* rowBreaks[3];            // per row: a copy of the wrapping's line table
    std::int32_t rowLineCount[3];
    std::int32_t rowLineHeight[3]; // height of a blank in the row's font
    WVISFRAME* rowRuns[3];
    RECT rowRect[3];
};

// Display flags of an EditableNode.
inline constexpr std::uint32_t NodeHidden = 1;       // inside a folded branch
inline constexpr std::uint32_t NodeFolded = 2;       // its children are hidden
inline constexpr std::uint32_t NodeFoldedLinked = 4; // the folded branch holds a chained node
inline constexpr std::uint32_t NodeBandMarked = 8;   // caught by the rubber band

// Paint states.
inline constexpr std::int32_t PaintNormal = 0;
inline constexpr std::int32_t PaintPathMark = 1; // a node of a Move Branch path
inline constexpr std::int32_t PaintPathCross = 2;
inline constexpr std::int32_t PaintSelected = 4;

class EditableNode : public TreeNode {
public:
    EditableNode() { ClearDrawingFields(); }
    void ClearDrawingFields();

    EditableNode* Parent() const { return static_cast<EditableNode*>(parent); }
    EditableNode* FirstChild() const { return static_cast<EditableNode*>(firstChild); }
    EditableNode* NextSibling() const { return static_cast<EditableNode*>(nextSibling); }
    DisplayWord* Word() const;
    bool Hidden() const { return (displayFlags & NodeHidden) != 0; }
    bool Folded() const { return (displayFlags & NodeFolded) != 0; }

    RECT box; // in pane pixels
    std::int32_t centreX, centreY;
    std::int32_t column;       // grid column
    std::int32_t depth;        // grid depth (root 0)
    std::int32_t subtreeDepth; // visible levels of the subtree, 0 for a hidden node
    float halfColumn;          // 0.5 for a centred parent between two columns
    std::int32_t paintState;
    POINT parentAnchor; // where the line from the parent starts
    POINT mid;          // midpoint of the two anchors
    POINT ownAnchor;    // where that line ends on this box
    std::uint32_t displayFlags;
    NodeViewRecord* view;       // fragment nodes only
    WILD_PROP* selectedElement; // the element formula editing works on
};

// Word states.
inline constexpr std::uint8_t WordShown = 0;
inline constexpr std::uint8_t WordFoldFirst = 1; // shown at the folded node
inline constexpr std::uint8_t WordHiddenState = 2;

// Bits of DisplayWord::wordFlags.
inline constexpr std::uint8_t WordBracketed = 16; // the word was written in brackets

// A leaf's word as the word strip shows it.
struct DisplayWord : WordRecord {
    std::int32_t length = -1; // bytes of the text, -1 without text
    std::uint8_t state = WordShown;
    std::uint8_t wordFlags = 0;
    std::int32_t placeX = 0, placeY = 0; // place in the word strip

    DisplayWord* Next() const { return static_cast<DisplayWord*>(next); }
    DisplayWord* Previous() const { return static_cast<DisplayWord*>(previous); }
    EditableNode* Leaf() const { return static_cast<EditableNode*>(leaf); }
};

inline DisplayWord* EditableNode::Word() const { return static_cast<DisplayWord*>(word); }

// A new display word, cleared; none when memory ran out.
DisplayWord* NewDisplayWord();
// The length of the word's text (-1 without one).
void UpdateDisplayWordLength(DisplayWord* word);

// ---- Construction and copying ----

// A new node with everything clear; none when memory ran out.
EditableNode* NewEditableNode();
void InitEditableNode(EditableNode* node);
EditableNode* ClearEditableNode(EditableNode* node);
void InitEditableNodeAsCopy(EditableNode* node, const TreeNode* source, bool withText);
void ConstructEditableNodeFromText(EditableNode* node, const char* text, int parseMode);
void CopyEditableNodeContents(EditableNode* node, const EditableNode* source);
void CopyNodeLabel(EditableNode* destination, const TreeNode* source, bool withFragment);
void SetNodeLabelFrom(EditableNode* destination, const EditableNode* source, bool sameKind, bool keepFocus);
// A deep copy of the source (with its words when asked) into the destination
// block, linked under the parent; returns the destination. A child that
// cannot be had ends the copy of that child list (the count follows what was
// made), so the tree is whole and freeable.
EditableNode* CopyEditableTree(EditableNode* destination, const TreeNode* source, EditableNode* parent,
                               bool withWords);
// The first display word of the subtree, the words chained in word order;
// leaves without a word get an empty one.
DisplayWord* BuildDisplayWordChain(EditableNode* node, DisplayWord** last);
// Decoded entities and lengths for the words of a chain.
void PrepareDisplayWords(DisplayWord* first);
// 1 when both trees have the same shape (match records and word highlights
// copied from the other), else 0.
int CopyMatchState(EditableNode* node, const TreeNode* other);
// Frees every descendant of the root (not the root).
void DestroyEditableTree(EditableNode* root);
// Frees one node (not its children); none does nothing.
void DeleteEditableNode(EditableNode* node);
// Frees the line tables and run lists of the record (not the record).
void FreeNodeViewRecord(NodeViewRecord* record);

// ---- Label rows of fragment nodes ----

// Whether the node shows its whole formula in one row.
bool InFormulaBoxMode(const EditableNode* node);
void AttachNodeViewRecord(EditableNode* node, const EditableNode* source);
void BuildNodeLabelRow(EditableNode* node, int row);
void MeasureNodeLabels(EditableNode* node, HWND window);
void MeasureNodeLabelTexts(EditableNode* node);
// The box part of label part 1 (function), 2 (category) or 3 (features)
// under the current arrangement; the whole box in formula-box mode.
RECT LabelPartRect(const EditableNode* node, int part);
// The glyph of each link kind from the node's NodeSpec bytes.
int LinkHandleGlyph(const EditableNode* node, int kind);

// ---- Editing helpers ----

void AddNodeToCombo(EditableNode* node);
void SplitMultiwordLeaves(EditableNode* node);
int SwapWordRecordTexts(DisplayWord* word, DisplayWord* other);
void FindWordOrderNeighbours(EditableNode* node, EditableNode** before, EditableNode** after,
                             EditableNode* parent);
void RemoveSingleParentChain(EditableNode* node, EditableNode* stop, UndoRecord** undo);
void ListMarkedNodes(EditableNode* node);
void ListWordChainNodes(DisplayWord* word);

// ---- Metrics and folding ----

int ComputeSubtreeDepth(EditableNode* node);
int CountLeafColumns(DisplayWord* first);
EditableNode* LastVisibleLeaf(EditableNode* node);
int MaxDepthOfRange(const TreeDrawing* drawing);
void SetFoldFlag(EditableNode* node, bool fold);
int SetHiddenRecursive(EditableNode* node, bool hide, bool recursive);
void SetWordStatesForFold(EditableNode* node, bool fold);
void ApplyFoldStates(EditableNode* node);
int HideShowBranches(EditableNode* first, EditableNode* last, bool hide);
int RangeHasVisibleChildren(EditableNode* first, EditableNode* last, int* anyVisible);
EditableNode* FindChildNearestColumn(const EditableNode* node);
EditableNode* DescendNearestColumn(EditableNode* node);
void ClearPaintStates(EditableNode* node);
void ClearFragmentFlagBits(EditableNode* node, HDC dc, std::uint8_t mask);
TermCell* FunctionTermCell(const EditableNode* node);
TermCell* CategoryTermCell(const EditableNode* node);
