// Matching compiled patterns against words: the cases that fix where the
// matcher stops trying, the empty pattern and subject, and a full
// backtracking matcher as an oracle for what the matcher may accept.
#include "pattern_test_support.h"

#include "core/random.h"

using pattern_test::codes_of;
using pattern_test::Compiled;
using pattern_test::PatternTest;

namespace {

using PatternMatchTest = PatternTest;

TEST_F(PatternMatchTest, TableOfPatternsAndWords)
{
    struct Row {
        const char* pattern;
        const char* word;
        bool matches;
    };
    const Row rows[] = {
        // The empty pattern and the bare star.
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "anything", true},
        {"**", "x", true},
        // Question marks and stars.
        {"?", "", false},
        {"?", "a", true},
        {"?", "ab", false},
        {"??", "ab", true},
        {"?*", "", false},
        {"?*", "a", true},
        {"*?", "", false},
        {"*?", "abc", true},
        {"a*", "abc", true},
        {"a*", "bc", false},
        {"*c", "abc", true},
        {"*b*", "abc", true},
        {"*b*", "ac", false},
        {"a*c*e", "abcde", true},
        {"a*c*e", "abcd", false},
        {"*ab", "aab", true},
        {"*aab", "aaab", true},
        {"*a?c", "abaxc", true},
        {"*a?c", "abacxc", false},
        // Sets.
        {"{} ", "x ", true},
        {"{?}", "x", true},
        {"{?}", "xy", false},
        {"{*}", "xyz", true},
        {"{abc}", "b", true},
        {"{abc}", "d", false},
        {"{abc}x", "cx", true},
        {"{abc*}", "", true},
        {"{abc*}", "abcabc", true},
        {"{abc*}", "abcd", false},
        {"{abc?*}", "", false},
        {"{a-f}??", "f12", true},
        {"{~aeiou}", "b", true},
        {"{~aeiou}", "a", false},
        // The cases that fix where later candidates are not tried.
        {"{abx*}x", "zxx", false},
        {"{abx*}x", "abx", true},
        {"{ab*}?x", "zzzx", false},
        {"{ab*}?x", "abzx", true},
        {"{ab*}?x", "aax", true},
        {"{cd*}{ab}x", "cabx", false},
        {"{cd*}{ab}x", "cbx", true},
        // Escapes.
        {"a^*b", "a*b", true},
        {"a^*b", "axb", false},
        {"^?", "?", true},
        {"ab^", "ab", true},
        // Case and accents are folded away by default.
        {"abc", "ABC", true},
        {"cafe", "caf\xe9", true},
        {"caf{e}", "CAF\xc9", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.word);
        Compiled p(row.pattern);
        EXPECT_EQ(p.matches(row.word), row.matches);
        Compiled n(row.pattern, true);
        EXPECT_EQ(n.matches(row.word), row.matches) << "normalised";
    }
}

TEST_F(PatternMatchTest, WithoutASubjectOnlyALoneStarMatches)
{
    for (const char* text : {"", "*", "**", "?", "a", "*a", "{a*}", "?*"}) {
        SCOPED_TRACE(text);
        Compiled p(text);
        bool bare_star = std::string(text) == "*" || std::string(text) == "**";
        EXPECT_EQ(MatchPattern(p.head(), nullptr, 0), bare_star);
    }
}

TEST_F(PatternMatchTest, OptionsKeepCaseAndAccentDistinctions)
{
    ComparisonOptions = CaseMatters;
    Compiled cased("Abc");
    EXPECT_TRUE(cased.matches("Abc"));
    EXPECT_FALSE(cased.matches("abc"));
    ComparisonOptions = AccentsMatter;
    Compiled accented("caf\xe9");
    EXPECT_TRUE(accented.matches("CAF\xc9"));
    EXPECT_FALSE(accented.matches("cafe"));
}

TEST_F(PatternMatchTest, ComplementedSetsAreReadInverted)
{
    // Label patterns put complemented sets into segments; compiling never does.
    Compiled p("{ab}x");
    p.head()->set->flags |= FeatureSetComplemented;
    EXPECT_FALSE(p.matches("ax"));
    EXPECT_TRUE(p.matches("cx"));
}

// A full backtracking matcher over the compiled segments.
bool backtrack(const PatternSegment* s, const CharCode* symbols, int left)
{
    if (!s)
        return left == 0;
    auto admits = [s](CharCode c) { return !s->set || CodeSetHas(s->set, c); };
    auto rest = [&](int taken) {
        int after = taken + s->literalLength;
        if (after > left)
            return false;
        for (int i = 0; i < s->literalLength; ++i) {
            if (symbols[taken + i] != s->literal[i])
                return false;
        }
        return backtrack(s->next, symbols + after, left - after);
    };
    if (s->count >= 0) {
        if (s->count > left)
            return false;
        for (int i = 0; i < s->count; ++i) {
            if (!admits(symbols[i]))
                return false;
        }
        return rest(s->count);
    }
    for (int taken = 0; taken <= left; ++taken) {
        if (rest(taken))
            return true;
        if (taken < left && !admits(symbols[taken]))
            return false;
    }
    return false;
}

std::string random_text(const std::string& alphabet, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += alphabet[static_cast<std::size_t>(NextRandom()) % alphabet.size()];
    return text;
}

TEST_F(PatternMatchTest, MatcherNeverAcceptsWhatBacktrackingRejects)
{
    SeedRandom(16);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string pattern = random_text("ab**??{}~x", 1 + static_cast<int>(NextRandom() % 8));
        std::string word = random_text("abx", static_cast<int>(NextRandom() % 7));
        Compiled p(pattern, (round & 1) != 0);
        std::vector<CharCode> codes = codes_of(word);
        int length = CodeStringLength(codes.data());
        bool matched = MatchPattern(p.head(), codes.data(), length);
        accepted += matched;
        if (matched) {
            ASSERT_TRUE(backtrack(p.head(), codes.data(), length)) << pattern << " / " << word;
        }
    }
    EXPECT_GT(accepted, 1000);
}

TEST_F(PatternMatchTest, WithoutSetsTheMatcherIsComplete)
{
    SeedRandom(17);
    for (int round = 0; round < 20000; ++round) {
        std::string pattern = random_text("ab**??", 1 + static_cast<int>(NextRandom() % 8));
        std::string word = random_text("ab", static_cast<int>(NextRandom() % 8));
        Compiled p(pattern, (round & 1) != 0);
        std::vector<CharCode> codes = codes_of(word);
        int length = CodeStringLength(codes.data());
        ASSERT_EQ(MatchPattern(p.head(), codes.data(), length), backtrack(p.head(), codes.data(), length))
            << pattern << " / " << word;
    }
}

} // namespace
