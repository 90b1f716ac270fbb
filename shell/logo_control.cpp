// logo_control.cpp: the animated logo ("wmark"): the busy figure walking to
// and fro under the program's name, every 50 ms.
#include "core/pool.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "shell/busy_animation.h"
#include "shell/draw_routines.h"
#include "shell/font_table.h"

#include <cstring>
#include <new>

// Runs an animated child window whose whole state sits in one shared record, which the window that
// was created first owns until it is destroyed. Each timer tick advances position and frame,
// redraws the off-screen surface and invalidates the window; painting then only copies that
// surface. Creation must therefore set up the animation before the first drawing, and the handlers
// check that the record belongs to their window.
LogoState* Logo = nullptr;

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The caption's place and size font, the figure's line, the glass's place
// from the right edge.
constexpr int kTextX = 14;
constexpr int kTextY = -1;
constexpr int kTextSize = 10;
constexpr int kFigureY = 6;
constexpr int kGlassFromRight = 50;
constexpr int kGlassY = 20;

void on_create(HWND window)
{
    if (Logo)
        return; // one at a time: a second stays blank
    void* block = PoolAlloc(sizeof(LogoState));
    if (!block)
        return;
    auto* logo = new (block) LogoState{};
    // Set before the drawing call below, which works on the global and returns at once while it is
    // null.
    Logo = logo;
    InitBusyAnimation(&logo->animation, window);
    GetWindowText(window, logo->text, sizeof logo->text);
    RECT client{};
    GetClientRect(window, &client);
    logo->width = client.right;
    logo->height = client.bottom;
    logo->step = 1;
    DrawWatermarkFrame();
    SetTimer(window, LogoTimer, LogoPeriod, nullptr);
}

void on_destroy(HWND window)
{
    if (!Logo || Logo->animation.window != window)
        return;
    // The timer stops first, then the animation's resources go, and last the block that holds
    // them.
    KillTimer(window, LogoTimer);
    FreeBusyAnimation(&Logo->animation);
    FreeBlock(Logo);
    Logo = nullptr;
}

void on_paint(HWND window)
{
    // BeginPaint and EndPaint run even when there is nothing to copy; otherwise the region stays
    // invalid and WM_PAINT keeps coming.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (Logo && Logo->animation.window == window && Logo->animation.surface)
        BitBlt(dc, 0, 0, Logo->width, Logo->height, Logo->animation.surface, 0, 0, SRCCOPY);
    EndPaint(window, &ps);
}

} // namespace

void MoveWatermarkSprite()
{
    if (!Logo)
        return;
    // The direction turns only after the move: on reaching x = 0 the step becomes 1, so the next
    // tick gives x = 1.
    Logo->x += Logo->step;
    if (Logo->x >= Logo->width - BusySquare)
        Logo->step = -1;
    if (Logo->x < 1)
        Logo->step = 1;
    // The frame follows the step, so the cycle plays backwards on the way left: frame 0 is
    // followed there by BusyFrames - 1.
    Logo->frame += Logo->step;
    if (Logo->frame < 0)
        Logo->frame = BusyFrames - 1;
    if (Logo->frame >= BusyFrames)
        Logo->frame = 0;
}

void DrawWatermarkFrame()
{
    if (!Logo || !Logo->animation.surface || !Logo->animation.spriteDc)
        return;
    BusyAnimation& a = Logo->animation;
    HDC s = a.surface;
    HBRUSH grey = CreateSolidBrush(kLightGrey);
    // The full refill wipes the figure's previous position before it is drawn at the new one.
    FillRect(s, &a.rect, grey);
    DeleteObject(grey);
    // A white figure on the grey ground.
    SetTextColor(s, kWhite);
    SetBkColor(s, kLightGrey);
    BitBlt(s, Logo->x, kFigureY, a.frameWidth, a.frameHeight, a.spriteDc, Logo->frame * a.frameWidth, 0,
           SRCCOPY);
    SelectFontBySize(s, kTextSize);
    SetTextColor(s, LogoTextColour);
    DrawEmbossedText(s, kTextX, kTextY, Logo->text, static_cast<int>(std::strlen(Logo->text)));
    ReleaseSizeFont(s);
    DrawBusyGlass(&a, Logo->width - kGlassFromRight, kGlassY);
}

LRESULT WmarkWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: on_create(window); return 0;
        case WM_TIMER:
            if (wparam == LogoTimer && Logo && Logo->animation.window == window) {
                MoveWatermarkSprite();
                DrawWatermarkFrame();
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        // Claims the erasing as done, so the background is not cleared between ticks, which would
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: on_paint(window); return 0;
        case WM_DESTROY: on_destroy(window); return 0;
        default: break;
    }
    return DefWindowProc(window, message, wparam, lparam);
}
