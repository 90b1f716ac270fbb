// corpus_description.cpp: reading "corpus.def" and the values derived from it.
#include "corpus/corpus_description.h"

#include "core/errors.h"
#include "core/fatal.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/token_reader.h"
#include "corpus/sentence_position.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_cache.h"
#include "platform/file_system.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

char CorpusName[CorpusNameSize] = {};
char CorpusShortName[CorpusShortNameSize] = {};
CorpusSection CorpusSections[MaxCorpusSections] = {};
int CorpusSectionCount = 0;
TextCodePattern TextCodePatterns[MaxTextCodePatterns] = {};
int TextCodePatternCount = 0;
int TextCodePrefixLength = 0;
int TotalTexts = 0;
int SentenceCapacity = 0;
int TextCodeSize = 0;
int SentenceNumberDigits = 0;
char SentenceNumberFormat[5] = "%04d";

int SentenceShift = 0;
std::uint32_t SentenceMask = 0;
std::uint32_t TextMask = 0;

namespace {

// The next token of the description; a stray closing bracket (which ends a
// token and stays unread) is skipped. Empty only at the end of the file.
char* next_token()
{
    char* token = ReadStreamToken();
    while (!*token) {
        int next = SkipBlanks();
        if (next < 0)
            break;
        AcceptStreamChar(next);
        token = ReadStreamToken();
    }
    return token;
}

bool is_keyword(const char* token, const char* keyword) { return strcasecmp(token, keyword) == 0; }

void expect_keyword(const char* token, const char* keyword)
{
    if (!is_keyword(token, keyword))
        ShowErrorf("`%s' expected", keyword);
}

// Copies the text into a fixed field, cut to fit.
void copy_field(char* field, std::size_t size, const char* text) { std::snprintf(field, size, "%s", text); }

// The standard decimal conversion: leading digits, a non-number gives 0.
int decimal_value(const char* text)
{
    long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

void read_names()
{
    expect_keyword(next_token(), "name");
    const char* name = next_token();
    copy_field(CorpusName, sizeof CorpusName, name);
    copy_field(CorpusShortName, sizeof CorpusShortName, name);
    if (AcceptStreamChar('(')) {
        copy_field(CorpusShortName, sizeof CorpusShortName, next_token());
        if (!AcceptStreamChar(')'))
            ShowCharExpected(')');
    }
}

void read_sections()
{
    bool dropped = false;
    for (;;) {
        char* code = next_token();
        if (!*code || is_keyword(code, "sections"))
            break;
        char* code_copy = DupString(code);
        char* name_copy = DupString(next_token());
        if (CorpusSectionCount < MaxCorpusSections) {
            CorpusSections[CorpusSectionCount++] = {code_copy, name_copy};
        } else {
            FreeBlock(code_copy);
            FreeBlock(name_copy);
            dropped = true;
        }
    }
    if (dropped)
        ShowErrorf("The corpus description has more than %d sections: the others are left out.",
                   static_cast<long>(MaxCorpusSections));
}

// Reads the pattern pairs; true when the token that ended them was "sentences".
bool read_patterns()
{
    bool dropped = false;
    bool too_many = false;
    bool ended_by_sentences = false;
    long long total = 0; // at most INT_MAX
    for (;;) {
        char* token = next_token();
        if (!*token)
            break;
        const char* percent = std::strchr(token, '%');
        if (!percent) {
            // The end marker. A description that goes straight on to
            // "sentences" has that keyword taken as its marker.
            ended_by_sentences = is_keyword(token, "sentences");
            break;
        }
        int prefix = static_cast<int>(percent - token);
        char* pattern = DupString(token);
        int count = decimal_value(next_token());
        if (count < 0)
            count = 0; // a count can only add texts
        if (TextCodePatternCount < MaxTextCodePatterns) {
            // Text numbers are ints: a count that would number texts past the
            // largest is cut to what is left, and the description is at fault.
            if (count > INT_MAX - total) {
                count = static_cast<int>(INT_MAX - total);
                too_many = true;
            }
            TextCodePatterns[TextCodePatternCount++] = {pattern, count};
            TextCodePrefixLength = prefix;
            total += count;
        } else {
            FreeBlock(pattern);
            dropped = true;
        }
    }
    TotalTexts = static_cast<int>(total);
    if (too_many)
        ShowErrorf(
            "The corpus description names more texts than can be numbered: only the first %ld are used.",
            static_cast<long>(INT_MAX));
    if (dropped)
        ShowErrorf("The corpus description has more than %d text-code patterns: the others are left out.",
                   static_cast<long>(MaxTextCodePatterns));
    return ended_by_sentences;
}

void derive_values()
{
    int sentence_bits = BitLength(SentenceCapacity > 0 ? static_cast<std::uint64_t>(SentenceCapacity) : 0);
    // A capacity below 2 leaves no sentence field: positions are unusable, but
    // no shift is ever negative.
    SentenceShift = sentence_bits > 0 ? sentence_bits - 1 : 0;
    SentenceMask = (std::uint32_t{1} << SentenceShift) - 1;
    int text_bits = BitLength(TotalTexts > 0 ? static_cast<std::uint64_t>(TotalTexts) : 0);
    TextMask = static_cast<std::uint32_t>((std::uint64_t{1} << text_bits) - 1);
    if (SentenceShift + text_bits > 32)
        ShowErrorf("The corpus description needs %d bits for a sentence position: only 32 are kept.",
                   static_cast<long>(SentenceShift + text_bits));

    const char* code = FormatTextCodeFromPatterns(ScratchText, ScratchTextSize, 0);
    TextCodeSize = static_cast<int>(code ? std::strlen(code) : 0) + 1;

    int digits = 1;
    for (int capacity = SentenceCapacity; capacity >= 10; capacity /= 10)
        ++digits;
    SentenceNumberDigits = digits > 9 ? 9 : digits;
    std::memcpy(SentenceNumberFormat, "%04d", 5);
    SentenceNumberFormat[2] = static_cast<char>('0' + SentenceNumberDigits);
}

} // namespace

int BitLength(std::uint64_t value)
{
    int bits = 0;
    for (; value; value >>= 1)
        ++bits;
    return bits;
}

void FreeCorpusDefinition()
{
    // Trees handed to the tree cache are read while their texts are known.
    SettlePendingTrees();
    for (int i = 0; i < CorpusSectionCount; ++i) {
        FreeBlock(CorpusSections[i].code);
        FreeBlock(CorpusSections[i].name);
        CorpusSections[i] = {};
    }
    for (int i = 0; i < TextCodePatternCount; ++i) {
        FreeBlock(const_cast<char*>(TextCodePatterns[i].pattern));
        TextCodePatterns[i] = {};
    }
    CorpusSectionCount = 0;
    TextCodePatternCount = 0;
    TextCodePrefixLength = 0;
    TotalTexts = 0;
    SentenceCapacity = 0;
    CorpusName[0] = '\0';
    CorpusShortName[0] = '\0';
}

bool ReadCorpusDefinition()
{
    if (PathIsEmpty(CorpusDefPath))
        return false;
    std::FILE* file = FileOpen(CorpusDefPath, "rt");
    if (!file)
        return false;
    FreeCorpusDefinition();
    SetTokenStream(file);
    read_names();
    read_sections();
    if (!read_patterns())
        expect_keyword(next_token(), "sentences");
    SentenceCapacity = decimal_value(next_token());
    std::fclose(file);
    TokenStream = nullptr;
    TokenPending = false;
    derive_values();
    return true;
}

void ReadCorpusDefinitionOrExit()
{
    if (ReadCorpusDefinition())
        return;
    ShowStringError(CorpusNotFoundStringId);
    FatalExit(-1);
}

const char* GetSectionName(const char* text)
{
    if (!text)
        return nullptr;
    for (int i = 0; i < CorpusSectionCount; ++i) {
        const char* code = CorpusSections[i].code;
        if (strncasecmp(text, code, std::strlen(code)) == 0)
            return CorpusSections[i].name;
    }
    return nullptr;
}
