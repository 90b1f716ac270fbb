// hitset_algebra.cpp: set operations on hit sets. Results are built by
// appending to their last chunk; operands are consumed chunk by chunk, and long
// stretches of one operand below the other's next position are cut off and
// relinked whole.
#include "corpus/hitset_algebra.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/pool.h"
#include "corpus/hitset_dense_steps.h"
#include "corpus/hitset_steps.h"
#include "corpus/hitset_verify.h"

namespace {

// Number of entries looked ahead inside a chunk before stepping gives way to
// a binary search.
constexpr std::uint32_t kLookAhead = 8;

// Chunks of consumed operands kept for the result's next chunks: a few are
// enough, since the result takes them up about as fast as the walk leaves them.
constexpr std::uint32_t kSpareChunks = 8;

// Gives a chunk linked into a result the optional arrays the result's chunks
// have, so that a chunk has them exactly when the set's first chunk has them:
// record offsets unknown (-1) and keys 0 where it lacks them, none where the
// result has none (the entries copied one by one carry none either).
void conform_optional(HitSetChunk* chunk, bool offsets, bool keys)
{
    if (chunk->capacity == 0)
        return;
    UnorderHitSetBlock(chunk);
    if (offsets && !chunk->offsets) {
        AddOffsetArray(chunk);
    } else if (!offsets && chunk->offsets) {
        FreeBlock(chunk->offsets);
        chunk->offsets = nullptr;
    }
    if (keys && !chunk->keys) {
        chunk->keys = static_cast<std::int32_t*>(PoolAlloc(sizeof(std::int32_t) * chunk->capacity));
        if (chunk->keys)
            std::fill(chunk->keys, chunk->keys + chunk->capacity, 0);
    } else if (!keys && chunk->keys) {
        FreeBlock(chunk->keys);
        chunk->keys = nullptr;
    }
}

// The result under construction: its chain, last chunk, entry count and total.
// Operand chunks the walk has left come back through Recycle and serve as the
// result's next chunks, so a pass neither frees nor asks the pool for a chunk
// per 64 entries, and writes into memory it has just read.
struct Builder {
    HitSetChunk* first = nullptr;
    HitSetChunk* last = nullptr;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
    HitSetChunk* spare = nullptr; // recycled chunks, linked by `next`
    std::uint32_t spares = 0;

    Builder() = default;
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    ~Builder() { FreeSpares(); }

    // Takes a chunk a walk has left (no longer linked to anything).
    void Recycle(HitSetChunk* chunk)
    {
        if (spares >= kSpareChunks) {
            DeleteHitSetChunk(chunk);
            return;
        }
        if (!RecycleHitSetChunk(chunk))
            return;
        chunk->next = spare;
        spare = chunk;
        ++spares;
    }

    void FreeSpares()
    {
        while (spare) {
            HitSetChunk* next = spare->next;
            spare->next = nullptr;
            DeleteHitSetChunk(spare);
            spare = next;
        }
        spares = 0;
    }

    void Append(SentencePosition position, std::uint32_t hits)
    {
        if (!Ensure())
            return; // out of memory: the result is shorter
        std::uint32_t i = last->used++;
        last->positions[i] = position;
        last->counts[i] = hits;
        if (last->offsets)
            last->offsets[i] = -1;
        if (last->keys)
            last->keys[i] = 0;
        last->total += hits;
        count++;
        total += hits;
    }

    // The chunk the next Ensure links after a full `last` when a spare is
    // there (the dense windows fill it before it is linked), else none: a
    // chunk made now would be cold in the caches, while the walk is about to
    // leave chunks it has just read.
    HitSetChunk* NextChunk() const { return last && last->capacity != 0 ? spare : nullptr; }

    // Room for one more entry in `last`; false when memory runs out.
    bool Ensure()
    {
        if (last && last->used < last->capacity)
            return true;
        if (spare && (!last || last->capacity != 0)) {
            HitSetChunk* chunk = spare;
            spare = chunk->next;
            chunk->next = nullptr;
            --spares;
            if (!last)
                first = last = chunk;
            else
                last = AppendHitSetChunk(last, chunk);
            return true;
        }
        return ReserveHitSetSlot(first, last) >= 0;
    }

    // A last chunk made for an entry that did not come is taken off again,
    // so that no empty chunk stays inside or at the end of the result.
    void DropEmptyLast()
    {
        if (!last || last->used > 0)
            return;
        HitSetChunk* before = last->prev;
        UnlinkHitSetChunk(last, first);
        last = before;
    }

    // Links a chain to the end of the result. Its chunk totals are taken as
    // they stand (every chunk's total is the sum of its counts: the cuts that
    // make a run keep them so), so that relinking a long run reads only the
    // chunk records, not every count.
    void Link(HitSetChunk* run)
    {
        if (!run)
            return;
        DropEmptyLast();
        run->prev = nullptr;
        HitSetChunk* runLast = run;
        const HitSetChunk* model = first ? first : run;
        const bool offsets = model->offsets != nullptr;
        const bool keys = model->keys != nullptr;
        for (HitSetChunk* chunk = run; chunk; chunk = chunk->next) {
            if ((chunk->offsets != nullptr) != offsets || (chunk->keys != nullptr) != keys)
                conform_optional(chunk, offsets, keys);
            count += chunk->used;
            total += chunk->total;
            runLast = chunk;
        }
        if (!first) {
            first = run;
            last = runLast;
            return;
        }
        bool merges = last->used + run->used < last->capacity;
        JoinHitSetChunks(last, run);
        if (!(merges && run == runLast))
            last = runLast;
    }

