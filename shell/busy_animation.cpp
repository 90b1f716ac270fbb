// busy_animation.cpp: the busy figure: its pictures, its frames, its colours.
#include "shell/busy_animation.h"

#include "core/pool.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/images.h"
#include "shell/winmain.h"

#include <cstring>

namespace {

// Draws a small looping figure under a magnifying glass, one frame per call of StepBusyAnimation.
// Either Init function clears the record, sets the surface to draw on and loads the pictures. A
// step then composes a frame on that surface, lays the glass over it, advances the counters and,
// when there is a window, copies the result there. The record holds the state of one figure; only
// the seed is shared between figures. FreeBusyAnimation must run before a record is initialised
// again, since clearing drops the handles without releasing them.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Where the glass hangs over the figure.
constexpr int kGlassX = 10;
constexpr int kGlassY = 10;

std::optional<std::uint32_t> g_seed;

int random_step(RandomGenerator& random) { return (random.next() & 1) ? 1 : -1; }

int wrap_frame(int frame)
{
    // Expects a frame at most one step outside the strip: -1 becomes 5 and 6 becomes 0.
    if (frame < 0)
        return BusyFrames - 1;
    if (frame >= BusyFrames)
        return 0;
    return frame;
}

// A bitmap resource selected into a new context compatible with `dc`.
bool load_into(HDC dc, int id, HBITMAP* bitmap, HDC* context, HGDIOBJ* old, int* width, int* height)
{
    *bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(id));
    // A failure leaves what was made so far in the caller's fields, where release finds it.
    if (!*bitmap)
        return false;
    *context = CreateCompatibleDC(dc);
    if (!*context)
        return false;
    *old = SelectObject(*context, *bitmap);
    BITMAP info{};
    GetObject(*bitmap, sizeof info, &info);
    if (width)
        *width = info.bmWidth;
    if (height)
        *height = info.bmHeight;
    return true;
}

void release(HDC* context, HGDIOBJ* old, HBITMAP* bitmap)
{
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first. The fields end up null, which makes a second call harmless.
    if (*context) {
        if (*old)
            SelectObject(*context, *old);
        DeleteDC(*context);
    }
    if (*bitmap)
        DeleteObject(*bitmap);
    *context = nullptr;
    *old = nullptr;
    *bitmap = nullptr;
}

} // namespace

COLORREF RandomBusyColour(RandomGenerator& random)
{
    // Separate statements fix the order of the three draws, so one seed gives the same colours
    // each time. A number of 25700 gives 25700 >> 8 = 100.
    const int r = (random.next() >> 8) & 0xFF;
    const int g = (random.next() >> 8) & 0xFF;
    const int b = (random.next() >> 8) & 0xFF;
    return RGB(r, g, b);
}

void SetBusyAnimationSeed(std::optional<std::uint32_t> seed) { g_seed = seed; }

void ClearBusyAnimation(BusyAnimation* record)
{
    if (record)
        *record = BusyAnimation{};
}

BusyAnimation* NewBusyAnimation()
{
    auto* record = static_cast<BusyAnimation*>(PoolAlloc(sizeof(BusyAnimation)));
    if (record)
        ClearBusyAnimation(record);
    return record;
}

BusyAnimation* InitBusyAnimation(BusyAnimation* record, HWND window)
{
    ClearBusyAnimation(record);
    if (!record || !window)
        return record;
    // Set before the pictures load, because LoadBusyAnimationBitmaps makes a surface bitmap, and
    // FreeBusyAnimation deletes the surface, only for a record with a window.
    record->window = window;
    GetClientRect(window, &record->rect);
    HDC dc = GetDC(window);
    record->surface = CreateCompatibleDC(dc);
    if (record->surface) {
        SetMapMode(record->surface, GetMapMode(dc));
        LoadBusyAnimationBitmaps(record, dc);
    }
    ReleaseDC(window, dc);
    return record;
}

