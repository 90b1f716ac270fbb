// wild_prop.h: WILD_PROP, the PROPOSITION of wildcard patterns: a tree of
// alternatives whose leaves are compiled patterns (a word pattern over the
// characters of a word, or a label pattern over the ids of a node label) or,
// before expansion, set-form leaves naming functions, categories and features.
//
// The node formula of a fragment node, the pattern of a fragment word and the
// patterns of the map windows are all WILD_PROPs. A leaf owns its pattern, its
// three term lists and its combination set; the tree owns its nodes. Leaves
// with form flags 0 are word patterns: the simplifier never merges, implies
// or excludes them. Every node this class makes (operator or leaf) has type 0;
// the constants are 64 (False) and 96 (True).
#pragma once

#include "core/code_strings.h"
#include "core/proposition.h"

#include <cstddef>
#include <cstdint>

struct PatternSegment;
struct TermCell;
struct FeatureSet;

// Form flags of a leaf.
inline constexpr std::uint8_t WildFormLabelPattern = 1;     // the pattern is a label pattern (tag mode)
inline constexpr std::uint8_t WildFormFunctionSet = 2;      // several function cells, or a negated first one
inline constexpr std::uint8_t WildFormCategorySet = 4;      // several category cells, or a negated first one
inline constexpr std::uint8_t WildFormFunctionNegated = 8;  // the first function cell is negated
inline constexpr std::uint8_t WildFormCategoryNegated = 16; // the first category cell is negated
inline constexpr std::uint8_t WildFormCompound = 32;        // several alternatives, a negation or False
inline constexpr std::uint8_t WildFormExact = 64;           // "=": exactly the named function and category

class WILD_PROP : public PROPOSITION {
public:
    // ---- slots 0 to 5 (ABSTREE) ----
    // 0: a new WILD_PROP with every field zero.
    ABSTREE* Create() override;
    // 1: frees pattern, lists, combination set and label; links untouched.
    void DestroyMembers() override;
    // 2: clears pattern, lists, combination set and form flags, freeing nothing.
    void Reset() override;
    // 3: every field of the other, links included, with the label, pattern,
    // lists and combination set replaced by copies of their own. Children are
    // not copied (ABSTREE::CloneTree copies subtrees).
    void CopyFrom(const ABSTREE* other) override;
    // 4: the tree's text (FormatText into ScratchText, mode 511, width 300).
    const char* GetLabel() override;
    // 5: alternatives may always be sorted.
    int MaySortChildren() override;

    // ---- slots 6 to 14 (PROPOSITION), as the simplifier asks them ----
    // 6: content equality: set-form lists, combination sets and Exact for a
    // leaf without pattern, else the patterns; children are not compared.
    int SameContent(PROPOSITION* other) override;
    // 7: every label this leaf's label pattern admits, the other's admits.
    int Implies(PROPOSITION* other) override;
    // 8: no label satisfies both label patterns.
    int Excludes(PROPOSITION* other) override;
    // 9: always 1.
    int MayAbsorb(PROPOSITION* sibling) override;
    // 10: merges two label-pattern leaves into one under the connective.
    int CombineWith(PROPOSITION* other, int connective, int* removeSelf) override;
    // 11: the children name every category of the grammar.
    int CoversAll() override;
    // 12: a long or of single-category alternatives in its complement form.
    PROPOSITION* SimplifyByComplement() override;
    // 13: always 1.
    int AllowsRegrouping() override;
    // 14: the category code of the node's pattern; 0 without a pattern.
    std::intptr_t GroupKey() override;

    // ---- slot 15 ----
    // Appends the tree's text to the buffer's text (mode bits: 32 functions,
    // 64 categories, 128 features, 1 << i combination class i, 1024 no
    // brackets around fewer than two children, 2048 no negation sign), within
    // `width` characters and never past `size` bytes. Returns the buffer.
    virtual char* FormatText(char* buffer, std::size_t size, int mode, int width) const;

    // ---- construction ----
    // A new leaf taking over the compiled label pattern (form flags 1); none
    // when memory ran out (the pattern is then freed).
    static WILD_PROP* FromPattern(PatternSegment* pattern);
    // Clears the node and makes it an or of the blank-separated words of the
    // text as word patterns: a lone "&" between two words and-joins the next
    // one, a leading "~" negates (and and-joins) its word. Returns the node.
    WILD_PROP* FromText(const char* text);
    // Compiles the codes into a new pattern head of this node (frees nothing).
    void SetLeafFromCodes(const CharCode* codes);
    // The tree is to admit only what it admitted and the pattern does not:
    // matching leaves become False, a leaf constrained at k >= 2 places of
    // the pattern becomes an or of k narrowed copies. True when it changed.
    int SubtractPattern(const PatternSegment* subtracted);
    // Returns the node's block without freeing its members (run
    // DestroyMembers first, or use ABSTREE::DeleteTree).
    static void Delete(WILD_PROP* node);

