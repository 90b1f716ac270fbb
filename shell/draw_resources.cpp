// draw_resources.cpp: making, realising and releasing the shared drawing
// objects, and the brushes made from colours.
#include "shell/draw_resources.h"
#include "shell/query_file_dialogs.h"

#include "core/pool.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/sys_colours.h"
#include "shell/button_sets.h"
#include "shell/frame_window.h"
#include "shell/toolbar_windows.h"
#include "shell/winmain.h"

#include <cstring>

// Makes, realises and releases the GDI objects and colours that painters share through globals.
// CreateAppPalette has to run before CreateGdiResources, because palette_relative looks at
// AppPalette when the selection brushes are made and passes colours through unchanged without one.
// The brush functions further down use the same palette state to choose between a plain colour, a
// palette index and a bitmap pattern. DestroyGdiResources deletes what was made and clears the
// handles, so stale ones are not drawn with.
const COLORREF PaletteColours[PaletteColourCount] = {
    // The query colours.
    RGB(128, 0, 0), RGB(0, 63, 63), RGB(0, 95, 0), RGB(145, 0, 255), RGB(0, 0, 255), RGB(255, 127, 0),
    RGB(255, 0, 0), RGB(0, 127, 127), RGB(0, 128, 0), RGB(255, 0, 145), RGB(0, 0, 128), RGB(127, 127, 0),
    // Their light tints.
    RGB(192, 127, 127), RGB(127, 159, 159), RGB(127, 175, 127), RGB(200, 127, 255), RGB(127, 127, 255),
    RGB(255, 192, 127), RGB(255, 127, 127), RGB(127, 191, 191), RGB(127, 192, 127), RGB(255, 127, 200),
    RGB(127, 127, 192), RGB(191, 191, 127),
    // The pale backgrounds.
    RGB(255, 251, 128), RGB(160, 255, 255), RGB(255, 160, 255), RGB(160, 255, 160), RGB(160, 160, 255),
    RGB(255, 160, 160), RGB(255, 255, 223)};

COLORREF PaleBackgrounds[PaleBackgroundCount];
// Each entry owns a pool block from DupString and goes back through FreeBlock.
char* QueryColourNames[QueryColourSlots];

bool TrueColourDisplay = true;
bool WideScreen = false;
DWORD SystemVersion = 0;
HPALETTE AppPalette = nullptr;

COLORREF SelectionColour = 0;
COLORREF SelectionTint1 = 0;
COLORREF SelectionTint2 = 0;
COLORREF TextColours[TextColourCount];
int DialogFrameWidth = 0;
int CaptionHeight = 0;

HPEN BlackPen = nullptr;
HPEN WhitePen = nullptr;
HPEN NullPen = nullptr;
HPEN LightGreyPen = nullptr;
HPEN DarkGreyPen = nullptr;
HPEN SelectionPen = nullptr;
HPEN RedPen = nullptr;
HPEN RedPen3 = nullptr;
HPEN BlackPen3 = nullptr;
HPEN WhitePen3 = nullptr;
HPEN LightGreyPen3 = nullptr;
HPEN BlackPen6 = nullptr;
HPEN WhitePen6 = nullptr;
// Copies of pen handles held in other globals; this table owns none of them.
HPEN TreeLinkPens[TreeLinkPenCount];

HBRUSH BlackBrush = nullptr;
HBRUSH HollowBrush = nullptr;
HBRUSH LightGreyBrush = nullptr;
HBRUSH WhiteBrush = nullptr;
HBRUSH SelectionBrush = nullptr;
HBRUSH HighlightBrush = nullptr;

HCURSOR ArrowCursor = nullptr;
HCURSOR IBeamCursor = nullptr;
HCURSOR ColumnStartCursor = nullptr;
HCURSOR VerticalSplitCursor = nullptr;
HCURSOR ColumnEdgeCursor = nullptr;
HCURSOR ColumnEndCursor = nullptr;
HCURSOR HorizontalSplitCursor = nullptr;

