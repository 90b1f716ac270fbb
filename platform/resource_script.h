// resource_script.h: our RC-like resource script, compiled into resources.
//
// What a script may hold (keywords in capitals, "{" and "}" may stand for
// BEGIN and END, comments as in C++, #define NAME number):
//   STRINGTABLE BEGIN id, "text" ... END
//   id MENU BEGIN MENUITEM "text", id [, GRAYED|INACTIVE|CHECKED|HELP|MENUBREAK|MENUBARBREAK]...
//                 MENUITEM SEPARATOR    POPUP "text" [, flags] BEGIN ... END  END
//   id ACCELERATORS BEGIN event, id [, ASCII|VIRTKEY] [, NOINVERT|ALT|SHIFT|CONTROL]... END
//      (event: "a", "^A" for Ctrl+A, a number or a VK_ name)
//   id DIALOG[EX] x, y, cx, cy  [STYLE s] [EXSTYLE s] [CAPTION "t"] [FONT size, "face"]
//                 [CLASS "c"] [MENU id]  BEGIN controls END
//      controls: CONTROL "text"|id, id, "class", style, x, y, cx, cy [, exstyle]
//                LTEXT CTEXT RTEXT PUSHBUTTON DEFPUSHBUTTON CHECKBOX AUTOCHECKBOX
//                RADIOBUTTON AUTORADIOBUTTON GROUPBOX "text", id, x, y, cx, cy [, style [, exstyle]]
//                EDITTEXT LISTBOX COMBOBOX SCROLLBAR id, x, y, cx, cy [, style [, exstyle]]
//                ICON "text"|id, id, x, y [, cx, cy [, style [, exstyle]]]
//      styles: names and numbers joined by "|", NOT removes a default style.
//   id BITMAP "file.png"   id ICON "file.png"   id CURSOR "file.png" [, hotspot_x, hotspot_y]
// Strings take C escapes (\n, \t, \\, \", \xhh, octal) and "" for a quote;
// the script is ASCII, other bytes are written as escapes.
#pragma once

#include "platform/resource_format.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CompiledResource {
    ResourceType type;
    int id;
    std::vector<BYTE> data;
};

struct ResourceScriptResult {
    std::vector<CompiledResource> resources;
    std::vector<std::string> errors; // "name:line: what", in order
    bool ok() const { return errors.empty(); }
};

// Reads a file the script names (bitmaps, icons, cursors); nothing when it
// cannot be read.
using ResourceFileReader = std::function<std::optional<std::vector<BYTE>>(const std::string& file)>;

ResourceScriptResult CompileResourceScript(std::string_view text, const std::string& source_name,
                                           const ResourceFileReader& read_file);

} // namespace platform
