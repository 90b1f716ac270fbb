// combination_counts.h: counting a position-set table through the nodal word
// index label by label. Every combination of the plain positions' members is
// written out as a whole label, encoded as a key and looked up; complemented
// positions are taken away by inclusion and exclusion over the values they
// name. This is the exact route for node logic whose labels expand to few keys.
#pragma once

#include <cstdint>
#include <vector>

struct FeatureSet;
struct FeatureSetTable;
struct HitSetChunk;
struct PostingTotals;
struct TermCell;

// The rows of one count: `rows` labels of `width` ids each (the last id of a
// row is its terminating 0), every id NoValueId until written.
struct CombinationRows {
    std::vector<std::uint32_t> ids;
    int width = 0;          // ids per row, the terminating 0 included
    std::uint64_t rows = 0; // R
    std::uint64_t step = 1; // consecutive rows sharing the value being written
    std::uint64_t block = 1;

    // `count` rows for a table of `positions` positions, every id unset.
    void Reset(std::uint64_t count, int positions);
    std::uint32_t* Row(std::uint64_t r) { return ids.data() + r * static_cast<std::uint64_t>(width); }
    // Writes the id at the position into rows first + k * block + j for
    // k = 0, 1, ... while k * block < rows and j from 0 to step - 1.
    void WriteColumn(int position, std::uint64_t first, std::uint32_t id);
};

// The label rows of the table's plain positions: the first such position
// changes fastest from row to row. The rows must number the product of the
// plain positions' counts.
void FillCombinationRows(const FeatureSetTable& table, CombinationRows& rows);
// Each row a copy of the prefix, then the complemented positions written with
// count + 1 values each: first NoValueId (any value), then the members.
void FillCombinationRowsWithPrefix(const FeatureSetTable& table, const std::uint32_t* prefix,
                                   CombinationRows& rows);

// The hits of every label the table admits, one key per combination looked
// up in the nodal word index with the current material mask (LookupMask). The
// table's counts must be made. Counts and totals start at 0; totals, when
// given, gain what the lookups found.
HitSetChunk* CountFeatureCombinationHits(const FeatureSetTable& table, std::uint32_t& count,
                                         std::uint32_t& total, PostingTotals* totals);

// A new term-cell list of the terms whose ids are members of the set, in id
// order: categories when `categories` is set, else functions; ids naming no
// term are skipped. Every cell is flagged negated (4) when the set is
// complemented, else 0. None for none or an empty set.
TermCell* BuildNameList(const FeatureSet* set, bool categories);
