// Fuzz target: the narrowed posting reader, which decodes sentence postings
// straight from a mapping of an index's SSI file. The first byte picks which
// of a set's sentences are wanted; the rest is the SSI file. At every offset
// where a set may start (the file's start and after each line end, at most
// 64 of them) the whole reader's set is read first; then, with the wanted
// sentences (some of the set's, and some beside them) installed, the narrowed
// reader must answer exactly the whole set intersected with them, counts and
// total included, and every set it makes keeps the hit set's invariants.
#include "fuzz_support.h"
#include "sample_description.h"

#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/hitset_verify.h"
#include "corpus/index_hash.h"
#include "corpus/posting_filter.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kMaxOffsets = 64;

using Counts = std::map<SentencePosition, std::uint32_t>;

// The set's entries with their counts, after checking its invariants; frees it.
Counts take_set(HitSetChunk* set, std::uint32_t count, std::uint32_t total, bool check_total)
{
    Counts entries;
    if (!set)
        return entries;
    if (const char* fault = HitSetFault(set))
        fuzz::Fail(__FILE__, __LINE__, fault);
    std::uint64_t sum = 0;
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            entries[chunk->positions[i]] = chunk->counts[i];
            sum += chunk->counts[i];
        }
    DeleteHitSet(set);
    FUZZ_CHECK(entries.size() == count);
    if (check_total)
        FUZZ_CHECK(sum == total);
    return entries;
}

void check_offset(CorpusIndex* index, std::int32_t offset, std::uint8_t pick)
{
    std::uint32_t count = 0, total = 0;
    HitSetChunk* whole_set = ReadPostingsAt(index, offset, count, total, IndexFileSsi);
    const Counts whole = take_set(whole_set, count, total, false);

    // Wanted: the set's entries whose turn the pick's bits name, and the
    // position after every third entry.
    std::vector<SentencePosition> wanted;
    int turn = 0;
    for (const auto& [position, hits] : whole) {
        (void)hits;
        if ((pick >> (turn % 8) & 1) && (wanted.empty() || wanted.back() < position))
            wanted.push_back(position);
        if (turn % 3 == 0 && position + 1 <= MaxHitPosition &&
            (wanted.empty() || wanted.back() < position + 1))
            wanted.push_back(position + 1);
        ++turn;
    }
    if (wanted.empty())
        wanted.push_back(MakeSentencePosition(0, 1));
    HitSetChunk* wanted_set = NewHitSet();
    FUZZ_CHECK(wanted_set != nullptr);
    for (SentencePosition position : wanted)
        AppendToHitSet(wanted_set, position, 1);

    PostingFilterScope filter;
    filter.Narrow(wanted_set);
    DeleteHitSet(wanted_set);
    HitSetChunk* narrowed = nullptr;
    std::uint32_t narrowed_count = 0, narrowed_total = 0;
    if (!ReadWantedPostingsAt(index, offset, IndexFileSsi, narrowed, narrowed_count, narrowed_total))
        return;
    const Counts got = take_set(narrowed, narrowed_count, narrowed_total, true);
    Counts want;
    for (SentencePosition position : wanted)
        if (const auto hit = whole.find(position); hit != whole.end())
            want.insert(*hit);
    if (got != want)
        std::fprintf(stderr, "offset %d: narrowed %zu entries, whole set within the wanted %zu\n", offset,
                     got.size(), want.size());
    FUZZ_CHECK(got == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::ReadSampleDescription();
    fuzz::InputReader input(data, size);
    const std::uint8_t pick = input.byte();
    const std::string_view bytes = input.rest();
    fuzz::WriteFile("post.SSI", bytes);

    auto* index = new CorpusIndex;
    FUZZ_CHECK(index != nullptr);
    SetIndexFileName(index, (fuzz::WorkFolder() + "/post.IDX").c_str());
    index->keyKind = KeyKindWord;
    int offsets = 0;
    for (std::size_t at = 0; at < bytes.size() && offsets < kMaxOffsets; ++at)
        if (at == 0 || bytes[at - 1] == '\n') {
            check_offset(index, static_cast<std::int32_t>(at), pick);
            ++offsets;
        }
    DeleteCorpusIndex(index);
    CloseIndexDataFiles();
    fuzz::TakeErrorCount();
    return 0;
}