    // Takes note of what a raw loop wrote straight into `last`: its entries
    // now run up to `used`, and the new ones hold `added` hits.
    void Filled(std::uint32_t used, std::uint32_t added)
    {
        count += used - last->used;
        total += added;
        last->used = used;
        last->total += added;
    }

    HitSetChunk* Finish(std::uint32_t& countOut, std::uint32_t& totalOut)
    {
        FreeSpares();
        DropEmptyLast();
        countOut = count;
        totalOut = total;
        if (count == 0) {
            DeleteHitSet(first);
            return nullptr;
        }
        return first;
    }
};

// Asks the memory for a chunk a walk will reach next, while it works on the
// one before: chunks are blocks of their own, seldom next to each other, and
// each is its record followed by its positions and counts.
inline void prefetch_chunk(const HitSetChunk* chunk)
{
    if (!chunk)
        return;
    const char* at = reinterpret_cast<const char*>(chunk);
    constexpr std::size_t kBytes = sizeof(HitSetChunk) + 2 * HitSetChunkCapacity * sizeof(std::uint32_t);
    for (std::size_t offset = 0; offset < kBytes; offset += 64)
        __builtin_prefetch(at + offset);
}

// Chunks a walk asks the memory for ahead of the one it works on.
constexpr std::uint32_t kChunksAhead = 8;

// Keeps a walk's prefetching several chunks ahead of it: on entering a chunk
// the walk moves the runner one chunk on and asks for that chunk. Each step
// of the runner reads the link of a chunk asked for a chunk's work earlier,
// so the walk never waits for a whole chain of links; asking only for the
// next chunk or two is not enough when the chunks lie scattered in memory.
// Whoever moves the walk other than one chunk on calls Reset.
struct Runner {
    const HitSetChunk* ahead = nullptr;
    std::uint32_t lead = 0; // chunks from the walk's chunk to `ahead`

    void Reset() { lead = 0; }
    void Entered(const HitSetChunk* chunk)
    {
        if (lead > 0)
            --lead;
        else
            ahead = chunk;
        while (lead < kChunksAhead && ahead->next) {
            ahead = ahead->next;
            prefetch_chunk(ahead);
            ++lead;
        }
    }
};

// A consuming cursor: chunks it leaves are freed. `chunk` is none once the
// set is exhausted; otherwise `index` < chunk->used.
struct Eater {
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    Builder* recycler = nullptr; // takes the chunks left behind, else they are freed
    Runner runner;

    Eater(HitSetChunk* start, std::uint32_t at, Builder* recycling)
        : chunk(start), index(at), recycler(recycling)
    {
    }

    void Drop(HitSetChunk* left)
    {
        if (recycler)
            recycler->Recycle(left);
        else
            DeleteHitSetChunk(left);
    }

    void Settle()
    {
        while (chunk && index >= chunk->used) {
            HitSetChunk* next = chunk->next;
            Drop(chunk);
            chunk = next;
            if (chunk) {
                chunk->prev = nullptr;
                runner.Entered(chunk);
            }
            index = 0;
        }
    }
    SentencePosition Position() const { return chunk->positions[index]; }
    std::uint32_t Count() const { return chunk->counts[index]; }
    void Advance()
    {
        if (++index >= chunk->used)
            Settle();
    }
    // Gives up the rest of the set (the current chunk without the entries
    // before the cursor, and its followers).
    HitSetChunk* TakeRest()
    {
        HitSetChunk* rest = chunk;
        if (rest && index > 0) {
            rest->total -= SumHitCounts(rest, index);
            MoveHitSetEntries(rest, 0, rest, index, rest->used - index);
            rest->used -= index;
        }
        chunk = nullptr;
        index = 0;
        runner.Reset();
        return rest;
    }
    void FreeRest() { DeleteHitSet(TakeRest()); }
};

// A cursor that changes nothing.
struct Reader {
    HitSetChunk* chunk = nullptr;
    std::uint32_t index = 0;
    Runner runner;

    Reader(HitSetChunk* start, std::uint32_t at) : chunk(start), index(at) {}

