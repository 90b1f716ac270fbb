// sort_keys.h: the orders in which index entries and packed index keys are
// sorted.
//
// The key order list says which parts of a packed key decide, in turn: an
// entry e of 128 or more is byte position e - 128 of the key; an entry below
// 128 is pseudo-feature v = e - (128 - K), whose value is bit v of the
// combination code held (plus one) in byte 2 of the key. K (the number of
// pseudo-features) and M (the most class slots of any category) come from the
// loaded grammar through the hook of core/services.h; the list has room for
// K + 3 + M entries.
#pragma once

#include "core/services.h"

#include <cstddef>
#include <cstdint>

// The ordering rules of the index-entry comparators (their qsort wrappers
// live beside the index entries): larger sum of the totals of posting lists 0
// and 1 first, then the larger total of list 0; and a larger count first.
int CompareTotalsDescending(std::uint64_t a_total0, std::uint64_t a_total1, std::uint64_t b_total0,
                            std::uint64_t b_total1);
int CompareCountsDescending(std::uint64_t a_count, std::uint64_t b_count);

// K and M come through the key-order hook of core/services.h.

// The key order list: entries, how many are used, and the room in it.
extern std::uint32_t* KeyOrderList;
extern std::size_t KeyOrderLength;
extern std::size_t KeyOrderCapacity;

// Makes the list on first use (and again when a newer grammar needs more
// room) and empties it.
void ResetKeyOrder();
// Appends the entries first to first + n - 1 in order, leaving out those
// already in the list or in the zero-terminated exclusion list (may be null),
// and any that no longer fit.
void BuildKeyOrder(std::uint32_t first, std::uint32_t n, const std::uint32_t* exclusions);
// Compares two packed, zero-terminated keys by the list: bytes as signed
// values (a's minus b's), pseudo-features by their bit (the key that has it
// sorts later). A position beyond either key's terminator is passed over.
// Keys equal by the list are ordered by their addresses, so that no two
// different keys compare equal.
int CompareByKeyOrder(const char* a, const char* b);
// qsort comparator over an array of record pointers whose packed keys begin
// 4 bytes into each record.
int CompareByKeyOrderSkip4(const void* a, const void* b);

// Frees the list (at shut-down and between tests).
void FreeKeyOrder();
