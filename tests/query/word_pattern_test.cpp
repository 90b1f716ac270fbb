// Compiling pattern texts into segments: stars, question marks, sets in
// braces with ranges and negation, escapes, folding under the comparison
// options, normalisation, copies and equality.
#include "pattern_test_support.h"

#include "core/charset.h"
#include "query/pattern_set_text.h"

using pattern_test::codes_of;
using pattern_test::Compiled;
using pattern_test::literal_text;
using pattern_test::PatternTest;

namespace {

// Lists the set's members in ascending code order, both bounds included, whatever order the
// pattern named them in: "{^?^*}" reads back as "*?" because 42 comes before 63. Codes from 256 up
// don't fit a char and appear as numbers in angle brackets.
std::string members(const FeatureSet* set, CharCode from = 0, CharCode to = 511)
{
    std::string text;
    for (CharCode c = from; c <= to; ++c) {
        if (CodeSetHas(set, c))
            text += c < 256 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    }
    return text;
}

using WordPatternTest = PatternTest;

// A count of 0 means no wildcard, a positive count exactly that many positions, and -1 any number.
// A segment's literal follows its positions, so "ab*cd" gives {0, "ab"} and then {-1, "cd"}.
// Inside braces the question marks set the count, and with none the set stands for one position.
TEST_F(WordPatternTest, SegmentShapesOfStarsAndQuestionMarks)
{
    struct Row {
        const char* pattern;
        std::vector<int> counts; // count of each segment
        std::vector<std::string> literals;
        std::vector<bool> has_set;
    };
    const Row rows[] = {
        {"", {0}, {""}, {false}},
        {"*", {-1}, {""}, {false}},
        {"**", {-1}, {""}, {false}},
        {"***", {-1}, {""}, {false}},
        {"?*", {1, -1}, {"", ""}, {false, false}},
        {"*?", {-1, 1}, {"", ""}, {false, false}},
        {"???", {3}, {""}, {false}},
        {"ab*cd", {0, -1}, {"ab", "cd"}, {false, false}},
        {"a?b", {0, 1}, {"a", "b"}, {false, false}},
        {"{}", {1}, {""}, {false}},
        {"{?}", {1}, {""}, {false}},
        {"{*}", {-1}, {""}, {false}},
        {"{abc}", {1}, {""}, {true}},
        {"{abc??}", {2}, {""}, {true}},
        {"{abc*}", {-1}, {""}, {true}},
        {"{abc?*}", {1, -1}, {"", ""}, {true, true}},
        {"*{a}", {-1, 1}, {"", ""}, {false, true}},
        {"x{ab}y", {0, 1}, {"x", "y"}, {false, true}},
        {"^*", {0}, {"*"}, {false}},
        {"a^?b", {0}, {"a?b"}, {false}},
        {"ab^", {0}, {"ab"}, {false}},
        {"^^", {0}, {"^"}, {false}},
        {"^", {0}, {""}, {false}},
        {"a^{b", {0}, {"a{b"}, {false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        Compiled p(row.pattern);
        // The loop indexes the row's vectors by segment, so a wrong segment count has to end the
        // test here.
        ASSERT_EQ(p.segments(), static_cast<int>(row.counts.size()));
        for (int i = 0; i < p.segments(); ++i) {
            SCOPED_TRACE(i);
            const PatternSegment* s = p.segment(i);
            EXPECT_EQ(s->count, row.counts[i]);
            EXPECT_EQ(literal_text(s), row.literals[i]);
            // A segment without literal text holds a null pointer, not an empty string.
            EXPECT_EQ(s->literal == nullptr, row.literals[i].empty());
            EXPECT_EQ(s->set != nullptr, row.has_set[i]);
            EXPECT_EQ(s->prev, i == 0 ? nullptr : p.segment(i - 1));
        }
    }
}

// The second star must leave no segment of its own; otherwise neither the bare-star test nor the
// equality would hold.
TEST_F(WordPatternTest, DoubleStarCompilesLikeStar)
{
    Compiled one("*"), two("**");
    EXPECT_TRUE(IsBareStar(one.head()));
    EXPECT_TRUE(IsBareStar(two.head()));
    EXPECT_TRUE(PatternsEqual(one.head(), two.head()));
}

// "?*" needs two segments, since one count can't say both "exactly one" and "any number". Each
// holds its own set with its own bytes, so changing one leaves the other as it was. "cab" matches
// with c in the first segment and "ab" under the star, while "cad" fails because the star also
// accepts set members only.
TEST_F(WordPatternTest, StarAfterQuestionMarksInBracesGetsACopyOfTheSet)
{
    Compiled p("{abc?*}");
    ASSERT_EQ(p.segments(), 2);
    const PatternSegment* first = p.segment(0);
    const PatternSegment* second = p.segment(1);
    EXPECT_EQ(first->count, 1);
    EXPECT_EQ(second->count, -1);
    ASSERT_NE(first->set, nullptr);
    ASSERT_NE(second->set, nullptr);
    EXPECT_NE(first->set, second->set);
    EXPECT_NE(first->set->bytes, second->set->bytes);
    EXPECT_TRUE(CodeSetsEqual(first->set, second->set));
    EXPECT_EQ(members(first->set), "abc");
    EXPECT_FALSE(p.matches(""));
    EXPECT_TRUE(p.matches("a"));
    EXPECT_TRUE(p.matches("cab"));
    EXPECT_FALSE(p.matches("cad"));
}

// A range may be written backwards, and a further "-" extends it: "{a-c-f}" runs from a to f. "^"
// makes the next code an ordinary member, even "-", "," or "}". After a comma, "~" takes codes
// away from what was gathered so far, so "{b-d,~c}" leaves b and d.
TEST_F(WordPatternTest, SetMembersAndRanges)
{
    struct Row {
        const char* pattern;
        const char* members; // of codes 33 to 126
    };
    const Row rows[] = {
        {"{a-z}", "abcdefghijklmnopqrstuvwxyz"},
        {"{z-a}", "abcdefghijklmnopqrstuvwxyz"},
        {"{a-c-f}", "abcdef"},
        {"{a-c,x}", "abcx"},
        {"{0-3a}", "0123a"},
        {"{^-^,}", ",-"},
        {"{^^}", "^"},
        {"{^}}", "}"},
        {"{a^}b}", "ab}"},
        {"{^?^*}", "*?"},
        {"{ab^~}", "ab~"},
        {"{abc^}", "abc}"}, // the escaped brace does not close
        {"{abc^", "abc"},   // a final "^" adds nothing
        {"{ABC}", "abc"},
        {"{b-d,~c}", "bd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        Compiled p(row.pattern);
        ASSERT_EQ(p.segments(), 1);
        ASSERT_NE(p.head()->set, nullptr);
        EXPECT_EQ(members(p.head()->set, 33, 126), row.members);
    }
}

// A "-" with nothing after it runs up to code 511, the last one a set can hold, so 512 is outside.
TEST_F(WordPatternTest, OpenRangeRunsToTheLastCode)
{
    Compiled p("{a-}");
    const FeatureSet* set = p.head()->set;
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(CodeSetHas(set, '`'));
    EXPECT_TRUE(CodeSetHas(set, 'a'));
    EXPECT_TRUE(CodeSetHas(set, 300));
    EXPECT_TRUE(CodeSetHas(set, 511));
    EXPECT_FALSE(CodeSetHas(set, 512));
    // Capitals fold to lower case, and so fall outside; lower case is inside.
    EXPECT_FALSE(CodeSetHas(set, 'A'));

    // An open range before "," takes the "," with it: the next item is a member.
    Compiled q("{x-,a}");
    EXPECT_TRUE(CodeSetHas(q.head()->set, 'a'));
    EXPECT_TRUE(CodeSetHas(q.head()->set, 'z'));
    // The range still starts at x: a is in the set as an item of its own, not because the range
    // reaches down to it.
    EXPECT_FALSE(CodeSetHas(q.head()->set, 'w'));
}

// Negation starts from a base that already lacks letters with accented forms, which is why n and c
// are missing although the pattern names only vowels. Capitals are missing too, yet "T" matches
// because the subject is folded before the set is asked.
TEST_F(WordPatternTest, NegatedSetLeavesOutLettersWithAccentedForms)
{
    Compiled p("{~aeiou}");
    const FeatureSet* set = p.head()->set;
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(CodeSetIsComplemented(set));
    for (char c : std::string("btzfgw"))
        EXPECT_TRUE(CodeSetHas(set, static_cast<unsigned char>(c))) << c;
    for (char c : std::string("aeioucnyBTZAE"))
        EXPECT_FALSE(CodeSetHas(set, static_cast<unsigned char>(c))) << c;
    for (CharCode c : {CharCode{233}, CharCode{201}, CharCode{231}, LigatureMarkCode})
        EXPECT_FALSE(CodeSetHas(set, c)) << c;
    EXPECT_TRUE(CodeSetHas(set, '1'));
    EXPECT_TRUE(p.matches("b"));
    EXPECT_TRUE(p.matches("T")); // the subject folds to t
    EXPECT_FALSE(p.matches("e"));
    EXPECT_FALSE(p.matches("n"));

    // With nothing named after "~" the base set remains as it is: b belongs to it, a does not.
    Compiled lone("{~}");
    ASSERT_NE(lone.head()->set, nullptr);
    EXPECT_TRUE(CodeSetHas(lone.head()->set, 'b'));
    EXPECT_FALSE(CodeSetHas(lone.head()->set, 'a'));
}

// The two options act independently on code 201: without CaseMatters it becomes lower case,
// without AccentsMatter it loses its accent. Literals and set members must fold alike, or "x"
// followed by the letter would match differently with and without braces.
TEST_F(WordPatternTest, FoldingFollowsTheComparisonOptions)
{
    // 201 is E with acute accent.
    const std::vector<CharCode> literal = {'x', 201, 0};
    const std::vector<CharCode> braced = {'{', 201, '}', 0};
    struct Row {
        std::uint8_t options;
        CharCode stored;
    };
    const Row rows[] = {
        {0, 'e'}, {AccentsMatter, 233}, {CaseMatters, 'E'}, {CaseMatters | AccentsMatter, 201}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.options));
        // Must be set before the patterns below are built, since folding happens while compiling.
        ComparisonOptions = row.options;
        Compiled lit(literal);
        ASSERT_EQ(lit.head()->literalLength, 2);
        EXPECT_EQ(lit.head()->literal[1], row.stored);
        Compiled set(braced);
        ASSERT_NE(set.head()->set, nullptr);
        EXPECT_EQ(set.head()->set->SingleMember(), static_cast<int>(row.stored));
    }
}

// The folded codes are stored in the pattern, so a later change of the options does not bring the
// capital A back.
TEST_F(WordPatternTest, PatternKeepsTheFoldingItWasCompiledUnder)
{
    Compiled p("Abc");
    ComparisonOptions = CaseMatters;
    EXPECT_EQ(literal_text(p.head()), "abc");
}

// The end of the text closes the brace. A "?*" before it still counts as wildcards and splits the
// set into two segments, as it does with the brace closed.
TEST_F(WordPatternTest, UnclosedBraceTakesTheRestAsItsSet)
{
    Compiled p("x{ab");
    ASSERT_EQ(p.segments(), 2);
    EXPECT_EQ(members(p.segment(1)->set, 33, 126), "ab");
    EXPECT_EQ(p.segment(1)->literal, nullptr);
    Compiled q("{ab?*");
    ASSERT_EQ(q.segments(), 2);
    EXPECT_EQ(q.segment(0)->count, 1);
    EXPECT_EQ(q.segment(1)->count, -1);
}

TEST_F(WordPatternTest, NormalisationTurnsSingleMembersIntoLiterals)
{
    struct Row {
        const char* pattern;
        std::vector<int> counts;
        std::vector<std::string> literals;
    };
    const Row rows[] = {
        {"{a}bc", {0}, {"abc"}},
        {"x{a}{a}y", {0}, {"xaay"}},
        {"{a??}b", {0}, {"aab"}},
        {"*{a}b", {-1}, {"ab"}},
        {"??", {2}, {""}},
        {"?{}x", {2}, {"x"}},
        {"*{*}x", {-1}, {"x"}},
        {"{ab}{ab}", {2}, {""}},
        {"{ab}{ac}", {1, 1}, {"", ""}},
        {"?*", {1, -1}, {"", ""}},
        {"*a*", {-1, -1}, {"a", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        Compiled p(row.pattern, true);
        ASSERT_EQ(p.segments(), static_cast<int>(row.counts.size()));
        for (int i = 0; i < p.segments(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(p.segment(i)->count, row.counts[i]);
            EXPECT_EQ(literal_text(p.segment(i)), row.literals[i]);
            // Merging removes segments from the chain, so the back links have to be right again
            // afterwards.
            EXPECT_EQ(p.segment(i)->prev, i == 0 ? nullptr : p.segment(i - 1));
        }
    }
    Compiled single("{a}bc", true);
    EXPECT_EQ(single.head()->set, nullptr);
}

TEST_F(WordPatternTest, CopiesAreDeepAndEqual)
{
    for (const char* text : {"", "*", "ab{c-f}?*x{~a}*", "{abc?*}z", "x{a}{b}y"}) {
        SCOPED_TRACE(text);
        Compiled p(text);
        PatternSegment copy{};
        CopyPattern(&copy, p.head());
        EXPECT_TRUE(PatternsEqual(&copy, p.head()));
        const PatternSegment* a = p.head();
        // Both chains are walked in step, which relies on the copy having as many segments as the
        // original.
        for (const PatternSegment* b = &copy; b; b = b->next, a = a->next) {
            if (a->literal) {
                EXPECT_NE(a->literal, b->literal);
            }
            if (a->set) {
                EXPECT_NE(a->set, b->set);
            }
        }
        // The copy's head lies on the stack, so only the segments after it are freed as a chain;
        // the head's own literal and set are released separately.
        FreePatternTail(&copy);
        FreeBlock(copy.literal);
        FreeCodeSet(copy.set);
    }
}

// Each text is compiled twice, so a pair of the same text is equal by content, not by address.
// Without normalisation "a{b}" differs from "ab", and "{ab*}" differs from "{ab?}" by its count
// alone.
TEST_F(WordPatternTest, EqualityComparesEverySegment)
{
    const char* texts[] = {"ab", "ab*", "a?", "a{b}", "a{bc}", "a{bd}", "*ab", "a*b", "{ab*}", "{ab?}", ""};
    for (const char* x : texts) {
        for (const char* y : texts) {
            SCOPED_TRACE(std::string(x) + " vs " + y);
            Compiled a(x), b(y);
            EXPECT_EQ(PatternsEqual(a.head(), b.head()), std::string(x) == y);
        }
    }
}

TEST_F(WordPatternTest, LiteralsGrowAndAreReplaced)
{
    PatternSegment s{};
    SetSegmentLiteral(&s, DupCodeString(codes_of("bc").data(), -1));
    EXPECT_EQ(s.literalLength, 2);
    // Opens room for two codes in front of "bc" and returns its start; the caller must fill it.
    // The old codes and the closing 0 move up, so the 0 ends at index 4.
    CharCode* grown = GrowSegmentLiteral(&s, 2, 2);
    ASSERT_NE(grown, nullptr);
    grown[0] = 'x';
    grown[1] = 'y';
    EXPECT_EQ(s.literalLength, 4);
    EXPECT_EQ(literal_text(&s), "xybc");
    EXPECT_EQ(s.literal[4], 0u);
    SetSegmentLiteral(&s, nullptr);
    EXPECT_EQ(s.literalLength, 0);
}

TEST_F(WordPatternTest, EmptySetsAreFound)
{
    Compiled empty("a{~}"); // every code but the folding letters: not empty
    EXPECT_FALSE(HasEmptySet(empty.head()));
    // Adding a and then removing it leaves a set without members. It sits in the second segment,
    // so the search has to go past the head. No code can fill that position, hence "aa" fails
    // despite its fitting length.
    Compiled none("a{a,~a}");
    EXPECT_TRUE(HasEmptySet(none.head()));
    EXPECT_FALSE(none.matches("aa"));
    Compiled plain("ab*");
    EXPECT_FALSE(HasEmptySet(plain.head()));
}

TEST_F(WordPatternTest, SetTextNestsPredefinedSetsOnlyWhenKeysExist)
{
    // Without predefined sets "^v" inside braces is the member v.
    FeatureSet* set = nullptr;
    std::vector<CharCode> text = codes_of("^v,x");
    // Starts from a null pointer, so the call creates the set, and the test has to free it.
    AddSetText(&set, text.data(), -1, 0, true);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(members(set, 33, 126), "vx");
    FreeCodeSet(set);
}

} // namespace
