// busy_animation.h: the busy figure that tells the user a search runs: a
// little figure from a strip of six frames, white on a tile of a random
// colour, scrolling upward inside a 32 x 32 square under a magnifying glass.
// It draws the main command bar's status button, the progress dialog's
// picture and, moving sideways with a caption, the animated logo ("wmark")
// of the About box.
//
// Every picture is made once in memory contexts, so a frame costs a handful
// of block transfers. The figure's colours come from a generator of its own
// (the program's one is left alone), seeded from the clock unless a test sets
// the seed.
#pragma once

#include "core/random.h"
#include "platform/gdi_types.h"
#include "platform/window.h"

#include <cstdint>
#include <optional>

inline constexpr int BusySpriteBitmap = 206;    // six frames side by side, monochrome
inline constexpr int BusyMagnifierBitmap = 207; // the glass, black where it draws nothing
inline constexpr int BusyFrameMaskBitmap = 208; // black where the glass covers, monochrome
inline constexpr int BusyLensMaskBitmap = 209;  // white inside the lens, monochrome
inline constexpr int BusyFrames = 6;
inline constexpr int BusySquare = 32;

struct BusyAnimation {
    HWND window; // the window drawn into, or none (the status button's face)
    HDC surface;
    HDC spriteDc;
    HDC magnifierDc;
    HDC frameMaskDc;
    HDC workDc;
    HDC lensMaskDc;
    int frameWidth;
    int frameHeight;
    int magnifierWidth;
    int magnifierHeight;
    int lensWidth;
    int lensHeight;
    int offset;    // of the figure: 0 down to -31
    int frame;     // 0 to 5
    int nextFrame; // of the figure scrolling in
    int step;      // +1 or -1
    int nextStep;
    COLORREF colour;
    COLORREF nextColour;
    HBITMAP surfaceBitmap; // only with a window
    HBITMAP sprite;
    HBITMAP magnifier;
    HBITMAP frameMask;
    HBITMAP work;
    HBITMAP lensMask;
    HGDIOBJ oldSurface;
    HGDIOBJ oldSprite;
    HGDIOBJ oldMagnifier;
    HGDIOBJ oldFrameMask;
    HGDIOBJ oldWork;
    HGDIOBJ oldLensMask;
    RECT rect; // the surface: the window's client area, or 0, 0, 32, 32
    RandomGenerator random{1};
};

void ClearBusyAnimation(BusyAnimation* record);
// Records the window and its client area, makes the surface (compatible with
// the window's context, in its mapping mode) and loads the pictures.
BusyAnimation* InitBusyAnimation(BusyAnimation* record, HWND window);
// The same drawing into a 32 x 32 context someone else owns (the status
// button's face).
BusyAnimation* InitBusyAnimationOnContext(BusyAnimation* record, HDC context);
// Loads bitmaps 206 to 209 into contexts of their own, makes the work bitmap
// (and with a window the surface bitmap), seeds the generator, and starts
// with offset 0, random colours, frames 0 and random steps. False when a
// picture could not be made (the figure then draws nothing).
bool LoadBusyAnimationBitmaps(BusyAnimation* record, HDC dc);
// One frame. Step 0 keeps the figure at offset 0 and black and scrolls
// nothing; its frame still moves on.
void StepBusyAnimation(BusyAnimation* record, int step);
// The glass with its top-left corner at (x, y) of the surface: the 8 x 8
// square under its lens enlarged twice inside the lens, its frame over it.
void DrawBusyGlass(const BusyAnimation* record, int x, int y);
// Puts the old bitmaps back and deletes what the record made.
void FreeBusyAnimation(BusyAnimation* record);
// FreeBusyAnimation, then frees the record (made by NewBusyAnimation).
void FreeBusyAnimationRecord(BusyAnimation* record);
// A cleared record from the pool, or none.
BusyAnimation* NewBusyAnimation();

// A random colour: each channel bits 8 to 15 of a number below 32768 (so 0 to 127).
COLORREF RandomBusyColour(RandomGenerator& random);
// Tests: the seed every figure made from now on takes (none: the clock's).
void SetBusyAnimationSeed(std::optional<std::uint32_t> seed);

// ---- the animated logo ("wmark") ----
inline constexpr UINT_PTR LogoTimer = 1;
inline constexpr UINT LogoPeriod = 50;
inline constexpr COLORREF LogoTextColour = RGB(128, 0, 128); // purple
// The logo's state: its figure, its caption, where the figure stands and
// which way it goes.
struct LogoState {
    BusyAnimation animation;
    char text[31];
    int x;
    int step;
    int frame;
    int width;
    int height;
};
// The one logo showing, or none.
extern LogoState* Logo;
LRESULT WmarkWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The logo's figure one step sideways, turning at both edges.
void MoveWatermarkSprite();
// One frame of the logo into its surface.
void DrawWatermarkFrame();
