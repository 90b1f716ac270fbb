// charset_entities.cpp: the entity table of the character set, entity
// references decoded into bytes, and the accent-free spelling of keys.
#include "core/charset_entities.h"

#include "core/charset.h"
#include "core/pool.h"
#include "core/scratch.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Entity names are long names of the grammar files: at most 79 characters.
constexpr std::size_t kMaxNameLength = 79;

struct Entry {
    std::string name, value, first_alias, second_alias;
    CharsetEntity view{};
};

struct EntityTable {
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<std::string, const Entry*> by_name;        // first of each exact name
    std::unordered_map<std::string, const Entry*> by_folded_name; // first of each name in lower case
    std::vector<const Entry*> by_number;                          // non-byte entities by k
};

EntityTable& table()
{
    static EntityTable t;
    return t;
}

std::string fold_name(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return folded;
}

bool equal_ignoring_case(const char* a, const char* b)
{
    return a && fold_name(a) == fold_name(b);
}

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

int no_predef_set(const char*)
{
    return 0;
}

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

}

void ClearCharsetEntities()
{
    EntityTable& t = table();
    t.entries.clear();
    t.by_name.clear();
    t.by_folded_name.clear();
    t.by_number.clear();
    ExtendedUpperFirst = 0;
    ExtendedUpperLast = 0;
    ExtendedLowerFirst = 0;
}

bool AddCharsetEntity(const char* name, const char* value, const char* first_alias,
                      const char* second_alias, int alias_count)
{
    if (!name || !*name || !value || !*value)
        return false;
    EntityTable& t = table();
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->value = value;
    entry->first_alias = first_alias ? first_alias : "";
    entry->second_alias = second_alias ? second_alias : "";
    entry->view.name = entry->name.c_str();
    entry->view.value = entry->value.c_str();
    entry->view.firstAlias = first_alias ? entry->first_alias.c_str() : nullptr;
    entry->view.secondAlias = second_alias ? entry->second_alias.c_str() : nullptr;
    entry->view.aliasCount = alias_count;
    const Entry* e = entry.get();
    t.by_name.try_emplace(entry->name, e);
    t.by_folded_name.try_emplace(fold_name(entry->name), e);
    int k = number_of_value(value);
    if (k >= 0 && k < EntityCodeCapacity) {
        if (t.by_number.size() <= static_cast<std::size_t>(k))
            t.by_number.resize(static_cast<std::size_t>(k) + 1, nullptr);
        if (!t.by_number[static_cast<std::size_t>(k)])
            t.by_number[static_cast<std::size_t>(k)] = e;
    }
    t.entries.push_back(std::move(entry));
    return true;
}

int CharsetEntityCount()
{
    return static_cast<int>(table().entries.size());
}

const CharsetEntity* FindCharsetEntity(const char* name)
{
    if (!name)
        return nullptr;
    EntityTable& t = table();
    if (auto it = t.by_name.find(name); it != t.by_name.end())
        return &it->second->view;
    if (auto it = t.by_folded_name.find(fold_name(name)); it != t.by_folded_name.end())
        return &it->second->view;
    return nullptr;
}

const CharsetEntity* FindCharsetEntityByCode(std::uint32_t code)
{
    int k = EntityNumberOfCode(code);
    EntityTable& t = table();
    if (k < 0 || static_cast<std::size_t>(k) >= t.by_number.size() || !t.by_number[static_cast<std::size_t>(k)])
        return nullptr;
    return &t.by_number[static_cast<std::size_t>(k)]->view;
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
                if (const CharsetEntity* entity = FindCharsetEntity(name.c_str()))
                    end = EncodeEntityCode(bytes, entity->value, pattern);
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
                while (*close && *close != '>')
                    ++close;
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
            const CharsetEntity* entity = nullptr;
            if (reference_name(p, name, ref_length))
                entity = FindCharsetEntity(name.c_str());
            if (entity && entity->aliasCount >= 2 && equal_ignoring_case(entity->firstAlias, "accent")) {
                std::size_t letters = equal_ignoring_case(entity->secondAlias, "ligature") ? 2 : 1;
                for (std::size_t i = 0; i < letters && entity->name[i] && used < limit; ++i)
                    ScratchSmall[used++] = entity->name[i];
                p += ref_length;
                any = true;
                continue;
            }
        }
        if (used + static_cast<std::size_t>(length) > limit)
            break;   // never half an escape pair
        for (int i = 0; i < length; ++i)
            ScratchSmall[used++] = static_cast<char>(*p++);
    }
    ScratchSmall[used] = '\0';
    if (changed)
        *changed = any;
    return ScratchSmall;
}
