// code_set.cpp: 512-bit code sets in pool blocks.
#include "query/code_set.h"

#include "core/charset.h"
#include "core/letter_classes.h"
#include "core/pool.h"

#include <cstring>

namespace {

bool raw_bit(const CodeSet* set, CharCode code)
{
    return code / 8 < set->byteCount && (set->bytes[code / 8] >> (code % 8) & 1);
}

void add_codes(CodeSet* set, const CharCode* codes)
{
    for (const CharCode* c = codes; c && *c; ++c)
        CodeSetPut(set, *c, true);
}

}

CodeSet* NewCodeSet(bool all, int bits)
{
    auto byte_count = static_cast<std::uint32_t>((bits + 7) / 8);
    auto* set = static_cast<CodeSet*>(PoolAlloc(sizeof(CodeSet)));
    if (!set)
        return nullptr;
    set->flags = 0;
    set->byteCount = byte_count;
    set->bytes = static_cast<std::uint8_t*>(PoolAlloc(byte_count));
    if (!set->bytes) {
        FreeBlock(set);
        return nullptr;
    }
    std::memset(set->bytes, all ? 0xFF : 0, byte_count);
    return set;
}

CodeSet* CopyCodeSet(const CodeSet* set)
{
    if (!set)
        return nullptr;
    CodeSet* copy = NewCodeSet(false, static_cast<int>(set->byteCount * 8));
    if (!copy)
        return nullptr;
    copy->flags = set->flags;
    std::memcpy(copy->bytes, set->bytes, set->byteCount);
    return copy;
}

void FreeCodeSet(CodeSet* set)
{
    if (!set)
        return;
    FreeBlock(set->bytes);
    FreeBlock(set);
}

bool CodeSetHas(const CodeSet* set, CharCode code)
{
    return raw_bit(set, code) != CodeSetIsComplemented(set);
}

void CodeSetPut(CodeSet* set, CharCode code, bool on)
{
    if (code / 8 >= set->byteCount)
        return;
    auto mask = static_cast<std::uint8_t>(1u << (code % 8));
    if (on)
        set->bytes[code / 8] |= mask;
    else
        set->bytes[code / 8] &= static_cast<std::uint8_t>(~mask);
}

bool CodeSetIsComplemented(const CodeSet* set) { return set->flags & CodeSetComplemented; }

bool CodeSetsEqual(const CodeSet* a, const CodeSet* b)
{
    if (!a || !b)
        return false;
    return (a->flags & CodeSetComplemented) == (b->flags & CodeSetComplemented) && a->byteCount == b->byteCount &&
           std::memcmp(a->bytes, b->bytes, a->byteCount) == 0;
}

bool CodeSetsIntersect(const CodeSet* a, const CodeSet* b)
{
    std::uint8_t flip_a = CodeSetIsComplemented(a) ? 0xFF : 0;
    std::uint8_t flip_b = CodeSetIsComplemented(b) ? 0xFF : 0;
    std::uint32_t n = a->byteCount < b->byteCount ? a->byteCount : b->byteCount;
    for (std::uint32_t i = 0; i < n; ++i) {
        if ((a->bytes[i] ^ flip_a) & (b->bytes[i] ^ flip_b))
            return true;
    }
    return false;
}

bool CodeSetBytesEmpty(const CodeSet* set)
{
    for (std::uint32_t i = 0; i < set->byteCount; ++i) {
        if (set->bytes[i])
            return false;
    }
    return true;
}

int CodeSetSingleMember(const CodeSet* set)
{
    int found = -2;
    for (std::uint32_t i = 0; i < set->byteCount; ++i) {
        std::uint8_t byte = set->bytes[i];
        if (!byte)
            continue;
        if (found != -2 || (byte & (byte - 1)))
            return -1;
        found = static_cast<int>(i * 8) + __builtin_ctz(byte);
    }
    return found;
}

void CodeSetClearFoldedLetters(CodeSet* set)
{
    for (CharCode c = 'A'; c <= 'Z'; ++c)
        CodeSetPut(set, c, false);
    for (int i = 0; i < LetterClasses.count; ++i) {
        for (const CharCode* c = LetterClasses.codes[i]; c && *c; ++c)
            CodeSetPut(set, *c, false);
    }
    CodeSetPut(set, LigatureMarkCode, false);
}

void CodeSetAddLetterCodes(CodeSet* set, CharCode code)
{
    CharCode* codes = GetLetterMatchSet(code);
    add_codes(set, codes);
    FreeBlock(codes);
}

void CodeSetCloseOverLetterFolding(CodeSet* set)
{
    for (CharCode code = 32; code <= 255; ++code) {
        CharCode* codes = GetLetterMatchSet(code);
        int count = CodeStringLength(codes);
        bool shares = false;
        for (int i = 0; i < count && !shares; ++i)
            shares = raw_bit(set, codes[i]);
        if (count >= 2 && shares)
            add_codes(set, codes);
        FreeBlock(codes);
    }
}
