// cquery.h: CQUERY, a node of a logical query. Inner nodes join their
// children with and or or (read from each child's connective bit), any node
// may be negated, and every leaf asks one question of the corpus: a tree
// fragment, a variable's values, a corpus-map unit, a mark-up item, a random
// sample, a sentence set or a selection list.
//
// A node owns its texts, its three fragment trees, its variable tree, its
// order records, arrangements and thumbnail. It never owns its registry record
// or its linked window: those belong to one node only, so a copy (CopyFrom,
// CopyConstruct, Clone) starts unregistered and unlinked, and whoever needs
// the copy answered registers its leaves, which finds the same record again.
//
// The construction (cquery.cpp), the leaves (cquery_leaf.cpp), equality
// (cquery_compare.cpp) and the one-line text (cquery_text.cpp) are split by
// job; the calls into windows and later stages are the seams of
// cquery_services.h.
#pragma once

#include "core/proposition.h"
#include "platform/gdi_types.h"
#include "platform/win_geometry.h"
#include "platform/win_handles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class TreeNode;
class WILD_PROP;
struct WordRecord;
struct OrderRecord;
struct QueryResult;      // the registry's record of a leaf's answer
struct HitSetChunk;      // a set of sentences with counts
struct ArrangementBlock; // the arrangements of a leaf's last match
struct TreeDrawing;      // the small drawing of a fragment in the diagram
struct UndoRecord;       // the logic editor's undo records

// Leaf kinds (the type word); 0 to 7 are operators, 64 False, 96 True.
inline constexpr std::int32_t QueryVariable = 8;       // "Var"
inline constexpr std::int32_t QueryMapUnit = 9;        // "CMap"
inline constexpr std::int32_t QueryMarkup = 12;        // "Mark"
inline constexpr std::int32_t QueryRandom = 13;        // "Rand"
inline constexpr std::int32_t QuerySentenceSet = 14;   // no name
inline constexpr std::int32_t QueryFragment = 16;      // "QTF"
inline constexpr std::int32_t QuerySelectionList = 17; // "User"
inline constexpr std::int32_t QueryAndLabelled = 2;    // operator labelled "and" in the diagram
inline constexpr std::int32_t QueryOrLabelled = 3;     // operator labelled "or"

// A kind with bit 8, 16 or 32 is a leaf; bit 16 marks the fragment-like
// kinds, whose records get a colour slot and whose results are saved.
inline bool IsLeafKind(std::int32_t type) { return !IsOperatorType(type) && (type & 56) != 0; }
inline bool IsFragmentLikeKind(std::int32_t type) { return !IsOperatorType(type) && (type & 16) != 0; }

// Flag word bit beside those of PROPOSITION: the node was made from a node of
// a node-logic proposition (`source`).
inline constexpr std::uint32_t QueryFromEditor = 8;

// optionField of a fragment leaf.
inline constexpr std::int32_t FragmentTree = 0;
inline constexpr std::int32_t FragmentText = 1;
inline constexpr std::int32_t FragmentOneNode = 2;
// optionField of a selection list.
inline constexpr std::int32_t SelectionListField = 3;

// Search option word.
inline constexpr std::uint32_t SearchMaterialMask = 3; // 1 principal, 2 ignored only, 3 everything
inline constexpr std::uint32_t SearchSkipPunctuation = 8;
inline constexpr std::uint32_t SearchSkipDiscourse = 16;
inline constexpr std::uint32_t SearchSkipConnectives = 32;
inline constexpr std::uint32_t SearchCaseMatters = 64;
inline constexpr std::uint32_t SearchAccentsMatter = 128;
inline constexpr std::uint32_t SearchOptionsUnset = 0xFFFFFFFFu;

// Status word.
inline constexpr std::uint32_t StatusNeedsTrees = 1; // not answered by the index alone
inline constexpr std::uint32_t StatusNoWord = 2;     // fragment without word: case and accents dropped
inline constexpr std::uint32_t StatusUnsaved = 8;    // the result is not saved
inline constexpr std::uint32_t StatusFileDone = 16;  // result file written or declined
inline constexpr std::uint32_t StatusReleased = 32;  // hit set released; evaluate again

// "no bound" of a variable leaf's range.
inline constexpr float NoRangeBound = 3.4028235e38f;

// Label modes of PrepareFragment: 1 for a leaf made by kind, 0 for one made
// from a node-logic proposition.
inline constexpr int FragmentLabelFromEditor = 0;
inline constexpr int FragmentLabelByKind = 1;

