// The error service: texts, cutting, string-table messages, one-argument
// formats, the box title, and the default service without a shell.
#include "core/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pool.h"
#include "core/services.h"
#include "support/error_double.h"

namespace {
// Runs with the out-of-memory flag clear, and puts back what was there.
class ErrorsTest : public testing::Test {
protected:
    // The flag is shared by the whole program and turns each box into a fatal one, so a value left
    // over from elsewhere would change the titles these tests compare.
    void SetUp() override
    {
        saved_flag_ = OutOfMemoryFlag;
        OutOfMemoryFlag = 0;
    }
    void TearDown() override { OutOfMemoryFlag = saved_flag_; }

    // It stands in for the default service from construction to destruction. Each test gets a new
    // fixture and so starts with no recorded boxes and no strings.
    ErrorServiceDouble errors;

private:
    std::uint32_t saved_flag_ = 0;
};
} // namespace

TEST_F(ErrorsTest, ShowErrorShowsTheTextInAPlainErrorBox)
{
    ShowError("Cannot open file");
    ASSERT_EQ(errors.boxes().size(), 1u);
    EXPECT_EQ(errors.boxes()[0].title, "Error");
    EXPECT_EQ(errors.boxes()[0].text, "Cannot open file");
    EXPECT_FALSE(errors.boxes()[0].fatal);
    EXPECT_TRUE(errors.commands().empty());
}

TEST_F(ErrorsTest, LongMessagesAreCutTo199Characters)
{
    // The letters cycle, so a text that is shifted or starts at the wrong place differs from the
    // expected one even when its length is right.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('a' + i % 26);
    // The lambdas below capture nothing, which lets them convert to this plain function pointer;
    // the text has to come in as a parameter.
    struct Case {
        const char* name;
        void (*show)(const std::string&);
    };
    // The rows reach the limit by different routes: plain text, a long argument, a long format and
    // a table string. In the %ld row the conversion comes after 300 characters, so the number
    // never gets into the box.
    const Case cases[] = {
        {"ShowError", [](const std::string& t) { ShowError(t.c_str()); }},
        {"ShowErrorf %s", [](const std::string& t) { ShowErrorf("%s", t.c_str()); }},
        {"ShowErrorf %ld", [](const std::string& t) { ShowErrorf((t + "%ld").c_str(), 5L); }},
        {"ShowStringError", [](const std::string& t) { ShowStringError(7, t.c_str()); }},
    };
    // With a bare "%s" the box holds the argument alone, so the limit of 199 is met by the
    // argument and not by the shorter limit on table formats.
    errors.set_string(7, "%s");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the box of the previous row, or the count of one would fail. String 7 must outlive
        // this call, since the last row still reads it.
        errors.clear();
        c.show(text);
        // An assertion, not an expectation, because the next line indexes the first box and must
        // not run on an empty list.
        ASSERT_EQ(errors.boxes().size(), 1u);
        EXPECT_EQ(errors.boxes()[0].text, text.substr(0, 199));
    }
}

TEST_F(ErrorsTest, NoTextShowsAnEmptyBox)
{
    ShowError(nullptr);
    EXPECT_EQ(errors.texts(), std::vector<std::string>{""});
}

TEST_F(ErrorsTest, ShowCharExpectedNamesTheCharacter)
{
    ShowCharExpected(')');
    // A percent sign would start a conversion if the finished message went through a formatter
    // again; it has to come out as itself.
    ShowCharExpected('%');
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{"\")\" expected", "\"%\" expected"}));
}

TEST_F(ErrorsTest, ShowStringErrorUsesTheStringTable)
{
    errors.set_string(291, "Unknown name %s in grammar file");
    errors.set_string(502, "The search was stopped.");
    errors.set_string(296, "Deleting font, referrals = %d.");
    ShowStringError(291, "NPHR");
    ShowStringError(502);
    ShowStringError(502, "ignored"); // no "%s": the text as it stands
    ShowStringError(296, "3");       // a conversion that does not fit a text stays as written
    // The doubled percent of the table text becomes one, while the percent signs in the argument
    // are copied unchanged: "100%% of %s" with "50% %n %s" gives "100% of 50% %n %s".
    errors.set_string(9, "100%% of %s");
    ShowStringError(9, "50% %n %s"); // the argument is never read as a format
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{
                                  "Unknown name NPHR in grammar file",
                                  "The search was stopped.",
                                  "The search was stopped.",
                                  "Deleting font, referrals = %d.",
                                  "100% of 50% %n %s",
                              }));
}

TEST_F(ErrorsTest, ShowStringErrorWithoutTheStringStillSaysWhichOneItWas)
{
    // Neither number was given a string, so the box falls back to the number, with the argument,
    // if there is one, after a colon.
    ShowStringError(4711);
    ShowStringError(4712, "x.dat");
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{"String 4711", "String 4712: x.dat"}));
}

TEST_F(ErrorsTest, StringTableFormatIsReadToAtMost99Characters)
{
    // The "%s" starts after 120 letters, beyond the 99 that are read, so the argument finds no
    // place and the box shows 99 letters.
    errors.set_string(11, std::string(120, 'f') + "%s");
    ShowStringError(11, "arg");
    EXPECT_EQ(errors.texts(), std::vector<std::string>{std::string(99, 'f')});
}

