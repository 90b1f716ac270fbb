// resource_format.h: the compiled form of each resource kind and its
// decoding. The resource compiler (tools/rc) encodes what the script says;
// the loaders decode it, checking every length against the bytes they have.
//
// Encoding: little-endian integers; a text is a 16-bit length and its bytes.
//   string      the text's bytes, nothing else
//   menu        items: count16, then per item flags16 id16 text; MF_POPUP items
//               are followed by their own items
//   accelerator count16, then per entry flags8 key16 command16
//   dialog      style32 ex_style32 x16 y16 cx16 cy16 caption class menu16
//               font_size16 font_face count16, then per control class text
//               text_id16 id32 style32 ex_style32 x16 y16 cx16 cy16
//   bitmap, icon, cursor   hotspot_x16 hotspot_y16, then the image file (PNG)
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The resource kinds, numbered as Windows numbers its resource types.
enum class ResourceType : std::uint16_t {
    Cursor = 1,
    Bitmap = 2,
    Icon = 3,
    Menu = 4,
    Dialog = 5,
    String = 6,
    Accelerator = 9,
};

struct MenuItemTemplate {
    UINT flags = 0; // MF_ flags: MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_HELP...
    UINT id = 0;    // command id (0 for popups and separators)
    std::string text;
    std::vector<MenuItemTemplate> items; // the popup's items
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

struct AcceleratorEntry {
    BYTE flags = 0; // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key = 0;   // a virtual key with FVIRTKEY, else a character code
    WORD command = 0;
};

struct DialogItemTemplate {
    std::string class_name; // "BUTTON", "EDIT", "STATIC", ... or a program class
    std::string text;
    WORD text_id = 0; // a resource id given instead of a text (icons, pictures)
    int id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0; // dialog units
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD ex_style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string caption;
    std::string class_name; // empty: the standard dialog class
    WORD menu = 0;
    WORD font_size = 0; // points; with DS_SETFONT
    std::string font_face;
    std::vector<DialogItemTemplate> items;
};

struct ImageResource {
    POINT hotspot{};            // cursors only
    std::span<const BYTE> file; // the image file's bytes (PNG)
};

std::vector<BYTE> EncodeMenu(const MenuTemplate& menu);
std::vector<BYTE> EncodeAccelerators(const std::vector<AcceleratorEntry>& table);
std::vector<BYTE> EncodeDialog(const DialogTemplate& dialog);
std::vector<BYTE> EncodeImage(POINT hotspot, std::span<const BYTE> file);

// Each gives nothing when the bytes are short, overlong or malformed.
std::optional<MenuTemplate> DecodeMenu(std::span<const BYTE> bytes);
std::optional<std::vector<AcceleratorEntry>> DecodeAccelerators(std::span<const BYTE> bytes);
std::optional<DialogTemplate> DecodeDialog(std::span<const BYTE> bytes);
std::optional<ImageResource> DecodeImage(std::span<const BYTE> bytes);

} // namespace platform