class CQUERY : public PROPOSITION {
public:
    // ---- slots 0 to 5 ----
    // 0: a new pool node, pointers cleared, links, flags and type zero, then Init.
    ABSTREE* Create() override;
    // 1: frees texts, variable, order records, thumbnail, arrangements and the
    // three fragment trees; each field cleared.
    void DestroyMembers() override;
    // 2: Init.
    void Reset() override;
    // 3: every field of the other, the owned parts duplicated; the copy has no
    // record, link window, pane or title, and no order records, arrangements
    // or thumbnail (they belong to the other node).
    void CopyFrom(const ABSTREE* other) override;
    // 5: always 1.
    int MaySortChildren() override;

    // ---- slots 6 to 14 ----
    int SameContent(PROPOSITION* other) override;                                  // Equals
    int Implies(PROPOSITION* other) override;                                      // 0
    int Excludes(PROPOSITION* other) override;                                     // 0
    int MayAbsorb(PROPOSITION* sibling) override;                                  // HasNoOtherFragmentLeaf
    int CombineWith(PROPOSITION* other, int connective, int* removeSelf) override; // 0
    int CoversAll() override;                                                      // 0
    PROPOSITION* SimplifyByComplement() override;                                  // none
    int AllowsRegrouping() override;                                               // 0
    std::intptr_t GroupKey() override;                                             // 0

    // ---- construction (cquery.cpp) ----
    // Clears the tree links, label, the fragment and variable fields, record,
    // link window, texts, the matcher's pointers and firstWord.
    void ClearPointerMembers();
    // Defaults: type 1, spare and row -1, options unset, no range; the other
    // fields from optionField on zero, except status, originNode, topNode,
    // firstWord, rect and labelExtent, which keep their values (as do the
    // links, label, flags, height and boxWidth).
    void Init();
    // A new node made as a deep copy of the source and its subtree, with no
    // parent or next sibling; none when memory ran out or no source.
    static CQUERY* CopyConstruct(const CQUERY* source);
    // Unregisters every leaf of the tree, deletes it and its members.
    static void Delete(CQUERY* root);
    // A simplified copy in normal form (an or of and-groups); its leaves are
    // unregistered copies.
    static CQUERY* CopySimplified(const CQUERY* query);

    // ---- leaves (cquery_leaf.cpp) ----
    // A new leaf of the kind: label from the text (shortened to about 40
    // characters, the whole text kept in fullLabel), the current search
    // options; object is the variable tree (8), the map node (9) or the
    // fragment (16), owned by the leaf from now on. None when memory ran out.
    static CQUERY* ConstructLeaf(std::int32_t kind, const char* text, void* object, std::int32_t optionField,
                                 float low = NoRangeBound, float high = NoRangeBound);
    // Label (when none is given), search copy and working copy of a fragment leaf.
    void PrepareFragment(const char* text, int labelMode);
    // Recomputes status (and options while they are unset).
    void RefreshStatus();
    // A query of the node-logic proposition's shape: inner elements become
    // operators, leaf elements one-node fragment leaves.
    static CQUERY* ConstructFromEditor(const WILD_PROP* proposition);
    // Makes this node from one element of a node-logic proposition.
    void SetLeafFromEditor(const WILD_PROP* proposition);
    // Remakes a leaf made from a proposition element after the element was
    // edited; 0 when the leaf is not such a leaf.
    int RebuildFragmentFromEditor(HDC dc, int mode);
    // A new query from this node; see cquery_leaf.cpp for what expand changes.
    CQUERY* Clone(int expand) const;

    // ---- equality and kinds (cquery_compare.cpp) ----
    using PROPOSITION::Equals;
    // Leaf equality under the registry's compare mode (LeafCompareStrict).
    int Equals(const CQUERY* other) const;
    // 1 when no leaf below this operator other than `leaf` is fragment-like.
    int HasNoOtherFragmentLeaf(const CQUERY* leaf) const;
    bool IsSelectionList() const { return type == QuerySelectionList; }
    // The leaf's record answers a fragment, a selection list or a random sample.
    bool HasSavableResult() const;

    // ---- the tree stage (cquery_match.cpp) ----
    // The number of matches of this fragment leaf in one corpus tree whose
    // first word is given; the arrangements stay in `arrangements` and their
    // number in `matchCount`. 0 without a working copy.
    int MatchTree(TreeNode* tree, WordRecord* firstCorpusWord);
    // Order records and match anchors for every fragment leaf of the query
    // that is not negated, has a working copy and whose record is not held
    // back by the registry; 1 when some leaf was prepared.
    static int PrepareLeavesForMatching(CQUERY* query);
    // The leaf's match anchors (originNode, topNode) in its working copy.
    void FindOriginNode();
    // Frees the arrangements of the leaf's last match (a tree-walk callback; 0).
    int FreeMatchArrangements();

