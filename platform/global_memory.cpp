// global_memory.cpp: the table of movable blocks.
#include "platform/global_memory.h"

#include "platform/handle_table.h"

#include <memory>
#include <vector>

namespace {
struct Block {
    // Sized once in GlobalAlloc and not resized afterwards, so pointers from GlobalLock hold until
    // the block is freed.
    std::vector<BYTE> bytes;
    int locks = 0;
};

Block* find(HANDLE handle)
{
    return platform::FindHandleAs<Block>(platform::HandleValue(handle), platform::HandleKind::Memory);
}
} // namespace

namespace {
int failing_allocs = 0;
}

// Replaces any count still pending; a negative count clears it.
void platform::FailNextGlobalAllocs(int count) { failing_allocs = count > 0 ? count : 0; }

// The flags are ignored: even GMEM_FIXED yields a handle that must be locked.
HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    if (failing_allocs > 0) {
        --failing_allocs;
        return nullptr;
    }
    // Each block gets a byte even when none is asked for, so its lock gives
    // a pointer that is not null.
    auto block = std::make_unique<Block>();
    block->bytes.assign(bytes ? bytes : 1, 0);
    return platform::MakeHandle<HGLOBAL>(
        platform::AddOwnedHandle(platform::HandleKind::Memory, std::move(block)));
}

LPVOID GlobalLock(HGLOBAL handle)
{
    Block* b = find(handle);
    if (!b)
        return nullptr;
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    Block* b = find(handle);
    if (!b || b->locks == 0)
        return FALSE;
    // The last unlock returns FALSE, as a failed one does: after two locks, the calls answer TRUE,
    // then FALSE.
    return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (!find(handle))
        return handle;
    // The lock count is not consulted, so pointers from earlier locks end with the block.
    platform::RemoveHandle(platform::HandleValue(handle));
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    Block* b = find(handle);
    // A block requested with 0 bytes reports 1; 0 means no live block.
    return b ? b->bytes.size() : 0;
}

// Forwarding means local allocations also use up the pending failures.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
LPVOID LocalLock(HLOCAL block) { return GlobalLock(block); }
BOOL LocalUnlock(HLOCAL block) { return GlobalUnlock(block); }
HLOCAL LocalFree(HLOCAL block) { return GlobalFree(block); }
SIZE_T LocalSize(HLOCAL block) { return GlobalSize(block); }
