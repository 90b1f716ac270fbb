// index_entry.h: IndexEntry, one key of an index with its posting offsets,
// read from the SID file or kept in an in-memory table; entry lists, their
// sorting and merging, and the merge of the postings of many entries.
//
// An entry line of the SID file: the key, byte 135, the offsets of posting
// lists 0, 1 and 2 and the fourth offset, each a run of digits and "-"
// ("-" alone or nothing for none) ended by one byte; after the fourth the
// line end, or a blank when another entry of the same word follows on the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct CorpusIndex;
struct HitSetChunk;
struct PostingTotals;

struct IndexEntry {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    IndexEntry* next = nullptr;             // next entry of a list
    char* key = nullptr;                    // owned key text, or none when read without it
    HitSetChunk* sets[3] = {};              // posting lists 0 to 2, none until read
    std::uint32_t setCounts[3] = {};        // entry counts of the lists
    std::uint32_t setTotals[3] = {};        // totals of the lists
    std::int32_t offsets[3] = {-1, -1, -1}; // offsets of the lists in the postings file, -1 none
    std::int32_t fourth = -1;               // offset of the fourth set in the SSI file, -1 none
};

// The longest key kept: longer keys are cut (and then match nothing).
inline constexpr std::size_t MaxIndexKeyLength = 1023;

// ---- Reading entries ----

// Reads one entry line's key and offsets; keeps a copy of the key when asked.
// True when a line end followed the fourth offset. `complete` (when given)
// tells whether the four offsets were all there before the end of the file.
bool ReadIndexEntry(IndexEntry* entry, std::FILE* stream, bool keepKey, bool* complete = nullptr);
// The four offsets only, for a reader that consumed the key itself.
bool ReadEntryOffsets(IndexEntry* entry, std::FILE* stream, bool* complete = nullptr);
// One entry without its key for each position of the set, taken as an offset
// into the SID stream, in ascending order (offsets outside the file are
// passed over). The set is the caller's.
IndexEntry* ReadIndexEntries(HitSetChunk* offsets, std::FILE* stream);
// As ReadIndexEntries, but at each offset every entry of its line (the
// entries of one word in a word index share a line).
IndexEntry* ReadIndexEntryLines(HitSetChunk* offsets, std::FILE* stream);
// Reads the sets (mask bit 1 << j) or only the headers of the entry's lists.
void ReadEntryPostings(IndexEntry* entry, std::FILE* stream, int mask);

void DestroyIndexEntry(IndexEntry* entry);
void DeleteIndexEntry(IndexEntry* entry);
// Frees every entry after the given one and clears its next.
void DeleteIndexEntryList(IndexEntry* entry);
// Every field of the source, with an own copy of the key (the given key when
// not none, else the source's) and of every set; next none.
void CopyIndexEntry(IndexEntry* destination, const char* key, const IndexEntry* source);
// The entries of the key's slot that match it, as new entries in slot order.
IndexEntry* CollectMatchingEntries(CorpusIndex* index, const void* key, int mode);
// The n entries of the list sorted by the comparator (two IndexEntry**);
// answers the new head.
using IndexEntryComparator = int (*)(const void* a, const void* b);
IndexEntry* SortIndexEntryList(IndexEntry* list, IndexEntryComparator comparator, int n);
// Entries whose keys parse to the same label are merged into the first.
void MergeSameLabelEntries(IndexEntry* list);

// ---- Merging postings ----

// The lists selected by the mask of every entry merged into one set with
// counts summed; the entries are freed.
HitSetChunk* MergeEntryPostings(IndexEntry* list, std::FILE* stream, std::uint32_t& count,
                                std::uint32_t& total, int mask, PostingTotals* totals,
                                std::int32_t limit = -1);
struct HitTextIndex;
void ReadAndMergePostingAt(std::FILE* stream, std::int32_t offset, bool read, HitSetChunk*& result,
                           std::uint32_t& count, std::uint32_t& total, PostingTotals* totals, int list,
                           HitTextIndex* textIndex);

// ---- The in-memory index ----

void AllocIndexEntryTable(CorpusIndex* index);
void FreeIndexEntryTable(CorpusIndex* index);
void FreeIndexBucketArrays(CorpusIndex* index);
void FreeIndexOffsetTable(CorpusIndex* index);
// Counts the key the caller left in ScratchText: 1 when known, 0 when new
// (-1 when memory ran out).
int AddKeyToIndex(CorpusIndex* index);
// A fresh entry for the key, occurrence count 1.
void NewIndexEntry(IndexEntry* entry, const char* key, IndexEntry* next);
IndexEntry* FindEntryInList(IndexEntry* list, const char* key);
bool EntryKeyMatches(const IndexEntry* entry, const char* key, int mode);
HitSetChunk* MergeMatchingEntryPostings(IndexEntry* first, const void* key, int mode, std::uint32_t& count,
                                        std::uint32_t& total, int mask, PostingTotals* totals,
                                        bool stopAtFirst);

// ---- The ditto index ----

CorpusIndex* CreateDittoIndex(CorpusIndex* index);
// The multi-word items of "ditto.dat" in the data folder; none without it.
CorpusIndex* ReadDittoFile();
// The ditto index of the corpus, read at start-up; none without "ditto.dat".
extern CorpusIndex* DittoIndex;
