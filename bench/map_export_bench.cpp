// map_export_bench: every row of the benchmark corpus's Lexicon exported as
// a table of its three count columns, the lines of its words read from the
// index as the export passes them and freed again (so memory stays at one
// line group's rows). The baseline reads the same SID records whole and
// writes a text of the same size.
#include "bench_corpus.h"
#include "bench_support.h"
#include "lexicon_columns.h"

#include "cmap/column_spec.h"
#include "cmap/lexicon_rows.h"
#include "cmap/map_export.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/index_entry.h"
#include "corpus/index_lookups.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct Lexicon {
    bool ok = false;
    std::string why;
    HEADFRAME* columns = nullptr;
    ColumnSpec* spec = nullptr;
    LexiconState* state = nullptr;
    VAR_V* root = nullptr;
    Lexicon()
    {
        columns = bench::OpenLexiconColumns(why);
        if (!columns)
            return;
        spec = NewColumnSpec(true, LexiconFirstMask, ~0u);
        state = NewLexiconState(false, spec, nullptr);
        CurrentLexicon = state;
        root = MakeLexiconOutline(state, "Lexicon");
        ok = root != nullptr;
    }
};

Lexicon& lexicon()
{
    static Lexicon l;
    return l;
}

// The size of a written file.
long written_bytes(std::FILE* file) { return file ? std::ftell(file) : 0; }

void BM_ExportEveryLexiconRowAsATable(benchmark::State& state)
{
    Lexicon& l = lexicon();
    if (!l.ok) {
        state.SkipWithError(l.why.c_str());
        return;
    }
    MapExportOptions options;
    options.table = true;
    long bytes = 0, lines = 0;
    std::string sid;
    bench::RunBesideBaseline(
        state, "MB/s", 1,
        [&] {
            std::FILE* file = std::tmpfile();
            const double ns = bench::Timed([&] {
                WriteTableHeader(file, l.columns);
                lines = ExportMap(l.root, l.root, l.state, l.columns, file, options);
                std::fflush(file);
            });
            bytes = written_bytes(file);
            std::fclose(file);
            return ns;
        },
        [&] {
            // The records read whole from the SID file, and a text of the
            // export's size written.
            std::FILE* file = std::tmpfile();
            const double ns = bench::Timed([&] {
                if (OpenIndexOwnFiles(LdbIndex)) {
                    std::FILE* in = LdbIndex->ownSid;
                    std::fseek(in, 0, SEEK_END);
                    sid.resize(static_cast<std::size_t>(std::max(std::ftell(in), 1L)));
                    std::fseek(in, 0, SEEK_SET);
                    benchmark::DoNotOptimize(std::fread(sid.data(), 1, sid.size(), in));
                }
                std::string text(static_cast<std::size_t>(std::max(bytes, 1L)), 'x');
                for (std::size_t at = 60; at < text.size(); at += 61)
                    text[at] = '\n';
                std::fwrite(text.data(), 1, text.size(), file);
                std::fflush(file);
            });
            std::fclose(file);
            return ns;
        });
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["held_entries"] = 0;
    for (MatchEntry* e = l.state->expanded; e; e = e->expandedNext)
        state.counters["held_entries"] += 1;
}
BENCHMARK(BM_ExportEveryLexiconRowAsATable)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
