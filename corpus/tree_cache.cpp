// tree_cache.cpp: the tree cache's hashed index of registered trees and its
// ring of owned trees.
#include "corpus/tree_cache.h"

#include "core/pool.h"
#include "corpus/tree_cache_pending.h"
#include "corpus/tree_node.h"

#include <cstring>
#include <new>

// Finds trees by sentence position and limits how many the cache itself owns. A tree is first
// registered with AddTreeToCache and then may be handed to InsertIntoTreeCache, which relies on
// that registration to detect a second copy. Index and ring are changed together: a tree leaving
// the ring is also unregistered, and that happens before it is destroyed. The functions ending in
// AsItStands work on the cache without reading deferred trees; LookupTreeCache, TreeCacheBucket
// and RemoveFromTreeCache have them read first and then rely on the AsItStands forms.
NameIndex* TreeCache = nullptr;
TreeCacheRing* TreeRing = nullptr;

namespace {

unsigned hash_key_address(const void* key) { return HashTreeId(*static_cast<const SentencePosition*>(key)); }

// The comparator of the bucket search: an entry and a bare key.
int compare_entry_with_key(const void* entry, const void* key)
{
    // Compared rather than subtracted, since the difference of two 32-bit keys may not fit an int.
    const SentencePosition a = static_cast<const TreeCacheEntry*>(entry)->key;
    const SentencePosition b = *static_cast<const SentencePosition*>(key);
    return (a > b) - (a < b);
}

// The key's entry in the list and its index over the whole list, or none
// with the index where it would be inserted.
TreeCacheEntry* find_entry(TREE_LIST* list, SentencePosition key, int& list_index)
{
    list_index = 0;
    if (!list)
        return nullptr;
    int index = 0;
    DLLIST* block = DLLIST::SearchSorted(list, &key, compare_entry_with_key, index);
    // SearchSorted's index counts within one block, while InsertAt and RemoveAt are given an index
    // over the whole list, so the counts of the blocks before are added. With 16 entries in the
    // first block, index 3 of the second gives 19.
    for (DLLIST* b = list; b && b != block; b = b->next)
        list_index += b->count;
    list_index += index;
    // The search may stop at the place where the key would go, so the key found there still has to
    // be compared.
    if (block && index < block->count) {
        auto* entry = reinterpret_cast<TreeCacheEntry*>(block->Element(index));
        if (entry->key == key)
            return entry;
    }
    return nullptr;
}

// The stand-in of a deferred tree is not freed with the trees.
void destroy_tree(TreeNode* tree)
{
    if (tree != PendingTreeMark)
        TreeNode::DeleteTree(tree);
}

} // namespace

// ---------------------------------------------------------------------------
// TREE_LIST

TREE_LIST::TREE_LIST() : DLLIST(sizeof(TreeCacheEntry), 16) { ownsElements = 1; }

DLLIST* TREE_LIST::NewBlock() const { return new TREE_LIST; }

void TREE_LIST::FreeItem(void* element)
{
    auto* entry = static_cast<TreeCacheEntry*>(element);
    // The next pointer is read before the cell is freed. Only the cells go; the trees they point
    // to are left alone.
    for (TreeCacheCell* cell = entry->trees; cell;) {
        TreeCacheCell* next = cell->next;
        FreeBlock(cell);
        cell = next;
    }
    entry->trees = nullptr;
}

float TREE_LIST::ElementValue(const void* element)
{
    return static_cast<float>(static_cast<const TreeCacheEntry*>(element)->key);
}

// ---------------------------------------------------------------------------
// Index

unsigned HashTreeId(SentencePosition key)
{
    // The sum is taken in 64 bits so it cannot overflow. Text 5, sentence 10 gives 5 + 130 = 135,
    // bucket 22; sentence 11 gives bucket 35, so neighbouring sentences spread out.
    const std::uint64_t text = TextOfPosition(key);
    const std::uint64_t sentence = SentenceOfPosition(key);
    return static_cast<unsigned>((text + 13 * sentence) % TreeCacheBuckets);
}

int CompareTreeIds(const void* a, const void* b)
{
    const SentencePosition x = static_cast<const TreeCacheEntry*>(a)->key;
    const SentencePosition y = static_cast<const TreeCacheEntry*>(b)->key;
    return (x > y) - (x < y);
}

void CreateTreeCache()
{
    // Each part is made only when absent, so a repeated call keeps what exists and tries again for
    // a part that could not be made.
    if (!TreeCache)
        TreeCache = NameIndex::Create(TreeCacheBuckets, hash_key_address, CompareTreeIds);
    if (!TreeRing) {
        // The ring is constructed inside a pool block, which is why FreeTreeCache calls its
        // destructor and FreeBlock instead of delete.
        void* block = PoolAlloc(sizeof(TreeCacheRing));
        if (block)
            TreeRing = new (block) TreeCacheRing;
    }
}

