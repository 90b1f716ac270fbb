// Tests of the stream reader: tokens, brackets, quotes, pushback, indents,
// delimited reads and numbers, with LF and CR LF line ends.
#include "core/token_reader.h"
#include "token_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the stream reader on short literal inputs whose answers are written out by hand. feed
// puts the bytes in a temporary file and makes it the current stream; the calls of a test then
// move along that one stream, so each expectation depends on what the calls before it consumed.
// Table tests feed a new stream per case and often check the next byte or token as well, to show
// where the reader stopped. The token buffer and the pushback flag are globals, which state_
// resets before and after each test.
class StreamReader : public ::testing::Test {
protected:
    // Makes a stream of the bytes the current TokenStream.
    void feed(const std::string& bytes)
    {
        // The assignment closes the previous file, so SetTokenStream must follow before anything
        // reads.
        stream_ = std::make_unique<ByteStream>(bytes);
        SetTokenStream(stream_->file());
    }
    std::vector<std::string> all_tokens()
    {
        std::vector<std::string> tokens;
        for (int guard = 0; guard < 100 && SkipBlanks() != -1; ++guard)
            tokens.emplace_back(ReadStreamToken());
        return tokens;
    }

    // Clears TokenStream without closing it; the file belongs to stream_, which is declared later
    // and so goes first.
    TokenReaderState state_;
    std::unique_ptr<ByteStream> stream_;
};

using Tokens = std::vector<std::string>;

TEST_F(StreamReader, ClosingBracketEndsATokenAndStaysUnread)
{
    feed("  abc) def");
    EXPECT_STREQ(ReadStreamToken(), "abc");
    EXPECT_STREQ(ReadStreamToken(), ""); // the parenthesis is still there
    EXPECT_TRUE(AcceptStreamChar(')'));
    EXPECT_STREQ(ReadStreamToken(), "def");
    EXPECT_STREQ(ReadStreamToken(), "");
    // An empty token means either a closing bracket or the end, and SkipBlanks tells the two
    // apart.
    EXPECT_EQ(SkipBlanks(), -1);
    EXPECT_FALSE(AcceptStreamChar(')'));
}

