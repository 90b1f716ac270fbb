// combination_counts.cpp: the label-by-label count of a position-set table
// (see combination_counts.h).
#include "query/combination_counts.h"

#include "core/feature_set.h"
#include "corpus/corpus_index.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_lookups.h"
#include "corpus/term_cell.h"
#include "corpus/term_lists.h"
#include "corpus/tree_node.h"
#include "query/position_sets.h"

#include <algorithm>
#include <string>

namespace {

bool complemented(const FeatureSet* set) { return set && (set->flags & FeatureSetComplemented); }

// The members of a set in bit order.
std::vector<std::uint32_t> members_of(const FeatureSet* set)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t bit = 0; set && bit < set->BitCapacity(); ++bit)
        if (set->HasBit(bit))
            out.push_back(bit);
    return out;
}

// What a row holds for a member: NoValueId at a slot position stands for
// "this slot is unset", which the keys spell with the slot's class id (the
// row's category taken from position 1); SpecialId1 when there is no such slot.
std::uint32_t row_value(const FeatureSetTable& table, int position, std::uint32_t id)
{
    if (id != NoValueId || position < LabelFirstSlot)
        return id;
    const FeatureSet* categories =
        table.positionCount > LabelCategoryField ? table.sets[LabelCategoryField] : nullptr;
    const std::vector<std::uint32_t> first = members_of(categories);
    const CAT* category = first.empty() ? nullptr : GetCategoryById(first.front());
    if (!category)
        return SpecialId1;
    const TermCell* slot = category->slots().head;
    for (int k = LabelFirstSlot; slot && k < position; ++k)
        slot = slot->next;
    return slot && slot->value ? static_cast<std::uint32_t>(slot->value->number + 1) : SpecialId1;
}

// Writes the chosen positions' values: each in turn gets `extra` + its count
// values, the first position changing fastest.
void fill_positions(const FeatureSetTable& table, CombinationRows& rows, bool wantComplemented)
{
    rows.step = 1;
    for (int i = 0; i < table.positionCount; ++i) {
        const FeatureSet* set = table.sets[i];
        if (!set || !table.counts || table.counts[i] == 0 || complemented(set) != wantComplemented)
            continue;
        const std::vector<std::uint32_t> values = members_of(set);
        const std::uint64_t n = values.size() + (wantComplemented ? 1 : 0);
        rows.block = rows.step * n;
        std::uint64_t m = 0;
        if (wantComplemented)
            rows.WriteColumn(i, m++ * rows.step, NoValueId);
        for (std::uint32_t id : values)
            rows.WriteColumn(i, m++ * rows.step, row_value(table, i, id));
        rows.step = rows.block;
    }
}

// Counts the complemented positions a complement row names a value at.
int named_values(const FeatureSetTable& table, const std::uint32_t* row)
{
    int named = 0;
    for (int i = 0; i < table.positionCount; ++i)
        if (complemented(table.sets[i]) && table.counts && table.counts[i] != 0 && row[i] != NoValueId)
            ++named;
    return named;
}

// The hits of one label row, looked up as the word index lookups do.
HitSetChunk* row_hits(std::uint32_t* row, int width, std::uint32_t& count, std::uint32_t& total,
                      PostingTotals* totals, bool* direct)
{
    row[width - 1] = 0;
    // One byte per id and the terminating 0.
    std::vector<char> key(static_cast<std::size_t>(width) + 1, '\0');
    TreeNode::EncodeLabel(row, key.data(), 511, true);
    count = total = 0;
    if (!key[0]) // a value no label code holds: no label has it
        return nullptr;
    return LookupWordIndexHits(key.data(), count, total, LookupMask, totals, direct);
}

} // namespace

void CombinationRows::Reset(std::uint64_t count, int positions)
{
    // Rows are at least a function, a category and a flag word long, so that
    // the key encoder reads only ids the row holds.
    width = std::max(positions, LabelFirstSlot) + 1;
    rows = count;
    step = block = 1;
    ids.assign(static_cast<std::size_t>(count * static_cast<std::uint64_t>(width)), NoValueId);
    for (std::uint64_t r = 0; r < count; ++r)
        Row(r)[width - 1] = 0;
}

