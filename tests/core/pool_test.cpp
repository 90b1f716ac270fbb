// The pool allocator: recycling by exact size, the slot-block stacks and the
// spare list, blocks from before the pool, and the out-of-memory paths. These
// tests run the real pool in every build (the sanitizer build's pass-through is
// turned off for them).
#include "core/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/errors.h"
#include "support/error_double.h"

namespace {
// A private, empty pool for one test; whatever pool and settings were there
// before come back afterwards.
class PoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_root_ = PoolRoot;
        PoolRoot = nullptr;
        saved_pass_through_ = SetPoolPassThrough(false);
        saved_flag_ = OutOfMemoryFlag;
        OutOfMemoryFlag = 0;
    }

    void TearDown() override
    {
        SetSystemAllocator(nullptr);
        DestroyPool();
        PoolRoot = saved_root_;
        SetPoolPassThrough(saved_pass_through_);
        OutOfMemoryFlag = saved_flag_;
    }

    static PoolSizeEntry* entry_of(std::size_t size)
    {
        for (PoolSizeEntry* e = PoolRoot->chains[(size >> 4) & 127]; e; e = e->next)
            if (e->size == size)
                return e;
        return nullptr;
    }

    // Count of blocks waiting for `size`.
    static std::size_t waiting(std::size_t size)
    {
        PoolSizeEntry* e = entry_of(size);
        std::size_t n = 0;
        for (PoolSlotBlock* s = e ? e->newest : nullptr; s; s = s->next)
            n += s->count;
        return n;
    }

    static std::vector<void*> take(std::size_t size, int count)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < count; ++i)
            blocks.push_back(PoolAlloc(size));
        return blocks;
    }

private:
    PoolRootRecord* saved_root_ = nullptr;
    bool saved_pass_through_ = false;
    std::uint32_t saved_flag_ = 0;
};

// Fails every request while it lives.
void* refuse(std::size_t) { return nullptr; }
} // namespace

TEST_F(PoolTest, SizeZeroGivesNoBlockWithAndWithoutThePool)
{
    EXPECT_EQ(PoolAlloc(0), nullptr);
    ASSERT_TRUE(CreatePool());
    EXPECT_EQ(PoolAlloc(0), nullptr);
}

TEST_F(PoolTest, FreeingNoBlockDoesNothingWithAndWithoutThePool)
{
    ErrorServiceDouble errors;
    FreeBlock(nullptr);
    PoolFree(nullptr);
    ASSERT_TRUE(CreatePool());
    FreeBlock(nullptr);
    PoolFree(nullptr);
    for (PoolSizeEntry* head : PoolRoot->chains)
        EXPECT_EQ(head, nullptr);
    EXPECT_EQ(PoolRoot->spare, nullptr);
    EXPECT_TRUE(errors.boxes().empty());
}

TEST_F(PoolTest, BlocksInUseCountEveryWayOfTakingAndGivingBack)
{
    for (bool pooled : {false, true}) {
        SCOPED_TRACE(pooled);
        if (pooled) {
            ASSERT_TRUE(CreatePool());
        }
        const std::int64_t start = PoolBlocksInUse;
        void* a = PoolAlloc(40);
        void* b = AllocBlock(24);
        char* c = DupString("text");
        void* reused = PoolAlloc(40);
        EXPECT_EQ(PoolBlocksInUse, start + 4);
        PoolFree(a);
        FreeBlock(reused);
        EXPECT_EQ(PoolBlocksInUse, start + 2);
        a = PoolAlloc(40); // from the free list when pooled
        EXPECT_EQ(PoolBlocksInUse, start + 3);
        PoolFree(a);
        ReleaseBlock(b);
        FreeBlock(c);
        EXPECT_EQ(PoolBlocksInUse, start);
    }
}

