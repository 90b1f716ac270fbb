// var.h: VAR, a node of the tree of sociolinguistic variables: the root
// stands for the corpus, its children are the variables, their descendants
// the values (possibly grouped). Each node knows where its per-text set
// ("HEADER.SSO") and its sentence set ("header.SSI") stand in the value-set
// files of the variables folder.
//
// "HEADER.VAR" holds the root in this form, line ends being blanks:
//   "NAME" , LETTER [ , TEXT-OFFSET SEP SENTENCE-OFFSET X [NUMBER] ] [ ( CHILD ... ) ]
// where LETTER is "a" for level 0, "b" for 1 and so on, SEP and X are one
// byte each (X a comma when NUMBER follows), and an empty or "-" number is -1.
#pragma once

#include "core/abstree.h"
#include "platform/win_handles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct HitSetChunk;

// The node's flag word: the selection mark of the variable queries.
inline constexpr std::uint32_t VarSelected = 128;

// Bits 0-1 of the kind: the class of the node's name.
enum VarNameClass : std::uint32_t {
    VarNameSpecial = 0, // begins with "<" (such as "<unknown>")
    VarNameText = 1,
    VarNameNumber = 2, // "7", "2021"
    VarNameRange = 3,  // "20-29", "60+"
};
inline constexpr std::uint32_t VarNameClassMask = 3;
inline constexpr std::uint32_t VarNumericBit = 4;
// The kind of a variable or value group with a number or range among its values.
inline constexpr std::uint32_t VarNumericKind = 7;

// The value-set files of the variables folder, by the kind the lookups take.
inline constexpr int VarSetFileSso = 0; // "HEADER.SSO": per-text sets
inline constexpr int VarSetFileSsi = 1; // "header.SSI": sentence sets

// The longest name "HEADER.VAR" gives whole is 78 bytes; the reader keeps 79.
inline constexpr int VarNameReadLimit = 79;

// Where a node's value-set walk stands (forward only; see value_sets.h).
struct VarSetCursor {
    HitSetChunk* chunk = nullptr; // none: exhausted or no set
    std::uint32_t index = 0;      // current entry of the chunk
    std::uint32_t end = 0;        // the chunk's entry count
};

class VAR : public ABSTREE {
public:
    VAR() { Reset(); }
    // A node built in memory (the map's rows): its fields cleared, the name
    // trimmed (and upper-cased when asked) and classified; a number or range
    // makes the parent numeric (kind 7), and `numeric` adds the numeric bit.
    // The node is not linked into the parent's child list.
    VAR(const char* name, VAR* parent, int level, bool numeric, bool upper)
    {
        Construct(name, parent, level, numeric, upper);
    }
    // The work of that constructor, on a node of any class of variables.
    void Construct(const char* name, VAR* parent, int level, bool numeric, bool upper);

    ABSTREE* Create() override;
    // Frees the name and the value set; links stay.
    void DestroyMembers() override;
    void Reset() override;
    void CopyFrom(const ABSTREE* other) override;
    int MaySortChildren() override { return IsNumeric(); }

    int IsNumeric() const { return (kind & VarNumericBit) != 0; }
    std::uint32_t NameClass() const { return kind & VarNameClassMask; }
    VAR* Parent() const { return static_cast<VAR*>(parent); }
    VAR* FirstChild() const { return static_cast<VAR*>(firstChild); }
    VAR* Next() const { return static_cast<VAR*>(nextSibling); }

    // Clears the pointer fields of a new node before it is read or built.
    void ClearFields();
    // Every field cleared, the parent set, no sets, open bounds; the level
    // given, or the parent's construction level for level 0 under a parent.
    void InitFields(int level, VAR* parent);
    void FreeMembers() { DestroyMembers(); }
    // Reads this node and its descendants from the stream reader's file (the
    // caller has made it the token stream). A file that ends inside an open
    // child list ends the read with a message, keeping the children read.
    VAR* ReadVariableTree(std::FILE* file);
    // Reads one node's header (name, level, offsets, number) after a reset.
    void ReadVariableHeader(std::FILE* file);
    // Classifies the name and sets the bounds.
    void ParseValueRange();
    // The first direct child of that name, exactly or ignoring case.
    VAR* FindChildByName(const char* name, bool exact) const;
    // Lookups by a name as shown (display coded, with blanks around it):
    // the text is made plain and trimmed, then compared ignoring case, among
    // the direct children, or this node and its descendants in pre-order.
    VAR* FindChildByDisplayName(const char* text) const;
    VAR* FindByDisplayName(const char* text);
    // This node or the first below it in pre-order with the node's name
    // (ignoring case) and namesake number: the same value in another copy.
    VAR* FindNamesake(const VAR* node);
    // Two copies of a variable select the same values: the same node, or
    // the same set offsets and name (ignoring case) and the same shape.
    int HasSameSelection(const VAR* other) const;
    // The same selected bit here and in every pair of children, in order.
    int SameSelectionShape(const VAR* other) const;