TEST_F(ErrorsTest, ShowErrorfTakesItsOneArgumentOnly)
{
    struct Case {
        const char* format;
        long number;
        const char* expected;
    };
    // The first conversion that suits a number takes the argument and later ones stay as written:
    // "%d%% done, %d left" with 50 gives "50% done, %d left". A star width would need a second
    // argument, so "%*d" is left whole.
    const Case numbers[] = {
        {"Line %d is too long", 42, "Line 42 is too long"},
        {"%5d|", -7, "   -7|"},
        {"%ld entries", 1234567890123L, "1234567890123 entries"},
        {"%x", 255, "ff"},
        {"%04u", 12, "0012"},
        {"Bad character %c", 'q', "Bad character q"},
        {"%d%% done, %d left", 50, "50% done, %d left"},
        {"%s and %n are no numbers", 1, "%s and %n are no numbers"},
        {"%*d", 3, "%*d"},
        {"", 3, ""},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.format);
        errors.clear();
        // The argument is a long in every row, also for %d, %x and %c, so callers need not match
        // the length written in the format.
        ShowErrorf(c.format, c.number);
        EXPECT_EQ(errors.texts(), std::vector<std::string>{c.expected});
    }

    // The number is unused in these rows. A conversion for numbers is passed over and the argument
    // goes to the next one for text: "%d then %s" gives "%d then kav.idx".
    const Case texts[] = {
        {"File %s not found", 0, "File kav.idx not found"},
        {"[%-8s]", 0, "[kav.idx ]"},
        {"%.3s", 0, "kav"},
        {"%d then %s", 0, "%d then kav.idx"},
        {"%s and %s", 0, "kav.idx and %s"},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.format);
        errors.clear();
        ShowErrorf(c.format, "kav.idx");
        EXPECT_EQ(errors.texts(), std::vector<std::string>{c.expected});
    }
    errors.clear();
    ShowErrorf("Name %s", static_cast<const char*>(nullptr));
    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Name (null)"});
}

TEST_F(ErrorsTest, AskAutoCorrectAlwaysMendsAndShowsNothing)
{
    EXPECT_EQ(AskAutoCorrect("Tree %s is damaged. Correct it?", "12"), 1);
    EXPECT_EQ(AskAutoCorrect(nullptr, nullptr), 1);
    EXPECT_TRUE(errors.boxes().empty());
}

TEST_F(ErrorsTest, AfterAnAllocationFailureEveryBoxIsFatal)
{
    // Set after SetUp has cleared it; TearDown puts the earlier value back.
    OutOfMemoryFlag = 1;
    ShowError("one");
    // String 1 is not in the table, so this also covers the fallback text.
    ShowStringError(1);
    ShowCharExpected('(');
    ASSERT_EQ(errors.boxes().size(), 3u);
    for (const auto& box : errors.boxes()) {
        SCOPED_TRACE(box.text);
        EXPECT_EQ(box.title, "Fatal Error");
        EXPECT_TRUE(box.fatal);
    }
}

TEST(ErrorServiceDefault, WritesTitleAndTextToStandardError)
{
    // There is no fixture here, because its double would catch the box. The flag therefore has to
    // be saved, cleared and restored by hand.
    std::uint32_t saved = OutOfMemoryFlag;
    OutOfMemoryFlag = 0;
    // Capturing must begin before the box is shown, and fetching the text ends it.
    testing::internal::CaptureStderr();
    ShowError("No corpus here");
    std::string written = testing::internal::GetCapturedStderr();
    OutOfMemoryFlag = saved;
    EXPECT_EQ(written, "Error: No corpus here\n");
}

TEST(ErrorServiceDefault, StringsComeFromTheProgramTableAndNoFrameIsThere)
{
    char buffer[200] = "junk";
    EXPECT_GT(LoadTableString(299, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "Corpus not found!\n\nEither the corpus has not been installed properly\n"
                         "or VORLAN was run incorrectly.");
    EXPECT_EQ(LoadTableString(1, buffer, sizeof buffer), 0); // no such string
    // The buffer still held string 299, so an empty text shows that a failed lookup clears it and
    // does not leave the old contents.
    EXPECT_STREQ(buffer, "");
    PostFrameCommand(529); // no frame: nothing happens
}

TEST(ErrorServiceDouble, NestedDoublesRecordSeparatelyAndRestoreInTurn)
{
    ErrorServiceDouble outer;
    outer.set_string(1, "outer");
    {
        // The newest double receives the calls. It has its own empty table, so string 1, known to
        // the outer one, is not found in this block.
        ErrorServiceDouble inner;
        ShowError("inside");
        PostFrameCommand(799);
        char buffer[16];
        EXPECT_EQ(LoadTableString(1, buffer, sizeof buffer), 0);
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"inside"});
        EXPECT_EQ(inner.commands(), std::vector<unsigned>{799});
    }
    ShowError("outside");
    char buffer[4];
    // Four bytes hold three characters and the terminator, and the result counts the characters
    // without the terminator.
    EXPECT_EQ(LoadTableString(1, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "out"); // cut to the buffer, always terminated
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outside"});
    EXPECT_TRUE(outer.commands().empty());
}
