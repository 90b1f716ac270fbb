// posting_filter.cpp: the narrowed readers of sentence postings (see
// posting_filter.h): a decoder of the hit-set text that hands on only the
// wanted entries and refuses anything but a whole, sound set, and the merge
// of many entries' lists into counts per wanted sentence.
#include "corpus/posting_filter.h"

#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_entry.h"
#include "corpus/index_sid_reader.h"
#include "corpus/settings_paths.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Past every position a set may hold (positions stay below 2^31).
constexpr SentencePosition kBeyondAll = 0xFFFFFFFFu;

// Entry lists longer than this take the whole merge's dense way
// (index_entry_merge.cpp), whose sums drop to nothing at 0.
constexpr int kDenseThreshold = 100;

struct Mapping {
    const CorpusIndex* index;
    int which;
    MappedBytes bytes;
    std::FILE* stream; // over the bytes, made when first asked for
};

// Buffer sizes of the streams over mapped files: the key file is read an
// entry here and there, the postings files a set at a time.
constexpr std::size_t kKeyStreamBuffer = 512;
constexpr std::size_t kPostingStreamBuffer = 8192;

} // namespace

struct PostingFilterState {
    // The wanted positions ascending, then kBeyondAll.
    std::vector<SentencePosition> wanted{kBeyondAll};
    std::uint32_t n = 0;
    // Per wanted position: 1 when the set of all sentences holds it (asked
    // for only by a dense merge).
    std::vector<std::uint8_t> inUniverse;
    bool inUniverseKnown = false;
    // The set of all sentences, read once when a dense merge first wants it.
    std::vector<SentencePosition> universe;
    bool universeRead = false;
    std::vector<Mapping> mappings;
    // Scratch of one merge and one posting.
    std::vector<std::uint32_t> sums;
    std::vector<std::uint8_t> present;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pending;

    ~PostingFilterState()
    {
        for (Mapping& m : mappings) {
            if (m.stream)
                std::fclose(m.stream);
            UnmapBytes(m.bytes);
        }
    }

    // The index's data file, mapped once per scope (its bytes none when the
    // file cannot be mapped).
    Mapping& mapping_of(CorpusIndex* index, int which, std::FILE* stream)
    {
        for (Mapping& m : mappings)
            if (m.index == index && m.which == which)
                return m;
        if (!stream)
            stream = OpenIndexDataFile(index, which);
        mappings.push_back({index, which, stream ? MapStreamBytes(stream) : MappedBytes{}, nullptr});
        return mappings.back();
    }
    const MappedBytes* mapping(CorpusIndex* index, int which, std::FILE* stream)
    {
        const Mapping& m = mapping_of(index, which, stream);
        return m.bytes.data ? &m.bytes : nullptr;
    }

    bool universe_available()
    {
        if (!universeRead) {
            universeRead = true;
            std::uint32_t count = 0;
            HitSetChunk* set = ReadCorpusUniverseSet(count);
            for (const HitSetChunk* c = set; c; c = c->next)
                universe.insert(universe.end(), c->positions, c->positions + c->used);
            DeleteHitSet(set);
            // A set that was read holds at least one entry (an empty one is none).
            if (count == 0)
                universe.clear();
        }
        return !universe.empty();
    }

    const std::vector<std::uint8_t>& wanted_in_universe()
    {
        if (!inUniverseKnown) {
            inUniverseKnown = true;
            inUniverse.assign(n, 0);
            std::size_t u = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                while (u < universe.size() && universe[u] < wanted[i])
                    ++u;
                inUniverse[i] = u < universe.size() && universe[u] == wanted[i];
            }
        }
        return inUniverse;
    }
};

namespace {

PostingFilterState* g_active = nullptr;
const PostingFilterScope* g_owner = nullptr;

// Walks the wanted positions forward along one ascending posting.
class WantedWalk {
public:
    explicit WantedWalk(const PostingFilterState& state) : wanted_(state.wanted.data()), n_(state.n) {}