const int SharedIconIds[SharedIconCount] = {402, 401, 400, 426, 425, 410, 409, 429, 414, 405, 404, 412};
HICON SharedIcons[SharedIconCount];
HICON QueryWindowIcon = nullptr;
const int MoreIconIds[MoreIconCount] = {420, 421, 430};
HICON MoreIcons[MoreIconCount];

int TreeLevelMask = 7;
int TreeLevels[3] = {1, 2, 3};
int TreeLevelCount = 3;

// In logical units; RefreshColourBrush converts it for the context it is given.
int ColourBrushRowOrigin = 0;

namespace {

// The cached hatched brush and what it was made for.
HBRUSH g_hatched = nullptr;
COLORREF g_hatched_colour = 0;
COLORREF g_hatched_hatch = 0;
// -1 equals no hatch style, so the cache cannot match before a brush is made.
int g_hatched_style = -1;

// Each channel halfway to white, truncated; white stays white.
COLORREF halfway_to_white(COLORREF c)
{
    // For example (0, 120, 215) gives (127, 187, 235), and a second pass gives (191, 221, 245).
    return RGB((GetRValue(c) + 255) / 2, (GetGValue(c) + 255) / 2, (GetBValue(c) + 255) / 2);
}

HPEN solid_pen(int width, COLORREF colour) { return CreatePen(PS_SOLID, width, colour); }

// Takes the handle by reference and clears it, so a second call does nothing and later tests see
// that the object is gone.
void delete_object(auto& handle)
{
    if (handle)
        DeleteObject(handle);
    handle = nullptr;
}

// The colour as the display shows it: its nearest palette entry while there
// is a palette.
COLORREF palette_relative(COLORREF colour)
{
    if (!AppPalette)
        return colour;
    // PALETTEINDEX marks the value as an index into the logical palette selected in the context,
    // so the result draws as intended only where AppPalette is selected.
    return PALETTEINDEX(static_cast<WORD>(GetNearestPaletteIndex(AppPalette, colour)));
}

void make_cursors()
{
    ArrowCursor = LoadCursor(nullptr, IDC_ARROW);
    IBeamCursor = LoadCursor(nullptr, IDC_IBEAM);
    ColumnStartCursor = LoadCursor(AppInstance, MAKEINTRESOURCE(109));
    VerticalSplitCursor = LoadCursor(AppInstance, MAKEINTRESOURCE(110));
    ColumnEdgeCursor = LoadCursor(AppInstance, MAKEINTRESOURCE(111));
    ColumnEndCursor = LoadCursor(AppInstance, MAKEINTRESOURCE(112));
    HorizontalSplitCursor = LoadCursor(AppInstance, MAKEINTRESOURCE(113));
}

// Also puts the query colours back to their palette defaults, overwriting whatever QueryColours
// held.
void make_colour_names()
{
    char name[64];
    for (int i = 0; i < QueryColourSlots; ++i) {
        QueryColours[i] = PaletteColours[i];
        LoadString(AppInstance, static_cast<UINT>(QueryColourNameFirst + i), name, sizeof name);
        // A name from an earlier run is released first, so the names can be loaded again without
        // leaking.
        if (QueryColourNames[i])
            FreeBlock(QueryColourNames[i]);
        QueryColourNames[i] = DupString(name);
    }
}

} // namespace

// Stock objects belong to the system and need no release. The light grey pen is the one object
// created here, and only while there is none, so calling this again does not leak a pen.
// DestroyGdiResources leaves that pen alone.
void TakeStockObjects()
{
    BlackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    WhitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    NullPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    BlackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HollowBrush = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    LightGreyBrush = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    WhiteBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (!LightGreyPen)
        LightGreyPen = solid_pen(1, RGB(192, 192, 192));
}

