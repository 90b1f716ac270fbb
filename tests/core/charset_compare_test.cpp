// Tests of comparison under the case and accent options, code strings,
// folding, letter classes and letter match sets.
#include "charset_test_support.h"
#include "core/charset.h"
#include "core/charset_compare.h"
#include "core/code_strings.h"
#include "core/letter_classes.h"
#include "core/pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using charset_test::Bytes;

namespace {

// Reads up to the closing 0 and leaves it out. A null pointer and an empty code string both give
// an empty vector, so tests that must tell them apart check the pointer itself.
std::vector<CharCode> vec(const CharCode* codes)
{
    std::vector<CharCode> v;
    for (; codes && *codes; ++codes)
        v.push_back(*codes);
    return v;
}

// The codes of a new code string, which is freed.
std::vector<CharCode> take(CharCode* codes)
{
    // The codes must be copied before the block is freed.
    std::vector<CharCode> v = vec(codes);
    FreeBlock(codes);
    return v;
}

// Tests here change the global ComparisonOptions at will. The fixture puts the old value back and
// builds and frees the letter classes around each test, so no test depends on the one before.
class CompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = ComparisonOptions;
        BuildLetterClasses();
    }
    void TearDown() override
    {
        ComparisonOptions = saved_;
        FreeLetterClasses();
    }
    std::uint8_t saved_ = 0;
};

TEST_F(CompareTest, CompareOwnFoldsOnlyWhatTheOptionsLetGo)
{
    const std::uint8_t none = 0, casing = CaseMatters, accents = AccentsMatter,
                       both = CaseMatters | AccentsMatter;
    // Results are -1, 0 or 1. With only case mattering, E acute folds to "E" (69), which is below
    // "e" (101), hence -1. With accents mattering, 233 stays as it is and is above "e", hence 1.
    struct Case {
        const char* what;
        std::string a, b;
        std::uint8_t options;
        int result;
    } cases[] = {
        {"e acute, nothing matters", Bytes({233}), "e", none, 0},
        {"e acute, case matters", Bytes({233}), "e", casing, 0},
        {"e acute, accents matter", Bytes({233}), "e", accents, 1},
        {"e acute, both matter", Bytes({233}), "e", both, 1},
        {"E acute and e, case matters", Bytes({201}), "e", casing, -1},
        {"E acute and e", Bytes({201}), "e", none, 0},
        {"A and a, nothing matters", "A", "a", none, 0},
        {"A and a, case matters", "A", "a", casing, -1},
        {"A and a, accents matter", "A", "a", accents, 0},
        {"A and a, both matter", "A", "a", both, -1},
        {"oe ligature as o and e", Bytes({156, 27, 253}), "oe", casing, 0},
        {"OE ligature as O and E", Bytes({140, 27, 253}), "OE", casing, 0},
        {"OE ligature against o and e", Bytes({140, 27, 253}), "oe", casing, -1},
        {"OE ligature, nothing matters", Bytes({140, 27, 253}), "oe", none, 0},
        {"oe ligature, accents matter", Bytes({156, 27, 253}), "oe", accents, 1},
        {"ae ligature in a word", Bytes({'C', 230, 27, 253, 's'}), "caes", none, 0},
        {"pair against a byte", Bytes({27, 7}), "z", none, 1},
        {"shorter first", "ab", "abc", none, -1},
        {"longer first", "abc", "ab", none, 1},
        {"both empty", "", "", none, 0},
        {"smaller letter", "abd", "abc", none, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComparisonOptions = c.options;
        EXPECT_EQ(CompareOwn(c.a.c_str(), c.b.c_str()), c.result);
        // Swapping the arguments must flip the sign, so every case also tests the reverse order.
        EXPECT_EQ(CompareOwn(c.b.c_str(), c.a.c_str()), -c.result);
    }
    // A null text compares like an empty one.
    EXPECT_EQ(CompareOwn(nullptr, ""), 0);
    EXPECT_EQ(CompareOwn(nullptr, "a"), -1);
}

TEST_F(CompareTest, FoldCodeStringTurnsLigatureMarksIntoTheCaseOfTheirLigature)
{
    // The code 508 after a ligature becomes the second letter, in the case of the code before it:
    // 140, 508 gives "O", "E" but 156, 508 gives "o", "e". When accents matter both codes stay.
    // With no ligature in front, 508 becomes "E".
    struct Case {
        std::vector<CharCode> codes;
        std::uint8_t options;
        std::vector<CharCode> result;
    } cases[] = {
        {{140, 508}, CaseMatters, {'O', 'E'}},
        {{156, 508}, CaseMatters, {'o', 'e'}},
        {{140, 508}, 0, {'o', 'e'}},
        {{198, 508, 'r'}, CaseMatters, {'A', 'E', 'r'}},
        {{'A', 233, 201, 215}, 0, {'a', 'e', 'e', 215}},
        {{'A', 233, 201}, AccentsMatter, {'a', 233, 233}},
        {{140, 508}, CaseMatters | AccentsMatter, {140, 508}},
        {{508}, CaseMatters, {'E'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.codes));
        ComparisonOptions = c.options;
        std::vector<CharCode> codes = c.codes;
        // Folding works in place and stops at a 0, which the vectors in the table don't contain.
        codes.push_back(0);
        FoldCodeString(codes.data());
        EXPECT_EQ(vec(codes.data()), c.result);
    }
    FoldCodeString(nullptr);
}

TEST_F(CompareTest, CodeStringsFromText)
{
    // The byte pair 27, 254 adds no code at all, so only the letters on either side remain.
    EXPECT_EQ(take(NewCodeString(Bytes({'a', 27, 254, 'b'}).c_str())), (std::vector<CharCode>{97, 98}));
    // A pair of 27 and n becomes the single code 255 + n: 253 gives 508 and 7 gives 262.
    EXPECT_EQ(take(NewCodeString(Bytes({156, 27, 253, 27, 7, 'x'}).c_str())),
              (std::vector<CharCode>{156, 508, 262, 'x'}));
    // A 27 at the very end has no second byte and is kept as an ordinary code.
    EXPECT_EQ(take(NewCodeString(Bytes({'a', 27}).c_str())), (std::vector<CharCode>{'a', 27}));
    EXPECT_EQ(NewCodeString(nullptr), nullptr);
    // Empty text gives a block holding just the terminator, while null text gives null.
    CharCode* empty = NewCodeString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0u);
    FreeBlock(empty);

    CharCode out[8];
    CharCode* end = ToCodeString(out, "ab");
    // The returned pointer stands on the terminator, two codes in for "ab", so more codes could be
    // written from there.
    EXPECT_EQ(end, out + 2);
    EXPECT_EQ(*end, 0u);

    // Narrowing keeps the low byte of each code: 508 is 0x1FC and becomes 252, and 0x141 becomes
    // 0x41. Different codes can therefore end up as the same byte.
    char* narrow = NarrowCodeString(std::vector<CharCode>{'a', 508, 0x141, 0}.data());
    EXPECT_EQ(std::string(narrow), Bytes({'a', 252, 0x41}));
    FreeBlock(narrow);
    EXPECT_EQ(NarrowCodeString(nullptr), nullptr);
}