TEST_F(PoolTest, BlocksRememberTheirSizeAndAreSixteenByteAligned)
{
    std::vector<void*> blocks;
    for (std::size_t size = 1; size <= 300; ++size) {
        void* before_pool = AllocBlock(size);
        ASSERT_NE(before_pool, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(before_pool) % 16, 0u) << "size " << size;
        EXPECT_EQ(BlockSize(before_pool), size);
        blocks.push_back(before_pool);
    }
    ASSERT_TRUE(CreatePool());
    for (void* block : blocks)
        FreeBlock(block);
    // Recycled blocks and fresh ones alike.
    for (std::size_t size = 1; size <= 600; ++size) {
        void* block = PoolAlloc(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << "size " << size;
        EXPECT_EQ(BlockSize(block), size);
        std::memset(block, 0xAB, size); // the whole size is usable
        FreeBlock(block);
    }
}

TEST_F(PoolTest, SizesSharingAChainNeverServeEachOther)
{
    ASSERT_TRUE(CreatePool());
    ASSERT_EQ((16 >> 4) & 127, (2064 >> 4) & 127);
    void* small = PoolAlloc(16);
    void* large = PoolAlloc(2064);
    FreeBlock(small);
    FreeBlock(large);

    void* large_again = PoolAlloc(2064);
    void* small_again = PoolAlloc(16);
    EXPECT_EQ(large_again, large);
    EXPECT_EQ(small_again, small);

    // With only a small block waiting, a large request is not served by it.
    FreeBlock(small_again);
    void* other_large = PoolAlloc(2064);
    EXPECT_NE(other_large, small_again);
    EXPECT_EQ(BlockSize(other_large), 2064u);
    EXPECT_EQ(waiting(16), 1u);
    FreeBlock(other_large);
    FreeBlock(large_again);
}

TEST_F(PoolTest, NewestFreedBlockOfASizeIsHandedOutFirst)
{
    ASSERT_TRUE(CreatePool());
    std::vector<void*> blocks = take(40, 5);
    for (void* block : blocks)
        FreeBlock(block);
    for (int i = 4; i >= 0; --i)
        EXPECT_EQ(PoolAlloc(40), blocks[static_cast<std::size_t>(i)]) << "i = " << i;
    for (void* block : blocks)
        FreeBlock(block);
}

TEST_F(PoolTest, FreedBlocksStayInThePoolUntilItIsEmptied)
{
    ASSERT_TRUE(CreatePool());
    std::vector<void*> blocks = take(72, 100);
    for (void* block : blocks)
        FreeBlock(block);
    EXPECT_EQ(waiting(72), 100u);
    // A hundred more of the size reach the system not once: all come back.
    std::vector<void*> again = take(72, 100);
    EXPECT_EQ(waiting(72), 0u);
    std::sort(blocks.begin(), blocks.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, blocks);
    for (void* block : again)
        FreeBlock(block);
}

TEST_F(PoolTest, ThirtyThirdFreeOpensASecondSlotBlockAndEmptiedOnesGoToTheSpareList)
{
    ASSERT_TRUE(CreatePool());
    std::vector<void*> blocks = take(48, 33);
    for (int i = 0; i < 32; ++i)
        FreeBlock(blocks[static_cast<std::size_t>(i)]);
    PoolSizeEntry* entry = entry_of(48);
    ASSERT_NE(entry, nullptr);
    PoolSlotBlock* first = entry->newest;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 32u);
    EXPECT_EQ(first->next, nullptr);

    FreeBlock(blocks[32]);
    PoolSlotBlock* second = entry->newest;
    ASSERT_NE(second, first);
    EXPECT_EQ(second->count, 1u);
    EXPECT_EQ(second->next, first);

    // The first allocation empties the second slot block; 32 more empty the first.
    EXPECT_EQ(PoolAlloc(48), blocks[32]);
    EXPECT_EQ(entry->newest, first);
    EXPECT_EQ(PoolRoot->spare, second);
    for (int i = 31; i >= 0; --i)
        EXPECT_EQ(PoolAlloc(48), blocks[static_cast<std::size_t>(i)]);
    EXPECT_EQ(entry->newest, nullptr);
    // The one emptied last is in front.
    ASSERT_EQ(PoolRoot->spare, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);

    // The next free of a size without a slot block takes the front spare.
    void* other = PoolAlloc(96);
    FreeBlock(other);
    EXPECT_EQ(entry_of(96)->newest, first);
    EXPECT_EQ(first->count, 1u);
    EXPECT_EQ(PoolRoot->spare, second);

    // Freed again, the size takes the remaining spare before asking the system.
    for (int i = 0; i < 32; ++i)
        FreeBlock(blocks[static_cast<std::size_t>(i)]);
    EXPECT_EQ(entry->newest, second);
    EXPECT_EQ(PoolRoot->spare, nullptr);
    FreeBlock(blocks[32]);
    ASSERT_NE(entry->newest, second);
    EXPECT_EQ(entry->newest->next, second);
}

TEST_F(PoolTest, BlockTakenBeforeThePoolIsRecycledAfterIt)
{
    void* early = AllocBlock(56);
    ASSERT_NE(early, nullptr);
    char* early_text = DupString("made before the pool");
    ASSERT_NE(early_text, nullptr);
    ASSERT_TRUE(CreatePool());
    FreeBlock(early);
    FreeBlock(early_text);
    EXPECT_EQ(PoolAlloc(56), early);
    EXPECT_EQ(PoolAlloc(std::strlen("made before the pool") + 14), early_text);
    FreeBlock(early);
    FreeBlock(early_text);
}