    // The slot of p among the wanted positions, or -1. Positions asked for
    // ascend.
    [[gnu::always_inline]] std::int64_t find(SentencePosition p)
    {
        // A few steps one by one (a posting mostly passes the wanted
        // positions one or two at a time), then by leaps.
        for (int step = 0; wanted_[at_] < p; ++step) {
            if (step == 4) {
                advance(p);
                break;
            }
            ++at_;
        }
        return wanted_[at_] == p ? static_cast<std::int64_t>(at_) : -1;
    }

private:
    // Gallops to the first wanted position at or above p: wanted_[at_] < p.
    void advance(SentencePosition p)
    {
        std::uint32_t bound = 1;
        while (at_ + bound < n_ && wanted_[at_ + bound] < p)
            bound <<= 1;
        const SentencePosition* first = wanted_ + at_ + bound / 2 + 1;
        const SentencePosition* last = wanted_ + std::min(at_ + bound, n_) + 1;
        at_ = static_cast<std::uint32_t>(std::lower_bound(first, last, p) - wanted_);
    }

    const SentencePosition* wanted_;
    std::uint32_t n_;
    std::uint32_t at_ = 0;
};

// The bytes of one set; `at` is the next byte not yet taken.
struct Bytes {
    const unsigned char* at;
    const unsigned char* end;
    [[gnu::always_inline]] int peek() const { return at < end ? *at : EOF; }
    [[gnu::always_inline]] void take()
    {
        if (at < end)
            ++at;
    }
};

inline bool number_byte(int c) { return (c >= '0' && c <= '9') || c == '-'; }

// The number reader of the hit-set text: an empty run or one that begins with
// "-" is -1, else the value of its leading digits, held at 2^32 - 1. The
// digits and "-" signs after them are taken.
std::int64_t scan_number(Bytes& in)
{
    const int first = in.peek();
    if (!number_byte(first))
        return -1;
    std::uint64_t value = 0;
    while (in.at < in.end && *in.at >= '0' && *in.at <= '9') {
        value = value * 10 + static_cast<unsigned>(*in.at - '0');
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu;
        ++in.at;
    }
    while (in.at < in.end && number_byte(*in.at))
        ++in.at;
    return first == '-' ? -1 : static_cast<std::int64_t>(value);
}

[[gnu::always_inline]] inline bool code_byte(int c, std::uint32_t& value)
{
    if (c < 96 || c > 254)
        return false;
    value = static_cast<std::uint32_t>(c) - 96u;
    return true;
}

// A count code: a byte of 65 or more alone, "?" and three code bytes, any
// other byte and two. False when it breaks off or holds a byte outside the code.
bool scan_count(Bytes& in, std::uint32_t& value)
{
    const int lead = in.peek();
    if (lead == EOF)
        return false;
    if (lead >= 65) {
        if (!code_byte(lead, value))
            return false;
        ++in.at;
        return true;
    }
    const int digits = lead == '?' ? 3 : 2;
    std::uint32_t result = 0;
    for (int i = 0; i < digits; ++i) {
        ++in.at;
        std::uint32_t digit = 0;
        if (!code_byte(in.peek(), digit))
            return false;
        result = result * 159u + digit;
    }
    ++in.at;
    value = result;
    return true;
}

// The common entry, taken without bounds checks where 16 bytes or more are
// left: up to seven digits (nine where bytes are not read eight at once), then a one-byte count code, or "@" or "?" and its
// code bytes. False, with nothing taken, for any other entry.
[[gnu::always_inline]] inline bool fast_entry(Bytes& in, std::uint32_t& difference, std::uint32_t& hits)
{
    if (in.end - in.at < 16)
        return false;
    const unsigned char* p = in.at;
    std::uint32_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at once: the digits before the first other byte, read
        // as one number (the first byte is the lowest).
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t values = word - 0x3030303030303030u;
        const std::uint64_t others =
            (values | ((word & 0x7F7F7F7F7F7F7F7Fu) + 0x4646464646464646u) | word) & 0x8080808080808080u;
        if (others == 0)
            return false; // eight digits or more: the plain reader
        const int digits = std::countr_zero(others) / 8;
        if (digits == 0)
            return false;
        std::uint64_t v = values << (8 * (8 - digits));
        v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
        v = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
        value = static_cast<std::uint32_t>(v);
        p += digits;
    } else {
        unsigned digit = static_cast<unsigned>(*p) - '0';
        if (digit >= 10)
            return false;
        value = digit;
        ++p;
        for (int k = 1; (digit = static_cast<unsigned>(*p) - '0') < 10; ++k) {
            if (k == 9)
                return false;
            value = value * 10 + digit;
            ++p;
        }
    }
    std::uint32_t code = 0;
    if (code_byte(*p, code)) {
        hits = code;
        p += 1;
    } else if (*p == '@') {
        std::uint32_t a = 0, b = 0;
        if (!code_byte(p[1], a) || !code_byte(p[2], b))
            return false;
        hits = a * 159u + b;
        p += 3;
    } else if (*p == '?') {
        std::uint32_t a = 0, b = 0, c = 0;
        if (!code_byte(p[1], a) || !code_byte(p[2], b) || !code_byte(p[3], c))
            return false;
        hits = (a * 159u + b) * 159u + c;
        p += 4;
    } else {
        return false;
    }
    difference = value;
    in.at = p;
    return true;
}

