// index_lookup.cpp: the lookup of one key in a file index: the slot scan, the
// key comparison of each key kind, and the parsing of structural keys.
#include "corpus/corpus_index.h"

#include "core/charset_compare.h"
#include "core/charset_entities.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_entry.h"
#include "corpus/index_sid_reader.h"
#include "corpus/label_codes.h"
#include "corpus/posting_filter.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <cstring>

namespace {

// Lists 0 and 2 share the first total and list 1 has the second: 5 hits of list 2 add 5 to
// total[0], 5 hits of list 1 add 5 to total[1].
void add_total(PostingTotals* totals, int list, std::uint32_t value)
{
    if (totals)
        totals->total[list == 1 ? 1 : 0] += value;
}

// Unites `set` into the answer with counts added.
void unite(HitSetChunk*& answer, std::uint32_t& count, std::uint32_t& total, HitSetChunk* set,
           std::uint32_t setCount, std::uint32_t setTotal)
{
    if (!set)
        return;
    // The set is owned here from the call on, so an empty one is freed at once and the answer
    // keeps its counts.
    if (setCount == 0) {
        DeleteHitSet(set);
        return;
    }
    if (!answer) {
        answer = set;
        count = setCount;
        total = setTotal;
        return;
    }
    answer = UnionHitSets(answer, count, total, set, setCount, setTotal, 2);
}

// A logic left empty (no alternatives, no pattern, no term lists, not a
// constant) places no condition on the label: as no logic at all.
bool logic_is_empty(const WILD_PROP* logic)
{
    return !logic || (!logic->firstChild && !logic->pattern && !logic->functions && !logic->categories &&
                      !logic->features && !logic->combinationSet && !(logic->type & 64));
}

// The label of a structural key matched in tag mode against a node's logic.
bool label_matches_logic(const WILD_PROP* logic, const char* fileKey)
{
    // The key is decoded into a throwaway node just for its label; a key that does not decode
    // counts as no match.
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return false;
    bool match = false;
    if (TreeNode::DecodeLabel(node, fileKey, true) >= 0 && node->label)
        match = MatchTagCodes(logic, node->label);
    TreeNode::DeleteTree(node);
    return match;
}

} // namespace

// The text returned is the shared scratch buffer, which the next read overwrites: a caller that
// needs the key for longer must copy it.
char* ReadIndexKey(std::FILE* stream)
{
    ReadSidKey(stream, ScratchText, MaxIndexKeyLength + 1);
    return ScratchText;
}

// wordState belongs to the caller and carries over from key to key. For node words, a key in which
// FindCodeMarker finds a word sets it by testing that word; a key without one keeps the verdict on
// the last word before it. The keys must therefore be offered in file order, starting from 0.
bool KeyMatches(const void* key, const char* fileKey, int mode, int& wordState)
{
    if (!key || !fileKey)
        return false;
    switch (CurrentKeyKind) {
        case KeyKindCode:
        case KeyKindNumber: return std::strcmp(static_cast<const char*>(key), fileKey) == 0;
        case KeyKindText:
        case KeyKindWord: {
            // The case and accent switches of the search options (bits 6 and 7).
            const std::uint8_t saved = ComparisonOptions;
            // Bits 6 and 7 move down to bits 0 and 1: mode 0xC0 gives 3, mode 7 gives 0. The
            // setting is global, so it is put back right after the comparison.
            ComparisonOptions = static_cast<std::uint8_t>((mode >> 6) & 3);
            const bool equal = CompareOwn(static_cast<const char*>(key), fileKey) == 0;
            ComparisonOptions = saved;
            return equal;
        }
        case KeyKindNodeWord: {
            const auto* node = static_cast<const TreeNode*>(key);
            const char* word = FindCodeMarker(fileKey);
            if (word && node->word && node->word->pattern) {
                char* decoded = nullptr;
                DecodeEntities(word, &decoded, 0);
                wordState = MatchWordText(node->word->pattern, decoded ? decoded : word) ? 1 : 0;
                FreeBlock(decoded);
            }
            if (wordState == 0)
                return false;
            if (!node->spec || logic_is_empty(node->spec->logic))
                return true;
            return label_matches_logic(node->spec->logic, fileKey);
        }
        case KeyKindDitto: {
            // What follows the first '!' decides: "ab!xy" matches "cd!xy", and a key with no '!'
            // matches nothing.
            const char* a = std::strchr(static_cast<const char*>(key), '!');
            const char* b = std::strchr(fileKey, '!');
            return a && b && std::strcmp(a + 1, b + 1) == 0;
        }
        default: return false;
    }
}

// Text and number keys come back as they are, with parsed false. Other kinds yield a new node with
// parsed true, which tells the caller that there is a tree to delete.
const void* ParseStructuralKey(const char* key, bool& parsed)
{
    parsed = false;
    if (CurrentKeyKind == KeyKindText || CurrentKeyKind == KeyKindNumber)
        return key;
    TreeNode* node = TreeNode::NewCleared();
    if (!node)
        return nullptr;
    parsed = true;
    TreeNode::DecodeLabel(node, key, true);
    return node;
}