void FreeTreeCache()
{
    // Deferred trees go with the ring unread.
    ForgetPendingTreeFiles();
    // The ring goes before the index because FreeAll unregisters its trees through the buckets of
    // TreeCache.
    if (TreeRing) {
        TreeRing->FreeAll();
        TreeRing->~TreeCacheRing();
        FreeBlock(TreeRing);
        TreeRing = nullptr;
    }
    if (TreeCache) {
        NameIndex::Clear(TreeCache);
        NameIndex::Delete(TreeCache);
        TreeCache = nullptr;
    }
}

TREE_LIST* TreeCacheBucketAsItStands(SentencePosition key)
{
    if (!TreeCache || !TreeCache->buckets)
        return nullptr;
    // The cast relies on the bucket holding a TREE_LIST, which is what AddTreeToCache puts there.
    return static_cast<TREE_LIST*>(TreeCache->buckets[HashTreeId(key)]);
}

TreeCacheEntry* LookupTreeCacheAsItStands(SentencePosition key)
{
    int index = 0;
    return find_entry(TreeCacheBucketAsItStands(key), key, index);
}

TREE_LIST* TreeCacheBucket(SentencePosition key)
{
    // The caller may read any entry of the bucket.
    ReadPendingTreesOfBucket(HashTreeId(key));
    // Fetched only after the reading, since a deferred tree that fails to read takes its entry out
    // of the bucket.
    return TreeCacheBucketAsItStands(key);
}

TreeCacheEntry* LookupTreeCache(SentencePosition key)
{
    TreeCacheEntry* entry = LookupTreeCacheAsItStands(key);
    if (entry && EntryHoldsPendingTree(entry)) {
        ReadPendingTreesOfKey(key);
        // The first pointer must not be used after the reading, which can remove the entry; the
        // result may then be none although the first lookup found one.
        entry = LookupTreeCacheAsItStands(key);
    }
    return entry;
}

void AddTreeToCache(TreeNode* tree, SentencePosition key)
{
    if (!TreeCache || !TreeCache->buckets || !tree)
        return;
    // A reference to the bucket's slot, so that a new list is stored in the index itself.
    DLLIST*& bucket = TreeCache->buckets[HashTreeId(key)];
    if (!bucket) {
        bucket = new TREE_LIST;
        if (!bucket)
            return;
    }
    AddTreeToBucket(static_cast<TREE_LIST*>(bucket), tree, key);
}

// Does not check whether the tree is already in the chain: registering it twice makes two cells.
// The answer 0 also covers a missing list and a failed allocation, so it does not prove that the
// tree was registered.
int AddTreeToBucket(TREE_LIST* list, TreeNode* tree, SentencePosition key)
{
    if (!list)
        return 0;
    auto* cell = static_cast<TreeCacheCell*>(PoolAlloc(sizeof(TreeCacheCell)));
    if (!cell)
        return 0;
    cell->tree = tree;
    cell->next = nullptr;
    int index = 0;
    if (TreeCacheEntry* entry = find_entry(list, key, index)) {
        cell->next = entry->trees;
        entry->trees = cell;
        return 1;
    }
    // The index from find_entry is the insertion place that keeps the keys ascending. If the
    // insertion fails, no entry holds the cell, so it is freed here.
    const TreeCacheEntry entry{cell, key, 0};
    if (!DLLIST::InsertAt(list, &entry, index))
        FreeBlock(cell);
    return 0;
}

int RemoveTreeFromBucket(TREE_LIST* list, TreeNode* tree, SentencePosition key, bool clear)
{
    int index = 0;
    TreeCacheEntry* entry = find_entry(list, key, index);
    if (!entry)
        return 0;
    // Happens before the tree is searched for, so the flag is cleared even when the tree turns out
    // not to be in the chain.
    if (clear)
        entry->inRing = 0;
    // Walks the links rather than the cells, so removing the first cell needs no special case.
    TreeCacheCell** link = &entry->trees;
    while (*link && (*link)->tree != tree)
        link = &(*link)->next;
    if (!*link)
        return 0;
    TreeCacheCell* cell = *link;
    *link = cell->next;
    FreeBlock(cell);
    if (entry->trees)
        return 0;
    // The chain is empty by now, so the entry leaves with no cells to free.
    TreeCacheEntry removed{};
    DLLIST::RemoveAt(list, index, &removed);
    return 1;
}

