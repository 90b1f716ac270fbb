// draw_resources.h: the drawing objects every window shares: the program's
// colours (the palette table, the twelve query colours and their names, the
// selection colour and its tints, the text colours), pens, brushes, cursors
// and icons. They are made once at start-up and released once at shut-down;
// painters select them and never delete them.
//
// The colour arithmetic lives below the shell, where the matcher's highlights
// need it too: MixColours and MixColoursWeighted (corpus/word_highlights.h),
// MixColoursRatio and QueryColours (query/highlight.h).
#pragma once

#include "corpus/word_highlights.h"
#include "platform/gdi_types.h"
#include "platform/window.h"
#include "query/highlight.h"

// ---- colours ----

// The program palette's colours: 0-11 the query colours, 12-23 their light
// tints in the same order, 24-30 the pale backgrounds.
inline constexpr int PaletteColourCount = 31;
inline constexpr int PaletteTintFirst = 12;
inline constexpr int PaletteBackgroundFirst = 24;
extern const COLORREF PaletteColours[PaletteColourCount];
// The pale backgrounds of the sentence lines by number 1 to 7 (0 unused).
inline constexpr int PaleBackgroundCount = 8;
extern COLORREF PaleBackgrounds[PaleBackgroundCount];
// The names of the query colours by slot (string-table entries 300 to 311),
// each its own string; none before CreateGdiResources.
extern char* QueryColourNames[QueryColourSlots];
inline constexpr int QueryColourNameFirst = 300;

// The display as CreateAppPalette found it, and the palette (made only on a
// display with a palette of more than 31 free entries; none on a true-colour
// display, where colours are used as they are).
extern bool TrueColourDisplay; // more than 8 bits a pixel
extern bool WideScreen;        // more than 800 pixels across (large toolbar buttons)
extern DWORD SystemVersion;    // the system's version word
extern HPALETTE AppPalette;

// The system highlight colour read at start-up, and its tints: tint 1 each
// channel halfway to white, tint 2 tint 1 halfway again.
extern COLORREF SelectionColour;
extern COLORREF SelectionTint1;
extern COLORREF SelectionTint2;
// Text colours: 0-6 the expression painter's (0-3 also the marks of names
// the grammar does not know), then light grey, red, two greens, white and the
// selection colours.
inline constexpr int TextColourCount = 13;
extern COLORREF TextColours[TextColourCount];
inline constexpr int TextColourRed = 3;
inline constexpr int TextColourLightGrey = 5;
inline constexpr int TextColourGreen = 7;
inline constexpr int TextColourBrightGreen = 8;
inline constexpr int TextColourWhite = 9;
inline constexpr int TextColourTint2 = 10;
inline constexpr int TextColourTint1 = 11;
inline constexpr int TextColourSelection = 12;

// The system's dialog-frame width and caption height.
extern int DialogFrameWidth;
extern int CaptionHeight;

// ---- pens and brushes ----

// Stock: black, white and the null pen.
extern HPEN BlackPen;
extern HPEN WhitePen;
extern HPEN NullPen;
// Solid pens: light grey 1 (192,192,192, made by the program entry); dark
// grey 1 (128,128,128, made and deleted with the dialog controls' resources).
extern HPEN LightGreyPen;
extern HPEN DarkGreyPen;
extern HPEN SelectionPen;
extern HPEN RedPen;
extern HPEN RedPen3;
extern HPEN BlackPen3;
extern HPEN WhitePen3;
extern HPEN LightGreyPen3;
extern HPEN BlackPen6;
extern HPEN WhitePen6;
// The pens of a tree's link lines by line style 0 to 11 (none where a style
// draws no line).
inline constexpr int TreeLinkPenCount = 12;
extern HPEN TreeLinkPens[TreeLinkPenCount];

// Stock: black, hollow, light grey and white; solid brushes of the selection
// colour and of selection tint 1.
extern HBRUSH BlackBrush;
extern HBRUSH HollowBrush;
extern HBRUSH LightGreyBrush;
extern HBRUSH WhiteBrush;
extern HBRUSH SelectionBrush;
extern HBRUSH HighlightBrush;

// ---- cursors and icons ----

extern HCURSOR ArrowCursor;
extern HCURSOR IBeamCursor;
// The sizing cursors, resources 109 to 113: a column's start edge (109),
// vertical splitters (110), column edges (111), a column's end edge (112),
// horizontal splitters (113).
extern HCURSOR ColumnStartCursor;
extern HCURSOR VerticalSplitCursor;
extern HCURSOR ColumnEdgeCursor;
extern HCURSOR ColumnEndCursor;
extern HCURSOR HorizontalSplitCursor;

// The twelve shared icons (entry 0 the map window's class icon, entry 2 the
// frame's; the map outline draws its row icons from the table) and the query
// window's icon 428, loaded by the program entry.
inline constexpr int SharedIconCount = 12;
extern const int SharedIconIds[SharedIconCount];
extern HICON SharedIcons[SharedIconCount];
inline constexpr int QueryWindowIconId = 428;
extern HICON QueryWindowIcon;
// Icons 420 (the tree windows'), 421 and 430, made with the other resources.
inline constexpr int MoreIconCount = 3;
extern const int MoreIconIds[MoreIconCount];
extern HICON MoreIcons[MoreIconCount];

// ---- tree display levels ----

// The syntax levels the tree display shows: a mask (initially 7) and the
// levels it selects in ascending order.
extern int TreeLevelMask;
extern int TreeLevels[3];
extern int TreeLevelCount;

// ---- making and releasing ----

// The program entry's part: the stock pens and brushes and the light-grey pen.
void TakeStockObjects();
// Everything above but the stock objects, the light-grey and dark-grey pens
// and the icons of the program entry; also the shared file-dialog state.
void CreateGdiResources();
// Releases what CreateGdiResources made, the palette, the toolbar window's
// shared button bars, the button sets and the cached hatched brush.
void DestroyGdiResources();
// Probes the display once (true colour, width, version) and makes the
// palette where the display has one.
void CreateAppPalette();
// Selects the palette into the context as foreground palette and realises it.
void SelectAppPalette(HDC dc);
// The shared icons and the query window's icon; their release.
void LoadSharedIcons();
void DestroySharedIcons();

// ---- colour brushes ----

// Fills the rectangle with query colour n.
void FillWithPaletteColour(HDC dc, const RECT* rect, int n);
// A brush of the colour (see the file for palettes and pattern bitmaps); the
// caller deletes it. (x, y) is the brush origin in logical units.
HBRUSH CreateColourBrush(COLORREF colour, HDC dc, int x, int y, bool foreground, int bitmapId);
// Remakes the brush held in the variable when the colour differs from the
// one remembered; else only aligns its origin.
void RefreshColourBrush(HBRUSH* brush, COLORREF* remembered, COLORREF colour, HDC dc, int x, int bitmapId);
// The row origin RefreshColourBrush aligns brushes to (set by row painters).
extern int ColourBrushRowOrigin;
// The colour crossed by white backward-diagonal hatching, 8 x 8; the last one
// is cached and given again for the same colour. Callers never delete it.
HBRUSH GetHatchedBrush(HDC dc, COLORREF colour);
