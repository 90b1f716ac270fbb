// name_index.cpp: the hashed, sorted-bucket name indexes and the hashes and
// comparators of term names and text names.
#include "core/name_index.h"

#include "core/pool.h"
#include "core/ptrlist.h"

#include <cstring>

// Keeps pointers to named records in hashed buckets, each a list sorted by the index's comparator,
// so a lookup searches one bucket only. Create makes an empty table, Insert adds a record unless
// an equal one is there, and Find returns the stored pointer. The hash and comparator must agree:
// names that compare equal have to hash alike, or duplicates and lookups miss each other in
// different buckets.
void* NameIndex::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void NameIndex::operator delete(void* block) noexcept { FreeBlock(block); }

NameIndex* NameIndex::Create(int bucketCount, NameHash hash, ListComparator comparator)
{
    auto* index = new NameIndex;
    if (!index)
        return nullptr;
    std::size_t bytes = static_cast<std::size_t>(bucketCount) * sizeof(DLLIST*);
    index->buckets = static_cast<DLLIST**>(PoolAlloc(bytes));
    if (!index->buckets) {
        delete index;
        return nullptr;
    }
    std::memset(index->buckets, 0, bytes);
    index->bucketCount = bucketCount;
    index->hash = hash;
    index->comparator = comparator;
    return index;
}

namespace {

// Returns a reference so that Insert can store a newly made list in the table itself. The bucket
// count must not be zero, as it is the divisor.
DLLIST*& bucket_of(NameIndex* index, const void* key)
{
    return index->buckets[index->hash(key) % static_cast<unsigned>(index->bucketCount)];
}

} // namespace

int NameIndex::Insert(NameIndex* index, void* record)
{
    if (!index || !index->buckets || !record)
        return 0;
    DLLIST*& bucket = bucket_of(index, record);
    if (!bucket) {
        bucket = new PTRLIST;
        if (!bucket)
            return 0;
    }
    int position = 0;
    // The list's elements are pointers, so the comparator gets the address of the record pointer,
    // while the hash gets the record itself.
    DLLIST* block = DLLIST::SearchSorted(bucket, &record, index->comparator, position);
    if (position < block->count && index->comparator(block->Element(position), &record) == 0)
        return 0;
    DLLIST::InsertAt(block, &record, position);
    return 1;
}

// The key goes unchanged to both hash and comparator, so both must accept its form: text needs
// HashName with CompareTermNameWithKey, where Insert needs HashTermName with CompareTermNames.
// Both hashes give the same bucket for a name.
void* NameIndex::Find(NameIndex* index, const void* key)
{
    if (!index || !index->buckets || !key)
        return nullptr;
    DLLIST* bucket = bucket_of(index, key);
    if (!bucket)
        return nullptr;
    int position = 0;
    DLLIST* block = DLLIST::SearchSorted(bucket, key, index->comparator, position);
    // The position can equal the count when the key sorts after the block's last element, so it is
    // checked before the element is read.
    if (position < block->count && index->comparator(block->Element(position), key) == 0)
        return PointerAt(block, position);
    return nullptr;
}

void NameIndex::Clear(NameIndex* index)
{
    if (!index || !index->buckets)
        return;
    for (int i = 0; i < index->bucketCount; ++i)
        DLLIST::DeleteList(index->buckets[i]);
    FreeBlock(index->buckets);
    // With the table null, a later Insert or Find returns at its first test, and Delete can call
    // Clear again.
    index->buckets = nullptr;
}

void NameIndex::Delete(NameIndex* index)
{
    if (!index)
        return;
    Clear(index);
    delete index;
}

// ---- hashes and comparators ----

namespace {

const char* name_of(const void* recordAddress)
{
    const NamedRecord* record;
    std::memcpy(&record, recordAddress, sizeof record);
    return record->identifier;
}

int Sign(int value) { return (value > 0) - (value < 0); }

} // namespace

unsigned HashName(const void* key)
{
    std::uint32_t h = 0;
    // Order counts: "AB" gives 0 * 11 + 1 = 1, "BA" gives 1 * 11 + 0 = 11. Bytes from 128 up count
    // as negative and wrap modulo 2^32; the mask then leaves 0 to 63.
    for (auto* p = static_cast<const unsigned char*>(key); *p; ++p)
        h = h * 11u + static_cast<std::uint32_t>(static_cast<std::int8_t>(*p) - 65);
    return h & 63u;
}

unsigned HashTermName(const void* record)
{
    return HashName(static_cast<const NamedRecord*>(record)->identifier);
}

int CompareTermNames(const void* recordAddress, const void* otherRecordAddress)
{
    return Sign(std::strcmp(name_of(recordAddress), name_of(otherRecordAddress)));
}

int CompareTermNameWithKey(const void* recordAddress, const void* text)
{
    return Sign(std::strcmp(name_of(recordAddress), static_cast<const char*>(text)));
}

unsigned HashSectionEntryName(const void* record)
{
    return HashSectionName(static_cast<const NamedRecord*>(record)->identifier);
}

int CompareSectionEntries(const void* recordAddress, const void* otherRecordAddress)
{
    return CompareSectionNames(name_of(recordAddress), name_of(otherRecordAddress), 999);
}

int CompareSectionEntryWithKey(const void* recordAddress, const void* text)
{
    return CompareSectionNames(name_of(recordAddress), static_cast<const char*>(text), 999);
}
