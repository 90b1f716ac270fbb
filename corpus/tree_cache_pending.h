// tree_cache_pending.h: what the tree cache's two files share about deferred
// trees (tree_cache.h): the index and the ring as they stand, stand-ins and
// all, and the reading of the stand-ins' trees. Not for other callers.
#pragma once

#include "corpus/tree_cache.h"

// The bucket, the entry and the ring's removal without reading any deferred
// tree first.
TREE_LIST* TreeCacheBucketAsItStands(SentencePosition key);
TreeCacheEntry* LookupTreeCacheAsItStands(SentencePosition key);
TreeNode* RemoveFromTreeCacheAsItStands(SentencePosition key);

// Whether one of the entry's trees is a stand-in.
bool EntryHoldsPendingTree(const TreeCacheEntry* entry);
// Reads the deferred trees of the key, or of every key of the bucket.
void ReadPendingTreesOfKey(SentencePosition key);
void ReadPendingTreesOfBucket(unsigned bucket);
// Closes the files the deferred reads keep.
void ForgetPendingTreeFiles();
