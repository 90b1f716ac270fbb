// resources.h: the program's resources by number: LoadString, and the
// templates of menus, accelerators, dialogs and the image files of bitmaps,
// icons and cursors, which the menu, dialog and drawing layers turn into
// their objects. They come from the resource script compiled into the
// program, or from a set a test installs.
#pragma once

#include "platform/resource_format.h"
#include "platform/resource_script.h"
#include "platform/window.h"

#include <optional>
#include <span>
#include <vector>

// Standard cursors and icons, named by their Windows numbers.
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR const IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCSTR const IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline LPCSTR const IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline LPCSTR const IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline LPCSTR const IDC_SIZENS = MAKEINTRESOURCE(32645);
inline LPCSTR const IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline LPCSTR const IDC_NO = MAKEINTRESOURCE(32648);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCE(32649);
inline LPCSTR const IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline LPCSTR const IDC_HELP = MAKEINTRESOURCE(32651);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR const IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR const IDI_ASTERISK = MAKEINTRESOURCE(32516);

// Copies string id into the buffer (at most size - 1 bytes, then a zero) and
// returns the bytes copied; 0, with an empty buffer, when there is no such
// string. The instance is accepted for the Windows shape; there is one module.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

namespace platform {

// The encoded bytes of a resource, or nothing.
std::optional<std::span<const BYTE>> FindResourceData(ResourceType type, int id);
// Whole string id, or nothing.
std::optional<std::string> LoadStringResource(int id);
std::optional<MenuTemplate> LoadMenuTemplate(int id);
std::optional<std::vector<AcceleratorEntry>> LoadAcceleratorTemplate(int id);
std::optional<DialogTemplate> LoadDialogTemplate(int id);
// Bitmaps, icons and cursors: the image file and a cursor's hot spot.
std::optional<ImageResource> LoadImageResource(ResourceType type, int id);
// The ids of every resource of a kind, ascending.
std::vector<int> ResourceIds(ResourceType type);

// Makes the loaders read the given resources instead of the compiled ones
// while it lives (for tests of scripts of their own).
class ScopedResourceOverride {
public:
    explicit ScopedResourceOverride(std::vector<CompiledResource> resources);
    ~ScopedResourceOverride();
    ScopedResourceOverride(const ScopedResourceOverride&) = delete;
    ScopedResourceOverride& operator=(const ScopedResourceOverride&) = delete;

private:
    std::vector<CompiledResource> resources_;
    const std::vector<CompiledResource>* previous_;
};

} // namespace platform