    // ---- highlights of the last match (cquery_highlight.cpp) ----
    // Marks the nodes of arrangement k in the colour of the leaf's record.
    void HighlightArrangementAt(int k);
    // Marks every arrangement with `on`; when not on, the current one (k =
    // current) is passed over.
    void HighlightOtherArrangements(int current, bool on, int slot);
    // The leaf's share of a marked tree. With `isCounting` and `current`:
    // arrangement `index` (when it is one of the leaf's) in the leaf's colour,
    // its words handed out, the others in its light tint; then `index` is
    // lowered by the leaf's match count, so that one index runs over the
    // arrangements of several leaves. Otherwise every arrangement is marked
    // (as a tint when current).
    void HighlightArrangements(int& index, bool current, bool isCounting, WordRecord** firstWordOut,
                               WordRecord** lastWordOut);
    // Matches every prepared fragment leaf of a query in normal form (an or
    // of and-groups) in the tree and marks the arrangements of each group
    // that matched (of every group with `all`). Answers the sum over the
    // matched groups of the product of their leaves' match counts. The
    // selection mask gets the colour-slot bit of every selection list that
    // holds the unit.
    static int MatchAndMarkTree(CQUERY* query, TreeNode* tree, WordRecord* firstCorpusWord,
                                std::uint32_t unit, int& index, bool current, WordRecord** firstWordOut,
                                WordRecord** lastWordOut, std::uint32_t& selectionMask, bool all);

    // ---- the result registry (query_registry.cpp, query_file_save.cpp) ----
    // Registers every leaf of kinds 8 to 63 of the tree in pre-order, with the
    // registration flags of query_registry.h.
    static void RegisterLeaves(CQUERY* node, int flags);
    // Unregisters every leaf (flags 4: skipping kinds 8, 9 and 16).
    static void UnregisterLeaves(CQUERY* node, int flags);
    // Writes the result file of every leaf that has one to write, asking for
    // a path where the record has none; each leaf is asked once.
    static void SaveLeafResultFiles(CQUERY* node, HWND owner);

    // ---- evaluation and counting (cquery_evaluate.cpp) ----
    // The node's value with its negation: a new hit set with its entry count
    // and total; none for an empty value.
    HitSetChunk* Evaluate(std::uint32_t& count, std::uint32_t& total);
    // The node's value ignoring its own negation.
    HitSetChunk* EvaluateUnnegated(std::uint32_t& count, std::uint32_t& total);
    // Clears `counting` everywhere, then picks each root child's counting leaf.
    static void ChooseCountingLeaves(CQUERY* root);
    // Makes the group's first countable leaf its counting leaf; 0 when none.
    static int PickCountingLeaf(CQUERY* group);
    // Makes this leaf the counting leaf of its group (moved to the front); 0
    // when it is not countable.
    int MakeCountingLeaf();
    // A fragment leaf, not negated, whose record is not merely deferred.
    bool IsCountable() const;
    static int CountFragmentGroups(CQUERY* root);
    static CQUERY* FirstFragmentGroup(CQUERY* root);
    static CQUERY* NextFragmentGroup(CQUERY* group);
    // Whether and how often the record's last changed sentence counts for
    // the query rooted here (an or of and-groups).
    static std::uint32_t CountHitsInTree(CQUERY* root, const QueryResult* record);
    // The first node in pre-order whose record is the given one.
    static CQUERY* FindLeafByRecord(CQUERY* root, const QueryResult* record);
    // The leaf's record is still being searched (progress below 100).
    bool IsSearchPending() const;

