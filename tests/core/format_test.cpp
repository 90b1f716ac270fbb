// Tests of number, duration and caption formatting.
#include "core/format.h"
#include "core/pool.h"
#include "core/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Compares formatted numbers, percentages, durations and captions with exact expected text,
// including text cut to fit a small buffer. The number and duration tests walk tables of cases,
// and a trace names the failing row. The number formatters are run with their default storage and
// with a caller's buffer, and both must give the same text. Caption tests go through a fixture
// that keeps the two blocks a call hands out, the shortened text and the full copy, and frees them
// after the test. A test that shortens twice has to free the first call's blocks itself.
TEST(Format, Thousands)
{
    // The last row pins down that just the lowest two groups of three are split off: 4294967295
    // keeps 4294 in front as one piece, with no third comma.
    struct Case {
        unsigned long n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1001, "1,001"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {1234567, "1,234,567"},
        {4294967295UL, "4294,967,295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_STREQ(FormatThousands(c.n), c.text);
        char buffer[20];
        EXPECT_STREQ(FormatThousands(c.n, buffer, sizeof buffer), c.text);
    }
    // Without a buffer the text lives in the shared number buffer, so the returned pointer is that
    // buffer and not a fresh block to free.
    EXPECT_EQ(FormatThousands(5), NumberBuffer());
    // Four bytes hold three characters and the terminator, so "1,234,567" ends after "1,2".
    char small[4];
    EXPECT_STREQ(FormatThousands(1234567, small, sizeof small), "1,2"); // cut, terminated
}

TEST(Format, Percent)
{
    EXPECT_STREQ(FormatPercent(0), "0%");
    EXPECT_STREQ(FormatPercent(100), "100%");
}

TEST(Format, Durations)
{
    // Minutes are the largest unit, so 3601 seconds is 60 minutes and 1 second. A zero seconds
    // part is dropped after whole minutes (120 gives "2 minutes"), yet 0 itself still prints "0
    // seconds". Each part picks its own singular or plural.
    struct Case {
        int seconds;
        const char* long_text;
        const char* short_text;
        const char* min_sec;
    } cases[] = {
        {0, "0 seconds", "0 secs", "0:00"},
        {1, "1 second", "1 sec", "0:01"},
        {59, "59 seconds", "59 secs", "0:59"},
        {60, "1 minute", "1 min", "1:00"},
        {61, "1 minute and 1 second", "1 min, 1 sec", "1:01"},
        {120, "2 minutes", "2 mins", "2:00"},
        {125, "2 minutes and 5 seconds", "2 mins, 5 secs", "2:05"},
        {3601, "60 minutes and 1 second", "60 mins, 1 sec", "60:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_STREQ(FormatDurationLong(c.seconds), c.long_text);
        EXPECT_STREQ(FormatDurationShort(c.seconds), c.short_text);
        EXPECT_STREQ(FormatMinSec(c.seconds), c.min_sec);
    }
    // The long form is built in the shared scratch area, so its text has to be used or copied
    // before other code writes there.
    EXPECT_EQ(FormatDurationLong(5), ScratchWork);
}

TEST(Format, Float)
{
    // With 0 decimals the fraction is cut toward zero, so 2.7 gives "2" and -2.7 gives "-2"; with
    // decimals the text is rounded, as in 12.345 to "12.35". NaN becomes "0", and 1e30 stops at
    // the largest signed 64-bit value.
    struct Case {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.7f, 0, "2"},
        {2.7f, 1, "2.7"},
        {3.0f, 2, "3.00"},
        {-2.7f, 0, "-2"},
        {0.5f, 0, "0"},
        {1.0f, 1, "1.0"},
        {12.345f, 2, "12.35"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "0"},
        {1e30f, 0, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.decimals));
        EXPECT_STREQ(FormatFloat(c.value, nullptr, 0, static_cast<std::uint8_t>(c.decimals)), c.text);
        char buffer[40];
        EXPECT_STREQ(FormatFloat(c.value, buffer, sizeof buffer, static_cast<std::uint8_t>(c.decimals)),
                     c.text);
    }
    char small[3];
    EXPECT_STREQ(FormatFloat(123.0f, small, sizeof small, 2), "12");
    // The widest float with the most decimals still fits the number buffer, cut.
    EXPECT_LT(std::strlen(FormatFloat(3e38f, nullptr, 0, 255)), NumberBufferSize);
}

TEST(Format, SmallTextHelpers)
{
    // Six bytes leave room for five characters, so 'd' and 'e' fit and 'f' is dropped. The calls
    // build on each other's text.
    char text[6] = "abc";
    EXPECT_STREQ(AppendChar(text, sizeof text, 'd'), "abcd");
    EXPECT_STREQ(AppendChar(text, sizeof text, 'e'), "abcde");
    EXPECT_STREQ(AppendChar(text, sizeof text, 'f'), "abcde"); // full: nothing more

    char prefix[8] = "Q1_";
    EXPECT_STREQ(AppendZeros(prefix, sizeof prefix, 0), "Q1_");
    EXPECT_STREQ(AppendZeros(prefix, sizeof prefix, -3), "Q1_");
    EXPECT_STREQ(AppendZeros(prefix, sizeof prefix, 2), "Q1_00");
    // Seven characters fit beside the terminator and "Q1_00" already uses five, so two of the ten
    // zeros are added.
    EXPECT_STREQ(AppendZeros(prefix, sizeof prefix, 10), "Q1_0000");

    const char* label = "NP,sing(prop)";
    EXPECT_EQ(FindCharBefore(label, ',', '('), label + 2);
    // The match is case-sensitive: the 'P' at index 1 doesn't count, and the first 'p' lies behind
    // the bracket.
    EXPECT_EQ(FindCharBefore(label, 'p', '('), nullptr); // the stop comes first
    EXPECT_EQ(FindCharBefore(label, 'z', '\0'), nullptr);
}