HitSetChunk* LookupIndexKey(CorpusIndex* index, const void* key, int mode, std::uint32_t& count,
                            std::uint32_t& total, int& postingsFlag, int mask, PostingTotals* totals,
                            bool stopAtFirst)
{
    count = 0;
    total = 0;
    if (!index)
        return nullptr;
    // KeyMatches takes the kind from this global, so it must be set for this index before a key is
    // compared.
    CurrentKeyKind = index->keyKind;
    if (index->entryTable) {
        std::uint32_t bucket = 0;
        const std::uint32_t slot = index->hashKey(key, bucket);
        if (bucket >= index->bucketCount || slot >= index->slotsPerBucket)
            return nullptr;
        postingsFlag = 0;
        return MergeMatchingEntryPostings(index->entryTable[bucket][slot], key, mode, count, total, mask,
                                          totals, stopAtFirst);
    }
    return ScanIndexSlot(index, key, mode, count, total, postingsFlag, mask, totals, stopAtFirst);
}

// postingsFlag works both ways: 0 on entry asks for the fourth set, and after the scan it names
// the file the postings come from, IndexFileSsi or IndexFileSso.
HitSetChunk* ScanIndexSlot(CorpusIndex* index, const void* key, int mode, std::uint32_t& count,
                           std::uint32_t& total, int& postingsFlag, int mask, PostingTotals* totals,
                           bool stopAtFirst)
{
    count = 0;
    total = 0;
    if (!index || !index->slotOffsets || !index->hashKey || !key)
        return nullptr;
    std::uint32_t bucket = 0;
    const std::uint32_t slot = index->hashKey(key, bucket);
    const int postingsFile = (index->flag & 3) == IndexPostingsInSso ? IndexFileSso : IndexFileSsi;
    int which = postingsFile;
    CurrentKeyKind = index->keyKind;
    // Bit j of the mask asks for list j: 3 reads lists 0 and 1, 7 reads all three, and 6 reads
    // list 1 while lists 0 and 2 are at most counted.
    const int lists = (mask & 4) ? 3 : 2;
    // List 2 is read only together with list 0; alone it is only counted.
    const int readMask = (mask & 4) && !(mask & 1) ? mask & ~4 : mask;
    const int flagOnEntry = postingsFlag;
    HitSetChunk* answer = nullptr;
    std::uint32_t sid_count = 0;
    std::FILE* sid = OpenSidSlotList(index, bucket, slot, sid_count);
    int wordState = 0;
    char fileKey[MaxIndexKeyLength + 1];
    for (std::uint32_t i = 0; sid && i < sid_count; ++i) {
        bool keyWhole = true;
        ReadSidKey(sid, fileKey, sizeof fileKey, &keyWhole);
        IndexEntry entry;
        bool whole = true;
        ReadEntryOffsets(&entry, sid, &whole);
        // A key or entry cut short makes the whole slot doubtful, so what was gathered is dropped
        // rather than handed back as a partial answer.
        if (!keyWhole || !whole) {
            ReportIndexDamage(index, IndexFileSid, "a list of keys breaks off");
            DeleteHitSet(answer);
            count = total = 0;
            answer = nullptr;
            break;
        }
        if (!KeyMatches(key, fileKey, mode, wordState))
            continue;
        // Only the presence of the key is wanted: no postings are read, and the result is the
        // address of a marker, which must not be freed or walked.
        if (stopAtFirst) {
            DeleteHitSet(answer);
            postingsFlag = which;
            count = total = 0;
            return &KeyFoundMarker;
        }
        // Reading other files moves the SID stream: keep its place.
        const long here = std::ftell(sid);
        // Equal first offsets mean an entry without lists, so it is answered from its fourth set
        // even when lists were asked for. This ends the scan.
        if (flagOnEntry == 0 || entry.offsets[0] == entry.offsets[1]) {
            which = IndexFileSsi;
            if (entry.fourth >= 0) {
                std::uint32_t c = 0, t = 0;
                HitSetChunk* set = ReadPostingsAt(index, entry.fourth, c, t, IndexFileSsi);
                // An answer gathered from earlier entries is kept, not lost.
                unite(answer, count, total, set, c, t);
            }
            break;
        }
        for (int j = 0; j < lists; ++j) {
            if (entry.offsets[j] < 0)
                continue;
            if (readMask & (1 << j)) {
                std::uint32_t c = 0, t = 0;
                HitSetChunk* set = nullptr;
                // Narrowed to the sentences the search still wants, when it says which.
                if (totals || !ReadWantedPostingsAt(index, entry.offsets[j], postingsFile, set, c, t))
                    set = ReadPostingsAt(index, entry.offsets[j], c, t, postingsFile);
                add_total(totals, j, t);
                unite(answer, count, total, set, c, t);
            } else if (totals) {
                add_total(totals, j, ReadPostingsTotalAt(index, entry.offsets[j], postingsFile));
            }
        }
        // Low mode bits of 7 mean one key at most, so the scan stops at its first match; other
        // modes go on and unite the postings of further matching keys.
        if ((mode & 7) == 7)
            break;
        // The cache may have closed the SID file for another index's: reopen.
        sid = OpenIndexDataFile(index, IndexFileSid);
        if (!sid || std::fseek(sid, here, SEEK_SET) != 0)
            break;
    }
    postingsFlag = which;
    // A set without hits is freed, so callers get either null or a set with a count above zero.
    if (answer && count == 0) {
        DeleteHitSet(answer);
        answer = nullptr;
    }
    return answer;
}
