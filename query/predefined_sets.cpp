// predefined_sets.cpp: reading "predefs.dat", the lookups of set names and
// key letters, and the growth of a set by the entities of its class.
#include "query/predefined_sets.h"

#include "core/charset_entities.h"
#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/token_reader.h"
#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "query/pattern_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

int PredefCount = 0;
char** PredefNames = nullptr;
char* PredefKeys = nullptr;
CharCode** PredefSetTexts = nullptr;

namespace {

// The most bytes of a set line read after its opening quote.
constexpr int kMostSetLineBytes = 79;
// A guard against a damaged count: no real file comes near it.
constexpr int kMostSets = 4096;

bool same_ignoring_case(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return *a == *b;
}

// The rest of the set line after its opening quote: blanks on the line
// skipped, then at most 79 bytes up to the line end. A longer line is cut and
// its rest skipped, so that it cannot pass for the next set.
void read_set_line(char* buffer, std::size_t size)
{
    std::size_t length = 0;
    int c = ReadTextByte(TokenStream);
    while (c != EOF && c != '\n' && IsBlankChar(c))
        c = ReadTextByte(TokenStream);
    for (int count = 0; c != EOF && c != '\n'; c = ReadTextByte(TokenStream)) {
        if (count++ < kMostSetLineBytes && length + 1 < size)
            buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
}

// Attaches set `index` to the entity name tree: under the element's node
// when there is an element, else at the node of the set's own name.
void attach_to_name_tree(int index, const char* name, const char* element)
{
    const char* wanted = element ? element : name;
    NameTreeNode* node = EntityNameTree ? EntityNameTree->FindDescendant(wanted) : nullptr;
    if (node && element)
        node = node->FindOrAddChild(name);
    if (!node) {
        ShowErrorf("Missing element in tree %s.", wanted);
        return;
    }
    node->number = index;
}

// Splits a set line into its set text and element (null when there is
// none), in place: the last quote ends the set text unless it ends the line.
void split_set_line(char* line, char** element)
{
    std::size_t length = std::strlen(line);
    while (length > 0 && IsBlankChar(static_cast<unsigned char>(line[length - 1])))
        line[--length] = '\0';
    *element = nullptr;
    if (length > 0 && line[length - 1] == '"') {
        line[length - 1] = '\0';
        return;
    }
    char* quote = std::strrchr(line, '"');
    if (!quote)
        return; // no closing quote: the whole rest is the set text
    *quote = '\0';
    char* name = quote + 1;
    while (*name && IsBlankChar(static_cast<unsigned char>(*name)))
        ++name;
    if (*name)
        *element = name;
}

// Reads one set into entry i; false at the end of the file.
bool read_set(int i)
{
    char key_word[kMostSetLineBytes + 1];
    ReadUntilChar(key_word, sizeof key_word, ' ');
    if (!key_word[0])
        return false;
    char* name = ReadStreamToken(ScratchWork, ScratchWorkSize);
    if (!name[0])
        return false;
    PredefKeys[i] = key_word[0];
    PredefNames[i] = DupString(name);
    PredefSetTexts[i] = nullptr;

    char* element = nullptr;
    if (SkipBlanks() == '"' && AcceptStreamChar('"')) {
        read_set_line(ScratchWork, ScratchWorkSize);
        split_set_line(ScratchWork, &element);
        PredefSetTexts[i] = NewCodeString(ScratchWork);
    }
    // The name tree takes the names before ScratchWork is written again.
    char element_copy[kMostSetLineBytes + 1] = {};
    if (element)
        std::strncpy(element_copy, element, sizeof element_copy - 1);
    const char* set_name = PredefNames[i] ? PredefNames[i] : "";
    attach_to_name_tree(i, set_name, element ? element_copy : nullptr);
    ExpandCharClass(set_name, &PredefSetTexts[i]);
    return true;
}

// Whether the entity lists `alias` among the aliases of its file line (the
// shape alias that the numbering puts in front of extended characters is not
// one of them).
bool has_listed_alias(const EL* entity, const char* alias)
{
    int first = entity->identifier[0] == 'n' ? 1 : 0;
    for (int a = first; a < entity->aliasCount; ++a) {
        if (std::strcmp(entity->aliases[a], alias) == 0)
            return true;
    }
    return false;
}

// Appends the codes of an entity value: an extended character's escape pair,
// or the byte (a ligature byte with its ligature mark).
void append_entity_codes(const char* value, std::vector<CharCode>& codes)
{
    char bytes[8];
    char* end = EncodeEntityCode(bytes, value, false);
    *end = '\0';
    CharCode converted[sizeof bytes];
    ToCodeString(converted, bytes);
    for (const CharCode* c = converted; *c; ++c)
        codes.push_back(*c);
}

} // namespace

void ReadPredefsFile()
{
    FreePredefs();
    std::FILE* file = OpenDataFile("predefs.dat", true);
    if (!file)
        return;
    SetTokenStream(file);
    int count = std::atoi(ReadStreamToken(ScratchWork, ScratchWorkSize));
    count = std::clamp(count, 0, kMostSets);
    auto slots = static_cast<std::size_t>(count > 0 ? count : 1);
    PredefNames = static_cast<char**>(PoolAlloc(slots * sizeof(char*)));
    PredefSetTexts = static_cast<CharCode**>(PoolAlloc(slots * sizeof(CharCode*)));
    PredefKeys = static_cast<char*>(PoolAlloc(slots + 1));
    if (!PredefNames || !PredefSetTexts || !PredefKeys) {
        CloseDataFile();
        FreePredefs();
        return;
    }
    std::memset(PredefKeys, 0, slots + 1);
    // A file that ends early declares only the sets it holds.
    int read = 0;
    while (read < count && read_set(read))
        PredefCount = ++read;
    CloseDataFile();
    SetPredefSetLookup(FindPredefByName);
}

void FreePredefs()
{
    for (int i = 0; i < PredefCount; ++i) {
        FreeBlock(PredefNames[i]);
        FreeBlock(PredefSetTexts[i]);
    }
    FreeBlock(PredefNames);
    FreeBlock(PredefSetTexts);
    FreeBlock(PredefKeys);
    PredefNames = nullptr;
    PredefSetTexts = nullptr;
    PredefKeys = nullptr;
    PredefCount = 0;
    SetPredefSetLookup(nullptr);
}

int FindPredefByName(const char* name)
{
    if (!name)
        return 0;
    for (int i = 0; i < PredefCount; ++i) {
        if (PredefNames[i] && std::strcmp(PredefNames[i], name) == 0)
            return static_cast<unsigned char>(PredefKeys[i]);
    }
    for (int i = PredefCount - 1; i >= 0; --i) {
        if (PredefNames[i] && same_ignoring_case(PredefNames[i], name))
            return static_cast<unsigned char>(PredefKeys[i]);
    }
    return 0;
}

bool IsPredefKey(CharCode code)
{
    if (code == 0 || code > 255 || !PredefKeys)
        return false;
    return std::memchr(PredefKeys, static_cast<int>(code), static_cast<std::size_t>(PredefCount)) != nullptr;
}

const CharCode* PredefSetTextOfKey(CharCode key)
{
    if (key == 0 || key > 255 || !PredefKeys)
        return nullptr;
    for (int i = 0; i < PredefCount; ++i) {
        if (static_cast<unsigned char>(PredefKeys[i]) == key)
            return PredefSetTexts[i];
    }
    return nullptr;
}

void ExpandCharClass(const char* name, CharCode** setText)
{
    if (!name || !setText)
        return;
    const CharCode* old = *setText;
    const char* kind = name;
    bool by_letter = same_ignoring_case(name, "vowel") || same_ignoring_case(name, "consonant");
    if (by_letter)
        kind = name[0] >= 'A' && name[0] <= 'Z' ? "Accent" : "accent";

    std::vector<CharCode> added;
    for (const EL* entity = EntityList; entity; entity = entity->next) {
        if (!has_listed_alias(entity, kind))
            continue;
        if (by_letter) {
            auto first = static_cast<unsigned char>(entity->longName ? entity->longName[0] : 0);
            if (!first || !FindCode(old, first))
                continue;
        }
        append_entity_codes(entity->identifier, added);
    }
    if (added.empty())
        return;

    // The added codes as ranges: room for every code written with its escape.
    std::size_t count = added.size();
    added.push_back(0);
    added.resize(count * 2 + 1, 0);
    FormatCharSetRanges(added.data(), added.size());
    int old_length = CodeStringLength(old);
    int added_length = CodeStringLength(added.data());
    int length = old_length + (old ? 1 : 0) + added_length;
    auto* text = static_cast<CharCode*>(PoolAlloc((static_cast<std::size_t>(length) + 1) * sizeof(CharCode)));
    if (!text)
        return;
    CharCode* out = text;
    if (old) {
        out = std::copy(old, old + old_length, out);
        *out++ = ',';
    }
    out = std::copy(added.data(), added.data() + added_length, out);
    *out = 0;
    FreeBlock(*setText);
    *setText = text;
}
