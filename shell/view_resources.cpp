// view_resources.cpp: the views' shared bitmaps, their metrics and the tree
// cache.
#include "shell/view_resources.h"

#include "core/pool.h"
#include "corpus/tree_cache.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "shell/winmain.h"

#include <cstring>

// Builds and tears down one process-wide set of drawing resources: bitmaps held selected in memory
// contexts, sizes derived from them, the tree cache and the zeroed work blocks. InitViewResources
// fills the globals and FreeViewResources releases them; g_made pairs the two, so a repeated call
// of either does nothing. The metrics keep their last values after a release.
SharedBitmap SharedBitmaps[SharedBitmapCount];
int RowStripWidth = 0;
int CaptionBarWidth = 0;
int CaptionEndWidth = 0;
int SplitBoxWidth = 0;
int SplitBoxHeight = 0;
int SplitBoxOffset = 0;
int MarkerWidth = 0;
int QueryIconSize = 0;
int IconWidth = 16;
int OutlineRowHeight = 18;
int IconHeight = 0;
int HScrollHeight = 0;
int VScrollWidth = 0;
unsigned char* QueryWorkBlocks[QueryWorkBlockCount];

namespace {

bool g_made = false;

// Loads bitmap 6000 + n into a memory context like the frame's and records
// its size and origin in logical units.
void make_shared_bitmap(HDC frame_dc, int n)
{
    SharedBitmap& s = SharedBitmaps[n];
    s = SharedBitmap{};
    s.bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(SharedBitmapFirstId + n));
    // A failed load leaves the record all zero, and the metrics taken from it follow: a split box
    // width of 0 gives an offset of (0 - 4) / 2 = -2.
    if (!s.bitmap)
        return;
    s.dc = CreateCompatibleDC(frame_dc);
    // The bitmap stays in the record without a context, so FreeViewResources still deletes it.
    if (!s.dc)
        return;
    // The mapping mode has to be set before DPtoLP below, which converts by it.
    SetMapMode(s.dc, frame_dc ? GetMapMode(frame_dc) : MM_TEXT);
    s.previous = static_cast<HBITMAP>(SelectObject(s.dc, s.bitmap));
    BITMAP info{};
    GetObject(s.bitmap, sizeof info, &info);
    POINT corner{info.bmWidth, info.bmHeight};
    POINT origin{0, 0};
    DPtoLP(s.dc, &corner, 1);
    DPtoLP(s.dc, &origin, 1);
    s.width = corner.x - origin.x;
    s.height = corner.y - origin.y;
    s.origin = origin;
}

} // namespace

void InitViewResources()
{
    if (g_made)
        return;
    g_made = true;
    // With no frame the contexts are made compatible with the screen and use MM_TEXT.
    HDC frame_dc = FrameWindow ? GetDC(FrameWindow) : nullptr;
    for (int n = 0; n < SharedBitmapCount; ++n)
        make_shared_bitmap(frame_dc, n);
    if (frame_dc)
        ReleaseDC(FrameWindow, frame_dc);

    RowStripWidth = SharedBitmaps[RowStripBitmap].width;
    CaptionBarWidth = SharedBitmaps[CaptionBarBitmap].width;
    CaptionEndWidth = SharedBitmaps[CaptionEndBitmap].width;
    SplitBoxWidth = SharedBitmaps[SplitBoxBitmap].width;
    SplitBoxHeight = SharedBitmaps[SplitBoxBitmap].height;
    // A width of 20 gives (20 - 4) / 2 = 8.
    SplitBoxOffset = (SplitBoxWidth - 4) / 2;
    MarkerWidth = SharedBitmaps[MarkerBitmap].width;
    QueryIconSize = SharedBitmaps[QueryIconBitmap].height / 2;
    IconWidth = 16;
    OutlineRowHeight = 18;
    IconHeight = QueryIconSize;
    HScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    VScrollWidth = GetSystemMetrics(SM_CXVSCROLL);

    CreateTreeCache();
    for (unsigned char*& block : QueryWorkBlocks) {
        // PoolAlloc takes the out-of-memory path itself; the block stays none.
        block = static_cast<unsigned char*>(PoolAlloc(QueryWorkBlockSize));
        if (block)
            std::memset(block, 0, QueryWorkBlockSize);
    }
}

void FreeViewResources()
{
    if (!g_made)
        return;
    g_made = false;
    for (SharedBitmap& s : SharedBitmaps) {
        if (s.dc) {
            // Putting the earlier bitmap back comes first, because a bitmap still selected in a
            // context cannot be deleted.
            SelectObject(s.dc, s.previous);
            DeleteDC(s.dc);
        }
        if (s.bitmap)
            DeleteObject(s.bitmap);
        s = SharedBitmap{};
    }
    FreeTreeCache();
    for (unsigned char*& block : QueryWorkBlocks) {
        FreeBlock(block);
        block = nullptr;
    }
}