// Holds both blocks of the latest call, so a failed ASSERT that leaves the test early still gets
// them freed.
class ShortenCaptionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FreeBlock(result_);
        FreeBlock(full_);
    }
    // Overwrites both pointers, so blocks from an earlier call must be freed first or they leak.
    char* shorten(char* text, bool comma_cut)
    {
        result_ = ShortenCaption(text, &full_, comma_cut);
        return result_;
    }
    char* result_ = nullptr;
    char* full_ = nullptr;
};

TEST_F(ShortenCaptionTest, ShortTextIsCopiedWithoutAFullCopy)
{
    // At 39 characters the text is still copied whole; a 40-character one is already shortened in
    // the comma tests below.
    std::string text(39, 'a');
    char* result = shorten(text.data(), false);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, text.data());
    EXPECT_EQ(std::string(result), text);
    EXPECT_EQ(full_, nullptr);
}

TEST_F(ShortenCaptionTest, LongTextIsCutAtABlank)
{
    std::string text = std::string(30, 'a') + " " + std::string(19, 'b'); // 50, blank at 30
    char* result = shorten(text.data(), false);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), std::string(30, 'a') + "...");
    ASSERT_NE(full_, nullptr);
    EXPECT_EQ(std::string(full_), text);
    // The cut text takes 34 bytes with its terminator (30 letters, three dots, one zero); the
    // block must have at least one to spare.
    EXPECT_GE(BlockSize(result), 35u);
}

TEST_F(ShortenCaptionTest, WithoutABlankBefore40TheFirstOneUpTo80)
{
    std::string text = std::string(60, 'a') + " tail";
    EXPECT_EQ(std::string(shorten(text.data(), false)), std::string(60, 'a') + "...");
}

TEST_F(ShortenCaptionTest, NoBlankAndNoCommaCutGivesNone)
{
    std::string text(90, 'a');
    EXPECT_EQ(shorten(text.data(), false), nullptr);
    ASSERT_NE(full_, nullptr); // the full copy is still handed out
    EXPECT_EQ(std::string(full_), text);
}

TEST_F(ShortenCaptionTest, CommaCutKeepsTheFirstAlternativesAndTheClosingBracket)
{
    // Replacing "theta,iota" by three dots makes the text shorter, so the new form fits in place.
    std::string text = "(alpha,beta,gamma,delta,epsilon,zeta,eta,theta,iota)NP";
    char* result = shorten(text.data(), true);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "(alpha,beta,gamma,delta,epsilon,zeta,eta,...)NP"); // comma at 40
    EXPECT_STREQ(text.c_str(), result);                                      // the text itself took that form
}

TEST_F(ShortenCaptionTest, CommaCutWithoutAClosingBracketEndsAfterTheDots)
{
    std::string text = "alpha,beta,gamma,delta,epsilon,zeta,eta,theta,iota";
    EXPECT_STREQ(shorten(text.data(), true), "alpha,beta,gamma,delta,epsilon,zeta,eta,...");
}

TEST_F(ShortenCaptionTest, CommaCutNeverWritesPastTheText)
{
    // A bracket right after the comma, or a comma near the end, would make the
    // text longer in place: the result is built apart and the text stays.
    std::string near_bracket = std::string(38, 'a') + ",)" + std::string(5, 'b');
    // The comma is at 38 and the bracket at 39, so the dots replace nothing and 45 characters grow
    // to 48, more than the caller's text has room for.
    std::string before = near_bracket;
    EXPECT_EQ(std::string(shorten(near_bracket.data(), true)), std::string(38, 'a') + ",...)bbbbb");
    EXPECT_EQ(near_bracket, before);
    FreeBlock(result_);
    FreeBlock(full_);

    std::string near_end = std::string(39, 'a') + ","; // 40 characters, comma last
    before = near_end;
    EXPECT_EQ(std::string(shorten(near_end.data(), true)), std::string(39, 'a') + ",...");
    EXPECT_EQ(near_end, before);
}

TEST_F(ShortenCaptionTest, NoCommaGivesNone)
{
    std::string text(45, 'a');
    EXPECT_EQ(shorten(text.data(), true), nullptr);
    ASSERT_NE(full_, nullptr);
    // The next call sets the pointer anew, so the copy is freed here; a null text must then leave
    // it null for TearDown.
    FreeBlock(full_);
    EXPECT_EQ(shorten(nullptr, true), nullptr);
    EXPECT_EQ(full_, nullptr);
}

} // namespace
