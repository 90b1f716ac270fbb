// global_memory.h: movable memory blocks behind handles (GlobalAlloc and
// LocalAlloc), as the clipboard and the windows' state handles use them.
// Both kinds are one kind here; a handle is never a pointer, so a block is
// reached through Lock.
#pragma once

#include "platform/win_types.h"

#include <cstddef>

using SIZE_T = std::size_t;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;

// Blocks always start zeroed. Free returns nullptr on success, the handle
// when it was not a live block.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
LPVOID LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);
SIZE_T LocalSize(HLOCAL block);

namespace platform {
// Makes the next `count` GlobalAlloc calls fail (answer nullptr), as a full
// memory would: tests of the callers' failure paths.
void FailNextGlobalAllocs(int count);
} // namespace platform
