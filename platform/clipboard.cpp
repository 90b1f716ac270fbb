// clipboard.cpp: the clipboard's held data and its exchange of text with the
// desktop. Text set by the program is given to the desktop at once; text read
// comes from the desktop unless the program's own is still what it holds.
#include "platform/clipboard.h"

#include "platform/cp1252.h"
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/metafile.h"
#include "platform/png_writer.h"

#include <cstring>
#include <map>

namespace platform {
namespace {
struct Clipboard {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> held;         // the program's data by format
    std::optional<std::string> exported; // the desktop text made from our CF_TEXT
    HANDLE imported = nullptr;           // CF_TEXT made from the desktop's text
};

Clipboard& board()
{
    static Clipboard c;
    return c;
}

// The in-process stand-in for the desktop's clipboard.
struct LocalDesktop {
    std::optional<std::string> text;
    std::optional<std::vector<std::uint8_t>> png;
};

LocalDesktop& local_desktop()
{
    static LocalDesktop d;
    return d;
}

DesktopClipboard& desktop()
{
    static DesktopClipboard d;
    return d;
}

void free_imported()
{
    Clipboard& c = board();
    if (c.imported)
        GlobalFree(c.imported);
    c.imported = nullptr;
}

// The metafile of a CF_METAFILEPICT block, or nullptr.
HMETAFILE metafile_of(HANDLE data)
{
    HMETAFILE metafile = nullptr;
    if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(data))) {
        if (GlobalSize(data) >= sizeof(METAFILEPICT))
            metafile = pict->hMF;
        GlobalUnlock(data);
    }
    return metafile;
}

// Frees what the clipboard held in a format: a bitmap is a drawing object, a
// metafile picture a memory block with its metafile, anything else a memory
// block.
void free_held(UINT format, HANDLE data)
{
    if (format == CF_BITMAP) {
        DeleteObject(static_cast<HGDIOBJ>(data));
        return;
    }
    if (format == CF_METAFILEPICT)
        DeleteMetaFile(metafile_of(data));
    GlobalFree(data);
}

// The PNG file of a held bitmap's pixels, or of a held metafile's picture.
std::optional<std::vector<std::uint8_t>> picture_of(UINT format, HANDLE data)
{
    if (format == CF_METAFILEPICT) {
        HBITMAP picture = MetaFileBitmap(metafile_of(data));
        if (!picture)
            return std::nullopt;
        const GdiBitmap* b = gdi_bitmap(picture);
        std::optional<std::vector<std::uint8_t>> png = b ? encode_png(b->pixels) : std::nullopt;
        DeleteObject(picture);
        return png;
    }
    const GdiBitmap* b = gdi_bitmap(static_cast<HGDIOBJ>(data));
    return b ? encode_png(b->pixels) : std::nullopt;
}

// The text of a CF_TEXT block: up to its first zero, never past its end.
std::string block_text(HANDLE data)
{
    const auto* bytes = static_cast<const char*>(GlobalLock(data));
    if (!bytes)
        return {};
    const std::size_t size = GlobalSize(data);
    const std::string text(bytes, strnlen(bytes, size));
    GlobalUnlock(data);
    return text;
}
} // namespace

void SetDesktopClipboard(DesktopClipboard d) { desktop() = std::move(d); }
void ResetDesktopClipboard() { desktop() = {}; }

std::optional<std::string> DesktopClipboardText()
{
    return desktop().text ? desktop().text() : local_desktop().text;
}

void SetDesktopClipboardText(const std::string& utf8)
{
    if (desktop().offer)
        desktop().offer(utf8, std::nullopt);
    else
        local_desktop() = LocalDesktop{utf8, std::nullopt};
}

std::optional<std::vector<std::uint8_t>> DesktopClipboardPicture() { return local_desktop().png; }

std::string ClipboardTextToDesktop(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        AppendUtf8(out, Cp1252ToUnicode(c));
    }
    return out;
}

std::string ClipboardTextFromDesktop(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        char32_t value = extra == 0 ? c : extra > 0 ? (c & (0x3F >> extra)) : 0;
        std::size_t j = i + 1;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
                extra = -1;
                break;
            }
            value = (value << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
        }
        i = extra < 0 ? i + 1 : j;
        if (extra < 0) {
            out += '?';
            continue;
        }
        if (value == '\n' && (out.empty() || out.back() != '\r'))
            out += '\r';
        const int byte = value == 0 ? -1 : UnicodeToCp1252(value);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

void ResetClipboard()
{
    Clipboard& c = board();
    for (auto& [format, data] : c.held)
        free_held(format, data);
    free_imported();
    c = Clipboard{};
    local_desktop() = LocalDesktop{};
}

} // namespace platform

using namespace platform;

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = board();
    if (c.open)
        return FALSE;
    c.open = true;
    c.opener = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = board();
    if (!c.open)
        return FALSE;
    c.open = false;
    c.opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = board();
    if (!c.open)
        return FALSE;
    for (auto& [format, data] : c.held)
        free_held(format, data);
    c.held.clear();
    c.exported.reset();
    free_imported();
    c.owner = c.opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& c = board();
    if (!c.open || !data)
        return nullptr;
    if (format == CF_OEMTEXT)
        format = CF_TEXT;
    if (auto it = c.held.find(format); it != c.held.end() && it->second != data)
        free_held(format, it->second);
    c.held[format] = data;
    if (format == CF_TEXT || format == CF_BITMAP || format == CF_METAFILEPICT) {
        // The desktop gets the text and the picture the clipboard holds now
        // (a bitmap before a metafile picture).
        if (format == CF_TEXT) {
            free_imported();
            c.exported = ClipboardTextToDesktop(block_text(data));
        }
        std::optional<std::vector<std::uint8_t>> png;
        if (auto it = c.held.find(CF_BITMAP); it != c.held.end())
            png = picture_of(CF_BITMAP, it->second);
        else if (auto pict = c.held.find(CF_METAFILEPICT); pict != c.held.end())
            png = picture_of(CF_METAFILEPICT, pict->second);
        if (desktop().offer)
            desktop().offer(c.exported, png);
        else
            local_desktop() = LocalDesktop{c.exported, std::move(png)};
    }
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Clipboard& c = board();
    if (!c.open)
        return nullptr;
    if (format == CF_OEMTEXT)
        format = CF_TEXT;
    if (format != CF_TEXT) {
        auto it = c.held.find(format);
        return it == c.held.end() ? nullptr : it->second;
    }
    const std::optional<std::string> text = DesktopClipboardText();
    // Our own text, while the desktop still holds what we gave it.
    if (auto it = c.held.find(CF_TEXT); it != c.held.end() && (!text || text == c.exported))
        return it->second;
    if (!text)
        return nullptr;
    const std::string bytes = ClipboardTextFromDesktop(*text);
    free_imported();
    c.imported = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (auto* out = static_cast<char*>(GlobalLock(c.imported))) {
        std::memcpy(out, bytes.data(), bytes.size());
        out[bytes.size()] = '\0';
        GlobalUnlock(c.imported);
    }
    return c.imported;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = board();
    if (format == CF_OEMTEXT)
        format = CF_TEXT;
    if (c.held.count(format))
        return TRUE;
    return format == CF_TEXT && DesktopClipboardText() ? TRUE : FALSE;
}

HWND GetClipboardOwner() { return IsWindow(board().owner) ? board().owner : nullptr; }
