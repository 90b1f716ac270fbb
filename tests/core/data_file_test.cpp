// Tests of the data-file reader: opening through the data-folder prefix, the
// fatal exit for a missing required file, comments, delimiters, the text
// cursor and the saved-file slot.
#include "core/data_file.h"
#include "core/token_reader.h"
#include "platform/file_system.h"
#include "support/error_double.h"
#include "support/fatal_guard.h"
#include "support/file_faults.h"
#include "support/temp_folder.h"
#include "token_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

// Feeds known bytes to the data-file reader, through the current file or a text cursor, and
// compares the tokens, delimiters and leftovers that come back. The fixture's tokens_of drains
// whichever source is in use, and open_bytes puts a byte string in place of the current file. The
// tests share the reader's global state (current and saved file, folder prefix, comment switch,
// pending token), so a TokenReaderState object lives as long as each of them. The last test stands
// outside the fixture and runs the stream reader beside the data-file reader over a large file
// with injected read failures.
class DataFileReader : public ::testing::Test {
protected:
    // Every token of the current data file (or of the text at the cursor).
    static Tokens tokens_of(const char** cursor = nullptr)
    {
        Tokens tokens;
        // The bound ends the loop even if a reader stops advancing; a source with more than 100
        // tokens would be cut here.
        for (int guard = 0; guard < 100; ++guard) {
            // ReadDataToken stops in front of a closing parenthesis and then answers an empty
            // token without moving, so these are taken out of the way first.
            while (AcceptDataChar(')', cursor)) {}
            // The peek skips blanks and comments, so a comment at the end of the input does not
            // add an empty token.
            if (PeekNonBlankChar(cursor) == 0)
                break;
            tokens.emplace_back(ReadDataToken(cursor));
        }
        return tokens;
    }
    // Makes the bytes the current data file.
    void open_bytes(const std::string& bytes)
    {
        // The previous file is closed before the assignment below overwrites its handle.
        CloseDataFile();
        stream_ = std::make_unique<ByteStream>(bytes);
        CurrentDataFile = stream_->release();
    }

    // Declared before stream_, so it is built first and destroyed last.
    TokenReaderState state_;
    std::unique_ptr<ByteStream> stream_;
};

TEST_F(DataFileReader, OpensRelativeNamesBelowThePrefix)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("KavData/func.dat", "NP\n");
    folder.write("other.dat", "VP\n");
    // The prefix and the requested name differ in case from the folder and file written above, so
    // the first open also checks that case does not matter.
    DataFolderPrefix = "kavdata";

    ASSERT_NE(OpenDataFile("FUNC.DAT", true), nullptr);
    EXPECT_EQ(tokens_of(), Tokens{"NP"});
    // A name with a drive, a leading "\\" or "/" is taken as it is.
    std::string absolute = folder.path().string() + "/other.dat";
    // Nothing is closed between the opens: a successful open replaces the file before it.
    ASSERT_NE(OpenDataFile(absolute.c_str(), true), nullptr);
    EXPECT_EQ(tokens_of(), Tokens{"VP"});
    // A drive without a slash means that drive's current folder, where other.dat was written; no
    // copy exists below the prefix.
    ASSERT_NE(OpenDataFile("c:other.dat", true), nullptr);
    EXPECT_EQ(tokens_of(), Tokens{"VP"});
    DataFolderPrefix = "";
    ASSERT_NE(OpenDataFile("other.dat", true), nullptr);
    EXPECT_EQ(tokens_of(), Tokens{"VP"});
    CloseDataFile();
    EXPECT_EQ(CurrentDataFile, nullptr);
}

TEST_F(DataFileReader, MissingOptionalFileGivesNoneAndClosesThePrevious)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("a.dat", "x");
    ASSERT_NE(OpenDataFile("a.dat", false), nullptr);
    ErrorServiceDouble errors;
    // "a.dat" is still open at this point, so the null current file below shows that a failed open
    // lets the previous file go as well.
    EXPECT_EQ(OpenDataFile("missing.dat", false), nullptr);
    EXPECT_EQ(CurrentDataFile, nullptr);
    EXPECT_TRUE(errors.boxes().empty());
}

