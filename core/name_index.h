// name_index.h: NameIndex, hashed lookup of records by name: a fixed number of
// buckets, each a pointer list kept in the order of the index's comparator and
// searched by binary search. The index does not own its records.
//
// An index is built with a hash and comparator that take two records and is
// then switched to a pair that takes a record and a plain text; both pairs
// hash and order names the same way. The comparator gets the address of a
// stored pointer and the key: for insertion the address of the record pointer,
// for lookups the key as given (a text).
#pragma once

#include "core/dllist.h"
#include "core/section_names.h"

#include <cstddef>
#include <cstdint>

// Hash of a key (a record or a text) to a bucket number.
using NameHash = unsigned (*)(const void* key);

// The part of a record that the name indexes read: its name, the first field
// after the record's table of operations (grammar terms and alias terms derive
// from it). Indexes store pointers to this part.
struct NamedRecord {
    char identifier[16]; // at most 14 characters, terminated
};

struct NameIndex {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // A new index with empty buckets (64 for names; the tree cache uses 113).
    static NameIndex* Create(int bucketCount, NameHash hash, ListComparator comparator);
    // 1 when the record went in; 0 when an equal one is there (nothing added).
    static int Insert(NameIndex* index, void* record);
    // The stored record equal to the key, or nullptr.
    static void* Find(NameIndex* index, const void* key);
    // Frees every bucket list and the bucket array.
    static void Clear(NameIndex* index);
    static void Delete(NameIndex* index);

    DLLIST** buckets = nullptr; // bucketCount list heads, nullptr for an empty bucket
    std::int32_t bucketCount = 0;
    NameHash hash = nullptr;
    ListComparator comparator = nullptr;
};

// h = h × 11 + c − 65 over the bytes taken as signed values, in unsigned 32-bit
// arithmetic; the result is h & 63 (so "A" gives 0, "B" 1, "" 0).
unsigned HashName(const void* text);
unsigned HashTermName(const void* record);
// Byte-wise order of the names (strcmp's), −1, 0 or 1.
int CompareTermNames(const void* recordAddress, const void* otherRecordAddress);
int CompareTermNameWithKey(const void* recordAddress, const void* text);
unsigned HashSectionEntryName(const void* record);
int CompareSectionEntries(const void* recordAddress, const void* otherRecordAddress);
int CompareSectionEntryWithKey(const void* recordAddress, const void* text);

// An index over a list of terms (each a NamedRecord with a `next` link to the
// following term), built by exact name and then switched to lookups by text.
template <class Term>
NameIndex* BuildTermNameIndex(Term* first)
{
    NameIndex* index = NameIndex::Create(64, HashTermName, CompareTermNames);
    if (!index)
        return nullptr;
    for (Term* term = first; term; term = term->next)
        NameIndex::Insert(index, static_cast<NamedRecord*>(term));
    index->hash = HashName;
    index->comparator = CompareTermNameWithKey;
    return index;
}

// The same over the alias terms of the texts, by text-name comparison.
template <class Term>
NameIndex* BuildMappingNameIndex(Term* first)
{
    NameIndex* index = NameIndex::Create(64, HashSectionEntryName, CompareSectionEntries);
    if (!index)
        return nullptr;
    for (Term* term = first; term; term = term->next)
        NameIndex::Insert(index, static_cast<NamedRecord*>(term));
    index->hash = HashSectionName;
    index->comparator = CompareSectionEntryWithKey;
    return index;
}

// The term of a term index with that name, or nullptr.
template <class Term>
Term* FindTerm(NameIndex* index, const char* name)
{
    return static_cast<Term*>(static_cast<NamedRecord*>(NameIndex::Find(index, name)));
}
