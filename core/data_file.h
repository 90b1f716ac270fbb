// data_file.h: the data-file reader, which cuts the one current data file,
// or a text in memory when no file is open, into tokens.
//
// Unlike the stream reader it skips "#" comments (unless CommentsOff): a
// comment runs to the end of its line, and the line end still ends the line.
// A text in memory is read through a cursor (a pointer into a zero-terminated
// text) that moves one byte per character read and never past the terminator;
// the cursor is used only while no CurrentDataFile is open. Tokens land in
// TokenBuffer (token_reader.h) and are cut at 399 bytes.
#pragma once

#include <cstdio>

#include "core/blank_scan.h"
#include "core/token_reader.h"
#include "platform/stream_buffer.h"

// The open file of the data-file reader, or none.
extern std::FILE* CurrentDataFile;
// A data file put aside while a text in memory is read (see PutDataFileAside).
extern std::FILE* SavedDataFile;
// The folder that OpenDataFile puts before relative names, or none. Set by
// the callers before they open; the text is the caller's.
extern const char* DataFolderPrefix;
// Set while "#" has a meaning of its own in the text being read.
extern bool CommentsOff;

// The delimiter classes of ReadTokenUntil, combined as a mask.
inline constexpr int DelimitBlank = 1;     // bytes 1 to 32
inline constexpr int DelimitOpening = 2;   // ( [ {
inline constexpr int DelimitClosing = 4;   // ) ] }
inline constexpr int DelimitSeparator = 8; // , . : ;
inline constexpr int DelimitOperator = 16; // ~ & |
inline constexpr int DelimitMarkup = 32;   // stop before "<"

// Closes the current data file, then opens the name for reading as the new
// CurrentDataFile. A relative name (no leading "\\" or "/", no drive colon)
// gets DataFolderPrefix and "\\" before it when the prefix is set and not
// empty. When the file will not open: with `required`, shows "Could not open
// file \"<path>\"" and ends the program with exit code 1; else returns null.
std::FILE* OpenDataFile(const char* name, bool required);
// Takes a saved file back first when no file is open, then closes and clears
// CurrentDataFile.
void CloseDataFile();

// Puts an open CurrentDataFile into the empty SavedDataFile slot, so that a
// text in memory can be read; TakeDataFileBack undoes it when no other file
// has been opened meanwhile.
void PutDataFileAside();
void TakeDataFileBack();

// The next character (0 at the end) of the file, or else of the text at the
// cursor; a comment reads as the line end that closes it.
int ReadSourceChar(const char** cursor);
// The first character of a pushed-back token; otherwise reads past blanks
// and comments and returns the next character without consuming it (0 at the end).
int PeekNonBlankChar(const char** cursor);
int PeekNonBlankCharFully(const char** cursor); // the whole rule, out of line
// The next token, as ReadStreamToken reads it (a closing bracket that ends a
// token stays unread); a pushed-back token is returned again.
char* ReadDataToken(const char** cursor);
// Skips blanks (empty lines too), then takes every character up to the line
// end, which is consumed and not stored.
char* ReadRestOfLine(const char** cursor);
// True when c belongs to one of the classes whose bits are set in mask.
bool IsDelimiterChar(int c, int mask);
// Skips blanks, then collects characters until one belongs to a class of the
// mask; that delimiter is consumed, not stored, and reported (0 at the end).
// With DelimitMarkup a "<" after the token's first character ends it and stays
// unread (reported as "<"). Quotes have no meaning here.
char* ReadTokenUntil(const char** cursor, int mask, int* delimiter);
// Skips blanks and consumes the next character when it equals c; another
// character stays unread; false at the end. A pushed-back token is not consulted.
bool AcceptDataChar(int c, const char** cursor);
bool AcceptDataCharFully(int c, const char** cursor); // the whole rule, out of line

// The common case of the two above, answered without a call: the file's
// buffer shows, after the blanks it holds (taken here, as the whole rule
// would take them), a byte that is no NUL and opens no comment, which is the
// answer. Everything else goes to the whole rule.
inline bool PlainDataByteAhead(StreamAhead& ahead)
{
    if (!CurrentDataFile)
        return false;
    ahead = BufferedAhead(CurrentDataFile);
    const unsigned char* p = SkipBlankRun(ahead.begin, ahead.end);
    if (p == ahead.end)
        return false;
    if (p != ahead.begin) {
        TakeBuffered(CurrentDataFile, p);
        ahead.begin = p;
    }
    return *p != 0 && !(*p == '#' && !CommentsOff);
}

inline int PeekNonBlankChar(const char** cursor)
{
    StreamAhead ahead;
    if (!TokenPending && PlainDataByteAhead(ahead))
        return *ahead.begin;
    return PeekNonBlankCharFully(cursor);
}

inline bool AcceptDataChar(int c, const char** cursor)
{
    StreamAhead ahead;
    if (PlainDataByteAhead(ahead)) {
        if (*ahead.begin != c)
            return false;
        TakeBuffered(CurrentDataFile, ahead.begin + 1);
        return true;
    }
    return AcceptDataCharFully(c, cursor);
}