TEST_F(StreamReader, TokensOfVariousShapes)
{
    struct Case {
        const char* bytes;
        Tokens tokens;
    } cases[] = {
        {"\"a b)c\" x", {"\"a b)c\"", "x"}},
        {"\"open to the end", {"\"open to the end"}},
        {"(NP (N dog))", {"(NP", "(N", "dog"}}, // stops before each ")"
        {"a\r\nb\r\n", {"a", "b"}},
        {"\x01x\x1fy\x20z", {"x", "y", "z"}},
        {"caf\xe9 \xff", {"caf\xe9", "\xff"}},
        {"", {}},
        {"   \r\n\t ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        feed(c.bytes);
        Tokens tokens;
        // The bound turns a reader that stops advancing into a failed comparison instead of an
        // endless loop.
        for (int guard = 0; guard < 20; ++guard) {
            // Brackets have to be taken first, since a token read in front of one returns an empty
            // text and does not move.
            while (AcceptStreamChar(')')) {}
            if (SkipBlanks() == -1)
                break;
            tokens.emplace_back(ReadStreamToken());
        }
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST_F(StreamReader, PushedBackTokenIsReadAgain)
{
    feed("abc def");
    EXPECT_STREQ(ReadStreamToken(), "abc");
    // Setting the flag is the whole push back; the text is still in TokenBuffer from the last
    // read.
    TokenPending = true;
    EXPECT_EQ(SkipBlanks(), 0); // nothing read while a token waits
    EXPECT_STREQ(ReadStreamToken(), "abc");
    EXPECT_FALSE(TokenPending);
    EXPECT_STREQ(ReadStreamToken(), "def");

    // AcceptStreamChar takes the character from the front of a waiting token.
    feed("rest");
    // The waiting token need not come from the stream: here it is written straight into the
    // buffer, and rest stays unread behind it.
    std::snprintf(TokenBuffer, TokenBufferSize, "(x");
    TokenPending = true;
    EXPECT_FALSE(AcceptStreamChar(')'));
    EXPECT_TRUE(AcceptStreamChar('('));
    EXPECT_STREQ(TokenBuffer, "x");
    EXPECT_STREQ(ReadStreamToken(), "x");
    EXPECT_STREQ(ReadStreamToken(), "rest");

    // Read into a buffer of the caller's own, the waiting token is copied
    // there, cut to fit and ended, the buffer's old bytes never returned.
    feed("longtoken next");
    EXPECT_STREQ(ReadStreamToken(), "longtoken");
    TokenPending = true;
    char own[5];
    std::memset(own, 'Z', sizeof own);
    // Five bytes hold four characters and the NUL. The cut part is lost with the push back, so the
    // following read gives next and not token.
    EXPECT_STREQ(ReadStreamToken(own, sizeof own), "long");
    EXPECT_FALSE(TokenPending);
    EXPECT_STREQ(ReadStreamToken(own, sizeof own), "next");

    TokenBuffer[0] = '\0';
    TokenPending = true;
    // An empty waiting token reads as the end, where one with text gives 0.
    EXPECT_EQ(SkipBlanks(), -1);
    // A new stream clears the pushback; a null one changes nothing.
    SetTokenStream(nullptr);
    EXPECT_TRUE(TokenPending);
    feed("z");
    EXPECT_FALSE(TokenPending);
}

TEST_F(StreamReader, SkipBlanksLeavesTheNextByteUnread)
{
    feed("  \r\n\t x");
    EXPECT_EQ(SkipBlanks(), 'x');
    // The same answer twice shows that the first call put the x back.
    EXPECT_EQ(SkipBlanks(), 'x');
    EXPECT_STREQ(ReadStreamToken(), "x");
    EXPECT_EQ(SkipBlanks(), -1);
    feed("\xe9");
    EXPECT_EQ(SkipBlanks(), 0xe9); // high bytes are ordinary characters
}

TEST_F(StreamReader, IndentCountsTabsAsThree)
{
    struct Case {
        const char* bytes;
        int indent;
        int next;
    } cases[] = {
        {"\t  NP", 5, 'N'},  {"   x", 3, 'x'},  {"\t\tx", 6, 'x'},
        {"x", 0, 'x'},       {"  \nx", 2, 'x'}, // the line end ends the count
        {"  \r\nx", 2, 'x'},                    // also as CR LF
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        feed(c.bytes);
        // For a tab and two spaces the count is 3 + 1 + 1 = 5. The SkipBlanks after it passes over
        // an unread line end, so those cases expect x.
        EXPECT_EQ(ReadIndent(), c.indent);
        EXPECT_EQ(SkipBlanks(), c.next);
    }
}

TEST_F(StreamReader, DelimitedReadKeepsTheLimitAndSkipsTheRestOfTheLine)
{
    struct Case {
        const char* bytes;
        std::size_t limit;
        const char* first;
        const char* second;
    } cases[] = {
        {"abcdefg\nnext\n", 4, "abcd", "next"},
        {"abcdefg\r\nnext\r\n", 4, "abcd", "next"},
        {"ab\r\ncd", 999, "ab", "cd"},
        {"  lead\n", 999, "  lead", ""}, // blanks are not skipped
        {"\n\n", 999, "", ""},
        {"tail", 999, "tail", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        feed(c.bytes);
        char buffer[1000];
        // With limit 4 the first read stores abcd and drops efg along with the line end, so the
        // second read starts at next.
        EXPECT_STREQ(ReadDelimited(buffer, sizeof buffer, '\n', c.limit), c.first);
        EXPECT_STREQ(ReadDelimited(nullptr, 0, '\n', c.limit), c.second);
    }
    // The buffer's own size bounds the text too.
    feed("abcdefghij\nk\n");
    // Room for three characters and the NUL: abc is kept, and defghij is consumed with its line.
    char small[4];
    EXPECT_STREQ(ReadDelimited(small, sizeof small, '\n', 999), "abc");
    EXPECT_STREQ(ReadDelimited(small, sizeof small, '\n', 999), "k");
}

TEST_F(StreamReader, ReadUntilCharStopsAfter79Bytes)
{
    feed("  name=value\n");
    char buffer[80];
    // Leading blanks are skipped here, unlike in ReadDelimited, and the = is consumed without
    // being stored.
    EXPECT_STREQ(ReadUntilChar(buffer, sizeof buffer, '='), "name");
    EXPECT_STREQ(ReadUntilChar(buffer, sizeof buffer, '\n'), "value");

    std::string long_line(100, 'x');
    // The Y is the 80th byte, the first one after the 79 that fit, so it shows exactly where
    // reading stopped.
    long_line[79] = 'Y';
    feed(long_line + "=rest");
    EXPECT_EQ(std::string(ReadUntilChar(buffer, sizeof buffer, '=')), std::string(79, 'x'));
    EXPECT_EQ(SkipBlanks(), 'Y'); // the rest of the line stays unread

    feed("abcdef=");
    char small[3];
    // A smaller buffer cuts the text but not the reading: ab is stored, while cdef and the = are
    // consumed as well.
    EXPECT_STREQ(ReadUntilChar(small, sizeof small, '='), "ab");
    EXPECT_EQ(SkipBlanks(), -1); // the terminator was consumed
}

TEST_F(StreamReader, IntegersFromAFile)
{
    // put_back decides what happens to the byte after the digits: after 123 it leaves the blank to
    // be read, and without it the x comes next. CR LF goes as one byte. Input that does not start
    // with a digit gives -1, so -7 does too, and a number too large for an int stops at INT_MAX.
    struct Case {
        const char* bytes;
        bool put_back;
        int value;
        int next; // the next byte of the file afterwards
    } cases[] = {
        {"123 x", false, 123, 'x'},
        {"123 x", true, 123, ' '},
        {"42x", true, 42, 'x'},
        {"42xy", false, 42, 'y'},
        {"-", false, -1, EOF},
        {"-7 ", false, -1, EOF},
        {"", true, -1, EOF},
        {"x", true, -1, 'x'},
        {"12\r\n7", false, 12, '7'},
        {"0", false, 0, EOF},
        {"99999999999999999999", false, INT_MAX, EOF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ByteStream stream(c.bytes);
        EXPECT_EQ(ReadIntegerFromFile(stream.file(), c.put_back), c.value);
        EXPECT_EQ(ReadTextByte(stream.file()), c.next);
    }
    EXPECT_EQ(ReadIntegerFromFile(nullptr, false), -1);
}

TEST_F(StreamReader, OverlongTokensAreCutAndConsumed)
{
    feed(std::string(1000, 'a') + " b \"" + std::string(1000, 'q') + "\" c");
    EXPECT_EQ(std::string(ReadStreamToken()), std::string(TokenBufferSize - 1, 'a'));
    EXPECT_STREQ(ReadStreamToken(), "b");
    // The opening quote takes one place, leaving TokenBufferSize - 2 for the q's. The closing
    // quote no longer fits but still ends the token, or the c would be swallowed.
    EXPECT_EQ(std::string(ReadStreamToken()), "\"" + std::string(TokenBufferSize - 2, 'q'));
    EXPECT_STREQ(ReadStreamToken(), "c");

    feed("abcdefghij k");
    char small[8];
    EXPECT_STREQ(ReadStreamToken(small, sizeof small), "abcdefg");
    EXPECT_STREQ(ReadStreamToken(small, sizeof small), "k");
}

TEST_F(StreamReader, NoStreamReadsAsTheEnd)
{
    // Nothing has been fed, so TokenStream is still null from the reset.
    EXPECT_EQ(SkipBlanks(), -1);
    EXPECT_STREQ(ReadStreamToken(), "");
    EXPECT_FALSE(AcceptStreamChar('x'));
    EXPECT_EQ(ReadIndent(), 0);
    // Filled beforehand so that the empty answers below show the buffer was really ended.
    char buffer[8] = "junk";
    EXPECT_STREQ(ReadUntilChar(buffer, sizeof buffer, '='), "");
    EXPECT_STREQ(ReadDelimited(buffer, sizeof buffer, '\n', 4), "");
}

} // namespace
