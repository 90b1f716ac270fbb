// charset_marks.cpp: apostrophes, break points and web references in the
// program's character set.
#include "core/charset_marks.h"

#include "core/charset.h"
#include "core/pool.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

char* pool_copy(const std::string& text)
{
    auto* copy = static_cast<char*>(PoolAlloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// The first byte c at or after p that is not the code byte of an escape pair.
const unsigned char* find_plain(const unsigned char* p, unsigned char c)
{
    while (*p) {
        if (*p == c)
            return p;
        int length;
        CodeAt(p, &length);
        p += length;
    }
    return nullptr;
}

} // namespace

const char* FindUnescapedApostrophe(const char* text)
{
    if (!text)
        return nullptr;
    return reinterpret_cast<const char*>(find_plain(reinterpret_cast<const unsigned char*>(text), '\''));
}

bool MapApostrophes(char*& text)
{
    if (!FindUnescapedApostrophe(text))
        return false;
    auto* copy = static_cast<char*>(PoolAlloc(std::strlen(text) + 1));
    if (!copy)
        return false;
    std::strcpy(copy, text);
    auto* p = reinterpret_cast<unsigned char*>(copy);
    while (*p) {
        int length;
        CodeAt(p, &length);
        if (*p == '\'')
            *p = 146;
        p += length;
    }
    text = copy;
    return true;
}

// Each pass looks at the first escape pair of every spelling not yet passed
// over: a break point goes (with its dash, and a hyphenated twin when the dash
// is not "-"); any other pair is passed over. `from` is where the spelling's
// next search starts, so pairs passed over are never looked at again.
char** SplitAtBreaks(const char* text, int* count)
{
    if (count)
        *count = 0;
    if (!text || !std::strchr(text, EscapeByte))
        return nullptr;
    struct Spelling {
        std::string text;
        std::size_t from;
    };
    std::vector<Spelling> list{{text, 0}};
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string& s = list[i].text;
            std::size_t at = s.find(static_cast<char>(EscapeByte), list[i].from);
            if (at == std::string::npos)
                continue;
            changed = true;
            if (at + 1 >= s.size() || static_cast<unsigned char>(s[at + 1]) != BreakPointByte) {
                list[i].from = at + 2;
                continue;
            }
            // The byte before the pair is its dash, unless it belongs to a pair passed over.
            if (at == list[i].from) {
                s.erase(at, 2); // a break point with no dash of its own
                continue;
            }
            bool plain_hyphen = s[at - 1] == '-';
            std::string hyphenated = s.substr(0, at - 1) + '-' + s.substr(at + 2);
            s.erase(at - 1, 3);
            if (!plain_hyphen && list.size() < MaxBreakSpellings)
                list.push_back({std::move(hyphenated), list[i].from});
        }
    }
    auto** array = static_cast<char**>(PoolAlloc(list.size() * sizeof(char*)));
    if (!array)
        return nullptr;
    int made = 0;
    for (const Spelling& s : list) {
        if (char* copy = pool_copy(s.text))
            array[made++] = copy;
    }
    if (count)
        *count = made;
    return array;
}

void FreeBreakSpellings(char** spellings, int count)
{
    if (!spellings)
        return;
    for (int i = 0; i < count; ++i)
        FreeBlock(spellings[i]);
    FreeBlock(spellings);
}

bool MarkUrlReference(char* text)
{
    if (!text)
        return false;
    static constexpr char kOpening[] = "'http:/";
    constexpr std::size_t kOpeningLength = sizeof kOpening - 1;
    auto* start = reinterpret_cast<unsigned char*>(text);
    unsigned char* open = nullptr;
    for (const unsigned char* p = start; (p = find_plain(p, '\'')) != nullptr; ++p) {
        if (std::strncmp(reinterpret_cast<const char*>(p), kOpening, kOpeningLength) == 0) {
            open = const_cast<unsigned char*>(p);
            break;
        }
    }
    // The closing quote must lie beyond "'http://", which the marking removes.
    if (!open || open[kOpeningLength] == 0 || open[kOpeningLength] == EscapeByte)
        return false;
    unsigned char* close = const_cast<unsigned char*>(find_plain(open + kOpeningLength + 1, '\''));
    if (!close)
        return false;
    std::size_t length = std::strlen(text);
    std::size_t o = static_cast<std::size_t>(open - start);
    std::size_t c = static_cast<std::size_t>(close - start);
    std::string marked(text, o);
    marked += static_cast<char>(EscapeByte);
    marked += static_cast<char>(UrlMarkByte);
    std::size_t address_end = c;
    if (address_end > o + kOpeningLength + 1 && text[address_end - 1] == '/')
        --address_end;
    marked.append(text + o + kOpeningLength + 1, address_end - (o + kOpeningLength + 1));
    marked += static_cast<char>(UrlMarkByte);
    marked.append(text + c + 1, length - c - 1);
    std::memcpy(text, marked.c_str(), marked.size() + 1); // never longer than before
    return true;
}
