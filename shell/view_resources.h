// view_resources.h: the sixteen bitmaps the query, text, tree and map views
// share (resources 6000 to 6015), each kept selected in a memory context of
// its own ready to blit from, the metrics taken from them, and the tree
// cache. Made once the frame is shown, released at shut-down.
#pragma once

#include "platform/gdi_types.h"

struct SharedBitmap {
    HBITMAP bitmap;
    HBITMAP previous; // what the memory context held before
    HDC dc;           // compatible with the frame's, in its mapping mode
    int width;        // in logical units
    int height;
    POINT origin; // the logical origin
};

inline constexpr int SharedBitmapCount = 16;
inline constexpr int SharedBitmapFirstId = 6000;
extern SharedBitmap SharedBitmaps[SharedBitmapCount];

// What each one is.
enum SharedBitmapIndex {
    RowStripBitmap = 0,          // 0-3: background strips of result rows, 128 x 1
    CaptionBarBitmap = 4,        // the query window's caption bar, 331 x 20
    CaptionEndBitmap = 5,        // its end piece, 13 x 20
    SplitBoxBitmap = 6,          // the query window's split box, 20 x 17
    MarkerBitmap = 7,            // the rows' marker, 4 x 27
    LinkHandleBitmap = 8,        // link handles of fragment nodes, 117 x 26
    LinkHandleMaskBitmap = 9,    // their masks, 65 x 13, monochrome
    QueryIconBitmap = 10,        // the query icon strip, 448 x 32
    QueryIconOverlayBitmap = 11, // overlays of the query icons, 64 x 32
    DragMaskBitmap = 12,         // masks of the drag images, 144 x 16, monochrome
    OutlineMaskBitmap = 13,      // the map outline's mask, 32 x 32, monochrome
    MapRowStripBitmap = 14,      // background strip of map rows, 64 x 1
    MapStripBitmap = 15,         // strip of the map row painter, 3 x 1
};

// Metrics recorded from the bitmaps and the system.
extern int RowStripWidth;   // width of strip 0
extern int CaptionBarWidth; // widths of bitmaps 4 and 5
extern int CaptionEndWidth;
extern int SplitBoxWidth; // bitmap 6: width, height and (width - 4) / 2
extern int SplitBoxHeight;
extern int SplitBoxOffset;
extern int MarkerWidth;      // bitmap 7
extern int QueryIconSize;    // half the height of bitmap 10
extern int IconWidth;        // 16
extern int OutlineRowHeight; // 18
extern int IconHeight;       // half the height of bitmap 10
extern int HScrollHeight;    // the system's horizontal scroll bar height
extern int VScrollWidth;     // and vertical scroll bar width
// Four zeroed 32-byte work blocks of the query windows' painters.
inline constexpr int QueryWorkBlockCount = 4;
inline constexpr int QueryWorkBlockSize = 32;
extern unsigned char* QueryWorkBlocks[QueryWorkBlockCount];

// Makes the bitmaps (a missing one stays none), the metrics, the tree cache
// and the work blocks.
void InitViewResources();
// Releases them; nothing when they were not made.
void FreeViewResources();
