// query_registry.h: the registry of query results. Every registered leaf of
// every logical query points at one QueryResult; leaves that ask the same
// question (equal under the strict leaf comparison) share one record, and
// with it one answer, one tree-by-tree search, one colour slot and one result
// file. A record lives from the registration of its first leaf to the
// unregistration of its last.
//
// The registry (query_registry.cpp), the evaluation of a record by its leaf's
// kind (query_result_eval.cpp) and the result files (query_file*.cpp) are
// split by job; what the registry needs of the search driver, the variables
// and the windows comes through query_registry_services.h.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/win_handles.h"

#include <cstddef>
#include <cstdint>

class CQUERY;
class TreeNode;
struct HitSetChunk;

// Leaves per user block.
inline constexpr int QueryUserSlots = 16;

// A block of the leaves that use one record. The head of a record's list is
// its newest block; the slot of an unregistered leaf is empty (none) and is
// used again before anything is appended.
struct QueryUserBlock {
    CQUERY* leaves[QueryUserSlots];
    std::int32_t used; // slots in use, counted from the front (empty ones included)
    QueryUserBlock* next;
};

// Record flags.
inline constexpr std::uint8_t ResultAnswered = 1; // the index gave the final result, or the search found hits
inline constexpr std::uint8_t ResultDeferred = 2; // do not evaluate (deferred, or the search found nothing)
inline constexpr std::uint8_t ResultSearching = 4; // a tree-by-tree search for it is running

// Registration flags.
inline constexpr int RegisterWantResult = 1;      // clear ResultDeferred: a window wants the result
inline constexpr int RegisterEvaluateNow = 2;     // evaluate now, and give fragment-like records a colour
inline constexpr int RegisterSkipCorpusKinds = 4; // skip leaves of kinds 8, 9 and 16

// Colour slots 0 to 11; -1 none.
inline constexpr std::int32_t ResultColourCount = 12;
inline constexpr std::int32_t NoColourSlot = -1;

// One shared answer, a pool block. Fields in their order.
struct QueryResult {
    CQUERY* prototype;       // owned: private copy of the first leaf registered; the question
    std::uint8_t flags;      // ResultAnswered, ResultDeferred, ResultSearching
    HitSetChunk* set;        // owned: the sentences with occurrence counts; none when empty or not evaluated
    HitSetChunk* candidates; // owned: fragments: the sentences still to be searched tree by tree
    std::uint32_t treeCount; // entries of `set`
    std::uint32_t hitCount;  // sum of the counts in `set`
    std::uint32_t candidatesLeft; // candidates not yet searched
    std::uint32_t candidateTotal; // candidates when the search began
    std::uint8_t progress;        // per cent of the candidates searched; 100 when complete
    SentencePosition lastUnit;    // the sentence most recently added, updated or removed
    std::uint8_t lastCount;       // its new count, at most 255 (0 removed); selections 1 added, 0 removed
    QueryResult* next;            // next record of the registry
    HitSetChunk* shownSet;        // not owned: selection lists: the set the windows last showed
    std::int32_t colourSlot;      // colour of the record's highlights and icons, 0 to 11; -1 none
    char* filePath;               // owned: path of the result file, or none
    const char* fileName;         // into filePath: after the last backslash, else the first colon, else all
    std::int32_t fileNameLength;  // bytes of fileName
    std::int32_t fileNameWidth;   // its width in pixels in the query font
    std::int32_t refCount;        // registered leaves that use the record
    QueryUserBlock* users;        // the leaves that use the record (newest block first)
};

// ---- module state ----
// The head of the record list, most recently made first; none when empty.
extern QueryResult* ResultRegistry;
// The next colour slot to give, 0 to 11.
extern std::int32_t ColourCounter;
// The compare mode of CQUERY::Equals is LeafCompareStrict (core/proposition.h):
// 1 strict, 0 loose (the same question under other search options); the
// registry sets it before every comparison it makes.
// Set when a query window is opened for a leaf read from a file: the next
// record made takes ResultFilePath as its result file, and the flag clears.
extern bool ResultFilePending;
// The path chosen in the last file dialog (set by whoever runs the dialog).
extern char ResultFilePath[];
inline constexpr std::size_t ResultFilePathSize = 260;

