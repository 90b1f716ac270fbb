// data_file.cpp: opening data files and the data-file token reader.
#include "core/data_file.h"

#include "core/errors.h"
#include "core/fatal.h"
#include "core/token_reader.h"
#include "platform/file_system.h"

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

int next_non_blank(const char** cursor)
{
    int c;
    do
        c = ReadSourceChar(cursor);
    while (IsBlankChar(c));
    return c;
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

int PeekNonBlankChar(const char** cursor)
{
    if (TokenPending)
        return static_cast<unsigned char>(TokenBuffer[0]);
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
    BufferWriter token;
    int c = next_non_blank(cursor);
    if (c == 0)
        return token.text();
    if (c == '"') {
        token.put(c);
        while ((c = ReadSourceChar(cursor)) != 0) {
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

bool AcceptDataChar(int c, const char** cursor)
{
    int next = next_non_blank(cursor);
    if (next == 0)
        return false;
    if (next == c)
        return true;
    unread(next, cursor);
    return false;
}
