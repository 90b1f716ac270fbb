// index_entry_merge.cpp: merging the postings of an entry list into one set,
// by unions for short lists and densely into the set of all sentences for
// long ones.
#include "corpus/index_entry.h"

#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_sid_reader.h"

#include <vector>

namespace {

// Long entry lists go the dense way.
constexpr int kDenseThreshold = 100;

long stream_size(std::FILE* stream)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(stream);
}

// A union of many postings built by merging sets of like size: each set is
// pushed, and the top two are merged while the lower is no larger than the
// upper, so every entry takes part in about log2(sets) merges, where adding
// each set into one running result walks that result once per set.
class BalancedUnion {
public:
    void Add(HitSetChunk* set, std::uint32_t count, std::uint32_t total)
    {
        parts_.push_back({set, count, total});
        while (parts_.size() >= 2 && parts_[parts_.size() - 2].count <= parts_.back().count)
            merge_top();
    }
    // The union of every set added (the sets added first are the first
    // operands, as a running union has them), with its count and total.
    HitSetChunk* Take(std::uint32_t& count, std::uint32_t& total)
    {
        while (parts_.size() >= 2)
            merge_top();
        if (parts_.empty()) {
            count = total = 0;
            return nullptr;
        }
        const Part part = parts_.back();
        parts_.clear();
        count = part.count;
        total = part.total;
        return part.set;
    }

private:
    struct Part {
        HitSetChunk* set;
        std::uint32_t count;
        std::uint32_t total;
    };
    void merge_top()
    {
        const Part upper = parts_.back();
        parts_.pop_back();
        Part& lower = parts_.back();
        lower.set = UnionHitSets(lower.set, lower.count, lower.total, upper.set, upper.count, upper.total, 2);
    }
    std::vector<Part> parts_;
};

} // namespace

void ReadAndMergePostingAt(std::FILE* stream, std::int32_t offset, bool read, HitSetChunk*& result,
                           std::uint32_t& count, std::uint32_t& total, PostingTotals* totals, int list,
                           HitTextIndex* textIndex)
{
    if (!stream || offset < 0 || std::fseek(stream, offset, SEEK_SET) != 0)
        return;
    std::uint32_t c = 0, t = 0;
    if (!read) {
        if (totals && ReadHitSetHeader(stream, c, t))
            totals->total[list == 1 ? 1 : 0] += t;
        return;
    }
    HitSetChunk* set = ReadHitSet(nullptr, stream, c, t);
    if (totals)
        totals->total[list == 1 ? 1 : 0] += t;
    if (!set)
        return;
    if (c == 0) {
        DeleteHitSet(set);
        return;
    }
    if (textIndex && result) {
        std::uint32_t missedCount = 0;
        HitSetChunk* missed = AccumulateByTextIndex(result, set, textIndex, missedCount);
        if (missed) {
            // Sentences the set of all sentences lacks are kept aside (the
            // text index points into the result, which must not be relinked).
            std::uint32_t missedTotal = 0;
            CountHitSet(missed, missedTotal);
            if (!textIndex->missed) {
                textIndex->missed = missed;
                textIndex->missedCount = missedCount;
                textIndex->missedTotal = missedTotal;
            } else {
                textIndex->missed = UnionHitSets(textIndex->missed, textIndex->missedCount,
                                                 textIndex->missedTotal, missed, missedCount, missedTotal, 2);
            }
        }
        return;
    }
    if (!result) {
        result = set;
        count = c;
        total = t;
        return;
    }
    result = UnionHitSets(result, count, total, set, c, t, 2);
}

HitSetChunk* MergeEntryPostings(IndexEntry* list, std::FILE* stream, std::uint32_t& count,
                                std::uint32_t& total, int mask, PostingTotals* totals, std::int32_t limit)
{
    count = 0;
    total = 0;
    int n = 0;
    for (IndexEntry* e = list; e && n <= kDenseThreshold; e = e->next)
        ++n;
    HitSetChunk* result = nullptr;
    HitTextIndex* textIndex = nullptr;
    if (n > kDenseThreshold && stream) {
        result = ReadCorpusUniverseSet(count);
        if (result) {
            for (HitSetChunk* c = result; c; c = c->next) {
                for (std::uint32_t i = 0; i < c->used; ++i)
                    c->counts[i] = 0;
                c->total = 0;
            }
            textIndex = BuildHitSetTextIndex(result);
        }
    }
    const int lists = (mask & 4) ? 3 : 2;
    const int readMask = (mask & 4) && !(mask & 1) ? mask & ~4 : mask;
    // An offset at or beyond the end of the file (damage) is passed over.
    const long size = stream ? stream_size(stream) : -1;
    const long end = limit >= 0 && limit < size ? limit : size;
    BalancedUnion postings;
    while (list) {
        IndexEntry* next = list->next;
        for (int j = 0; j < lists; ++j) {
            if (list->offsets[j] < 0 || list->offsets[j] >= end)
                continue;
            if (textIndex) {
                ReadAndMergePostingAt(stream, list->offsets[j], (readMask & (1 << j)) != 0, result, count,
                                      total, totals, j, textIndex);
                continue;
            }
            HitSetChunk* set = nullptr;
            std::uint32_t c = 0, t = 0;
            ReadAndMergePostingAt(stream, list->offsets[j], (readMask & (1 << j)) != 0, set, c, t, totals, j,
                                  nullptr);
            if (set)
                postings.Add(set, c, t);
        }
        DeleteIndexEntry(list);
        list = next;
    }
    if (!textIndex)
        result = postings.Take(count, total);
    if (textIndex) {
        HitSetChunk* missed = textIndex->missed;
        const std::uint32_t missedCount = textIndex->missedCount, missedTotal = textIndex->missedTotal;
        textIndex->missed = nullptr;
        FreeHitTextIndex(textIndex);
        count = CompactHitSet(result);
        if (count == 0) {
            DeleteHitSet(result);
            result = nullptr;
        }
        total = 0;
        if (result)
            CountHitSet(result, total);
        if (missed) {
            if (!result) {
                result = missed;
                count = missedCount;
                total = missedTotal;
            } else {
                result = UnionHitSets(result, count, total, missed, missedCount, missedTotal, 2);
            }
        }
    }
    if (!result || count == 0) {
        DeleteHitSet(result);
        count = 0;
        total = 0;
        return nullptr;
    }
    count = CountHitSet(result, total);
    return result;
}
