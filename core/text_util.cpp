// text_util.cpp: quotes, plurals, keep options, blanks, case-blind comparison,
// tildes, the help path, the text accumulator, letter positions and the current drive.
#include "core/text_util.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "core/token_reader.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// Cleans, rewords and collects short texts, mostly in place or in the shared buffers ScratchText
// and TokenBuffer. ParseKeepOptions fills KeepOptions, which ApplyKeepOptions then reads, so parse
// before filtering. StripTildes leaves the blanks around a deleted tilde to TrimBlanks. The
// accumulator starts on ScratchText and moves to a pool block when a word no longer fits; until
// then, any function here that writes ScratchText overwrites the collected words. Results returned
// in a shared buffer last only until its next use.
KeepOptionSet KeepOptions{};

char* TextAccumulator = nullptr;
std::size_t TextAccumulatorCapacity = 0;
// Counts the blank after each word but not the terminator, so it is also the index where the next
// word goes.
std::size_t TextAccumulatorLength = 0;

namespace {

constexpr char kEscape = 27;

// Byte 27 is excluded here, so it survives TrimBlanks and counts as text beside a tilde in
// StripTildes.
bool is_trim_blank(unsigned char c) { return IsBlankChar(c) && c != kEscape; }

// The length of ScratchText, first making sure that it is terminated.
std::size_t scratch_text_length()
{
    ScratchText[ScratchTextSize - 1] = '\0';
    return std::strlen(ScratchText);
}

bool is_ascii_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool is_kept_punctuation(unsigned char c)
{
    // strchr also finds the terminator of its own string, so without the first test a zero byte
    // would count as punctuation.
    return c != '\0' && std::strchr(".,!?:;()[]{}\"'`", c) != nullptr;
}

} // namespace

const char* StripQuotes(const char* text)
{
    if (!text || text[0] != '"')
        return text;
    std::size_t length = std::strlen(text);
    // For "cat" in quotes the length is 5 and inner is 3. The last character is dropped without
    // checking that it is a quote, and a text too long for TokenBuffer is cut.
    std::size_t inner = length >= 2 ? length - 2 : 0;
    inner = std::min(inner, TokenBufferSize - 1);
    std::memmove(TokenBuffer, text + 1, inner); // the text may be TokenBuffer itself
    TokenBuffer[inner] = '\0';
    return TokenBuffer;
}

void MakePlural()
{
    std::size_t length = scratch_text_length();
    if (length == 0)
        return;
    char& last = ScratchText[length - 1];
    if (last == 's')
        return;
    if (last == 'y') {
        // Replacing "y" by "ies" adds two characters, and the terminator needs one more byte:
        // "city" (4) becomes "cities" and takes 7. A word that would not fit stays as it was.
        if (length + 3 > ScratchTextSize)
            return;
        std::memcpy(&last, "ies", 4);
    } else {
        if (length + 2 > ScratchTextSize)
            return;
        ScratchText[length] = 's';
        ScratchText[length + 1] = '\0';
    }
}

void ParseKeepOptions(const char* options)
{
    KeepOptions = KeepOptionSet{};
    std::size_t literals = 0;
    for (const char* p = options ? options : ""; *p; ++p) {
        switch (*p) {
            case ' ': KeepOptions.blanks = true; break;
            case '+': KeepOptions.leadingSign = true; break;
            case ',': KeepOptions.punctuation = true; break;
            case '.': KeepOptions.firstPoint = true; break;
            case '0': KeepOptions.allDigits = true; break;
            case '1': KeepOptions.digitsAfterFirst = true; break;
            case 'A': KeepOptions.upperCase = true; break;
            case '_': KeepOptions.hyphensToUnderscores = true; break;
            case 'a': KeepOptions.lowerCase = true; break;
            default:
                // One byte is held back for the terminator, so at most 63 literals are stored and
                // further ones are ignored.
                if (literals + 1 < sizeof KeepOptions.literals)
                    KeepOptions.literals[literals++] = *p;
                break;
        }
    }
    KeepOptions.literals[literals] = '\0';
}

