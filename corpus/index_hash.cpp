// index_hash.cpp: the key hashes of the corpus index and the letter keys.
#include "corpus/index_hash.h"

#include "core/charset_entities.h"
#include "core/scratch.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/pattern_chars.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <cstring>

// Turns index keys into a bucket and a slot, and makes and recognises letter keys. The text hashes
// fold a key into a 16-bit accumulator that may wrap, then take the remainder as bucket and the
// reduced quotient as slot; HashWordCodes packs letter values directly instead. A null key goes to
// bucket 0, slot 0. Multipliers and skip rules fix where stored keys lie, so changing one makes
// existing indexes unreadable by key. The flag below is shared state that MakeLetterKeyText reads
// at each call.
bool LetterKeyAtEnd = false;

namespace {

// The letter value of an ASCII letter, 0 for anything else.
std::uint32_t ascii_letter_value(int byte)
{
    if (byte >= 'a' && byte <= 'z')
        return static_cast<std::uint32_t>(byte - 'a' + 1);
    if (byte >= 'A' && byte <= 'Z')
        return static_cast<std::uint32_t>(byte - 'A' + 1);
    return 0;
}

// Both cases hash alike; a non-letter adds 0 but still multiplies, so it shifts the letters before
// it. For "cab" h runs 3, 34, 376, giving bucket 25 and slot 13.
std::uint32_t letter_hash(const char* text, std::uint32_t& bucket)
{
    std::uint16_t h = 0;
    for (const char* p = text; p && *p; ++p)
        h = static_cast<std::uint16_t>(h * 11u + ascii_letter_value(*p));
    bucket = h % LetterKeyBuckets;
    return (h / LetterKeyBuckets) % LetterKeySlots;
}

} // namespace

std::uint32_t IndexLetterValue(std::uint32_t code) { return LetterIndexOf(code); }

std::uint32_t HashLetterKey(const void* key, std::uint32_t& bucket)
{
    return letter_hash(static_cast<const char*>(key), bucket);
}

std::uint32_t HashWordKey(const void* key, std::uint32_t& bucket)
{
    const auto* text = static_cast<const char*>(key);
    if (!text) {
        bucket = 0;
        return 0;
    }
    // The resolved copy is cut at 255 characters; the hash only reads letters,
    // and a longer word is hashed from its first 255 all the same on both sides.
    return letter_hash(ResolveAccentEntities(text, nullptr), bucket);
}

// The slot is a two-digit number in base 27, at most 27 * 26 + 26 = 728, so it needs no reduction.
// "cab" gives bucket 3 and slot 27 * 1 + 2 = 29.
std::uint32_t HashWordCodes(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t& bucket)
{
    bucket = IndexLetterValue(c0);
    std::uint32_t slot = LetterKeyBuckets * IndexLetterValue(c1);
    // A zero second code means the word has ended, so the third is not looked at.
    if (c1 != 0)
        slot += IndexLetterValue(c2);
    return slot;
}

std::uint32_t HashNodeWordKey(const void* key, std::uint32_t& bucket)
{
    bucket = 0;
    const auto* node = static_cast<const TreeNode*>(key);
    if (!node || !node->word || !node->word->pattern)
        return 0;
    const ABSTREE* p = node->word->pattern;
    // Follows the single chain down to the leaf; a node with several children has no one pattern
    // to hash.
    while (p->firstChild) {
        if (p->childCount >= 2)
            return 0;
        p = p->firstChild;
    }
    const PatternSegment* segment = static_cast<const WILD_PROP*>(p)->pattern;
    if (!segment)
        return 0;
    CharCode codes[3] = {0, 0, 0};
    // Only a leading literal gives codes: a pattern that begins with a
    // wildcard part has no fixed first letters.
    if (segment->count == 0)
        for (int i = 0; i < 3 && i < segment->literalLength; ++i)
            codes[i] = segment->literal[i];
    return HashWordCodes(codes[0], codes[1], codes[2], bucket);
}

std::uint32_t HashCodeKey(const void* key, std::uint32_t& bucket)
{
    bucket = 0;
    const auto* text = static_cast<const unsigned char*>(key);
    if (!text)
        return 0;
    std::uint16_t h = 0;
    for (int i = 0; text[i]; ++i) {
        // The third byte and each "!" are left out without multiplying, so "AB1" and "AB2" both
        // give h = 911, bucket 10, slot 53.
        if (i == 2 || text[i] == '!')
            continue;
        h = static_cast<std::uint16_t>(h * 13u + text[i]);
    }
    bucket = h % CodeKeyBuckets;
    return (h / CodeKeyBuckets) % CodeKeySlots;
}

