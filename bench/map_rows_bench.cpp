// map_rows_bench: the Corpus Map's outline of a synthetic corpus of 5,000
// texts of 2 subtexts with 4 speakers each (24 sentences a text), with a
// speaker variable of six values and a numeric text variable of ten years,
// written by the project's own writers and loaded as the program loads them.
//
// Outline: the map's rows of a variable built whole (mirrored values, text,
// subtext and speaker rows, sorting, the six counts and the other variables'
// values of every row) against grouping the same records, each named as its
// row is, into an ordered map by value with the same six counts.
// Selection: the set of a variable query that selects every value of the
// speaker variable singly, against reading the same sets, written as plain
// sorted numbers, into vectors and merging them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "bench/map_bench_corpus.h"
#include "cmap/map_rows.h"
#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "cmap/variable_files.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/text_info_writer.h"

namespace {

using mapbench::corpus;
using mapbench::kPerSpeaker;
using mapbench::kSpeakers;
using mapbench::kSubtexts;
using mapbench::kTexts;

// ---- the baseline of the outline ----

struct Counts {
    std::set<int> texts;
    std::set<const void*> subtexts;
    std::uint32_t speakers = 0, units = 0, elements = 0, words = 0;
};

// Each speaker (for the speaker variable), or text with its subtexts and
// speakers (for the text variable), with a value, named as its row is,
// grouped by value in ordered maps, and each value's counts.
std::size_t group_records(VAR* variable)
{
    const int column = VariableColumn(variable);
    std::map<const VAR*, std::map<std::string, const void*>> rows;
    std::map<const VAR*, Counts> counts;
    char code[TextInfoNameBufferSize];
    for (int t = 0; t < TextInfo->textCount; ++t) {
        if (!TextInfo->subtextChains[t])
            continue;
        FormatTextCode(code, sizeof code, t, false);
        if (variable->level == 1) {
            const VAR* value = TextVariableValue(t, column);
            if (!value)
                continue;
            auto& named = rows[value];
            named.emplace(code, TextInfo);
            Counts& c = counts[value];
            c.texts.insert(t);
            int n = 1;
            for (const SubtextRecord* sub = TextInfo->subtextChains[t]; sub; sub = sub->next, ++n) {
                const std::string subtext = std::string(code) + ":" + std::to_string(n);
                named.emplace(subtext, sub);
                for (const SpeakerRecord* s = sub->speakers; s; s = s->next)
                    named.emplace(subtext + ":" + s->letter, s);
                c.subtexts.insert(sub);
                c.speakers += static_cast<std::uint32_t>(sub->speakerCount);
                c.units += static_cast<std::uint32_t>(sub->unitCount);
            }
            c.elements += static_cast<std::uint32_t>(TextInfo->pairFirst[t]);
            c.words += static_cast<std::uint32_t>(TextInfo->pairSecond[t]);
            continue;
        }
        int n = 1;
        for (const SubtextRecord* sub = TextInfo->subtextChains[t]; sub; sub = sub->next, ++n)
            for (const SpeakerRecord* s = sub->speakers; s; s = s->next) {
                const VAR* value = SpeakerVariableValue(s, column);
                if (!value)
                    continue;
                rows[value].emplace(std::string(code) + ":" + std::to_string(n) + ":" + s->letter, s);
                Counts& c = counts[value];
                c.texts.insert(t);
                c.subtexts.insert(sub);
                ++c.speakers;
                c.units += static_cast<std::uint32_t>(s->unitCount);
                c.elements += static_cast<std::uint32_t>(s->pairFirst);
                c.words += static_cast<std::uint32_t>(s->pairSecond);
            }
    }
    std::size_t total = 0;
    for (const auto& [value, named] : rows)
        total += named.size() + counts[value].texts.size() + counts[value].subtexts.size();
    return total;
}

void outline(benchmark::State& state, const char* name)
{
    if (!corpus().ok()) {
        state.SkipWithError("the synthetic corpus was not made");
        return;
    }
    VAR* variable = corpus().variable(name);
    std::size_t rows = 0;
    bench::RunBesideBaseline(
        state, "outlines/s", 1,
        [&] {
            VAR_V* root = nullptr;
            const double ns = bench::Timed([&] { root = MakeCorpusMapOutline(variable, "Bench", nullptr); });
            rows = root ? static_cast<std::size_t>(root->NumberRows(0, 20)) : 0;
            DeleteMapOutline(root);
            return ns;
        },
        [&] { benchmark::DoNotOptimize(group_records(variable)); });
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_OutlineOfSpeakerVariable(benchmark::State& state) { outline(state, "role"); }
void BM_OutlineOfNumericTextVariable(benchmark::State& state) { outline(state, "year"); }
BENCHMARK(BM_OutlineOfSpeakerVariable)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_OutlineOfNumericTextVariable)->Unit(benchmark::kMillisecond)->Iterations(12);

// ---- the selection ----

std::vector<SentencePosition> read_plain(std::FILE* file, long offset)
{
    std::vector<SentencePosition> out;
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return out;
    char line[32];
    if (!std::fgets(line, sizeof line, file))
        return out;
    const std::size_t n = std::strtoul(line, nullptr, 10);
    std::string text(n * 12 + 2, '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), file);
    const char* p = text.data();
    const char* end = p + got;
    out.reserve(n);
    for (std::size_t i = 0; i < n && p < end; ++i) {
        SentencePosition value = 0;
        p = std::from_chars(p, end, value).ptr + 1;
        out.push_back(value);
    }
    return out;
}

std::size_t merge_plain_sets()
{
    std::FILE* file = std::fopen(corpus().plain_file().c_str(), "rb");
    if (!file)
        return 0;
    std::vector<std::vector<SentencePosition>> sets;
    std::size_t room = 0;
    for (long offset : corpus().plain_offsets()) {
        sets.push_back(read_plain(file, offset));
        room += sets.back().size();
    }
    std::fclose(file);
    // Each set joins the union so far, two buffers taking turns.
    std::vector<SentencePosition> buffers[2] = {std::vector<SentencePosition>(room),
                                                std::vector<SentencePosition>(room)};
    std::size_t size = 0;
    int current = 0;
    for (const std::vector<SentencePosition>& set : sets) {
        const SentencePosition* from = buffers[current].data();
        SentencePosition* end =
            std::set_union(from, from + size, set.begin(), set.end(), buffers[1 - current].data());
        current = 1 - current;
        size = static_cast<std::size_t>(end - buffers[current].data());
    }
    return size;
}

void BM_SelectionOfEveryValueSingly(benchmark::State& state)
{
    if (!corpus().ok()) {
        state.SkipWithError("the synthetic corpus was not made");
        return;
    }
    VAR* role = corpus().variable("role");
    role->SetSelectionRecursive(0);
    for (VAR* value = role->FirstChild(); value; value = value->Next())
        value->flags |= VarSelected;
    std::uint32_t count = 0;
    bench::RunBesideBaseline(
        state, "Mentries/s", kTexts * kSubtexts * kSpeakers * kPerSpeaker / 1e6,
        [&] {
            HitSetChunk* set = role->BuildSelectionSet(VarSelected, count, VarSetFileSsi);
            DeleteHitSet(set);
        },
        [&] { benchmark::DoNotOptimize(merge_plain_sets()); });
    state.counters["entries"] = count;
    if (count != static_cast<std::uint32_t>(merge_plain_sets()))
        state.SkipWithError("the two sides found different sets");
}
BENCHMARK(BM_SelectionOfEveryValueSingly)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    CreatePool();
    return bench::Main(argc, argv);
}
