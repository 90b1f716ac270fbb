// penn_convert_bench: the whole treebank folder (both treebanks of
// ../shared/data/treebanks) converted into tree text in memory, in trees a
// second: reading the brackets, mapping every node, building our trees and
// writing them with the corpus library's writer. The target is the whole
// folder in under 5 seconds. The baseline is the honest floor of any
// converter: one plain pass of a bracket tokenizer over the same texts,
// counting brackets, labels and words (no tree built, nothing written).
// Skips when the folder is absent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "corpus/grammar_files.h"
#include "tools/penn_convert/convert_files.h"

namespace {

struct Corpus {
    std::vector<std::string> texts;
    std::size_t trees = 0;
    std::size_t bytes = 0;
};

const Corpus& treebanks()
{
    static const Corpus corpus = [] {
        Corpus c;
        const char* shared = std::getenv("VORLAN_SHARED_DATA");
        const std::string folder =
            std::string(shared && *shared ? shared : VORLAN_SHARED_DATA) + "/treebanks";
        std::vector<std::string> paths;
        std::error_code error;
        for (const char* sub : {"/gum/const", "/craft"})
            for (const auto& entry : std::filesystem::directory_iterator(folder + sub, error))
                if (entry.path().extension() == ".ptb" || entry.path().extension() == ".tree")
                    paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        for (const std::string& path : paths) {
            std::string text;
            if (penn::ReadWholeFile(path, text)) {
                c.bytes += text.size();
                c.texts.push_back(std::move(text));
            }
        }
        return c;
    }();
    return corpus;
}

const penn::MapTable& table()
{
    static const penn::MapTable t = [] {
        penn::MapTable m;
        std::string text;
        penn::ReadWholeFile(VORLAN_SOURCE_DIR "/sample/kavdata/pennmap.dat", text);
        m.Read(text);
        return m;
    }();
    return t;
}

// Ours: every tree converted and written (into a memory stream).
std::size_t convert_all(const Corpus& corpus)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    penn::FileConverter converter(table(),
                                  [](penn::MessageKind, const std::string&, int, const std::string&) {});
    for (const std::string& text : corpus.texts)
        converter.ConvertText(text, "bench", out);
    std::fclose(out);
    std::free(data);
    return converter.Stats().trees;
}

// The baseline: one pass of a bracket tokenizer, counting brackets and the
// words between them, and the trees closed at depth 0.
std::size_t tokenize_all(const Corpus& corpus)
{
    std::size_t trees = 0, tokens = 0;
    for (const std::string& text : corpus.texts) {
        int depth = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            const char c = *p;
            if (c == '(') {
                ++depth;
                ++p;
            } else if (c == ')') {
                if (--depth == 0)
                    ++trees;
                ++p;
            } else if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
                ++p;
            } else {
                while (p < end && *p != '(' && *p != ')' && *p != ' ' && *p != '\n' && *p != '\t' &&
                       *p != '\r')
                    ++p;
                ++tokens;
            }
        }
    }
    benchmark::DoNotOptimize(tokens);
    return trees;
}

void BM_ConvertTreebankFolder(benchmark::State& state)
{
    const Corpus& corpus = treebanks();
    if (corpus.texts.empty()) {
        state.SkipWithError("no treebanks in ../shared/data/treebanks");
        return;
    }
    ReadGrammarFiles(VORLAN_SOURCE_DIR "/sample/kavdata", VORLAN_SOURCE_DIR "/sample/kavdata");
    std::size_t trees = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { trees = convert_all(corpus); },
                [&] { benchmark::DoNotOptimize(tokenize_all(corpus)); });
    bench::Report(state, c, "trees/s", static_cast<double>(trees));
    char line[200];
    std::snprintf(line, sizeof line,
                  "the whole treebank folder (%zu trees, %.1f MB) converts in %.2f s (target: under 5 s)",
                  trees, corpus.bytes / 1e6, c.OursNs() / 1e9);
    bench::SummaryLines().push_back(line);
    FreeGrammarData();
}
BENCHMARK(BM_ConvertTreebankFolder)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