// Ownership passes with the call whatever the answer: after 0 the tree has been destroyed and the
// caller must not touch it.
int InsertIntoTreeCache(TreeNode* tree, SentencePosition key)
{
    if (!tree)
        return 0;
    if (!TreeCache || !TreeRing) {
        destroy_tree(tree);
        return 0;
    }
    if (TreeCacheEntry* entry = LookupTreeCacheAsItStands(key)) {
        // The tree's own registration is one cell, so a second cell means another copy. A deferred
        // tree's mark counts as a copy too.
        if (entry->trees && entry->trees->next) {
            // The flag is kept, because the copy that stays may be the one the ring owns.
            RemoveTreeFromBucket(TreeCacheBucketAsItStands(key), tree, key, false);
            destroy_tree(tree);
            return 0;
        }
    }
    TreeCacheRing& ring = *TreeRing;
    // Checked after the refusal above, so a refused copy pushes nothing out. With a full ring and
    // head 31, the head wraps to 0 and the count drops to 31; the new tree then takes slot (0 +
    // 31) & 31 = 31, the one just emptied. The mask arithmetic needs a capacity that is a power of
    // two.
    if (ring.count == ring.capacity) {
        TreeNode* evicted = ring.trees[ring.head];
        const SentencePosition evicted_key = ring.keys[ring.head];
        ring.trees[ring.head] = nullptr;
        ring.keys[ring.head] = 0;
        --ring.count;
        ring.head = (ring.head + 1) & ring.mask;
        RemoveTreeFromBucket(TreeCacheBucketAsItStands(evicted_key), evicted, evicted_key, true);
        destroy_tree(evicted);
    }
    const int slot = (ring.head + ring.count) & ring.mask;
    ring.trees[slot] = tree;
    ring.keys[slot] = key;
    ++ring.count;
    // Looked up afresh, since the eviction may have removed an entry from the same bucket.
    if (TreeCacheEntry* entry = LookupTreeCacheAsItStands(key))
        entry->inRing = 1;
    return 1;
}

TreeNode* RemoveFromTreeCache(SentencePosition key)
{
    if (!TreeRing)
        return nullptr;
    const int slot = TreeRing->Find(key);
    // Only a deferred tree has to be read first. If that fails, the search below no longer finds
    // the key and the caller gets none.
    if (slot >= 0 && TreeRing->trees[slot] == PendingTreeMark)
        ReadPendingTreesOfKey(key);
    return RemoveFromTreeCacheAsItStands(key);
}

// The tree now belongs to the caller. It may be PendingTreeMark, which must not be used or freed
// as a tree.
TreeNode* RemoveFromTreeCacheAsItStands(SentencePosition key)
{
    if (!TreeRing)
        return nullptr;
    const int slot = TreeRing->Find(key);
    if (slot < 0)
        return nullptr;
    // Taken before RemoveSlot, which overwrites or clears the slot.
    TreeNode* tree = TreeRing->trees[slot];
    TreeRing->RemoveSlot(slot);
    RemoveTreeFromBucket(TreeCacheBucketAsItStands(key), tree, key, true);
    return tree;
}

// ---------------------------------------------------------------------------
// Ring

TreeCacheRing::TreeCacheRing()
{
    std::memset(trees, 0, sizeof trees);
    std::memset(keys, 0, sizeof keys);
}

int TreeCacheRing::Find(SentencePosition key) const
{
    for (int i = count - 1; i >= 0; --i) {
        const int slot = (head + i) & mask;
        if (keys[slot] == key && trees[slot])
            return slot;
    }
    return -1;
}

void TreeCacheRing::RemoveSlot(int slot)
{
    // The trees after it move down one slot each, so the ring keeps its
    // order and its head.
    const int from = (slot - head) & mask;
    // The offset from the head works across the wrap: with head 30 and slot 1 it is (1 - 30) & 31
    // = 3. With 5 trees held, slot 2 then moves to slot 1, and slot 2, the last, is cleared below.
    for (int i = from; i < count - 1; ++i) {
        const int to_slot = (head + i) & mask;
        const int next_slot = (head + i + 1) & mask;
        trees[to_slot] = trees[next_slot];
        keys[to_slot] = keys[next_slot];
    }
    const int last = (head + count - 1) & mask;
    trees[last] = nullptr;
    keys[last] = 0;
    --count;
}

void TreeCacheRing::FreeAll()
{
    for (int i = 0; i < count; ++i) {
        const int slot = (head + i) & mask;
        TreeNode* tree = trees[slot];
        // Unregistered before it is destroyed, so no entry is left pointing to a freed tree.
        RemoveTreeFromBucket(TreeCacheBucketAsItStands(keys[slot]), tree, keys[slot], true);
        destroy_tree(tree);
        trees[slot] = nullptr;
        keys[slot] = 0;
    }
    // Reset only after the loop, which computes its slots from the old head and count.
    head = 0;
    count = 0;
}