    // Selections (var_selections.cpp). The selected bit (VarSelected) marks
    // nested exceptions: a marked node takes everything below it except the
    // nodes marked the other way, which may take nodes below them again.
    // `state` is VarSelected or 0 throughout.
    int IsSelected() const { return (flags & VarSelected) != 0; }
    // The node and its descendants get the state; the variable list of the
    // dialog, when one is registered, repaints their rows.
    void SetSelectionRecursive(std::uint32_t state);
    // Selects exactly the numbers and ranges among the values (nodes with a
    // grandparent) that lie within low .. high (FLT_MAX: open); both open
    // selects nothing.
    void SelectValuesInRange(float low, float high);
    // Carries the marks of another copy of the tree onto this one (only
    // setting marks); 1 when this node has a counterpart in the source.
    int CopySelectionFrom(const VAR* source);
    // This node or the first below it in pre-order whose bit is the state.
    VAR* FindNodeWithState(std::uint32_t state);
    // The first node strictly below this one whose bit is the state.
    VAR* FindStateBelow(std::uint32_t state);
    // The smallest low bound of the numbers and ranges of the subtree, with
    // the upper value through `high` (see var_selections.cpp).
    float GetNumericRange(float& high);
    // A new tree of the nodes whose bit is the state, with the ancestors that
    // lead to them; the wanted state flips below a copied marked node. None
    // when nothing matches (or memory runs out).
    VAR* CopySelectedSubtree(std::uint32_t state);
    // The units the selection covers, from the value-set file of the kind: a
    // new set the caller owns, with its entry count; none (count 0) when the
    // selection is empty.
    HitSetChunk* BuildSelectionSet(std::uint32_t state, std::uint32_t& count, int fileKind);

    // Descriptions (var_descriptions.cpp), appended to the text in the buffer
    // and bounded by its size: "NAME = a, b <and> c", exceptions bracketed.
    void DescribeSelection(char* buffer, std::size_t size);
    // For a numeric selection: "NAME <is> <phrase>"; both bounds open is
    // DescribeSelection.
    void DescribeRangeSelection(char* buffer, std::size_t size, float low, float high);
    // The node's name, with " (PARENT)" after a name its variable holds more
    // than once; the variable (or with `toVariable` clear only the root)
    // gives the "all" label instead. 0 when the parent's name was added.
    int AppendNodePath(char* buffer, std::size_t size, bool toVariable);

    // Ordering (var_ordering.cpp), on the root of a variable tree or of the
    // map's rows: in every numeric variable the numbers are grouped under the
    // ranges that hold them, then every sortable child list is sorted.
    void SortNumericValues();
    // The step SortNumericValues takes for each numeric child, on this node:
    // its numbers grouped, every sortable list of its subtree sorted.
    void SortNumericVariable();
    void GroupNumbersIntoRanges();
    // qsort order of two values: ranges, numbers, text, special names.
    static int CompareValues(const VAR* a, const VAR* b);

    // Value sets (value_sets.cpp). File kinds: VarSetFileSso, VarSetFileSsi.
    // Reads the sets of the subtree from the open value-set file into memory
    // and points each node's cursor at its first entry.
    void ReadValueSets(std::FILE* file, int fileKind);
    void FreeValueSets();
    // A copy of the set held in memory, else the set read from the file of
    // the kind at the node's offset; none (count 0) when there is neither.
    HitSetChunk* LoadValueSet(std::uint32_t& count, int fileKind) const;
    // The same from a value-set file the caller holds open (none: only a set
    // held in memory is found).
    HitSetChunk* LoadValueSetFrom(std::FILE* file, std::uint32_t& count, int fileKind) const;
    // The deepest value below and including this node whose per-text set
    // holds the key, walking the cursors forward; keys only grow from call
    // to call. A speaker code of 32 in the set stands for every speaker.
    VAR* FindValueForText(int text);
    VAR* FindValueForSubtext(int text, int subtext);
    VAR* FindValueForSpeaker(int text, int subtext, int code);