// Decodes the set at `at` as ReadHitSet reads it, handing every entry to
// `keep` in ascending order. True for a sound set read whole (or one whose
// header says it is empty); false for anything else: a fault, a set that
// breaks off, a header beyond the limit. Entries handed on before a false
// answer are not to be used.
template <typename Keep>
bool decode_sound_set(const unsigned char* at, const unsigned char* end, SentencePosition limit, Keep&& keep)
{
    Bytes in{at, end};
    if (in.peek() == EOF)
        return false;
    const std::int64_t wanted = scan_number(in);
    in.take(); // "["
    scan_number(in);
    in.take(); // "]"
    if (wanted <= 0)
        return true;
    if (in.peek() == '~')
        in.take();
    if (wanted > static_cast<std::int64_t>(limit))
        return false;
    const auto most = static_cast<std::uint32_t>(wanted);
    std::uint32_t read = 0;
    std::uint64_t previous = 0;
    while (read < most) {
        std::uint32_t fastDifference = 0, hits = 0;
        if (fast_entry(in, fastDifference, hits)) {
            if (fastDifference == 0 && read > 0)
                return false;
            previous += fastDifference;
            if (previous > limit)
                return false;
            keep(static_cast<SentencePosition>(previous), hits);
            ++read;
            continue;
        }
        const int c = in.peek();
        if (c == EOF)
            return false;
        if (c == '*') {
            in.take();
            const std::int64_t run = scan_number(in);
            in.take(); // "*"
            if (run <= 0)
                continue;
            const auto k = static_cast<std::uint32_t>(
                std::min<std::int64_t>(run, static_cast<std::int64_t>(most - read)));
            if (previous + k > limit)
                return false;
            for (std::uint32_t i = 0; i < k; ++i)
                keep(static_cast<SentencePosition>(++previous), 1u);
            read += k;
            continue;
        }
        const std::int64_t difference = scan_number(in);
        if (!scan_count(in, hits))
            return false;
        if (difference < 0 || (difference == 0 && read > 0))
            return false;
        if (previous + static_cast<std::uint64_t>(difference) > limit)
            return false;
        previous += static_cast<std::uint64_t>(difference);
        keep(static_cast<SentencePosition>(previous), hits);
        ++read;
    }
    return true;
}

