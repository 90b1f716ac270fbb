// A block of chunks a copy made keeps, in its head, where each of its places
// started when the copy was made, and a pass through the block
// (PassHitSetBlock) picks its landing place from that. Code writes entries
// in place after the copy (removals, insertions, a chunk's rest moved to its
// front, entries moved between chunks, a chunk emptied) without the block
// knowing, so those starts go stale. These tests make them stale every such
// way, before and during a consuming walk, and check that each pass still
// lands exactly where a walk along the links within the block would, and that
// the skewed algebra still gives the model's answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "hitset_test_support.h"

using namespace hitset_test;

namespace {

// Positions 1, 4, 7, ... (room for two new positions in every gap), 40 to a
// chunk (room for 24 more in every chunk), counts 1 to 3.
Model spaced_model(std::uint32_t chunks)
{
    Model model;
    for (std::uint32_t i = 0; i < chunks * 40; ++i)
        model[3 * i + 1] = 1 + i % 3;
    return model;
}

// A copy of the model's set whose chain begins at the first place of a block
// (the copy's first chunk, a block of its own, is taken off); `model` becomes
// what the chain holds.
HitSetChunk* copy_in_blocks(Model& model, std::uint32_t chunks)
{
    model = spaced_model(chunks);
    HitSetChunk* source = MakeSet(model, 40);
    HitSetChunk* copy = CopyHitSet(nullptr, source);
    DeleteHitSet(source);
    for (std::uint32_t i = 0; i < copy->used; ++i)
        model.erase(copy->positions[i]);
    UnlinkHitSetChunk(copy, copy);
    return copy;
}

// True when `next` is the place after `chunk` in the same block of chunks.
bool next_place(const HitSetChunk* chunk, const HitSetChunk* next)
{
    return chunk->slabSlot != 0 && next->slabSlot == chunk->slabSlot + 1 &&
           reinterpret_cast<const char*>(next) - reinterpret_cast<const char*>(chunk) ==
               static_cast<std::ptrdiff_t>(HitSetPlaceBytes);
}

// Where a pass from the chain's first chunk must land, worked out along the
// links: among the chunks that follow it place after place in its block, the
// last one with entries whose first entry is at or below the position (else
// the first chunk); settled when a later one there has entries.
HitSetChunk* expected_landing(HitSetChunk* set, SentencePosition position, bool& settled)
{
    HitSetChunk* landing = set;
    settled = false;
    for (HitSetChunk* chunk = set; chunk->next && next_place(chunk, chunk->next);) {
        chunk = chunk->next;
        if (chunk->used == 0)
            continue;
        if (HitPositionBelow(position, chunk->positions[0])) {
            settled = true;
            break;
        }
        landing = chunk;
    }
    return landing;
}

// The changes code makes to entries in place without the block knowing; each
// keeps the chain's positions ascending and the model in step. `chunk` is a
// chunk of the chain, `previous` the last chunk with entries before it (or
// none), `following` the first one with entries after it (or none).
enum class Edit {
    RemoveFirst,  // its first entry removed
    RemoveMiddle, // an entry after the first removed
    DropFront,    // its first entries dropped, the rest moved to its front (a walk's TakeRest)
    Empty,        // every entry dropped, the chunk left in the chain
    InsertFirst,  // a new first entry below the old one
    MoveIntoNext, // its last entries moved to the front of the following chunk
    TakeFromNext, // the following chunk's first entries moved to its end
    Refill,       // an emptied chunk given entries again
};
constexpr Edit kEdits[] = {Edit::RemoveFirst, Edit::RemoveMiddle, Edit::DropFront,    Edit::Empty,
                           Edit::InsertFirst, Edit::MoveIntoNext, Edit::TakeFromNext, Edit::Refill};

void drop_front(HitSetChunk* chunk, std::uint32_t n, Model& model)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        model.erase(chunk->positions[i]);
        chunk->total -= chunk->counts[i];
    }
    MoveHitSetEntries(chunk, 0, chunk, n, chunk->used - n);
    chunk->used -= n;
}

std::uint32_t sum_counts(const HitSetChunk* chunk, std::uint32_t from, std::uint32_t n)
{
    std::uint32_t sum = 0;
    for (std::uint32_t i = from; i < from + n; ++i)
        sum += chunk->counts[i];
    return sum;
}

