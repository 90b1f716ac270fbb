// Tests of DLLIST blocks: block shapes after insertion and removal, ranges,
// element operations of owning lists, sorting and the sorted searches, checked
// against a std::vector model where the behaviour is positional.
#include "core/dllist.h"
#include "core/ptrlist.h"
#include "core/random.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds lists of chained blocks, changes them through the static DLLIST calls, and checks both
// the elements and how they are spread over the blocks. int_list_of fills a list, contents_of
// reads it back while checking the links, and counts_of shows the block shape. The random tests
// edit a std::vector alongside the list and compare the two. A list is known by its head block,
// and RemoveRange and MergeSortBlocks can replace that head, so the caller must go on with the new
// one.
DLLIST* IntList(int capacity = 64) { return new DLLIST(sizeof(int), capacity); }

// Each value is appended through the head, so the blocks fill one after another: 65 values at
// capacity 64 give counts 64 and 1. No values give a lone empty head. The caller frees the list.
DLLIST* int_list_of(const std::vector<int>& values, int capacity = 64)
{
    DLLIST* head = IntList(capacity);
    for (int v : values)
        DLLIST::Append(head, &v);
    return head;
}

// The elements in order, checking the chain on the way: links both ways, one
// element size and capacity, and no empty block except a lone head.
std::vector<int> contents_of(const DLLIST* head)
{
    std::vector<int> values;
    const DLLIST* previous = nullptr;
    for (const DLLIST* block = head; block; previous = block, block = block->next) {
        EXPECT_EQ(block->prev, previous);
        EXPECT_EQ(block->elementSize, head->elementSize);
        EXPECT_EQ(block->capacity, head->capacity);
        EXPECT_LE(block->count, block->capacity);
        if (block != head || block->next) {
            EXPECT_GT(block->count, 0) << "empty block in a chain";
        }
        for (int i = 0; i < block->count; ++i) {
            int v;
            // An element is raw bytes of elementSize length, so it is copied out instead of being
            // read through a cast pointer.
            std::memcpy(&v, block->Element(i), sizeof v);
            values.push_back(v);
        }
    }
    return values;
}

// Shows what contents_of cannot: counts {64, 1} and {63, 2} hold the same elements in the same
// order but are different shapes.
std::vector<int> counts_of(const DLLIST* head)
{
    std::vector<int> counts;
    for (; head; head = head->next)
        counts.push_back(head->count);
    return counts;
}

// Consecutive numbers, so iota(5, 1) is 1 to 5 and iota(0) is empty.
std::vector<int> iota(int n, int from = 0)
{
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = from + i;
    return v;
}

// Two comparisons give -1, 0 or 1; a plain subtraction could overflow for ints far apart. It reads
// just the leading int, so it also serves structs whose key comes first.
int compare_ints(const void* a, const void* b)
{
    int x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return (x > y) - (x < y);
}

// An owning list whose element operations are counted.
struct Counted : DLLIST {
    // The counters are shared by all Counted lists, so a test zeroes them right before the step it
    // measures.
    static inline int freed = 0, copied = 0;
    Counted() : DLLIST(sizeof(int), 4) { ownsElements = 1; }
    // Blocks added behind the head come from here. Without the override they would be plain blocks
    // and their elements would escape the counting; the ownership flag is passed on because each
    // block carries its own.
    DLLIST* NewBlock() const override
    {
        auto* block = new Counted;
        block->ownsElements = ownsElements;
        return block;
    }
    // The elements are ints with nothing to release, so counting the call is enough.
    void FreeItem(void*) override { ++freed; }
    void CopyItem(void*) override { ++copied; }
};

} // namespace

