// handle_table.h: issues the values of every handle the platform hands out
// (windows, menus, cursors and, later, drawing objects) and finds the object
// behind a value. Values are never reused while the process runs, so a stale
// handle finds nothing instead of a newer object; the live count serves leak
// tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class HandleKind : std::uint8_t {
    Window,
    Instance,
    Menu,
    Accelerator,
    Icon,
    Cursor,
    Bitmap,
    DrawingObject,
    Other,
};
inline constexpr int kHandleKindCount = 9;

// Registers the object and returns its new handle value (never 0, never a
// 16-bit value, so it cannot be mistaken for a numeric resource name).
std::uintptr_t AddHandle(HandleKind kind, void* object);
// The object behind the value when it is live and of the kind, else nullptr.
void* FindHandle(std::uintptr_t value, HandleKind kind);
// Forgets the value; false when it was not live.
bool RemoveHandle(std::uintptr_t value);
std::size_t LiveHandleCount();
std::size_t LiveHandleCount(HandleKind kind);

template <typename Handle>
std::uintptr_t HandleValue(Handle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}
template <typename Handle>
Handle MakeHandle(std::uintptr_t value)
{
    return reinterpret_cast<Handle>(value);
}

} // namespace platform
