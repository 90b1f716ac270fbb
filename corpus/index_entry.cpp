// index_entry.cpp: reading entries from SID files, copying, collecting,
// sorting and merging entry lists.
#include "corpus/index_entry.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_index.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_sid_reader.h"
#include "corpus/tree_node.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Being noexcept, this makes a new expression yield null when the pool returns null, without
// running the constructor. That is why the readers below test each new entry.
void* IndexEntry::operator new(std::size_t size) noexcept { return PoolAlloc(size); }
void IndexEntry::operator delete(void* block) noexcept { FreeBlock(block); }

namespace {

// Forgets the sets without freeing them, so an entry that still owns sets must be destroyed first.
void clear_lists(IndexEntry* entry)
{
    for (int j = 0; j < 3; ++j) {
        entry->sets[j] = nullptr;
        entry->setCounts[j] = 0;
        entry->setTotals[j] = 0;
    }
}

} // namespace

// The result says whether the line ends after this entry, while complete says whether its numbers
// were all there. A caller reading a whole line needs both, since a cut-off entry must not be
// kept.
bool ReadEntryOffsets(IndexEntry* entry, std::FILE* stream, bool* complete)
{
    bool whole = true;
    for (int j = 0; j < 3; ++j)
        if (ReadSidNumber(stream, entry->offsets[j], false) == EOF)
            whole = false;
    const int terminator = ReadSidNumber(stream, entry->fourth, true);
    if (terminator == EOF && whole) {
        // The fourth number may end the file: that is a complete entry.
        if (complete)
            *complete = true;
        return true;
    }
    if (complete)
        *complete = whole;
    return ReadSidLineEnd(stream);
}

// The key waits in the shared scratch buffer while the numbers are read and is copied out
// afterwards. The result is that of ReadEntryOffsets: true at the end of the line.
bool ReadIndexEntry(IndexEntry* entry, std::FILE* stream, bool keepKey, bool* complete)
{
    clear_lists(entry);
    bool keyWhole = true;
    const std::size_t length = ReadSidKey(stream, ScratchText, ScratchTextSize, &keyWhole);
    bool whole = true;
    const bool lineEnd = ReadEntryOffsets(entry, stream, &whole);
    if (complete)
        *complete = whole && keyWhole;
    // The old key is released, so an entry can be read into again, but its key must be null or a
    // pool block.
    FreeBlock(entry->key);
    entry->key = nullptr;
    if (keepKey) {
        entry->key = static_cast<char*>(PoolAlloc(length + 14));
        // A failed allocation leaves the key null; CollectMatchingEntries compares such a key as
        // an empty string. Copying length + 1 bytes brings the terminating 0 along.
        if (entry->key)
            std::memcpy(entry->key, ScratchText, length + 1);
    }
    entry->next = nullptr;
    return lineEnd;
}

// Gives one entry for each usable offset, in the order of the set, with neither key nor postings
// loaded. The caller owns the list.
IndexEntry* ReadIndexEntries(HitSetChunk* offsets, std::FILE* stream)
{
    if (!offsets || !stream)
        return nullptr;
    // If the end cannot be found, size stays -1, no offset passes the test below, and the list
    // comes back empty.
    long size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0)
        size = std::ftell(stream);
    IndexEntry* head = nullptr;
    IndexEntry** tail = &head;
    for (HitSetChunk* chunk = offsets; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            const auto offset = static_cast<long>(chunk->positions[i]);
            if (offset >= size || std::fseek(stream, offset, SEEK_SET) != 0)
                continue;
            auto* entry = new IndexEntry;
            // When memory runs out, the entries read so far are returned.
            if (!entry)
                return head;
            SkipSidKey(stream);
            bool whole = true;
            ReadEntryOffsets(entry, stream, &whole);
            if (!whole) {
                // Plain delete is enough here, because no key or set has been loaded into the
                // entry.
                delete entry;
                continue;
            }
            *tail = entry;
            tail = &entry->next;
        }
    return head;
}

// Unlike ReadIndexEntries, this goes on from each offset to the end of the line. In an index that
// keeps all records of a word on one line, the offset of the first record thus brings in all of
// them.
IndexEntry* ReadIndexEntryLines(HitSetChunk* offsets, std::FILE* stream)
{
    if (!offsets || !stream)
        return nullptr;
    long size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0)
        size = std::ftell(stream);
    IndexEntry* head = nullptr;
    IndexEntry** tail = &head;
    for (HitSetChunk* chunk = offsets; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            const auto offset = static_cast<long>(chunk->positions[i]);
            if (offset >= size || std::fseek(stream, offset, SEEK_SET) != 0)
                continue;
            for (bool lineEnd = false; !lineEnd;) {
                auto* entry = new IndexEntry;
                if (!entry)
                    return head;
                SkipSidKey(stream);
                bool whole = true;
                lineEnd = ReadEntryOffsets(entry, stream, &whole);
                if (!whole) {
                    delete entry;
                    // An entry that breaks off ends this line only; the entries before it are kept
                    // and the next offset is tried.
                    break;
                }
                *tail = entry;
                tail = &entry->next;
            }
        }
    return head;
}

