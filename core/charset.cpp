// charset.cpp: entity code bytes, base letters, case, letter tests and
// display lengths of the program's character set.
#include "core/charset.h"

#include <array>

// Letter numbers: A 1, C 3, D 4, E 5, I 9, N 14, O 15, U 21, Y 25.
// Set by the grammar store's entity numbering (see core/services.h).
int ExtendedUpperFirst = 0;
int ExtendedUpperLast = 0;
int ExtendedLowerFirst = 0;

const unsigned char AccentTable[128] = {
    //          128..143: 140 OE
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    15,
    0,
    0,
    0,
    //          144..159: 156 oe, 159 Y diaeresis
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    15,
    0,
    0,
    25,
    //          160..191: no letters
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    //          192..207: A A A A A A AE C E E E E I I I I
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    3,
    5,
    5,
    5,
    5,
    9,
    9,
    9,
    9,
    //          208..223: D N O O O O O x O U U U U Y Thorn sz
    4,
    14,
    15,
    15,
    15,
    15,
    15,
    0,
    15,
    21,
    21,
    21,
    21,
    25,
    0,
    0,
    //          224..239: lower case of 192..207
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    3,
    5,
    5,
    5,
    5,
    9,
    9,
    9,
    9,
    //          240..255: d n o o o o o / o u u u u y thorn y
    4,
    14,
    15,
    15,
    15,
    15,
    15,
    0,
    15,
    21,
    21,
    21,
    21,
    25,
    0,
    25,
};

namespace {

constexpr bool reserved_code_byte(unsigned b)
{
    return b == 0 || b == 1 || b == UrlMarkByte || (b >= 9 && b <= 13) || b == EscapeByte || b == ' ' ||
           b == '#' || b >= LigatureMarkByte;
}

struct EntityCodeTables {
    std::array<unsigned char, EntityCodeCapacity> byte_of_entity{};
    std::array<short, 256> entity_of_byte{};
};

// Entity k keeps k + 2 unless that byte is reserved; the entities that lose
// their byte take, in order, the bytes above the last one a kept entity uses.
constexpr EntityCodeTables make_entity_code_tables()
{
    EntityCodeTables t;
    for (auto& e : t.entity_of_byte)
        e = -1;
    unsigned spare = EntityCodeCapacity + 2;
    for (int k = 0; k < EntityCodeCapacity; ++k) {
        unsigned b = static_cast<unsigned>(k) + 2;
        if (reserved_code_byte(b))
            b = spare++;
        t.byte_of_entity[k] = static_cast<unsigned char>(b);
        t.entity_of_byte[b] = static_cast<short>(k);
    }
    return t;
}

constexpr EntityCodeTables kEntityCodes = make_entity_code_tables();

static_assert(kEntityCodes.byte_of_entity[EntityCodeCapacity - 1] == EntityCodeCapacity + 1);
static_assert(kEntityCodes.byte_of_entity[33] == LigatureMarkByte - 1,
              "the spare bytes must end just below the ligature mark");
static_assert(kEntityCodes.byte_of_entity[5] == 7 && kEntityCodes.byte_of_entity[6] == 244);

// The entity number of a code when it lies in the range [first, first + size)
// of entity numbers + 256; -1 otherwise.
int place_in_range(int k, int first, int size)
{
    if (k < 0 || first < 256 || size <= 0)
        return -1;
    int place = k + 256 - first;
    return place >= 0 && place < size ? place : -1;
}

int upper_range_size()
{
    return ExtendedUpperFirst >= 256 && ExtendedUpperLast >= ExtendedUpperFirst
               ? ExtendedUpperLast - ExtendedUpperFirst + 1
               : 0;
}

int lower_range_size() { return ExtendedLowerFirst >= 256 ? upper_range_size() : 0; }

} // namespace

bool IsReservedCodeByte(unsigned byte) { return byte > 255 || reserved_code_byte(byte); }

unsigned EntityCodeByte(int k)
{
    return k >= 0 && k < EntityCodeCapacity ? kEntityCodes.byte_of_entity[k] : 0;
}

int EntityNumberOfCodeByte(unsigned byte) { return byte < 256 ? kEntityCodes.entity_of_byte[byte] : -1; }