    void Settle()
    {
        while (chunk && index >= chunk->used) {
            chunk = chunk->next;
            if (chunk)
                runner.Entered(chunk);
            index = 0;
        }
    }
    SentencePosition Position() const { return chunk->positions[index]; }
    void Advance()
    {
        if (++index >= chunk->used)
            Settle();
    }
};

// Places the cursors of a two-set walk: when the first six entries of one
// set lie below the other set's first position, that set's cursor starts at
// the other's first position (or the first entry after it).
void align_hit_set_cursors(HitSetChunk* first, HitSetChunk* second, HitCursor& a, HitCursor& b)
{
    a = HitCursor{first, 0};
    b = HitCursor{second, 0};
    if (!first || !second || first->used == 0 || second->used == 0)
        return;
    if (first->used > 5 && HitPositionBelow(first->positions[5], second->positions[0]))
        SeekHitCursorAtOrBefore(first, second->positions[0], false, a);
    else if (second->used > 5 && HitPositionBelow(second->positions[5], first->positions[0]))
        SeekHitCursorAtOrBefore(second, first->positions[0], false, b);
}

// Cuts the part of a set before its aligned cursor off into the result, and
// leaves the eater on the rest.
void take_leading_part(HitSetChunk* set, HitCursor cursor, Builder& out, Eater& eater)
{
    eater.chunk = set;
    eater.index = 0;
    eater.runner.Reset();
    if (cursor.chunk && !(cursor.chunk == set && cursor.index == 0)) {
        HitSetChunk* chunk = cursor.chunk;
        std::uint32_t index = cursor.index;
        out.Link(SplitHitSetChunk(set, chunk, index));
        eater.chunk = chunk;
        eater.index = index;
        eater.runner.Reset();
    }
    eater.Settle();
}

// Frees the chunks of a set before its aligned cursor's chunk.
void drop_leading_chunks(HitSetChunk* set, HitCursor cursor, Eater& eater)
{
    eater.chunk = set;
    eater.index = 0;
    eater.runner.Reset();
    if (cursor.chunk) {
        while (eater.chunk && eater.chunk != cursor.chunk) {
            HitSetChunk* next = eater.chunk->next;
            eater.Drop(eater.chunk);
            eater.chunk = next;
        }
        if (eater.chunk) {
            eater.chunk->prev = nullptr;
            eater.index = cursor.index;
        }
    }
    eater.Settle();
}

// True when the entry kLookAhead places ahead in the cursor's chunk exists
// and still lies below `position`.
inline bool run_ahead(const HitSetChunk* chunk, std::uint32_t index, SentencePosition position)
{
    return index + kLookAhead < chunk->used &&
           HitPositionBelow(chunk->positions[index + kLookAhead], position);
}

// Moves the whole run of the eaten set below `position` into the result and
// leaves the eater on the first entry at or above it.
void relink_run_below(Eater& eater, SentencePosition position, Builder& out)
{
    HitSetChunk* head = eater.TakeRest(); // entries before the cursor are already copied
    HitSetChunk* chunk;
    std::uint32_t index;
    chunk = WalkToHit(head, position, index);
    out.Link(SplitHitSetChunk(head, chunk, index));
    eater.chunk = chunk;
    eater.index = index;
    eater.runner.Reset();
    eater.Settle();
}

// The number of a chunk's entries below `position`: where the first entry at
// or above it is, or `used`. The entries are compared four at a time, with no
// branch on the answer: in a full chunk only the sixteen from the group of
// sixteen the position falls in (the last entries of the groups before it
// tell which), else all of them.
inline std::uint32_t entries_below(const HitSetChunk* chunk, SentencePosition position)
{
    const SentencePosition* const p = chunk->positions;
    std::uint32_t used = chunk->used;
    std::uint32_t i = 0, n = 0;
#if defined(__SSE2__)
    if (used == HitSetChunkCapacity) {
        static_assert(HitSetChunkCapacity == 64);
        const std::uint32_t groups = (HitPositionBelow(p[15], position) ? 1u : 0u) +
                                     (HitPositionBelow(p[31], position) ? 1u : 0u) +
                                     (HitPositionBelow(p[47], position) ? 1u : 0u);
        i = n = 16 * groups;
        used = i + 16;
    }
    const __m128i target = _mm_set1_epi32(static_cast<int>(position));
    __m128i below = _mm_setzero_si128();
    for (; i + 4 <= used; i += 4)
        below = _mm_sub_epi32(
            below, _mm_cmplt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), target));
    below = _mm_add_epi32(below, _mm_shuffle_epi32(below, 0x4e));
    below = _mm_add_epi32(below, _mm_shuffle_epi32(below, 0xb1));
    n += static_cast<std::uint32_t>(_mm_cvtsi128_si32(below));
#endif
    for (; i < used; ++i)
        n += HitPositionBelow(p[i], position) ? 1u : 0u;
    return n;
}

// Jumps the eater to the first entry at or above `position`, freeing what it
// passes: one walk along the chain that drops each chunk once the next
// chunk's first entry shows it is passed whole. Through the places of a
// copy's block that vouches for them, the landing place is found from the
// block's head and the passed places go at once; the place where the next
// jump will likely land is asked for before the walk works on this one.
void jump_to(Eater& eater, SentencePosition position)
{
    HitSetChunk* found = eater.chunk; // the last chunk met whose first entry is at or below position
    // Jumps tend to go about as far as the last one, which ended where the
    // eater stands: the next one's landing is guessed from that.
    const std::int64_t stride = eater.index < found->used
                                    ? static_cast<std::int64_t>(static_cast<std::int32_t>(position)) -
                                          static_cast<std::int32_t>(eater.Position())
                                    : 0;
    for (;;) {
        bool settled;
        HitSetChunk* landed = PassHitSetBlock(found, position, settled);
        if (settled) {
            found = landed;
            break;
        }
        if (landed != found) {
            found = landed;
            if (found->positions[0] == position)
                break;
        }
        HitSetChunk* walk = found->next;
        while (walk && walk->used == 0)
            walk = walk->next;
        if (!walk || HitPositionBelow(position, walk->positions[0]))
            break;
        while (found != walk) {
            HitSetChunk* next = found->next;
            eater.Drop(found);
            found = next;
        }
        if (walk->positions[0] == position)
            break;
    }
    const std::int64_t next = static_cast<std::int32_t>(position) + stride; // no wrap past 2^31
    PrefetchHitSetLanding(found, static_cast<SentencePosition>(next < 0x7FFFFFFF ? next : 0x7FFFFFFF));
    found->prev = nullptr;
    eater.chunk = found;
    eater.index = entries_below(found, position);
    eater.runner.Reset();
    // Through a block's places the runner need not walk the links to get
    // ahead: it starts that far ahead (a walk of eight links from a cold
    // chunk would cost more than the jump).
    if (HitSetChunk* ahead = HitSetPlaceAhead(found, kChunksAhead)) {
        eater.runner.ahead = ahead;
        eater.runner.lead = kChunksAhead;
    }
    eater.Settle();
}