std::uint32_t HashTextKey(const void* key, std::uint32_t& bucket)
{
    bucket = 0;
    const auto* text = static_cast<const signed char*>(key);
    if (!text)
        return 0;
    std::uint16_t h = 0;
    // Bytes are signed here: control bytes and those above 127 add 0 but still multiply, while "<"
    // (60) adds 30.
    for (; *text; ++text)
        h = static_cast<std::uint16_t>(h * 13u + (*text > 31 ? *text - 30 : 0));
    bucket = h % CodeKeyBuckets;
    return (h / CodeKeyBuckets) % CodeKeySlots;
}

std::uint32_t HashNumberKey(const void* key, std::uint32_t& bucket)
{
    bucket = 0;
    const auto* p = static_cast<const unsigned char*>(key);
    if (!p)
        return 0;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    std::uint16_t n = 0;
    while (*p >= '0' && *p <= '9')
        n = static_cast<std::uint16_t>(n * 10u + (*p++ - '0'));
    // Negation wraps in 16 bits: "-5" becomes 65531, which gives bucket 1 and slot 6.
    if (negative)
        n = static_cast<std::uint16_t>(0u - n);
    std::uint16_t h = n;
    // Only two bytes after the digits count. "12ab" gives 97 * 11 + 12 = 1079, then 1079 * 12 + 98
    // = 13046.
    if (*p) {
        h = static_cast<std::uint16_t>(p[0] * 11u + n);
        if (p[1])
            h = static_cast<std::uint16_t>(h * 12u + p[1]);
    }
    // The value is a signed 16-bit number; a negative one would give a
    // negative bucket, so it is taken as its unsigned 16 bits instead (the
    // non-negative values hash as they always did).
    bucket = h % NumberKeyBuckets;
    return (h / NumberKeyBuckets) % NumberKeySlots;
}

std::uint32_t HashDittoKey(const void* key, std::uint32_t& bucket)
{
    bucket = 0;
    const auto* text = static_cast<const char*>(key);
    if (!text || !text[0] || !text[1])
        return 0;
    // The first two bytes are skipped unread, so a lookup key with two blanks there hashes like a
    // stored key with a label code.
    const char* p = text + 2;
    while (*p && *p != ' ' && *p != '!')
        ++p;
    if (*p != '!')
        return 0;
    std::uint16_t h = 0;
    int blanks = 0;
    for (++p; *p; ++p) {
        // Stops at the second blank, so only the first two words count: "as if" and "as if to"
        // share a slot. The first blank adds 0 but still multiplies.
        if (*p == ' ' && ++blanks == 2)
            break;
        h = static_cast<std::uint16_t>(h * 3u + ascii_letter_value(*p));
    }
    bucket = h % NumberKeyBuckets;
    return (h / NumberKeyBuckets) % NumberKeySlots;
}

char* MakeLetterKeyText(std::uint32_t code)
{
    char* out = ScratchText;
    if (LetterKeyAtEnd)
        *out++ = '*';
    const std::uint32_t letter = IndexLetterValue(code);
    // Value 0 makes the next character "@" (64), so a non-letter gives "^@" where "c" gives "C".
    if (letter == 0)
        *out++ = '^';
    *out++ = static_cast<char>(64 + letter);
    if (!LetterKeyAtEnd)
        *out++ = '*';
    *out = '\0';
    return ScratchText;
}

bool IsWildcardKey(const char* key, bool& isLetterKey)
{
    isLetterKey = false;
    if (!key || !FindWildcardChar(key))
        return false;
    const std::size_t n = std::strlen(key);
    // A wildcard was found, so the key is not empty and n - 1 is a valid index. "a*" is a letter
    // key; "ab*" and "*A" are wildcard keys only.
    if (key[n - 1] == '*') {
        if (std::strcmp(key, "^@*") == 0)
            isLetterKey = true;
        else if (n == 2 && ascii_letter_value(key[0]) != 0)
            isLetterKey = true;
    }
    return true;
}
