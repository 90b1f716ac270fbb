// window_class.cpp: window classes: registration, lookup by name or atom,
// and the class words. Names compare without regard to case, as on Windows.
#include "platform/window_kernel.h"

#include "platform/system_classes.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace platform {
namespace {
constexpr int kPointer = static_cast<int>(sizeof(LONG_PTR));

// Rounds up to a multiple of the pointer size: with 8 bytes, 4 gives (4 + 7) / 8 * 8 = 8, 9 gives
// 16 and 0 stays 0.
int round_to_pointers(int bytes) { return (bytes + kPointer - 1) / kPointer * kPointer; }

bool read_bytes(const std::vector<BYTE>& bytes, int index, void* value, int size)
{
    // The whole value must fit: with 16 bytes and an 8-byte value, index 8 is the last one
    // accepted. On refusal the caller's value is left untouched.
    if (index < 0 || index + size > static_cast<int>(bytes.size()))
        return false;
    // A byte copy, since the index need not be a multiple of the value's alignment.
    std::memcpy(value, bytes.data() + index, static_cast<size_t>(size));
    return true;
}

bool write_bytes(std::vector<BYTE>& bytes, int index, const void* value, int size)
{
    if (index < 0 || index + size > static_cast<int>(bytes.size()))
        return false;
    std::memcpy(bytes.data() + index, value, static_cast<size_t>(size));
    return true;
}
} // namespace

// The instance is ignored, so class names are unique across the program. A miss may register a
// system class and search again, so a lookup can change the class list. The returned pointer is
// owned by the kernel and ends with UnregisterClass.
WindowClass* FindClass(LPCSTR class_name, HINSTANCE)
{
    if (!class_name)
        return nullptr;
    for (auto& cls : Kernel().classes) {
        if (IS_INTRESOURCE(class_name)) {
            if (cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(class_name)))
                return cls.get();
        } else if (strcasecmp(cls->name.c_str(), class_name) == 0) {
            return cls.get();
        }
    }
    // System classes (the scroll-bar control, ...) come into being on first use.
    if (RegisterSystemClass(class_name))
        return FindClass(class_name, nullptr);
    return nullptr;
}

// Shared with the window words: reads and writes of extra bytes with bounds.
bool ReadExtraBytes(const std::vector<BYTE>& bytes, int index, void* value, int size)
{
    return read_bytes(bytes, index, value, size);
}

bool WriteExtraBytes(std::vector<BYTE>& bytes, int index, const void* value, int size)
{
    return write_bytes(bytes, index, value, size);
}

} // namespace platform

using namespace platform;

// Returns 0 and adds no class of the caller's when an argument is unusable or the name is taken;
// otherwise returns the new class's atom, which works in place of the name in FindClass.
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0)
        return 0;
    if (IS_INTRESOURCE(wc->lpszClassName) || FindClass(wc->lpszClassName, wc->hInstance))
        return 0;
    auto cls = std::make_unique<WindowClass>();
    KernelState& kernel = Kernel();
    cls->name = wc->lpszClassName;
    cls->atom = kernel.next_atom++;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    // A textual menu name is copied, so the caller's string need not outlive the call; a numeric
    // one is kept as its value. Readers use menu_name when menu_name_text is empty.
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
        cls->menu_name_text = wc->lpszMenuName;
        cls->menu_name = 0;
    } else {
        cls->menu_name = reinterpret_cast<LONG_PTR>(wc->lpszMenuName);
    }
    cls->extra.assign(static_cast<size_t>(round_to_pointers(wc->cbClsExtra)), 0);
    // Extra window bytes come in whole pointers: a word the program sizes for
    // 32 bits but fills with a handle or pointer must hold 64 bits here.
    cls->window_extra = round_to_pointers(wc->cbWndExtra);
    // Read before the move below, which leaves cls null.
    const ATOM atom = cls->atom;
    kernel.classes.push_back(std::move(cls));
    return atom;
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance)
{
    WindowClass* cls = FindClass(class_name, instance);
    // Windows refer to their class record, so a class still in use must not be erased.
    if (!cls || cls->window_count > 0)
        return FALSE;
    auto& classes = Kernel().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->get() == cls) {
            classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// Lends pointers to the class's own strings, valid while the class stays registered. The extra
// sizes are the rounded ones: a class registered with 4 bytes reports 8 where pointers have 8.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc)
{
    WindowClass* cls = FindClass(class_name, instance);
    if (!cls || !wc)
        return FALSE;
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = static_cast<int>(cls->extra.size());
    wc->cbWndExtra = cls->window_extra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    wc->lpszMenuName =
        cls->menu_name_text.empty() ? reinterpret_cast<LPCSTR>(cls->menu_name) : cls->menu_name_text.c_str();
    wc->lpszClassName = cls->name.c_str();
    return TRUE;
}

int GetClassName(HWND window, LPSTR buffer, int size)
{
    Window* w = FindWindowRecord(window);
    if (!w || !buffer || size <= 0)
        return 0;
    const std::string name = w->is_desktop ? "#32769" : w->window_class->name;
    // The size includes the terminator: "Button" into a buffer of 5 becomes "Butt" and returns 4.
    const int length = std::min(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

ULONG_PTR GetClassLongPtr(HWND window, int index)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    WindowClass& cls = *w->window_class;
    if (index >= 0) {
        // Stays 0 if the index is out of bounds, so failure looks like a stored zero.
        ULONG_PTR value = 0;
        ReadExtraBytes(cls.extra, index, &value, sizeof value);
        return value;
    }
    switch (index) {
        case GCLP_MENUNAME:
            return cls.menu_name_text.empty() ? static_cast<ULONG_PTR>(cls.menu_name)
                                              : reinterpret_cast<ULONG_PTR>(cls.menu_name_text.c_str());
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(cls.background);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(cls.cursor);
        case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(cls.icon);
        case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(cls.instance);
        case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(cls.window_extra);
        case GCL_CBCLSEXTRA: return cls.extra.size();
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(cls.proc);
        case GCL_STYLE: return cls.style;
        default: return 0;
    }
}

// Changes the class record shared by all windows of the class, not just this window. Returns the
// previous value, so 0 can mean either failure or an old value of 0.
ULONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value)
{
    Window* w = FindOrdinaryWindow(window);
    if (!w)
        return 0;
    WindowClass& cls = *w->window_class;
    // Must be read before the write below replaces it.
    const ULONG_PTR old = GetClassLongPtr(window, index);
    if (index >= 0) {
        return WriteExtraBytes(cls.extra, index, &value, sizeof value) ? old : 0;
    }
    switch (index) {
        case GCLP_HBRBACKGROUND: cls.background = reinterpret_cast<HBRUSH>(value); break;
        case GCLP_HCURSOR: cls.cursor = reinterpret_cast<HCURSOR>(value); break;
        case GCLP_HICON: cls.icon = reinterpret_cast<HICON>(value); break;
        case GCLP_WNDPROC: cls.proc = reinterpret_cast<WNDPROC>(value); break;
        case GCL_STYLE: cls.style = static_cast<UINT>(value); break;
        // The menu name, module and extra sizes can be read but not set here.
        default: return 0;
    }
    return old;
}
