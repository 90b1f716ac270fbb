// charset_entities.cpp: entity references decoded into bytes and escape
// pairs, the bytes of entity values, and the accent-free spelling of keys.
#include "core/charset_entities.h"

#include "core/charset.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/text_util.h"

#include <cstring>
#include <string>

namespace {

// Entity names are long names of the grammar files: at most 79 characters.
constexpr std::size_t kMaxNameLength = 79;

// Until the grammar store installs its list, no name is an entity.
const char* no_entity_value(const char*, bool) { return nullptr; }
const char* no_entity_alias(const char*, bool, int) { return nullptr; }
int no_entity_aliases(const char*, bool) { return 0; }

EntityLookups no_entities() { return {no_entity_value, no_entity_alias, no_entity_aliases}; }

EntityLookups lookups = no_entities();

// The entity number of a value "n<k>", or -1 for any other value.
int number_of_value(const char* value)
{
    if (!value || value[0] != 'n' || value[1] < '0' || value[1] > '9')
        return -1;
    long k = 0;
    for (const char* p = value + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || k > 100000)
            return -1;
        k = k * 10 + (*p - '0');
    }
    return static_cast<int>(k);
}

int no_predef_set(const char*) { return 0; }

PredefSetLookup predef_lookup = no_predef_set;

// The name of a reference that starts at the "&" at p: the bytes up to the
// next ";" (no escape byte, at most kMaxNameLength); false when there is none.
bool reference_name(const unsigned char* p, std::string& name, std::size_t& length)
{
    const unsigned char* q = p + 1;
    while (*q && *q != ';' && *q != EscapeByte && static_cast<std::size_t>(q - p - 1) <= kMaxNameLength)
        ++q;
    if (*q != ';' || q == p + 1 || static_cast<std::size_t>(q - p - 1) > kMaxNameLength)
        return false;
    name.assign(reinterpret_cast<const char*>(p + 1), static_cast<std::size_t>(q - p - 1));
    length = static_cast<std::size_t>(q - p + 1);
    return true;
}

// The bytes that replace an accent entity in a key ("e" for eacute, "oe" for
// oelig), or an empty text when the entity is none of those.
std::string accent_letters(const std::string& name)
{
    const char* n = name.c_str();
    if (lookups.aliasCount(n, true) < 2 || !SameTextIgnoringCase(lookups.alias(n, true, 0), "accent"))
        return {};
    // The letters come from the name as written in the reference.
    std::size_t letters = SameTextIgnoringCase(lookups.alias(n, true, 1), "ligature") ? 2 : 1;
    return name.substr(0, letters);
}

} // namespace

EntityLookups SetEntityLookups(const EntityLookups* replacement)
{
    EntityLookups old = lookups;
    lookups = replacement && replacement->value && replacement->alias && replacement->aliasCount
                  ? *replacement
                  : no_entities();
    return old;
}

PredefSetLookup SetPredefSetLookup(PredefSetLookup lookup)
{
    PredefSetLookup old = predef_lookup;
    predef_lookup = lookup ? lookup : no_predef_set;
    return old == no_predef_set ? nullptr : old;
}

char* EncodeEntityCode(char* out, const char* value, bool pattern_mode)
{
    if (!out || !value)
        return out;
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (value[0] == 'n') {
        unsigned b = EntityCodeByte(number_of_value(value));
        if (b == 0)
            return out;
        *o++ = EscapeByte;
        *o++ = static_cast<unsigned char>(b);
        return reinterpret_cast<char*>(o);
    }
    unsigned v = 0;
    const char* p = value;
    for (; *p >= '0' && *p <= '9' && v <= 255; ++p)
        v = v * 10 + static_cast<unsigned>(*p - '0');
    // A byte that would end the text or pair with the byte after it cannot stand for itself.
    if (p == value || *p || v == 0 || v > 255 || v == EscapeByte)
        return out;
    if (pattern_mode && (v == '*' || v == '?' || v == '{'))
        *o++ = '^';
    *o++ = static_cast<unsigned char>(v);
    if (IsLigatureByte(v)) {
        *o++ = EscapeByte;
        *o++ = LigatureMarkByte;
    }
    return reinterpret_cast<char*>(o);
}

void DecodeEntities(const char* text, char** out, int mode)
{
    if (!out)
        return;
    *out = nullptr;
    if (!text)
        return;
    // Only a reference or a line-break mark is ever replaced: a text without
    // their first byte stays as it is.
    if (!std::strpbrk(text, (mode & DecodeLineBreaks) ? "&<" : "&"))
        return;
    const bool pattern = (mode & DecodePatternMode) != 0;
    std::string result;
    result.reserve(std::strlen(text));
    bool replaced = false;
    std::string name;
    auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p == EscapeByte) {
            int length;
            CodeAt(p, &length);
            result.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            p += length;
            continue;
        }
        if (*p == '&') {
            std::size_t length;
            if (reference_name(p, name, length)) {
                char bytes[4];
                char* end = bytes;
                if (const char* value = lookups.value(name.c_str(), true))
                    end = EncodeEntityCode(bytes, value, pattern);
                if (end == bytes && pattern) {
                    int key = predef_lookup(name.c_str());
                    if (key > 0 && key < 256 && key != EscapeByte) {
                        *end++ = '^';
                        *end++ = static_cast<char>(key);
                    }
                }
                if (end != bytes) {
                    result.append(bytes, end);
                    p += length;
                    replaced = true;
                    continue;
                }
            }
        } else if (*p == '<' && (mode & DecodeLineBreaks) && p[1] == 'l') {
            if (p[2] == '>') {
                result += '-';
                result += static_cast<char>(EscapeByte);
                result += static_cast<char>(BreakPointByte);
                p += 3;
                replaced = true;
                continue;
            }
            if (p[2] == '-') {
                const unsigned char* close = p + 3;
                while (*close && *close != '>') {
                    int pair;
                    CodeAt(close, &pair);
                    close += pair;
                }
                if (*close == '>') {
                    result += static_cast<char>(151);
                    result += static_cast<char>(EscapeByte);
                    result += static_cast<char>(BreakPointByte);
                    p = close + 1;
                    replaced = true;
                    continue;
                }
            }
        }
        result += static_cast<char>(*p++);
    }
    if (!replaced)
        return;
    auto* copy = static_cast<char*>(PoolAlloc(result.size() + 1));
    if (!copy)
        return;
    std::memcpy(copy, result.data(), result.size());
    copy[result.size()] = '\0';
    *out = copy;
}

char* ResolveAccentEntities(const char* text, bool* changed)
{
    constexpr std::size_t limit = ScratchSmallSize - 1;
    std::size_t used = 0;
    bool any = false;
    std::string name;
    auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p && used < limit) {
        int length;
        CodeAt(p, &length);
        if (*p == '&') {
            std::size_t ref_length;
            std::string letters;
            if (reference_name(p, name, ref_length))
                letters = accent_letters(name);
            if (!letters.empty()) {
                for (std::size_t i = 0; i < letters.size() && used < limit; ++i)
                    ScratchSmall[used++] = letters[i];
                p += ref_length;
                any = true;
                continue;
            }
        }
        if (used + static_cast<std::size_t>(length) > limit)
            break; // never half an escape pair
        for (int i = 0; i < length; ++i)
            ScratchSmall[used++] = static_cast<char>(*p++);
    }
    ScratchSmall[used] = '\0';
    if (changed)
        *changed = any;
    return ScratchSmall;
}
