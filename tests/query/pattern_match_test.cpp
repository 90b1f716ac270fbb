// Matching compiled patterns against words: the cases that fix where the
// matcher stops trying, the empty pattern and subject, and a full
// backtracking matcher as an oracle for what the matcher may accept.
#include "pattern_test_support.h"

#include "core/random.h"

#include <map>
#include <utility>

using pattern_test::codes_of;
using pattern_test::Compiled;
using pattern_test::PatternTest;

namespace {

using PatternMatchTest = PatternTest;

// Each row runs twice, on the chain as compiled and on the normalised chain, and both must give
// the same answer. The words go through Compiled::matches, which folds them first, so the default
// folding of case and accents applies to every row.
TEST_F(PatternMatchTest, TableOfPatternsAndWords)
{
    struct Row {
        const char* pattern;
        const char* word;
        bool matches;
    };
    // Several rows need a first candidate to be given up. For "*aab" on "aaab" the literal fails
    // at index 0 and must be tried again at index 1. For "*a?c" the last three letters decide:
    // "abaxc" ends in "axc" and matches, "abacxc" ends in "cxc" and does not.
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

// A null subject is not the same as an empty word. The empty pattern and "{a*}" can both match a
// word of length 0, yet both must fail here.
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
    // The options are a global that is read while matching folds the word, so each is set before
    // its pattern is compiled and used. The second assignment replaces the first: case is folded
    // again while accents count. The fixture puts the old value back.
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
    // The flag is set by hand after compiling and before matching. The members stay a and b, but
    // now they are the symbols left out, so "ax" fails and "cx" matches.
    p.head()->set->flags |= FeatureSetComplemented;
    EXPECT_FALSE(p.matches("ax"));
    EXPECT_TRUE(p.matches("cx"));
}

// A full backtracking matcher over the compiled segments.
bool backtrack(const PatternSegment* s, const CharCode* symbols, int left)
{
    // With no segments left, the match holds only if every symbol has been used.
    if (!s)
        return left == 0;
    auto admits = [s](CharCode c) { return !s->set || CodeSetHas(s->set, c); };
    // Tests the segment's literal after `taken` symbols, then hands what remains to the next
    // segment. The length is checked first, so the loop never reads past the subject.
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
    // A star tries every length from 0 upwards. Each step adds one symbol, so only that symbol
    // needs testing against the set. The rest is tried before the symbol is admitted, because a
    // symbol outside the set may still begin what follows: in "{cd*}{ab}x" on "cbx" the star takes
    // c, and b belongs to the next segment.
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

// The check goes one way only. With sets the matcher may stop before trying every split and so
// reject a word that backtracking accepts, but whatever it accepts must have a real split behind
// it.
TEST_F(PatternMatchTest, MatcherNeverAcceptsWhatBacktrackingRejects)
{
    SeedRandom(16);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        // Braces and tildes are drawn freely, so many patterns have unbalanced or empty sets, and
        // the compiler has to cope with those too.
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
    // Without this floor, a matcher that rejected everything would pass the test.
    EXPECT_GT(accepted, 1000);
}

// No braces are drawn, so no set can make the matcher stop early, and here the two answers must be
// equal in both directions.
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

// The matcher's rules written out plainly, with every (segment, symbols
// left) result kept in a map: the reference the matcher must agree with on
// every pattern and subject, long ones included.
class ReferenceMatcher {
public:
    bool matches(const PatternSegment* head, const CharCode* symbols, int left)
    {
        // The keys hold segment addresses, and the next pattern may be built at the same
        // addresses, so results from an earlier call would be taken for its own.
        memo_.clear();
        return match(head, symbols, left);
    }

private:
    static bool admits(const PatternSegment* s, CharCode c) { return !s->set || CodeSetHas(s->set, c); }
    static bool literal_at(const PatternSegment* s, const CharCode* symbols, int left)
    {
        if (s->literalLength > left)
            return false;
        for (int i = 0; i < s->literalLength; ++i)
            if (symbols[i] != s->literal[i])
                return false;
        return true;
    }
    bool rest(const PatternSegment* s, const CharCode* symbols, int left)
    {
        return s->next ? match(s->next, symbols, left) : left == 0;
    }
    // The longest runs of each segment's members in turn, from `first` up to `stop`.
    static bool runs(const PatternSegment* first, const PatternSegment* stop, const CharCode* symbols,
                     int left, int* stopped)
    {
        // Returns true once the runs reach the end of the symbols. `stopped` is written only on
        // false and then holds how many symbols were covered, so callers start it at 0. A segment
        // without a set takes everything that remains.
        int at = 0;
        if (left == 0)
            return true;
        for (const PatternSegment* s = first; s && s != stop; s = s->next) {
            if (!s->set)
                return true;
            while (at < left && CodeSetHas(s->set, symbols[at]))
                ++at;
            if (at == left)
                return true;
        }
        *stopped = at;
        return false;
    }
    static bool region(const PatternSegment* first, const PatternSegment* last, const CharCode* symbols,
                       int size, int fixed)
    {
        // Decides whether the segments from first to last can cover exactly `size` symbols.
        // `start` is the first star not yet used and `at` the symbols already covered. Callers
        // make sure that `fixed`, the symbols the question marks need, is not above `size`.
        const PatternSegment* start = first;
        bool within = true;
        int at = 0;
        for (const PatternSegment* s = first; s && fixed > 0; s = s->next) {
            if (s->count >= 0) {
                int stopped = 0;
                // A run that reaches the end is enough, because a star can give symbols back to
                // the question marks after it. In "{ab*}?x" on "aax" the star's run covers both
                // a's, then returns one to the question mark.
                if (runs(start, s, symbols + at, size - at, &stopped))
                    return true;
                at += stopped + s->count;
                // `at` may pass `size` for the same reason. If a run covers 2 of 3 symbols and the
                // fixed segment needs 2, `at` becomes 4, and the star gives one back.
                if (size - at < 1)
                    return true;
                start = s->next;
                within = s != last;
                fixed -= s->count;
            }
            if (s == last)
                break;
        }
        // Stars left after the last question mark must cover the remaining symbols. If the last
        // segment was itself fixed, nothing can stretch, so the count has to come out exactly.
        // "{ab*}?x" on "zzzx" fails here with 1 of 3 symbols covered.
        if (within && start) {
            int stopped = 0;
            return runs(start, last->next, symbols + at, size - at, &stopped);
        }
        return at == size;
    }
    bool match(const PatternSegment* s, const CharCode* symbols, int left)
    {
        if (!s)
            return left == 0;
        if (left < 0)
            return false;
        // The number of symbols left is enough to fix the position, since every call within one
        // match works on a tail of the same subject.
        auto key = std::make_pair(s, left);
        auto known = memo_.find(key);
        if (known != memo_.end())
            return known->second;
        bool result = false;
        if (s->count >= 0) {
            bool ok = s->count <= left;
            for (int i = 0; ok && i < s->count; ++i)
                ok = admits(s, symbols[i]);
            if (ok && !s->literal && !s->next) {
                result = left == s->count;
            } else if (ok) {
                int at = s->count;
                if (s->literal) {
                    ok = literal_at(s, symbols + at, left - at);
                    at += s->literalLength;
                }
                result = ok && rest(s, symbols + at, left - at);
            }
        } else if (s->literal && s->literalLength > 0) {
            // `checked` carries over from one candidate to the next, so each symbol the star skips
            // is tested against the set once, however many candidates there are.
            int checked = 0;
            for (int c = 0; c < left && !result; ++c) {
                if (symbols[c] != s->literal[0])
                    continue;
                bool outside = false;
                for (; checked < c; ++checked)
                    if (!admits(s, symbols[checked])) {
                        outside = true;
                        break;
                    }
                // A symbol outside the set lies before every later candidate as well, so none of
                // them can succeed. In "{abx*}x" on "zxx" the z ends the search at the first x.
                if (outside)
                    break;
                int after = c + s->literalLength;
                result = literal_at(s, symbols + c, left - c) && rest(s, symbols + after, left - after);
            }
        } else {
            // A star without a literal looks ahead for an anchor: the next segment that has a
            // literal, or a fixed count with a set. The question marks passed on the way add up in
            // `fixed`, including the anchor's own if it has no set.
            int fixed = 0;
            const PatternSegment* anchor = nullptr;
            const PatternSegment* last = s;
            for (const PatternSegment* u = s->next; u; u = u->next) {
                last = u;
                if (u->count >= 0 && !u->set)
                    fixed += u->count;
                if (u->literal || (u->count >= 0 && u->set)) {
                    anchor = u;
                    break;
                }
            }
            if (fixed > left) {
                result = false;
            } else if (!anchor) {
                result = region(s, last, symbols, left, fixed);
            } else if (anchor->literal && (!anchor->set || anchor->count == -1)) {
                // The search starts at `fixed` because that many symbols must come before the
                // literal. The first place where the literal and all after it match settles the
                // answer: if region() then refuses the symbols before it, no later place is tried.
                for (int at = fixed; at < left; ++at) {
                    if (symbols[at] != anchor->literal[0] || !literal_at(anchor, symbols + at, left - at))
                        continue;
                    int after = at + anchor->literalLength;
                    if (rest(anchor, symbols + after, left - after)) {
                        result = region(s, anchor, symbols, at, fixed);
                        break;
                    }
                }
            } else {
                // The anchor tests its own symbols in match(), so region() ends at the segment
                // before it. In "{cd*}{ab}x" on "cabx" the anchor first succeeds at b, leaving
                // "ca" for the star, and the a is not in its set.
                for (int at = fixed; at < left; ++at)
                    if (CodeSetHas(anchor->set, symbols[at]) && match(anchor, symbols + at, left - at)) {
                        result = region(s, anchor->prev, symbols, at, fixed);
                        break;
                    }
            }
        }
        memo_[key] = result;
        return result;
    }

    std::map<std::pair<const PatternSegment*, int>, bool> memo_;
};

// Random patterns of stars, question marks, sets and literals against random
// subjects up to 1,000 symbols, many of them long runs of one letter, where a
// matcher that tries splits again and again would not finish.
TEST_F(PatternMatchTest, AgreesWithAMemoisedReferenceOnLongSubjects)
{
    SeedRandom(2101);
    // The star is listed three times among 13 parts, so patterns with several stars are common.
    const char* const parts[] = {"*",  "*",    "*",     "?",    "a",      "b", "c",
                                 "ab", "{ab}", "{ab*}", "{~a}", "{bc?*}", "^?"};
    ReferenceMatcher reference;
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string pattern;
        const int pieces = 1 + static_cast<int>(NextRandom() % 12);
        for (int i = 0; i < pieces; ++i)
            pattern += parts[static_cast<std::size_t>(NextRandom()) % (sizeof parts / sizeof parts[0])];
        // Every tenth round draws a length up to 1,000, the others up to 39. Rounds divisible by
        // 30 are therefore long and built from a single letter.
        const int length =
            round % 10 == 0 ? static_cast<int>(NextRandom() % 1001) : static_cast<int>(NextRandom() % 40);
        std::string word;
        if (round % 3 == 0) {
            word.assign(static_cast<std::size_t>(length), 'a'); // the worst case: one letter
            if (length > 0 && NextRandom() % 2)
                word.back() = 'b';
        } else {
            word = random_text("abc", length);
        }
        Compiled p(pattern, (round & 1) != 0);
        std::vector<CharCode> codes = codes_of(word);
        const bool matched = MatchPattern(p.head(), codes.data(), length);
        // Here the answers must be equal in both directions even with sets, because the reference
        // stops at the same places as the matcher.
        ASSERT_EQ(matched, reference.matches(p.head(), codes.data(), length)) << pattern << " / " << word;
        accepted += matched;
    }
    EXPECT_GT(accepted, 200);
}

// The case that took minutes: many stars, each before one letter, against a
// long run of that letter that lacks the last one.
TEST_F(PatternMatchTest, ManyStarsAgainstALongRunAnswerAtOnce)
{
    struct Row {
        int stars;
        int letters;
        bool last_b;
    };
    for (const Row& row :
         {Row{5, 128, false}, Row{8, 128, false}, Row{8, 1000, false}, Row{12, 1000, true}}) {
        SCOPED_TRACE(std::to_string(row.stars) + " stars, " + std::to_string(row.letters) + " letters");
        std::string pattern;
        // Five stars give "*a*a*a*a*b". In 128 letters the four a's can be placed in 10,668,000
        // ways, and with no b in the word every one fails. Time is not measured, so a matcher that
        // tried them all would show only as a test that hangs.
        for (int i = 0; i + 1 < row.stars; ++i)
            pattern += "*a";
        pattern += "*b";
        std::string word(static_cast<std::size_t>(row.letters), 'a');
        if (row.last_b)
            word.back() = 'b';
        Compiled p(pattern, true);
        std::vector<CharCode> codes = codes_of(word);
        EXPECT_EQ(MatchPattern(p.head(), codes.data(), row.letters), row.last_b);
    }
}

} // namespace