    PatternSegment* pattern =
        nullptr;                   // compiled pattern of a leaf, owned; none on operators and set-form leaves
    TermCell* functions = nullptr; // function set of a set-form leaf, owned
    TermCell* categories = nullptr; // category set of a set-form leaf, owned
    TermCell* features = nullptr;   // feature set of a set-form leaf, owned
    FeatureSet* combinationSet =
        nullptr;                // combination codes a set-form leaf allows at label position 2, owned
    std::uint8_t formFlags = 0; // WildForm... bits
};

// Zeroes the links, label, pattern, lists and combination set of a fresh node
// before a constructor fills it (count, flags, type and form flags are the
// constructor's).
void ClearWildPropBlock(WILD_PROP* block);

// A new head segment, cleared; none when memory ran out.
PatternSegment* NewPatternHead();
// Frees a whole pattern chain, head included (none does nothing).
void FreePattern(PatternSegment* head);
// A new deep copy of a pattern chain; none for none or when memory ran out.
PatternSegment* DuplicatePattern(const PatternSegment* head);

// ---- evaluation (the symbol mode must be set by whoever calls these directly) ----

// The value of the run of siblings that starts at `first`, folded from the
// left without precedence: each later node joins by its own connective and is
// evaluated only when it can change the result.
bool EvaluateWildTree(const WILD_PROP* first, const CharCode* subject, int count);
// The value of one node, its negation applied: a node with children is the
// value of their run, a leaf with a pattern matches the whole subject, a leaf
// without one is true only as the constant True.
bool EvaluateWildNode(const WILD_PROP* node, const CharCode* subject, int count);
// Lexical mode: the folded codes of the word (none: no subject at all, which
// only a lone "*" matches) against the run that starts at the node.
bool MatchWordText(const WILD_PROP* tree, const char* text);
// Tag mode: the node label (ids up to its terminating 0) against the run that
// starts at the node.
bool MatchTagCodes(const WILD_PROP* tree, const std::uint32_t* label);
// The proposition the map windows leave for MatchAnyCategory; none when unset.
extern WILD_PROP* CurrentMapProposition;
// Tag mode: true when the label, given each category of the grammar in turn
// (with that category's slots filled from the label's features), matches the
// run that starts at CurrentMapProposition.
bool MatchAnyCategory(const std::uint32_t* label);
// The word matcher that ABSTREE's label visitor calls (TreeWordMatcher).
int MatchWordTextService(ABSTREE* pattern, const char* text);

// ---- tree queries ----

// True when the first child is negated or False, or the node has more than
// one child, is negated or is False.
bool WildPropIsCompound(const WILD_PROP* node);
// True when no node's pattern fails IsFirstLetterPattern.
bool WildTreeHasSimplePatterns(const WILD_PROP* tree);
// True when no node's pattern has a first segment whose wildcard set holds
// exactly the id of the function "CJ".
bool WildTreeLacksCoordinatorOnly(const WILD_PROP* tree);
// The first node in pre-order whose pattern has a wildcard part in its first
// segment or more than one segment; none when there is none.
WILD_PROP* FindNonTrivialPattern(WILD_PROP* tree);
// The leaf pattern of a single-path tree whose label pattern leaves function
// and category open and whose position-2 set fixes no class of the mask; none otherwise.
PatternSegment* GetPlainNodePattern(WILD_PROP* tree, std::uint32_t classMask);
// Sort order of alternatives (two ABSTREE** as qsort gives them): positive
// before negated; with a pattern before without; then ascending category
// code, NoValueId counting as 0.
int CompareAlternativesByCategory(const void* a, const void* b);
// The map's merge of one stored alternative X into Y: when X's first child
// implies Y, the accumulator (a copy of Y, made when still none) takes one
// constraint of it (GeneraliseLabelPattern under the class mask). X is
// destroyed either way.
void MergeFirstAlternativePattern(WILD_PROP* x, WILD_PROP* y, WILD_PROP** accumulator,
                                  std::uint32_t classMask);
// The same against every grandchild of Y (Y's children and theirs): the
// accumulator is a deep copy of Y and its matching grandchild is generalised.
void MergeAlternativePatterns(WILD_PROP* x, WILD_PROP* y, WILD_PROP** accumulator, std::uint32_t classMask);
// Tree visitor: a pattern whose first segment has no literal gets a
// one-position head holding NoValueId (its set kept) and loses the segment
// after it. Always 1, so that a walk goes on.
int DropLeadingCategorySegment(ABSTREE* node);
