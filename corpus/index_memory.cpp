// index_memory.cpp: the in-memory index that counts keys (per bucket and slot
// a list of entries, newest first), and the ditto index of multi-word items
// read from "ditto.dat".
#include "corpus/index_entry.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_index.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_links.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"

#include <cstring>
#include <string>

// Counts in memory how often each key occurs. A key is hashed to a bucket and slot, the slot heads
// a linked list of entries, and an entry keeps its count in set 0. The table is built when the
// first key is added. ReadDittoFile drives this: it turns each word line into a label code and a
// word, writes the joined key to ScratchText, and AddKeyToIndex picks it up there. Lookups walk a
// list of entries and unite copies of the sets whose keys match, so the stored counts stay as they
// are.
CorpusIndex* DittoIndex = nullptr;

namespace {

int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool equal_ignoring_ascii_case(const char* a, const char* b)
{
    // The loop ends where the shorter text ends, so the last comparison holds only if both end
    // together: "ab" matches "AB" but not "abc".
    for (; *a && *b; ++a, ++b)
        if (ascii_lower(static_cast<unsigned char>(*a)) != ascii_lower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// A one-entry set at position 1 holding the occurrence count.
HitSetChunk* occurrence_set(std::uint32_t n)
{
    HitSetChunk* set = NewHitSet();
    if (set)
        AppendToHitSet(set, 1, n);
    return set;
}

} // namespace

void AllocIndexEntryTable(CorpusIndex* index)
{
    // A table already present is kept, so AddKeyToIndex can call this before every key without
    // losing entries.
    if (!index || index->entryTable || index->bucketCount == 0 || index->slotsPerBucket == 0)
        return;
    auto** table = static_cast<IndexEntry***>(PoolAlloc(index->bucketCount * sizeof(IndexEntry**)));
    if (!table)
        return;
    for (std::uint32_t b = 0; b < index->bucketCount; ++b) {
        table[b] = static_cast<IndexEntry**>(PoolAlloc(index->slotsPerBucket * sizeof(IndexEntry*)));
        if (!table[b]) {
            // When a row cannot be had, rows 0 to b - 1 and the table are released. The index gets
            // its pointer only after the last row, so it never holds a half-built table.
            for (std::uint32_t k = 0; k < b; ++k)
                FreeBlock(table[k]);
            FreeBlock(table);
            return;
        }
        // A null head means an empty slot; the walks in FindEntryInList and FreeIndexEntryTable
        // rely on it.
        std::memset(table[b], 0, index->slotsPerBucket * sizeof(IndexEntry*));
    }
    index->entryTable = table;
}

void FreeIndexEntryTable(CorpusIndex* index)
{
    if (!index || !index->entryTable)
        return;
    for (std::uint32_t b = 0; b < index->bucketCount; ++b)
        for (std::uint32_t s = 0; s < index->slotsPerBucket; ++s)
            for (IndexEntry* e = index->entryTable[b][s]; e;) {
                // The link has to be read before the entry that holds it is deleted.
                IndexEntry* next = e->next;
                DeleteIndexEntry(e);
                e = next;
            }
    FreeIndexBucketArrays(index);
}

void FreeIndexBucketArrays(CorpusIndex* index)
{
    // Only the rows and the table go here. Entries still linked in the slots are not deleted, so
    // they must be gone or held elsewhere before this call.
    if (!index || !index->entryTable)
        return;
    for (std::uint32_t b = 0; b < index->bucketCount; ++b)
        FreeBlock(index->entryTable[b]);
    FreeBlock(index->entryTable);
    // Null marks the table as absent: a second call returns at once, and the next added key builds
    // a new table.
    index->entryTable = nullptr;
}

void NewIndexEntry(IndexEntry* entry, const char* key, IndexEntry* next)
{
    // The entry outlives the caller's text (AddKeyToIndex passes a local string), so it needs a
    // duplicate of its own.
    entry->key = DupString(key ? key : "");
    for (int j = 0; j < 3; ++j) {
        entry->sets[j] = nullptr;
        entry->setCounts[j] = 0;
        entry->setTotals[j] = 0;
        entry->offsets[j] = -1;
    }
    entry->fourth = -1;
    // A new entry already counts its first occurrence, so the caller must not add one more.
    entry->sets[0] = occurrence_set(1);
    entry->setCounts[0] = 1;
    entry->setTotals[0] = 1;
    entry->next = next;
}

IndexEntry* FindEntryInList(IndexEntry* list, const char* key)
{
    for (; list; list = list->next)
        if (list->key && key && std::strcmp(list->key, key) == 0)
            return list;
    return nullptr;
}

int AddKeyToIndex(CorpusIndex* index)
{
    if (!index || !index->hashKey)
        return -1;
    AllocIndexEntryTable(index);
    if (!index->entryTable)
        return -1;
    // The key is an unseen argument: the caller puts it in ScratchText first. The answer is 1 for
    // a known key, 0 for a new one and -1 when it could not be added.
    const std::string key = ScratchText;
    std::uint32_t bucket = 0;
    const std::uint32_t slot = index->hashKey(key.c_str(), bucket);
    if (bucket >= index->bucketCount || slot >= index->slotsPerBucket)
        return -1;
    // This is a reference to the table's own slot, so setting head below links the new entry in
    // front of the older ones.
    IndexEntry*& head = index->entryTable[bucket][slot];
    if (IndexEntry* known = FindEntryInList(head, key.c_str())) {
        if (known->sets[0] && known->sets[0]->used > 0) {
            // Position 1 is the only one in the set, so setCounts[0] stays 1 while the occurrences
            // grow. After three adds of a key, counts[0], the set's total and setTotals[0] are all
            // 3.
            ++known->sets[0]->counts[0];
            ++known->sets[0]->total;
        } else {
            DeleteHitSet(known->sets[0]);
            known->sets[0] = occurrence_set(1);
            known->setCounts[0] = 1;
            // Zero, because the increment shared by both branches brings it to 1.
            known->setTotals[0] = 0;
        }
        ++known->setTotals[0];
        return 1;
    }
    auto* entry = new IndexEntry;
    if (!entry)
        return -1;
    NewIndexEntry(entry, key.c_str(), head);
    head = entry;
    return 0;
}

bool EntryKeyMatches(const IndexEntry* entry, const char* key, int mode)
{
    if (!entry || !entry->key || !key)
        return false;
    // Mode 0 ignores the case of A to Z only; any other mode wants the same bytes.
    return mode != 0 ? std::strcmp(entry->key, key) == 0 : equal_ignoring_ascii_case(entry->key, key);
}

HitSetChunk* MergeMatchingEntryPostings(IndexEntry* first, const void* key, int mode, std::uint32_t& count,
                                        std::uint32_t& total, int mask, PostingTotals* totals,
                                        bool stopAtFirst)
{
    count = 0;
    total = 0;
    HitSetChunk* answer = nullptr;
    for (IndexEntry* e = first; e; e = e->next) {
        if (!EntryKeyMatches(e, static_cast<const char*>(key), mode))
            continue;
        // With stopAtFirst only the existence of the key is asked. The marker is a shared object,
        // not a set made for the caller, so it must be recognised by its address and not freed.
        if (stopAtFirst) {
            DeleteHitSet(answer);
            count = total = 0;
            return &KeyFoundMarker;
        }
        for (int j = 0; j < 3; ++j) {
            // Added before the mask is tested, so the totals cover lists that the mask leaves out
            // of the answer.
            if (totals)
                totals->total[j] += e->setTotals[j];
            // Bit j selects list j: mask 5 takes lists 0 and 2.
            if (!(mask & (1 << j)) || !e->sets[j])
                continue;
            std::uint32_t c = 0, t = 0;
            HitSetChunk* copy = CopyHitSet(nullptr, e->sets[j]);
            c = CountHitSet(copy, t);
            if (c == 0) {
                DeleteHitSet(copy);
                continue;
            }
            if (!answer) {
                answer = copy;
                count = c;
                total = t;
            } else {
                answer = UnionHitSets(answer, count, total, copy, c, t, 2);
            }
        }
    }
    return answer;
}

CorpusIndex* CreateDittoIndex(CorpusIndex* index)
{
    if (!index)
        return nullptr;
    ClearCorpusIndex(index);
    index->flag = IndexInMemory;
    index->keyKind = KeyKindDitto;
    index->bucketCount = NumberKeyBuckets;
    index->slotsPerBucket = NumberKeySlots;
    index->hashKey = HashDittoKey;
    SetIndexFileName(index, ".");
    return index;
}

CorpusIndex* ReadDittoFile()
{
    if (PathIsEmpty(DataFolder))
        return nullptr;
    std::string path = std::string(DataFolder) + "\\ditto.dat";
    const char* prefix = DataFolderPrefix;
    // The path already starts with DataFolder, so the prefix is taken away for this one open. It
    // is put back before the result is tested, so a failed open leaves it unchanged too.
    DataFolderPrefix = nullptr;
    std::FILE* file = OpenDataFile(path.c_str(), false);
    DataFolderPrefix = prefix;
    if (!file)
        return nullptr;
    auto* index = new CorpusIndex;
    TreeNode* node = TreeNode::NewCleared();
    if (!index || !node || !CreateDittoIndex(index)) {
        delete index;
        TreeNode::DeleteTree(node);
        CloseDataFile();
        return nullptr;
    }
    node->CreateLabel();
    // ReadRestOfLine passes over empty lines, so a blank line in the file does
    // not end the list: only the end of the file does.
    for (;;) {
        std::string line = ReadRestOfLine(nullptr);
        if (line.empty())
            break;
        // A "*" line adds no key. It sets the label for the word lines that follow, up to the next
        // "*" line.
        if (line[0] == '*') {
            node->ParseCategoryLabel(line.c_str() + 1);
            continue;
        }
        // One word record serves the whole file: the first word line creates it and later ones
        // only replace its text.
        if (!node->word) {
            node->word = NewWordRecord();
            if (!node->word)
                break;
            InitWord(node->word, line.c_str(), nullptr, node);
        } else {
            SetWordText(node->word, DupString(line.c_str()), false);
        }
        NormaliseWord(node->word);
        char code[LabelFirstSlot + MaxCategorySlots + 2];
        TreeNode::EncodeLabel(node->label, code, 244, false);
        const char* word = node->word->sourceText ? node->word->sourceText : node->word->text;
        // The key is the label code, "!" and the word, so one word under two labels gives two
        // entries, while the same line repeated raises one count.
        std::snprintf(ScratchText, ScratchTextSize, "%s!%s", code, word ? word : "");
        AddKeyToIndex(index);
    }
    TreeNode::DeleteTree(node);
    CloseDataFile();
    return index;
}