// The wanted entries of the posting at the offset into state.pending as
// (slot, count); false when the text is not a whole, sound set.
bool gather_wanted(PostingFilterState& state, const MappedBytes& bytes, std::int32_t offset)
{
    state.pending.clear();
    WantedWalk walk(state);
    auto keep = [&](SentencePosition p, std::uint32_t hits) {
        const std::int64_t slot = walk.find(p);
        if (slot >= 0)
            state.pending.emplace_back(static_cast<std::uint32_t>(slot), hits);
    };
    return decode_sound_set(bytes.data + offset, bytes.data + bytes.size, CorpusPositionLimit(), keep);
}

// The wanted entries of a set read whole into state.pending; the set is freed.
void gather_wanted_of(PostingFilterState& state, HitSetChunk* set)
{
    state.pending.clear();
    WantedWalk walk(state);
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i) {
            const std::int64_t slot = walk.find(c->positions[i]);
            if (slot >= 0)
                state.pending.emplace_back(static_cast<std::uint32_t>(slot), c->counts[i]);
        }
    DeleteHitSet(set);
}

// Appends entries in ascending order to a new set.
struct SetBuilder {
    HitSetChunk* set = nullptr;
    HitSetChunk* last = nullptr;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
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
        last->total += n;
        total += n;
        ++count;
    }
    // The set, or none when it holds nothing.
    HitSetChunk* finish(std::uint32_t& n, std::uint32_t& sum)
    {
        if (count == 0) {
            DeleteHitSet(set);
            set = nullptr;
        }
        n = set ? count : 0;
        sum = set ? total : 0;
        return set;
    }
};

bool holds_sentences(const CorpusIndex* index, int which)
{
    // As ReadPostingsAt tells them apart: the number indexes' sets, and the
    // fourth sets of an index whose lists are in its SSO file, hold offsets.
    return index->keyKind != KeyKindNumber &&
           !(which == IndexFileSsi && (index->flag & 3) == IndexPostingsInSso);
}

} // namespace

PostingFilterScope::PostingFilterScope() : state_(std::make_unique<PostingFilterState>())
{
    if (!g_owner) {
        g_owner = this;
        installed_ = true;
    }
}

PostingFilterScope::~PostingFilterScope()
{
    if (installed_) {
        if (g_active == state_.get())
            g_active = nullptr;
        g_owner = nullptr;
    }
}

void PostingFilterScope::Narrow(const HitSetChunk* wanted)
{
    PostingFilterState& s = *state_;
    s.wanted.clear();
    for (const HitSetChunk* c = wanted; c; c = c->next)
        s.wanted.insert(s.wanted.end(), c->positions, c->positions + c->used);
    s.n = static_cast<std::uint32_t>(s.wanted.size());
    s.wanted.push_back(kBeyondAll);
    s.inUniverseKnown = false;
    if (installed_)
        g_active = s.n > 0 ? state_.get() : nullptr;
}

void PostingFilterScope::Widen()
{
    state_->wanted.assign(1, kBeyondAll);
    state_->n = 0;
    state_->inUniverseKnown = false;
    if (installed_ && g_active == state_.get())
        g_active = nullptr;
}

std::uint32_t PostingFilterScope::WantedCount() const { return installed_ ? state_->n : 0; }

bool PostingFilterActive() { return g_active != nullptr; }

std::FILE* PostingFilterScope::IndexStream(CorpusIndex* index, int which)
{
    if (!installed_ || !index || which < 0 || which > 2)
        return nullptr;
    Mapping& m = state_->mapping_of(index, which, nullptr);
    if (!m.bytes.data)
        return nullptr;
    if (!m.stream) {
        m.stream = fmemopen(const_cast<unsigned char*>(m.bytes.data), m.bytes.size, "r");
        if (m.stream)
            std::setvbuf(m.stream, nullptr, _IOFBF,
                         which == IndexFileSid ? kKeyStreamBuffer : kPostingStreamBuffer);
    }
    return m.stream;
}

std::FILE* ScopedIndexStream(CorpusIndex* index, int which)
{
    // Mapping a file costs more than a short lookup's seeks: only the long
    // reading of a narrowed stage takes it.
    return g_owner && g_active ? const_cast<PostingFilterScope*>(g_owner)->IndexStream(index, which)
                               : nullptr;
}