TEST_F(PoolTest, DupStringLeavesThirteenSpareBytes)
{
    ASSERT_TRUE(CreatePool());
    EXPECT_EQ(DupString(nullptr), nullptr);
    struct Case {
        const char* text;
        std::size_t block_size;
    };
    for (const Case& c : {Case{"", 14}, Case{"a", 15}, Case{"label text", 24}}) {
        SCOPED_TRACE(c.text);
        char* copy = DupString(c.text);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.text);
        EXPECT_NE(copy, c.text);
        EXPECT_EQ(BlockSize(copy), c.block_size);
        FreeBlock(copy);
    }
}

TEST_F(PoolTest, FreeAllPoolsEmptiesThePoolAndLeavesBlocksInUseAlone)
{
    ASSERT_TRUE(CreatePool());
    std::vector<void*> freed = take(24, 40);
    std::vector<void*> in_use = take(24, 3);
    std::memset(in_use[0], 'x', 24);
    for (void* block : freed)
        FreeBlock(block);
    FreeBlock(PoolAlloc(200));
    in_use.push_back(PoolAlloc(200)); // empties that size's slot block onto the spare list
    ASSERT_NE(PoolRoot->spare, nullptr);

    FreeAllPools();
    for (PoolSizeEntry* head : PoolRoot->chains)
        EXPECT_EQ(head, nullptr);
    EXPECT_EQ(PoolRoot->spare, nullptr);
    EXPECT_EQ(static_cast<char*>(in_use[0])[23], 'x');

    DestroyPool();
    EXPECT_EQ(PoolRoot, nullptr);
    // Without the pool the blocks still in use go straight back to the system.
    for (void* block : in_use)
        FreeBlock(block);
}