// The pens and brushes are assigned without releasing what the variables held, so
// DestroyGdiResources has to come between two calls.
void CreateGdiResources()
{
    TreeLevelMask = 7;
    TreeLevels[0] = 1;
    TreeLevels[1] = 2;
    TreeLevels[2] = 3;
    TreeLevelCount = 3;
    CreateFileDialogState();
    DialogFrameWidth = GetSystemMetrics(SM_CXDLGFRAME);
    CaptionHeight = GetSystemMetrics(SM_CYCAPTION);

    // Clearing the top byte leaves a plain RGB value, since GDI reads that byte as the kind of
    // colour reference.
    SelectionColour = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
    SelectionTint1 = halfway_to_white(SelectionColour);
    SelectionTint2 = halfway_to_white(SelectionTint1);

    // Entries 0 to 9 are constant; the last three depend on the user's highlight colour and are
    // filled separately below.
    const COLORREF fixed[TextColourCount - 3] = {
        RGB(127, 0, 0),     RGB(255, 0, 128), RGB(255, 128, 0), RGB(255, 0, 0), RGB(255, 0, 0),
        RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(0, 192, 0), RGB(255, 255, 255)};
    std::memcpy(TextColours, fixed, sizeof fixed);
    TextColours[TextColourTint2] = SelectionTint2;
    TextColours[TextColourTint1] = SelectionTint1;
    TextColours[TextColourSelection] = SelectionColour;
    PaleBackgrounds[0] = RGB(255, 255, 255);
    // Entry 1 takes palette colour 24 and entry 7 takes palette colour 30.
    for (int i = 1; i < PaleBackgroundCount; ++i)
        PaleBackgrounds[i] = PaletteColours[PaletteBackgroundFirst + i - 1];

    SelectionPen = solid_pen(1, SelectionColour);
    RedPen = solid_pen(1, RGB(255, 0, 0));
    RedPen3 = solid_pen(3, RGB(255, 0, 0));
    BlackPen3 = solid_pen(3, RGB(0, 0, 0));
    WhitePen3 = solid_pen(3, RGB(255, 255, 255));
    LightGreyPen3 = solid_pen(3, RGB(192, 192, 192));
    BlackPen6 = solid_pen(6, RGB(0, 0, 0));
    WhitePen6 = solid_pen(6, RGB(255, 255, 255));
    // Brushes get the palette form of the colour, while the pens above keep the plain RGB value.
    SelectionBrush = CreateSolidBrush(palette_relative(SelectionColour));
    HighlightBrush = CreateSolidBrush(palette_relative(SelectionTint1));

    make_cursors();
    make_colour_names();
    for (int i = 0; i < MoreIconCount; ++i)
        MoreIcons[i] = LoadIcon(AppInstance, MAKEINTRESOURCE(MoreIconIds[i]));

    // Has to follow the making of the 3 and 6 pixel pens, whose handles are copied here by value;
    // remaking a pen later would leave its old handle in the table.
    const HPEN links[TreeLinkPenCount] = {nullptr,   WhitePen3, nullptr,   BlackPen3, WhitePen3, BlackPen6,
                                          WhitePen6, BlackPen6, WhitePen6, WhitePen6, nullptr,   BlackPen6};
    std::memcpy(TreeLinkPens, links, sizeof links);
}

void DestroyGdiResources()
{
    FreeFileDialogState();
    delete_object(AppPalette);
    for (HPEN* pen :
         {&SelectionPen, &RedPen, &RedPen3, &BlackPen3, &WhitePen3, &LightGreyPen3, &BlackPen6, &WhitePen6})
        delete_object(*pen);
    // Only cleared, because the pens it pointed to were deleted just above through their own
    // variables.
    std::memset(TreeLinkPens, 0, sizeof TreeLinkPens);
    delete_object(SelectionBrush);
    delete_object(HighlightBrush);
    // Cursors and icons of the resources are shared by the layer; the
    // handles only go.
    ColumnStartCursor = VerticalSplitCursor = ColumnEdgeCursor = ColumnEndCursor = HorizontalSplitCursor =
        nullptr;
    for (HICON& icon : MoreIcons) {
        if (icon)
            DestroyIcon(icon);
        icon = nullptr;
    }
    DestroyToolbarButtonBars();
    FreeButtonSets();
    // The cached brush is owned here, not by the painters that received it.
    delete_object(g_hatched);
    g_hatched_style = -1;
    for (char*& name : QueryColourNames) {
        if (name)
            FreeBlock(name);
        name = nullptr;
    }
}

