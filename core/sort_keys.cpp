// sort_keys.cpp: the entry comparators' rules and the key order list.
#include "core/sort_keys.h"

#include "core/pool.h"

#include <cstring>
#include <functional>

// Orders index entries by their totals or counts, and packed keys by a list of key parts set at
// run time. ResetKeyOrder sizes and empties that list from the hook's figures, BuildKeyOrder
// appends to it, and CompareByKeyOrder walks it from the front until an entry tells the two keys
// apart. The list and g_pseudo_features are shared globals, so they must not change during a sort.
// Set the hook before ResetKeyOrder, which is where its figures are read.
std::uint32_t* KeyOrderList = nullptr;
std::size_t KeyOrderLength = 0;
std::size_t KeyOrderCapacity = 0;

namespace {

KeyOrderGrammarHook g_grammar_hook = nullptr;
// K as it was when the list was last reset; the entries below 128 use it.
int g_pseudo_features = 0;

KeyOrderGrammar grammar_figures()
{
    KeyOrderGrammar figures = g_grammar_hook ? g_grammar_hook() : KeyOrderGrammar{0, 0};
    // ResetKeyOrder casts both figures to size_t, where a negative one would become a huge size.
    if (figures.pseudoFeatureCount < 0)
        figures.pseudoFeatureCount = 0;
    if (figures.maxSlotCount < 0)
        figures.maxSlotCount = 0;
    return figures;
}

bool listed(const std::uint32_t* list, std::size_t count, std::uint32_t entry)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (list[i] == entry)
            return true;
    }
    return false;
}

bool excluded(const std::uint32_t* exclusions, std::uint32_t entry)
{
    // A null list excludes nothing, and since 0 ends the list, entry 0 cannot be excluded.
    for (const std::uint32_t* p = exclusions; p && *p; ++p) {
        if (*p == entry)
            return true;
    }
    return false;
}

} // namespace

int CompareTotalsDescending(std::uint64_t a_total0, std::uint64_t a_total1, std::uint64_t b_total0,
                            std::uint64_t b_total1)
{
    std::uint64_t a_sum = a_total0 + a_total1;
    std::uint64_t b_sum = b_total0 + b_total1;
    // Totals (3, 4) and (5, 2) both sum to 7, so list 0 decides: 3 < 5 gives 1 and the second
    // entry sorts first.
    if (a_sum != b_sum)
        return a_sum > b_sum ? -1 : 1;
    if (a_total0 != b_total0)
        return a_total0 > b_total0 ? -1 : 1;
    return 0;
}

int CompareCountsDescending(std::uint64_t a_count, std::uint64_t b_count)
{
    return a_count == b_count ? 0 : (a_count > b_count ? -1 : 1);
}

KeyOrderGrammarHook SetKeyOrderGrammarHook(KeyOrderGrammarHook hook)
{
    KeyOrderGrammarHook old = g_grammar_hook;
    g_grammar_hook = hook;
    return old;
}

void ResetKeyOrder()
{
    KeyOrderGrammar figures = grammar_figures();
    std::size_t needed = static_cast<std::size_t>(figures.pseudoFeatureCount) + 3 +
                         static_cast<std::size_t>(figures.maxSlotCount);
    // The old list is freed only once the new one exists; if the allocation fails, the old list
    // and its capacity stay in use and BuildKeyOrder stops at that smaller room.
    if (!KeyOrderList || KeyOrderCapacity < needed) {
        auto* list = static_cast<std::uint32_t*>(PoolAlloc(needed * sizeof(std::uint32_t)));
        if (list) {
            FreeBlock(KeyOrderList);
            KeyOrderList = list;
            KeyOrderCapacity = needed;
        }
    }
    g_pseudo_features = figures.pseudoFeatureCount;
    KeyOrderLength = 0;
}

void BuildKeyOrder(std::uint32_t first, std::uint32_t n, const std::uint32_t* exclusions)
{
    if (!KeyOrderList)
        ResetKeyOrder();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t entry = first + i;
        if (listed(KeyOrderList, KeyOrderLength, entry) || excluded(exclusions, entry))
            continue;
        if (KeyOrderLength >= KeyOrderCapacity)
            return;
        KeyOrderList[KeyOrderLength++] = entry;
    }
}

int CompareByKeyOrder(const char* a, const char* b)
{
    std::size_t a_length = std::strlen(a);
    std::size_t b_length = std::strlen(b);
    for (std::size_t i = 0; i < KeyOrderLength; ++i) {
        std::uint32_t entry = KeyOrderList[i];
        if (entry >= 128) {
            std::size_t position = entry - 128;
            // A position equal to the length is allowed and reads the terminator as 0, so "ab"
            // against "abc" is decided at entry 130 (position 2) as 0 - 'c', and "ab" sorts first.
            if (position > a_length || position > b_length)
                continue;
            // Bytes compare as signed values on every machine.
            int difference = static_cast<std::int8_t>(a[position]) - static_cast<std::int8_t>(b[position]);
            if (difference != 0)
                return difference;
        } else {
            // With K = 4, entries 124 to 127 give bits 0 to 3; entries outside bits 0 to 7 decide
            // nothing.
            int bit = static_cast<int>(entry) - (128 - g_pseudo_features);
            if (bit < 0 || bit > 7)
                continue;
            auto code = [](const char* key, std::size_t length) {
                // A stored 6 gives code 5, bits 0 and 2. A missing byte 2 counts as 0 and wraps to
                // 255, so every bit reads as set.
                unsigned char stored = length >= 2 ? static_cast<unsigned char>(key[2]) : 0;
                return static_cast<unsigned char>(stored - 1);
            };
            unsigned char a_code = code(a, a_length);
            unsigned char b_code = code(b, b_length);
            if (((a_code ^ b_code) >> bit) & 1)
                return ((a_code >> bit) & 1) ? 1 : -1;
        }
    }
    if (a == b)
        return 0;
    // std::less gives a total order even for pointers into unrelated blocks, which the built-in <
    // does not promise.
    return std::less<const char*>()(a, b) ? -1 : 1;
}

int CompareByKeyOrderSkip4(const void* a, const void* b)
{
    // qsort passes pointers to the array's elements, so one dereference is needed to reach each
    // record.
    const char* record_a = *static_cast<const char* const*>(a);
    const char* record_b = *static_cast<const char* const*>(b);
    return CompareByKeyOrder(record_a + 4, record_b + 4);
}

void FreeKeyOrder()
{
    FreeBlock(KeyOrderList);
    KeyOrderList = nullptr;
    KeyOrderLength = 0;
    KeyOrderCapacity = 0;
}
