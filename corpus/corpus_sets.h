// corpus_sets.h: hit sets related to the corpus as a whole: the set of all
// sentences, the sets of a text, random samples, the per-text index that lets
// counts be added densely, projection onto the starts of larger units and
// expansion back, the compaction passes after in-place edits, and sorting
// hits by a record key.
#pragma once

#include "corpus/hitset.h"

#include <cstdint>
#include <vector>

// ---- Corpus-level sets ----

// The set of all sentences, "corpus.SSI" in the variables folder, read afresh;
// none when the file is missing or damaged.
HitSetChunk* ReadCorpusUniverseSet(std::uint32_t& count);
// The sentences of a unit named by a text code with optional subtext number
// and speaker letter: kind 2 the whole text; kind 3 the subtext of that
// number (the first when none is given) and kind 4 the speaker of that letter
// in it, both from the text information table and its unit-set file. None
// for another kind, a unit that does not exist, or without the table.
HitSetChunk* GetCorpusUnitHits(const char* reference, int kind, std::uint32_t& count);
// A random sample of the given percentage of all sentences drawn with the
// seed: none below 1 percent, every sentence at 100 or more.
HitSetChunk* DrawRandomSample(std::uint32_t& count, int percentage, std::uint32_t seed);
// For each position one random number r below 32700 (drawing again from
// 32700 on); kept with count 1 when r / 327 is below the percentage. The
// input is kept.
HitSetChunk* SampleHitSetPercent(HitSetChunk* set, int percentage, std::uint32_t& count);

// ---- Dense accumulation ----

// Per text number, where sentence 1 of the text stands in a set (chunk none
// when the set lacks it).
struct HitTextIndex {
    std::vector<HitCursor> texts;
    // Positions the target lacked, gathered by the dense merge of index
    // postings and united with its result at the end.
    HitSetChunk* missed = nullptr;
    std::uint32_t missedCount = 0;
    std::uint32_t missedTotal = 0;
};
// The index of a set that holds the sentences of every text consecutively.
HitTextIndex* BuildHitSetTextIndex(HitSetChunk* set);
// Frees the index (and any missed positions it still holds).
void FreeHitTextIndex(HitTextIndex* index);
// Adds the counts of `set` into `target` (every sentence of every text with
// zeroed counts) and its chunk totals, located through the text index; the
// set is consumed. Positions the target lacks (a gap in the set of all
// sentences) are handed back as a set of their own, with `missedCount`.
HitSetChunk* AccumulateByTextIndex(HitSetChunk* target, HitSetChunk* set, const HitTextIndex* index,
                                   std::uint32_t& missedCount);

// ---- Projection and expansion ----

// Each position becomes the unit start at or below it; entries reaching the
// same start are gathered on the first (count summed), the others get count
// 0, so that CompactHitSet leaves one entry per start. Positions below every
// start belong to no unit and get count 0.
void MapHitsToUnitStarts(HitSetChunk* set, HitSetChunk* unitStarts);
// For each hit that is a unit start, every member from the hit up to the
// next start, count 1; other hits are dropped. `hits` is consumed.
HitSetChunk* ExpandHitsToUnitRanges(HitSetChunk* hits, std::uint32_t& count, HitSetChunk* unitStarts,
                                    HitSetChunk* members);

// ---- Compaction ----

// Removes every entry of count 0, moving later entries forward, recomputes
// the totals and frees the chunks left empty at the end; answers the entries
// left. A set left without entries is one empty chunk.
std::uint32_t CompactHitSet(HitSetChunk* set);
// Moves entries forward so that every chunk but the last is full; emptied
// chunks are freed.
void RepackHitSet(HitSetChunk* set);
// Removes count-0 entries within each chunk; chunks may be left empty.
void RemoveZeroHitEntries(HitSetChunk* set);

// ---- Passes over hits ----

// The hit next to the one at `index` of `chunk` (in the direction of `step`,
// +1 or -1, across chunks; the current hit itself first) that lies in a text
// with recordings, has a recording name, and whose name differs from the
// current hit's (first RecordingNameKept characters, ignoring case) or whose
// text is not the one being played. Its chunk, with `index` set to it; none
// past either end or for a step of 0.
HitSetChunk* FindNextHitWithOtherSoundName(HitSetChunk* chunk, std::int32_t& index, int step);
inline constexpr std::size_t RecordingNameKept = 8;

// ---- Sorting ----

// Sorts the positions of the set by the keys the function gives them (equal
// keys in no settled order); each count travels with its position. The set
// then no longer ascends: it is a list of rows, not a set to combine.
void SortHitPositions(HitSetChunk* set, bool (*less)(SentencePosition a, SentencePosition b, void* context),
                      void* context);