// The hot loops below work on raw arrays: the current chunks of both
// operands and the result's last chunk, until one of them ends or the walk
// must cut or jump; then the cursors are written back and settled. A result
// chunk with optional arrays (a relinked chunk that keeps record offsets) takes
// the entry-by-entry path, which fills them.
using hitset_steps::Out;
using hitset_steps::Span;

template <typename Cursor>
Span span_of(const Cursor& c)
{
    return Span{c.chunk->positions, c.chunk->counts, c.index, c.chunk->used};
}

Out out_of(HitSetChunk* o) { return Out{o->positions, o->counts, o->used, o->capacity, 0}; }

// A cursor's side for the dense kernels: its chunk's span and a look at the
// chunk after it when that one has entries.
template <typename Cursor>
hitset_steps::DenseSide side_of(const Cursor& c)
{
    hitset_steps::DenseSide side{span_of(c), Span{nullptr, nullptr, 0, 0}, false};
    const HitSetChunk* next = c.chunk->next;
    if (next && next->used > 0)
        side.next = Span{next->positions, next->counts, 0, next->used};
    return side;
}

// Puts the cursor where a kernel left its side: on the next chunk when the
// side moved there (the chunk left behind goes as any passed chunk does).
template <typename Cursor>
void follow_side(Cursor& c, const hitset_steps::DenseSide& side)
{
    if (side.moved) {
        c.index = c.chunk->used;
        c.Settle(); // onto the next chunk, which has entries
    }
    c.index = side.span.index;
    c.Settle();
}

// One pass of a walk's steps over both cursors' chunks into the result's
// last chunk: the dense windows (which may move a cursor onto its next
// chunk, and go on into the result's next chunk when the last one fills)
// when `windows`, then the plain steps; the cursors are settled after.
template <typename Windows, typename Steps>
void step_chunks(Eater& f, Eater& s, Builder& out, bool windows, Windows runWindows, Steps runSteps)
{
    Out o = out_of(out.last);
    if (windows) {
        hitset_steps::DenseSide x = side_of(f), y = side_of(s);
        HitSetChunk* next = out.NextChunk();
        Out spill = next ? out_of(next) : hitset_steps::no_spill();
        runWindows(x, y, o, spill);
        if (spill.index > 0) {
            // The last chunk is full and the windows went on in the next.
            out.Filled(o.index, o.added);
            out.Ensure(); // links `next`, the first spare
            o = spill;
        }
        runSteps(x.span, y.span, o);
        out.Filled(o.index, o.added);
        follow_side(f, x);
        follow_side(s, y);
        return;
    }
    Span x = span_of(f), y = span_of(s);
    runSteps(x, y, o);
    out.Filled(o.index, o.added);
    f.index = x.index;
    s.index = y.index;
    f.Settle();
    s.Settle();
}

inline std::int32_t Signed(SentencePosition p) { return static_cast<std::int32_t>(p); }

template <typename Rule>
HitSetChunk* merge_walk(HitSetChunk* first, HitSetChunk* second, std::uint32_t& count, std::uint32_t& total,
                        Rule rule, bool skip)
{
    Builder out;
    HitCursor a, b;
    align_hit_set_cursors(first, second, a, b);
    Eater f{nullptr, 0, &out}, s{nullptr, 0, &out};
    take_leading_part(first, a, out, f);
    take_leading_part(second, b, out, s);
    while (f.chunk && s.chunk) {
        if (!out.Ensure())
            break; // out of memory: the result ends here
        HitSetChunk* o = out.last;
        if (o->offsets || o->keys) {
            SentencePosition pf = f.Position();
            SentencePosition ps = s.Position();
            if (HitPositionBelow(pf, ps)) {
                if (skip && run_ahead(f.chunk, f.index, ps)) {
                    relink_run_below(f, ps, out);
                    continue;
                }
                out.Append(pf, f.Count());
                f.Advance();
            } else if (HitPositionBelow(ps, pf)) {
                out.Append(ps, s.Count());
                s.Advance();
            } else {
                out.Append(pf, rule(f.Count(), s.Count()));
                f.Advance();
                s.Advance();
            }
            continue;
        }
        Span x = span_of(f), y = span_of(s);
        Out out_chunk = out_of(o);
        if (!skip) {
            constexpr hitset_steps::DenseRule known = hitset_steps::dense_rule_of<Rule>();
            step_chunks(
                f, s, out, known != hitset_steps::DenseRule::None && hitset_steps::windows_apply(x, y),
                [&](hitset_steps::DenseSide& dx, hitset_steps::DenseSide& dy, Out& into, Out& spill) {
                    // No spill chunk for a union: its windows hold no more
                    // positions than the last chunk's free slots, so they fill
                    // it nearly whole, and going on into the next measured
                    // slower.
                    (void)spill;
                    hitset_steps::union_windows(dx, dy, into, known);
                },
                [&](Span& sx, Span& sy, Out& into) { hitset_steps::union_steps(sx, sy, into, rule); });
            continue;
        }
        SentencePosition* op = o->positions;
        std::uint32_t* on = o->counts;
        std::uint32_t oi = out_chunk.index;
        const std::uint32_t ou = o->capacity;
        std::uint32_t added = out_chunk.added;
        bool relink = false;
        while (x.index < x.used && y.index < y.used && oi < ou) {
            std::int32_t pf = Signed(x.positions[x.index]);
            std::int32_t ps = Signed(y.positions[y.index]);
            std::uint32_t c;
            if (pf < ps) {
                if (skip && x.index + kLookAhead < x.used && Signed(x.positions[x.index + kLookAhead]) < ps) {
                    relink = true;
                    break;
                }
                op[oi] = static_cast<SentencePosition>(pf);
                c = x.counts[x.index++];
            } else if (ps < pf) {
                op[oi] = static_cast<SentencePosition>(ps);
                c = y.counts[y.index++];
            } else {
                op[oi] = static_cast<SentencePosition>(pf);
                c = rule(x.counts[x.index++], y.counts[y.index++]);
            }
            on[oi++] = c;
            added += c;
        }
        out.Filled(oi, added);
        f.index = x.index;
        s.index = y.index;
        if (relink) {
            relink_run_below(f, y.positions[y.index], out);
            continue;
        }
        f.Settle();
        s.Settle();
    }
    out.Link(f.TakeRest());
    out.Link(s.TakeRest());
    return out.Finish(count, total);
}

