// tree_stage_label_cache.h: the label tests of the tree stage remembered by
// label content. Gathering tests every corpus node's label against a fragment
// node's logic (MatchTagCodes), and a corpus has few distinct labels, so each
// answer is kept in a table and found again by the label's ids.
//
// The answer of MatchTagCodes depends on nothing but the ids of the label up
// to its terminator and the content of the logic; the tables are keyed by
// exactly that. A table belongs to a logic content (its alternatives, flags,
// constants and compiled patterns with their sets, written out as ids), not
// to a logic pointer: a logic freed and another made at the same place, or a
// logic changed in place, has other content and gets another table, and two
// fragment nodes with equal logic share one. The tables of the last few
// logic contents stay from one tree to the next, so queries matched in turn
// against each tree keep theirs.
#pragma once

#include <cstdint>

class TreeNode;
struct OrderRecord;

// Binds the fragment nodes of the records to the tables of their logic (made
// when first met). Until EndLabelTests, FragmentLabelMatches answers for them
// from the tables. Nothing a binding holds outlives one gathering.
void BeginLabelTests(const OrderRecord* records, int recordCount);
void EndLabelTests();

// BeginLabelTests for the life of a scope, EndLabelTests at its end.
struct LabelTestScope {
    LabelTestScope(const OrderRecord* records, int count) { BeginLabelTests(records, count); }
    ~LabelTestScope() { EndLabelTests(); }
    LabelTestScope(const LabelTestScope&) = delete;
    LabelTestScope& operator=(const LabelTestScope&) = delete;
};

// MatchTagCodes(fragmentNode->spec->logic, label), with the same effect on
// the symbol mode: from the table of a bound node when the label was seen
// before, else worked out (and remembered for a bound node). A node with no
// logic, or no label, is for the caller to decide; both must be present.
bool FragmentLabelMatches(const TreeNode* fragmentNode, const std::uint32_t* label);

// Drops every table (the tests use it to start from nothing).
void ClearLabelTestTables();
// The tables kept, and the answers worked out rather than found, since the
// last clear: for the tests, which check that a table is or is not reused.
int LabelTestTableCount();
long LabelTestsWorkedOut();