    std::uint32_t flags = 0;
    HitSetChunk* valueSet = nullptr; // owned; usually none (the sets stay in the files)
    std::uint32_t valueSetCount = 0;
    std::uint32_t valueSetTotal = 0;
    void* mapRow = nullptr;              // the map's row mirroring this node; not owned
    std::int32_t textSetOffset = -1;     // in "HEADER.SSO"
    std::int32_t sentenceSetOffset = -1; // in "header.SSI"
    float highBound = 0;
    float lowBound = 0;
    VarSetCursor cursor;
    std::int32_t number = -1; // third number of the header line; kept, not used
    void* statRecord = nullptr;
    std::uint32_t kind = 0;
    std::uint32_t level = 0; // 1 text, 2 subtext, 3 speaker for variables
    std::uint32_t namesake = 0;
    std::uint32_t constructionLevel = 0;
    std::uint32_t nodeKind = 0;
};

// The words of the screen font the descriptions use (display coded: each
// letter in the font's upper half, so they read apart from the names).
inline constexpr const char* VarAllLabel = "\xBC\xE1\xEC\xEC\xBE";                  // "<all>"
inline constexpr const char* VarNoneLabel = "\xBC\xEE\xEF\xEE\xE5\xBE";             // "<none>"
inline constexpr const char* VarConjunctionWord = "\xE1\xEE\xE4";                   // "and"
inline constexpr const char* VarCopulaWord = "\xE9\xF3";                            // "is"
inline constexpr const char* VarExceptionOpener = " \xA8\xE5\xF8\xE3\xE5\xF0\xF4 "; // " (except "
inline constexpr const char* VarInclusionOpener =
    " \xA8\xE9\xEE\xE3\xEC\xF5\xE4\xE9\xEE\xE7 "; // " (including "
// The phrases of a numeric selection, strings 10 to 13 ("%.0f" plain).
inline constexpr unsigned VarRangePhraseFirstId = 10;

// The variable list of the variable dialog whose rows a change of the
// selection repaints (none: nothing to repaint), its row height, and the
// number of the row the next visited node stands in.
extern HWND VarSelectionListWindow;
extern int VarSelectionRowHeight;
extern int VarSelectionRowCounter;
// Gives the visited node the state in VarSelectionState and repaints its row.
extern std::uint32_t VarSelectionState;
int SetSelectionVisitor(ABSTREE* node);

// Visitors over a tree of variables comparing names with VarVisitorName
// (exactly, ignoring case, as a prefix of it) or with the name and namesake
// number of VarVisitorNode.
extern const char* VarVisitorName;
extern const VAR* VarVisitorNode;
int NameEqualsExactVisitor(ABSTREE* node);
int NameEqualsVisitor(ABSTREE* node);
int NamePrefixVisitor(ABSTREE* node);
int SameNamesakeVisitor(ABSTREE* node);

// The node after `node` in pre-order within the subtree of `top`; none past
// the subtree's last node.
VAR* NextWithin(VAR* node, const VAR* top);

// A shown name made plain (display coding undone) and trimmed, as the
// lookups by shown name compare it.
std::string PlainShownName(const char* text);

// Whether the node is a variable: a child of the root, or the top of a copy
// of one (the map's outline, a query's tree).
bool IsVariableNode(const VAR* node);

// Run over the whole tree in pre-order after reading (ABSTREE::ForEach):
// numbers 1..k the nodes of one variable that share a name ignoring case (the
// variable itself counting), leaving 0 on a name that occurs once.
int MarkNamesakesVisitor(ABSTREE* node);

// The value a reference "NAME = VALUE" names (the variable's name, one
// separator, "=", one separator, the value's name) in the tree of variables
// below `root`; `variable` is set to the variable found by its name. None
// (variable none too) when there is no such variable or value.
VAR* FindVariableValue(VAR* root, VAR*& variable, const char* reference);

// The value-set file of the kind in the variables folder, opened for
// reading; none when it will not open.
std::FILE* OpenValueSetFile(int fileKind);

// The tree of the open corpus's variables, made at start-up from
// "HEADER.VAR" (none without the file).
VAR* CurrentVariables();

// A new root read from the open file (the token stream is set to it here),
// with its namesakes numbered; none when memory runs out.
VAR* ReadVariablesFile(std::FILE* file);
// Frees a tree read by ReadVariablesFile.
void FreeVariableTree(VAR* root);
