// corpus_sets.cpp: the set of all sentences, unit sets, random samples, dense
// accumulation, projection onto unit starts, compaction and sorting of sets.
#include "corpus/corpus_sets.h"

#include "core/pool.h"
#include "core/random.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset_encoding.h"
#include "corpus/sentence_position.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <numeric>
#include <string>

namespace {

// Appends entries to a set in ascending order, remembering its last chunk.
struct Appender {
    // Both are null until the first add; ReserveHitSetSlot then supplies a chunk with room and
    // leaves it in `last`, so appending does not walk the chain.
    HitSetChunk* set = nullptr;
    HitSetChunk* last = nullptr;
    std::uint32_t count = 0;
    // Once set, further adds do nothing and finish drops the whole set, so a caller never gets a
    // set with entries missing.
    bool failed = false;

    void add(SentencePosition position, std::uint32_t n)
    {
        if (failed)
            return;
        if (ReserveHitSetSlot(set, last) < 0) {
            failed = true;
            return;
        }
        const std::uint32_t i = last->used++;
        last->positions[i] = position;
        last->counts[i] = n;
        // The offsets and keys arrays are optional in a chunk; a new entry gets -1 and 0 there so
        // that no old values remain.
        if (last->offsets)
            last->offsets[i] = -1;
        if (last->keys)
            last->keys[i] = 0;
        last->total += n;
        ++count;
    }
    // The set, or none when it holds nothing (or memory ran out).
    HitSetChunk* finish(std::uint32_t& n)
    {
        // An empty result and a failed one look the same to the caller: null and a count of 0.
        if (failed || count == 0) {
            DeleteHitSet(set);
            n = 0;
            return nullptr;
        }
        n = count;
        return set;
    }
};

// A read cursor over a set's entries that steps over empty chunks.
struct Walker {
    HitSetChunk* chunk;
    std::uint32_t index = 0;
    // Settling at once means that a Walker is either done or on a real entry, also when the set is
    // null or begins with empty chunks.
    explicit Walker(HitSetChunk* set) : chunk(set) { settle(); }
    void settle()
    {
        while (chunk && index >= chunk->used) {
            chunk = chunk->next;
            index = 0;
        }
    }
    bool done() const { return chunk == nullptr; }
    SentencePosition position() const { return chunk->positions[index]; }
    // A reference into the set itself: writing through it changes the stored count but not the
    // chunk's total.
    std::uint32_t& count() const { return chunk->counts[index]; }
    void step()
    {
        ++index;
        settle();
    }
};

void move_entry(HitSetChunk* to, std::uint32_t i, const HitSetChunk* from, std::uint32_t j)
{
    to->positions[i] = from->positions[j];
    to->counts[i] = from->counts[j];
    // A source chunk without the array gives the default value, so the target keeps nothing of its
    // earlier entry.
    if (to->offsets)
        to->offsets[i] = from->offsets ? from->offsets[j] : -1;
    if (to->keys)
        to->keys[i] = from->keys ? from->keys[j] : 0;
}

// Packs the entries forward (dropping count-0 ones when asked) so that every
// chunk but the last is full; frees the emptied chunks after the last filled
// one (the first chunk always stays). Answers the entries kept.
std::uint32_t pack(HitSetChunk* set, bool dropZeros)
{
    if (!set)
        return 0;
    // Example: chunks of capacity 4 hold 2 and 3 entries. The first two of the second chunk go to
    // places 2 and 3 of the first, the third to place 0 of the second, which leaves 4 and 1 and
    // answers 5.
    HitSetChunk* write = set;
    std::uint32_t w = 0;
    std::uint32_t kept = 0;
    for (HitSetChunk* read = set; read; read = read->next)
        for (std::uint32_t r = 0; r < read->used; ++r) {
            if (dropZeros && read->counts[r] == 0)
                continue;
            if (w >= write->capacity) {
                // Closing the chunk cannot cut the reading short: within one chunk w is at most r,
                // so a full write chunk already lies behind the read chunk.
                write->used = w;
                write = write->next;
                w = 0;
            }
            // The write place never passes the read place, and a chunk of
            // capacity 0 holds nothing to read.
            if (write != read || w != r)
                move_entry(write, w, read, r);
            ++w;
            ++kept;
        }
    // Set only after the loop, because the read loop still needs the old `used`. If everything was
    // dropped, the first chunk stays with 0 entries.
    write->used = w;
    for (HitSetChunk* c = set;; c = c->next) {
        // Entries have moved between chunks, so each total is counted anew from what the chunk
        // holds now.
        c->total = SumHitCounts(c, c->used);
        if (c == write)
            break;
    }
    DeleteHitSetTail(write);
    return kept;
}

} // namespace

