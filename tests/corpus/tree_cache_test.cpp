// Tests of the tree cache: the ring of 32 owned trees and its eviction, trees
// registered by windows, taking a tree back out of a wrapped ring, and keys
// that share a bucket or a float value told apart exactly.
#include "corpus/tree_cache.h"

#include "core/pool.h"
#include "corpus/tree_node.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TreeCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {SentenceShift, SentenceMask, TextMask};
        SentenceShift = 14;
        SentenceMask = (1u << 14) - 1;
        TextMask = (1u << 18) - 1;
        CreateTreeCache();
        ASSERT_NE(TreeCache, nullptr);
        ASSERT_NE(TreeRing, nullptr);
    }
    void TearDown() override
    {
        FreeTreeCache();
        SentenceShift = saved_.shift;
        SentenceMask = saved_.sentence_mask;
        TextMask = saved_.text_mask;
    }

    // A one-node tree that remembers its key in its number.
    static TreeNode* Tree(SentencePosition key)
    {
        TreeNode* tree = TreeNode::NewCleared();
        tree->number = static_cast<std::int32_t>(key);
        return tree;
    }

    // Registers a new tree under the key and hands it to the ring, as the
    // search does with a tree in which a query found a hit.
    static int Hand(SentencePosition key)
    {
        TreeNode* tree = Tree(key);
        AddTreeToCache(tree, key);
        return InsertIntoTreeCache(tree, key);
    }

    // The keys of the ring's trees, oldest first.
    static std::vector<SentencePosition> RingKeys()
    {
        std::vector<SentencePosition> keys;
        for (int i = 0; i < TreeRing->count; ++i)
            keys.push_back(TreeRing->keys[(TreeRing->head + i) & TreeRing->mask]);
        return keys;
    }

    struct {
        int shift;
        std::uint32_t sentence_mask;
        std::uint32_t text_mask;
    } saved_{};
    ErrorServiceDouble errors_;
};

SentencePosition Key(std::uint32_t text, std::uint32_t sentence)
{
    return MakeSentencePosition(text, sentence);
}

TEST_F(TreeCacheTest, HashIsTextPlusThirteenSentencesModulo113)
{
    const struct {
        std::uint32_t text, sentence;
        unsigned hash;
    } cases[] = {{0, 1, 13}, {3, 7, 94}, {0, 114, 13}, {112, 0, 112}, {TextMask, SentenceMask, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text * 100000 + c.sentence);
        EXPECT_EQ(HashTreeId(Key(c.text, c.sentence)), c.hash);
    }
}

TEST_F(TreeCacheTest, TheThirtyThirdTreeEvictsTheOldest)
{
    // A window also holds a copy of sentence 2's tree.
    TreeNode* window_copy = Tree(Key(0, 2));
    AddTreeToCache(window_copy, Key(0, 2));
    for (std::uint32_t s = 1; s <= 32; ++s)
        ASSERT_EQ(Hand(Key(0, s)), s == 2 ? 0 : 1) << s;
    // Sentence 2's handed copy was freed at once: the window's copy is registered.
    ASSERT_EQ(TreeRing->count, 31);
    ASSERT_EQ(Hand(Key(0, 33)), 1);
    ASSERT_EQ(Hand(Key(0, 34)), 1);
    EXPECT_EQ(TreeRing->count, 32);
    EXPECT_EQ(RingKeys().front(), Key(0, 3));
    EXPECT_EQ(RingKeys().back(), Key(0, 34));
    EXPECT_EQ(LookupTreeCache(Key(0, 1)), nullptr) << "the evicted key's entry goes when nobody holds a copy";
    TreeCacheEntry* two = LookupTreeCache(Key(0, 2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->inRing, 0);
    ASSERT_NE(two->trees, nullptr);
    EXPECT_EQ(two->trees->tree, window_copy);

    // Evicting a key whose window copy stays keeps the entry, without the ring's flag.
    TreeNode* copy_of_three = Tree(Key(0, 3));
    AddTreeToCache(copy_of_three, Key(0, 3));
    ASSERT_EQ(Hand(Key(0, 35)), 1);
    TreeCacheEntry* three = LookupTreeCache(Key(0, 3));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->inRing, 0);
    EXPECT_EQ(three->trees->tree, copy_of_three);
    EXPECT_EQ(three->trees->next, nullptr);

    for (TreeNode* held : {window_copy, copy_of_three}) {
        const SentencePosition key = static_cast<SentencePosition>(held->number);
        EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(key), held, key, false), 1);
        TreeNode::DeleteTree(held);
    }
}

TEST_F(TreeCacheTest, RemovingFromTheMiddleOfAWrappedRingKeepsTheOrder)
{
    // head 30, count 5: slots 30, 31, 0, 1, 2.
    TreeRing->head = 30;
    const int slots[] = {30, 31, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        const SentencePosition key = Key(1, static_cast<std::uint32_t>(i + 1));
        TreeNode* tree = Tree(key);
        AddTreeToCache(tree, key);
        TreeRing->trees[slots[i]] = tree;
        TreeRing->keys[slots[i]] = key;
        LookupTreeCache(key)->inRing = 1;
    }
    TreeRing->count = 5;
    EXPECT_EQ(TreeRing->Find(Key(1, 4)), 1);
    EXPECT_EQ(TreeRing->Find(Key(1, 9)), -1);

    TreeNode* taken = RemoveFromTreeCache(Key(1, 4));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->number, static_cast<std::int32_t>(Key(1, 4)));
    EXPECT_EQ(LookupTreeCache(Key(1, 4)), nullptr);
    TreeNode::DeleteTree(taken);

    EXPECT_EQ(TreeRing->head, 30);
    EXPECT_EQ(RingKeys(), (std::vector<SentencePosition>{Key(1, 1), Key(1, 2), Key(1, 3), Key(1, 5)}));
    EXPECT_EQ(TreeRing->keys[1], Key(1, 5));
    EXPECT_EQ(TreeRing->trees[2], nullptr);
    EXPECT_EQ(RemoveFromTreeCache(Key(1, 4)), nullptr);

    // Taking the oldest and the newest works the same way.
    for (SentencePosition key : {Key(1, 1), Key(1, 5)}) {
        TreeNode* tree = RemoveFromTreeCache(key);
        ASSERT_NE(tree, nullptr);
        TreeNode::DeleteTree(tree);
    }
    EXPECT_EQ(RingKeys(), (std::vector<SentencePosition>{Key(1, 2), Key(1, 3)}));
}

