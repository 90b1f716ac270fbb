// token_reader.cpp: the shared token buffer and the stream reader.
#include "core/token_reader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "platform/file_streams.h"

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

// Consumes blanks and returns the first other byte, consumed too (EOF at the end).
int next_non_blank()
{
    int c;
    do
        c = read_byte();
    while (c != EOF && IsBlankChar(c));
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
    TokenStream = file;
    TokenPending = false;
    ForgetReportedReadError();
}

int SkipBlanks()
{
    if (TokenPending)
        return TokenBuffer[0] ? 0 : -1;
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
        TokenPending = false;
        return buffer;
    }
    TokenWriter token(buffer, size);
    int c = next_non_blank();
    if (c == EOF)
        return token.text();
    if (c == '"') {
        token.put(c);
        while ((c = read_byte()) != EOF) {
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
        c = read_byte();
    }
    return token.text();
}

bool AcceptStreamChar(int c)
{
    if (TokenPending) {
        if (TokenBuffer[0] == '\0' || static_cast<unsigned char>(TokenBuffer[0]) != c)
            return false;
        std::memmove(TokenBuffer, TokenBuffer + 1, std::strlen(TokenBuffer));
        return true;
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
