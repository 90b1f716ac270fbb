// Tests of the display coding of the program's screen font.
#include "core/display_coding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the conversion between plain text and the screen font's byte codes, in which a visible
// ASCII character carries bit 7. Appending obeys two global options, which the fixture zeroes
// before and after each test so that no setting leaks into another. The remaining tests set and
// clear the bits in place and turn special glyphs into plain text within a given buffer size.
class DisplayCoding : public ::testing::Test {
protected:
    void SetUp() override { DisplayPlainOutput = DisplayLowerCase = 0; }
    void TearDown() override { DisplayPlainOutput = DisplayLowerCase = 0; }
};

std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text += static_cast<char>(v);
    return text;
}

TEST_F(DisplayCoding, AppendDisplayCodedByOptions)
{
    // "a" is 97 and becomes 225 with bit 7 set, while the blank stays 32. With lower case on, "A"
    // is folded to 97 first and so gives 225 as well.
    struct Case {
        int plain;
        int lower;
        std::string text;
        std::string coded;
    } cases[] = {
        {0, 0, "a b", bytes({225, 32, 226})},
        {1, 0, "a b", "a b"},
        {0, 1, "A b", bytes({225, 32, 226})},
        {1, 1, "AbZ", "abz"},
        {0, 0, bytes({200, 9, '~'}), bytes({200, 9, 254})}, // high bytes and blanks unchanged
        {0, 0, "!", bytes({161})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DisplayPlainOutput = c.plain;
        DisplayLowerCase = c.lower;
        char destination[16] = "";
        EXPECT_EQ(std::string(AppendDisplayCoded(destination, sizeof destination, c.text.c_str())), c.coded);
    }
}

TEST_F(DisplayCoding, AppendDisplayCodedAppendsWithinTheBuffer)
{
    // Six bytes hold "xy", three coded letters and the terminator; "def" is dropped.
    char destination[6] = "xy";
    AppendDisplayCoded(destination, sizeof destination, "abcdef");
    EXPECT_EQ(std::string(destination), "xy" + bytes({225, 226, 227}));
    AppendDisplayCoded(destination, sizeof destination, nullptr);
    EXPECT_EQ(std::strlen(destination), 5u);
}

TEST_F(DisplayCoding, SetAndClearDisplayBits)
{
    std::string text = "a b~" + bytes({200});
    // Unlike appending, this codes the blank too: 32 becomes 160.
    SetDisplayBits(text.data());
    EXPECT_EQ(text, bytes({225, 160, 226, 254, 200}));
    ClearDisplayBits(text.data());
    EXPECT_EQ(text, "a b~H"); // 200 is 72 ("H") without bit 7

    // Every special glyph has its plain stand-in.
    std::string special;
    for (int c = 128; c < 160; ++c)
        special += static_cast<char>(c);
    ClearDisplayBits(special.data());
    EXPECT_EQ(special, bytes({172, 149, 46, 46, 46, 46, 46, 46, 46, 46, 46, 172, 94,  118, 88, 47,
                              149, 46,  46, 46, 46, 32, 32, 32, 32, 46, 46, 88,  178, 45,  68, 156}));
}

TEST_F(DisplayCoding, DisplayToPlainText)
{
    // Glyph 144 turns into two bytes, so three characters grow to four plus the terminator, which
    // fits in eight.
    char text[8];
    std::string in = "a" + bytes({144}) + "b";
    std::strcpy(text, in.c_str());
    DisplayToPlainText(text, sizeof text);
    EXPECT_EQ(std::string(text), "a" + bytes({27, 67}) + "b");

    // Glyph 145 becomes 178 here but 46 in ClearDisplayBits, and 130 is left alone, so the two
    // conversions are not interchangeable.
    std::string mixed = bytes({128, 145, 225, 130, 'z'});
    std::strcpy(text, mixed.c_str());
    EXPECT_EQ(std::string(DisplayToPlainText(text, sizeof text)), bytes({172, 178, 'a', 130, 'z'}));

    // No room to grow: the glyph becomes its plain stand-in, nothing is overrun.
    char tight[4];
    std::strcpy(tight, ("a" + bytes({144}) + "b").c_str());
    EXPECT_EQ(std::string(DisplayToPlainText(tight, sizeof tight)), "a" + bytes({149}) + "b");

    EXPECT_STREQ(DisplayToPlainText(nullptr, 0), "");
}

} // namespace