void CreateAppPalette()
{
    // An information context is enough to ask for capabilities, as nothing is drawn.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    TrueColourDisplay = GetDeviceCaps(ic, BITSPIXEL) > 8;
    WideScreen = GetDeviceCaps(ic, HORZRES) > 800;
    SystemVersion = GetVersion();
    const bool palette_device = (GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE) != 0;
    // Entries the system keeps for itself do not count: 256 entries with 20 reserved leave 236.
    // Exactly 31 free entries are not enough, as the test below asks for more than the palette's
    // own count.
    const int free_entries = GetDeviceCaps(ic, SIZEPALETTE) - GetDeviceCaps(ic, NUMRESERVED);
    DeleteDC(ic);
    if (!palette_device || free_entries <= PaletteColourCount)
        return;
    // LOGPALETTE holds one entry; the rest follow it in the same block.
    alignas(LOGPALETTE) BYTE block[sizeof(LOGPALETTE) + (PaletteColourCount - 1) * sizeof(PALETTEENTRY)];
    auto* palette = reinterpret_cast<LOGPALETTE*>(block);
    // The version number that the LOGPALETTE structure requires.
    palette->palVersion = 0x300;
    palette->palNumEntries = PaletteColourCount;
    // PC_NOCOLLAPSE asks for an unused system palette entry for each colour instead of a match
    // with an existing one, as long as unused entries remain.
    for (int i = 0; i < PaletteColourCount; ++i)
        palette->palPalEntry[i] = {GetRValue(PaletteColours[i]), GetGValue(PaletteColours[i]),
                                   GetBValue(PaletteColours[i]), PC_NOCOLLAPSE};
    AppPalette = CreatePalette(palette);
}

// Does nothing without a palette, so painters can call it on any display. The palette stays
// selected in the context afterwards; the previous one is not handed back.
void SelectAppPalette(HDC dc)
{
    if (!AppPalette || !dc)
        return;
    SelectPalette(dc, AppPalette, FALSE);
    RealizePalette(dc);
}

void LoadSharedIcons()
{
    for (int i = 0; i < SharedIconCount; ++i)
        SharedIcons[i] = LoadIcon(AppInstance, MAKEINTRESOURCE(SharedIconIds[i]));
    QueryWindowIcon = LoadIcon(AppInstance, MAKEINTRESOURCE(QueryWindowIconId));
}

void DestroySharedIcons()
{
    for (HICON& icon : SharedIcons) {
        if (icon)
            DestroyIcon(icon);
        icon = nullptr;
    }
    if (QueryWindowIcon)
        DestroyIcon(QueryWindowIcon);
    QueryWindowIcon = nullptr;
}

