// images.cpp: bitmaps and icons from the PNG files of the resource table.
#include "platform/images.h"

#include "platform/gdi.h"
#include "platform/handle_table.h"
#include "platform/png_reader.h"
#include "platform/resources.h"
#include "platform/system_bitmaps.h"

#include <cstdint>
#include <map>
#include <memory>

using namespace platform;

namespace {

constexpr int kFirstSystemBitmap = 32734; // OBM_ numbers run from here to 32767

std::map<int, HICON>& icon_cache()
{
    static std::map<int, HICON> cache;
    return cache;
}

// A resource is named by its number, or by a text "#n" holding the number
// in decimal (as a control's text names its picture). Other names name no
// resource of ours.
std::optional<int> resource_number(LPCSTR name)
{
    if (!name)
        return std::nullopt;
    if (IS_INTRESOURCE(name))
        return static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    if (name[0] != '#' || name[1] == '\0')
        return std::nullopt;
    int id = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || id > 0xFFFF)
            return std::nullopt;
        id = id * 10 + (*p - '0');
    }
    return id <= 0xFFFF ? std::optional<int>(id) : std::nullopt;
}

// Half-transparent pixels count as drawn: our pictures have hard edges.
bool opaque(std::uint32_t argb) { return (argb >> 24) >= 0x80; }

// Paints one run of a row in a colour.
void fill_run(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    const auto id = resource_number(name);
    if (!id)
        return nullptr;
    // The system's own pictures come with no instance; their numbers lie far
    // above any of the program's.
    if (!instance && *id >= kFirstSystemBitmap)
        return LoadSystemBitmap(*id);
    const auto image = LoadImageResource(ResourceType::Bitmap, *id);
    if (!image)
        return nullptr;
    const auto decoded = DecodePng(image->file);
    if (!decoded)
        return nullptr;
    const int w = decoded->width, h = decoded->height;
    if (decoded->one_bit) {
        // Rows of whole 16-bit words, most significant bit first, 1 = white.
        const int stride = (w + 15) / 16 * 2;
        std::vector<BYTE> bits(static_cast<std::size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((decoded->argb[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0)
                    bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        return CreateBitmap(w, h, 1, 1, bits.data());
    }
    // 32-bit rows: blue, green, red and an unused byte; a transparent pixel
    // shows white, as a picture pasted on paper would.
    std::vector<BYTE> bits(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < decoded->argb.size(); ++i) {
        const std::uint32_t p = decoded->argb[i];
        const unsigned a = p >> 24;
        auto over_white = [a](unsigned c) { return static_cast<BYTE>((c * a + 255 * (255 - a)) / 255); };
        bits[i * 4] = over_white(p & 0xFF);
        bits[i * 4 + 1] = over_white((p >> 8) & 0xFF);
        bits[i * 4 + 2] = over_white((p >> 16) & 0xFF);
    }
    return CreateBitmap(w, h, 1, 32, bits.data());
}

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    const auto id = resource_number(name);
    if (!id)
        return nullptr;
    auto& cache = icon_cache();
    if (auto it = cache.find(*id); it != cache.end())
        return it->second;
    const auto image = LoadImageResource(ResourceType::Icon, *id);
    if (!image)
        return nullptr;
    auto decoded = DecodePng(image->file);
    if (!decoded)
        return nullptr;
    auto record = std::make_unique<IconRecord>();
    record->width = decoded->width;
    record->height = decoded->height;
    record->argb = std::move(decoded->argb);
    HICON icon = MakeHandle<HICON>(AddOwnedHandle(HandleKind::Icon, std::move(record)));
    cache.emplace(*id, icon);
    return icon;
}

BOOL DestroyIcon(HICON icon) { return FindIcon(icon) != nullptr; }

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags)
{
    const IconRecord* r = FindIcon(icon);
    if (!r || !dc || !(flags & DI_NORMAL))
        return FALSE;
    if (width <= 0 || (flags & DI_DEFAULTSIZE))
        width = r->width;
    if (height <= 0 || (flags & DI_DEFAULTSIZE))
        height = r->height;
    const bool image = flags & DI_IMAGE;
    // Each destination pixel takes the nearest picture pixel; a row is
    // painted in runs of one colour.
    for (int dy = 0; dy < height; ++dy) {
        const int sy = dy * r->height / height;
        int dx = 0;
        while (dx < width) {
            const std::uint32_t p = r->argb[static_cast<std::size_t>(sy) * r->width + dx * r->width / width];
            int end = dx + 1;
            while (end < width &&
                   r->argb[static_cast<std::size_t>(sy) * r->width + end * r->width / width] == p)
                ++end;
            if (opaque(p))
                fill_run(dc, x + dx, y + dy, x + end, y + dy + 1,
                         image ? RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) : RGB(0, 0, 0));
            dx = end;
        }
    }
    return TRUE;
}

namespace platform {

const IconRecord* FindIcon(HICON icon)
{
    return FindHandleAs<IconRecord>(HandleValue(icon), HandleKind::Icon);
}

void ResetIcons()
{
    icon_cache().clear();
    RemoveHandles(HandleKind::Icon);
}

} // namespace platform