template <typename Rule>
HitSetChunk* intersect_walk(HitSetChunk* first, HitSetChunk* second, std::uint32_t& count,
                            std::uint32_t& total, Rule rule, bool lopsided)
{
    Builder out;
    HitCursor a, b;
    align_hit_set_cursors(first, second, a, b);
    Eater f{nullptr, 0, &out}, s{nullptr, 0, &out};
    drop_leading_chunks(first, a, f);
    drop_leading_chunks(second, b, s);
    // Moves the lower cursor on: step by step over a gap of fewer than eight
    // entries, else by binary search.
    auto passBelow = [](Eater& lower, SentencePosition target) {
        const HitSetChunk* chunk = lower.chunk;
        if (lower.index + kLookAhead < chunk->used &&
            HitPositionBelow(target, chunk->positions[lower.index + kLookAhead])) {
            do
                ++lower.index;
            while (HitPositionBelow(chunk->positions[lower.index], target));
        } else {
            jump_to(lower, target);
        }
    };
    while (f.chunk && s.chunk) {
        if (!out.Ensure())
            break; // out of memory: the result ends here
        HitSetChunk* o = out.last;
        if (o->offsets || o->keys) {
            SentencePosition pf = f.Position();
            SentencePosition ps = s.Position();
            if (pf == ps) {
                out.Append(pf, rule(f.Count(), s.Count()));
                f.Advance();
                s.Advance();
            } else if (HitPositionBelow(pf, ps)) {
                passBelow(f, ps);
            } else {
                passBelow(s, pf);
            }
            continue;
        }
        Span x = span_of(f), y = span_of(s);
        Out out_chunk = out_of(o);
        if (!lopsided) {
            constexpr hitset_steps::DenseRule known = hitset_steps::dense_rule_of<Rule>();
            step_chunks(
                f, s, out, known != hitset_steps::DenseRule::None && hitset_steps::windows_apply(x, y),
                [&](hitset_steps::DenseSide& dx, hitset_steps::DenseSide& dy, Out& into, Out& spill) {
                    hitset_steps::intersect_windows(dx, dy, into, spill, known);
                },
                [&](Span& sx, Span& sy, Out& into) { hitset_steps::intersect_steps(sx, sy, into, rule); });
            continue;
        }
        SentencePosition* op = o->positions;
        std::uint32_t* on = o->counts;
        std::uint32_t oi = out_chunk.index;
        const std::uint32_t ou = o->capacity;
        std::uint32_t added = out_chunk.added;
        int jump = 0; // 1: the first set jumps to the second's position, 2: the other way
        while (x.index < x.used && y.index < y.used && oi < ou) {
            std::int32_t pf = Signed(x.positions[x.index]);
            std::int32_t ps = Signed(y.positions[y.index]);
            if (pf == ps) {
                std::uint32_t c = rule(x.counts[x.index++], y.counts[y.index++]);
                op[oi] = static_cast<SentencePosition>(pf);
                on[oi++] = c;
                added += c;
            } else if (pf < ps) {
                // A gap the look-ahead shows to be long is jumped; one near the
                // chunk's end is stepped, the chunk being nearly done anyway.
                if (x.index + kLookAhead >= x.used) {
                    ++x.index;
                } else if (ps < Signed(x.positions[x.index + kLookAhead])) {
                    do
                        ++x.index;
                    while (Signed(x.positions[x.index]) < ps);
                } else {
                    jump = 1;
                    break;
                }
            } else {
                if (y.index + kLookAhead >= y.used) {
                    ++y.index;
                } else if (pf < Signed(y.positions[y.index + kLookAhead])) {
                    do
                        ++y.index;
                    while (Signed(y.positions[y.index]) < pf);
                } else {
                    jump = 2;
                    break;
                }
            }
        }
        out.Filled(oi, added);
        f.index = x.index;
        s.index = y.index;
        if (jump == 1) {
            jump_to(f, s.Position());
            continue;
        }
        if (jump == 2) {
            jump_to(s, f.Position());
            continue;
        }
        f.Settle();
        s.Settle();
    }
    f.FreeRest();
    s.FreeRest();
    return out.Finish(count, total);
}

