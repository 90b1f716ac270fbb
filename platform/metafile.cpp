// metafile.cpp: memory metafiles recorded as pictures (see metafile.h).
#include "platform/metafile.h"

#include "platform/gdi.h"
#include "platform/handle_table.h"
#include "platform/window.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform {
namespace {

// A context that records: its canvas and the extent set on it.
struct Recording {
    // Owned by the recording and selected into its context until CloseMetaFile, which puts
    // old_bitmap back before deleting it.
    HBITMAP canvas = nullptr;
    HGDIOBJ old_bitmap = nullptr;
    SIZE extent{0, 0}; // 0 while none is set: the whole canvas is kept
};

// A context is listed here from CreateMetaFile to CloseMetaFile, and being listed is what makes it
// count as recording.
std::map<HDC, Recording>& recordings()
{
    static std::map<HDC, Recording> r;
    return r;
}

// A closed metafile: its picture.
struct MetaFileRecord {
    HBITMAP picture = nullptr;
    SIZE size{0, 0};
    // The record owns its picture, so dropping the record from the handle table is enough to free
    // the bitmap.
    ~MetaFileRecord()
    {
        if (picture)
            DeleteObject(picture);
    }
};

MetaFileRecord* find_metafile(HMETAFILE metafile)
{
    return FindHandleAs<MetaFileRecord>(HandleValue(metafile), HandleKind::MetaFile);
}

// Counts closed metafiles only; contexts still recording are counted from the map in
// LiveMetaFileCount.
int live_metafiles = 0;

} // namespace

bool RecordMetaFileExtent(HDC dc, int width, int height, SIZE* old)
{
    auto it = recordings().find(dc);
    if (it == recordings().end())
        return false;
    if (old)
        *old = it->second.extent;
    // Negative sides become 0, and CloseMetaFile takes an extent with either side at 0 as not set:
    // -50 by 80 is stored as 0 by 80 and keeps the whole canvas.
    it->second.extent = {std::max(width, 0), std::max(height, 0)};
    return true;
}

bool MetaFileSize(HMETAFILE metafile, SIZE* size)
{
    const MetaFileRecord* r = find_metafile(metafile);
    if (!r)
        return false;
    if (size)
        *size = r->size;
    return true;
}

HBITMAP MetaFileBitmap(HMETAFILE metafile)
{
    const MetaFileRecord* r = find_metafile(metafile);
    if (!r || r->size.cx <= 0 || r->size.cy <= 0)
        return nullptr;
    HBITMAP copy = CreateBitmap(r->size.cx, r->size.cy, 1, 32, nullptr);
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ old_from = SelectObject(from, r->picture), old_to = SelectObject(to, copy);
    BitBlt(to, 0, 0, r->size.cx, r->size.cy, from, 0, 0, SRCCOPY);
    // Both bitmaps are deselected before their contexts go, because a bitmap still selected into a
    // context cannot be deleted by its owner.
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
    return copy;
}

int LiveMetaFileCount() { return live_metafiles + static_cast<int>(recordings().size()); }

} // namespace platform

using namespace platform;

HDC CreateMetaFile(LPCSTR file)
{
    if (file)
        return nullptr;
    const int width = std::max(GetSystemMetrics(SM_CXSCREEN), 1);
    const int height = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
    HBITMAP canvas = CreateBitmap(width, height, 1, 32, nullptr);
    HDC dc = canvas ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (canvas)
            DeleteObject(canvas);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, canvas);
    // A picture drawn on nothing: white where nothing was drawn.
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    recordings()[dc] = Recording{canvas, old, {0, 0}};
    return dc;
}

HMETAFILE CloseMetaFile(HDC dc)
{
    auto it = recordings().find(dc);
    if (it == recordings().end())
        return nullptr;
    // The entry is copied out first because erasing it ends the iterator. From here the context no
    // longer counts as recording, whether or not the call succeeds.
    Recording r = it->second;
    recordings().erase(it);
    BITMAP canvas{};
    GetObject(r.canvas, sizeof canvas, &canvas);
    SIZE size = r.extent;
    if (size.cx <= 0 || size.cy <= 0)
        size = {canvas.bmWidth, canvas.bmHeight};
    // The picture cannot be larger than what was drawn on: an extent of 3000 by 200 on a 1920 by
    // 1080 canvas keeps 1920 by 200.
    size.cx = std::min<LONG>(size.cx, canvas.bmWidth);
    size.cy = std::min<LONG>(size.cy, canvas.bmHeight);
    auto record = std::make_unique<MetaFileRecord>();
    record->size = size;
    record->picture = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
    // The copy is taken from the recording context, so it has to come before the canvas is
    // deselected and deleted below.
    if (record->picture) {
        HDC to = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(to, record->picture);
        BitBlt(to, 0, 0, size.cx, size.cy, dc, 0, 0, SRCCOPY);
        SelectObject(to, old);
        DeleteDC(to);
    }
    // This runs even when no picture could be made, so the caller's context is gone after a
    // nullptr answer for a recording context too.
    SelectObject(dc, r.old_bitmap);
    DeleteDC(dc);
    DeleteObject(r.canvas);
    if (!record->picture)
        return nullptr;
    // Counted only once the picture exists; DeleteMetaFile takes the count back down.
    ++live_metafiles;
    return MakeHandle<HMETAFILE>(AddOwnedHandle(HandleKind::MetaFile, std::move(record)));
}

BOOL DeleteMetaFile(HMETAFILE metafile)
{
    // The kind is checked first, so a handle to some other object is refused instead of being
    // removed from the table.
    if (!find_metafile(metafile) || !RemoveHandle(HandleValue(metafile)))
        return FALSE;
    --live_metafiles;
    return TRUE;
}

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile)
{
    const MetaFileRecord* r = find_metafile(metafile);
    if (!r || !dc)
        return FALSE;
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(from, r->picture);
    // The picture is copied at its recorded size, white background included, so it covers what the
    // target held there.
    const BOOL done = BitBlt(dc, 0, 0, r->size.cx, r->size.cy, from, 0, 0, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    return done;
}
