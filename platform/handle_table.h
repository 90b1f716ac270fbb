// handle_table.h: issues the values of every handle the platform hands out
// (windows, menus, cursors, drawing objects, device contexts, memory
// blocks) and finds the object behind a value. Values are never reused while
// the process runs, so a stale handle finds nothing instead of a newer
// object; the live counts serve leak tests. The table may own the object
// behind a handle, which then goes when the handle is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
    DeviceContext,
    Memory,
    MetaFile,
    Other,
};
inline constexpr int kHandleKindCount = 12;

// Registers an object the caller keeps and returns its new handle value
// (never 0, never a 16-bit value, so it cannot be mistaken for a numeric
// resource name).
std::uintptr_t AddHandle(HandleKind kind, void* object);
// Registers an object the table owns from now on; `destroy` frees it.
std::uintptr_t AddHandle(HandleKind kind, void* object, void (*destroy)(void*));
template <typename T>
std::uintptr_t AddOwnedHandle(HandleKind kind, std::unique_ptr<T> object)
{
    return AddHandle(kind, object.release(), [](void* p) { delete static_cast<T*>(p); });
}
// The object behind the value when it is live and of the kind, else nullptr.
void* FindHandle(std::uintptr_t value, HandleKind kind);
template <typename T>
T* FindHandleAs(std::uintptr_t value, HandleKind kind)
{
    return static_cast<T*>(FindHandle(value, kind));
}
// Forgets the value, destroying the object when the table owns it; false
// when it was not live. The value is gone before the object's destructor
// runs, so a destructor may remove other handles.
bool RemoveHandle(std::uintptr_t value);
// Removes every handle of a kind whose object `keep` (when given) does not
// keep: the fresh start of a process-wide table.
void RemoveHandles(HandleKind kind, const std::function<bool(void*)>& keep = {});
// The live values of a kind, in no particular order.
std::vector<std::uintptr_t> LiveHandles(HandleKind kind);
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
