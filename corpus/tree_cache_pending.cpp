// tree_cache_pending.cpp: trees handed to the tree cache's ring before they
// are read. The ring and the index change at once as the handing over of the
// loaded tree would change them, a stand-in taking the tree's place; the
// tree is read when a cache function is about to show it, so that a tree
// pushed out of the ring first is never read at all.
#include "corpus/tree_cache_pending.h"

#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"

namespace {

// Never dereferenced as a corpus tree: only its address counts.
TreeNode pending_mark;

// The files of the deferred reads; closed after each round of reading, so
// that no file stays open between cache calls.
CorpusFileState pending_files;

TreeNode* read_tree(SentencePosition key)
{
    if (ReadDeferredTree)
        return ReadDeferredTree(key);
    // The ring keeps the tree alone; whoever takes it back finds its first
    // word from the tree, as with a tree the search handed over.
    WordRecord* first_word = nullptr;
    return LoadTreeFromCorpusFiles(first_word, key, pending_files);
}

// Reads the tree of the stand-in in the slot and puts it in the stand-in's
// place in the ring and in the key's entry; a tree that does not read takes
// the stand-in out of both. False then.
bool read_slot(int slot)
{
    TreeCacheRing& ring = *TreeRing;
    const SentencePosition key = ring.keys[slot];
    TreeNode* tree = read_tree(key);
    if (!tree) {
        ring.RemoveSlot(slot);
        RemoveTreeFromBucket(TreeCacheBucketAsItStands(key), PendingTreeMark, key, true);
        return false;
    }
    ring.trees[slot] = tree;
    if (TreeCacheEntry* entry = LookupTreeCacheAsItStands(key))
        for (TreeCacheCell* cell = entry->trees; cell; cell = cell->next)
            if (cell->tree == PendingTreeMark) {
                cell->tree = tree;
                break;
            }
    return true;
}

// Reads the deferred trees whose keys the predicate picks, oldest first.
template <typename Picks>
void read_pending_trees(Picks picks)
{
    if (!TreeRing)
        return;
    TreeCacheRing& ring = *TreeRing;
    bool read = false;
    for (int i = 0; i < ring.count;) {
        const int slot = (ring.head + i) & ring.mask;
        if (ring.trees[slot] == PendingTreeMark && picks(ring.keys[slot])) {
            read = true;
            // A tree that does not read leaves the ring: the next one moves
            // into this place.
            if (!read_slot(slot))
                continue;
        }
        ++i;
    }
    if (read)
        CloseCorpusFiles(pending_files);
}

// The deferred handing over of a tree the ring does not hold: a stand-in is
// registered and handed over as the loaded tree would be.
void hand_over_stand_in(SentencePosition key)
{
    AddTreeToCache(PendingTreeMark, key);
    InsertIntoTreeCache(PendingTreeMark, key);
}

} // namespace

TreeNode* const PendingTreeMark = &pending_mark;
DeferredTreeReader ReadDeferredTree = nullptr;

void InsertIntoTreeCacheLater(SentencePosition key)
{
    // Without a cache the loaded tree would be freed at once.
    if (!TreeCache || !TreeRing)
        return;
    TreeCacheEntry* entry = LookupTreeCacheAsItStands(key);
    if (!entry) {
        // The files number a text's sentences from 1: a load of sentence 0
        // finds nothing, and nothing is handed over.
        if (SentenceOfPosition(key) != 0)
            hand_over_stand_in(key);
        return;
    }
    // A registered tree outside the ring: the load would copy it, and the
    // copy would be freed at once, another copy being registered. The same
    // when the flag is set but the ring holds no tree of the key (the load
    // then reads the files).
    if (!entry->inRing)
        return;
    const int slot = TreeRing->Find(key);
    if (slot < 0)
        return;
    if (TreeRing->trees[slot] != PendingTreeMark) {
        // The load takes the ring's own tree back (cleared of what a match
        // left on it) and the handing over puts it back as the newest.
        WordRecord* first_word = nullptr;
        TreeNode* tree = LoadTreeAtPosition(first_word, key, nullptr, 0, pending_files);
        AddTreeToCache(tree, key);
        InsertIntoTreeCache(tree, key);
        return;
    }
    // A deferred tree moves to the newest place just the same, unread.
    RemoveFromTreeCacheAsItStands(key);
    hand_over_stand_in(key);
}

void SettlePendingTrees()
{
    read_pending_trees([](SentencePosition) { return true; });
}

bool EntryHoldsPendingTree(const TreeCacheEntry* entry)
{
    for (const TreeCacheCell* cell = entry->trees; cell; cell = cell->next)
        if (cell->tree == PendingTreeMark)
            return true;
    return false;
}

void ReadPendingTreesOfKey(SentencePosition key)
{
    read_pending_trees([key](SentencePosition k) { return k == key; });
}

void ReadPendingTreesOfBucket(unsigned bucket)
{
    read_pending_trees([bucket](SentencePosition k) { return HashTreeId(k) == bucket; });
}

void ForgetPendingTreeFiles() { CloseCorpusFiles(pending_files); }
