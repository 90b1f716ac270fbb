// data_file.cpp: opening data files and the data-file token reader.
#include "core/data_file.h"

#include "core/blank_scan.h"
#include "core/errors.h"
#include "core/fatal.h"
#include "core/token_reader.h"
#include "core/token_scan.h"
#include "platform/file_streams.h"
#include "platform/file_system.h"
#include "platform/stream_buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

std::FILE* CurrentDataFile = nullptr;
std::FILE* SavedDataFile = nullptr;
const char* DataFolderPrefix = nullptr;
bool CommentsOff = false;

namespace {

// Collects a token into TokenBuffer, dropping what does not fit.
class BufferWriter {
public:
    BufferWriter() { TokenBuffer[0] = '\0'; }
    void put(int c)
    {
        if (length_ + 1 < TokenBufferSize) {
            TokenBuffer[length_++] = static_cast<char>(c);
            TokenBuffer[length_] = '\0';
        }
    }
    // Puts n bytes at once, as n calls of put would.
    void append(const unsigned char* bytes, std::size_t n)
    {
        std::size_t room = TokenBufferSize - 1 - length_;
        if (n > room)
            n = room;
        std::memcpy(TokenBuffer + length_, bytes, n);
        length_ += n;
        TokenBuffer[length_] = '\0';
    }
    bool empty() const { return length_ == 0; }
    char* text() const { return TokenBuffer; }

private:
    std::size_t length_ = 0;
};

// One raw character of the source, a CR LF pair read as LF; 0 at the end.
int read_raw(const char** cursor)
{
    if (CurrentDataFile) {
        int c = ReadTextByte(CurrentDataFile);
        return c == EOF ? 0 : c;
    }
    if (!cursor || !*cursor)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    if (*p == 0)
        return 0;
    if (p[0] == '\r' && p[1] == '\n') {
        *cursor += 2;
        return '\n';
    }
    ++*cursor;
    return *p;
}

// Puts back the character just read (file: ungetc; text: the cursor steps back).
void unread(int c, const char** cursor)
{
    if (c == 0)
        return;
    if (CurrentDataFile)
        std::ungetc(c, CurrentDataFile);
    else if (cursor && *cursor)
        --*cursor;
}

// ---- the file's buffered bytes, scanned in place ----
//
// The loops below take whole runs of ordinary bytes from the stdio buffer of
// CurrentDataFile and leave every byte that needs a decision (a CR, a NUL, a
// comment that the buffer does not hold to its end, the end of the buffer) to
// ReadSourceChar, so the two ways read the same characters.

// A byte that starts a comment.
inline bool opens_comment(unsigned c) { return c == '#' && !CommentsOff; }

// A byte that reads as itself and is no blank: the ones a peek may answer
// from the buffer.
inline bool is_plain(unsigned c) { return c > 32 && !opens_comment(c); }

// The bytes that end a token outside quotes, comments being on or off.
inline const bool* token_stops() { return CommentsOff ? TokenStops.stop : TokenStopsWithComments.stop; }

// Where the comment opened at `hash` ends in the buffer (past its line end,
// which reads as one blank), or none when the buffer does not show its end
// plainly (its end lies beyond, or a NUL ends the text inside it).
const unsigned char* comment_end(const unsigned char* hash, const unsigned char* end)
{
    // A CR inside reads as itself, and one before the LF goes with it.
    const unsigned char* p = FindLineEndOrNul(hash + 1, end);
    return p < end && *p == '\n' ? p + 1 : nullptr;
}

// skip_buffered_blanks past a comment that opens at `p`: the place after the
// blanks and comments that follow, or `p` when the comment's end is not plain.
[[gnu::noinline]] const unsigned char* skip_comments(const unsigned char* p, const unsigned char* end)
{
    while (p < end && opens_comment(*p)) {
        const unsigned char* after = comment_end(p, end);
        if (!after)
            break;
        p = SkipBlankRun(after, end);
    }
    return p;
}

// Takes the blanks and comments the buffer holds at the reading place and
// returns the buffered bytes from the first other one.
inline StreamAhead skip_buffered_blanks(std::FILE* file)
{
    const StreamAhead ahead = BufferedAhead(file);
    const unsigned char* const end = ahead.end;
    const unsigned char* p = SkipBlankRun(ahead.begin, end);
    if (p < end && *p == '#')
        p = skip_comments(p, end);
    if (p != ahead.begin)
        TakeBuffered(file, p);
    return {p, end};
}

int next_non_blank(const char** cursor)
{
    int c;
    do {
        if (CurrentDataFile) {
            StreamAhead ahead = skip_buffered_blanks(CurrentDataFile);
            if (ahead.begin < ahead.end && is_plain(*ahead.begin)) {
                TakeBuffered(CurrentDataFile, ahead.begin + 1);
                return *ahead.begin;
            }
        }
        c = ReadSourceChar(cursor);
    } while (IsBlankChar(c));
    return c;
}

// The run of bytes from the reading place that `keep` takes, into the token.
template <typename Keep>
void take_run(std::FILE* file, BufferWriter& token, Keep keep)
{
    StreamAhead ahead = BufferedAhead(file);
    const unsigned char* p = ahead.begin;
    while (p < ahead.end && keep(*p))
        ++p;
    token.append(ahead.begin, static_cast<std::size_t>(p - ahead.begin));
    TakeBuffered(file, p);
}

bool is_absolute(const char* name)
{
    return name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':');
}

} // namespace