// Moves the last n entries of `from` to the front of `to` (room assumed).
void move_last_to_front(HitSetChunk* from, HitSetChunk* to, std::uint32_t n)
{
    const std::uint32_t moved = sum_counts(from, from->used - n, n);
    MoveHitSetEntries(to, n, to, 0, to->used);
    MoveHitSetEntries(to, 0, from, from->used - n, n);
    to->used += n;
    to->total += moved;
    from->used -= n;
    from->total -= moved;
}

// Moves the first n entries of `from` to the end of `to` (room assumed).
void move_first_to_end(HitSetChunk* from, HitSetChunk* to, std::uint32_t n)
{
    const std::uint32_t moved = sum_counts(from, 0, n);
    MoveHitSetEntries(to, to->used, from, 0, n);
    MoveHitSetEntries(from, 0, from, n, from->used - n);
    to->used += n;
    to->total += moved;
    from->used -= n;
    from->total -= moved;
}

// Applies the edit when it fits the chunk; true when something changed.
bool apply_edit(Edit edit, HitSetChunk* chunk, HitSetChunk* previous, HitSetChunk* following, Model& model,
                std::mt19937& random)
{
    const std::uint32_t used = chunk->used;
    switch (edit) {
        case Edit::RemoveFirst:
            if (used == 0)
                return false;
            drop_front(chunk, 1, model);
            return true;
        case Edit::RemoveMiddle:
            if (used < 2)
                return false;
            {
                const std::uint32_t at = 1 + random() % (used - 1);
                model.erase(chunk->positions[at]);
                chunk->total -= chunk->counts[at];
                MoveHitSetEntries(chunk, at, chunk, at + 1, used - at - 1);
                chunk->used--;
            }
            return true;
        case Edit::DropFront:
            if (used < 2)
                return false;
            drop_front(chunk, 1 + random() % (used - 1), model);
            return true;
        case Edit::Empty:
            if (used == 0)
                return false;
            drop_front(chunk, used, model);
            return true;
        case Edit::InsertFirst: {
            if (used == 0 || used == chunk->capacity)
                return false;
            const SentencePosition first = chunk->positions[0];
            const SentencePosition floor = previous ? previous->positions[previous->used - 1] : 0;
            if (first - floor < 2)
                return false;
            const SentencePosition added = first - 1;
            std::uint32_t index = 0;
            InsertHitSetEntry(chunk, index, added, 5);
            model[added] = 5;
            return true;
        }
        case Edit::MoveIntoNext:
            if (used < 2 || !following || following->used + used > following->capacity)
                return false;
            move_last_to_front(chunk, following, 1 + random() % (used - 1));
            return true;
        case Edit::TakeFromNext:
            if (!following || following->used < 2 || used + following->used > chunk->capacity)
                return false;
            move_first_to_end(following, chunk, 1 + random() % (following->used - 1));
            return true;
        case Edit::Refill: {
            if (used != 0)
                return false;
            // Positions between the neighbours' entries, where the gap allows.
            const SentencePosition floor = previous ? previous->positions[previous->used - 1] : 0;
            const SentencePosition ceiling = following ? following->positions[0] : floor + 200;
            std::uint32_t n = 0;
            for (SentencePosition p = floor + 1; p < ceiling && n < 8; p += 1 + random() % 3) {
                chunk->positions[n] = p;
                chunk->counts[n] = 2;
                chunk->total += 2;
                model[p] = 2;
                ++n;
            }
            chunk->used = n;
            return n != 0;
        }
    }
    return false;
}

// Applies `edits` random edits to random chunks of the chain, the first
// `kept` chunks left alone.
void edit_chain(HitSetChunk* set, std::uint32_t edits, Model& model, std::mt19937& random,
                std::size_t kept = 0)
{
    std::vector<HitSetChunk*> chunks = ChainChunks(set);
    if (chunks.size() <= kept)
        return;
    for (std::uint32_t done = 0, tries = 0; done < edits && tries < 50 * edits; ++tries) {
        const std::size_t k = kept + random() % (chunks.size() - kept);
        HitSetChunk* previous = nullptr;
        for (std::size_t i = k; i-- > 0;)
            if (chunks[i]->used != 0) {
                previous = chunks[i];
                break;
            }
        HitSetChunk* following = nullptr;
        for (std::size_t i = k + 1; i < chunks.size(); ++i)
            if (chunks[i]->used != 0) {
                following = chunks[i];
                break;
            }
        const Edit edit = kEdits[random() % std::size(kEdits)];
        done += apply_edit(edit, chunks[k], previous, following, model, random) ? 1 : 0;
    }
}