    // ---- finders, collectors and the counting chooser (cquery_leaf_lists.cpp) ----
    bool UsesRecord(const QueryResult* key) const { return record == key; }
    // Visitors for ABSTREE::ForEach: clears `counting`; takes the leaf's
    // record out of the running search. Both answer 0.
    static int ClearCountingFlag(ABSTREE* node);
    static int StopLeafSearch(ABSTREE* node);
    // Visitors for the views: 1 for a registered fragment or selection-list
    // leaf; for a registered, non-negated selection list, the record's shown
    // set becomes its current set (the memberships the rows mark), 0.
    static int IsFragmentOrSelectionLeaf(ABSTREE* node);
    static int SnapshotSelection(ABSTREE* node);
    // Appends every leaf whose record is search-pending, each once.
    static void CollectPendingLeaves(CQUERY* root, std::vector<CQUERY*>& leaves);
    // Appends every record below 100 per cent that is not search-pending, each once.
    static void CollectUnsearchedRecords(CQUERY* root, std::vector<QueryResult*>& records);
    // Lists the group's countable leaves in the combo box (label as text, the
    // leaf as item data), the first selected, enabled with two or more; their number.
    static int FillFragmentCombo(CQUERY* group, HWND combo);
    // One combo box per fragment group, in group order, with each count
    // stored; at most `size` groups.
    static void FillFragmentCombos(CQUERY* root, const HWND* combos, int* counts, int size);

    // ---- the logic diagram (cquery_labels.cpp, cquery_diagram.cpp,
    // cquery_diagram_paint.cpp; the shared settings in cquery_diagram.h) ----
    // Rows are 16-pixel icons of the icon strip followed by the node's box
    // (its label, or a fragment's picture), indented 18 pixels a level; an
    // inner node is followed by a closing-bracket row (type 0, optionField 1,
    // label ")") that hangs from no parent: bracket rows are chained through
    // their first-child field, newest first, and each one's next-sibling
    // field names the node it closes.

    // An operator row's label anew: with glyphs the connective glyph (the
    // or-glyph and type 3 at the root, the and-glyph and type 2 below it),
    // else "(" or, on a closing row, ")". Every node visited gets its label's
    // length and an unmeasured extent; with `recursive` its children follow.
    static void ResetLabels(CQUERY* node, bool glyphs, bool recursive);
    // The label's length and extent; the box's width (the picture's, else
    // the extent's plus the font's adjustment plus 7) and right edge.
    void MeasureLabel(HDC dc);
    // As MeasureLabel, measuring the extent only while it is 0.
    void MeasureLabelCached(HDC dc);
    // rect = the rectangle; a given label (copied) replaces the old one; the
    // label measured; not marked (flag 64), on no row.
    void SetRectAndLabel(const RECT& rectangle, const char* text, HDC dc);
    // SetRectAndLabel on a display information context, after the operator
    // rows of the tree are labelled with brackets.
    void SetDiagramLabel(const RECT& rectangle, const char* text);
    // The number of nodes of the tree and the sum of their heights; with
    // gaps, one standard row more of each for every inner node (its bracket).
    static int MeasureDiagramHeight(CQUERY* query, int& height, bool withGaps, int rowHeight);
    // The largest right edge (with title) of the tree's nodes, measuring
    // labels that have no extent yet on the context.
    static int MeasureDiagramWidth(CQUERY* query, HDC dc);
    // rect's right, plus for a linked node its title's width (measured once)
    // and the two link icons.
    int RightEdgeWithTitle(HDC dc);
    // Visitors for ABSTREE::ForEach: the width measure (the largest right
    // edge kept in DiagramMeasure) and the height measure (its sum kept
    // there; 1 for an inner node).
    static int MeasureNodeRightEdge(ABSTREE* node);
    static int AddNodeHeight(ABSTREE* node);
    // Visitor: the row height and, for a fragment leaf while pictures are
    // shown (TreeArgumentSlot non-zero), its picture (made, or drawn again
    // when its style changed). 0.
    static int LayoutNodeBox(ABSTREE* node);
    // Visitor: frees a fragment leaf's picture. 0.
    static int FreeThumbnail(ABSTREE* node);
    // Places the subtree in rows from `counter` on (rows[counter] = node,
    // never past `capacity`), boxes from x + 18 and the children 18 further
    // right; without noBrackets every inner node gets its closing row at the
    // front of the chain. Labels are measured on the context.
    void PlaceDiagramRows(int& counter, CQUERY** rows, int capacity, int x, bool noBrackets, CQUERY*& chain,
                          HDC dc);
    // Frees a chain of closing rows; none afterwards.
    static void FreeBracketRows(CQUERY*& chain);
    // The node placed on the row (closing rows are not found), or none.
    static CQUERY* FindByRowIndex(CQUERY* query, int row);
    // Frames rect enlarged by a pixel: dotted while focused, else with the
    // selection brush.
    void DrawSelectionFrame(HDC dc, bool focus) const;
    // The icon's column in the icon strip, its strip row and its drag-mask style.
    int GetIconIndex(int& row, int& style) const;
    // One row: the box (selected when `selected` and flag 128), the icon
    // (none on a closing row, crossed out with flag 64) and, with `lines`,
    // tree lines, the negation icon, the result file's name and the search
    // option icons; without it the connective and negation glyphs and the
    // linked window's title.
    void PaintDiagramNode(HDC dc, bool lines, bool selected);
    // The search option icon under x (0 to 6), or -1 (left of the first,
    // right of the seventh, icons not shown, not a fragment leaf).
    int HitTestOptionIcon(int x) const;
    // Option icon 0 to 6 is on: material normal, ignored; skipping
    // punctuation, discourse markers, connectives; case and accents
    // disregarded.
    bool IsOptionIconOn(int index) const;
    // 0 nothing, 1 the icon, 2 the label, 3 the linked window's title.
    int HitTestNode(int x, int y) const;
    // rect with the icon (not on a closing row) and the title, enlarged by a
    // pixel; a shared rectangle, good until the next call.
    const RECT& GetFocusRect() const;
    // The drag image's parts: the icon (masked by its style) at (0, 0) of
    // the icon context, the label in white on the selection colour at (0, 0)
    // of the label context.
    void PaintDragImage(HDC iconDc, HDC labelDc);
    // Composes the drag image over the background (saved at (0, 0) of its
    // context) in the work context and copies it with the label to (x, y) of
    // the target.
    void PaintDragFeedback(HDC target, int x, int y, HDC work, HDC iconImage, HDC background, HDC labelDc);
    // A closing-bracket row of the diagram.
    bool IsClosingBracket() const { return type == PropOperator && optionField == 1; }