TEST_F(TreeCacheTest, KeysSharingABucketOrAFloatAreToldApartExactly)
{
    // Sentences 113 apart in one text share a bucket; above 2^31 the two keys
    // are even the same float.
    const SentencePosition keys[] = {Key(0, 1), Key(0, 114), Key(0, 227), Key(1u << 17, 1),
                                     Key(1u << 17, 114)};
    ASSERT_EQ(static_cast<float>(keys[3]), static_cast<float>(keys[4]));
    ASSERT_EQ(HashTreeId(keys[1]), HashTreeId(keys[0]));
    ASSERT_EQ(HashTreeId(keys[2]), HashTreeId(keys[0]));
    ASSERT_EQ(HashTreeId(keys[4]), HashTreeId(keys[3]));
    std::vector<TreeNode*> trees;
    for (SentencePosition key : {keys[2], keys[0], keys[4], keys[1], keys[3]}) {
        trees.push_back(Tree(key));
        AddTreeToCache(trees.back(), key);
    }
    for (SentencePosition key : keys) {
        SCOPED_TRACE(key);
        TreeCacheEntry* entry = LookupTreeCache(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, key);
        ASSERT_NE(entry->trees, nullptr);
        EXPECT_EQ(entry->trees->tree->number, static_cast<std::int32_t>(key));
        EXPECT_EQ(entry->trees->next, nullptr);
    }
    // Entries stand in ascending key order in their bucket.
    TREE_LIST* bucket = TreeCacheBucket(keys[0]);
    ASSERT_EQ(bucket->count, 3);
    for (int i = 1; i < bucket->count; ++i)
        EXPECT_LT(CompareTreeIds(bucket->Element(i - 1), bucket->Element(i)), 0);

    // Unregistering one leaves its float twin.
    TreeNode* twin = LookupTreeCache(keys[3])->trees->tree;
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(keys[3]), twin, keys[3], false), 1);
    EXPECT_EQ(LookupTreeCache(keys[3]), nullptr);
    EXPECT_NE(LookupTreeCache(keys[4]), nullptr);
    for (TreeNode* tree : trees) {
        const SentencePosition key = static_cast<SentencePosition>(tree->number);
        RemoveTreeFromBucket(TreeCacheBucket(key), tree, key, false);
        TreeNode::DeleteTree(tree);
    }
}

TEST_F(TreeCacheTest, UnregisteringATreeThatIsNotThereChangesNothing)
{
    TreeNode* registered = Tree(Key(2, 5));
    TreeNode* stranger = Tree(Key(2, 5));
    AddTreeToCache(registered, Key(2, 5));
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(Key(2, 5)), stranger, Key(2, 5), false), 0);
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(Key(2, 5)), registered, Key(2, 6), false), 0);
    TreeCacheEntry* entry = LookupTreeCache(Key(2, 5));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->trees->tree, registered);
    EXPECT_EQ(entry->trees->next, nullptr);
    // A second registration goes in front; removing the first leaves the entry.
    EXPECT_EQ(AddTreeToBucket(TreeCacheBucket(Key(2, 5)), stranger, Key(2, 5)), 1);
    EXPECT_EQ(LookupTreeCache(Key(2, 5))->trees->tree, stranger);
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(Key(2, 5)), registered, Key(2, 5), false), 0);
    EXPECT_EQ(RemoveTreeFromBucket(TreeCacheBucket(Key(2, 5)), stranger, Key(2, 5), false), 1);
    TreeNode::DeleteTree(registered);
    TreeNode::DeleteTree(stranger);
}

TEST_F(TreeCacheTest, WithoutACacheATreeHandedOverIsFreedAndNothingIsFound)
{
    FreeTreeCache();
    EXPECT_EQ(LookupTreeCache(Key(0, 1)), nullptr);
    TreeNode* tree = Tree(Key(0, 1));
    AddTreeToCache(tree, Key(0, 1));
    EXPECT_EQ(LookupTreeCache(Key(0, 1)), nullptr);
    TreeNode::DeleteTree(tree);
    EXPECT_EQ(InsertIntoTreeCache(Tree(Key(0, 1)), Key(0, 1)), 0);
    EXPECT_EQ(RemoveFromTreeCache(Key(0, 1)), nullptr);
    CreateTreeCache();
}

TEST_F(TreeCacheTest, FreeingTheCacheFreesTheRingsTreesAndTheRegistrations)
{
    for (std::uint32_t s = 1; s <= 40; ++s)
        Hand(Key(3, s));
    EXPECT_EQ(TreeRing->count, 32);
    TreeRing->FreeAll();
    EXPECT_EQ(TreeRing->count, 0);
    for (std::uint32_t s = 1; s <= 40; ++s)
        EXPECT_EQ(LookupTreeCache(Key(3, s)), nullptr) << s;
}

} // namespace