HitSetChunk* ReadCorpusUniverseSet(std::uint32_t& count)
{
    count = 0;
    if (PathIsEmpty(VariablesFolder))
        return nullptr;
    char path[1024];
    std::snprintf(path, sizeof path, "%s\\corpus.%s", VariablesFolder, "SSI");
    std::uint32_t total = 0;
    HitSetChunk* set = LoadHitSetFile(path, count, total);
    // A file without entries is answered like a missing one, so callers need to test only the
    // pointer.
    if (set && count == 0) {
        DeleteHitSet(set);
        set = nullptr;
    }
    return set;
}

HitSetChunk* GetCorpusUnitHits(const char* reference, int kind, std::uint32_t& count)
{
    count = 0;
    if (!reference || kind < 2 || kind > 4)
        return nullptr;
    int subtext = -1, speaker = -1;
    bool aliases = false;
    const int text = ParseTextCodeWithSubtext(reference, &subtext, &speaker, &aliases);
    if (text < 0 || text >= TotalTexts)
        return nullptr;
    // Kind 2 is a whole text, 3 a subtext and 4 one speaker within a subtext. Only the last two
    // need the subtext chains.
    if (kind != 2) {
        // The parse leaves the letter 0 when the reference names no speaker.
        if ((kind == 4 && speaker <= 0) || !TextInfo || !TextInfo->subtextChains ||
            text >= TextInfo->textCount)
            return nullptr;
        // A reference that names no subtext leaves -1, which is taken as subtext 0.
        SubtextRecord* record = GetSubtextRecord(TextInfo->subtextChains[text], subtext < 0 ? 0 : subtext);
        if (!record)
            return nullptr;
        if (kind == 3)
            return LoadSubtextUnitSet(record, count);
        const SpeakerRecord* who = FindSpeakerRecord(record->speakers, static_cast<char>(speaker));
        return who ? LoadSpeakerUnitSet(who, count) : nullptr;
    }
    // A whole text: its sentences as the text information counts them.
    return MakeTextUnitSet(TextInfo, text, count);
}

HitSetChunk* SampleHitSetPercent(HitSetChunk* set, int percentage, std::uint32_t& count)
{
    Appender out;
    for (Walker w(set); !w.done(); w.step()) {
        int r;
        // Draws from 32700 up are thrown away, so that 0 to 32699 falls into 100 equal groups of
        // 327 values and no percentage is favoured.
        do
            r = NextRandom();
        while (r >= 32700);
        // With 10 percent a draw of 3269 gives 9 and is kept, while 3270 gives 10 and is not. A
        // kept entry counts 1 whatever it counted before.
        if (r / 327 < percentage)
            out.add(w.position(), 1);
    }
    return out.finish(count);
}

HitSetChunk* DrawRandomSample(std::uint32_t& count, int percentage, std::uint32_t seed)
{
    count = 0;
    if (percentage < 1)
        return nullptr;
    HitSetChunk* universe = ReadCorpusUniverseSet(count);
    // At 100 percent or more the universe itself is the answer, with its own counts and without a
    // draw; the caller owns it like a sample.
    if (!universe || percentage >= 100)
        return universe;
    // Seeded right before the draws, so the same seed and percentage pick the same sentences again
    // from the same universe.
    SeedRandom(seed);
    HitSetChunk* sample = SampleHitSetPercent(universe, percentage, count);
    DeleteHitSet(universe);
    return sample;
}