std::FILE* OpenDataFile(const char* name, bool required)
{
    if (CurrentDataFile) {
        std::fclose(CurrentDataFile);
        CurrentDataFile = nullptr;
    }
    if (!name)
        name = "";
    std::string path;
    if (DataFolderPrefix && *DataFolderPrefix && !is_absolute(name))
        path = std::string(DataFolderPrefix) + "\\" + name;
    else
        path = name;
    CurrentDataFile = FileOpen(path.c_str(), "rt");
    UseSequentialBuffer(CurrentDataFile);
    ForgetReportedReadError();
    if (!CurrentDataFile && required) {
        ShowErrorf("Could not open file \"%s\"", path.c_str());
        FatalExit(1);
    }
    return CurrentDataFile;
}

void CloseDataFile()
{
    if (!CurrentDataFile && SavedDataFile) {
        CurrentDataFile = SavedDataFile;
        SavedDataFile = nullptr;
    }
    if (CurrentDataFile) {
        std::fclose(CurrentDataFile);
        CurrentDataFile = nullptr;
    }
}

void PutDataFileAside()
{
    if (CurrentDataFile && !SavedDataFile) {
        SavedDataFile = CurrentDataFile;
        CurrentDataFile = nullptr;
    }
}

void TakeDataFileBack()
{
    if (!CurrentDataFile && SavedDataFile) {
        CurrentDataFile = SavedDataFile;
        SavedDataFile = nullptr;
    }
}

int ReadSourceChar(const char** cursor)
{
    int c = read_raw(cursor);
    if (c == '#' && !CommentsOff) {
        // The comment's line end is kept, so that a comment never joins the
        // token before it to the next line.
        do
            c = read_raw(cursor);
        while (c != 0 && c != '\n');
    }
    return c;
}

int PeekNonBlankCharFully(const char** cursor)
{
    if (TokenPending)
        return static_cast<unsigned char>(TokenBuffer[0]);
    if (CurrentDataFile) {
        StreamAhead ahead = skip_buffered_blanks(CurrentDataFile);
        if (ahead.begin < ahead.end && is_plain(*ahead.begin))
            return *ahead.begin;
    }
    int c = next_non_blank(cursor);
    unread(c, cursor);
    return c;
}