    // ---- links to tree windows and logic edits (cquery_links.cpp) ----
    // Links the leaf to the window (pane 0) with a copy of the title, or none.
    void AttachWindow(HWND window, const char* text);
    // A visitor: a leaf with a title tells its window that it goes and frees
    // the title; 1 then, else 0.
    static int DetachWindow(ABSTREE* node);
    // Visitor: linked to LinkedWindowKey and LinkedPaneKey (a title and that
    // window and pane).
    static int IsLinkedTo(ABSTREE* node);
    // The first node in pre-order linked to the window and pane, or none.
    static CQUERY* FindByWindow(CQUERY* query, HWND window, int pane);
    // Visitor: frees the title of a node linked to the keys; 1 when it did.
    static int ClearTitleIfLinked(ABSTREE* node);
    // Unlinks every node linked to the window and pane (nothing is sent);
    // how many.
    static int ClearWindowTitles(CQUERY* query, HWND window, int pane);
    // Tells the leaf's window (when visible) to link the leaf and to check its
    // fragment again; 1 when told. In the refresh-all walk only titled leaves
    // take part, outside it only untitled ones.
    static int RefreshLinkedWindow(ABSTREE* node);
    // Refreshes every titled leaf of the query.
    static void RefreshLinkedWindows(CQUERY* query);
    // Replaces every leaf linked to the window and pane that differs from the
    // new query (strictly) by a copy of it that keeps the leaf's place,
    // negation and connective; the old leaf goes to the undo list (ops 32,
    // 34, 37). How many were replaced.
    static int ReplaceLinkedLeaves(CQUERY* query, HWND window, int pane, const CQUERY* newQuery,
                                   UndoRecord*& undo);
    // Puts a registered copy of the new query into the slot (the query held
    // there deleted).
    static void ReplaceWithCopy(const CQUERY* newQuery, CQUERY*& slot);
    // The current node: the first marked current (flag 128), else the first
    // using the given node's record, else the first closing row marked
    // current, else the root; it alone keeps flag 128.
    static CQUERY* LocateNode(CQUERY* query, CQUERY* node, CQUERY* bracketRows);
    // Wraps the node in a new operator labelled "(" (the root updated when
    // the node was the root); the operator, or none when memory ran out.
    static CQUERY* AddBracket(CQUERY* node, CQUERY*& root);
    // Puts the node's children in its place and frees it (a leaf first
    // unregistered); the new root when the node was a root with one child,
    // else none.
    static CQUERY* RemoveNodeKeepChildren(CQUERY* node);
    // Unlinks the node from its parent, detaches its window, unregisters its
    // leaves and deletes it with its subtree.
    static void UnlinkAndDelete(CQUERY* node);
    // Whether the node (for a closing row, the node it closes) may be
    // removed without leaving an empty group.
    static int CanDeleteBranch(const CQUERY* node);
    // Visitor: the node's record is RecordKey.
    static int IsNodeOfRecord(ABSTREE* node);

