// query_result_eval.cpp: answering a registry record by its leaf's kind, the
// fragment records' index stage and their hand-over to the tree-by-tree
// search, and the changes the search and the selection lists make to a result.
//
// The sentences edited since the index was built ("changed") cannot be
// trusted to the index: an index-only fragment loses them from its answer and
// searches them, a fragment that needs trees adds them to its candidates.
#include "query/query_registry.h"

#include "core/pool.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_lookups.h"
#include "corpus/sentence_sets.h"
#include "query/arrangements.h"
#include "query/cquery.h"
#include "query/index_stage.h"
#include "query/query_registry_services.h"

#include <cstdlib>
#include <cstring>

namespace {

// An empty answer is no set.
void keep_set(QueryResult* record, HitSetChunk* set, std::uint32_t count, std::uint32_t total)
{
    // The record takes over the set. Its old pointer is overwritten without being freed, so it has
    // to be null here, as EvaluateQueryResult checks first.
    if (set && count == 0) {
        DeleteHitSet(set);
        set = nullptr;
        total = 0;
    }
    record->set = set;
    record->treeCount = count;
    record->hitCount = total;
}

// A copy of the "changed" set read afresh, packed, with its count; none when
// the set cannot be read or is empty.
HitSetChunk* read_changed_sentences(std::uint32_t& count)
{
    int markersApplied = 0;
    count = 0;
    HitSetChunk* changed = ReadSentenceSet(ChangedSentenceSet, markersApplied, false);
    HitSetChunk* copy = changed ? CopyHitSet(nullptr, changed) : nullptr;
    if (!copy)
        return nullptr;
    count = CompactHitSet(copy);
    if (count == 0) {
        DeleteHitSet(copy);
        return nullptr;
    }
    return copy;
}

void begin_search(QueryResult* record)
{
    // candidatesLeft must be final by now: it becomes the total that progress is measured against.
    record->candidateTotal = record->candidatesLeft;
    record->progress = 0;
    StartFragmentSearchJob(record);
}

std::uint8_t announced_count(std::uint32_t count)
{
    // Clipped before the cast: 256 would otherwise become 0, which means a removal, and 300 would
    // become 44.
    return static_cast<std::uint8_t>(count > 255 ? 255 : count);
}

} // namespace

int EvaluateQueryResult(QueryResult* record)
{
    // The flags are tested besides the set because a running search may have no set before its
    // first hit. An empty answer leaves no set either, so a later call evaluates such a record
    // again unless it is deferred.
    if (!record || !record->prototype || record->set || (record->flags & (ResultDeferred | ResultSearching)))
        return 1;
    CQUERY* prototype = record->prototype;
    std::uint32_t count = 0, total = 0;
    switch (prototype->type) {
        case QueryVariable: {
            HitSetChunk* set = VariableSelectionSet(prototype->variable, count);
            keep_set(record, set, count, count);
            return 1;
        }
        case QueryMapUnit: {
            HitSetChunk* set = nullptr;
            if (prototype->variable)
                set = MapNodePositionSet(prototype->variable, count, total);
            else
                set = GetCorpusUnitHits(prototype->label, prototype->optionField, count);
            // The total from the map node is dropped: hitCount is the number of sentences here.
            keep_set(record, set, count, count);
            return 1;
        }
        case QueryMarkup: {
            if (!prototype->label)
                return 1;
            int postings = 0;
            HitSetChunk* set = SearchIndexByKind(prototype->label, count, total, 0, nullptr, false, nullptr,
                                                 postings, IndexSearchMarkup);
            keep_set(record, set, count, total);
            return 1;
        }
        case QueryRandom: {
            const int percentage = prototype->label ? std::atoi(prototype->label) : 0;
            HitSetChunk* set =
                DrawRandomSample(count, percentage, static_cast<std::uint32_t>(prototype->optionField));
            keep_set(record, set, count, count);
            return 1;
        }
        case QuerySentenceSet: {
            const int n = prototype->optionField;
            // n indexes SentenceSetCounts below, so a number out of range leaves the record
            // without an answer.
            if (n < 0 || n >= SentenceSetCount)
                return 1;
            int markersApplied = 0;
            if (HitSetChunk* set = ReadSentenceSet(n, markersApplied, false)) {
                count = SentenceSetCounts[n];
                // The record frees its set when it goes, so it gets a copy and not the set that
                // was read.
                keep_set(record, CopyHitSet(nullptr, set), count, count);
            }
            return 1;
        }
        case QueryFragment: return EvaluateFragmentResult(record, prototype->searchCopy);
        case PropTrue: {
            HitSetChunk* set = ReadCorpusUniverseSet(count);
            keep_set(record, set, count, count);
            return 1;
        }
        default: return 0;
    }
}