void CombinationRows::WriteColumn(int position, std::uint64_t first, std::uint32_t id)
{
    if (position < 0 || position >= width - 1 || block == 0)
        return;
    for (std::uint64_t k = 0; k * block < rows; ++k)
        for (std::uint64_t j = 0; j < step; ++j) {
            const std::uint64_t r = first + k * block + j;
            if (r < rows)
                Row(r)[position] = id;
        }
}

void FillCombinationRows(const FeatureSetTable& table, CombinationRows& rows)
{
    fill_positions(table, rows, false);
}

void FillCombinationRowsWithPrefix(const FeatureSetTable& table, const std::uint32_t* prefix,
                                   CombinationRows& rows)
{
    for (std::uint64_t r = 0; r < rows.rows; ++r)
        std::copy(prefix, prefix + rows.width, rows.Row(r));
    fill_positions(table, rows, true);
}

HitSetChunk* CountFeatureCombinationHits(const FeatureSetTable& table, std::uint32_t& count,
                                         std::uint32_t& total, PostingTotals* totals)
{
    count = total = 0;
    if (table.positionCount <= 0 || !table.sets || !table.counts)
        return nullptr;
    std::uint64_t factor = 1;
    const std::uint64_t plain = table.CountCombinations(factor);
    CombinationRows rows, complements;
    rows.Reset(plain, table.positionCount);
    FillCombinationRows(table, rows);
    if (factor > 1)
        complements.Reset(factor, table.positionCount);
    HitSetChunk* result = nullptr;
    for (std::uint64_t r = 0; r < rows.rows; ++r) {
        std::uint32_t c = 0, t = 0;
        bool direct = false;
        HitSetChunk* hits = row_hits(rows.Row(r), rows.width, c, t, totals, &direct);
        if (factor > 1 && hits && c > 0) {
            FillCombinationRowsWithPrefix(table, rows.Row(r), complements);
            PostingTotals* added = totals ? NewPostingTotals() : nullptr;
            PostingTotals* taken = totals ? NewPostingTotals() : nullptr;
            // Rows naming an even number of complemented values are added back
            // first, so that no count falls below what it ends at.
            for (int pass = 0; pass < 2; ++pass)
                for (std::uint64_t k = 1; k < complements.rows && hits; ++k) {
                    if ((named_values(table, complements.Row(k)) & 1) != pass)
                        continue;
                    std::uint32_t kc = 0, kt = 0;
                    bool ignored = false;
                    HitSetChunk* other = row_hits(complements.Row(k), complements.width, kc, kt,
                                                  pass == 0 ? added : taken, &ignored);
                    if (!other || kc == 0) {
                        DeleteHitSet(other);
                        continue;
                    }
                    if (pass == 0) {
                        hits = MergeHitSets(hits, other, c, t, CombineAdd, true);
                    } else {
                        hits = SubtractHitSets(hits, other, c, t, kc, 1);
                        if (hits && c == 0) {
                            DeleteHitSet(hits);
                            hits = nullptr;
                        }
                    }
                }
            // The totals follow the hits: what the added rows found, less what
            // the subtracted rows found.
            if (totals && added && taken)
                for (int j = 0; j < 3; ++j) {
                    const std::uint64_t sum = std::uint64_t{totals->total[j]} + added->total[j];
                    totals->total[j] =
                        static_cast<std::uint32_t>(sum > taken->total[j] ? sum - taken->total[j] : 0);
                }
            FreePostingTotals(added);
            FreePostingTotals(taken);
        }
        AddIntoHitSet(result, count, total, hits, c, t, CombineAdd);
    }
    return result;
}

TermCell* BuildNameList(const FeatureSet* set, bool categories)
{
    if (!set)
        return nullptr;
    const int limit = categories ? CategoryCount : FunctionCount;
    TermCell* list = nullptr;
    TermCell** tail = &list;
    for (std::uint32_t id = 1; id < set->BitCapacity() && id <= static_cast<std::uint32_t>(limit); ++id) {
        if (!set->HasBit(id))
            continue;
        EL* term = categories ? static_cast<EL*>(GetCategoryById(id)) : GetFunctionById(id);
        if (!term)
            continue;
        TermCell* cell = NewTermCell(term);
        if (!cell)
            break;
        cell->flag = complemented(set) ? TermCellNegated : 0;
        *tail = cell;
        tail = &cell->next;
    }
    return list;
}