// Uses the current QueryColours, not the constant table, so a changed query colour shows. A number
// out of range draws nothing.
void FillWithPaletteColour(HDC dc, const RECT* rect, int n)
{
    if (!dc || !rect || n < 0 || n >= QueryColourSlots)
        return;
    COLORREF colour = QueryColours[n];
    if (AppPalette) {
        // Selected first, because the palette index made next is resolved through the context's
        // palette.
        SelectAppPalette(dc);
        colour = palette_relative(colour);
    }
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

// Gives a solid brush on a true-colour display or when bitmapId is 0, otherwise a pattern brush
// from the bitmap, in which case the colour is not used. The brush origin is set in the context
// only for brushes that can show a pattern, and it stays set after the return.
HBRUSH CreateColourBrush(COLORREF colour, HDC dc, int x, int y, bool foreground, int bitmapId)
{
    HBRUSH brush = nullptr;
    if (TrueColourDisplay || bitmapId == 0) {
        // A foreground brush gets the palette index only while the program is active; otherwise it
        // falls through to the plain RGB colour.
        if (AppPalette && (!foreground || ProgramActive))
            return CreateSolidBrush(palette_relative(colour));
        brush = CreateSolidBrush(colour);
        // A true-colour solid brush has no pattern to align. With fewer colours GDI may dither it,
        // so it goes on to the origin step.
        if (TrueColourDisplay)
            return brush;
    } else {
        HBITMAP pattern = LoadBitmap(AppInstance, MAKEINTRESOURCE(bitmapId));
        brush = CreatePatternBrush(pattern);
        // The brush keeps its own copy of the pattern, so the bitmap can go at once.
        if (pattern)
            DeleteObject(pattern);
    }
    if (brush) {
        UnrealizeObject(brush);
        POINT origin{x, y};
        // SetBrushOrgEx expects device units, while x and y are logical.
        LPtoDP(dc, &origin, 1);
        SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    }
    return brush;
}

void RefreshColourBrush(HBRUSH* brush, COLORREF* remembered, COLORREF colour, HDC dc, int x, int bitmapId)
{
    if (!brush || !remembered)
        return;
    // An empty brush variable forces a new brush even when the colour matches the remembered one.
    if (colour != *remembered || !*brush) {
        *remembered = colour;
        if (*brush)
            DeleteObject(*brush);
        *brush = CreateColourBrush(colour, dc, x, ColourBrushRowOrigin, false, bitmapId);
        return;
    }
    // The origin belongs to the context and not to the brush, so a kept brush still has to be
    // aligned for this context.
    if (!AppPalette) {
        UnrealizeObject(*brush);
        POINT origin{x, ColourBrushRowOrigin};
        LPtoDP(dc, &origin, 1);
        SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    }
}

// A call with another colour deletes the brush given out before, so callers should fetch it for
// each use instead of storing it.
HBRUSH GetHatchedBrush(HDC dc, COLORREF colour)
{
    const COLORREF hatch = RGB(255, 255, 255);
    if (g_hatched && g_hatched_colour == colour && g_hatched_hatch == hatch &&
        g_hatched_style == HS_BDIAGONAL)
        return g_hatched;
    delete_object(g_hatched);
    HDC memory = CreateCompatibleDC(dc);
    // A new memory context holds a monochrome bitmap, and a bitmap compatible with it would be
    // monochrome too; the caller's context supplies the colour format.
    HBITMAP bitmap = CreateCompatibleBitmap(dc ? dc : memory, 8, 8);
    HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
    const RECT whole{0, 0, 8, 8};
    HBRUSH ground = CreateSolidBrush(palette_relative(colour));
    FillRect(memory, &whole, ground);
    DeleteObject(ground);
    HBRUSH lines = CreateHatchBrush(HS_BDIAGONAL, hatch);
    // Transparent mode leaves the ground colour visible between the hatch lines.
    const int old_mode = SetBkMode(memory, TRANSPARENT);
    HGDIOBJ old_brush = SelectObject(memory, lines);
    HGDIOBJ old_pen = SelectObject(memory, GetStockObject(NULL_PEN));
    // The null pen draws no outline, so the rectangle reaches one pixel further.
    Rectangle(memory, 0, 0, 9, 9);
    SelectObject(memory, old_pen);
    SelectObject(memory, old_brush);
    SetBkMode(memory, old_mode);
    DeleteObject(lines);
    // The bitmap has to leave the memory context before it is turned into a brush and deleted.
    SelectObject(memory, old_bitmap);
    g_hatched = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    g_hatched_colour = colour;
    g_hatched_hatch = hatch;
    g_hatched_style = HS_BDIAGONAL;
    return g_hatched;
}