BusyAnimation* InitBusyAnimationOnContext(BusyAnimation* record, HDC context)
{
    ClearBusyAnimation(record);
    if (!record || !context)
        return record;
    record->surface = context;
    record->rect = RECT{0, 0, BusySquare, BusySquare};
    LoadBusyAnimationBitmaps(record, context);
    return record;
}

bool LoadBusyAnimationBitmaps(BusyAnimation* record, HDC dc)
{
    int stripWidth = 0;
    bool ok = load_into(dc, BusySpriteBitmap, &record->sprite, &record->spriteDc, &record->oldSprite,
                        &stripWidth, &record->frameHeight);
    record->frameWidth = stripWidth / BusyFrames;
    // The load stands before the test of ok, so it runs even when an earlier one failed, and the
    // earlier failure still counts.
    ok = load_into(dc, BusyMagnifierBitmap, &record->magnifier, &record->magnifierDc, &record->oldMagnifier,
                   &record->magnifierWidth, &record->magnifierHeight) &&
         ok;
    ok = load_into(dc, BusyFrameMaskBitmap, &record->frameMask, &record->frameMaskDc, &record->oldFrameMask,
                   nullptr, nullptr) &&
         ok;
    ok = load_into(dc, BusyLensMaskBitmap, &record->lensMask, &record->lensMaskDc, &record->oldLensMask,
                   &record->lensWidth, &record->lensHeight) &&
         ok;
    if (ok) {
        // Made to match dc and not workDc: a new memory context holds a monochrome bitmap, and a
        // bitmap matching it would lose the colours.
        record->work = CreateCompatibleBitmap(dc, record->lensWidth, record->lensHeight);
        record->workDc = CreateCompatibleDC(dc);
        ok = record->work && record->workDc;
        if (ok) {
            record->oldWork = SelectObject(record->workDc, record->work);
            SetStretchBltMode(record->workDc, COLORONCOLOR);
        }
    }
    if (ok && record->window) {
        const int w = record->rect.right - record->rect.left;
        const int h = record->rect.bottom - record->rect.top;
        record->surfaceBitmap = CreateCompatibleBitmap(dc, w > 0 ? w : 1, h > 0 ? h : 1);
        ok = record->surfaceBitmap != nullptr;
        if (ok)
            record->oldSurface = SelectObject(record->surface, record->surfaceBitmap);
    }
    record->random.seed(g_seed ? *g_seed : static_cast<std::uint32_t>(GetTickCount64()));
    record->offset = 0;
    record->colour = RandomBusyColour(record->random);
    record->nextColour = RandomBusyColour(record->random);
    record->frame = 0;
    record->nextFrame = 0;
    record->step = random_step(record->random);
    record->nextStep = random_step(record->random);
    if (!ok) {
        // Nothing half made stays: the figure then draws nothing.
        const RandomGenerator random = record->random;
        const COLORREF colour = record->colour;
        FreeBusyAnimation(record);
        record->random = random;
        record->colour = colour;
    }
    return ok;
}

void DrawBusyGlass(const BusyAnimation* record, int x, int y)
{
    if (!record->magnifierDc || !record->workDc)
        return;
    // The lens is drawn at x + 2 and sampled from x + 6, which gives both the same centre: with x
    // = 10 and a lens 16 wide, it covers 12 to 28 and enlarges 16 to 24. The sample is taken
    // before the masks blacken the surface.
    HDC s = record->surface;
    // The 8 x 8 square under the lens, enlarged twice, kept inside the lens.
    StretchBlt(record->workDc, 0, 0, record->lensWidth, record->lensHeight, s, x + 6, y + 6,
               record->lensWidth / 2, record->lensHeight / 2, SRCCOPY);
    // A monochrome source takes its colours from the target context: black bits get the text
    // colour, white bits the background colour. These settings keep the mask black and white, so
    // ANDing it clears what lies outside the lens.
    SetTextColor(record->workDc, kBlack);
    SetBkColor(record->workDc, kWhite);
    BitBlt(record->workDc, 0, 0, record->lensWidth, record->lensHeight, record->lensMaskDc, 0, 0, SRCAND);
    const COLORREF text = SetTextColor(s, kBlack);
    const COLORREF back = SetBkColor(s, kWhite);
    // The mask cuts a black hole for the glass. ORing the lens picture and then the frame into
    // black leaves their colours as they are.
    BitBlt(s, x, y, record->magnifierWidth, record->magnifierHeight, record->frameMaskDc, 0, 0, SRCAND);
    BitBlt(s, x + 2, y + 2, record->lensWidth, record->lensHeight, record->workDc, 0, 0, SRCPAINT);
    BitBlt(s, x, y, record->magnifierWidth, record->magnifierHeight, record->magnifierDc, 0, 0, SRCPAINT);
    SetTextColor(s, text);
    SetBkColor(s, back);
}