// Calls `walk` with the rule as a function object, so the common rules are
// inlined into the walk instead of called through a pointer per entry (and
// the union's steps pick the cheapest form of each).
template <typename Walk>
HitSetChunk* with_rule(HitCountRule rule, Walk walk)
{
    if (rule == CombineFirst)
        return walk(hitset_steps::KeepFirst{});
    if (rule == CombineSecond)
        return walk(hitset_steps::KeepSecond{});
    if (rule == CombineAdd)
        return walk(hitset_steps::AddCounts{});
    if (rule == CombineMultiply)
        return walk(hitset_steps::MultiplyCounts{});
    if (rule == CombineMin)
        return walk(hitset_steps::LowerCount{});
    return walk(rule);
}

} // namespace

std::uint32_t CombineFirst(std::uint32_t first, std::uint32_t) { return first; }
std::uint32_t CombineSecond(std::uint32_t, std::uint32_t second) { return second; }
std::uint32_t CombineAdd(std::uint32_t first, std::uint32_t second) { return first + second; }
std::uint32_t CombineMultiply(std::uint32_t first, std::uint32_t second) { return first * second; }
std::uint32_t CombineMin(std::uint32_t first, std::uint32_t second)
{
    return first < second ? first : second;
}

const HitCountRule HitCountRuleTable[4] = {CombineFirst, CombineSecond, CombineAdd, CombineMultiply};

HitSetChunk* MergeHitSets(HitSetChunk* first, HitSetChunk* second, std::uint32_t& count, std::uint32_t& total,
                          HitCountRule rule, bool skip)
{
    HitSetChunk* set =
        with_rule(rule, [&](auto r) { return merge_walk(first, second, count, total, r, skip); });
    return CheckedHitSet(set, count, total);
}

HitSetChunk* IntersectHitSets(HitSetChunk* first, HitSetChunk* second, std::uint32_t& count,
                              std::uint32_t& total, HitCountRule rule)
{
    HitSetChunk* set =
        with_rule(rule, [&](auto r) { return intersect_walk(first, second, count, total, r, true); });
    return CheckedHitSet(set, count, total);
}

HitSetChunk* UnionHitSets(HitSetChunk* a, std::uint32_t& countA, std::uint32_t& total, HitSetChunk* b,
                          std::uint32_t countB, std::uint32_t totalB, int mode)
{
    if (!b || countB == 0) {
        DeleteHitSet(b);
        countA = CountHitSet(a, total);
        return CheckedHitSet(a, countA, total);
    }
    if (!a || countA == 0) {
        DeleteHitSet(a);
        countA = countB;
        total = totalB;
        return CheckedHitSet(b); // the caller's count and total are taken on trust
    }
    mode &= 3;
    std::uint64_t na = countA;
    std::uint64_t nb = countB;
    if (nb > 4 * na) {
        // Walk the larger set first; exchange the one-sided rules with it.
        int exchanged = mode == 0 ? 1 : mode == 1 ? 0 : mode;
        return MergeHitSets(b, a, countA, total, HitCountRuleTable[exchanged], true);
    }
    return MergeHitSets(a, b, countA, total, HitCountRuleTable[mode], 4 * nb < na);
}

HitSetChunk* IntersectHitSetsByMode(HitSetChunk* a, std::uint32_t& count, std::uint32_t& total,
                                    HitSetChunk* b, std::uint32_t countB, HitCountRule rule, int mode)
{
    if (!a || !b || countB == 0) {
        DeleteHitSet(a);
        DeleteHitSet(b);
        count = 0;
        total = 0;
        return nullptr;
    }
    // Sets of like sizes take plain steps; when one has more than four times
    // the entries of the other, the larger jumps its long gaps.
    const std::uint64_t na = count;
    const std::uint64_t nb = countB;
    const bool lopsided = na > 4 * nb || nb > 4 * na;
    HitSetChunk* set = with_rule(rule ? rule : HitCountRuleTable[mode & 3],
                                 [&](auto r) { return intersect_walk(b, a, count, total, r, lopsided); });
    return CheckedHitSet(set, count, total);
}