HitTextIndex* BuildHitSetTextIndex(HitSetChunk* set)
{
    auto* index = new HitTextIndex;
    const int texts = std::max(TotalTexts, 0);
    index->texts.resize(static_cast<std::size_t>(texts));
    Walker w(set);
    for (int t = 0; t < texts && !w.done(); ++t) {
        const SentencePosition first = MakeSentencePosition(static_cast<std::uint32_t>(t), 1);
        // One pass serves all texts because the walker never goes back; the set must therefore be
        // in ascending order of position.
        while (!w.done() && HitPositionBelow(w.position(), first))
            w.step();
        // A text whose sentence 1 is not in the set keeps an empty cursor. The cursors point into
        // the set's chunks, so the set must not be packed or freed while the index is in use.
        if (!w.done() && w.position() == first)
            index->texts[static_cast<std::size_t>(t)] = HitCursor{w.chunk, w.index};
    }
    return index;
}

void FreeHitTextIndex(HitTextIndex* index)
{
    // The set of missed hits belongs to the index and goes with it.
    if (index)
        DeleteHitSet(index->missed);
    delete index;
}

HitSetChunk* AccumulateByTextIndex(HitSetChunk* target, HitSetChunk* set, const HitTextIndex* index,
                                   std::uint32_t& missedCount)
{
    Appender missed;
    HitCursor at{};
    bool placed = false;
    std::uint32_t atText = 0, atSentence = 0;
    for (Walker w(set); !w.done(); w.step()) {
        const SentencePosition p = w.position();
        const std::uint32_t text = TextOfPosition(p), sentence = SentenceOfPosition(p);
        std::uint32_t steps = 0;
        // Going on from the last hit saves steps: from sentence 5 to 9 takes 4 steps, against 8
        // from the start of the text. A repeated or lower sentence starts from the text's
        // beginning.
        if (placed && text == atText && sentence > atSentence) {
            steps = sentence - atSentence;
        } else if (index && text < index->texts.size() && index->texts[text].chunk && sentence >= 1) {
            at = index->texts[text];
            steps = sentence - 1;
        } else {
            // With no place to start from, the walk is skipped and the search below finds the
            // entry.
            at.chunk = nullptr;
        }
        while (at.chunk && steps > 0) {
            // Entries left in this chunk, the current one included. With 10 used, index 7 and 5
            // steps, room is 3, so 2 steps remain from entry 0 of the next chunk.
            const std::uint32_t room = at.chunk->used - at.index;
            if (steps < room) {
                at.index += steps;
                steps = 0;
            } else {
                steps -= room;
                at.chunk = at.chunk->next;
                at.index = 0;
                while (at.chunk && at.chunk->used == 0)
                    at.chunk = at.chunk->next;
            }
        }
        // The walk trusts the target to hold every sentence; where it does
        // not, the count is not put on a neighbour but handed back.
        if (!at.chunk || at.chunk->positions[at.index] != p) {
            HitSetChunk* chunk = nullptr;
            std::uint32_t i = 0;
            if (HitSetContains(target, p, chunk, i)) {
                at = HitCursor{chunk, i};
            } else {
                missed.add(p, w.count());
                // The cursor is not on this hit, so the next one must not count its steps from
                // here.
                placed = false;
                continue;
            }
        }
        at.chunk->counts[at.index] += w.count();
        // Kept in step with the count just changed, so the target needs no recount afterwards.
        at.chunk->total += w.count();
        placed = true;
        atText = text;
        atSentence = sentence;
    }
    // The added set is used up here; the caller keeps only the target and the answered set of
    // missed hits.
    DeleteHitSet(set);
    return missed.finish(missedCount);
}

