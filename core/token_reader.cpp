// token_reader.cpp: the shared token buffer and the stream reader.
#include "core/token_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/blank_scan.h"
#include "core/errors.h"
#include "core/token_scan.h"
#include "platform/file_streams.h"
#include "platform/stream_buffer.h"

char TokenBuffer[TokenBufferSize];
bool TokenPending = false;
std::FILE* TokenStream = nullptr;

namespace {

// The file whose failed read was reported last.
std::FILE* g_reported_file = nullptr;

// Collects a token into a buffer, silently dropping what does not fit.
class TokenWriter {
public:
    TokenWriter(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { terminate(); }
    void put(int c)
    {
        if (length_ + 1 < size_)
            buffer_[length_++] = static_cast<char>(c);
        terminate();
    }
    // Puts n bytes at once, as n calls of put would.
    void append(const unsigned char* bytes, std::size_t n)
    {
        if (size_ == 0)
            return;
        std::size_t room = size_ - 1 - length_;
        if (n > room)
            n = room;
        std::memcpy(buffer_ + length_, bytes, n);
        length_ += n;
        terminate();
    }
    char* text() const { return buffer_; }

private:
    void terminate()
    {
        if (size_ > 0)
            buffer_[length_] = '\0';
    }
    char* buffer_;
    std::size_t size_;
    std::size_t length_ = 0;
};

int read_byte() { return TokenStream ? ReadTextByte(TokenStream) : EOF; }

void unread_byte(int c)
{
    if (TokenStream && c != EOF)
        std::ungetc(c, TokenStream);
}

// ---- the stream's buffered bytes, scanned in place ----
//
// Runs of ordinary bytes are taken straight from the stdio buffer of
// TokenStream; every byte that needs a decision (a CR, which may start a
// line end of two bytes, a NUL, the end of the buffer) is left to
// ReadTextByte, so the two ways read the same bytes.

// Takes the blanks the buffer holds at the reading place and returns the
// buffered bytes from the first other one.
[[gnu::always_inline]] inline StreamAhead skip_buffered_blanks()
{
    const StreamAhead ahead = BufferedAhead(TokenStream);
    const unsigned char* p = SkipBlankRun(ahead.begin, ahead.end);
    if (p != ahead.begin)
        TakeBuffered(TokenStream, p);
    return {p, ahead.end};
}

// The run of bytes from the reading place that `keep` takes, into the token.
template <typename Keep>
void take_run(TokenWriter& token, Keep keep)
{
    StreamAhead ahead = BufferedAhead(TokenStream);
    const unsigned char* p = ahead.begin;
    while (p < ahead.end && keep(*p))
        ++p;
    token.append(ahead.begin, static_cast<std::size_t>(p - ahead.begin));
    TakeBuffered(TokenStream, p);
}

// Consumes blanks and returns the first other byte, consumed too (EOF at the end).
int next_non_blank()
{
    int c;
    do {
        if (TokenStream) {
            StreamAhead ahead = skip_buffered_blanks();
            if (ahead.begin < ahead.end) {
                TakeBuffered(TokenStream, ahead.begin + 1);
                return *ahead.begin;
            }
        }
        c = read_byte();
    } while (c != EOF && IsBlankChar(c));
    return c;
}

} // namespace

int ReadTextByte(std::FILE* file)
{
    // After a failed read the file reads as ended: reading on could join the
    // bytes on either side of what was lost into one token.
    if (ferror_unlocked(file))
        return EOF;
    // The program reads each file from one thread, so the stream lock is skipped.
    int c = getc_unlocked(file);
    if (c == '\r') {
        int next = getc_unlocked(file);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            std::ungetc(next, file);
        else if (std::ferror(file))
            ReportReadError(file);
    } else if (c == EOF && std::ferror(file)) {
        ReportReadError(file);
    }
    return c;
}

void ReportReadError(std::FILE* file)
{
    if (!file || file == g_reported_file)
        return;
    g_reported_file = file;
    if (const char* path = StreamPath(file))
        ShowErrorf("Could not read file \"%s\".", path);
    else
        ShowError("Could not read a file.");
}

void ForgetReportedReadError() { g_reported_file = nullptr; }

void SetTokenStream(std::FILE* file)
{
    if (!file)
        return;
    // The files given here are read from start to end; a stream already in
    // use keeps its buffer.
    UseSequentialBuffer(file);
    TokenStream = file;
    TokenPending = false;
    ForgetReportedReadError();
}

int SkipBlanksFully()
{
    if (TokenPending)
        return TokenBuffer[0] ? 0 : -1;
    if (TokenStream) {
        StreamAhead ahead = skip_buffered_blanks();
        if (ahead.begin < ahead.end)
            return *ahead.begin;
    }
    int c = next_non_blank();
    if (c == EOF)
        return -1;
    unread_byte(c);
    return c;
}

char* ReadStreamToken() { return ReadStreamToken(nullptr, 0); }

char* ReadStreamToken(char* buffer, std::size_t size)
{
    if (!buffer) {
        buffer = TokenBuffer;
        size = TokenBufferSize;
    }
    if (TokenPending) {
        // The pushed-back token lives in TokenBuffer; a caller's own buffer
        // gets a copy, cut to fit, never a buffer left unwritten.
        TokenPending = false;
        if (buffer != TokenBuffer && size > 0) {
            const std::size_t length = std::min(std::strlen(TokenBuffer), size - 1);
            std::memmove(buffer, TokenBuffer, length);
            buffer[length] = '\0';
        }
        return buffer;
    }
    if (TokenStream && size > 0) {
        // The common tokens, whose run and end the buffer shows whole: a run
        // of token bytes ended by a blank (taken; a CR LF pair whole) or a
        // bracket (left), or a quoted run and its closing quote.
        const StreamAhead ahead = skip_buffered_blanks();
        const unsigned char* p = ahead.begin;
        if (p < ahead.end && !TokenStops.stop[*p]) {
            const unsigned char* taken =
                *p != '"' ? CutBufferedToken(p, ahead.end, false, buffer, size, buffer == TokenBuffer)
                          : CutBufferedQuoted(p, ahead.end, false, buffer, size);
            if (taken) {
                TakeBuffered(TokenStream, taken);
                return buffer;
            }
        }
    }
    TokenWriter token(buffer, size);
    int c = next_non_blank();
    if (c == EOF)
        return token.text();
    if (c == '"') {
        token.put(c);
        for (;;) {
            if (TokenStream)
                take_run(token, [](unsigned b) { return b != '"' && b != '\r' && b != 0; });
            if ((c = read_byte()) == EOF)
                break;
            token.put(c);
            if (c == '"')
                break;
        }
        return token.text();
    }
    while (c != EOF) {
        if (IsBlankChar(c))
            break;
        if (IsClosingBracket(c)) {
            unread_byte(c);
            break;
        }
        token.put(c);
        if (TokenStream) {
            take_run(token, [](unsigned b) { return !TokenStops.stop[b]; });
            // The usual ends, decided here: a blank other than a CR (which may
            // start a line end of two bytes) is taken, a bracket stays.
            StreamAhead ahead = BufferedAhead(TokenStream);
            if (ahead.begin < ahead.end) {
                const unsigned b = *ahead.begin;
                if (IsBlankChar(static_cast<int>(b)) && b != '\r') {
                    TakeBuffered(TokenStream, ahead.begin + 1);
                    break;
                }
                if (IsClosingBracket(static_cast<int>(b)))
                    break;
            }
        }
        c = read_byte();
    }
    return token.text();
}

bool AcceptStreamCharFully(int c)
{
    if (TokenPending) {
        if (TokenBuffer[0] == '\0' || static_cast<unsigned char>(TokenBuffer[0]) != c)
            return false;
        std::memmove(TokenBuffer, TokenBuffer + 1, std::strlen(TokenBuffer));
        return true;
    }
    if (TokenStream) {
        StreamAhead ahead = skip_buffered_blanks();
        if (ahead.begin < ahead.end) {
            if (*ahead.begin != c)
                return false;
            TakeBuffered(TokenStream, ahead.begin + 1);
            return true;
        }
    }
    int next = next_non_blank();
    if (next == EOF)
        return false;
    if (next == c)
        return true;
    unread_byte(next);
    return false;
}

char* ReadUntilChar(char* buffer, std::size_t size, int terminator)
{
    if (!buffer) {
        buffer = TokenBuffer;
        size = TokenBufferSize;
    }
    constexpr int kMostBytes = 79;
    TokenWriter text(buffer, size);
    int c = next_non_blank();
    for (int count = 0; c != EOF && c != terminator;) {
        text.put(c);
        if (++count == kMostBytes)
            break; // the rest of the line stays unread
        c = read_byte();
    }
    return text.text();
}

char* ReadDelimited(char* buffer, std::size_t size, int delimiter, std::size_t limit)
{
    if (!buffer) {
        buffer = TokenBuffer;
        size = TokenBufferSize;
    }
    TokenWriter text(buffer, size);
    std::size_t count = 0;
    for (int c = read_byte(); c != EOF && c != delimiter; c = read_byte()) {
        if (count < limit) {
            text.put(c);
            ++count;
        }
    }
    return text.text();
}

int ReadIndent()
{
    int indent = 0;
    for (;;) {
        int c = read_byte();
        if (c == ' ') {
            indent += 1;
        } else if (c == '\t') {
            indent += 3;
        } else if (c != EOF && c != '\n' && IsBlankChar(c)) {
            indent += 1;
        } else {
            unread_byte(c);
            return indent;
        }
    }
}

int ReadIntegerFromFile(std::FILE* file, bool put_back)
{
    TokenWriter text(TokenBuffer, TokenBufferSize);
    if (!file)
        return -1;
    int c;
    while ((c = ReadTextByte(file)) != EOF && ((c >= '0' && c <= '9') || c == '-'))
        text.put(c);
    if (c != EOF && put_back)
        std::ungetc(c, file);
    if (TokenBuffer[0] == '\0' || TokenBuffer[0] == '-')
        return -1;
    errno = 0;
    long value = std::strtol(TokenBuffer, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}