HitSetChunk* SubtractHitSets(HitSetChunk* a, HitSetChunk* b, std::uint32_t& countA, std::uint32_t& total,
                             std::uint32_t countB, std::int32_t weight)
{
    if (!a) {
        DeleteHitSet(b);
        countA = 0;
        total = 0;
        return nullptr;
    }
    if (!b || countB == 0) {
        DeleteHitSet(b);
        countA = CountHitSet(a, total);
        return CheckedHitSet(a, countA, total);
    }
    // A far larger a relinks its long runs below b's next position; a far
    // larger b jumps its long gaps below a's next position.
    const bool skip = 4 * static_cast<std::uint64_t>(countB) < countA;
    const bool jumps = countB > 4 * static_cast<std::uint64_t>(countA);
    Builder out;
    HitCursor ca, cb;
    align_hit_set_cursors(a, b, ca, cb);
    Eater x{nullptr, 0, &out}, y{nullptr, 0, &out};
    take_leading_part(a, ca, out, x);
    drop_leading_chunks(b, cb, y);
    const auto w = static_cast<std::uint32_t>(weight);
    while (x.chunk && y.chunk) {
        if (!out.Ensure())
            break; // out of memory: the result ends here
        HitSetChunk* o = out.last;
        if (o->offsets || o->keys) {
            SentencePosition px = x.Position();
            SentencePosition py = y.Position();
            if (px == py) {
                if (weight != 0) {
                    auto left = static_cast<std::int32_t>(x.Count() - w * y.Count());
                    if (left > 0)
                        out.Append(px, static_cast<std::uint32_t>(left));
                }
                x.Advance();
                y.Advance();
            } else if (HitPositionBelow(py, px)) {
                if (jumps && run_ahead(y.chunk, y.index, px))
                    jump_to(y, px);
                else
                    y.Advance();
            } else if (skip && run_ahead(x.chunk, x.index, py)) {
                relink_run_below(x, py, out);
            } else {
                out.Append(px, x.Count());
                x.Advance();
            }
            continue;
        }
        Span p = span_of(x), q = span_of(y);
        Out out_chunk = out_of(o);
        if (!skip && !jumps) {
            step_chunks(
                x, y, out, hitset_steps::windows_apply(p, q),
                [&](hitset_steps::DenseSide& dx, hitset_steps::DenseSide& dy, Out& into, Out& spill) {
                    hitset_steps::subtract_windows(dx, dy, into, spill, weight);
                },
                [&](Span& sx, Span& sy, Out& into) { hitset_steps::subtract_steps(sx, sy, into, weight); });
            continue;
        }
        SentencePosition* op = o->positions;
        std::uint32_t* on = o->counts;
        std::uint32_t oi = out_chunk.index;
        const std::uint32_t ou = o->capacity;
        std::uint32_t added = out_chunk.added;
        bool relink = false;
        bool jump = false;
        while (p.index < p.used && q.index < q.used && oi < ou) {
            std::int32_t px = Signed(p.positions[p.index]);
            std::int32_t py = Signed(q.positions[q.index]);
            if (px == py) {
                if (weight != 0) {
                    auto left = static_cast<std::int32_t>(p.counts[p.index] - w * q.counts[q.index]);
                    if (left > 0) {
                        op[oi] = static_cast<SentencePosition>(px);
                        on[oi++] = static_cast<std::uint32_t>(left);
                        added += static_cast<std::uint32_t>(left);
                    }
                }
                ++p.index;
                ++q.index;
            } else if (py < px) {
                // As in the intersection: a long gap of b is jumped.
                if (!jumps || q.index + kLookAhead >= q.used) {
                    ++q.index;
                } else if (px < Signed(q.positions[q.index + kLookAhead])) {
                    do
                        ++q.index;
                    while (Signed(q.positions[q.index]) < px);
                } else {
                    jump = true;
                    break;
                }
            } else {
                if (skip && p.index + kLookAhead < p.used && Signed(p.positions[p.index + kLookAhead]) < py) {
                    relink = true;
                    break;
                }
                op[oi] = static_cast<SentencePosition>(px);
                std::uint32_t c = p.counts[p.index++];
                on[oi++] = c;
                added += c;
            }
        }
        out.Filled(oi, added);
        x.index = p.index;
        y.index = q.index;
        if (relink) {
            relink_run_below(x, q.positions[q.index], out);
            continue;
        }
        if (jump) {
            jump_to(y, x.Position());
            continue;
        }
        x.Settle();
        y.Settle();
    }
    out.Link(x.TakeRest());
    y.FreeRest();
    HitSetChunk* set = out.Finish(countA, total);
    return CheckedHitSet(set, countA, total);
}

std::uint32_t MatchHitSetAgainst(HitSetChunk* first, HitSetChunk* second, std::uint32_t& found,
                                 std::uint8_t flags)
{
    if (flags & MatchMark)
        ClearHitSetMarks(first);
    found = 0;
    std::uint32_t sum = 0;
    if (!first || !second)
        return 0;
    HitCursor a, b;
    align_hit_set_cursors(first, second, a, b);
    Reader f{a.chunk, a.index};
    Reader s{b.chunk, b.index};
    f.Settle();
    s.Settle();
    while (f.chunk && s.chunk) {
        SentencePosition pf = f.Position();
        SentencePosition ps = s.Position();
        if (pf == ps) {
            found++;
            sum += (flags & MatchSecondCounts) ? s.chunk->counts[s.index] : f.chunk->counts[f.index];
            if (flags & MatchMark)
                MarkHitSetEntry(f.chunk, f.index);
            f.Advance();
            s.Advance();
        } else if (HitPositionBelow(pf, ps)) {
            if ((flags & MatchSkip) && run_ahead(f.chunk, f.index, ps)) {
                // Binary search in this chunk for the first entry at or above ps.
                const SentencePosition* begin = f.chunk->positions + f.index + kLookAhead;
                const SentencePosition* end = f.chunk->positions + f.chunk->used;
                const SentencePosition* at =
                    std::lower_bound(begin, end, ps, [](SentencePosition x, SentencePosition y) {
                        return HitPositionBelow(x, y);
                    });
                f.index = static_cast<std::uint32_t>(at - f.chunk->positions);
                f.Settle();
            } else {
                f.Advance();
            }
        } else {
            s.Advance();
        }
    }
    return sum;
}

std::uint32_t CountSharedHits(HitSetChunk* a, std::uint32_t& countA, HitSetChunk* b, std::uint32_t countB,
                              bool aCounts)
{
    if (!a || !b)
        return 0;
    HitSetChunk* first = a;
    HitSetChunk* second = b;
    std::uint8_t flags = aCounts ? 0 : MatchSecondCounts;
    std::uint64_t larger = countA;
    std::uint64_t smaller = countB;
    if (countB > countA) {
        first = b;
        second = a;
        flags = aCounts ? MatchSecondCounts : 0;
        std::swap(larger, smaller);
    }
    if (larger > 4 * smaller)
        flags |= MatchSkip;
    std::uint32_t found;
    std::uint32_t sum = MatchHitSetAgainst(first, second, found, flags);
    countA = found;
    return sum;
}

