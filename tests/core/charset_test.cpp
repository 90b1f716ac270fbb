// Tests of the character set: entity code bytes, base letters, case, letter
// tests, display lengths and deleting characters.
#include "charset_test_support.h"
#include "core/charset.h"
#include "core/charset_entities.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using charset_test::Bytes;

namespace {

// Holds no state and only groups the tests. Those that need entities from the grammar load a table
// of their own.
class CharsetTest : public ::testing::Test {};

TEST_F(CharsetTest, EveryEntityNumberHasItsOwnCodeByteThatIsNotReserved)
{
    // Among these are bytes that already mean something in text: 8 is the web mark, 27 the escape,
    // 253 the ligature mark and 254 the break mark.
    const std::set<unsigned> reserved = {0, 8, 9, 10, 11, 12, 13, 27, 32, '#', 253, 254, 255};
    for (unsigned b : reserved) {
        SCOPED_TRACE(b);
        EXPECT_TRUE(IsReservedCodeByte(b));
        EXPECT_EQ(EntityNumberOfCodeByte(b), -1);
    }
    std::set<unsigned> used;
    for (int k = 0; k < EntityCodeCapacity; ++k) {
        SCOPED_TRACE(k);
        unsigned b = EntityCodeByte(k);
        ASSERT_NE(b, 0u);
        EXPECT_FALSE(IsReservedCodeByte(b));
        EXPECT_TRUE(used.insert(b).second) << "code byte used twice";
        EXPECT_EQ(EntityNumberOfCodeByte(b), k);
        // Adding 255 lifts the codes above the plain bytes: entity 0 has byte 2 and so code 257.
        EXPECT_EQ(EntityCode(k), b + 255);
        EXPECT_EQ(EntityNumberOfCode(b + 255), k);
        // Every entity whose usual byte k + 2 is free keeps it.
        if (!reserved.count(static_cast<unsigned>(k) + 2)) {
            EXPECT_EQ(b, static_cast<unsigned>(k) + 2);
        }
    }
}

TEST_F(CharsetTest, EntitiesWhoseUsualByteIsReservedTakeTheSpareBytesInOrder)
{
    // Numbers 6 to 11 would land on 8 to 13 and take 244 to 249 instead. Then 25, 30 and 33 would
    // land on 27, 32 and 35, the number sign, and take 250, 251 and 252. The numbers between them
    // keep their usual byte, as 12 keeps 14.
    struct Case {
        int k;
        unsigned byte;
    } cases[] = {
        {5, 7},    {6, 244}, {7, 245},  {8, 246}, {9, 247},  {10, 248}, {11, 249},  {12, 14},
        {25, 250}, {26, 28}, {30, 251}, {31, 33}, {33, 252}, {34, 36},  {124, 126}, {241, 243},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(EntityCodeByte(c.k), c.byte);
    }
    // Numbers outside the range give 0, which is reserved and so cannot be mistaken for a code
    // byte.
    EXPECT_EQ(EntityCodeByte(-1), 0u);
    EXPECT_EQ(EntityCodeByte(EntityCodeCapacity), 0u);
    EXPECT_EQ(EntityCodeByte(511), 0u);
    // Code 255 would mean byte 0, which is reserved, 511 would mean 256, which is no byte, and 65
    // is a plain character.
    EXPECT_EQ(EntityNumberOfCode(255), -1);
    EXPECT_EQ(EntityNumberOfCode(511), -1);
    EXPECT_EQ(EntityNumberOfCode(65), -1);
}

TEST_F(CharsetTest, BaseLettersFollowTheAccentTable)
{
    // A ligature gives its first letter, so 198 gives A and 156 gives o. Codes without an entry
    // come back unchanged, among them 138 and 154, although these do have case.
    struct Case {
        unsigned code;
        unsigned base;
    } cases[] = {
        {'a', 'a'}, {'Z', 'Z'}, {140, 'O'}, {156, 'o'}, {159, 'Y'}, {192, 'A'}, {198, 'A'}, {199, 'C'},
        {200, 'E'}, {203, 'E'}, {204, 'I'}, {208, 'D'}, {209, 'N'}, {210, 'O'}, {214, 'O'}, {215, 215},
        {216, 'O'}, {217, 'U'}, {221, 'Y'}, {222, 222}, {223, 223}, {224, 'a'}, {230, 'a'}, {231, 'c'},
        {233, 'e'}, {240, 'd'}, {241, 'n'}, {247, 247}, {248, 'o'}, {252, 'u'}, {253, 'y'}, {254, 254},
        {255, 'y'}, {138, 138}, {154, 154}, {128, 128}, {171, 171}, {300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(BaseLetterOf(c.code), c.base);
    }
}

TEST_F(CharsetTest, CaseOfTheWindowsLetters)
{
    // The distance between the cases is not fixed: it is 32 for 192 and 224, 16 for 140 and 156,
    // and 96 for 159 and 255.
    struct Case {
        int upper;
        int lower;
    } pairs[] = {
        {'A', 'a'}, {'Z', 'z'}, {159, 255}, {140, 156}, {138, 154}, {142, 158},
        {192, 224}, {201, 233}, {214, 246}, {216, 248}, {221, 253}, {222, 254},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.upper);
        EXPECT_EQ(ToLowerOwn(c.upper), c.lower);
        EXPECT_EQ(ToUpperOwn(c.lower), c.upper);
        EXPECT_EQ(ToLowerOwn(c.lower), c.lower);
        EXPECT_EQ(ToUpperOwn(c.upper), c.upper);
    }
    // 215 and 247 lie 32 apart like a pair of cases but must not be turned into each other.
    // Negative values and codes above 255 also come back unchanged.
    for (int same : std::initializer_list<int>{'1', ' ', 215, 247, 223, 171, 0, -5, 300, 508}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(ToLowerOwn(same), same);
        EXPECT_EQ(ToUpperOwn(same), same);
    }
}

TEST_F(CharsetTest, LetterTest)
{
    // 215 and 247 count as letters here although they have no case. In the second list, codes from
    // 256 up are not letters because no entity table is loaded.
    for (int letter :
         std::initializer_list<int>{'a', 'Z', 138, 140, 142, 154, 156, 158, 159, 192, 215, 223, 247, 255}) {
        SCOPED_TRACE(letter);
        EXPECT_TRUE(IsLetterOwn(letter));
    }
    for (int other : std::initializer_list<int>{-1, 0, '1', ' ', '_', 128, 150, 191, 256, 300, 508, 509}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(IsLetterOwn(other));
    }
}

TEST_F(CharsetTest, GreekLettersChangeCaseThroughTheirEntities)
{
    std::vector<charset_test::EntityLine> lines =
        charset_test::ReadEntityFile(charset_test::GrammarEntityFile());
    ASSERT_FALSE(lines.empty()) << "the grammar's entity file could not be read";
    // Declared outside the block so that the same code can be tried again once the table is gone.
    int gamma = 0;
    {
        charset_test::EntityTableDouble table;
        std::vector<int> numbers = table.add_numbered(lines);
        ASSERT_EQ(ExtendedUpperFirst, 256);
        ASSERT_EQ(ExtendedUpperLast, 23 + 256);
        ASSERT_EQ(ExtendedLowerFirst, 24 + 256);
        // Looks a name up in the grammar's list and turns its number into a code. A missing name
        // fails the test and gives 0.
        auto code_of = [&](const std::string& name) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].name == name)
                    return static_cast<int>(EntityCode(numbers[i]));
            }
            ADD_FAILURE() << name;
            return 0;
        };
        // Gamma (k 6) and gamma (k 30) lost their usual bytes; the pairs still hold.
        for (auto [upper, lower] : {std::pair{"Alpha", "alpha"},
                                    {"Gamma", "gamma"},
                                    {"Eta", "eta"},
                                    {"Sigma", "sigma"},
                                    {"Zeta", "zeta"}}) {
            // Case has to be changed by entity number, not by code. Gamma and gamma are numbers 6
            // and 30, 24 apart like the starts of the two ranges, but their bytes 244 and 251 give
            // codes 499 and 506, only 7 apart.
            SCOPED_TRACE(upper);
            int u = code_of(upper), l = code_of(lower);
            EXPECT_EQ(ToLowerOwn(u), l);
            EXPECT_EQ(ToUpperOwn(l), u);
            EXPECT_EQ(ToLowerOwn(l), l);
            EXPECT_EQ(ToUpperOwn(u), u);
            EXPECT_TRUE(IsLetterOwn(u));
            EXPECT_TRUE(IsLetterOwn(l));
        }
        // Variants and symbols are outside the two ranges.
        for (const char* other : {"thetasym", "sigmaf", "minus", "infin", "because"}) {
            SCOPED_TRACE(other);
            int c = code_of(other);
            EXPECT_FALSE(IsLetterOwn(c));
            EXPECT_EQ(ToLowerOwn(c), c);
            EXPECT_EQ(ToUpperOwn(c), c);
        }
        gamma = code_of("Gamma");
    }
    // The end of the table double must also take back the letter ranges, or later tests would see
    // letters of a table that no longer exists.
    ASSERT_EQ(ExtendedUpperFirst, 0);
    EXPECT_FALSE(IsLetterOwn(gamma)) << "no extended letters before an entity list is loaded";
    EXPECT_EQ(ToLowerOwn(gamma), gamma);
}