int ApplyKeepOptions(char* text)
{
    if (!text || text[0] == '"')
        return -1;
    const KeepOptionSet& keep = KeepOptions;
    int last_deleted = -1;
    std::size_t length = std::strlen(text);
    std::size_t i = 0;
    // The index moves on only when a character is kept or replaced; after a deletion the next
    // character has slid into place i. Positions therefore refer to the text as edited so far:
    // with options "1a", "1a2" loses its first digit, keeps "a2" and returns 0.
    while (i < length) {
        auto c = static_cast<unsigned char>(text[i]);
        // Case is converted only when exactly one case is kept. With both, letters pass unchanged;
        // with neither, they are deleted unless listed as literals.
        if (keep.upperCase && !keep.lowerCase && is_ascii_lower(c)) {
            text[i++] = static_cast<char>(c - 'a' + 'A');
            continue;
        }
        if (keep.lowerCase && !keep.upperCase && is_ascii_upper(c)) {
            text[i++] = static_cast<char>(c - 'A' + 'a');
            continue;
        }
        // With leadingSign set, hyphens are not converted: one at position 0 is kept as a sign,
        // and later ones go unless they are literals.
        if (keep.hyphensToUnderscores && !keep.leadingSign && c == '-') {
            text[i++] = '_';
            continue;
        }
        if (!keep.blanks && c == ' ') {
            text[i++] = '_';
            continue;
        }
        // A space that got this far is kept: spaces are never deleted.
        bool kept = c == ' ' || (keep.lowerCase && is_ascii_lower(c)) ||
                    (keep.upperCase && is_ascii_upper(c)) || (keep.allDigits && is_ascii_digit(c)) ||
                    (keep.digitsAfterFirst && is_ascii_digit(c) && i > 0) ||
                    (keep.punctuation && is_kept_punctuation(c)) ||
                    (keep.firstPoint && c == '.' && std::memchr(text, '.', i) == nullptr) ||
                    (keep.leadingSign && (c == '+' || c == '-') && i == 0) ||
                    // What blanks and hyphens become stays at the next pass.
                    (c == '_' && (!keep.blanks || keep.hyphensToUnderscores)) ||
                    (c != '\0' && std::strchr(keep.literals, c) != nullptr);
        if (kept) {
            ++i;
            continue;
        }
        // With options "0.", "1.2.3" loses its second point here, giving "1.23" and a return value
        // of 3.
        std::memmove(text + i, text + i + 1, length - i); // terminator included
        --length;
        last_deleted = static_cast<int>(i);
    }
    return last_deleted;
}

char* TrimBlanks(char* text)
{
    if (!text)
        return text;
    char* start = text;
    while (is_trim_blank(static_cast<unsigned char>(*start)))
        ++start;
    char* out = start;
    bool blank_waiting = false;
    // A run of blanks is only noted, and its single space is written when more text follows; that
    // is how trailing blanks vanish. The write position never passes the read position, so "  a
    // b " safely becomes "a b", starting at text + 2.
    for (char* in = start; *in; ++in) {
        if (is_trim_blank(static_cast<unsigned char>(*in))) {
            blank_waiting = true;
            continue;
        }
        if (blank_waiting) {
            *out++ = ' ';
            blank_waiting = false;
        }
        *out++ = *in;
    }
    *out = '\0';
    return start;
}

bool SameTextIgnoringCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        // Texts of different length part here, when one terminator meets another byte, so neither
        // is read past its end.
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

char* StripTildes()
{
    std::size_t length = scratch_text_length();
    bool deleted = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char c = ScratchText[i];
        if (c == '~') {
            // Neighbours are read from the unedited text: once a tilde is deleted, writing lags
            // behind i - 1, and before that it only rewrites the same bytes. "a ~ b" becomes "a
            // b", while "~~" stays because each tilde touches the other.
            bool after_blank = i == 0 || is_trim_blank(static_cast<unsigned char>(ScratchText[i - 1]));
            bool before_blank =
                i + 1 == length || is_trim_blank(static_cast<unsigned char>(ScratchText[i + 1]));
            if (after_blank && before_blank) {
                deleted = true;
                continue;
            }
        }
        ScratchText[out++] = c;
    }
    ScratchText[out] = '\0';
    return deleted ? TrimBlanks(ScratchText) : ScratchText;
}