// ---- registration (query_registry.cpp) ----
// ColourCounter's slot, the counter moved on (after 11 comes 0).
std::int32_t TakeColourSlot();
// Shares an equal record or makes a new one at the head; the leaf's record.
QueryResult* RegisterQueryResult(CQUERY* leaf, int flags);
// Fills a new record (a cleared or raw block) for the leaf and returns it;
// colour is a slot lent by an equal-but-loose record, or -1.
QueryResult* CreateQueryResult(QueryResult* record, CQUERY* leaf, QueryResult* next, int flags,
                               std::int32_t colour);
// Adds the leaf as a user (0 when it is one already), sets its record and
// counts it; 1.
int AddUserToQueryResult(QueryResult* record, CQUERY* leaf);
// Takes the leaf off its record; the record goes with its last user (out of
// the registry, out of a running search, freed).
void UnregisterQueryResult(CQUERY* leaf);
// Sets LeafCompareStrict to the mode; the first record from `first` whose
// prototype equals the leaf, or none.
QueryResult* FindQueryResult(QueryResult* first, const CQUERY* leaf, int mode);
// The block and slot index holding the leaf (none: the first empty slot);
// none when no block does.
QueryUserBlock* FindQueryUserSlot(QueryUserBlock* first, const CQUERY* leaf, int& index);
// 0 when the leaf is present; else it fills the first empty slot, else is
// appended to the head block when that has room, else goes in a new block
// that becomes the head; 1. -1 (nothing changed) when memory ran out.
int AddQueryResultUser(QueryUserBlock*& head, CQUERY* leaf);
// Moves the users of a duplicate record to the survivor (each leaf's record
// becomes the survivor; leaves already its users are skipped); the number moved.
int MergeQueryUserLists(QueryResult* survivor, QueryUserBlock* duplicate);
// Frees the block chain.
void FreeQueryUserBlocks(QueryUserBlock* first);
void ClearQueryResult(QueryResult* record);
// Frees the user blocks, the prototype, the file path, the set and the candidates.
void DestroyQueryResult(QueryResult* record);
// Puts a record read from a file into the registry (ResultRegistry), merged
// into an equal record when there is one, which keeps the larger result;
// the registry's new head.
QueryResult* MergeQueryResults(QueryResult* record);
// 1 when some registered fragment leaf linked to the window (and titled)
// holds a fragment other than the given one.
int LinkedFragmentDiffers(HWND window, const TreeNode* fragment);
// The registry's state of a record for the logical query node (its flags).
int QueryResultState(const QueryResult* record);
// Installs the registry into the logical query node's seam.
void InstallQueryRegistry();

// ---- evaluation (query_result_eval.cpp) ----
// Answers the record by its prototype's kind; 1, or 0 when a tree-by-tree
// search was started (or the kind has no rule).
int EvaluateQueryResult(QueryResult* record);
// The index stage of a fragment record with its search copy.
int EvaluateFragmentResult(QueryResult* record, TreeNode* searchCopy);
// Index-only fragment: the edited sentences leave the result and are searched.
int SearchChangedTreesOnly(QueryResult* record);
// Fragment needing trees: the edited sentences join the candidates, searched.
int SearchCandidateTrees(QueryResult* record);
// Marks the record search-pending and starts the search or joins it.
void StartFragmentSearchJob(QueryResult* record);
// A new copy of the record's set with its counts (none when empty),
// evaluating a released result again.
HitSetChunk* GetQueryResultSet(QueryResult* record, std::uint32_t& count, std::uint32_t& total);
// Adds the sentence with its count, or replaces the count of one already
// there; 1 when added.
int AddTreeHitsToResult(QueryResult* record, SentencePosition position, std::uint32_t count);
// Selection lists: adds or removes the sentence with count 1; the record, or
// none when nothing changed.
QueryResult* SetTreeInResult(QueryResult* record, SentencePosition position, bool member);
QueryResult* ToggleTreeInResult(QueryResult* record, SentencePosition position);
// Stores a copy of the path, its name part, length and width; none clears them.
void SetResultFileLabel(QueryResult* record, const char* path);
