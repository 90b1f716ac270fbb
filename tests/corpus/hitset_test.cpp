// Hit-set chunks: lookups, insertion and removal across chunks, equality,
// cutting and joining chains, marks and cursors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "corpus/hitset.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// Builds n neighbouring entries that share one count: consecutive(5, 3) gives {5:1, 6:1, 7:1}, and
// n = 0 gives an empty list. The result ascends without gaps, so a test can name an entry by its
// position, entry i lying at first + i.
Entries consecutive(std::uint32_t first, std::uint32_t n, std::uint32_t count = 1)
{
    Entries entries;
    for (std::uint32_t i = 0; i < n; ++i)
        entries.emplace_back(first + i, count);
    return entries;
}

// {1..64} in one chunk and {100, 200} in a second.
HitSetChunk* two_chunk_set()
{
    // Sixty-four entries fill the first chunk exactly, so 100 has to open the second one. The gap
    // between 64 and 100 gives the lookup and cursor tests a place that lies between two chunks.
    // The caller frees the set.
    Entries entries = consecutive(1, 64);
    entries.emplace_back(100, 1);
    entries.emplace_back(200, 1);
    return MakeSet(entries);
}

} // namespace

// The result is the number of entries below the position, which in a single chunk equals the
// index. For 20 both are 1. The absent 25 gets 2, the place where it would be inserted, and 35
// gets 3, one past the last entry.
TEST(HitSetLookup, FindInOneChunkGivesEntryOrInsertionPlace)
{
    HitSetChunk* set = MakeSet(Entries{{10, 1}, {20, 1}, {30, 1}});
    struct Case {
        std::uint32_t position, index, result;
    } cases[] = {{5, 0, 0}, {10, 0, 0}, {20, 1, 1}, {25, 2, 2}, {30, 2, 2}, {35, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        HitSetChunk* chunk = nullptr;
        // Starting from 99 and a null chunk makes an output that the lookup leaves unwritten show
        // up as a failure.
        std::uint32_t index = 99;
        EXPECT_EQ(FindInHitSet(set, c.position, chunk, index), c.result);
        EXPECT_EQ(chunk, set);
        EXPECT_EQ(index, c.index);
    }
    DeleteHitSet(set);
}

// The result counts entries from the start of the chain, while the index counts within the chunk.
// For 150 the index is 1 and the result 64 + 1 = 65. A position in the gap belongs to the earlier
// chunk: 80 gives the first chunk with index 64, one past its last entry, and not index 0 of the
// second.
TEST(HitSetLookup, FindAcrossChunksSkipsWholeChunks)
{
    HitSetChunk* set = two_chunk_set();
    HitSetChunk* second = set->next;
    struct Case {
        std::uint32_t position;
        HitSetChunk* chunk;
        std::uint32_t index, result;
    } cases[] = {{0, set, 0, 0},       {1, set, 0, 0},       {64, set, 63, 63},    {80, set, 64, 64},
                 {100, second, 0, 64}, {150, second, 1, 65}, {200, second, 1, 65}, {300, second, 2, 66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        HitSetChunk* chunk = nullptr;
        std::uint32_t index = 99;
        EXPECT_EQ(FindInHitSet(set, c.position, chunk, index), c.result);
        EXPECT_EQ(chunk, c.chunk);
        EXPECT_EQ(index, c.index);
    }
    HitSetChunk* chunk;
    std::uint32_t index;
    EXPECT_TRUE(HitSetContains(set, 200, chunk, index));
    EXPECT_FALSE(HitSetContains(set, 150, chunk, index));
    // No set at all is accepted: the result is 0 and the chunk comes back null, so a caller has to
    // test the chunk before using the index.
    EXPECT_EQ(FindInHitSet(nullptr, 5, chunk, index), 0u);
    EXPECT_EQ(chunk, nullptr);
    DeleteHitSet(set);
}

TEST(HitSetLookup, ContainsOnEmptyFirstChunkIsFalseAtIndexZero)
{
    HitSetChunk* set = NewHitSet();
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 7;
    EXPECT_FALSE(HitSetContains(set, 3, chunk, index));
    EXPECT_EQ(chunk, set);
    EXPECT_EQ(index, 0u);
    DeleteHitSet(set);
}

TEST(HitSetLookup, EntryAndOccurrenceLookups)
{
    // {10:2, 20:1} | {30:3}
    HitSetChunk* set = MakeSet(Entries{{10, 2}, {20, 1}, {30, 3}}, 2);
    // The argument goes in as an entry number within the whole set and comes back as an index
    // within the chunk found. Entry 2 is the third one, 30, which is entry 0 of the second chunk.
    std::uint32_t n = 2;
    EXPECT_EQ(FindChunkOfEntry(set, n), set->next);
    EXPECT_EQ(n, 0u);
    // The set has three entries, so number 5 is past the end. The lookup then falls back to the
    // first chunk and index 0 instead of returning null.
    n = 5;
    EXPECT_EQ(FindChunkOfEntry(set, n), set);
    EXPECT_EQ(n, 0u);

    // Here hits are numbered by occurrence, an entry of count c taking c numbers: 10 has 0 and 1,
    // 20 has 2, and 30 has 3 to 5. Number 4 is therefore the second hit of 30, with rest 1. Past
    // the six hits the answer is the first entry with the surplus as rest, so 9 leaves 9 - 6 = 3.
    struct Occurrence {
        std::uint32_t n;
        HitSetChunk* chunk;
        std::uint32_t index, rest;
    } occurrences[] = {{0, set, 0, 0},       {1, set, 0, 1}, {2, set, 1, 0},
                       {4, set->next, 0, 1}, {6, set, 0, 0}, {9, set, 0, 3}};
    for (const Occurrence& o : occurrences) {
        SCOPED_TRACE(o.n);
        std::uint32_t at = o.n, rest = 99;
        EXPECT_EQ(LocateHitByOccurrence(set, at, rest), o.chunk);
        EXPECT_EQ(at, o.index);
        EXPECT_EQ(rest, o.rest);
    }

    // For an entry that is present, the result is the number of its first occurrence: 30 comes
    // after 2 + 1 hits and gives 3. For an absent position it is the last occurrence before it, so
    // 40 gives 5 and 25 gives 2, or 0 if none precedes. Both 5 and 10 give 0, and the count tells
    // them apart.
    struct Index {
        std::uint32_t position, result, count;
    } indexes[] = {{5, 0, 0}, {10, 0, 2}, {15, 1, 0}, {20, 2, 1}, {25, 2, 0}, {30, 3, 3}, {40, 5, 0}};
    for (const Index& i : indexes) {
        SCOPED_TRACE(i.position);
        std::uint32_t count = 99;
        EXPECT_EQ(FindHitOccurrenceIndex(set, i.position, count), i.result);
        EXPECT_EQ(count, i.count);
    }
    DeleteHitSet(set);
}

// The chunks are {1:2, 2:3} and {9:4}. Counting adds up the entries' own counts, 5 + 4 = 9, and
// writes each chunk's sum back, so the wrong 77 neither reaches the total nor survives the call.
TEST(HitSetLookup, CountRecomputesChunkTotals)
{
    HitSetChunk* set = MakeSet(Entries{{1, 2}, {2, 3}, {9, 4}}, 2);
    set->total = 77; // stale
    std::uint32_t total = 0;
    EXPECT_EQ(CountHitSet(set, total), 3u);
    EXPECT_EQ(total, 9u);
    EXPECT_EQ(set->total, 5u);
    // The sum covers the entries before index 1: the count 2 of the first entry, without the 3 of
    // the second.
    EXPECT_EQ(SumHitCounts(set, 1), 2u);
    DeleteHitSet(set);
}

// Equality compares positions and counts, not chunks. The same two entries in one chunk or in two
// are equal, while {1:1} and {1:2} differ although their positions agree.
TEST(HitSetEquality, IndependentOfChunkLayout)
{
    HitSetChunk* one = MakeSet(Entries{{1, 1}, {2, 1}});
    HitSetChunk* two = MakeSet(Entries{{1, 1}, {2, 1}}, 1);
    HitSetChunk* other = MakeSet(Entries{{1, 1}});
    HitSetChunk* heavier = MakeSet(Entries{{1, 2}});
    EXPECT_EQ(ChunkCount(two), 2u);
    EXPECT_TRUE(HitSetsEqual(one, two));
    EXPECT_FALSE(HitSetsEqual(other, heavier));
    EXPECT_FALSE(HitSetsEqual(one, other));

    // The three empty forms are all equal.
    HitSetChunk zero{};
    HitSetChunk* fresh = NewHitSet();
    EXPECT_TRUE(HitSetsEqual(nullptr, &zero));
    EXPECT_TRUE(HitSetsEqual(&zero, fresh));
    EXPECT_FALSE(HitSetsEqual(fresh, one));
    // The zeroed record is left out of this list because it lives on the stack and was given no
    // arrays.
    for (HitSetChunk* set : {one, two, other, heavier, fresh})
        DeleteHitSet(set);
}

// 130 entries need chunks of 64, 64 and 2, and a capacity of 129 needs three chunks as well, the
// last for a single entry.
TEST(HitSetCreation, ConsecutiveCapacityAndCopy)
{
    HitSetChunk record{};
    HitSetChunk* set = &record;
    InitConsecutiveHitSet(set, 5, 130);
    ExpectWellFormed(set);
    EXPECT_EQ(ChunkCount(set), 3u);
    EXPECT_EQ(set->next->next->used, 2u);
    EXPECT_EQ(set->next->total, 64u);
    EXPECT_EQ(ToEntries(set), consecutive(5, 130));

    HitSetChunk* copy = CopyHitSet(nullptr, set);
    EXPECT_TRUE(HitSetsEqual(copy, set));
    ExpectWellFormed(copy);
    copy->counts[0] = 9; // a deep copy
    EXPECT_EQ(set->counts[0], 1u);
    DeleteHitSet(copy);
    // The first chunk is a local record, so the set is taken down in two steps: first the chunks
    // after it, then what the record itself holds. DeleteHitSet is for sets whose first record was
    // allocated too.
    DeleteHitSetTail(set);
    DestroyHitSetChunk(set);

    HitSetChunk* sized = NewHitSet();
    // InitHitSetCapacity takes its record as raw memory, so what NewHitSet put there has to be
    // released first or it would leak.
    DestroyHitSetChunk(sized);
    InitHitSetCapacity(sized, 129);
    EXPECT_EQ(ChunkCount(sized), 3u);
    DeleteHitSet(sized);
}

// The creation functions that take a caller's record read none of its
// fields: a record full of leftover bytes (as a fresh allocation holds) ends
// up a sound set whose arrays lie in blocks of their own, never past the
// record (the sanitizer build sees a write past it).
TEST(HitSetCreation, CallersRecordsAreTakenAsRawMemory)
{
    // At 40 entries a chunk the source is a chain of 40, 40 and 20. CopyHitSet therefore has to
    // follow links, while CopyHitSetChunk with a limit of 10 takes just the front of the first
    // chunk.
    HitSetChunk* source = MakeSet(consecutive(7, 100), 40);
    struct Case {
        const char* name;
        void (*make)(HitSetChunk* record, HitSetChunk* source);
        Entries want;
    };
    const Case cases[] = {
        {"InitHitSetChunk", [](HitSetChunk* r, HitSetChunk*) { InitHitSetChunk(r); }, {}},
        {"InitHitSetCapacity", [](HitSetChunk* r, HitSetChunk*) { InitHitSetCapacity(r, 200); }, {}},
        {"InitConsecutiveHitSet", [](HitSetChunk* r, HitSetChunk*) { InitConsecutiveHitSet(r, 3, 70); },
         consecutive(3, 70)},
        {"CopyHitSetChunk", [](HitSetChunk* r, HitSetChunk* s) { CopyHitSetChunk(r, s, 10); },
         consecutive(7, 10)},
        {"CopyHitSet", [](HitSetChunk* r, HitSetChunk* s) { CopyHitSet(r, s); }, consecutive(7, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* record = static_cast<HitSetChunk*>(std::malloc(sizeof(HitSetChunk)));
        // The fill makes each pointer and counter in the record non-zero nonsense, so a creation
        // function that tested or freed an old field would act on garbage. Zeroed memory would
        // hide that.
        std::memset(record, 0xA5, sizeof *record);
        c.make(record, source);
        // This function fills a single chunk, so the test sets the links itself. Without that, the
        // walks below could follow leftover bytes as a next pointer.
        if (std::string(c.name) == "CopyHitSetChunk") {
            record->next = nullptr;
            record->prev = nullptr;
        }
        ExpectWellFormed(record, true);
        EXPECT_EQ(ToEntries(record), c.want);
        // The set works on: entries appended to it (enough for a lookup
        // index), lookups along it.
        const std::uint32_t end = c.want.empty() ? 1000 : c.want.back().first + 1000;
        for (std::uint32_t i = 0; i < 2000; ++i)
            AppendToHitSet(record, end + 2 * i, 1);
        ExpectWellFormed(record, true);
        HitSetChunk* chunk;
        std::uint32_t index;
        for (std::uint32_t i : {0u, 999u, 1999u}) {
            EXPECT_TRUE(HitSetContains(record, end + 2 * i, chunk, index)) << i;
            EXPECT_FALSE(HitSetContains(record, end + 2 * i + 1, chunk, index)) << i;
        }
        // The order matters: the tail is reached through the record, the record's own arrays go
        // next, and the record goes last, with free because it came from malloc.
        DeleteHitSetTail(record);
        DestroyHitSetChunk(record);
        std::free(record);
    }
    DeleteHitSet(source);
}

// The chunk holds 10, 20, ... 640, and 405 belongs at index 40, between 400 and 410. The full
// chunk is cut at 32, so the new entry lands in the second half at 40 - 32 = 8, and both the
// returned chunk and the index name that place. The second half's total is 32 old hits plus the
// new count of 2, 34.
TEST(HitSetEdits, InsertIntoFullChunkSplitsAtHalf)
{
    Entries entries;
    for (std::uint32_t i = 0; i < 64; ++i)
        entries.emplace_back(10 * (i + 1), 1);
    HitSetChunk* set = MakeSet(entries);
    std::uint32_t index = 40;
    HitSetChunk* into = InsertHitSetEntry(set, index, 405, 2);
    ASSERT_EQ(into, set->next);
    EXPECT_EQ(index, 8u);
    EXPECT_EQ(set->used, 32u);
    EXPECT_EQ(into->used, 33u);
    EXPECT_EQ(into->positions[0], 330u); // old entry 32
    EXPECT_EQ(into->positions[8], 405u);
    EXPECT_EQ(into->positions[9], 410u);
    EXPECT_EQ(into->total, 34u);
    ExpectWellFormed(set);
    DeleteHitSet(set);
}

// The return value tells a new entry (1) from a count added to the last entry (0). Position 3 gets
// 1 + 2 = 3 hits in one entry. With 4 to 69 that makes 67 entries, so the append goes over into a
// second chunk.
TEST(HitSetEdits, AppendAddsToLastEntryOrAppends)
{
    // A zeroed record counts as an empty set, so the first append has to provide the arrays
    // itself.
    HitSetChunk zero{};
    HitSetChunk* set = &zero;
    EXPECT_EQ(AppendToHitSet(set, 3, 1), 1);
    EXPECT_EQ(AppendToHitSet(set, 3, 2), 0);
    for (std::uint32_t p = 4; p < 70; ++p)
        EXPECT_EQ(AppendToHitSet(set, p, 1), 1);
    EXPECT_EQ(ChunkCount(set), 2u);
    EXPECT_EQ(set->counts[0], 3u);
    ExpectWellFormed(set);
    DeleteHitSetTail(set);
    DestroyHitSetChunk(set);
}

TEST(HitSetEdits, ToggleTwiceRestoresAndEmptyChunkIsUnlinked)
{
    HitSetChunk* set = MakeSet(Entries{{1, 1}, {2, 1}, {5, 1}, {9, 1}}, 2);
    HitSetChunk* original = CopyHitSet(nullptr, set);
    int added = -1;
    // The returned pointer replaces the old one, because a toggle can change which chunk is first,
    // create a set or leave none.
    set = ToggleHitSetMembership(set, 3, added);
    EXPECT_EQ(added, 1);
    set = ToggleHitSetMembership(set, 3, added);
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(HitSetsEqual(set, original));

    // {1, 2} | {5} | {9}: removing 5 unlinks the middle chunk.
    HitSetChunk* chain = MakeSet(Entries{{1, 1}, {2, 1}, {5, 1}, {9, 1}}, 2);
    RemoveHitSetEntry(chain->next, chain, 1); // drop 9 from {5, 9}
    EXPECT_EQ(ChunkCount(chain), 2u);
    // At two entries a chunk the chain began as {1, 2} | {5, 9}. With 9 gone, 5 is alone in the
    // last chunk, so taking it out empties that chunk, which leaves the chain and brings the count
    // from 2 to 1.
    chain = ToggleHitSetMembership(chain, 5, added);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(ChunkCount(chain), 1u);
    EXPECT_EQ(chain->next, nullptr);

    // Removing the last entry of a set leaves no set.
    HitSetChunk* single = MakeSet(Entries{{4, 1}});
    single = ToggleHitSetMembership(single, 4, added);
    EXPECT_EQ(single, nullptr);
    // A null set is a valid start: the toggle finds nothing, so it adds 6 and returns a new set.
    single = ToggleHitSetMembership(single, 6, added);
    EXPECT_EQ(ToEntries(single), (Entries{{6, 1}}));

    int changed = -1;
    // The last argument reports whether the set was altered, not whether the position is in it.
    // Asking for 6 when it is there gives 0, adding 2 gives 1, and removing the absent 7 gives 0.
    single = SetHitSetMembership(single, 6, true, changed);
    EXPECT_EQ(changed, 0);
    single = SetHitSetMembership(single, 2, true, changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(ToEntries(single), (Entries{{2, 1}, {6, 1}}));
    single = SetHitSetMembership(single, 7, false, changed);
    EXPECT_EQ(changed, 0);

    for (HitSetChunk* s : {set, original, chain, single})
        DeleteHitSet(s);
}

// The offsets move along with their entries. Inserting 3 between 1 and 5 shifts 200 from slot 1 to
// slot 2, and the new slot gets -1 for unknown instead of a neighbour's value.
TEST(HitSetEdits, InsertKeepsOffsetsUnknown)
{
    HitSetChunk* set = MakeSet(Entries{{1, 1}, {5, 1}});
    AddOffsetArrays(set);
    set->offsets[0] = 100;
    set->offsets[1] = 200;
    std::uint32_t index = 1;
    InsertHitSetEntry(set, index, 3, 1);
    EXPECT_EQ(set->offsets[0], 100);
    EXPECT_EQ(set->offsets[1], -1);
    EXPECT_EQ(set->offsets[2], 200);
    // The array is there already, so the call reports 0 for nothing added.
    EXPECT_EQ(AddOffsetArray(set), 0);
    OffsetHitSet(set, 1000);
    EXPECT_EQ(ToEntries(set), (Entries{{1001, 1}, {1003, 1}, {1005, 1}}));
    DeleteHitSet(set);
}

TEST(HitSetChains, SplitCutsAtEntryAndJoinMergesWhenRoomy)
{
    // Split inside a chunk: the front part is a copy, the chunk begins the back.
    HitSetChunk* set = MakeSet(Entries{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 3);
    // The chunk and the index go in as the place of the cut and come out as the start of the back
    // part, so the test works on copies and keeps the set pointer.
    HitSetChunk* chunk = set;
    std::uint32_t index = 2;
    HitSetChunk* front = SplitHitSetChunk(set, chunk, index);
    ASSERT_NE(front, set);
    EXPECT_EQ(ToEntries(front), (Entries{{1, 1}, {2, 2}}));
    EXPECT_EQ(front->total, 3u);
    EXPECT_EQ(chunk, set);
    // The back chunk still holds all three entries, and the index of 2 says that its first two now
    // belong to the front part. A caller has to take them out, or 1 and 2 would be in both parts.
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(chunk->prev, nullptr);
    // Drop the stale entries and join the parts back together.
    MoveHitSetEntries(chunk, 0, chunk, 2, 1);
    // Moving the entry down leaves the chunk's own figures alone, so they are set by hand: one
    // entry left, 3, with a count of 3.
    chunk->used = 1;
    chunk->total = 3;
    // Read before the join, since a merge frees the chunk that holds this link.
    HitSetChunk* after = chunk->next;
    EXPECT_EQ(JoinHitSetChunks(front, chunk), after); // merged: the back chunk is freed
    EXPECT_EQ(ToEntries(front), (Entries{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    ExpectWellFormed(front);
    DeleteHitSet(front);

    // At the end of a chunk: the back part starts at the successor.
    set = MakeSet(Entries{{1, 1}, {2, 1}, {3, 1}}, 2);
    chunk = set;
    index = 2;
    // Saved before the split, which cuts the link from the first chunk to this one.
    HitSetChunk* second = set->next;
    EXPECT_EQ(SplitHitSetChunk(set, chunk, index), set);
    EXPECT_EQ(chunk, second);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(set->next, nullptr);
    // At index 0 of the first chunk: no front part.
    std::uint32_t zero = 0;
    EXPECT_EQ(SplitHitSetChunk(second, second, zero), nullptr);
    // Two full chunks are linked, not merged.
    HitSetChunk* full = MakeSet(consecutive(1, 64));
    HitSetChunk* more = MakeSet(consecutive(100, 1));
    // Null here means that the second chunk was linked as it stands, so its pointer remains valid.
    // In the merge above, the result was the chunk following the freed one.
    EXPECT_EQ(JoinHitSetChunks(full, more), nullptr);
    EXPECT_EQ(full->next, more);
    EXPECT_EQ(more->prev, full);
    // This frees both linked sets. The two halves of the split are separate chains by now and are
    // freed one by one.
    DeleteHitSet(full);
    DeleteHitSet(set);
    DeleteHitSet(second);
}

// The chain is {1, 2, 3} | {4, 5, 6} | {7, 8, 9} | {10}. Deleting up to the third chunk frees the
// first two and clears the kept chunk's back link, which would otherwise point at freed memory.
// From then on the kept chunk is the head of the set.
TEST(HitSetChains, DeleteKeepsNamedChunkAndFollowers)
{
    HitSetChunk* set = MakeSet(consecutive(1, 10), 3);
    HitSetChunk* kept = set->next->next;
    DeleteHitSet(set, kept);
    EXPECT_EQ(kept->prev, nullptr);
    EXPECT_EQ(ToEntries(kept), (Entries{{7, 1}, {8, 1}, {9, 1}, {10, 1}}));
    DeleteHitSet(kept, kept); // naming the first chunk frees nothing
    EXPECT_EQ(kept->used, 3u);
    DeleteHitSet(kept);
}

// The 150 entries give chunks of 64, 64 and 22, so the marks include the very last entry, 21 of
// the third chunk. The second chunk has none and must be passed over in both directions.
TEST(HitSetMarks, NextAndPreviousVisitMarkedEntriesInOrder)
{
    HitSetChunk* set = MakeSet(consecutive(1, 150));
    HitSetChunk* second = set->next;
    HitSetChunk* third = second->next;
    MarkHitSetEntry(set, 3);
    MarkHitSetEntry(set, 9);
    MarkHitSetEntry(third, 0);
    MarkHitSetEntry(third, 21);

    std::vector<std::pair<HitSetChunk*, std::int32_t>> forward;
    std::int32_t cursor = 0;
    // The cursor is both the place to start from and the place found. It has to move on by one
    // before the next search, or the same entry would be found again.
    for (HitSetChunk* chunk = NextMarkedHit(set, cursor); chunk;
         ++cursor, chunk = NextMarkedHit(chunk, cursor))
        forward.emplace_back(chunk, cursor);
    std::vector<std::pair<HitSetChunk*, std::int32_t>> expected{{set, 3}, {set, 9}, {third, 0}, {third, 21}};
    EXPECT_EQ(forward, expected);

    // Backwards: a cursor below 0 goes on in the chunk before, from its last bit.
    std::vector<std::pair<HitSetChunk*, std::int32_t>> backward;
    // The start lies past the third chunk's 22 entries, so the search also has to come down over
    // bits that no entry uses.
    cursor = 63;
    for (HitSetChunk* chunk = PreviousMarkedHit(third, cursor); chunk;
         --cursor, chunk = PreviousMarkedHit(chunk, cursor))
        backward.emplace_back(chunk, cursor);
    std::vector<std::pair<HitSetChunk*, std::int32_t>> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(backward, reversed);

    ClearHitSetMarks(set);
    cursor = 0;
    // A search from the first chunk runs on through the chain, so null shows that no chunk has a
    // mark left.
    EXPECT_EQ(NextMarkedHit(set, cursor), nullptr);
    DeleteHitSet(set);
}

// Without the flag the cursor rests on the first entry at or after the position, or on the last
// entry if there is none. With it, the cursor rests on the last entry at or before. In the gap, 80
// gives 100 in one case and 64 in the other, while 999 gives 200 in both.
TEST(HitSetCursors, SeekRestsOnEntryOrNextOrLast)
{
    HitSetChunk* set = two_chunk_set();
    HitSetChunk* second = set->next;
    struct Case {
        std::uint32_t position;
        bool before;
        HitSetChunk* chunk;
        std::uint32_t index;
    } cases[] = {
        {0, false, set, 0},      {50, false, set, 49},    {80, false, second, 0},
        {150, false, second, 1}, {999, false, second, 1}, {80, true, set, 63},
        {100, true, second, 0},  {150, true, second, 0},  {999, true, second, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " before " << c.before);
        HitCursor cursor;
        EXPECT_EQ(SeekHitCursorAtOrBefore(set, c.position, c.before, cursor), c.chunk);
        EXPECT_EQ(cursor.chunk, c.chunk);
        EXPECT_EQ(cursor.index, c.index);
    }
    HitSetChunk* late = MakeSet(Entries{{10, 1}});
    HitCursor cursor;
    // Nothing lies at or before 5, and a seek that must not go past the position cannot settle for
    // 10, so it returns null.
    EXPECT_EQ(SeekHitCursorAtOrBefore(late, 5, true, cursor), nullptr);
    cursor = HitCursor{second, 0};
    StepHitCursorBack(cursor);
    EXPECT_EQ(cursor.chunk, set);
    EXPECT_EQ(cursor.index, 63u);
    // The step goes back by a whole chunk, to the last entry of the one before, whatever the index
    // is. From index 63 of the first chunk it therefore ends with no chunk.
    StepHitCursorBack(cursor);
    EXPECT_EQ(cursor.chunk, nullptr);
    DeleteHitSet(late);
    DeleteHitSet(set);
}

TEST(HitSetCursors, DropWalksRoundAndFreesSpentChunks)
{
    // {1:2, 2:1} | {3:1}: start on 2, drop 2, 3, then wrap to 1.
    HitSetChunk* set = MakeSet(Entries{{1, 2}, {2, 1}, {3, 1}}, 2);
    // The caller keeps these two figures for the whole set, three entries and 2 + 1 + 1 = 4 hits,
    // and each drop lowers them by one entry and by that entry's count.
    std::uint32_t remaining = 3, total = 4;
    HitCursor cursor{set, 1};
    EXPECT_EQ(DropHitAtCursor(set, remaining, total, cursor), 0);
    EXPECT_EQ(cursor.chunk, set->next);
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(DropHitAtCursor(set, remaining, total, cursor), 0);
    // The second chunk's total fell to 0: it was freed on leaving; back to the start.
    EXPECT_EQ(ChunkCount(set), 1u);
    EXPECT_EQ(cursor.chunk, set);
    EXPECT_EQ(cursor.index, 0u);
    EXPECT_EQ(remaining, 1u);
    // The last entry takes its 2 hits with it. The 1 tells the caller that nothing is left to step
    // to, but the first chunk still exists and has to be deleted.
    EXPECT_EQ(DropHitAtCursor(set, remaining, total, cursor), 1);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(total, 0u);
    DeleteHitSet(set);
}

namespace {

// The place of a position as the plain walk along the chain finds it: the
// last chunk holding an entry whose first position is at or below it, and
// the index within it; the first chunk and 0 before every entry.
struct Place {
    HitSetChunk* chunk;
    std::uint32_t index;
    std::uint32_t global;
};

// The reference answer for the lookups, found by plain steps so that it shares nothing with the
// code under test. In {1..64} | {100, 200}, 80 stops before the second chunk and gives index 64
// and global 64, while 150 gives index 1 there and global 65.
Place walk_to(HitSetChunk* set, SentencePosition p)
{
    Place place{set, 0, 0};
    std::uint32_t before = 0;
    for (HitSetChunk* c = set; c; before += c->used, c = c->next) {
        // An emptied chunk keeps old values in its positions, so its first one must not be
        // compared. Its count of 0 leaves the running number as it is.
        if (c->used == 0)
            continue;
        // Chunks ascend along the chain, so no later one can hold the position either.
        if (p < c->positions[0])
            break;
        std::uint32_t i = 0;
        // The index may end at the number of used entries, meaning a place just behind the chunk's
        // last entry.
        while (i < c->used && c->positions[i] < p)
            ++i;
        place = {c, i, before + i};
    }
    return place;
}

// A number beyond the end gives the last chunk, so the result is never null for a set that exists,
// however short earlier changes have left the chain.
HitSetChunk* nth_chunk(HitSetChunk* set, std::uint32_t n)
{
    while (set->next && n-- > 0)
        set = set->next;
    return set;
}

} // namespace

// A set long enough for the chunk index, changed in every way a chain can
// change (insertions that split chunks, removals that free them, appends,
// cuts and joins, chunks emptied in place): after each change, lookups from
// the first chunk and from chunks inside the chain agree with a plain walk.
TEST(HitSetLookup, LongChainsAnswerAsAWalkThroughEveryKindOfChange)
{
    // A fixed seed repeats the same changes on each run with the same library, so a failure can be
    // reproduced.
    std::srand(2102);
    Entries entries;
    for (std::uint32_t p = 3; entries.size() < 4000; p += 1 + static_cast<std::uint32_t>(std::rand() % 4))
        entries.emplace_back(p, 1);
    // At 40 entries a chunk the chain starts with 100 chunks that each have 24 places free, so
    // early insertions fit and later ones have to split.
    HitSetChunk* set = MakeSet(entries, 40);
    // An upper bound for the positions, not necessarily one still in the set: a toggle may take
    // the entry out, but none is added above it. The appends depend on that.
    std::uint32_t last = entries.back().first;
    // Captured by reference, since the first chunk and the bound both change between rounds.
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        ExpectWellFormed(set, true);
        for (int probe = 0; probe < 40; ++probe) {
            const SentencePosition p =
                probe == 0 ? 1 : static_cast<SentencePosition>(std::rand() % (last + 20));
            // From the first chunk, and from a chunk inside the chain.
            for (HitSetChunk* from : {set, nth_chunk(set, static_cast<std::uint32_t>(std::rand() % 50))}) {
                // The walk starts from the same chunk as the lookup. From inside the chain, the
                // number counts entries from that chunk on, and a position before it gives that
                // chunk with index 0.
                const Place want = walk_to(from, p);
                HitSetChunk* chunk;
                std::uint32_t index;
                const std::uint32_t global = FindInHitSet(from, p, chunk, index);
                ASSERT_EQ(chunk, want.chunk) << p;
                ASSERT_EQ(index, want.index) << p;
                ASSERT_EQ(global, want.global) << p;
                // The bound is tested first, because the walk may stop one past the last entry,
                // where the array holds nothing valid.
                const bool present = want.index < want.chunk->used && want.chunk->positions[want.index] == p;
                ASSERT_EQ(HitSetContains(from, p, chunk, index), present) << p;
                ASSERT_EQ(chunk, want.chunk) << p;
                ASSERT_EQ(index, want.index) << p;
            }
        }
    };
    check("made");
    for (int round = 0; round < 300; ++round) {
        // Each kind of change comes up 50 times, always on the chain that the previous kinds left
        // behind, so an emptied chunk is still there when later rounds cut, toggle or seek.
        switch (round % 6) {
            case 0: { // insertions and removals anywhere
                int added;
                for (int i = 0; i < 30; ++i)
                    set = ToggleHitSetMembership(set, static_cast<SentencePosition>(1 + std::rand() % last),
                                                 added);
                check("toggles");
                break;
            }
            case 1: // appends at the end
                // Seventy appends are more than a chunk holds, so each such round opens at least
                // one new chunk at the end.
                for (int i = 0; i < 70; ++i) {
                    last += 1 + static_cast<std::uint32_t>(std::rand() % 3);
                    AppendToHitSet(set, last, 1);
                }
                check("appends");
                break;
            case 2: { // a cut inside a chunk, then the two parts joined again
                HitSetChunk* chunk = nth_chunk(set, 1 + static_cast<std::uint32_t>(std::rand() % 40));
                // A chunk emptied earlier gives index 0. The cut then falls before the chunk, and
                // there is nothing stale to take out.
                std::uint32_t index = chunk->used / 2;
                HitSetChunk* front = SplitHitSetChunk(set, chunk, index);
                // With 41 entries the cut is at 20, and the first entry is removed 20 times,
                // leaving 21. At least half stay, so the chunk is not emptied and freed under the
                // loop.
                if (index > 0) // the back part's first entries are stale: take them out
                    for (std::uint32_t i = 0; i < index; ++i)
                        RemoveHitSetEntry(chunk, chunk, 0);
                // The join works on the last chunk of the front part, not its first, so the walk
                // has to reach the end.
                HitSetChunk* end = front;
                while (end->next)
                    end = end->next;
                // The chunk may be merged and freed here, so nothing uses it afterwards, and the
                // set goes on from the front part.
                JoinHitSetChunks(end, chunk);
                set = front;
                check("cut and joined");
                break;
            }
            case 3: { // a chunk inside emptied in place, as pruning leaves it
                HitSetChunk* chunk = nth_chunk(set, 2 + static_cast<std::uint32_t>(std::rand() % 30));
                // Only the figures are cleared: the chunk stays linked with its old positions, and
                // lookups have to pass over it.
                chunk->used = 0;
                chunk->total = 0;
                check("emptied");
                break;
            }
            case 4: { // the chunk after the first cut out
                HitSetChunk* second = set->next;
                // The second chunk goes only if another follows it, so this step leaves the chain
                // with at least two chunks.
                if (second && second->next)
                    UnlinkHitSetChunk(second, set);
                check("unlinked");
                break;
            }
            default: { // the cursor seeks agree too
                for (int i = 0; i < 20; ++i) {
                    const SentencePosition p = 1 + static_cast<SentencePosition>(std::rand() % (last + 5));
                    HitCursor cursor;
                    SeekHitCursor(set, p, cursor);
                    Place want = walk_to(set, p);
                    // The walk may give a place behind a chunk's last entry, but a cursor has to
                    // rest on an entry. The expected place therefore moves to the start of the
                    // next chunk that has entries, or back to the last entry if none follows. In
                    // {1..64} | {100, 200}, 80 moves to 100 and 300 goes back to 200.
                    if (want.index >= want.chunk->used) {
                        HitSetChunk* following = want.chunk->next;
                        while (following && following->used == 0)
                            following = following->next;
                        if (following)
                            want = {following, 0, 0};
                        else if (want.chunk->used > 0)
                            want.index = want.chunk->used - 1;
                    }
                    ASSERT_EQ(cursor.chunk, want.chunk) << p;
                    ASSERT_EQ(cursor.index, want.index) << p;
                }
                break;
            }
        }
    }
    DeleteHitSet(set);
}
