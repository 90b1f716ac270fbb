// cursors.cpp: the cursor records behind HCURSOR values: one shared record
// per standard shape and per cursor resource, and those CreateCursor makes.
#include "platform/cursors.h"

#include "platform/handle_table.h"
#include "platform/png_reader.h"
#include "platform/resources.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform {
namespace {
// One row of the lookup from the number inside an IDC_ value to a shape.
struct Standard {
    int id;
    SystemCursor shape;
};

// LoadCursor searches this list from the top; a number that is not in it gives a null cursor.
constexpr Standard kStandard[] = {
    {32512, SystemCursor::Arrow},       {32513, SystemCursor::IBeam},   {32514, SystemCursor::Wait},
    {32515, SystemCursor::Cross},       {32516, SystemCursor::UpArrow}, {32642, SystemCursor::SizeNWSE},
    {32643, SystemCursor::SizeNESW},    {32644, SystemCursor::SizeWE},  {32645, SystemCursor::SizeNS},
    {32646, SystemCursor::SizeAll},     {32648, SystemCursor::No},      {32649, SystemCursor::Hand},
    {32650, SystemCursor::AppStarting}, {32651, SystemCursor::Help},
};

// The shared handles given out so far, by shape and by resource number. No entry is ever taken
// out, which holds because DestroyCursor refuses shared records.
struct Table {
    std::map<SystemCursor, HCURSOR> standard;
    std::map<int, HCURSOR> resources;
};

Table& table()
{
    static Table t;
    return t;
}

// The handle table takes the record over; here only DestroyCursor removes it again.
HCURSOR add(std::unique_ptr<CursorRecord> record)
{
    return MakeHandle<HCURSOR>(AddOwnedHandle(HandleKind::Cursor, std::move(record)));
}

// Only a success reaches the cache. A missing picture or one that does not decode returns early,
// so the next call for the same number tries again.
HCURSOR load_resource(int id)
{
    auto& cache = table().resources;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    auto image = LoadImageResource(ResourceType::Cursor, id);
    if (!image)
        return nullptr;
    auto decoded = DecodePng(image->file);
    if (!decoded)
        return nullptr;
    auto record = std::make_unique<CursorRecord>();
    record->width = decoded->width;
    record->height = decoded->height;
    // The hot spot has to lie on a pixel of the picture: in one 32 wide, an x of 40 becomes 31.
    record->hotspot = {std::clamp<LONG>(image->hotspot.x, 0, decoded->width - 1),
                       std::clamp<LONG>(image->hotspot.y, 0, decoded->height - 1)};
    record->argb = std::move(decoded->argb);
    HCURSOR cursor = add(std::move(record));
    cache.emplace(id, cursor);
    return cursor;
}

// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 of the row, shifted right by
// 7 - 2 = 5.
bool bit(const BYTE* plane, int stride, int x, int y)
{
    return (plane[y * stride + x / 8] >> (7 - x % 8)) & 1;
}
} // namespace

const CursorRecord* FindCursor(HCURSOR cursor)
{
    return static_cast<const CursorRecord*>(FindHandle(HandleValue(cursor), HandleKind::Cursor));
}

// The record carries the shape and no picture.
HCURSOR SystemCursorHandle(SystemCursor shape)
{
    auto& standard = table().standard;
    if (auto it = standard.find(shape); it != standard.end())
        return it->second;
    auto record = std::make_unique<CursorRecord>();
    record->system = shape;
    HCURSOR cursor = add(std::move(record));
    standard.emplace(shape, cursor);
    return cursor;
}

} // namespace platform

using namespace platform;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    // Resources are known by number only, so a name given as real text is refused here, before the
    // pointer is read as a number.
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    if (instance)
        return load_resource(id);
    for (const Standard& s : kStandard)
        if (s.id == id)
            return SystemCursorHandle(s.shape);
    return nullptr;
}

HCURSOR CreateCursor(HINSTANCE, int hot_x, int hot_y, int width, int height, const void* and_plane,
                     const void* xor_plane)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_plane || !xor_plane)
        return nullptr;
    auto record = std::make_unique<CursorRecord>();
    record->width = width;
    record->height = height;
    record->hotspot = {std::clamp(hot_x, 0, width - 1), std::clamp(hot_y, 0, height - 1)};
    // Records are shared by default; clearing this is what lets DestroyCursor accept the handle.
    record->shared = false;
    record->argb.resize(static_cast<std::size_t>(width) * height);
    // Bytes in a row, rounded up to whole 16-bit words: width 16 gives 2, width 17 gives 4.
    const int stride = (width + 15) / 16 * 2;
    const auto* and_bits = static_cast<const BYTE*>(and_plane);
    const auto* xor_bits = static_cast<const BYTE*>(xor_plane);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool a = bit(and_bits, stride, x, y), b = bit(xor_bits, stride, x, y);
            // Inverting pixels cannot be shown by every desktop: they turn black.
            const std::uint32_t pixel = a ? (b ? 0xFF000000u : 0u) : (b ? 0xFFFFFFFFu : 0xFF000000u);
            record->argb[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    return add(std::move(record));
}

BOOL DestroyCursor(HCURSOR cursor)
{
    const CursorRecord* record = FindCursor(cursor);
    if (!record || record->shared)
        return FALSE;
    // The cursor in use is let go first, while its handle is still valid, so that the current
    // cursor never names a removed record.
    if (GetCursor() == cursor)
        SetCursor(nullptr);
    RemoveHandle(HandleValue(cursor));
    return TRUE;
}
