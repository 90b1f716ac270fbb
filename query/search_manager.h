// search_manager.h: the pass over the corpus that searches every running
// fragment query tree by tree, one unit per step. Each query has a cell with
// its own candidates and cursor; `merged` holds every unit still to search,
// its count the number of queries waiting for it, so one load of a unit's
// tree serves them all.
//
// Cursors wrap: a query that joins at unit u is searched from its first
// candidate at or after u to its last, then from its first on, and the merged
// cursor goes round the same way, so each cell's next unit is always the first
// of its candidates that the merged cursor will reach.
//
// Hits and progress go to the frame as WM_USER+53 (state changes, with the
// cell) and WM_USER+54 (one hit, with the record), sent synchronously so that
// the windows see each hit before the next unit is read. A handler may take a
// query out of the search or add one while the cells are being walked: the
// walk then only marks the cells, and the list and `merged` are brought up to
// date once the unit is done.
#pragma once

#include "core/dllist.h"
#include "corpus/compact_tree_file.h"
#include "corpus/hitset.h"
#include "corpus/tree_loader.h"
#include "platform/win_handles.h"
#include "platform/win_messages.h"
#include "query/search_messages.h"

#include <cstdint>
#include <vector>

class CQUERY;
class CompactMatcher;
class TreePrefilter;
class TreeNode;
struct QueryResult;
struct WordRecord;

// The window that hears of searches (the frame); none until the shell makes
// it, and then nothing is reported.
extern HWND SearchFrameWindow;

// One query being searched.
struct SearchCell {
    HitSetChunk* candidates;   // owned: searched entries get count 0
    std::uint32_t total;       // candidates when its search began
    std::uint32_t left;        // candidates not yet searched
    std::uint32_t leftCount;   // the sum of their counts
    HitCursor cursor;          // position in candidates
    SentencePosition nextUnit; // the unit this query waits for
    std::uint32_t done;        // units of this query searched
    std::uint32_t rejected;    // units of this query that did not match
    QueryResult* record;       // none once the query has left the search
    CQUERY* leaf;              // the record's prototype, the leaf matched
    std::uint32_t options;     // the leaf's search option word
    std::int32_t percent;      // per cent done, -1 before the first report
    std::int32_t state;        // the state of the last WM_USER+53 report
    std::int32_t joining;      // joined while the cells were walked: not yet in merged
    std::int32_t overflowed;   // its matches overflowed the arrangement store
    TreePrefilter* prefilter;  // owned: the leaf's test of a compact record, none when it has none
    CompactMatcher* matcher;   // owned: the leaf's match on a compact record, none when it has none
    std::int32_t recordCount;  // the match count the matcher answered for the unit being stepped
};

// The cells of the search: SearchCell elements by value, 16 to a block.
// Freeing an element finishes its query's search.
class SEARCHFRAME : public DLLIST {
public:
    SEARCHFRAME();
    DLLIST* NewBlock() const override;
    void FreeItem(void* element) override;
    static SearchCell* At(DLLIST* head, int index);
};

struct SearchManager {
    std::uint32_t found;          // evaluations with a hit, over all queries
    std::uint32_t rejected;       // evaluations without
    std::uint32_t hits;           // the sum of the hit counts
    SentencePosition currentUnit; // the unit being stepped
    SEARCHFRAME* cells;
    CorpusFileState files; // the offset and tree files of the text being stepped
    HitSetChunk* merged;   // every unit still to search; count = queries waiting
    HitCursor cursor;      // position in merged
    std::uint32_t mergedCount;
    std::uint32_t mergedTotal;
    // Beyond the cells' own bookkeeping:
    std::uint32_t treesLoaded; // units whose tree was read to be matched
    std::uint32_t unreadable;  // units whose tree could not be read (skipped)
    int walking;               // the cells are being walked: changes wait
    bool stopAfterUnit;        // stop asked for during a walk
    HitSetChunk* joined;       // joined during a walk: still to add to merged
    std::uint32_t joinedCount;
    std::uint32_t joinedTotal;
    HitSetChunk* leaving; // left during a walk: still to take out of merged
    std::uint32_t leavingCount;
    std::uint32_t leavingTotal;
    // A unit whose compact tree record every waiting query's prefilter
    // rejects (query/tree_prefilter.h) is not loaded: each query answers 0 as
    // it would have on the tree. Nothing else differs.
    bool noPrefilter;                         // test every unit on its tree (the tests compare)
    std::uint32_t prefiltered;                // units not loaded for that reason
    std::vector<CompactNodeView> recordNodes; // the record of the unit being tested
    // A unit every waiting query's matcher answers on its compact record
    // (query/compact_match.h) is evaluated with those counts, each query
    // answering as it would have on the tree; the tree of a unit with a hit
    // is still brought into the tree cache's ring. Nothing else differs.
    bool noRecordMatch;          // match every unit on its tree (the tests compare)
    std::uint32_t recordMatched; // units answered that way
};

// ---- the manager ----
void InitSearchManager(SearchManager* manager);
// A query joins; its cell (none when memory ran out).
SearchCell* AddQueryToManager(SearchManager* manager, QueryResult* record);
// A query leaves: its search finishes at once; 0 when it is not in the search.
int RemoveQueryFromManager(SearchManager* manager, QueryResult* record);
// Steps one unit; `work` is the number of queries evaluated. 1 when the pass is over.
int StepSearchManager(SearchManager* manager, int& work);
// The merged cursor on the current unit, or the first unit after it, round to the start.
void RepositionSearchCursor(SearchManager* manager);
// Closes the files and finishes every query still in the search.
void FreeSearchManager(SearchManager* manager);
void DeleteSearchManager(SearchManager* manager);

// ---- the cells ----
// Fills `cell` for the record joining at `currentUnit`: takes over its
// candidates and prepares its leaf; reports states 5 and 0.
void RegisterSearchCell(SearchCell* cell, QueryResult* record, SentencePosition currentUnit);
// Runs every query that waits for the unit (with no tree, each only moves
// on); 1 when any matched. `evaluations` counts the queries matched.
int EvaluateUnitForQueries(SearchManager* manager, TreeNode* tree, WordRecord* words, SentencePosition unit,
                           int& evaluations);
// The same for a unit whose tree the prefilters showed no waiting query can
// match: every waiting query answers 0 as it would have on the tree.
void EvaluateRejectedUnit(SearchManager* manager, SentencePosition unit, int& evaluations);
// Matches one query on the unit: the number of matches.
int EvaluateQueryOnUnit(SearchCell* cell, TreeNode* tree, WordRecord* words);
// What EvaluateQueryOnUnit does when the match answers 0, without matching.
void AnswerNoMatchOnUnit(SearchCell* cell);
// What EvaluateQueryOnUnit does when the match answers `count` without
// overflowing (the count answered on the unit's compact record), without
// matching: the number of matches.
int AnswerMatchOnUnit(SearchCell* cell, int count);
// Frees the cell's prefilter and matcher.
void ReleaseCellPrefilter(SearchCell* cell);
// Counts the unit done and moves to the next candidate; 0 when none is left.
int AdvanceSearchCell(SearchCell* cell);
// Ends the query's search: the unsearched candidates go back to the record,
// which is flagged found or not found; state 3 is reported. `left` gets their
// number.
HitSetChunk* FinishQuerySearch(SearchCell* cell, std::uint32_t& left);
// The record's cell (one still in the search), or none.
SearchCell* FindSearchCell(SEARCHFRAME* cells, const QueryResult* record, int& index);