int EntityNumberOfCode(std::uint32_t code)
{
    if (code <= EscapeCodeOffset || code > EscapeCodeOffset + 255)
        return -1;
    return EntityNumberOfCodeByte(code - EscapeCodeOffset);
}

std::uint32_t EntityCode(int k)
{
    unsigned b = EntityCodeByte(k);
    return b ? b + EscapeCodeOffset : 0;
}

std::uint32_t BaseLetterOf(std::uint32_t code)
{
    if (code < 128 || code > 255)
        return code;
    if (code == 156)
        return 'o';
    unsigned letter = AccentTable[code - 128];
    if (letter == 0)
        return code;
    return (code & 32 ? 'a' : 'A') + letter - 1;
}

// Windows-1252 has case pairs outside the block 192 to 254: S caron 138/154,
// OE 140/156, Z caron 142/158, Y diaeresis 159/255. Thorn (222/254) pairs
// like the other letters of that block.
int ToLowerOwn(int code)
{
    if (code < 0)
        return code;
    if (code < 128)
        return code >= 'A' && code <= 'Z' ? code + 32 : code;
    switch (code) {
        case 138: return 154;
        case 140: return 156;
        case 142: return 158;
        case 159: return 255;
        default: break;
    }
    if (code >= 192 && code <= 222 && code != 215)
        return code + 32;
    if (code >= 256) {
        int k = EntityNumberOfCode(static_cast<std::uint32_t>(code));
        int place = place_in_range(k, ExtendedUpperFirst, upper_range_size());
        if (place >= 0 && lower_range_size() > 0) {
            std::uint32_t lower = EntityCode(ExtendedLowerFirst - 256 + place);
            if (lower)
                return static_cast<int>(lower);
        }
    }
    return code;
}

int ToUpperOwn(int code)
{
    if (code < 0)
        return code;
    if (code < 128)
        return code >= 'a' && code <= 'z' ? code - 32 : code;
    switch (code) {
        case 154: return 138;
        case 156: return 140;
        case 158: return 142;
        case 255: return 159;
        default: break;
    }
    if (code >= 224 && code <= 254 && code != 247)
        return code - 32;
    if (code >= 256) {
        int k = EntityNumberOfCode(static_cast<std::uint32_t>(code));
        int place = place_in_range(k, ExtendedLowerFirst, lower_range_size());
        if (place >= 0) {
            std::uint32_t upper = EntityCode(ExtendedUpperFirst - 256 + place);
            if (upper)
                return static_cast<int>(upper);
        }
    }
    return code;
}

bool IsLetterOwn(int code)
{
    if (code < 0)
        return false;
    if (code < 128)
        return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (code >= 192 && code <= 255)
        return true;
    switch (code) {
        case 138:
        case 140:
        case 142:
        case 154:
        case 156:
        case 158:
        case 159: return true;
        default: break;
    }
    if (code < 256)
        return false;
    int k = EntityNumberOfCode(static_cast<std::uint32_t>(code));
    return place_in_range(k, ExtendedUpperFirst, upper_range_size()) >= 0 ||
           place_in_range(k, ExtendedLowerFirst, lower_range_size()) >= 0;
}

char* DeleteCharOwn(char* text, char byte)
{
    if (!text)
        return text;
    auto* read = reinterpret_cast<unsigned char*>(text);
    auto* write = read;
    while (*read) {
        int length;
        CodeAt(read, &length);
        if (length == 1 && *read == static_cast<unsigned char>(byte)) {
            ++read;
            continue;
        }
        for (int i = 0; i < length; ++i)
            *write++ = *read++;
    }
    *write = 0;
    return text;
}

int DisplayLengthOwn(const char* text, int* code_count)
{
    int shown = 0;
    int codes = 0;
    if (text) {
        auto* p = reinterpret_cast<const unsigned char*>(text);
        while (*p) {
            int length;
            CodeAt(p, &length);
            bool marked_ligature =
                length == 1 && IsLigatureByte(*p) && p[1] == EscapeByte && p[2] == LigatureMarkByte;
            if (!marked_ligature)
                ++shown;
            ++codes;
            p += length;
        }
    }
    if (code_count)
        *code_count = codes;
    return shown;
}
