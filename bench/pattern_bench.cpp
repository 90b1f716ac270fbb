// Word patterns: words per second of compiled patterns (a literal, a prefix
// star, an infix star and sets) matched against 100,000 distinct English-like
// words, with the ratio against the same test written with std::string.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/charset_compare.h"
#include "core/code_strings.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "query/pattern_match.h"
#include "query/word_pattern.h"

namespace {

using Clock = std::chrono::steady_clock;

const bool kPoolMade = CreatePool(); // the program runs with its pool

// 100,000 distinct words built from English syllables, with a few common
// endings, deterministic for every run.
const std::vector<std::string>& Words()
{
    static const std::vector<std::string> words = [] {
        const char* onsets[] = {"",   "b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",   "l",  "m",  "n",  "p",
                                "r",  "s",  "t",  "v",  "w",  "y",  "bl", "br", "ch",  "cl", "cr", "dr", "fl",
                                "fr", "gr", "pl", "pr", "sh", "sl", "sp", "st", "str", "th", "tr", "wh"};
        const char* nuclei[] = {"a", "e", "i", "o", "u", "ai", "ea", "ee", "oo", "ou", "ie", "oa", "y"};
        const char* codas[] = {"",  "",   "",   "n",  "r",  "s",  "t",  "l",
                               "m", "nd", "nt", "st", "ck", "ng", "rk", "sh"};
        const char* endings[] = {"", "", "", "", "s", "ed", "ing", "er", "ly", "tion", "ness", "able"};
        std::mt19937 random(2024);
        auto pick = [&random](const auto& list) {
            return std::string(list[random() % (sizeof list / sizeof list[0])]);
        };
        std::unordered_set<std::string> seen;
        std::vector<std::string> list;
        while (list.size() < 100000) {
            std::string word;
            int syllables = 1 + static_cast<int>(random() % 4);
            for (int s = 0; s < syllables; ++s)
                word += pick(onsets) + pick(nuclei) + pick(codas);
            word += pick(endings);
            if (word.size() > 40)
                continue;
            if (seen.insert(word).second)
                list.push_back(word);
        }
        return list;
    }();
    return words;
}

// The words as the matcher receives them: code strings folded by the options.
const std::vector<std::vector<CharCode>>& Subjects()
{
    static const std::vector<std::vector<CharCode>> subjects = [] {
        std::vector<std::vector<CharCode>> list;
        list.reserve(Words().size());
        for (const std::string& word : Words()) {
            std::vector<CharCode> codes(word.size() + 1, 0);
            ToCodeString(codes.data(), word.c_str());
            FoldCodeString(codes.data());
            list.push_back(std::move(codes));
        }
        return list;
    }();
    return subjects;
}

struct Case {
    const char* pattern;
    std::function<bool(const std::string&)> baseline;
};

const Case kCases[] = {
    {"", [](const std::string& w) { return w == Words()[4321]; }}, // the literal: a word of the list
    {"con*", [](const std::string& w) { return w.compare(0, 3, "con") == 0; }},
    {"*ing*", [](const std::string& w) { return w.find("ing") != std::string::npos; }},
    {"*tion", [](const std::string& w) { return w.size() >= 4 && w.compare(w.size() - 4, 4, "tion") == 0; }},
    {"{bcd}{aeiou}*",
     [](const std::string& w) {
         return w.size() >= 2 && std::string("bcd").find(w[0]) != std::string::npos &&
                std::string("aeiou").find(w[1]) != std::string::npos;
     }},
    {"{a-t*}s",
     [](const std::string& w) {
         if (w.empty() || w.back() != 's')
             return false;
         for (std::size_t i = 0; i + 1 < w.size(); ++i) {
             if (w[i] < 'a' || w[i] > 't')
                 return false;
         }
         return true;
     }},
};

void BM_MatchPattern(benchmark::State& state)
{
    BuildLetterClasses();
    ComparisonOptions = 0;
    const Case& test = kCases[state.range(0)];
    const std::string pattern = *test.pattern ? test.pattern : Words()[4321];
    std::vector<CharCode> text;
    for (unsigned char c : pattern)
        text.push_back(c);
    text.push_back(0);
    PatternSegment head{};
    CompilePattern(&head, text.data());
    NormalisePattern(&head);

    const auto& subjects = Subjects();
    std::vector<int> lengths;
    for (const auto& s : subjects)
        lengths.push_back(CodeStringLength(s.data()));
    double seconds = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        hits = 0;
        for (std::size_t i = 0; i < subjects.size(); ++i)
            hits += MatchPattern(&head, subjects[i].data(), lengths[i]);
        benchmark::DoNotOptimize(hits);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    const double ours = seconds / static_cast<double>(state.iterations());

    const int rounds = 5;
    double baseline_seconds = 0;
    std::size_t baseline_hits = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        baseline_hits = 0;
        for (const std::string& word : Words())
            baseline_hits += test.baseline(word);
        benchmark::DoNotOptimize(baseline_hits);
        baseline_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetLabel(pattern);
    state.counters["Mwords/s"] = static_cast<double>(subjects.size()) / ours / 1e6;
    state.counters["x_string"] = (baseline_seconds / rounds) / ours;
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["string_hits"] = static_cast<double>(baseline_hits);

    FreePatternTail(&head);
    FreeBlock(head.literal);
    FreeCodeSet(head.set);
    FreeLetterClasses();
}

BENCHMARK(BM_MatchPattern)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
