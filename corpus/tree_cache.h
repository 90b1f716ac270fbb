// tree_cache.h: the cache of loaded corpus trees, by sentence position. Two
// parts: an index of every tree the cache knows (113 hashed buckets, each a
// TREE_LIST of entries in ascending key order, an entry chaining the trees
// registered under its key), and a ring of at most 32 trees that the cache
// owns and frees, oldest first, when newer ones push them out.
//
// Ownership: a registered tree that is not in the ring belongs to whoever
// registered it (a query window), who unregisters it before freeing it. A
// tree handed to the ring (InsertIntoTreeCache) belongs to the cache until
// RemoveFromTreeCache gives it back. While the cache exists every tree in the
// ring is registered under its key, and that entry's `inRing` is 1.
//
// Keys are compared as exact 32-bit values throughout: positions above 2^24
// are not all distinct as floats, so no decision rests on a float.
//
// Deferred trees (InsertIntoTreeCacheLater): the ring, the entries and their
// flags change at the call exactly as handing over the loaded tree would
// change them, but the tree is only read from the corpus files when a
// function here is about to give it (or its entry, or its bucket) to a
// caller, or when SettlePendingTrees runs. Until then its ring slot and its
// entry hold PendingTreeMark in its place: no function here gives that out,
// but a caller reading TreeRing->trees or the buckets directly sees it. A
// tree pushed out of the ring before then is never read.
#pragma once

#include "core/dllist.h"
#include "core/name_index.h"
#include "corpus/sentence_position.h"

#include <cstdint>

class TreeNode;

inline constexpr int TreeCacheBuckets = 113;
inline constexpr int TreeCacheRingCapacity = 32;

// One registered tree (a pool block).
struct TreeCacheCell {
    TreeNode* tree;
    TreeCacheCell* next;
};

// The element of a bucket list: the trees of one key, newest first.
struct TreeCacheEntry {
    TreeCacheCell* trees;
    SentencePosition key;
    std::int32_t inRing; // 1 while one of this key's trees is owned by the ring
};

// A bucket: entries kept in ascending key order, 16 to a block. The list owns
// its entries: freeing it frees their cells (never the trees).
class TREE_LIST : public DLLIST {
public:
    TREE_LIST();
    DLLIST* NewBlock() const override;
    void FreeItem(void* element) override;
    // The key as a number, for callers that rank entries; lookups never use it.
    float ElementValue(const void* element) override;
};

struct TreeCacheRing {
    TreeCacheRing();

    // The slot of the key's tree, searched from the newest to the oldest; -1
    // when the ring holds none. A deferred tree's slot is found unread.
    int Find(SentencePosition key) const;
    // Unregisters (clearing inRing) and destroys every tree, oldest first,
    // and leaves the ring empty (a deferred tree goes unread).
    void FreeAll();
    // Empties the slot; the trees after it move down one slot each, so the
    // ring keeps its order and its head. Nothing is unregistered or freed.
    void RemoveSlot(int slot);

    int capacity = TreeCacheRingCapacity;
    int mask = TreeCacheRingCapacity - 1;
    int head = 0;  // slot of the oldest tree
    int count = 0; // trees held, in slots head .. head + count - 1 (mod 32)
    TreeNode* trees[TreeCacheRingCapacity];
    SentencePosition keys[TreeCacheRingCapacity];
};

// The two parts; none until CreateTreeCache (the view resources make the
// cache once the frame is shown). Without a cache nothing is registered or
// looked up.
extern NameIndex* TreeCache;
extern TreeCacheRing* TreeRing;

void CreateTreeCache();
// The ring is freed first (its trees with it), then the index.
void FreeTreeCache();

// (text number + 13 × sentence number) mod 113.
unsigned HashTreeId(SentencePosition key);
// -1, 0 or 1 as the first entry's key is below, equal to or above the second's.
int CompareTreeIds(const void* a, const void* b);

// The bucket list of a key, or none while the bucket is empty.
TREE_LIST* TreeCacheBucket(SentencePosition key);
// The key's entry, or none.
TreeCacheEntry* LookupTreeCache(SentencePosition key);
// Registers the tree under the key (making the bucket's list when needed).
void AddTreeToCache(TreeNode* tree, SentencePosition key);
// Puts the tree at the front of the key's chain and answers 1, or makes the
// key's entry (inRing 0) and answers 0.
int AddTreeToBucket(TREE_LIST* list, TreeNode* tree, SentencePosition key);
// Unregisters the tree from the key's entry (with the clear flag, inRing
// becomes 0 first); 1 when that removed the entry's last tree and so the
// entry, 0 otherwise (also when the tree was not registered there).
int RemoveTreeFromBucket(TREE_LIST* list, TreeNode* tree, SentencePosition key, bool clear);
// Hands a tree to the ring: 1 when the ring took it; 0 when it was destroyed
// at once because another copy is registered under the key (or there is no
// cache). A full ring first evicts and destroys its oldest tree.
int InsertIntoTreeCache(TreeNode* tree, SentencePosition key);
// Takes the key's tree out of the ring and out of its entry and gives it to
// the caller; none when the ring holds no tree of that key.
TreeNode* RemoveFromTreeCache(SentencePosition key);

// What LoadTreeAtPosition(first_word, key, nullptr, 0, state) and then
// AddTreeToCache + InsertIntoTreeCache would do to the cache with the tree
// the load brings, done now without reading any tree:
//   - a key with a registered tree outside the ring: nothing (the loaded copy
//     would be freed at once, another copy being registered);
//   - a key in the ring: its tree (cleared as the load clears it, or still
//     unread) becomes the ring's newest, or is freed when another copy is
//     registered;
//   - sentence 0 of a text, which the files never hold: nothing;
//   - any other key: a deferred tree, the ring's newest (the oldest pushed out
//     when the ring is full), read from the corpus files when first needed.
// A deferred tree that then fails to read (its files gone, the sentence past
// its text's count) is taken out of the ring and its entry without a
// message, where the load would have brought nothing and changed nothing:
// the trees it pushed out stay out. Without a cache, nothing.
void InsertIntoTreeCacheLater(SentencePosition key);
// Reads every deferred tree of the ring now. Whatever changes what a
// sentence's tree reads as (a replacement mark in an offset file, an edited
// tree file written, the grammar, corpus description or settings freed, the
// per-text files closed) calls this first; today the mark, the frees and the
// closing do, and no code writes edited tree files.
void SettlePendingTrees();

// The stand-in for a deferred tree in the ring and its entry; never a tree
// of the corpus, never freed.
extern TreeNode* const PendingTreeMark;
// How a deferred tree is read: none (the default) reads the key's sentence
// with LoadTreeFromCorpusFiles; tests put a counting or failing reader here.
using DeferredTreeReader = TreeNode* (*)(SentencePosition key);
extern DeferredTreeReader ReadDeferredTree;
