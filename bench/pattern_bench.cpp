// pattern_bench: word patterns against fnmatch. Ordinary globs (a literal, a
// prefix, an infix, a suffix, sets, several stars) matched against 100,000
// distinct English-like words, in millions of words a second beside fnmatch
// on the same glob and words. Then the hard case for a matcher that tries
// splits: many stars against a long run of one letter that never ends in the
// wanted one, beside the classic linear-space wildcard matcher.
#include <benchmark/benchmark.h>

#include <fnmatch.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_support.h"
#include "core/charset_compare.h"
#include "core/code_strings.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "query/pattern_match.h"
#include "query/word_pattern.h"

namespace {

// 100,000 distinct words built from English syllables, with a few common
// endings, deterministic for every run.
const std::vector<std::string>& sample_words()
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

// A text as the matcher receives it: a code string folded by the options.
std::vector<CharCode> codes_of(const std::string& text)
{
    std::vector<CharCode> codes(text.size() + 1, 0);
    ToCodeString(codes.data(), text.c_str());
    FoldCodeString(codes.data());
    return codes;
}

// A compiled pattern for the length of a benchmark.
class Compiled {
public:
    explicit Compiled(const std::string& text)
    {
        std::vector<CharCode> codes;
        for (unsigned char c : text)
            codes.push_back(c);
        codes.push_back(0);
        CompilePattern(&head_, codes.data());
        NormalisePattern(&head_);
    }
    ~Compiled()
    {
        FreePatternTail(&head_);
        FreeBlock(head_.literal);
        FreeCodeSet(head_.set);
    }
    const PatternSegment* get() const { return &head_; }

private:
    PatternSegment head_{};
};

// Our pattern and the same glob in fnmatch's syntax.
struct Case {
    const char* ours;
    const char* glob;
};

const Case kCases[] = {
    {nullptr, nullptr}, // the literal: a word of the list
    {"con*", "con*"},   {"*ing*", "*ing*"},   {"*tion", "*tion"}, {"{bcd}{aeiou}*", "[bcd][aeiou]*"},
    {"?a*e?", "?a*e?"}, {"*a*e*s", "*a*e*s"},
};

// The words laid out alike for both sides: one buffer each, ours of folded
// codes and fnmatch's of zero-terminated bytes, each word found by its offset.
struct WordBuffers {
    std::vector<CharCode> codes;
    std::vector<std::size_t> code_at;
    std::vector<int> lengths;
    std::string bytes;
    std::vector<std::size_t> byte_at;
    WordBuffers()
    {
        for (const std::string& word : sample_words()) {
            std::vector<CharCode> folded = codes_of(word);
            code_at.push_back(codes.size());
            codes.insert(codes.end(), folded.begin(), folded.end());
            lengths.push_back(static_cast<int>(word.size()));
            byte_at.push_back(bytes.size());
            bytes += word;
            bytes += '\0';
        }
    }
};

void BM_OrdinaryWords(benchmark::State& state)
{
    BuildLetterClasses();
    ComparisonOptions = 0;
    const Case& test = kCases[state.range(0)];
    const std::string ours_text = test.ours ? test.ours : sample_words()[4321];
    const std::string glob = test.glob ? test.glob : sample_words()[4321];
    Compiled pattern(ours_text);
    const WordBuffers words;
    const std::size_t n = words.lengths.size();
    std::size_t hits = 0, base_hits = 0;
    bench::Comparison c;
    for (auto _ : state)
        c.Round(
            [&] {
                hits = 0;
                for (std::size_t i = 0; i < n; ++i)
                    hits +=
                        MatchPattern(pattern.get(), words.codes.data() + words.code_at[i], words.lengths[i]);
                benchmark::DoNotOptimize(hits);
            },
            [&] {
                base_hits = 0;
                for (std::size_t i = 0; i < n; ++i)
                    base_hits += fnmatch(glob.c_str(), words.bytes.data() + words.byte_at[i], 0) == 0;
                benchmark::DoNotOptimize(base_hits);
            });
    if (hits != base_hits)
        state.SkipWithError("the matcher and fnmatch disagree");
    state.SetLabel(ours_text);
    bench::Report(state, c, "Mwords/s", static_cast<double>(n) / 1e6);
    state.counters["hits"] = static_cast<double>(hits);
    FreeLetterClasses();
}
BENCHMARK(BM_OrdinaryWords)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The classic wildcard matcher for "*" and plain letters: on a mismatch it
// goes back to the last star and lets it take one letter more; time at most
// the product of the two lengths.
bool wildcard_match(const char* pattern, const char* text)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == *text) {
            ++pattern;
            ++text;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Arguments: the stars before the "b", the letters of the subject, and whether each star
// is a set star ("{ab*}", which takes the general matcher with its memo) or
// a plain one (a plain glob).
void BM_ManyStars(benchmark::State& state)
{
    BuildLetterClasses();
    ComparisonOptions = 0;
    const auto stars = static_cast<int>(state.range(0));
    const auto letters = static_cast<std::size_t>(state.range(1));
    const bool sets = state.range(2) != 0;
    // "*a*a...*b*a": the subject ends as the pattern does, but lacks the "b".
    std::string text, glob;
    for (int i = 0; i <= stars; ++i) {
        const char* letter = i + 1 < stars ? "a" : i + 1 == stars ? "b" : "a";
        text += sets ? "{ab*}" : "*";
        glob += "*";
        text += letter;
        glob += letter;
    }
    Compiled pattern(text);
    const std::string subject(letters, 'a');
    const std::vector<CharCode> codes = codes_of(subject);
    bool ours = true, base = true;
    bench::Comparison c;
    for (auto _ : state)
        c.Round([&] { ours = MatchPattern(pattern.get(), codes.data(), static_cast<int>(letters)); },
                [&] { base = wildcard_match(glob.c_str(), subject.c_str()); });
    if (ours != base)
        state.SkipWithError("the matcher and the classic matcher disagree");
    state.SetLabel(text);
    bench::Report(state, c, "Kmatches/s", 1e-3);
    state.counters["ms_per_match"] = c.OursNs() / 1e6;
    FreeLetterClasses();
}
BENCHMARK(BM_ManyStars)
    ->ArgsProduct({{5}, {64, 127, 128, 1000}, {0, 1}})
    ->Args({8, 128, 0})
    ->Args({8, 1000, 0})
    ->Args({8, 128, 1})
    ->Args({8, 1000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    CreatePool(); // the program runs with its pool
    return bench::Main(argc, argv);
}