// Bit j of the mask loads set j in full; for the others only the count and total are read from the
// header. Mask 5 loads sets 0 and 2 and just the numbers of set 1.
void ReadEntryPostings(IndexEntry* entry, std::FILE* stream, int mask)
{
    for (int j = 0; j < 3; ++j) {
        // Sets from an earlier call are freed first, so the postings can be read again with
        // another mask. A negative offset then leaves the list empty with zero counts.
        DeleteHitSet(entry->sets[j]);
        entry->sets[j] = nullptr;
        entry->setCounts[j] = 0;
        entry->setTotals[j] = 0;
        if (entry->offsets[j] < 0 || std::fseek(stream, entry->offsets[j], SEEK_SET) != 0)
            continue;
        if (mask & (1 << j)) {
            entry->sets[j] = ReadHitSet(nullptr, stream, entry->setCounts[j], entry->setTotals[j]);
        } else if (!ReadHitSetHeader(stream, entry->setCounts[j], entry->setTotals[j])) {
            entry->setCounts[j] = 0;
            entry->setTotals[j] = 0;
        }
    }
}

// Frees what the entry owns but not the entry itself. The pointers are cleared, so a second call
// finds nothing to free.
void DestroyIndexEntry(IndexEntry* entry)
{
    if (!entry)
        return;
    FreeBlock(entry->key);
    entry->key = nullptr;
    for (HitSetChunk*& set : entry->sets) {
        DeleteHitSet(set);
        set = nullptr;
    }
}

void DeleteIndexEntry(IndexEntry* entry)
{
    DestroyIndexEntry(entry);
    delete entry;
}

// Deletes everything behind the first entry and leaves that one to the caller, who must delete it
// separately.
void DeleteIndexEntryList(IndexEntry* entry)
{
    if (!entry)
        return;
    IndexEntry* e = entry->next;
    while (e) {
        IndexEntry* next = e->next;
        DeleteIndexEntry(e);
        e = next;
    }
    entry->next = nullptr;
}

// Overwrites the destination without freeing what it held. Key and sets are duplicated, so the two
// entries can be deleted independently; a key passed in replaces the source's own.
void CopyIndexEntry(IndexEntry* destination, const char* key, const IndexEntry* source)
{
    destination->key = nullptr;
    for (int j = 0; j < 3; ++j) {
        destination->sets[j] = nullptr;
        destination->setCounts[j] = source->setCounts[j];
        destination->setTotals[j] = source->setTotals[j];
        destination->offsets[j] = source->offsets[j];
    }
    destination->fourth = source->fourth;
    const char* text = key ? key : source->key;
    if (text)
        destination->key = DupString(text);
    for (int j = 0; j < 3; ++j)
        if (source->sets[j])
            destination->sets[j] = CopyHitSet(nullptr, source->sets[j]);
    destination->next = nullptr;
}

IndexEntry* CollectMatchingEntries(CorpusIndex* index, const void* key, int mode)
{
    if (!index || !index->hashKey)
        return nullptr;
    // This shared setting must match the index before the key is hashed and compared.
    CurrentKeyKind = index->keyKind;
    std::uint32_t bucket = 0;
    const std::uint32_t slot = index->hashKey(key, bucket);
    IndexEntry* head = nullptr;
    IndexEntry** tail = &head;
    // Passed to every KeyMatches call of one scan, so it must not be reset between entries.
    int wordState = 0;
    bool wordMatched = false;
    if (index->entryTable) {
        if (bucket >= index->bucketCount || slot >= index->slotsPerBucket)
            return nullptr;
        for (IndexEntry* e = index->entryTable[bucket][slot]; e; e = e->next) {
            const bool match = KeyMatches(key, e->key, mode, wordState);
            if (!match) {
                // With bit 8 of the mode, the first mismatch after a match ends the scan, which
                // relies on matching entries standing together. Mismatches before the first match
                // are merely skipped.
                if ((mode & 8) && wordMatched)
                    break;
                continue;
            }
            wordMatched = true;
            auto* copy = new IndexEntry;
            if (!copy)
                break;
            // The table keeps its own entries; the caller gets copies to delete, just as with
            // entries read from the file.
            CopyIndexEntry(copy, nullptr, e);
            *tail = copy;
            tail = &copy->next;
        }
        return head;
    }
    std::uint32_t count = 0;
    std::FILE* sid = OpenSidSlotList(index, bucket, slot, count);
    for (std::uint32_t i = 0; sid && i < count; ++i) {
        auto* entry = new IndexEntry;
        if (!entry)
            break;
        bool whole = true;
        ReadIndexEntry(entry, sid, true, &whole);
        if (!whole) {
            DeleteIndexEntry(entry);
            ReportIndexDamage(index, IndexFileSid, "a list of keys breaks off");
            // A damaged list gives no result at all, not a partial one. The first call frees the
            // entries behind the head and the second the head; both accept null.
            DeleteIndexEntryList(head);
            DeleteIndexEntry(head);
            return nullptr;
        }
        if (!KeyMatches(key, entry->key ? entry->key : "", mode, wordState)) {
            DeleteIndexEntry(entry);
            if ((mode & 8) && wordMatched)
                break;
            continue;
        }
        wordMatched = true;
        *tail = entry;
        tail = &entry->next;
    }
    return head;
}