    // ---- mark-up export (markup_export.cpp) ----
    // Numbers every node of the query that has a working copy from 1, in
    // pre-order; the number goes into every specification of that copy.
    static void NumberFragmentLeaves(CQUERY* query);
    // The node as an "eQuery" element at the indentation, its fragment (if
    // any) through the tree writer, then its children.
    static void WriteQueryMarkup(const CQUERY* node, std::FILE* file, int depth);
    // The link groups of the arrangements of the node and of every node below.
    static void WriteLinkGroups(CQUERY* node, std::FILE* file);

    // ---- one-line text (cquery_text.cpp) ----
    // Appends the query to the shared expression buffer; 0 when the length
    // limit stopped it.
    int AppendExpressionText(int isFirst) const;

    // ---- fields, in their order (links, label, flags and type come first) ----
    std::int32_t spare = -1;         // not used by the query engine
    std::int32_t height = 0;         // diagram row height
    std::int32_t boxWidth = 0;       // diagram box width
    std::int32_t optionField = 0;    // meaning by kind; on an operator row 0 opening, 1 closing
    TreeNode* searchCopy = nullptr;  // owned: the fragment prepared for searching
    TreeNode* fragment = nullptr;    // owned: the fragment as the user made it
    TreeNode* workingCopy = nullptr; // owned: copy of the search copy the matcher works on
    ABSTREE* variable = nullptr;     // owned: VAR tree (8) or VAR_V map node (9)
    float rangeLow = NoRangeBound;   // kind 8: value range
    float rangeHigh = NoRangeBound;
    QueryResult* record = nullptr;              // the registry record answering the leaf; not owned
    HWND linkWindow = nullptr;                  // the linked tree window
    char* title = nullptr;                      // owned: the linked window's title; linked while set
    char* fullLabel = nullptr;                  // owned: the whole label when label was shortened
    std::int32_t linkPane = 0;                  // pane id of the link
    std::int32_t titleWidth = 0;                // pixel width of title, 0 until measured
    std::uint32_t options = SearchOptionsUnset; // the search option word
    std::uint32_t status = 0;                   // status bits
    std::int32_t counting = 0;                  // counting leaf of its group / group has one
    OrderRecord* orderRecords = nullptr;        // owned: node order records
    ArrangementBlock* arrangements = nullptr;   // owned: arrangements of the last match
    TreeDrawing* thumbnail = nullptr;           // owned: the fragment's small drawing
    std::int32_t fragmentNodes = 0;             // the matcher's working fields
    std::int32_t orderCount = 0;
    std::int32_t matchCount = 0;
    TreeNode* originNode = nullptr;
    TreeNode* topNode = nullptr;
    WordRecord* firstWord = nullptr;   // first word of workingCopy's chain
    std::int32_t orderExtra = 0;       // a further result of the node ordering
    std::int32_t row = -1;             // diagram row, -1 when not placed
    std::int32_t labelLength = 0;      // bytes of label
    RECT rect{};                       // the node's box in the diagram
    std::uint32_t labelExtent = 0;     // height << 16 | width, 0 when not measured
    const WILD_PROP* source = nullptr; // the proposition element this node was made from
};

// The keys of the link visitors (CQUERY::IsLinkedTo, ClearTitleIfLinked)
// and of CQUERY::IsNodeOfRecord, set by their callers.
extern HWND LinkedWindowKey;
extern std::int32_t LinkedPaneKey;
extern const QueryResult* RecordKey;
// Puts the logic editor's undo of the ops that need a query in place: a
// linked window refreshed (34), a group removed keeping its children (36), an
// inserted node unlinked and deleted (37), and the leaves of a freed tree
// unregistered.
void InstallQueryLinkUndo();

// The options a new leaf takes from the user's current search settings:
// material and skip bits of IgnoreOptions, LexicalOptions' case and accent
// bits at 64 and 128; bit value 4 never.
std::uint32_t CurrentLeafOptions();

// The shared buffer AppendExpressionText writes into, set up by its caller:
// the buffer, its size in bytes and the length past which the text stops.
extern char* ExpressionBuffer;
extern std::size_t ExpressionBufferSize;
extern std::size_t ExpressionLengthLimit;

// The screen font's glyph strings of the one-line text.
inline constexpr const char* ExpressionAndGlyph = " \x8C ";
inline constexpr const char* ExpressionOrGlyph = " \x8D ";
inline constexpr const char* ExpressionNotGlyph = "\x80";
inline constexpr const char* ExpressionEmptyLabelGlyph = "\x83";