void MapHitsToUnitStarts(HitSetChunk* set, HitSetChunk* unitStarts)
{
    const Walker first(unitStarts);
    HitCursor at{};
    std::uint32_t* gathered = nullptr;
    SentencePosition gatheredStart = 0;
    for (Walker w(set); !w.done(); w.step()) {
        const SentencePosition p = w.position();
        if (!at.chunk) {
            // A hit before the first unit start belongs to no unit. Its count becomes 0, but its
            // entry stays.
            if (first.done() || HitPositionBelow(p, first.position())) {
                w.count() = 0;
                continue;
            }
            at = HitCursor{first.chunk, first.index};
        }
        // Whole chunks of starts at or below p are passed at once, then the
        // last start at or below p is found within the chunk.
        for (;;) {
            HitSetChunk* next = at.chunk->next;
            while (next && next->used == 0)
                next = next->next;
            // The cursor only moves forward, so both the hits and the starts must be in ascending
            // order.
            if (!next || HitPositionBelow(p, next->positions[0]))
                break;
            at = HitCursor{next, 0};
        }
        // The start at the cursor is already known to be at or below p, so the search begins
        // behind it. With starts 10, 20, 30, the cursor on 10 and p = 25, it finds 30 at index 2,
        // and one back is 20.
        const SentencePosition* begin = at.chunk->positions + at.index + 1;
        const SentencePosition* end = at.chunk->positions + at.chunk->used;
        const SentencePosition* after = std::upper_bound(
            begin, end, p, [](SentencePosition a, SentencePosition b) { return HitPositionBelow(a, b); });
        at.index = static_cast<std::uint32_t>(after - at.chunk->positions) - 1;
        const SentencePosition start = at.chunk->positions[at.index];
        // The first hit of a unit collects the others. With starts 20 and 30, hits 21, 25 and 31
        // counting 2, 1 and 4 become 20 with 3, 25 with 0 and 30 with 4; CompactHitSet can then
        // drop the zero.
        if (gathered && gatheredStart == start) {
            *gathered += w.count();
            w.count() = 0;
        } else {
            w.chunk->positions[w.index] = start;
            gathered = &w.count();
            gatheredStart = start;
        }
    }
    for (HitSetChunk* c = set; c; c = c->next)
        c->total = SumHitCounts(c, c->used);
}

HitSetChunk* ExpandHitsToUnitRanges(HitSetChunk* hits, std::uint32_t& count, HitSetChunk* unitStarts,
                                    HitSetChunk* members)
{
    Appender out;
    Walker starts(unitStarts);
    for (Walker w(hits); !w.done(); w.step()) {
        const SentencePosition h = w.position();
        // The starts are walked only once, so the hits must ascend; a hit that is not itself a
        // unit start is passed over.
        while (!starts.done() && HitPositionBelow(starts.position(), h))
            starts.step();
        if (starts.done() || starts.position() != h)
            continue;
        // A copy, so that looking up where the unit ends does not move `starts`, which the next
        // hit still needs.
        Walker next = starts;
        next.step();
        HitCursor at{};
        SeekHitCursor(members, h, at);
        Walker m(members);
        m.chunk = at.chunk;
        m.index = at.index;
        // The cursor was put in from outside, so it is settled again in case it stands behind the
        // last entry of its chunk.
        m.settle();
        if (m.done())
            continue;
        // The member at or after the hit is always taken.
        out.add(m.position(), 1);
        // The next start is the open end of the range: with starts 10 and 20 and members 10, 12,
        // 15, 20, hit 10 gives 10, 12 and 15. The last unit runs to the end of the members.
        for (m.step(); !m.done() && (next.done() || HitPositionBelow(m.position(), next.position()));
             m.step())
            out.add(m.position(), 1);
    }
    DeleteHitSet(hits);
    return out.finish(count);
}