TEST(DlList, SixtyFivePointersMakeBlocksOf64And1AndAnyRemovalLeavesOne)
{
    // The first, a middle and the last slot of the full block, the lone element of the second
    // block, and two positions outside the list.
    for (int removed : {0, 10, 63, 64, -1, 500}) {
        SCOPED_TRACE(removed);
        // Starts as null: the first AddToPointerList makes the head.
        DLLIST* list = nullptr;
        std::vector<int> marks(65);
        for (int& m : marks)
            AddToPointerList(list, &m);
        EXPECT_EQ(counts_of(list), (std::vector<int>{64, 1}));
        // A hole in the first block is filled from the second, which is then empty and goes away,
        // so 64 elements remain in one full block wherever the removal was.
        DLLIST::RemoveAt(list, removed, nullptr);
        EXPECT_EQ(counts_of(list), (std::vector<int>{64}));
        // A position outside the list removes the last element, index 64.
        int expectedGone = (removed < 0 || removed > 64) ? 64 : removed;
        // The slot i runs over what is left and k over the original marks, skipping the removed
        // one: after removing 10, slot 10 holds mark 11.
        for (int i = 0, k = 0; i < 64; ++i, ++k) {
            if (k == expectedGone)
                ++k;
            ASSERT_EQ(PointerAt(list, i), &marks[static_cast<std::size_t>(k)]) << "slot " << i;
        }
        DLLIST::DeleteList(list);
    }
}

TEST(DlList, InsertAtMovesTheLastElementOfAFullBlockOn)
{
    DLLIST* list = int_list_of(iota(64));
    int v = 1000;
    DLLIST::InsertAt(list, &v, 64); // at the end: appends
    EXPECT_EQ(counts_of(list), (std::vector<int>{64, 1}));
    EXPECT_EQ(contents_of(list).back(), 1000);
    v = -1;
    // The full head has no room, so its last element, 63, moves to the front of the next block,
    // ahead of the 1000 already there.
    DLLIST::InsertAt(list, &v, 0); // full head passes 63 on to the next block
    EXPECT_EQ(counts_of(list), (std::vector<int>{64, 2}));
    std::vector<int> expected = iota(64);
    expected.insert(expected.begin(), -1);
    expected.push_back(1000);
    EXPECT_EQ(contents_of(list), expected);
    int first;
    std::memcpy(&first, list->next->Element(0), sizeof first);
    EXPECT_EQ(first, 63);
    v = 5;
    DLLIST::InsertAt(list, &v, -3); // negative: appends
    EXPECT_EQ(contents_of(list).back(), 5);
    DLLIST::DeleteList(list);
}

TEST(DlList, SetSizeGrowsToCapacityBoundariesAndNeverShrinks)
{
    struct Case {
        int existing, size;
        std::vector<int> counts;
    } cases[] = {
        {0, 64, {64}}, {0, 65, {64, 1}}, {10, 5, {10}}, {3, 130, {64, 64, 2}}, {0, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.existing) + " -> " + std::to_string(c.size));
        DLLIST* list = int_list_of(iota(c.existing, 1));
        // The head is filled up to its capacity before blocks are added: 3 elements asked to
        // become 130 give 64, 64 and 2. A size below the present count, such as 5 for 10 elements,
        // changes nothing.
        DLLIST::SetSize(list, c.size);
        EXPECT_EQ(counts_of(list), c.counts);
        std::vector<int> values = contents_of(list);
        for (std::size_t i = static_cast<std::size_t>(c.existing); i < values.size(); ++i)
            EXPECT_EQ(values[i], 0) << "new element " << i;
        DLLIST::DeleteList(list);
    }
    // Slots freed by earlier removals come back zeroed.
    DLLIST* list = int_list_of(iota(5, 1));
    DLLIST::RemoveAt(list, 4, nullptr);
    DLLIST::SetSize(list, 5);
    EXPECT_EQ(contents_of(list), (std::vector<int>{1, 2, 3, 4, 0}));
    DLLIST::DeleteList(list);
}

