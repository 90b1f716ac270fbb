// position_sets.h: the per-position sets of a compiled pattern that the index
// retrieval turns into keys (a table of one set per symbol position, none for
// an open position), and the skip codes and matching options of label patterns.
#pragma once

#include <cstdint>

class WILD_PROP;
struct FeatureSet;
struct PatternSegment;

// Set when the corpus index holds coded word keys (the index reader probes it
// when it opens); the skip codes and the position tables read it.
extern bool CodedWordKeys;

// One set per position of a pattern; a null entry is an open position. The
// counts are made later, by the combination counting of the index retrieval.
struct FeatureSetTable {
    FeatureSet** sets = nullptr; // owned array of owned sets
    int* counts = nullptr;       // owned, or none until counted
    int positionCount = 0;
    int remaining = 0;

    // Frees every set and the arrays; the table is empty afterwards.
    void Clear();
    // Makes `counts`: each position's member count (0 for an open one), and
    // `remaining` the number of positions with a set.
    void ComputeCounts();
    // Position 0's set replaced by the given one (counts follow when made).
    void ReplaceSet(FeatureSet* set);
    // The product of the counts of the plain positions; `complementFactor`
    // the product of (count + 1) over the complemented ones (1 for none).
    std::uint64_t CountCombinations(std::uint64_t& complementFactor) const;
    // Clears and frees the table (none does nothing).
    static void Delete(FeatureSetTable* table);
};

// The table of the pattern's positions from the head: a wildcard position
// gives its letter classes (lexical mode) or a copy of its set (tag mode), a
// literal code a set holding its key class; a star ends the walk and is
// handed back in `stop` (none when the pattern has no star). In tag mode
// variant 1 (without coded keys) keeps position 0 and two open positions;
// variant 2 adds the skip code to position 0.
FeatureSetTable* BuildPositionSetTable(const PatternSegment* head, const PatternSegment** stop);
// The same from the last segment backwards (each segment's literal codes from
// the last, then its wildcard part).
FeatureSetTable* BuildReversePositionSetTable(const PatternSegment* head, const PatternSegment** stop);

// The skip code of position 0: the function "CJ" (or, with coded keys, the
// codes 64 to 95 mirroring 0 to 31); the set is made when missing.
void AddSkipCode(FeatureSet** slot, bool clearLow);
void RemoveSkipCode(FeatureSet* set);
// Sets the matching options of a label pattern's function position.
void SetPatternMatchOptions(PatternSegment* head, bool skip, std::uint32_t otherOptions);
// Every pattern of the tree, with the option word a | b (bit 4: skip).
void SetWildTreeMatchOptions(WILD_PROP* tree, std::uint32_t a, std::uint32_t b);
