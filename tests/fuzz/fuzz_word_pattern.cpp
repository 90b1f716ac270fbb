// Fuzz target: word patterns, compiled and matched. The input is a byte of
// comparison options, a pattern text and words, one a line; the sample
// grammar and its predefined sets are loaded, so that "^" and a key letter
// stand for a set. Compiling must give a chain that copies equal, matching
// must end (the fuzzer's time limit catches a matcher that backtracks without
// end) and agree with the pattern's length range, and a pattern without
// wildcards must match its own text.
#include "fuzz_support.h"

#include "core/charset_compare.h"
#include "core/code_strings.h"
#include "core/data_file.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "corpus/grammar_files.h"
#include "query/pattern_chars.h"
#include "query/pattern_match.h"
#include "query/pattern_queries.h"
#include "query/predefined_sets.h"
#include "query/word_pattern.h"

#include <string>

namespace {

void load_sample_grammar()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    std::string grammar = fuzz::SourcePath("sample/kavdata");
    ReadGrammarFiles(grammar.c_str(), grammar.c_str());
    DataFolderPrefix = grammar.c_str();
    ReadPredefsFile();
    DataFolderPrefix = nullptr;
    BuildLetterClasses();
    fuzz::TakeErrorCount();
}

void free_chain(PatternSegment& head)
{
    FreePatternTail(&head);
    FreeBlock(head.literal);
    FreeCodeSet(head.set);
}

// True when the codes hold none of the characters that compile to more than
// a literal.
bool is_plain_literal(const CharCode* codes)
{
    for (const CharCode* c = codes; *c; ++c) {
        if (*c == PatternStar || *c == PatternQuestion || *c == PatternOpenSet || *c == PatternEscape)
            return false;
    }
    return true;
}

bool matches(const PatternSegment* head, std::string_view word)
{
    CharCode* codes = NewCodeString(std::string(word).c_str());
    FUZZ_CHECK(codes != nullptr);
    FoldCodeString(codes);
    int length = CodeStringLength(codes);
    bool matched = MatchPattern(head, codes, length);
    int most = WordLengthLimit;
    int least = PatternLengthRange(head, &most);
    FUZZ_CHECK(!matched || length >= least);
    FreeBlock(codes);
    return matched;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    load_sample_grammar();
    fuzz::InputReader input(data, size);
    ComparisonOptions = input.byte() & (CaseMatters | AccentsMatter);
    std::string text(input.part('\n'));
    CharCode* codes = NewCodeString(text.c_str());
    FUZZ_CHECK(codes != nullptr);

    PatternSegment head{};
    CompilePattern(&head, codes);
    PatternSegment copy{};
    CopyPattern(&copy, &head);
    FUZZ_CHECK(PatternsEqual(&head, &copy));
    NormalisePattern(&copy);

    int most = WordLengthLimit;
    int least = PatternLengthRange(&head, &most);
    FUZZ_CHECK(least >= 0 && most <= WordLengthLimit);
    for (int position = 0; position <= most; ++position)
        SegmentAtPosition(&head, position);
    FreeCodeSet(FirstPositionSet(&head));
    IsFirstLetterPattern(&head);
    HasEmptySet(&head);
    FUZZ_CHECK(MatchPattern(&head, nullptr, 0) == IsBareStar(&head));

    if (is_plain_literal(codes)) {
        FUZZ_CHECK(matches(&head, text.substr(0, text.find('\0'))));
    }
    while (!input.empty()) {
        std::string_view word = input.part('\n');
        matches(&head, word);
        matches(&copy, word);
    }

    free_chain(copy);
    free_chain(head);
    FreeBlock(codes);
    ComparisonOptions = 0;
    return 0;
}