TEST(DlList, OutOfRangeIndexesAreAnsweredNotTrapped)
{
    DLLIST* list = int_list_of(iota(70), 64);
    int buffer = 99;
    // The valid indexes are 0 to 69. Past them the buffer is zeroed, not left at 99.
    DLLIST::CopyOutAt(list, &buffer, 70);
    EXPECT_EQ(buffer, 0);
    DLLIST::CopyOutAt(list, &buffer, 65);
    EXPECT_EQ(buffer, 65);
    int value = 7;
    EXPECT_EQ(DLLIST::SetAt(list, &value, -1), 0);
    EXPECT_EQ(DLLIST::SetAt(list, &value, 70), 0);
    EXPECT_EQ(DLLIST::SetAt(list, &value, 69), 1);
    int index = -1;
    EXPECT_EQ(DLLIST::BlockOfIndex(list, index), nullptr);
    // The index goes in counted from the start of the list and comes back counted within the block
    // found: 66 - 64 = 2.
    index = 66;
    EXPECT_EQ(DLLIST::BlockOfIndex(list, index), list->next);
    EXPECT_EQ(index, 2);
    DLLIST* block = list;
    index = 60;
    // Both the block and the index move: 60 + 5 = 65 is index 1 of the second block. Another 5
    // gives 6, which is past that block's six elements, and the answer is null.
    EXPECT_EQ(DLLIST::AdvanceCursor(block, index, 5), list->next);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(DLLIST::AdvanceCursor(block, index, 5), nullptr);
    DLLIST::DeleteList(list);
    DLLIST* empty = IntList();
    // Removing from an empty list reports 0 and clears the buffer, which still held 65.
    EXPECT_EQ(DLLIST::RemoveAt(empty, 0, &buffer), 0);
    EXPECT_EQ(buffer, 0);
    DLLIST::DeleteList(empty);
}

TEST(DlList, RandomEditsMatchAVectorModel)
{
    RandomGenerator random(2024);
    DLLIST* list = IntList(5); // small blocks: many boundaries
    std::vector<int> model;
    for (int step = 0; step < 3000; ++step) {
        int n = static_cast<int>(model.size());
        int op = random.next() % 5;
        // The range is -1 to n + 1, so insertions and removals also meet positions outside the
        // list.
        int i = random.next() % (n + 3) - 1; // includes -1 and past the end
        int j = random.next() % (n + 1);
        int value = random.next();
        switch (op) {
            // Two of the five operations insert and one removes, so the list tends to grow over
            // the run.
            case 0:
            case 1:
                DLLIST::InsertAt(list, &value, i);
                model.insert(i < 0 || i >= n ? model.end() : model.begin() + i, value);
                break;
            case 2:
                if (n > 0) {
                    int out = -1;
                    DLLIST::RemoveAt(list, i, &out);
                    // The model follows the list's rule that a position outside the range removes
                    // the last element.
                    auto at = i < 0 || i >= n ? model.end() - 1 : model.begin() + i;
                    EXPECT_EQ(out, *at);
                    model.erase(at);
                }
                break;
            case 3:
                if (n > 0 && i >= 0 && i < n) {
                    // j can equal n, so the remainder brings it back into range.
                    DLLIST::SwapAt(list, i, j % n);
                    std::swap(model[static_cast<std::size_t>(i)], model[static_cast<std::size_t>(j % n)]);
                }
                break;
            case 4:
                if (n > 0 && i >= 0 && i < n) {
                    int target = j % n;
                    // The destination comes before the source in this call.
                    DLLIST::MoveAt(list, target, i);
                    if (target != i) {
                        int moved = model[static_cast<std::size_t>(i)];
                        model.erase(model.begin() + i);
                        // The destination is counted before the element is taken out. Moving index
                        // 1 to 4 therefore inserts at 3 after the erase, just before the element
                        // that stood at 4; moving toward the front needs no correction.
                        model.insert(model.begin() + (target > i ? target - 1 : target), moved);
                    }
                }
                break;
        }
        // The assertion stops at the first difference, so the step and operation shown are the
        // ones that caused it.
        ASSERT_EQ(contents_of(list), model) << "after step " << step << " op " << op;
    }
    DLLIST::DeleteList(list);
}

