// arrangements.h: the matches of a fragment in one tree. An arrangement
// gives every fragment node one corpus node (with the last ditto part it
// covers and its coordination depth) and every fragment word one span of
// corpus words, so that every relation holds at once; the number of distinct
// arrangements (by their node entries) is the number of matches the search
// counts in the tree.
//
// Arrangements are kept in a chain of blocks of entries, one arrangement
// after the other, gapless: only the last block is partly filled. The chain
// never grows past MostArrangementBlocks blocks; an enumeration that would
// need more stops, sets TooManyArrangements and counts the tree as having no
// match.
#pragma once

#include <cstdint>

class CQUERY;
class TreeNode;
struct MatchCandidate;
struct WordRecord;

inline constexpr int MostArrangementBlocks = 33;
inline constexpr int FirstBlockEntries = 128;
// Depth byte bit 7: a word entry.
inline constexpr std::uint8_t WordEntryDepth = 128;

struct ArrangementEntry {
    union {
        TreeNode* node;   // node entry: the corpus node
        WordRecord* word; // word entry: the first word of the span
    };
    union {
        TreeNode* lastPart;   // the last ditto part covered, none for one node
        WordRecord* lastWord; // the last word of the span, none for one word
    };
    std::uint8_t depth; // bit 7 a word entry; bits 0-6 the coordination depth
};

// Who owns an enumeration: the fragment leaf and its match anchors, copied
// into every block.
struct ArrangementOwner {
    CQUERY* leaf = nullptr;
    TreeNode* originNode = nullptr;
    TreeNode* topNode = nullptr;
};

struct ArrangementBlock {
    std::int32_t capacity = 0;        // entries the block can hold
    std::int32_t used = 0;            // entries in use, a multiple of entriesPerArrangement
    std::int32_t arrangementsFit = 0; // capacity / entriesPerArrangement
    TreeNode* originNode = nullptr;
    TreeNode* topNode = nullptr;
    std::int32_t entriesPerArrangement = 0; // one per fragment node, then one per fragment word
    std::int32_t nodeCount = 0;             // the node entries
    CQUERY* leaf = nullptr;
    std::uint32_t reserved = 0;
    ArrangementEntry* entries = nullptr; // owned
    ArrangementBlock* next = nullptr;
    ArrangementBlock* previous = nullptr;
};

// ---- enumeration state (one enumeration at a time) ----
extern ArrangementBlock* FirstArrangementBlock;
extern int ArrangementBlockCount;
extern int ArrangementCount;
extern int EntriesPerArrangement;
extern int CurrentEntryNumber;
extern bool TooManyArrangements;

// Enumerates the arrangements of the fragment's candidate lists (after
// MatchFragmentInTree succeeded). `entries` per arrangement, `nodeCount` of
// them node entries. The count is handed out; answers the first block (an
// empty block when the root has no candidates, none when memory ran out or
// every arrangement was removed).
ArrangementBlock* CollectArrangements(TreeNode* fragment, WordRecord* firstFragmentWord, int& count,
                                      int entries, int nodeCount, const ArrangementOwner* owner);
// A new block (none when memory ran out): capacity the larger of `entries`
// and `minimum`, no entries used, anchors from the owner, after `previous`.
ArrangementBlock* CreateArrangementBlock(const ArrangementOwner* owner, int entries, int nodeCount,
                                         ArrangementBlock* previous, int minimum);
// Frees the chain from the block on (nullptr does nothing).
void FreeArrangementBlocks(ArrangementBlock* first);

// ---- the chain as one row of arrangements ----
// The entries of arrangement k of the chain from `first`; none past the end.
ArrangementEntry* ArrangementAt(ArrangementBlock* first, int k);
// Appends an arrangement (entries uninitialised but zeroed) at the end of the
// current chain; its index, or -1 when a block past the limit would be needed.
int AppendArrangement();
// Duplicates arrangement k into a new slot right after it (later ones move
// back); false (TooManyArrangements set) when a block past the limit would
// be needed.
bool InsertArrangementSlot(int k);
// Removes arrangement k; later ones move forward; an emptied last block is
// freed. False when the chain became empty (FirstArrangementBlock none).
bool RemoveArrangement(int k);
// The first n entries of arrangement k equal those of an earlier one.
bool IsDuplicateArrangement(int n, int k);
// Removes every arrangement whose node entries repeat an earlier one's.
void RemoveDuplicateArrangements();

// ---- candidate clean-up ----
// Merges cells whose node is the next ditto part of the previous cell's last
// part; the number of cells removed.
int CollapseChainCells(MatchCandidate* first);
// For every fragment leaf whose word has no text, CollapseChainCells on its list.
void CollapseChainCandidates(TreeNode* fragmentNode);
// Adjacent candidate words of a word without text merge into spans where a
// candidate of its leaf covers both.
void CollapseWordChainCandidates(WordRecord* firstFragmentWord);
// 1 when the node, every descendant and every leaf's word have exactly one
// candidate and no two siblings have equal ones.
bool IsSingleArrangement(const TreeNode* fragmentNode);
// Writes the only candidates into the given arrangement's node entries.
void FillSingleArrangement(const TreeNode* fragmentNode, ArrangementEntry* entries);
// Word entries from nodeCount on: the first and (when several) last candidate word.
void StoreWordCandidateSpans(WordRecord* firstFragmentWord, ArrangementEntry* entries, int nodeCount);
// The fragment nodes at their numbers, then the fragment words from nodeCount
// on; `total` entries, from the pool (FreeBlock), none when it has no room.
void** NodeArray(TreeNode* fragment, int total, WordRecord* firstFragmentWord, int nodeCount);
