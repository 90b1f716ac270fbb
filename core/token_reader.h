// token_reader.h: the shared token buffer and the stream reader that cuts an
// open file into tokens.
//
// Both token readers (this one and the data-file reader of data_file.h) leave
// their tokens in TokenBuffer, which is valid until the next read anywhere. A
// caller pushes the last token back by setting TokenPending. A blank is a byte
// from 1 to 32; the closing brackets ")", "]" and "}" end a token and stay
// unread. Lines may end in LF or CR LF: a CR just before a LF is dropped.
// Tokens longer than their buffer are cut to fit and the rest is consumed, so
// no read ever writes past a buffer. Costs are linear in the bytes read.
#pragma once

#include <cstddef>
#include <cstdio>

#include "core/blank_scan.h"
#include "platform/stream_buffer.h"

inline constexpr std::size_t TokenBufferSize = 400;

// The shared token buffer: a token holds at most 399 bytes.
extern char TokenBuffer[TokenBufferSize];
// True when TokenBuffer holds a token pushed back for the next read.
extern bool TokenPending;
// The open file of the stream reader, or none.
extern std::FILE* TokenStream;

// True for the blanks, bytes 1 to 32.
constexpr bool IsBlankChar(int c) { return c >= 1 && c <= 32; }
// True for ")", "]" and "}".
constexpr bool IsClosingBracket(int c) { return c == ')' || c == ']' || c == '}'; }

// The bytes that end a token outside quotes, by byte value, so that the
// readers' scans test each byte with one load: NUL, the blanks and the closing
// brackets, and in the table with comments "#" as well (the data-file reader
// while comments are on).
struct TokenStopTable {
    bool stop[256];
};
constexpr TokenStopTable MakeTokenStopTable(bool comments)
{
    TokenStopTable table{};
    for (int c = 0; c < 256; ++c)
        table.stop[c] = c <= 32 || IsClosingBracket(c) || (comments && c == '#');
    return table;
}
inline constexpr TokenStopTable TokenStops = MakeTokenStopTable(false);
inline constexpr TokenStopTable TokenStopsWithComments = MakeTokenStopTable(true);

// The next byte of a file, a CR LF pair read as one LF; EOF at the end. A
// read that fails also gives EOF and is reported (ReportReadError); after it
// the file reads as ended.
int ReadTextByte(std::FILE* file);

// A read of the file failed, as opposed to its end: shows "Could not read
// file \"<path>\"." (or "Could not read a file." for a stream without a path)
// once for the file until another file is given to a reader.
void ReportReadError(std::FILE* file);
// Lets the next failed read be reported again, whichever file it is in.
void ForgetReportedReadError();

// Makes the file the stream and clears TokenPending; a null file changes nothing.
void SetTokenStream(std::FILE* file);

// With a pushed-back token: 0 when TokenBuffer holds text, -1 when it is
// empty, nothing read. Otherwise consumes blanks (line ends included) and
// returns the next byte (0 to 255) left unread, or -1 at the end.
int SkipBlanks();
int SkipBlanksFully(); // the whole rule, out of line

// The next token into TokenBuffer (first form) or into buffer of size bytes
// (buffer null: TokenBuffer). A pushed-back token is returned unchanged. At the
// end the token is empty. A token that begins with a double quote runs to the
// next one or the end, both quotes kept; any other runs to a blank (consumed),
// the end or a closing bracket (left unread).
char* ReadStreamToken();
char* ReadStreamToken(char* buffer, std::size_t size);

// With a pushed-back token: true when its first character is c, which is then
// removed from it. Otherwise skips blanks and consumes the next byte when it
// equals c; a different byte stays unread; false at the end.
bool AcceptStreamChar(int c);
bool AcceptStreamCharFully(int c); // the whole rule, out of line

// The common case of SkipBlanks and AcceptStreamChar, answered without a
// call: no token is pushed back and the stream's buffer shows, after the
// blanks it holds (taken here, as the whole rule would take them), a byte
// that is no blank, which is the answer. Everything else goes to the whole
// rule.
inline bool PlainStreamByteAhead(StreamAhead& ahead)
{
    if (TokenPending || !TokenStream)
        return false;
    ahead = BufferedAhead(TokenStream);
    const unsigned char* p = SkipBlankRun(ahead.begin, ahead.end);
    if (p == ahead.end)
        return false;
    if (p != ahead.begin) {
        TakeBuffered(TokenStream, p);
        ahead.begin = p;
    }
    return true;
}

inline int SkipBlanks()
{
    StreamAhead ahead;
    if (PlainStreamByteAhead(ahead))
        return *ahead.begin;
    return SkipBlanksFully();
}

inline bool AcceptStreamChar(int c)
{
    StreamAhead ahead;
    if (PlainStreamByteAhead(ahead)) {
        if (*ahead.begin != c)
            return false;
        TakeBuffered(TokenStream, ahead.begin + 1);
        return true;
    }
    return AcceptStreamCharFully(c);
}

// Skips blanks, then reads at most 79 bytes up to the terminator, which is
// consumed and not stored; after 79 bytes without it the rest stays unread.
char* ReadUntilChar(char* buffer, std::size_t size, int terminator);

// Reads, without skipping blanks, up to the delimiter (consumed, not stored).
// After `limit` bytes without it, the text keeps those and the rest of the
// input up to and including the delimiter is skipped. The text is also cut to
// the buffer's size.
char* ReadDelimited(char* buffer, std::size_t size, int delimiter, std::size_t limit);

// Counts the blanks at the current position, a tab as 3 and every other
// blank as 1, and leaves the first other byte unread. A line end is not
// counted and ends the count (it stays unread).
int ReadIndent();

// Reads digits and "-" from the file into TokenBuffer; the first other byte
// ends the number and is consumed, or put back when put_back is set. An empty
// text, or one that begins with "-", gives -1; otherwise the decimal value
// (held within the range of int).
int ReadIntegerFromFile(std::FILE* file, bool put_back);