TEST(DlList, RemoveRangeFreesOwnedElementsAndWholeBlocks)
{
    // The range runs from a block and index up to, but not including, another. For 0:2 to 2:1 it
    // takes two elements of the first block, all four of the middle one and one of the third,
    // seven in all (2 to 8).
    struct Case {
        int fromBlock, from, endBlock, to; // endBlock -1: to the end of the list
        int removed;
        std::vector<int> left;
    } cases[] = {
        {0, 1, 0, 3, 2, {0, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0, 2, 2, 1, 7, {0, 1, 9, 10, 11}},
        {1, 0, -1, 0, 8, {0, 1, 2, 3}},
        {0, 0, 1, 4, 8, {8, 9, 10, 11}}, // head and its successor go: the head moves
        {0, 0, -1, 0, 12, {}},
        {0, 3, 0, 3, 0, iota(12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromBlock) + ":" + std::to_string(c.from) + " to " +
                     std::to_string(c.endBlock) + ":" + std::to_string(c.to));
        // A Counted block holds four elements, so twelve make three full blocks.
        DLLIST* head = new Counted;
        for (int v : iota(12))
            DLLIST::Append(head, &v);
        ASSERT_EQ(counts_of(head), (std::vector<int>{4, 4, 4}));
        auto nth = [&](int n) {
            DLLIST* b = head;
            while (n-- > 0)
                b = b->next;
            return b;
        };
        // A null end block stands for the end of the list.
        DLLIST* end = c.endBlock < 0 ? nullptr : nth(c.endBlock);
        Counted::freed = 0;
        EXPECT_EQ(DLLIST::RemoveRange(nth(c.fromBlock), head, c.from, end, c.to), c.removed);
        // Every removed element is freed once, whether its block survives or goes as a whole.
        EXPECT_EQ(Counted::freed, c.removed);
        // Removing everything can leave the head null, which contents_of cannot compare with, so
        // that case counts as empty.
        EXPECT_EQ(head ? contents_of(head) : std::vector<int>{}, c.left);
        DLLIST::DeleteList(head);
    }
    // An end block that cannot be reached changes nothing.
    DLLIST* head = int_list_of(iota(12), 4);
    // The end block lies before the start block, and following the next links from the start does
    // not reach it.
    EXPECT_EQ(DLLIST::RemoveRange(head->next, head, 0, head, 2), 0);
    EXPECT_EQ(contents_of(head), iota(12));
    DLLIST::DeleteList(head);
}

TEST(DlList, CopiesAndDeletesRunTheElementOperationsOfOwningLists)
{
    DLLIST* source = new Counted;
    for (int v : iota(6))
        DLLIST::Append(source, &v);
    Counted::copied = 0;
    DLLIST* copy = new Counted;
    // Copies the whole chain into the fresh block, including the two elements beyond the first
    // block's four, and runs CopyItem once for each element.
    copy->CopyConstruct(source);
    EXPECT_EQ(Counted::copied, 6);
    EXPECT_EQ(contents_of(copy), iota(6));
    // The copy has storage of its own, so freeing one list leaves the other's elements in place.
    EXPECT_NE(copy->storage, source->storage);
    EXPECT_NE(dynamic_cast<Counted*>(copy->next), nullptr); // the copied block's class
    Counted::freed = 0;
    DLLIST::DeleteList(copy);
    EXPECT_EQ(Counted::freed, 6);
    // RemoveAt without a buffer frees the element whatever the owns flag says.
    for (DLLIST* b = source; b; b = b->next)
        b->ownsElements = 0;
    Counted::freed = 0;
    DLLIST::RemoveAt(source, 2, nullptr);
    EXPECT_EQ(Counted::freed, 1);
    DLLIST::DeleteList(source);
    // Still 1 from the removal above: deleting the five remaining elements added nothing.
    EXPECT_EQ(Counted::freed, 1); // not owning: no element operations
}

TEST(DlList, SearchSortedFindsElementsAndInsertionPointsWithinTheStorage)
{
    // Two full blocks: a search above everything must not read slot 64.
    std::vector<int> values;
    // The even values 10 to 264 leave an odd key free between each pair of neighbours. The first
    // block ends with 136 and the second begins with 138, so 137 falls exactly on the boundary.
    for (int i = 0; i < 128; ++i)
        values.push_back(2 * i + 10);
    DLLIST* list = int_list_of(values);
    ASSERT_EQ(counts_of(list), (std::vector<int>{64, 64}));
    struct Case {
        int key;
        int block, index;
    } cases[] = {
        {0, 0, 0},    // below all: the head, index 0
        {10, 0, 0},   // the first element
        {11, 0, 1},   // between
        {136, 0, 63}, // the head's last element
        {137, 0, 64}, // after the head's last, before the next block's first
        {138, 1, 0},  // a block's first element
        {264, 1, 63}, // the last element
        {500, 1, 64}, // above all: the last block and its count
        {265, 1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int index = -1;
        DLLIST* block = DLLIST::SearchSorted(list, &c.key, compare_ints, index);
        EXPECT_EQ(block, c.block == 0 ? list : list->next);
        EXPECT_EQ(index, c.index);
    }
    DLLIST::DeleteList(list);

    // A single full block.
    DLLIST* full = int_list_of(iota(64));
    int key = 1000, index = -1;
    // There is no next block to fall back on, so the place after the last element is index 64 of
    // the same block, one past its storage; it is an insertion point and must not be read.
    EXPECT_EQ(DLLIST::SearchSorted(full, &key, compare_ints, index), full);
    EXPECT_EQ(index, 64);
    DLLIST::DeleteList(full);
}

TEST(DlList, SortedInsertionThroughSearchKeepsTheListSorted)
{
    RandomGenerator random(7);
    DLLIST* list = IntList();
    std::vector<int> model;
    for (int i = 0; i < 2000; ++i) {
        int key = random.next() % 500;
        int index = 0;
        DLLIST* block = DLLIST::SearchSorted(list, &key, compare_ints, index);
        // The index belongs to the block the search found, so that block is passed, not the head.
        // An index equal to the capacity of a full block is allowed and carries the insertion on
        // to the following block.
        DLLIST::InsertAt(block, &key, index);
        // Equal keys cannot be told apart, so it makes no difference here on which side of its
        // equals a key goes in.
        model.insert(std::upper_bound(model.begin(), model.end(), key), key);
    }
    std::vector<int> contents = contents_of(list);
    EXPECT_TRUE(std::is_sorted(contents.begin(), contents.end()));
    // The order was checked just above; sorting again makes the next comparison a question of
    // which keys are present, so a lost key shows up separately from a misplaced one.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, model);
    DLLIST::DeleteList(list);
}

TEST(DlList, SortWithSortsSmallAndLargeLists)
{
    // The counts 511 and 512 stand on either side of the 2048-byte boundary, since each int takes
    // four bytes; 0 and 1 have nothing to sort.
    for (int n : {0, 1, 2, 100, 511, 512, 3000}) { // 512 ints fill 2048 bytes
        SCOPED_TRACE(n);
        // Seeding with the count gives each size the same values on every run.
        RandomGenerator random(static_cast<std::uint32_t>(n));
        std::vector<int> values;
        for (int i = 0; i < n; ++i)
            values.push_back(random.next());
        DLLIST* list = int_list_of(values);
        DLLIST::SortWith(list, compare_ints);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(contents_of(list), values);
        DLLIST::DeleteList(list);
    }
}

TEST(DlList, MergeSortBlocksSortsRandomIntegersOfAnyCount)
{
    for (int n : {2, 5000, 100000}) {
        SCOPED_TRACE(n);
        RandomGenerator random(static_cast<std::uint32_t>(n) + 1);
        std::vector<int> values;
        for (int i = 0; i < n; ++i)
            values.push_back(random.next() * 32768 + random.next());
        DLLIST* list = int_list_of(values);
        // The blocks are relinked, so the old head may end up anywhere in the chain; the returned
        // pointer has to replace it.
        list = DLLIST::MergeSortBlocks(list, compare_ints);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(contents_of(list), values);
        DLLIST::DeleteList(list);
    }
}

TEST(DlList, MergeSortBlocksSortsBlocksLargerThanTheGroupArray)
{
    // 48-byte elements in blocks of 64: each block alone passes 2048 bytes.
    struct Wide {
        int key;
        char padding[44];
    };
    DLLIST* list = new DLLIST(sizeof(Wide), 64);
    RandomGenerator random(3);
    std::vector<int> keys;
    for (int i = 0; i < 1000; ++i) {
        Wide w{};
        w.key = random.next();
        keys.push_back(w.key);
        DLLIST::Append(list, &w);
    }
    list = DLLIST::MergeSortBlocks(list, compare_ints); // the key leads the element
    std::sort(keys.begin(), keys.end());
    std::vector<int> sorted;
    for (DLLIST* b = list; b; b = b->next)
        for (int i = 0; i < b->count; ++i)
            sorted.push_back(reinterpret_cast<Wide*>(b->Element(i))->key);
    EXPECT_EQ(sorted, keys);
    DLLIST::DeleteList(list);
}

TEST(DlList, MergeSortedTakesTheSecondListsElementFirstOnTies)
{
    // Elements are (key, origin) pairs compared by key alone.
    struct Pair {
        int key, origin;
    };
    auto byKey = [](const void* a, const void* b) { return compare_ints(a, b); };
    DLLIST* a = new DLLIST(sizeof(Pair), 3);
    DLLIST* b = new DLLIST(sizeof(Pair), 3);
    for (int k : {1, 2, 2, 5}) {
        Pair p{k, 0};
        DLLIST::Append(a, &p);
    }
    for (int k : {2, 3, 5, 6, 7}) {
        Pair p{k, 1};
        DLLIST::Append(b, &p);
    }
    // Both inputs are used up by the merge, so afterwards just the merged list is deleted.
    DLLIST* merged = DLLIST::MergeSorted(a, b, byKey); // frees a and b
    std::string order;
    for (DLLIST* blk = merged; blk; blk = blk->next)
        for (int i = 0; i < blk->count; ++i) {
            auto* p = reinterpret_cast<Pair*>(blk->Element(i));
            order += std::to_string(p->key) + (p->origin ? "b " : "a ");
        }
    // At key 2 the second list's element goes first, then the first list's two in their own order.
    // Key 5 shows the same rule once more.
    EXPECT_EQ(order, "1a 2b 2a 2a 3b 5b 5a 6b 7b ");
    // The result is packed anew: nine elements fill three blocks of three, although the inputs had
    // partly filled last blocks.
    EXPECT_EQ(counts_of(merged), (std::vector<int>{3, 3, 3}));
    DLLIST::DeleteList(merged);
}

TEST(DlList, ValueAndKeySearchesUseTheHeadsOperations)
{
    // Only the head is of the overriding class: the plain blocks made after it
    // are read through the head's operations.
    struct Valued : DLLIST {
        Valued() : DLLIST(sizeof(int), 2) {}
        float ElementValue(const void* e) override
        {
            int v;
            std::memcpy(&v, e, sizeof v);
            return static_cast<float>(v);
        }
        int MatchKey(const void* key, const void* e) override
        {
            return std::memcmp(key, e, sizeof(int)) == 0;
        }
    };
    DLLIST* list = new Valued;
    for (int v : {10, 20, 30, 40, 50})
        DLLIST::Append(list, &v);
    int index = -1;
    EXPECT_EQ(DLLIST::FindPositionByValue(list, index, 40.0f), list->next);
    EXPECT_EQ(index, 1);
    // 45 falls between 40 and 50. The answer is the place after 40 in its own block, not index 0
    // of the block holding 50.
    EXPECT_EQ(DLLIST::FindPositionByValue(list, index, 45.0f), list->next);
    EXPECT_EQ(index, 2); // the end of the block holding 40
    int key = 30;
    // The search takes its key from this global pointer, so changing the variable to 31 below is
    // enough to look for another key.
    ListSearchKey = &key;
    EXPECT_EQ(DLLIST::FindByKeySlot(list, index), list->next);
    EXPECT_EQ(index, 0);
    key = 31;
    EXPECT_EQ(DLLIST::FindByKeySlot(list, index), nullptr);
    // The pointer refers to a local variable and must not outlive it.
    ListSearchKey = nullptr;
    DLLIST::DeleteList(list);
}

TEST(DlList, CapacityAndElementSizeOutsideTheirLimitsGiveAnUnusableBlockInEveryBuild)
{
    struct Case {
        std::uint32_t size;
        int capacity;
        bool usable;
    };
    // Capacities 1 to 127 can be used and an element needs at least one byte. 128 and 200 are
    // refused rather than wrapped, while an element of 65536 bytes is accepted.
    const Case cases[] = {
        {4, 1, true},   {4, 127, true}, {4, 128, false},  {4, 200, false}, {4, 0, false},
        {4, -1, false}, {0, 64, false}, {65536, 2, true}, {1, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", capacity " + std::to_string(c.capacity));
        // Made anew for each case, so the messages checked below belong to that case alone.
        ErrorServiceDouble errors;
        DLLIST* block = new DLLIST(c.size, c.capacity);
        ASSERT_NE(block, nullptr);
        int value = 7;
        // At least one byte even for size 0, so that there is an element to point to.
        std::vector<unsigned char> element(c.size ? c.size : 1, 7);
        if (c.usable) {
            EXPECT_EQ(block->capacity, c.capacity);
            EXPECT_NE(block->storage, nullptr);
            // The element fits in the first block, and Append answers the block that received it.
            EXPECT_EQ(DLLIST::Append(block, element.data()), block);
            EXPECT_TRUE(errors.boxes().empty());
        } else {
            // No wrapped capacity, no storage, and nothing can be stored.
            EXPECT_EQ(block->capacity, 0);
            EXPECT_EQ(block->storage, nullptr);
            EXPECT_EQ(DLLIST::Append(block, &value), nullptr);
            EXPECT_EQ(DLLIST::InsertAt(block, &value, 0), nullptr);
            EXPECT_EQ(DLLIST::TotalCount(block), 0);
            // One message, from making the block; the refused Append and InsertAt add none.
            EXPECT_EQ(errors.texts(), std::vector<std::string>{
                                          "A list cannot be made with " + std::to_string(c.capacity) +
                                          " elements of " + std::to_string(c.size) + " bytes to a block."});
        }
        DLLIST::DeleteList(block);
    }
}

// Sorted searches over long lists go through an index of the blocks. Through
// every kind of change (insertions that shift elements across blocks,
// removals that empty or free blocks, a merge sort that relinks them all,
// a list freed and another made, perhaps at the same address), each search
// still lands where the sorted contents say: on the element, or on the place
// where it would go.
TEST(DlList, SortedSearchOfLongListsFollowsEveryChange)
{
    RandomGenerator random(2106);
    // Turns a block and index into a position counted from the start of the list. The end of one
    // block and the start of the next give the same number: with four elements in the first block,
    // both its index 4 and index 0 of the second are position 4. A search may thus answer either
    // for a missing key.
    auto place_of = [](DLLIST* head, DLLIST* block, int index) {
        int before = 0;
        for (DLLIST* b = head; b; b = b->next) {
            if (b == block)
                return before + index;
            before += b->count;
        }
        return -1; // not a block of the list
    };
    // With four elements to a block the chain has many blocks and changes shape often; with 64
    // most changes stay within a block.
    for (int capacity : {4, 64}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        DLLIST* list = IntList(capacity);
        std::vector<int> model; // the sorted contents; keys are even and distinct
        auto insert = [&](int key) {
            // Duplicates are left out so that a key has one place, the one lower_bound gives in
            // the check.
            if (std::binary_search(model.begin(), model.end(), key))
                return;
            int index = 0;
            DLLIST* block = DLLIST::SearchSorted(list, &key, compare_ints, index);
            DLLIST::InsertAt(block, &key, index);
            model.insert(std::lower_bound(model.begin(), model.end(), key), key);
        };
        auto check = [&](const char* after) {
            SCOPED_TRACE(after);
            ASSERT_EQ(contents_of(list), model);
            for (int probe = 0; probe < 60; ++probe) {
                // Probes run from -50 to 4149 while the keys are even numbers from 0 to 3998, so
                // they fall on keys, between them and beyond both ends.
                const int key = static_cast<int>(random.next() % 4200) - 50;
                int index = -1;
                DLLIST* block = DLLIST::SearchSorted(list, &key, compare_ints, index);
                const auto want = std::lower_bound(model.begin(), model.end(), key) - model.begin();
                ASSERT_EQ(place_of(list, block, index), want) << key;
                // For a key that is present the position alone is not enough: the block and index
                // must name the element itself, not the place past the end of the block before it.
                if (want < static_cast<long>(model.size()) && model[static_cast<std::size_t>(want)] == key) {
                    int found = 0;
                    std::memcpy(&found, block->Element(index), sizeof found);
                    ASSERT_EQ(found, key);
                }
            }
        };
        for (int round = 0; round < 60; ++round) {
            switch (round % 5) {
                case 0: // sorted insertions
                    for (int i = 0; i < 80; ++i)
                        insert(2 * static_cast<int>(random.next() % 2000));
                    check("insertions");
                    break;
                case 1: // removals here and there: elements shift, blocks may empty
                    for (int i = 0; i < 40 && !model.empty(); ++i) {
                        // The loop condition keeps the model from being empty here, so the
                        // remainder is defined.
                        const int at = static_cast<int>(random.next() % model.size());
                        DLLIST::RemoveAt(list, at, nullptr);
                        model.erase(model.begin() + at);
                    }
                    check("removals");
                    break;
                case 2: { // keys appended out of order, then a merge sort relinks every block
                    for (int i = 0; i < 50; ++i) {
                        const int key = 2 * static_cast<int>(random.next() % 2000);
                        if (std::binary_search(model.begin(), model.end(), key))
                            continue;
                        // Inserting at the total count appends, which breaks the order of the list
                        // for a while. The duplicate check above uses the model, which stays
                        // sorted, and no search of the list is made until the merge sort has
                        // restored it.
                        DLLIST::InsertAt(list, &key, DLLIST::TotalCount(list));
                        model.insert(std::lower_bound(model.begin(), model.end(), key), key);
                    }
                    list = DLLIST::MergeSortBlocks(list, compare_ints);
                    check("merge sort");
                    break;
                }
                case 3: { // a run of elements taken out, whole blocks with it
                    const int total = DLLIST::TotalCount(list);
                    if (total > 20) {
                        // With more than 20 elements the divisor is positive, and the range of 15
                        // ends at least six elements before the end, so both lookups below find a
                        // block.
                        int from = static_cast<int>(random.next() % static_cast<unsigned>(total - 20));
                        int to = from + 15;
                        // BlockOfIndex rewrites the index it is given into one within the block,
                        // so copies are passed and from and to stay usable for the model.
                        int start = from;
                        DLLIST* first = DLLIST::BlockOfIndex(list, start);
                        int end = to;
                        DLLIST* last = DLLIST::BlockOfIndex(list, end);
                        // Fifteen elements span several blocks at capacity 4 but at most two at
                        // 64, so both whole-block and partial removals occur. The head may be
                        // replaced through the second argument.
                        DLLIST::RemoveRange(first, list, start, last, end);
                        model.erase(model.begin() + from, model.begin() + to);
                    }
                    check("range removed");
                    break;
                }
                default: // the list freed and made again, perhaps at the same address
                    // Searching just before the deletion means that the old list's blocks were in
                    // use by the search right up to the moment they are freed.
                    check("before remaking");
                    DLLIST::DeleteList(list);
                    list = IntList(capacity);
                    // The new list starts empty, so the model has to be emptied before insert
                    // consults it for duplicates.
                    model.clear();
                    for (int i = 0; i < 300; ++i)
                        insert(2 * static_cast<int>(random.next() % 2000));
                    check("remade");
                    break;
            }
        }
        DLLIST::DeleteList(list);
    }
}
