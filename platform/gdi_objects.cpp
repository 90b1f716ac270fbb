// gdi_objects.cpp: the object table, the stock objects and deferred deletion.
#include "platform/gdi_objects.h"

#include <array>

#include "platform/handle_table.h"

namespace platform {
namespace {

// Keeps drawing objects in the shared handle table under one handle kind and decides when they may
// go. Adding hands ownership to that table, and the other methods find the object again through
// get. Three things hold off removal: the stock mark, a bitmap's selection into a context, and the
// reference count, which turns a removal into a pending one that the last release finishes.
// g_stock_count follows the stock marks, so live_count can subtract the process-long objects from
// the table's total.
std::uintptr_t value_of(HGDIOBJ h) { return reinterpret_cast<std::uintptr_t>(h); }

int g_stock_count = 0;

// The 20 reserved colours of the default palette.
constexpr std::array<std::array<BYTE, 3>, 20> kDefaultPalette{{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

} // namespace

HGDIOBJ GdiObjectTable::add(std::unique_ptr<GdiObject> object)
{
    return reinterpret_cast<HGDIOBJ>(AddOwnedHandle(HandleKind::DrawingObject, std::move(object)));
}

HGDIOBJ GdiObjectTable::add_stock(std::unique_ptr<GdiObject> object)
{
    // The mark is set first, because the move below empties the pointer.
    object->stock_ = true;
    ++g_stock_count;
    return add(std::move(object));
}

GdiObject* GdiObjectTable::get(HGDIOBJ handle)
{
    return FindHandleAs<GdiObject>(value_of(handle), HandleKind::DrawingObject);
}

void GdiObjectTable::keep_for_process(HGDIOBJ handle)
{
    // An object already marked is skipped, so a second call does not count it twice and make
    // live_count too low.
    if (GdiObject* o = get(handle); o && !o->stock_) {
        o->stock_ = true;
        ++g_stock_count;
    }
}

int GdiObjectTable::stock_count()
{
    stock(0); // the stock objects exist before anything is counted
    return g_stock_count;
}

void GdiObjectTable::reset()
{
    RemoveHandles(HandleKind::DrawingObject, [](void* o) { return static_cast<GdiObject*>(o)->stock_; });
}

bool GdiObjectTable::remove(HGDIOBJ handle)
{
    GdiObject* o = get(handle);
    if (!o)
        return false;
    // Success is reported although the object stays, so callers may delete a stock handle without
    // special care.
    if (o->stock_)
        return true;
    // Windows refuses to delete a bitmap that a memory context holds.
    if (o->kind() == GdiKind::Bitmap && static_cast<GdiBitmap*>(o)->selected_into)
        return false;
    // The handle stays live while deletion is pending. For a pen with one reference, remove sets
    // the flag and returns true, then release_reference takes the count from 1 to 0 and removes
    // the handle.
    if (o->references_ > 0) {
        o->delete_pending_ = true;
        return true;
    }
    RemoveHandle(value_of(handle));
    return true;
}

void GdiObjectTable::add_reference(HGDIOBJ handle)
{
    if (GdiObject* o = get(handle))
        ++o->references_;
}

void GdiObjectTable::release_reference(HGDIOBJ handle)
{
    GdiObject* o = get(handle);
    // An unmatched release is ignored, so the count never goes below zero.
    if (!o || o->references_ == 0)
        return;
    if (--o->references_ == 0 && o->delete_pending_)
        RemoveHandle(value_of(handle));
}

namespace {

struct StockSet {
    std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1> objects{};
    HBITMAP default_bitmap = nullptr;
};

} // namespace

HGDIOBJ GdiObjectTable::stock(int index)
{
    // Built once, on the first call. The initialiser may call add_stock but nothing that leads
    // back to stock, since re-entering a static's initialisation is undefined behaviour. The
    // stored handles outlive reset and remove, which both spare marked objects.
    static StockSet s = [] {
        StockSet set;
        auto brush = [&](int i, UINT style, COLORREF c) {
            set.objects[i] = add_stock(std::make_unique<GdiBrush>(style, c, 0));
        };
        brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
        brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
        brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
        brush(NULL_BRUSH, BS_NULL, 0);
        set.objects[WHITE_PEN] = add_stock(std::make_unique<GdiPen>(PS_SOLID, 0, RGB(255, 255, 255)));
        set.objects[BLACK_PEN] = add_stock(std::make_unique<GdiPen>(PS_SOLID, 0, RGB(0, 0, 0)));
        set.objects[NULL_PEN] = add_stock(std::make_unique<GdiPen>(PS_NULL, 0, 0));
        for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                      SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
            auto f = std::make_unique<GdiFont>();
            f->stock_id = i;
            set.objects[i] = add_stock(std::move(f));
        }
        auto palette = std::make_unique<GdiPalette>();
        for (const auto& c : kDefaultPalette)
            palette->entries.push_back({c[0], c[1], c[2], 0});
        set.objects[DEFAULT_PALETTE] = add_stock(std::move(palette));
        set.default_bitmap =
            static_cast<HBITMAP>(add_stock(std::make_unique<GdiBitmap>(1, 1, PixelFormat::Mono1)));
        return set;
    }();
    if (index == -1)
        return s.default_bitmap; // private: the default bitmap
    if (index < 0 || index >= static_cast<int>(s.objects.size()))
        return nullptr;
    return s.objects[index];
}

HBITMAP GdiObjectTable::default_bitmap() { return static_cast<HBITMAP>(stock(-1)); }

int GdiObjectTable::live_count()
{
    // stock_count comes first because it creates the stock set. Read the other way round in a
    // fresh process with no objects, the table would give 0 and the 18 stock objects would make
    // the result -18.
    const int stock = stock_count();
    return static_cast<int>(LiveHandleCount(HandleKind::DrawingObject)) - stock;
}

} // namespace platform