TEST_F(CompareTest, CodeStringOperations)
{
    std::vector<CharCode> abc = {1, 2, 3, 0};
    EXPECT_EQ(CodeStringLength(abc.data()), 3);
    EXPECT_EQ(CodeStringLength(nullptr), 0);
    // A negative length copies the whole string, and a length beyond the end is cut to what is
    // there, as with 9 below.
    EXPECT_EQ(take(DupCodeString(abc.data(), -1)), (std::vector<CharCode>{1, 2, 3}));
    EXPECT_EQ(take(DupCodeString(abc.data(), -2)), (std::vector<CharCode>{1, 2, 3}));
    EXPECT_EQ(take(DupCodeString(abc.data(), 2)), (std::vector<CharCode>{1, 2}));
    EXPECT_EQ(take(DupCodeString(abc.data(), 0)), (std::vector<CharCode>{}));
    EXPECT_EQ(take(DupCodeString(abc.data(), 9)), (std::vector<CharCode>{1, 2, 3}));
    EXPECT_EQ(DupCodeString(nullptr, 2), nullptr);

    EXPECT_EQ(FindCode(abc.data(), 2), abc.data() + 1);
    EXPECT_EQ(FindCode(abc.data(), 9), nullptr);
    // The terminator is not a code that can be found, so searching for 0 gives null.
    EXPECT_EQ(FindCode(abc.data(), 0), nullptr);
    EXPECT_EQ(FindCode(nullptr, 1), nullptr);

    // The result is the difference of the first unequal codes, not just a sign: 9 - 2 = 7, and 508
    // - 97 = 411. An ended string counts as 0 at that place, so 0 - 7 = -7. A limit of 0 compares
    // nothing and gives 0.
    struct Case {
        std::vector<CharCode> a, b;
        int n;
        int result;
    } cases[] = {
        {{1, 2, 3, 0}, {1, 2, 4, 0}, 3, -1},
        {{1, 2, 3, 0}, {1, 2, 4, 0}, 2, 0},
        {{1, 2, 0}, {1, 2, 0}, 5, 0},
        {{1, 9, 0}, {1, 2, 0}, 5, 7},
        {{1, 2, 0}, {1, 2, 7, 0}, 5, -7},
        {{0}, {5, 0}, 1, -5},
        {{0}, {5, 0}, 0, 0},
        {{508, 0}, {97, 0}, 1, 411},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
        EXPECT_EQ(CompareCodeStrings(c.a.data(), c.b.data(), c.n), c.result);
    }
}

