// corpus_index.h: CorpusIndex, one opened index of hashed keys, and the
// lookup of one key into the union of its postings.
//
// An index is four files of one stem: IDX (the offset of each hash slot's
// list in the SID file, bucket by bucket), SID (per slot a count, "|" and the
// entries: key, byte 135, four offsets), SSI and SSO (hit sets in their text
// encoding). Posting lists 0 to 2 are in the SSO file when the flag's two low
// bits equal 1, else in the SSI file; the fourth offset always points into
// the SSI file.
//
// Nothing read from the files is trusted: the IDX header and every slot
// offset are checked against the table and the SID file, every posting
// offset against its file, and a slot list that breaks off is damage. A
// damaged index answers no postings and says so once.
#pragma once

#include "corpus/index_hash.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct HitSetChunk;
struct IndexEntry;
struct PostingTotals;
class TreeNode;

// Index folder numbers of the settings (IndexFolderTable).
inline constexpr int IndexFolderLdb = 0;
inline constexpr int IndexFolderNodal = 1;
inline constexpr int IndexFolderMarkup = 2;
inline constexpr int IndexFolderLexical = 4;
inline constexpr int IndexFolderTag = 11;

// The data files of an index, by the number OpenIndexDataFile takes.
inline constexpr int IndexFileSso = 0;
inline constexpr int IndexFileSid = 1;
inline constexpr int IndexFileSsi = 2;

// Flag bits of an index.
inline constexpr std::uint8_t IndexPostingsInSso = 1; // when the two low bits equal 1
inline constexpr std::uint8_t IndexInMemory = 128;    // the ditto index

struct CorpusIndex {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    std::uint8_t flag = 0;                // the opener's bits (see above)
    std::int8_t keyKind = 0;              // IndexKind...
    char* path = nullptr;                 // owned: the IDX path; the extension is rewritten in place
    char* extension = nullptr;            // into path, after its last "."
    std::size_t pathSize = 0;             // bytes of path (length + 5)
    IndexEntry*** entryTable = nullptr;   // per bucket slotsPerBucket list heads (in-memory index)
    std::int32_t** slotOffsets = nullptr; // per bucket slotsPerBucket SID offsets, -1 empty
    std::uint32_t bucketCount = 0;
    std::uint32_t slotsPerBucket = 0;
    IndexHashFunction hashKey = nullptr;
    std::FILE* ownSid = nullptr; // kept open for a map window's reading
    std::FILE* ownSsi = nullptr;
    bool damageReported = false; // a damaged file of this index has been reported
};

// Three counters to which lookups add the totals of the posting lists they
// meet: lists 0 and 2 go to [0], list 1 to [1].
struct PostingTotals {
    std::uint32_t total[3];
};
// A zeroed set of counters from the pool; none when memory ran out.
PostingTotals* NewPostingTotals();
void FreePostingTotals(PostingTotals* totals);

// The kind of the index whose lookup is running; read by the comparisons.
extern std::int8_t CurrentKeyKind;

// The answer of a lookup with stop-at-first that found its key: a valid
// empty chunk, never a set of hits.
extern HitSetChunk KeyFoundMarker;

// The index objects of the corpus, opened once at start-up (each may be none).
extern CorpusIndex* NodalIndex;
extern CorpusIndex* NodalNumberIndex;
extern CorpusIndex* NodalWordIndex;
extern CorpusIndex* MarkupIndex;
extern CorpusIndex* LdbIndex;
extern CorpusIndex* LdbNumberIndex;
extern CorpusIndex* LdbTIndex;
extern CorpusIndex* LexicalIndex;
extern CorpusIndex* TopTagIndex;

// ---- Opening and releasing ----

// "<folder>\\<stem>.IDX" opened as the current data file (the path stays in
// ScratchWork); none when the folder is unset or the file does not open.
std::FILE* OpenIndexFile(int folder, const char* stem);
// A new index of the kind over the open IDX file and the path in
// ScratchWork; none for an unknown kind or a damaged IDX file.
CorpusIndex* CreateIndexOfKind(std::FILE* file, int kind, std::uint8_t flag);
// Fills the index from the IDX file: header, path, slot table. Answers the
// index, or none when the header or the table is damaged (the index is then
// left without a slot table, and the damage has been shown).
CorpusIndex* InitCorpusIndex(CorpusIndex* index, std::FILE* file, std::uint32_t bucketCount, const char* path,
                             IndexHashFunction hash, int keyKind, std::uint8_t flag);
// Replaces the path by a copy with room for any extension.
void SetIndexFileName(CorpusIndex* index, const char* path);
// Opens "<stem>.IDX" in the folder (the kind's own folder number for -1).
CorpusIndex* OpenIndex(const char* stem, std::uint8_t flag, int kind, int folder);
// The name without extension of the first "*.idx" file of the folder (in
// name order); a new pool text, or none.
char* FindIndexFileStem(int folder);
// Frees the index with everything it owns; its cached data files are closed.
void DeleteCorpusIndex(CorpusIndex* index);
void ClearCorpusIndex(CorpusIndex* index);
// The path with its extension set to "SID".
const char* GetIndexSidPath(CorpusIndex* index);
// Opens the SID and SSI files for the index's own sequential reading.
bool OpenIndexOwnFiles(CorpusIndex* index);
// Reads a key (bytes up to 135 or 255, or the end) into ScratchText.
char* ReadIndexKey(std::FILE* stream);

// ---- Data files ----

// The open data file of the index through the cache (one file per type).
std::FILE* OpenIndexDataFile(CorpusIndex* index, int which);
// Closes every cached data file (and stops the close timer).
void CloseIndexDataFiles();
// The size in bytes of a data file the cache holds for the index; -1 when none.
long CachedIndexFileSize(const CorpusIndex* index, int which);
// The set at the offset of a data file; none when the file does not open or
// the offset lies outside it.
HitSetChunk* ReadPostingsAt(CorpusIndex* index, std::int32_t offset, std::uint32_t& count,
                            std::uint32_t& total, int which);
// Only the total from the set's header; 0 when it cannot be read.
std::uint32_t ReadPostingsTotalAt(CorpusIndex* index, std::int32_t offset, int which);
// Tells the user once that a file of the index is damaged.
void ReportIndexDamage(CorpusIndex* index, int which, const char* what);

// ---- Lookup ----

// The union of the postings of every entry matching the key (see
// ScanIndexSlot); an index with an in-memory table is answered from it.
HitSetChunk* LookupIndexKey(CorpusIndex* index, const void* key, int mode, std::uint32_t& count,
                            std::uint32_t& total, int& postingsFlag, int mask, PostingTotals* totals,
                            bool stopAtFirst);
HitSetChunk* ScanIndexSlot(CorpusIndex* index, const void* key, int mode, std::uint32_t& count,
                           std::uint32_t& total, int& postingsFlag, int mask, PostingTotals* totals,
                           bool stopAtFirst);
// The comparison of the current key kind; `wordState` carries the word match
// of kind 0 from entry to entry of one slot scan.
bool KeyMatches(const void* key, const char* fileKey, int mode, int& wordState);
// For kinds 2 and 10 the key text itself (parsed false); otherwise a new
// TreeNode whose label is decoded from the key (parsed true), for the caller to free.
const void* ParseStructuralKey(const char* key, bool& parsed);

// The slot offset of a bucket and slot, -1 for none or out of the table.
std::int32_t IndexSlotOffset(const CorpusIndex* index, std::uint32_t bucket, std::uint32_t slot);
