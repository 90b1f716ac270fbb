// proposition.h: PROPOSITION, the ABSTREE of boolean formulas (logical queries,
// wildcard alternatives), its structural operations and the simplifier to an or
// of and-groups.
//
// Every child carries the connective that joins it to the sibling before it
// (flag bit 1 set for and, clear for or); the first child carries the same value
// as the second, so a group's connective is read from its second child. And
// binds tighter than or in a group whose children disagree. A derived class
// tells the simplifier what it knows about its leaves through the nine virtual
// tests below; the base answers "nothing known".
#pragma once

#include "core/abstree.h"

#include <cstdint>

// Flag word bits.
inline constexpr std::uint32_t PropNegated = 1;   // the node's value is inverted
inline constexpr std::uint32_t PropAnd = 2;       // joined to the previous sibling by and
inline constexpr std::uint32_t PropMarked = 64;   // picked out by the query window
inline constexpr std::uint32_t PropCurrent = 128; // selected in a logic panel

// Types: 0 to 7 operators (the program makes 0), values with bit 64 constants
// (96 True, any other False), anything else a leaf kind of the derived class.
inline constexpr std::int32_t PropOperator = 0;
inline constexpr std::int32_t PropOrOperator = 3;
inline constexpr std::int32_t PropFalse = 64;
inline constexpr std::int32_t PropTrue = 96;

// Bounds the comparisons made while it lives (see PROPOSITION::Equals); the
// budget in force before comes back when it ends.
class ComparisonBudget {
public:
    explicit ComparisonBudget(std::uint64_t comparisons);
    ~ComparisonBudget();
    ComparisonBudget(const ComparisonBudget&) = delete;
    ComparisonBudget& operator=(const ComparisonBudget&) = delete;
    // False once the budget is spent; unbounded when none is set.
    static bool Spend();

private:
    std::uint64_t saved_;
};

class PROPOSITION : public ABSTREE {
public:
    // Slots 0 to 5 of ABSTREE, extended by the flag word and the type.
    ABSTREE* Create() override;
    void Reset() override;
    void CopyFrom(const ABSTREE* other) override;

    // Slots 6 to 14, asked by the simplifier; `other` is of the same class.
    // 6: the two nodes say the same thing, ignoring negation, connective and children.
    virtual int SameContent(PROPOSITION* other);
    // 7: every item this node matches is matched by the other (this is narrower).
    virtual int Implies(PROPOSITION* other);
    // 8: no item can match both.
    virtual int Excludes(PROPOSITION* other);
    // 9: asked on an operator: it may be dropped because `sibling` equals one of its terms.
    virtual int MayAbsorb(PROPOSITION* sibling);
    // 10: this node has taken the other into itself under `connective` (non-zero
    // for and); *removeSelf set asks the caller to remove this node instead of the other.
    virtual int CombineWith(PROPOSITION* other, int connective, int* removeSelf);
    // 11: asked on an operator: its children are complementary (their or is True,
    // their and is False).
    virtual int CoversAll();
    // 12: asked on an operator: a new equivalent tree owned by the caller, or none.
    virtual PROPOSITION* SimplifyByComplement();
    // 13: this class's alternatives may be regrouped by their keys
    // (GroupRunsByKey, CountKeyRunSubsets).
    virtual int AllowsRegrouping();
    // 14: a key for grouping siblings, 0 for none.
    virtual std::intptr_t GroupKey();

    // ---- names and types ----
    static const char* TypeName(const PROPOSITION* node);
    static char* SetType(PROPOSITION* node, std::int32_t type);
    static void MakeConstant(PROPOSITION* node, int value);

    // ---- connectives and grouping ----
    static int SetConnective(PROPOSITION* node, int isOr);
    static PROPOSITION* GroupPair(PROPOSITION* a, PROPOSITION* b, int isOr);
    static void MoveRunUnder(PROPOSITION* newNode, PROPOSITION* first, PROPOSITION* last);
    static int GroupSpan(PROPOSITION* newNode, PROPOSITION* a, PROPOSITION* b);
    static PROPOSITION* WrapInOperator(PROPOSITION* node);
    static PROPOSITION* EnsureOperatorRoot(PROPOSITION* node);
    static PROPOSITION* CollapseSingleChildRoot(PROPOSITION* root);
    static void AbsorbOnlyOperatorChild(PROPOSITION* node);
    static void CollapseSingleChildOperators(PROPOSITION* node);
    static void GroupByConnective(PROPOSITION* node);
    static void NormaliseConnectives(PROPOSITION* node);