TEST_F(DataFileReader, MissingRequiredFileEndsTheProgramWithCodeOneAfterTheMessage)
{
    TempFolder folder(TempFolder::Enter::Yes);
    DataFolderPrefix = "kavdata";
    ErrorServiceDouble errors;
    // With the guard in place the fatal exit arrives as a FatalExitError, which lets the test look
    // at the exit code and go on.
    FatalExitGuard guard;
    try {
        OpenDataFile("cat.dat", true);
        // Reached when OpenDataFile returns, which it must not do for a missing required file.
        FAIL() << "the program went on";
    } catch (const FatalExitError& exit) {
        EXPECT_EQ(exit.code(), 1);
    }
    // The message gives the name with its prefix, joined by a backslash.
    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Could not open file \"kavdata\\cat.dat\""});
}

TEST_F(DataFileReader, CommentsAreSkippedUnlessTurnedOff)
{
    // With comments on, "#" ends the token before it and the text up to the line end is dropped:
    // "NP#glued\nVP" gives NP and VP. With comments off it is an ordinary character and can be a
    // token by itself. A quoted token keeps its quotes and the blanks inside them.
    struct Case {
        const char* bytes;
        bool comments_off;
        Tokens tokens;
    } cases[] = {
        {"NP # a comment\nVP\n", false, {"NP", "VP"}},
        {"NP # a comment\nVP\n", true, {"NP", "#", "a", "comment", "VP"}},
        {"NP # a comment\r\nVP\r\n", false, {"NP", "VP"}},
        {"# one\n# two\nAJP", false, {"AJP"}},
        {"NP#glued\nVP", false, {"NP", "VP"}}, // a comment never joins two lines
        {"NP # to the end", false, {"NP"}},
        {"\"a # b\" c", true, {"\"a # b\"", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        CommentsOff = c.comments_off;
        open_bytes(c.bytes);
        EXPECT_EQ(tokens_of(), c.tokens);
        // The same from a text in memory.
        CloseDataFile();
        // The file has to be closed first, because an open data file is read in preference to the
        // cursor.
        const char* cursor = c.bytes;
        EXPECT_EQ(tokens_of(&cursor), c.tokens);
    }
}

TEST_F(DataFileReader, TokenUntilADelimiterClass)
{
    // Leading blanks are skipped and the delimiter that ended the token is normally consumed, so "
    // alpha,beta" leaves "beta". Markup differs: "ab<tag>" leaves the "<" unread, and a "<" at the
    // very start does not end the token, so "<tag> x" gives "<tag>". A separator at the start does
    // end it and gives an empty token. Reaching the end of the text reports delimiter 0.
    struct Case {
        const char* text;
        int mask;
        const char* token;
        int delimiter;
        const char* left; // what the cursor is on afterwards
    } cases[] = {
        {" alpha,beta", DelimitSeparator, "alpha", ',', "beta"},
        {"ab<tag>", DelimitBlank | DelimitMarkup, "ab", '<', "<tag>"},
        {"<tag> x", DelimitBlank | DelimitMarkup, "<tag>", ' ', "x"},
        {"  ,x", DelimitSeparator, "", ',', "x"},
        {"abc", DelimitSeparator, "abc", 0, ""},
        {"a b;c", DelimitSeparator, "a b", ';', "c"}, // blanks belong to the token
        {"a b;c", DelimitBlank | DelimitSeparator, "a", ' ', "b;c"},
        {"x&y", DelimitOperator, "x", '&', "y"},
        {"f(x)", DelimitOpening, "f", '(', "x)"},
        {"f(x)", DelimitClosing, "f(x", ')', ""},
        {"\"q,r\",s", DelimitSeparator, "\"q", ',', "r\",s"}, // quotes mean nothing
        {"", DelimitSeparator, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        // A value none of the cases expects, so a delimiter of 0 must really have been written by
        // the call.
        int delimiter = -99;
        EXPECT_STREQ(ReadTokenUntil(&cursor, c.mask, &delimiter), c.token);
        EXPECT_EQ(delimiter, c.delimiter);
        EXPECT_STREQ(cursor, c.left);
    }
}

TEST_F(DataFileReader, DelimiterClasses)
{
    // Control code 1 counts as blank, but 0 does not, since it marks the end of the input. An
    // opening bracket does not belong to the closing class, nor the reverse.
    struct Case {
        int c;
        int mask;
        bool is;
    } cases[] = {
        {' ', DelimitBlank, true},
        {'\x01', DelimitBlank, true},
        {'\x21', DelimitBlank, false},
        {0, DelimitBlank, false},
        {'[', DelimitOpening, true},
        {']', DelimitOpening, false},
        {'}', DelimitClosing, true},
        {'.', DelimitSeparator, true},
        {':', DelimitSeparator, true},
        {'|', DelimitOperator, true},
        {'~', DelimitSeparator, false},
        {'<', DelimitMarkup, true},
        {'>', 63, false},
        {0xAC, 63, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(IsDelimiterChar(c.c, c.mask), c.is);
    }
}

TEST_F(DataFileReader, CursorStepsBackOntoWhatItLeavesUnread)
{
    const char* text = "(NP) x";
    const char* cursor = text;
    // An opening parenthesis stays part of the token, while a closing one ends it and is left for
    // the caller.
    EXPECT_STREQ(ReadDataToken(&cursor), "(NP");
    EXPECT_EQ(*cursor, ')');
    // Calling again in front of the parenthesis gives an empty token and no progress, so a loop
    // must accept it separately.
    EXPECT_STREQ(ReadDataToken(&cursor), "");
    EXPECT_TRUE(AcceptDataChar(')', &cursor));
    // A refused character is not consumed, but the blank before it is: the cursor goes from " x"
    // to "x".
    EXPECT_FALSE(AcceptDataChar('y', &cursor));
    EXPECT_STREQ(cursor, "x");
    EXPECT_EQ(PeekNonBlankChar(&cursor), 'x');
    EXPECT_STREQ(ReadDataToken(&cursor), "x");
    // At the end nothing moves.
    EXPECT_FALSE(AcceptDataChar('x', &cursor));
    EXPECT_EQ(*cursor, '\0');
    // The text has six characters, so this is its terminator; reading on must not step past it.
    EXPECT_EQ(cursor, text + 6);
    EXPECT_EQ(ReadSourceChar(&cursor), 0);
    EXPECT_EQ(cursor, text + 6);
    EXPECT_EQ(PeekNonBlankChar(&cursor), 0);
    EXPECT_EQ(ReadSourceChar(nullptr), 0);
}

TEST_F(DataFileReader, PeekAndPushback)
{
    const char* text = "  # note\n  word";
    const char* cursor = text;
    EXPECT_EQ(PeekNonBlankChar(&cursor), 'w');
    EXPECT_STREQ(cursor, "word");
    EXPECT_STREQ(ReadDataToken(&cursor), "word");
    // The flag makes the next read hand out the last token again. The cursor is already at the end
    // of the text, so both the peeked "w" and the word can come from nowhere else.
    TokenPending = true;
    EXPECT_EQ(PeekNonBlankChar(&cursor), 'w'); // from the waiting token
    EXPECT_STREQ(ReadDataToken(&cursor), "word");
    EXPECT_FALSE(TokenPending);
}

TEST_F(DataFileReader, RestOfLine)
{
    struct Case {
        const char* bytes;
        Tokens lines;
    } cases[] = {
        {"\n\n  hello world\nnext", {"hello world", "next"}},
        {"one two  # note\r\nthree\r\n", {"one two  ", "three"}},
        {"tail", {"tail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        open_bytes(c.bytes);
        Tokens lines;
        // The peek passes empty lines and leading blanks before each line is read. Blanks in front
        // of a comment stay in the line, as in "one two  ", while the carriage return is dropped.
        for (int guard = 0; guard < 10 && PeekNonBlankChar(nullptr) != 0; ++guard)
            lines.emplace_back(ReadRestOfLine(nullptr));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(DataFileReader, SavedFileSlotLetsATextBeReadInBetween)
{
    open_bytes("first second");
    std::FILE* file = CurrentDataFile;
    EXPECT_STREQ(ReadDataToken(nullptr), "first");

    // Moving the file to the saved slot leaves no current file, which is what lets the cursor be
    // read next.
    PutDataFileAside();
    EXPECT_EQ(CurrentDataFile, nullptr);
    EXPECT_EQ(SavedDataFile, file);
    const char* cursor = "in memory";
    EXPECT_STREQ(ReadDataToken(&cursor), "in");
    TakeDataFileBack();
    EXPECT_EQ(CurrentDataFile, file);
    EXPECT_EQ(SavedDataFile, nullptr);
    // The cursor still stands before "memory", yet the restored file takes precedence and
    // continues after "first".
    EXPECT_STREQ(ReadDataToken(&cursor), "second"); // the file again, not the text

    // Closing with only a saved file takes it back and closes it.
    PutDataFileAside();
    CloseDataFile();
    EXPECT_EQ(CurrentDataFile, nullptr);
    EXPECT_EQ(SavedDataFile, nullptr);
}

TEST_F(DataFileReader, OverlongTokensAndLinesAreCutAndConsumed)
{
    std::string big(1000, 'w');
    std::string text = big + " next \"" + big + "\" " + big + ",after\n" + big + "\nlast";
    const char* cursor = text.c_str();
    // A token keeps at most 399 characters. The other 601 are consumed too, otherwise the next
    // read would give more of them instead of "next".
    EXPECT_EQ(std::string(ReadDataToken(&cursor)), std::string(399, 'w'));
    EXPECT_STREQ(ReadDataToken(&cursor), "next");
    // The opening quote counts toward the 399, leaving room for 398 letters; the closing quote is
    // consumed with the excess.
    EXPECT_EQ(std::string(ReadDataToken(&cursor)), "\"" + std::string(398, 'w'));
    int delimiter = 0;
    // Cutting the token does not stop the search for its delimiter: the comma after the thousandth
    // letter is still found and passed.
    EXPECT_EQ(std::string(ReadTokenUntil(&cursor, DelimitSeparator, &delimiter)), std::string(399, 'w'));
    EXPECT_EQ(delimiter, ',');
    EXPECT_STREQ(ReadRestOfLine(&cursor), "after");
    EXPECT_EQ(std::string(ReadRestOfLine(&cursor)), std::string(399, 'w'));
    EXPECT_STREQ(ReadRestOfLine(&cursor), "last");
}

} // namespace

// A file larger than one read of its stream, whose Nth read fails: each
// reader stops there and reports the failure once, naming the file, instead of
// taking it for the end; with no failure every token comes and nothing is
// shown.
TEST(FileReadErrors, ReadersTellAFailedReadFromTheEndAndReportIt)
{
    TokenReaderState state;
    TempFolder folder;
    std::string text;
    const int words = 40000; // about 280 KB: several reads of the stream
    for (int i = 0; i < words; ++i)
        text += "w" + std::to_string(100000 + i) + (i % 10 == 9 ? "\r\n" : " ");
    const std::string path = folder.write("words.dat", text).string();
    enum class Reader { DataFile, Stream };
    for (Reader reader : {Reader::DataFile, Reader::Stream}) {
        for (int nth : {0, 1, 2, 4}) { // 0: no failure
            SCOPED_TRACE(std::string(reader == Reader::DataFile ? "data-file reader" : "stream reader") +
                         ", failing read " + std::to_string(nth));
            ErrorServiceDouble errors;
            int tokens = 0;
            {
                // The inner block ends the injected fault before the messages are checked and
                // before the next case starts.
                FileFault fault(FileFault::Call::Read, nth);
                if (reader == Reader::DataFile) {
                    ASSERT_NE(OpenDataFile(path.c_str(), false), nullptr);
                    // An empty token comes back both at the real end and after a failed read, so
                    // the token count and the messages have to tell the two apart.
                    while (*ReadDataToken(nullptr))
                        ++tokens;
                    ReadDataToken(nullptr); // reading on after the failure shows nothing more
                    CloseDataFile();
                } else {
                    std::FILE* file = FileOpen(path.c_str(), "rt");
                    ASSERT_NE(file, nullptr);
                    SetTokenStream(file);
                    while (*ReadStreamToken())
                        ++tokens;
                    ReadStreamToken();
                    // The global is cleared before the file is closed, so the reader does not keep
                    // a dead handle.
                    TokenStream = nullptr;
                    std::fclose(file);
                }
            }
            if (nth == 0) {
                EXPECT_EQ(tokens, words);
                EXPECT_TRUE(errors.texts().empty());
            } else {
                EXPECT_LT(tokens, words);
                // Comparing the whole list also proves that the extra read after the failure added
                // no second message.
                EXPECT_EQ(errors.texts(), std::vector<std::string>{"Could not read file \"" + path + "\"."});
            }
        }
    }
}