char* ResolveHelpFilePath(const char* path)
{
    if (!path)
        return nullptr;
    if (path[0] != '.') {
        std::snprintf(ScratchText, ScratchTextSize, "%s", path);
        return ScratchText;
    }
    // Only ".\" is dropped; "..\x" stays whole and is resolved against the current folder.
    if (path[1] == '\\')
        path += 2;
    // The folder is written before path is read, so path must not point into ScratchText here.
    DWORD length = GetCurrentDirectory(ScratchTextSize, ScratchText);
    // A result of the buffer's size or more means the folder did not fit. The folder is then left
    // empty and the path begins with just a backslash.
    if (length == 0 || length >= ScratchTextSize)
        ScratchText[0] = '\0';
    std::size_t used = std::strlen(ScratchText);
    std::snprintf(ScratchText + used, ScratchTextSize - used, "\\%s", path);
    return ScratchText;
}

void StartTextAccumulator()
{
    // ScratchText is not a pool block and must never reach FreeBlock.
    if (TextAccumulator && TextAccumulator != ScratchText)
        FreeBlock(TextAccumulator);
    TextAccumulator = ScratchText;
    TextAccumulatorCapacity = ScratchTextSize;
    TextAccumulatorLength = 0;
    ScratchText[0] = '\0';
}

bool GrowTextAccumulator(std::size_t n)
{
    if (!TextAccumulator)
        StartTextAccumulator();
    std::size_t needed = TextAccumulatorLength + n + 1; // the terminator too
    std::size_t capacity = TextAccumulatorCapacity;
    // With 2040 characters held and n = 10, needed is 2051, so 2048 doubles to 4096.
    while (capacity < needed)
        capacity *= 2;
    if (capacity == TextAccumulatorCapacity)
        return true;
    auto* grown = static_cast<char*>(PoolAlloc(capacity));
    if (!grown)
        return false;
    std::memcpy(grown, TextAccumulator, TextAccumulatorLength + 1);
    if (TextAccumulator != ScratchText)
        FreeBlock(TextAccumulator);
    // The text has moved, so pointers into the old block are no longer valid; read TextAccumulator
    // again after each call that may grow it.
    TextAccumulator = grown;
    TextAccumulatorCapacity = capacity;
    return true;
}

bool AppendToTextAccumulator(const char* word)
{
    if (!word)
        word = "";
    std::size_t length = std::strlen(word);
    // The extra byte is for the blank; GrowTextAccumulator adds the terminator itself. A null word
    // still appends a blank.
    if (!GrowTextAccumulator(length + 1))
        return false;
    std::memcpy(TextAccumulator + TextAccumulatorLength, word, length);
    TextAccumulatorLength += length;
    TextAccumulator[TextAccumulatorLength++] = ' ';
    TextAccumulator[TextAccumulatorLength] = '\0';
    return true;
}

char* DescribeLetterPosition(char* buffer, std::size_t size, int position, bool with_letter)
{
    if (!buffer || size == 0)
        return buffer;
    if (position == 0) {
        std::snprintf(buffer, size, "%slength", with_letter ? "word " : "");
    } else if (position < 0) {
        int used = std::snprintf(buffer, size, "last%s", with_letter ? " letter" : "");
        // Position -3 gives "last but 2". snprintf returns the length it wanted, so the test
        // against size skips this part after a cut and keeps size - used from wrapping.
        if (position < -1 && used >= 0 && static_cast<std::size_t>(used) < size)
            std::snprintf(buffer + used, size - static_cast<std::size_t>(used), " but %d", -(position + 1));
    } else {
        static constexpr const char* kSuffix[10] = {"th", "st", "nd", "rd", "th",
                                                    "th", "th", "th", "th", "th"};
        std::snprintf(buffer, size, "%d%s%s", position, kSuffix[position % 10], with_letter ? " letter" : "");
    }
    return buffer;
}

int GetCurrentDriveIndex()
{
    DWORD needed = GetCurrentDirectory(0, nullptr);
    if (needed == 0)
        return -1;
    // The first call returned the room needed, terminator included; the minimum of 5 keeps
    // folder[1] inside the block even for a very short path.
    std::size_t size = std::max<std::size_t>(needed, 5);
    auto* folder = static_cast<char*>(PoolAlloc(size));
    if (!folder)
        return -1;
    DWORD length = GetCurrentDirectory(static_cast<DWORD>(size), folder);
    int drive;
    // The folder may have changed to a longer one since its size was asked, so the second result
    // is checked too. For a folder on C: the answer is 'c' - 'a' = 2.
    if (length == 0 || length >= size)
        drive = -1;
    else if (folder[1] != ':')
        drive = -2;
    else
        drive = std::tolower(static_cast<unsigned char>(folder[0])) - 'a';
    FreeBlock(folder);
    return drive;
}