    // ---- equality and coverage ----
    // Equals and ChildrenCoveredBy match children in any order, which on deep
    // formulas of many like children can take exponential time. While a budget
    // is set (ComparisonBudget) each call spends one comparison, and once it is
    // spent they answer "not equal" and "not covered": the simplifier's rules
    // then leave the formula as it is, which keeps its meaning.
    static int Equals(PROPOSITION* a, PROPOSITION* b);
    static int EqualsWithNegation(PROPOSITION* a, PROPOSITION* b);
    static int ChildrenCoveredBy(PROPOSITION* a, PROPOSITION* b);
    static int HasDuplicateSiblings(PROPOSITION* node);

    // ---- searches ----
    // The next node of type 17 after the start in pre-order, wrapping to the
    // root; the start itself when it is the only one. A start outside the tree:
    // the first such node of the tree. None when there is none.
    static PROPOSITION* NextUserLeaf(PROPOSITION* root, PROPOSITION* start);
    static PROPOSITION* FindMarked(PROPOSITION* node);

    // ---- grouping by key ----
    static int GroupRunsByKey(PROPOSITION* node);
    static int CountKeyRunSubsets(PROPOSITION* node);

    // ---- the simplifier ----
    static PROPOSITION* Simplify(PROPOSITION* root);
    static int RemoveDuplicateChildren(PROPOSITION* node);
    static int FoldComplementaryChildren(PROPOSITION* node);
    static int MergeLeafPairs(PROPOSITION* node);
    static int FoldConstants(PROPOSITION* node);
    static int PushNegation(PROPOSITION* node);
    static void MergeNestedOperators(PROPOSITION* node);
    static int AbsorbSubsumed(PROPOSITION* node);
    static int ResolveComplements(PROPOSITION* node);
    // Multiplies out and-joined nodes with or-group factors into an or of
    // and-groups. An or-joined node is never regrouped into an and of
    // or-groups, so simplification settles; `early` no longer changes anything.
    static int Distribute(PROPOSITION* node, int early);
    static PROPOSITION* CloneLeadingChildren(PROPOSITION* node, int n);
    static int IsNormalForm(PROPOSITION* root);
    static void WrapLeafChildren(PROPOSITION* node);

    std::uint32_t flags = 0;
    std::int32_t type = PropOperator;
};

// Comparison words that a derived class's SameContent reads.
// Set to 1 by PROPOSITION::Equals: leaf equality then also compares search options.
extern std::int32_t LeafCompareStrict;
// Cleared by PROPOSITION::HasDuplicateSiblings and by absorption before they compare.
extern std::int32_t FragmentCompareMode;
// The number of cycles the last PROPOSITION::Simplify ran (1 to 5); for
// diagnostics and tests.
extern std::int32_t SimplifyCyclesRun;

// Type tests.
inline bool IsOperatorType(std::int32_t type) { return type >= 0 && type <= 7; }
inline bool IsConstantType(std::int32_t type)
{
    return !IsOperatorType(type) && (static_cast<std::uint32_t>(type) & 64u) != 0;
}
inline bool IsTrueType(std::int32_t type) { return type == PropTrue; }

// From the node along the next links, the first node that has children; none.
ABSTREE* FirstSiblingWithChildren(ABSTREE* node);

// Visitors for ABSTREE::ForEach and ABSTREE::FindFirst over PROPOSITION trees.
int FlagMaskVisitor(ABSTREE* node);               // flag word & TreeVisitorMask ? slot : !slot
int HasOneChildVisitor(ABSTREE* node);            // exactly one child
int IsNegatedOperatorVisitor(ABSTREE* node);      // negated and has children
int IsSelectedVisitor(ABSTREE* node);             // flag bit 128
int ClearSelectedVisitor(ABSTREE* node);          // clears bit 128; 0
int ClearMarkedVisitor(ABSTREE* node);            // clears bit 64; 0
int CopyConnectiveFromNextVisitor(ABSTREE* node); // takes the next sibling's connective; 0