// Drops entries that count 0 and answers how many remain; RepackHitSet closes the same gaps but
// keeps those entries.
std::uint32_t CompactHitSet(HitSetChunk* set) { return pack(set, true); }

void RepackHitSet(HitSetChunk* set) { pack(set, false); }

void RemoveZeroHitEntries(HitSetChunk* set)
{
    // Works within each chunk, so no entry changes its chunk and a chunk may end up empty. The
    // totals stay right because only counts of 0 go.
    for (HitSetChunk* c = set; c; c = c->next) {
        std::uint32_t w = 0;
        for (std::uint32_t r = 0; r < c->used; ++r)
            if (c->counts[r] != 0) {
                if (w != r)
                    move_entry(c, w, c, r);
                ++w;
            }
        c->used = w;
    }
}

void SortHitPositions(HitSetChunk* set, bool (*less)(SentencePosition, SentencePosition, void*),
                      void* context)
{
    struct Row {
        SentencePosition position;
        std::uint32_t count;
    };
    std::vector<Row> rows;
    for (HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            rows.push_back(Row{c->positions[i], c->counts[i]});
    if (rows.size() < 2)
        return;
    // `less` must be a strict ordering, and entries it holds equal may come out in any order. A
    // set sorted by something other than position no longer suits the functions here that walk
    // forward by position.
    std::sort(rows.begin(), rows.end(),
              [&](const Row& a, const Row& b) { return less(a.position, b.position, context); });
    // k runs on across the chunks, so the rows fill the same places again and every chunk keeps
    // its number of entries.
    std::size_t k = 0;
    for (HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i, ++k) {
            c->positions[i] = rows[k].position;
            c->counts[i] = rows[k].count;
        }
}

namespace {

std::string kept_name(SentencePosition position)
{
    char name[256];
    SentenceRecordingName(static_cast<int>(TextOfPosition(position)),
                          static_cast<int>(SentenceOfPosition(position)), name, sizeof name);
    std::string kept(name);
    if (kept.size() > RecordingNameKept)
        kept.resize(RecordingNameKept);
    // Lower case makes names that differ only in case compare equal. The cast is needed because
    // tolower is undefined for negative characters.
    for (char& c : kept)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kept;
}

} // namespace

HitSetChunk* FindNextHitWithOtherSoundName(HitSetChunk* chunk, std::int32_t& index, int step)
{
    if (step == 0 || !chunk || index < 0 || static_cast<std::uint32_t>(index) >= chunk->used)
        return nullptr;
    step = step > 0 ? 1 : -1;
    const std::string reference = kept_name(chunk->positions[index]);
    const int playing = PlayingRecordingText();
    // Signed and wide, so that stepping back from entry 0 gives -1 and not a huge index.
    std::int64_t i = index;
    for (HitSetChunk* c = chunk; c;) {
        // Leaving an empty chunk works in both directions: i becomes 0 or -1, both out of range,
        // so the loop goes on to the next one.
        if (i < 0 || i >= static_cast<std::int64_t>(c->used)) {
            c = step > 0 ? c->next : c->prev;
            if (!c)
                return nullptr;
            i = step > 0 ? 0 : static_cast<std::int64_t>(c->used) - 1;
            continue;
        }
        const SentencePosition position = c->positions[i];
        const int text = static_cast<int>(TextOfPosition(position));
        if (TextHasRecordings(text)) {
            // Names are compared by the part kept of the reference, so that a
            // name longer than that is not taken for another one.
            const std::string name = kept_name(position);
            // The same name is also accepted when its text is not the one playing. The starting
            // hit is tested first, so it is answered itself if text 3 is playing and the hit is in
            // text 5.
            if (!name.empty() && (name != reference || text != playing)) {
                // Changed only on success; when no hit is found, the caller's index stays as it
                // was.
                index = static_cast<std::int32_t>(i);
                return c;
            }
        }
        i += step;
    }
    return nullptr;
}