void StepBusyAnimation(BusyAnimation* record, int step)
{
    if (!record || !record->surface || !record->spriteDc)
        return;
    if (step == 0) {
        record->offset = 0;
        record->colour = kBlack;
    }
    HDC s = record->surface;
    HBRUSH grey = CreateSolidBrush(kLightGrey);
    FillRect(s, &record->rect, grey);
    DeleteObject(grey);
    // The strip's black outline comes out white, its white ground in the colour.
    SetTextColor(s, kWhite);
    SetBkColor(s, record->colour);
    BitBlt(s, 0, record->offset, record->frameWidth, record->frameHeight, record->spriteDc,
           record->frame * record->frameWidth, 0, SRCCOPY);
    // Once the figure has moved up, the next one fills the space below it: at offset -10, with
    // frames 32 high, it starts at 22.
    if (record->offset < 0) {
        SetBkColor(s, record->nextColour);
        BitBlt(s, 0, record->offset + record->frameHeight, record->frameWidth, record->frameHeight,
               record->spriteDc, record->nextFrame * record->frameWidth, 0, SRCCOPY);
    }
    DrawBusyGlass(record, kGlassX, kGlassY);
    record->frame = wrap_frame(record->frame + record->step);
    if (step != 0) {
        record->nextFrame = wrap_frame(record->nextFrame + record->nextStep);
        // From -31 the offset drops to -32, which wraps to 0. With frames 32 high the next figure
        // has just reached 0 as well, so it takes over, frame and direction included, without a
        // jump.
        if (--record->offset < -(BusySquare - 1)) {
            record->offset += BusySquare;
            record->colour = record->nextColour;
            record->frame = record->nextFrame;
            record->step = record->nextStep;
            record->nextColour = RandomBusyColour(record->random);
            record->nextFrame = 0;
            record->nextStep = random_step(record->random);
        }
    }
    if (record->window) {
        HDC dc = GetDC(record->window);
        BitBlt(dc, 0, 0, BusySquare, BusySquare, s, 0, 0, SRCCOPY);
        ReleaseDC(record->window, dc);
    }
}

void FreeBusyAnimation(BusyAnimation* record)
{
    if (!record)
        return;
    release(&record->spriteDc, &record->oldSprite, &record->sprite);
    release(&record->magnifierDc, &record->oldMagnifier, &record->magnifier);
    release(&record->frameMaskDc, &record->oldFrameMask, &record->frameMask);
    release(&record->workDc, &record->oldWork, &record->work);
    release(&record->lensMaskDc, &record->oldLensMask, &record->lensMask);
    if (record->window) {
        release(&record->surface, &record->oldSurface, &record->surfaceBitmap);
    }
    record->surface = nullptr; // someone else's context is left to them
}

void FreeBusyAnimationRecord(BusyAnimation* record)
{
    if (!record)
        return;
    // The handles live in the record, so they go before its memory does. The caller's pointer is
    // invalid afterwards.
    FreeBusyAnimation(record);
    FreeBlock(record);
}