TEST_F(CharsetTest, DisplayLengthCountsPairsOnceAndMarkedLigaturesOnce)
{
    // An escape and the byte after it count as one code. Only the ligature mark is left out of the
    // shown length: in the third text 156 counts for both and its mark for codes alone. A break
    // mark is still shown.
    struct Case {
        std::string text;
        int shown;
        int codes;
    } cases[] = {
        {"", 0, 0},
        {"word", 4, 4},
        {Bytes({156, 27, 253}), 1, 2},
        {Bytes({'c', 230, 27, 253, 's', 'a', 'r'}), 5, 6},
        {Bytes({156}), 1, 1}, // a ligature byte without its mark shows itself
        {Bytes({'a', 27, 254, 'b'}), 3, 3},
        {Bytes({27, 7, 27, 244}), 2, 2},
        {Bytes({'a', 27}), 2, 2}, // a lone escape at the end is one byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int codes = -1;
        EXPECT_EQ(DisplayLengthOwn(c.text.c_str(), &codes), c.shown);
        EXPECT_EQ(codes, c.codes);
    }
    EXPECT_EQ(DisplayLengthOwn(nullptr, nullptr), 0);
}

TEST_F(CharsetTest, DeleteCharPassesOverEscapePairs)
{
    // The equals sign right after the first 27 is the code byte of a pair and stays, while the two
    // outside pairs go. The lone 27 at the end has no partner and must be kept without reading
    // past the terminator.
    std::string text = Bytes({'a', '=', 'b', 27, '=', '=', 'c', 27});
    DeleteCharOwn(text.data(), '=');
    EXPECT_EQ(std::string(text.c_str()), Bytes({'a', 'b', 27, '=', 'c', 27}));
    EXPECT_EQ(DeleteCharOwn(nullptr, '='), nullptr);
}

} // namespace