char* ReadDataToken(const char** cursor)
{
    if (TokenPending) {
        TokenPending = false;
        return TokenBuffer;
    }
    if (CurrentDataFile) {
        // The common tokens, whose run and end the buffer shows whole: a run
        // of token bytes ended by a blank (taken; a CR LF pair whole) or a
        // bracket (left), or a quoted run and its closing quote.
        const StreamAhead ahead = skip_buffered_blanks(CurrentDataFile);
        const unsigned char* p = ahead.begin;
        const bool comments = !CommentsOff;
        if (p < ahead.end && is_plain(*p) && !IsClosingBracket(*p)) {
            const unsigned char* taken =
                *p != '"' ? CutBufferedToken(p, ahead.end, comments, TokenBuffer, TokenBufferSize, true)
                          : CutBufferedQuoted(p, ahead.end, comments, TokenBuffer, TokenBufferSize);
            if (taken) {
                TakeBuffered(CurrentDataFile, taken);
                return TokenBuffer;
            }
        }
    }
    BufferWriter token;
    int c = next_non_blank(cursor);
    if (c == 0)
        return token.text();
    if (c == '"') {
        token.put(c);
        for (;;) {
            if (CurrentDataFile)
                take_run(CurrentDataFile, token,
                         [](unsigned b) { return b != '"' && b != '\r' && b != 0 && !opens_comment(b); });
            if ((c = ReadSourceChar(cursor)) == 0)
                break;
            token.put(c);
            if (c == '"')
                break;
        }
        return token.text();
    }
    while (c != 0) {
        if (IsBlankChar(c))
            break;
        if (IsClosingBracket(c)) {
            unread(c, cursor);
            break;
        }
        token.put(c);
        if (CurrentDataFile) {
            take_run(CurrentDataFile, token, [stops = token_stops()](unsigned b) { return !stops[b]; });
            // The usual ends, decided here: a blank other than a CR (which may
            // start a line end of two bytes) is taken, a bracket stays.
            StreamAhead ahead = BufferedAhead(CurrentDataFile);
            if (ahead.begin < ahead.end) {
                const unsigned b = *ahead.begin;
                if (IsBlankChar(static_cast<int>(b)) && b != '\r') {
                    TakeBuffered(CurrentDataFile, ahead.begin + 1);
                    break;
                }
                if (IsClosingBracket(static_cast<int>(b)))
                    break;
            }
        }
        c = ReadSourceChar(cursor);
    }
    return token.text();
}

char* ReadRestOfLine(const char** cursor)
{
    BufferWriter line;
    int c = next_non_blank(cursor);
    while (c != 0 && c != '\n') {
        line.put(c);
        c = ReadSourceChar(cursor);
    }
    return line.text();
}

bool IsDelimiterChar(int c, int mask)
{
    switch (c) {
        case '(':
        case '[':
        case '{': return (mask & DelimitOpening) != 0;
        case ')':
        case ']':
        case '}': return (mask & DelimitClosing) != 0;
        case ',':
        case '.':
        case ':':
        case ';': return (mask & DelimitSeparator) != 0;
        case '~':
        case '&':
        case '|': return (mask & DelimitOperator) != 0;
        case '<': return (mask & DelimitMarkup) != 0;
        default: return IsBlankChar(c) && (mask & DelimitBlank) != 0;
    }
}

char* ReadTokenUntil(const char** cursor, int mask, int* delimiter)
{
    BufferWriter token;
    int found = 0;
    bool first = true;
    for (int c = next_non_blank(cursor); c != 0; c = ReadSourceChar(cursor), first = false) {
        if (c == '<' && (mask & DelimitMarkup)) {
            if (!first) {
                unread(c, cursor);
                found = c;
                break;
            }
        } else if (IsDelimiterChar(c, mask)) {
            found = c;
            break;
        }
        token.put(c);
    }
    if (delimiter)
        *delimiter = found;
    return token.text();
}

bool AcceptDataCharFully(int c, const char** cursor)
{
    if (CurrentDataFile) {
        StreamAhead ahead = skip_buffered_blanks(CurrentDataFile);
        if (ahead.begin < ahead.end && is_plain(*ahead.begin)) {
            if (*ahead.begin != c)
                return false;
            TakeBuffered(CurrentDataFile, ahead.begin + 1);
            return true;
        }
    }
    int next = next_non_blank(cursor);
    if (next == 0)
        return false;
    if (next == c)
        return true;
    unread(next, cursor);
    return false;
}