std::uint32_t CorpusSentenceEstimate()
{
    if (PathIsEmpty(VariablesFolder))
        return 0;
    const std::string path = std::string(VariablesFolder) + "\\corpus.SSI";
    std::FILE* file = FileOpen(path.c_str(), "rt");
    if (!file)
        return 0;
    std::uint32_t count = 0, total = 0;
    if (!ReadHitSetHeader(file, count, total))
        count = 0;
    std::fclose(file);
    return count;
}

bool ReadWantedPostingsAt(CorpusIndex* index, std::int32_t offset, int which, HitSetChunk*& set,
                          std::uint32_t& count, std::uint32_t& total)
{
    PostingFilterState* state = g_active;
    if (!state || !index || !holds_sentences(index, which))
        return false;
    const MappedBytes* bytes = state->mapping(index, which, nullptr);
    // An offset outside the file is left to the whole reader, which says so.
    if (!bytes || offset < 0 || static_cast<std::size_t>(offset) >= bytes->size)
        return false;
    if (!gather_wanted(*state, *bytes, offset)) {
        std::uint32_t c = 0, t = 0;
        gather_wanted_of(*state, ReadPostingsAt(index, offset, c, t, which));
    }
    SetBuilder out;
    for (const auto& [slot, hits] : state->pending)
        out.add(state->wanted[slot], hits);
    set = out.finish(count, total);
    return true;
}

bool MergeWantedEntryPostings(CorpusIndex* index, int which, std::FILE* stream, IndexEntry* list,
                              HitSetChunk*& result, std::uint32_t& count, std::uint32_t& total, int mask)
{
    PostingFilterState* state = g_active;
    if (!state || !index || !stream)
        return false;
    const MappedBytes* bytes = state->mapping(index, which, stream);
    if (!bytes)
        return false;
    int n = 0;
    for (IndexEntry* e = list; e && n <= kDenseThreshold; e = e->next)
        ++n;
    const bool longList = n > kDenseThreshold;
    state->sums.assign(state->n, 0);
    state->present.assign(state->n, 0);
    const int lists = (mask & 4) ? 3 : 2;
    const int readMask = (mask & 4) && !(mask & 1) ? mask & ~4 : mask;
    const auto end = static_cast<std::int64_t>(bytes->size);
    while (list) {
        IndexEntry* next = list->next;
        for (int j = 0; j < lists; ++j) {
            const std::int32_t offset = list->offsets[j];
            if (offset < 0 || offset >= end || !(readMask & (1 << j)))
                continue;
            if (!gather_wanted(*state, *bytes, offset)) {
                // As the whole merge reads it: a set without entries adds nothing.
                std::uint32_t c = 0, t = 0;
                HitSetChunk* set =
                    std::fseek(stream, offset, SEEK_SET) == 0 ? ReadHitSet(nullptr, stream, c, t) : nullptr;
                if (set && c == 0) {
                    DeleteHitSet(set);
                    set = nullptr;
                }
                gather_wanted_of(*state, set);
            }
            for (const auto& [slot, hits] : state->pending) {
                state->sums[slot] += hits;
                state->present[slot] = 1;
            }
        }
        DeleteIndexEntry(list);
        list = next;
    }
    // The dense way (taken when the set of all sentences reads) sums into
    // that set and drops what sums to 0 there; sentences it lacks are united
    // as the short way unites all, keeping a sum of 0. Only a sum of 0 asks.
    const std::vector<std::uint8_t>* inUniverse = nullptr;
    SetBuilder out;
    for (std::uint32_t slot = 0; slot < state->n; ++slot) {
        if (!state->present[slot])
            continue;
        if (state->sums[slot] == 0 && longList) {
            if (!inUniverse && state->universe_available())
                inUniverse = &state->wanted_in_universe();
            if (inUniverse && (*inUniverse)[slot])
                continue;
        }
        out.add(state->wanted[slot], state->sums[slot]);
    }
    result = out.finish(count, total);
    return true;
}