int EvaluateFragmentResult(QueryResult* record, TreeNode* searchCopy)
{
    if (!searchCopy)
        return 1;
    const int options = static_cast<int>(record->prototype->options);
    std::uint32_t count = 0, total = 0;
    if (FragmentIsIndexOnly(searchCopy)) {
        // Assigned, not added, so this drops any other flag. It has to come before
        // SearchChangedTreesOnly, which may raise ResultSearching.
        record->flags = ResultAnswered;
        HitSetChunk* set = CollectFragmentCandidates(searchCopy, count, total, options, nullptr, 0);
        keep_set(record, set, count, total);
        return SearchChangedTreesOnly(record);
    }
    HitSetChunk* candidates = CollectFragmentCandidates(searchCopy, count, total, options, nullptr, 1);
    if (candidates && count == 0) {
        DeleteHitSet(candidates);
        candidates = nullptr;
    }
    // A search that ended early leaves its unsearched candidates on the record
    // (FinishQuerySearch); they are freed before the fresh ones take their place.
    DeleteHitSet(record->candidates);
    record->candidates = candidates;
    record->candidatesLeft = count;
    return SearchCandidateTrees(record);
}

int SearchChangedTreesOnly(QueryResult* record)
{
    std::uint32_t count = 0;
    HitSetChunk* changed = read_changed_sentences(count);
    if (!changed)
        return 1;
    DeleteHitSet(record->candidates);
    record->candidates = changed;
    record->candidatesLeft = count;
    if (record->set) {
        // The changed set stays on the record as its candidates, so the subtraction gets a copy.
        // With 10 sentences in the answer and 4 changed, 3 of them in the answer, treeCount falls
        // to 7 and all 4 are searched; those that still match come back through
        // AddTreeHitsToResult.
        record->set = SubtractHitSets(record->set, CopyHitSet(nullptr, changed), record->treeCount,
                                      record->hitCount, count, 0);
        if (record->treeCount == 0) {
            DeleteHitSet(record->set);
            record->set = nullptr;
            record->hitCount = 0;
        }
    }
    begin_search(record);
    // Returns 1 even though a search may now run: the index part of the answer already stands, and
    // the search adds to it.
    return 1;
}

int SearchCandidateTrees(QueryResult* record)
{
    std::uint32_t count = 0;
    if (HitSetChunk* changed = read_changed_sentences(count)) {
        std::uint32_t total = 0;
        if (record->candidates) {
            // The record keeps no hit total for its candidates, so it is counted here for the
            // union. A changed sentence that is already a candidate does not count twice: 50
            // candidates and 4 changed, 1 of them shared, leave 53.
            std::uint32_t left = record->candidatesLeft;
            CountHitSet(record->candidates, total);
            record->candidates = UnionHitSets(record->candidates, left, total, changed, count, count, 0);
            record->candidatesLeft = left;
        } else {
            record->candidates = changed;
            record->candidatesLeft = count;
        }
    }
    if (!record->candidates || record->candidatesLeft == 0)
        return 1;
    begin_search(record);
    return 0;
}

void StartFragmentSearchJob(QueryResult* record)
{
    // Raised before the hand-over: if the driver finished the record within the call, raising it
    // afterwards would leave it marked as searching for good.
    record->flags |= ResultSearching;
    TooManyArrangements = false;
    StartOrJoinQuerySearch(record);
}

HitSetChunk* GetQueryResultSet(QueryResult* record, std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    if (!record)
        return nullptr;
    // A count without a set marks a result whose set was released.
    if (record->treeCount && !record->set)
        EvaluateQueryResult(record);
    // The released mark goes when the result is there again or is known to be empty; if the
    // evaluation brought no set, it stays.
    if ((record->treeCount == 0 || record->set) && record->prototype)
        record->prototype->status &= ~StatusReleased;
    if (!record->set)
        return nullptr;
    count = record->treeCount;
    total = record->hitCount;
    // The caller owns this copy; the record's own set can go on changing as hits arrive.
    return CopyHitSet(nullptr, record->set);
}

int AddTreeHitsToResult(QueryResult* record, SentencePosition position, std::uint32_t count)
{
    record->lastUnit = position;
    record->lastCount = announced_count(count);
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    // On a miss, chunk and index are left at the place where the entry is inserted below.
    if (record->set && HitSetContains(record->set, position, chunk, index)) {
        const std::uint32_t old = chunk->counts[index];
        chunk->counts[index] = count;
        // Both totals move by the difference: when a count goes from 3 to 5, a hitCount of 20
        // becomes 22, and treeCount stays.
        chunk->total = chunk->total - old + count;
        record->hitCount = record->hitCount - old + count;
        return 0;
    }
    if (!record->set) {
        record->set = NewHitSet();
        if (!record->set)
            return 0;
        chunk = record->set;
        index = 0;
    }
    InsertHitSetEntry(chunk, index, position, count);
    ++record->treeCount;
    record->hitCount += count;
    return 1;
}

QueryResult* SetTreeInResult(QueryResult* record, SentencePosition position, bool member)
{
    if (!record)
        return nullptr;
    if (!record->set) {
        record->set = NewHitSet();
        if (!record->set)
            return nullptr;
        record->progress = 100;
    }
    int changed = 0;
    record->set = SetHitSetMembership(record->set, position, member, changed);
    // Null tells the caller that the membership was already as asked; lastUnit and lastCount keep
    // the previous change.
    if (!changed)
        return nullptr;
    record->treeCount = CountHitSet(record->set, record->hitCount);
    record->lastUnit = position;
    record->lastCount = member ? 1 : 0;
    return record;
}

QueryResult* ToggleTreeInResult(QueryResult* record, SentencePosition position)
{
    if (!record)
        return nullptr;
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    const bool present = record->set && HitSetContains(record->set, position, chunk, index);
    return SetTreeInResult(record, position, !present);
}
