// global_memory.cpp: the table of movable blocks.
#include "platform/global_memory.h"

#include "platform/handle_table.h"

#include <map>
#include <vector>

namespace {
struct Block {
    std::vector<BYTE> bytes;
    int locks = 0;
};

std::map<std::uintptr_t, Block>& blocks()
{
    static std::map<std::uintptr_t, Block> table;
    return table;
}

Block* find(HANDLE handle)
{
    auto it = blocks().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == blocks().end() ? nullptr : &it->second;
}
} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    // Each block gets a byte even when none is asked for, so its lock gives
    // a pointer that is not null.
    Block block;
    block.bytes.assign(bytes ? bytes : 1, 0);
    const std::uintptr_t value = platform::AddHandle(platform::HandleKind::Other, nullptr);
    blocks().emplace(value, std::move(block));
    return reinterpret_cast<HGLOBAL>(value);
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
    return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (!find(handle))
        return handle;
    blocks().erase(reinterpret_cast<std::uintptr_t>(handle));
    platform::RemoveHandle(reinterpret_cast<std::uintptr_t>(handle));
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    Block* b = find(handle);
    return b ? b->bytes.size() : 0;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
LPVOID LocalLock(HLOCAL block) { return GlobalLock(block); }
BOOL LocalUnlock(HLOCAL block) { return GlobalUnlock(block); }
HLOCAL LocalFree(HLOCAL block) { return GlobalFree(block); }
SIZE_T LocalSize(HLOCAL block) { return GlobalSize(block); }