TEST_F(PoolTest, PassThroughHandsEveryBlockBackToTheSystem)
{
    ASSERT_TRUE(CreatePool());
    SetPoolPassThrough(true);
    void* block = PoolAlloc(32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(BlockSize(block), 32u);
    FreeBlock(block);
    EXPECT_EQ(PoolRoot->chains[2], nullptr);
    SetPoolPassThrough(false);
}

TEST_F(PoolTest, AllocationFailureShowsTheFatalBoxAndPostsTheExit)
{
    ErrorServiceDouble errors;
    ASSERT_TRUE(CreatePool());
    SetSystemAllocator(refuse);
    EXPECT_EQ(PoolAlloc(64), nullptr);
    SetSystemAllocator(nullptr);

    EXPECT_EQ(OutOfMemoryFlag, 1u);
    ASSERT_EQ(errors.boxes().size(), 1u);
    EXPECT_EQ(errors.boxes()[0].text, "Out of memory. Sorry!");
    EXPECT_EQ(errors.boxes()[0].title, "Fatal Error");
    EXPECT_TRUE(errors.boxes()[0].fatal);
    EXPECT_EQ(errors.commands(), (std::vector<unsigned>{516, 529}));

    // Every later box is the fatal one, though memory is there again.
    ShowError("Anything else");
    ASSERT_EQ(errors.boxes().size(), 2u);
    EXPECT_EQ(errors.boxes()[1].title, "Fatal Error");
    EXPECT_TRUE(errors.boxes()[1].fatal);
    void* block = PoolAlloc(64);
    EXPECT_NE(block, nullptr);
    FreeBlock(block);
    EXPECT_EQ(OutOfMemoryFlag, 1u);
}

TEST_F(PoolTest, SizeTooLargeForTheHeaderFailsLikeAnyAllocation)
{
    ErrorServiceDouble errors;
    EXPECT_EQ(AllocBlock(std::numeric_limits<std::size_t>::max() - 8), nullptr);
    EXPECT_EQ(OutOfMemoryFlag, 1u);
    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Out of memory. Sorry!"});
}

TEST_F(PoolTest, FreeWithoutASlotBlockReportsAndGivesTheBlockBack)
{
    ErrorServiceDouble errors;
    ASSERT_TRUE(CreatePool());
    void* block = PoolAlloc(80); // makes the size's entry
    ASSERT_NE(block, nullptr);
    SetSystemAllocator(refuse);
    FreeBlock(block); // needs a slot block; neither a spare nor the system has one
    SetSystemAllocator(nullptr);

    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Memory error: Failed to create heap block."});
    ASSERT_EQ(errors.boxes().size(), 1u);
    EXPECT_EQ(errors.boxes()[0].title, "Error");
    EXPECT_EQ(OutOfMemoryFlag, 0u);
    EXPECT_TRUE(errors.commands().empty());
    EXPECT_EQ(waiting(80), 0u); // not kept (the sanitizer build checks it went back, not lost)
}

TEST_F(PoolTest, FreeOfANewSizeWithoutRoomForItsEntryReportsAndGivesTheBlockBack)
{
    ErrorServiceDouble errors;
    void* block = AllocBlock(112); // before the pool: no entry for the size yet
    ASSERT_TRUE(CreatePool());
    SetSystemAllocator(refuse);
    FreeBlock(block);
    SetSystemAllocator(nullptr);
    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Memory error: Failed to create heap block."});
    EXPECT_EQ(entry_of(112), nullptr);
}

TEST_F(PoolTest, FullSlotBlockWithoutRoomForANewOneReportsAndGivesTheBlockBack)
{
    ErrorServiceDouble errors;
    ASSERT_TRUE(CreatePool());
    std::vector<void*> blocks = take(128, 33);
    for (int i = 0; i < 32; ++i)
        FreeBlock(blocks[static_cast<std::size_t>(i)]);
    SetSystemAllocator(refuse);
    FreeBlock(blocks[32]);
    SetSystemAllocator(nullptr);
    EXPECT_EQ(errors.texts(), std::vector<std::string>{"Memory error: Failed to create heap block."});
    EXPECT_EQ(waiting(128), 32u);
    EXPECT_EQ(PoolAlloc(128), blocks[31]);
    FreeBlock(blocks[31]);
}

// Small blocks are carved from chunks: they keep their sizes and alignment,
// never overlap across several chunks, and a chunk goes back to the system
// once every block carved from it has, whether through emptying the pool or
// a block freed after the pool is gone.
TEST_F(PoolTest, CarvedBlocksNeverOverlapAndTheirChunksGoBackWithTheLastBlock)
{
    const std::size_t held_before = PoolChunksHeld();
    ASSERT_TRUE(CreatePool());
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    std::size_t bytes = 0;
    for (int i = 0; bytes < 3 * 1024 * 1024; ++i) {
        const std::size_t size = 16 + 8 * static_cast<std::size_t>((i * 7919) % 31) + (i % 3 == 0 ? 900 : 0);
        auto* block = static_cast<unsigned char*>(PoolAlloc(size));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
        ASSERT_EQ(BlockSize(block), size);
        std::memset(block, i & 0xff, size);
        blocks.emplace_back(block, size);
        bytes += size;
    }
    EXPECT_GT(PoolChunksHeld(), held_before + 2);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        ASSERT_EQ(BlockSize(block), size) << i;
        for (std::size_t b = 0; b < size; ++b)
            ASSERT_EQ(block[b], i & 0xff) << i;
    }
    // All but one freed into the pool: the pool keeps them, so the chunks stay.
    unsigned char* kept = blocks.back().first;
    blocks.pop_back();
    const std::size_t held_while_pooled = PoolChunksHeld();
    for (const auto& [block, size] : blocks)
        FreeBlock(block);
    EXPECT_EQ(PoolChunksHeld(), held_while_pooled);
    // Emptied, the pool gives every chunk back but the kept block's.
    DestroyPool();
    EXPECT_EQ(PoolChunksHeld(), held_before + 1);
    EXPECT_EQ(kept[0], (blocks.size()) & 0xff);
    FreeBlock(kept); // no pool: straight back, and its chunk with it
    EXPECT_EQ(PoolChunksHeld(), held_before);
}

// An allocator installed in the system's place (as the out-of-memory tests
// do) is asked for every block, none carved past it, so it decides each one.
TEST_F(PoolTest, AnInstalledAllocatorIsAskedForEveryBlock)
{
    ASSERT_TRUE(CreatePool());
    static int calls;
    calls = 0;
    SetSystemAllocator([](std::size_t bytes) {
        ++calls;
        return std::malloc(bytes);
    });
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(PoolAlloc(32));
    EXPECT_GE(calls, 100);
    for (void* block : blocks)
        ReleaseBlock(block);
}

TEST(PoolBuild, SanitizerBuildPassesRequestsToTheSystemAndTheNormalBuildPools)
{
#ifdef VORLAN_SANITIZE
    EXPECT_TRUE(PoolPassThrough());
#else
    EXPECT_FALSE(PoolPassThrough());
#endif
}