// One pass from the chain's front, checked against the walk along the links;
// the chain from the landing chunk is left in `set`, the model in step.
void checked_pass(HitSetChunk*& set, SentencePosition position, Model& model)
{
    bool expectSettled;
    HitSetChunk* expected = expected_landing(set, position, expectSettled);
    const Entries rest = ToEntries(expected);
    for (const HitSetChunk* chunk = set; chunk != expected; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            model.erase(chunk->positions[i]);
    bool settled;
    HitSetChunk* landed = PassHitSetBlock(set, position, settled);
    ASSERT_EQ(landed, expected) << "position " << position;
    EXPECT_EQ(settled, expectSettled) << "position " << position;
    EXPECT_EQ(landed->prev, nullptr);
    set = landed;
    ExpectWellFormed(set, true);
    EXPECT_EQ(ToEntries(set), rest);
}

} // namespace

TEST(HitSetSlabHints, EachEditAloneLeavesEveryPassWhereTheLinksLead)
{
    // Each edit on each of a few places of the first block, then passes to
    // every first position of a place and the positions around it.
    const std::uint32_t places[] = {1, 2, 8, 30, 31};
    for (Edit edit : kEdits) {
        for (std::uint32_t place : places) {
            for (bool emptied : {false, true}) {
                SCOPED_TRACE(testing::Message() << "edit " << static_cast<int>(edit) << " on place " << place
                                                << (emptied ? " (emptied first)" : ""));
                Model model;
                std::mt19937 random(place * 31 + static_cast<std::uint32_t>(edit));
                HitSetChunk* set = copy_in_blocks(model, 40);
                std::vector<HitSetChunk*> chunks = ChainChunks(set);
                HitSetChunk* chunk = chunks[place];
                if (emptied)
                    drop_front(chunk, chunk->used, model);
                HitSetChunk* previous = chunks[place - 1];
                HitSetChunk* following = chunks[place + 1];
                if (!apply_edit(edit, chunk, previous, following, model, random) && !emptied) {
                    DeleteHitSet(set);
                    continue;
                }
                ASSERT_EQ(ToModel(set), model);
                // A fresh copy for every position around the edited place and
                // the block's end: each pass consumes.
                std::vector<SentencePosition> positions;
                std::vector<HitSetChunk*> near(chunks.begin() + place - 1, chunks.begin() + place + 2);
                near.push_back(chunks[0]);
                near.push_back(chunks[20]);
                near.push_back(chunks[31]);
                near.push_back(chunks[32]);
                for (HitSetChunk* c : near)
                    if (c->used)
                        for (SentencePosition p : {c->positions[0] - 1, c->positions[0], c->positions[0] + 1,
                                                   c->positions[c->used - 1] + 1})
                            positions.push_back(p);
                DeleteHitSet(set);
                for (SentencePosition position : positions) {
                    Model edited;
                    std::mt19937 again(place * 31 + static_cast<std::uint32_t>(edit));
                    HitSetChunk* fresh = copy_in_blocks(edited, 40);
                    std::vector<HitSetChunk*> list = ChainChunks(fresh);
                    if (emptied)
                        drop_front(list[place], list[place]->used, edited);
                    apply_edit(edit, list[place], list[place - 1], list[place + 1], edited, again);
                    ASSERT_EQ(edited, model);
                    checked_pass(fresh, position, edited);
                    DeleteHitSet(fresh);
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

TEST(HitSetSlabHints, ConsumingWalksAmidEditsLandWhereTheLinksLead)
{
    // Random edits before the walk and between its passes, the front chunk's
    // entries shifted as a walk's TakeRest does, and steps by the links at
    // the end of each block.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        Model model;
        HitSetChunk* set = copy_in_blocks(model, 80);
        edit_chain(set, random() % 30, model, random);
        SentencePosition position = 1;
        const std::uint32_t stride = 50 + random() % 2000;
        std::uint32_t steps = 0;
        while (set) {
            position += random() % stride;
            checked_pass(set, position, model);
            if (HasFatalFailure())
                return;
            // The walk moves on from the landing chunk: past its entries below
            // the position, or by the links to the next chunk.
            std::uint32_t below = 0;
            while (below < set->used && HitPositionBelow(set->positions[below], position))
                ++below;
            if (below < set->used) {
                if (below > 0 && random() % 2)
                    drop_front(set, below, model);
            } else {
                HitSetChunk* next = set->next;
                for (std::uint32_t i = 0; i < set->used; ++i)
                    model.erase(set->positions[i]);
                DeleteHitSetChunk(set);
                if (next)
                    next->prev = nullptr;
                set = next;
            }
            if (set && random() % 3 == 0)
                edit_chain(set, 1 + random() % 3, model, random, 1);
            if (++steps % 16 == 0 || !set) {
                ASSERT_EQ(ToModel(set), model);
            }
        }
    }
}

TEST(HitSetSlabHints, SkewedAlgebraOnEditedCopiesAgreesWithTheModel)
{
    const Model base = spaced_model(150);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const std::uint32_t spread = 40 + random() % 1500;
        for (int operation = 0; operation < 4; ++operation) {
            SCOPED_TRACE(testing::Message() << "operation " << operation);
            Model large = base;
            HitSetChunk* source = MakeSet(large, 40);
            HitSetChunk* set = CopyHitSet(nullptr, source);
            DeleteHitSet(source);
            edit_chain(set, random() % 60, large, random);
            ASSERT_EQ(ToModel(set), large);
            // The small operand: about one entry in `spread` of the large
            // one's span, half of them on its positions, and positions at
            // and around where chunks start now and where they started when
            // the copy was made, where stale starts would lead a jump astray.
            Model small;
            for (std::uint32_t p = 1 + random() % spread; p < 3 * 150 * 40; p += 1 + random() % spread)
                small[p % 2 ? p - p % 3 + 1 : p] = 1 + random() % 4;
            std::uint32_t k = 0;
            for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next, ++k) {
                if (random() % 3 == 0) {
                    const SentencePosition was = 3 * 40 * k + 1;
                    for (SentencePosition p : {was - 1, was, was + 1})
                        small[p] = 3;
                }
                if (chunk->used && random() % 3 == 0)
                    for (SentencePosition p :
                         {chunk->positions[0] - 1, chunk->positions[0], chunk->positions[0] + 1})
                        small[p] = 4;
            }
            small.erase(0);
            ExpectSmallAgainstLarge(operation, MakeSet(small), small, set, large);
        }
    }
}

TEST(HitSetSlabHints, PlaceAheadIsTheChunkThatManyLinksOnWhileTheBlockVouches)
{
    // The chain: blocks of 32 and 8 places (the copy's first chunk, a block
    // of its own, taken off).
    Model model;
    HitSetChunk* set = copy_in_blocks(model, 41);
    std::vector<HitSetChunk*> chunks = ChainChunks(set);
    ASSERT_EQ(chunks.size(), 40u);
    for (std::uint32_t n = 0; n < 34; ++n) {
        SCOPED_TRACE(testing::Message() << n << " on");
        EXPECT_EQ(HitSetPlaceAhead(set, n), n < 32 ? chunks[n] : nullptr);
    }
    // Only from the block's front: a later place is not there yet.
    EXPECT_EQ(HitSetPlaceAhead(chunks[3], 2), nullptr);
    // A chunk of no block.
    HitSetChunk* lone = MakeSet(Model{{5, 1}});
    EXPECT_EQ(HitSetPlaceAhead(lone, 0), nullptr);
    DeleteHitSet(lone);
    // Entries written in place leave the order; a mark ends it.
    std::uint32_t index = 0;
    InsertHitSetEntry(chunks[4], index, chunks[4]->positions[0] - 1, 1);
    EXPECT_EQ(HitSetPlaceAhead(set, 8), chunks[8]);
    MarkHitSetEntry(chunks[6], 0);
    EXPECT_EQ(HitSetPlaceAhead(set, 8), nullptr);
    DeleteHitSet(set);
}
