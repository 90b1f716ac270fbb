// tag_pattern_search.h: the exact route of node logic through the corpus
// index: each alternative's label pattern counted key by key
// (CountFeatureCombinationHits), alternatives of one category corrected for
// their overlap by inclusion and exclusion, a function-only alternative kept
// from being counted twice with the others; and what the route choice and the
// first-letter keys of words ask of a logic.
#pragma once

#include <cstddef>
#include <cstdint>

struct FeatureSet;
struct HitSetChunk;
struct PatternSegment;
struct PostingTotals;
class WILD_PROP;

// The hits of the labels a label pattern admits. With another pattern (not
// this one) that has a function set, the labels whose function that set
// admits are taken away (the other pattern answers for them). Tag mode and
// its key variant must be set.
HitSetChunk* SearchIndexForLabelPattern(const PatternSegment* head, std::uint32_t& count,
                                        std::uint32_t& total, PostingTotals* totals,
                                        const PatternSegment* other);

// The combination route over the logic's alternatives (a lone leaf is its
// own alternative): a leaf gives its pattern's hits, a group the union of its
// alternatives each corrected for the later ones (unless `noRestriction`,
// which also drops the function-only restriction); hits are added up. A
// negated logic answers every node but those. Two passes (key variants 1
// and 2) with `twoVariants`, else one (variant 0).
HitSetChunk* SearchIndexForTagPattern(WILD_PROP* logic, std::uint32_t& count, std::uint32_t& total,
                                      PostingTotals* totals, bool noRestriction, bool twoVariants);
// The union of a run of alternatives from `first`, each one's hits lowered by
// what later ones also cover (unless `noCorrection`).
HitSetChunk* UnionOfAlternativeHits(const WILD_PROP* first, std::uint32_t& count, std::uint32_t& total,
                                    PostingTotals* totals, const PatternSegment* restriction,
                                    bool noCorrection);
// Lowers (sign 0) or raises (sign 1) the hits by those of the intersection of
// `pattern` with each alternative from `from`, recursing with the sign
// inverted over the later ones: inclusion and exclusion.
void SubtractOverlapCounts(const WILD_PROP* from, HitSetChunk* hits, std::uint32_t& total,
                           PostingTotals* totals, const PatternSegment* restriction,
                           const PatternSegment* pattern, int sign);
// The number of keys the logic's patterns expand to (variant 0): per
// pattern the product of its plain positions' counts and of complemented
// positions' counts + 1; children without a pattern counted as logic.
std::uint64_t CountPatternKeys(const WILD_PROP* logic);
// The first child whose pattern names no category and has a function set.
const WILD_PROP* FindFunctionOnlyAlternative(const WILD_PROP* logic);
// The node has a pattern that admits NoValueId somewhere.
bool PatternAdmitsUndefinedCategory(const WILD_PROP* node);
// A new 512-code set of the symbols a word matching the run from `first`
// can begin with (a negated first node admits anything).
FeatureSet* PossibleFirstSymbols(const WILD_PROP* first);
// The key symbols 64 + k of every letter set k that a matching word can
// begin with, in order, zero-terminated in the buffer (`size` bytes, at
// least 28 for every key); their number through `length`.
void GetInitialLetterKeys(const WILD_PROP* tree, char* buffer, std::size_t size, int& length);
// Groups runs of same-category alternatives, searches in tag mode and
// dissolves the groups again.
HitSetChunk* SearchTagPatternGrouped(WILD_PROP* logic, std::uint32_t& count, std::uint32_t& total,
                                     PostingTotals* totals, bool candidateMode, bool inherit);
// Whether the combination route answers the logic exactly (see the .cpp):
// the route is taken only then.
bool TagPatternRouteIsExact(const WILD_PROP* logic, bool candidateMode);