HitSetChunk* ExtractSharedHits(HitSetChunk* a, std::uint32_t& count, HitSetChunk* b)
{
    Builder out;
    Eater x{a, 0, &out};
    Reader y{b, 0};
    x.Settle();
    y.Settle();
    while (x.chunk && y.chunk) {
        SentencePosition px = x.Position();
        SentencePosition py = y.Position();
        if (px == py) {
            std::uint32_t& theirs = y.chunk->counts[y.index];
            if (theirs != 0) {
                out.Append(px, x.Count());
                theirs = 0;
            }
            x.Advance();
            y.Advance();
        } else if (HitPositionBelow(px, py)) {
            x.Advance();
        } else {
            y.Advance();
        }
    }
    x.FreeRest();
    std::uint32_t total;
    HitSetChunk* set = out.Finish(count, total);
    return CheckedHitSet(set, count, total);
}

namespace {

// Pairs of a pair set: two entries of one chunk; a lone last entry of a chunk
// is no pair and is passed over.
template <typename Cursor>
void settle_pair(Cursor& c)
{
    while (c.chunk && c.index + 1 >= c.chunk->used) {
        c.index = c.chunk->used;
        c.Settle();
    }
}

template <typename Cursor>
void advance_pair(Cursor& c)
{
    c.index += 2;
    settle_pair(c);
}

template <typename Cursor>
void append_pair(Builder& out, const Cursor& c)
{
    const HitSetChunk* chunk = c.chunk;
    out.Append(chunk->positions[c.index], chunk->counts[c.index]);
    out.Append(chunk->positions[c.index + 1], chunk->counts[c.index + 1]);
}

} // namespace

HitSetChunk* MergeHitPairSets(HitSetChunk* a, HitSetChunk* b, std::uint32_t& count)
{
    Builder out;
    Eater x{a, 0, &out};
    Reader y{b, 0};
    settle_pair(x);
    settle_pair(y);
    while (x.chunk && y.chunk) {
        const HitSetChunk* cx = x.chunk;
        const HitSetChunk* cy = y.chunk;
        auto px = static_cast<std::int32_t>(cx->positions[x.index]);
        auto py = static_cast<std::int32_t>(cy->positions[y.index]);
        std::uint32_t x1 = cx->counts[x.index], x2 = cx->counts[x.index + 1];
        std::uint32_t y1 = cy->counts[y.index], y2 = cy->counts[y.index + 1];
        if (px == py && x1 == y1 && x2 == y2) {
            append_pair(out, x);
            advance_pair(x);
            advance_pair(y);
        } else if (px < py || (px == py && (x1 < y1 || (x1 == y1 && x2 < y2)))) {
            append_pair(out, x);
            advance_pair(x);
        } else {
            append_pair(out, y);
            advance_pair(y);
        }
    }
    for (; x.chunk; advance_pair(x))
        append_pair(out, x);
    for (; y.chunk; advance_pair(y))
        append_pair(out, y);
    std::uint32_t total;
    HitSetChunk* set = out.Finish(count, total);
    return CheckedHitSet(set, count, total, HitSetShape::Pairs);
}

void SubtractHitCounts(HitSetChunk* target, HitSetChunk*& source, std::uint32_t& total, std::int32_t weight)
{
    const std::uint32_t factor = weight == 0 ? 1u : static_cast<std::uint32_t>(weight);
    HitSetChunk* from = target; // where the search for the next position starts
    while (source) {
        for (std::uint32_t i = 0; i < source->used && from; ++i) {
            HitSetChunk* chunk;
            std::uint32_t index;
            SentencePosition position = source->positions[i];
            if (!HitSetContains(from, position, chunk, index))
                continue; // not in the target: nothing to lower
            std::uint32_t lowered = source->counts[i] * factor;
            chunk->counts[index] -= lowered;
            chunk->total -= lowered;
            total -= lowered;
            from = chunk;
        }
        HitSetChunk* next = source->next;
        DeleteHitSetChunk(source);
        source = next;
        if (source)
            source->prev = nullptr;
    }
    CheckedHitSet(target);
}

HitSetChunk* FilterHitSetMinCount(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total,
                                  std::int32_t minimum)
{
    Builder out;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            if (static_cast<std::int32_t>(chunk->counts[i]) > minimum)
                out.Append(chunk->positions[i], chunk->counts[i] - static_cast<std::uint32_t>(minimum));
    HitSetChunk* result = out.Finish(count, total);
    return CheckedHitSet(result, count, total);
}

HitSetChunk* PruneCandidateListMinCount(HitSetChunk* set, std::uint32_t& count, std::uint32_t& total,
                                        std::int32_t minimum)
{
    if (minimum < 2 || !set)
        return set;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            std::uint32_t hits = chunk->counts[i];
            if (static_cast<std::int32_t>(hits) < minimum) {
                chunk->total -= hits;
                total -= hits;
                count--;
                continue;
            }
            if (kept != i)
                MoveHitSetEntries(chunk, kept, chunk, i, 1);
            kept++;
        }
        chunk->used = kept;
    }
    return CheckedHitSet(set); // the caller's count and total are taken on trust
}

void AddIntoHitSet(HitSetChunk*& result, std::uint32_t& count, std::uint32_t& total, HitSetChunk* set,
                   std::uint32_t setCount, std::uint32_t setTotal, HitCountRule rule)
{
    if (!set || setCount == 0) {
        DeleteHitSet(set);
        return;
    }
    if (!result) {
        result = set;
        count = setCount;
        total = setTotal;
        return;
    }
    result = MergeHitSets(result, set, count, total, rule, true);
}