TEST_F(CompareTest, AppendCodeToListGrowsBySixteenAndStaysTerminated)
{
    CharCode* list = nullptr;
    int count = 0;
    for (CharCode c = 1; c <= 40; ++c) {
        AppendCodeToList(list, count, c);
        // ASSERT rather than EXPECT, because the next check uses the count as an index.
        ASSERT_EQ(count, static_cast<int>(c));
        ASSERT_EQ(list[count], 0u);
        EXPECT_GE(BlockSize(list), (static_cast<std::size_t>(count) + 1) * sizeof(CharCode));
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(list[i], static_cast<CharCode>(i + 1));
    // Room grows 16 codes at a time: 40 codes need 48 places, and one more for the terminator
    // makes 49.
    EXPECT_EQ(BlockSize(list), 49 * sizeof(CharCode));
    FreeBlock(list);
}

TEST_F(CompareTest, MatchCodePairComparesTheFirstTwoCodesAndTheLength)
{
    // The wildcard is passed in and counts only in the pattern: 129 matches 3 when it is the
    // wildcard, but not when 255 is. A third code is never compared, only the total length, so 3,
    // 7, 9 matches 3, 7, 1.
    struct Case {
        std::vector<CharCode> pattern, codes;
        CharCode wildcard;
        bool result;
    } cases[] = {
        {{255, 7, 0}, {3, 7, 0}, 255, true},   {{255, 7, 0}, {3, 7, 1, 0}, 255, false},
        {{3, 7, 0}, {3, 8, 0}, 255, false},    {{3, 7, 9, 0}, {3, 7, 1, 0}, 255, true},
        {{255, 255, 0}, {1, 2, 0}, 255, true}, {{129, 7, 0}, {3, 7, 0}, 129, true},
        {{129, 7, 0}, {3, 7, 0}, 255, false},  {{0}, {0}, 255, true},
        {{255, 0}, {0}, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pattern) + " " + testing::PrintToString(c.codes));
        EXPECT_EQ(MatchCodePair(c.pattern.data(), c.codes.data(), c.wildcard), c.result);
    }
}

TEST_F(CompareTest, LetterClassesHoldEachLetterWithItsAccentedForms)
{
    // Nine letters have accented forms, each in both cases, which makes 18 classes, with the
    // capitals first.
    ASSERT_EQ(LetterClasses.count, 18);
    EXPECT_STREQ(LetterClasses.letters, "ACDEINOUYacdeinouy");
    // The base letter leads and its other forms follow in rising order. Ligatures are filed under
    // their first letter, so 198 is with "A" and 140 with "O".
    EXPECT_EQ(vec(LetterClasses.codes[0]), (std::vector<CharCode>{65, 192, 193, 194, 195, 196, 197, 198}));
    EXPECT_EQ(vec(GetLetterClass('O')), (std::vector<CharCode>{79, 140, 210, 211, 212, 213, 214, 216}));
    EXPECT_EQ(vec(GetLetterClass('o')), (std::vector<CharCode>{111, 156, 242, 243, 244, 245, 246, 248}));
    EXPECT_EQ(vec(GetLetterClass('y')), (std::vector<CharCode>{121, 253, 255}));
    EXPECT_EQ(vec(GetLetterClass('D')), (std::vector<CharCode>{68, 208}));
    // These compare pointers: an accented code must give the very list of its base letter, not an
    // equal copy.
    EXPECT_EQ(GetLetterClass(233), GetLetterClass('e'));
    EXPECT_EQ(GetLetterClass(156), GetLetterClass('o'));
    // Letters without accented forms have no class, and neither have 0, codes above a byte or 223;
    // callers get null for them.
    EXPECT_EQ(GetLetterClass('b'), nullptr);
    EXPECT_EQ(GetLetterClass(0), nullptr);
    EXPECT_EQ(GetLetterClass(300), nullptr);
    EXPECT_EQ(GetLetterClass(223), nullptr);

    BuildLetterClasses(); // again: the old lists are freed first
    EXPECT_EQ(LetterClasses.count, 18);
}

TEST_F(CompareTest, LetterMatchSetsFollowTheOptions)
{
    // The order is part of the check: plain letter, its other case, then each accented form with
    // its other case, and 508 last. The set for 233 with no options is this same list, so it
    // starts with "e" and not with the code asked for.
    const std::vector<CharCode> all_e = {'e', 'E', 232, 200, 233, 201, 234, 202, 235, 203, 508};
    struct Case {
        CharCode code;
        std::uint8_t options;
        std::vector<CharCode> set;
    } cases[] = {
        {'e', 0, all_e},
        {'e', CaseMatters | AccentsMatter, {'e'}},
        {'e', CaseMatters, {'e', 232, 233, 234, 235, 508}},
        {'e', AccentsMatter, {'e', 'E'}},
        {'E', CaseMatters, {'E', 200, 201, 202, 203, 508}},
        {233, 0, all_e},
        {233, AccentsMatter, {233, 201}},
        {'b', 0, {'b', 'B'}},
        {'b', CaseMatters, {'b'}},
        {'y', 0, {'y', 'Y', 253, 221, 255, 159}},
        {'1', 0, {'1'}},
        {508, 0, {508}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " options " + std::to_string(c.options));
        ComparisonOptions = c.options;
        // Each set is a new code string that the caller must free, which take does after copying
        // it.
        EXPECT_EQ(take(GetLetterMatchSet(c.code)), c.set);
    }
}

} // namespace
