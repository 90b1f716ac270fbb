// Malformed and random patterns: unclosed braces, lone signs, very long
// texts, random bytes and random codes compile to a defined pattern, and
// every operation on it stays inside its blocks (run under the sanitizers).
#include "pattern_test_support.h"

#include "core/random.h"
#include "query/letter_sets.h"
#include "query/pattern_queries.h"

using pattern_test::codes_of;
using pattern_test::Compiled;
using pattern_test::PatternTest;

namespace {

// Compiles broken, oversized and random patterns and puts each through exercise, which queries,
// copies, matches and normalises it against the same short list of words. Many results there are
// thrown away, since the point is that the calls finish without touching memory outside their
// blocks. What is compared is structural: the links of the chain, the stored lengths, and a copy
// that must match as the pattern does. The copy is taken before NormalisePattern, which works on
// the original. The letter sets are built for each test because the queries run here may need
// them.
class PatternFuzzTest : public PatternTest {
protected:
    void SetUp() override
    {
        PatternTest::SetUp();
        BuildLetterSets();
    }
    void TearDown() override
    {
        FreeLetterSets();
        PatternTest::TearDown();
    }

    // Every operation on a compiled pattern; checks the chain's own invariants.
    static void exercise(Compiled& p, const std::vector<std::vector<CharCode>>& words)
    {
        // The walk goes forward only, so each back link is compared with the segment just left;
        // the first must be null.
        const PatternSegment* previous = nullptr;
        for (const PatternSegment* s = p.head(); s; s = s->next) {
            ASSERT_EQ(s->prev, previous);
            ASSERT_GE(s->count, -1);
            ASSERT_EQ(s->literalLength, CodeStringLength(s->literal));
            previous = s;
        }
        // Only the first segment of the copy is a local object; the segments after it, and its own
        // literal and set, are blocks that CopyPattern leaves to the caller.
        PatternSegment copy{};
        CopyPattern(&copy, p.head());
        EXPECT_TRUE(PatternsEqual(&copy, p.head()));
        int maximum = 0;
        int minimum = PatternLengthRange(p.head(), &maximum);
        EXPECT_GE(minimum, 0);
        // The minimum is not compared with the maximum, because a fixed pattern longer than the
        // limit has the greater minimum.
        EXPECT_LE(maximum, WordLengthLimit);
        for (int position = 0; position < 50; position += 7)
            SegmentAtPosition(p.head(), position);
        FreeCodeSet(FirstPositionSet(p.head()));
        IsFirstLetterPattern(p.head());
        HasEmptySet(p.head());
        // A null word is allowed when its length is 0.
        MatchPattern(p.head(), nullptr, 0);
        for (const std::vector<CharCode>& word : words) {
            int length = CodeStringLength(word.data());
            // Both matches run before normalising, so a difference can only come from the copy.
            bool raw = MatchPattern(p.head(), word.data(), length);
            EXPECT_EQ(MatchPattern(&copy, word.data(), length), raw);
        }
        NormalisePattern(p.head());
        for (const std::vector<CharCode>& word : words)
            MatchPattern(p.head(), word.data(), CodeStringLength(word.data()));
        // Frees the segments after the head. The head itself is on the stack, so its literal and
        // set are released one by one.
        FreePatternTail(&copy);
        FreeBlock(copy.literal);
        FreeCodeSet(copy.set);
    }

    std::vector<std::vector<CharCode>> words_ = {
        codes_of(""),         codes_of("a"),
        codes_of("abc"),      codes_of("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"),
        codes_of("{}*?^~-,"), codes_of("aeiouxyz")};
};

TEST_F(PatternFuzzTest, MalformedPatternsCompileToDefinedPatterns)
{
    const std::string long_star(1000, '*');
    const std::string long_set = "{" + std::string(998, 'a') + "}";
    // Each round adds three characters, so the text ends at 1002 and no brace in it is ever
    // closed.
    const std::string many_sets = [] {
        std::string text;
        while (text.size() < 1000)
            text += "{a-";
        return text;
    }();
    const std::string cases[] = {"{",
                                 "{{",
                                 "}",
                                 "{a",
                                 "a{b{c",
                                 "~",
                                 "{~",
                                 "{~}",
                                 "{-}",
                                 "{,}",
                                 "{^",
                                 "{a-",
                                 "{-a",
                                 "^",
                                 "^^^",
                                 "*?*?*?",
                                 "{?*?*}",
                                 "{*?}",
                                 "?*?*",
                                 "{}{}{}",
                                 long_star,
                                 long_set,
                                 many_sets,
                                 std::string(1000, '?'),
                                 std::string(1000, '^'),
                                 std::string(1000, '{'),
                                 std::string(1000, '~'),
                                 std::string(1000, 'a')};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        Compiled p(text);
        exercise(p, words_);
    }
}

TEST_F(PatternFuzzTest, RandomBytesAndCodes)
{
    SeedRandom(1616);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<CharCode> codes;
        // Lengths run from 0 to 1000, so the empty pattern can occur too.
        int length = NextRandom() % 1001;
        for (int i = 0; i < length; ++i) {
            CharCode code;
            switch (round % 3) {
                // Zero is left out, since it would end the pattern early; the last case below
                // replaces it with 1 for the same reason.
                case 0: code = static_cast<CharCode>(1 + NextRandom() % 255); break; // any byte
                case 1: code = "*?{}^~-,ab"[NextRandom() % 10]; break;               // the signs
                default: // any code, huge ones too
                    code = static_cast<CharCode>((NextRandom() << 17) ^ (NextRandom() << 2) ^ NextRandom());
                    if (code == 0)
                        code = 1;
                    break;
            }
            codes.push_back(code);
        }
        codes.push_back(0);
        Compiled p(codes);
        exercise(p, words_);
    }
}

} // namespace

namespace {

TEST_F(PatternFuzzTest, ManyStarsOverALongWordFinishQuickly)
{
    std::string pattern;
    // The word has forty a's and no b, so the match must fail. Trying each way to place fourteen
    // a's among forty would mean over 23 billion attempts; the test finishes quickly only if the
    // matcher avoids that.
    for (int i = 0; i < 14; ++i)
        pattern += "*a";
    pattern += "*b";
    Compiled p(pattern);
    std::string word(40, 'a');
    EXPECT_FALSE(p.matches(word));
    EXPECT_TRUE(p.matches(word + "b"));
}

} // namespace