// Sorts the first n entries by relinking them, so the caller must go on with the returned head.
// The comparator receives pointers to entry pointers, as qsort passes them.
IndexEntry* SortIndexEntryList(IndexEntry* list, IndexEntryComparator comparator, int n)
{
    if (!list || n <= 0)
        return list;
    // The entries' addresses are gathered in a vector of their own: 511 of
    // them no longer fit the 2048-byte text buffer once pointers take 8 bytes.
    std::vector<IndexEntry*> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (IndexEntry* e = list; e && static_cast<int>(entries.size()) < n; e = e->next)
        entries.push_back(e);
    IndexEntry* rest = entries.back()->next;
    std::qsort(entries.data(), entries.size(), sizeof(IndexEntry*), comparator);
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        entries[i]->next = entries[i + 1];
    // Entries past the n sorted ones stay behind them as they were.
    entries.back()->next = rest;
    return entries.front();
}

// The earliest entry of each label survives and later ones are deleted, so the caller's head
// pointer stays valid.
void MergeSameLabelEntries(IndexEntry* list)
{
    for (IndexEntry* kept = list; kept; kept = kept->next) {
        if (!kept->key)
            continue;
        bool parsed = false;
        auto* keptNode =
            const_cast<TreeNode*>(static_cast<const TreeNode*>(ParseStructuralKey(kept->key, parsed)));
        if (!parsed || !keptNode || !keptNode->label) {
            if (parsed)
                TreeNode::DeleteTree(keptNode);
            continue;
        }
        // The flag field is set to the same value on both sides, so labels that differ only there
        // count as equal.
        keptNode->label[LabelFlagField] = 1;
        IndexEntry* previous = kept;
        for (IndexEntry* e = kept->next; e;) {
            // Taken before the entry may be deleted below.
            IndexEntry* next = e->next;
            bool otherParsed = false;
            auto* node = e->key ? const_cast<TreeNode*>(
                                      static_cast<const TreeNode*>(ParseStructuralKey(e->key, otherParsed)))
                                : nullptr;
            bool same = false;
            if (otherParsed && node && node->label) {
                node->label[LabelFlagField] = 1;
                same = keptNode->SameLabel(node);
                // Merged labels with different functions get FunctionCount in that field, in place
                // of either one's own function.
                if (same && node->label[LabelFunctionField] != keptNode->label[LabelFunctionField])
                    keptNode->label[LabelFunctionField] = static_cast<std::uint32_t>(FunctionCount);
            }
            if (otherParsed)
                TreeNode::DeleteTree(node);
            // Only positive counts are added, and a negative one in the kept entry counts as 0: 3
            // and 4 give 7, -1 and 5 give 5.
            if (same) {
                // The first number of these entries is a count (the top-tag index).
                if (e->offsets[0] > 0)
                    kept->offsets[0] = std::max(kept->offsets[0], 0) + e->offsets[0];
                // The entry is unlinked before it is deleted, and previous stays where it is
                // because its successor has changed.
                previous->next = next;
                DeleteIndexEntry(e);
            } else {
                previous = e;
            }
            e = next;
        }
        char code[LabelFirstSlot + MaxCategorySlots + 2];
        // The key is rewritten even if nothing was merged, so every label that could be parsed
        // leaves with the flag value 1.
        TreeNode::EncodeLabel(keptNode->label, code, 244, true);
        FreeBlock(kept->key);
        kept->key = DupString(code);
        TreeNode::DeleteTree(keptNode);
    }
}
