// own_controls.h: the program's own dialog controls, used by the dialog
// templates in place of the system's buttons and frames: BorShade (engraved
// frames and lines), BorStatic (text), BorBtn (push buttons drawn from face
// bitmaps), BorCheck and BorRadio (check boxes and radio buttons drawn from
// a bitmap), VN3Icon (an icon) and BorTherm (a progress bar); the brushes,
// pens and bitmaps they share; and the text drawing they use.
//
// A push button's faces are bitmaps 1000 + id (normal), 3000 + id (pressed)
// and 5000 + id (focused); a picture that cannot be pressed (style
// BorStaticFace) has only 1000 + id. Each face is drawn at (1, 1), so the
// control is its face's size plus two pixels each way.
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_handles.h"
#include "platform/win_messages.h"
#include "shell/window_kinds.h"

inline constexpr const char* BorShadeClass = "BorShade";
inline constexpr const char* BorStaticClass = "BorStatic";
inline constexpr const char* BorBtnClass = "BorBtn";
inline constexpr const char* BorCheckClass = "BorCheck";
inline constexpr const char* BorRadioClass = "BorRadio";
inline constexpr const char* VN3IconClass = "VN3Icon";
inline constexpr const char* BorThermClass = "BorTherm";

// Types the object controls answer to the window-kind question
// (OwnButtonKind, OwnCheckBoxKind, OwnRadioKind of window_kinds.h).
inline constexpr LRESULT BorButtonType = OwnButtonKind;
inline constexpr LRESULT BorCheckType = OwnCheckBoxKind;
inline constexpr LRESULT BorRadioType = OwnRadioKind;

// Style bits: a push button that is only a picture; the kinds of shades.
inline constexpr DWORD BorStaticFace = 0x8000;
inline constexpr DWORD BorShadeSunkenFrame = 1;
inline constexpr DWORD BorShadeRaisedFrame = 2;
inline constexpr DWORD BorShadeSunkenHorizontal = 3;
inline constexpr DWORD BorShadeRaisedHorizontal = 4;
inline constexpr DWORD BorShadeSunkenVertical = 5;
inline constexpr DWORD BorShadeRaisedVertical = 6;

// Face bitmaps of a push button with the control id.
inline constexpr int BorNormalFaceBase = 1000;
inline constexpr int BorPressedFaceBase = 3000;
inline constexpr int BorFocusedFaceBase = 5000;
// Timers: the pressed look (500 ms); the progress bars' shared position.
inline constexpr UINT_PTR BorPressTimer = 10;
inline constexpr UINT BorPressMilliseconds = 500;
inline constexpr UINT_PTR BorThermTimer = 1;
// Progress-bar messages: step by one (lParam non-zero: back), set range or position.
inline constexpr UINT BorThermStep = WM_USER + 1;
inline constexpr UINT BorThermSet = WM_USER + 2;

// The id a VN3Icon takes when it loaded its icon by its own id.
inline constexpr int IconControlId = 11;

// Makes the shared resources (the shell's DarkGreyPen among them) and
// registers the seven classes (the classes only once per process).
void RegisterBorControlClasses();
// Frees the shared resources (the shared dark-grey pen, DarkGreyPen of
// shell/draw_resources.h, with them) and unregisters the classes; for the
// end of the program, when no window of them is left.
void FreeBorControlResources();

// Shared resources, made by RegisterBorControlClasses.
HBRUSH DialogBackgroundBrush();  // pattern of bitmap 10: the dialogs' ground
HBRUSH ControlBackgroundBrush(); // solid light grey 0xC0C0C0
HBRUSH FocusDotBrush();          // pattern of bitmap 11
HBRUSH CheckFocusBrush();        // pattern of bitmap 14: the focus of check boxes
HBITMAP DisabledPatternBitmap(); // bitmap 13, laid over disabled faces
HCURSOR BusyCursor();
// 128 bytes for control texts.
extern char ControlTextBuffer[128];

// The progress position every BorTherm takes on its timer 1.
extern int ThermSharedPosition;

// Draws text split at line feeds, each line at its height times its index,
// aligned in the width (0 left, 1 centre, 2 right) with DrawAcceleratorText.
void DrawControlText(HDC dc, const char* text, int width, int alignment, bool enabled, bool showAccelerators);
// Draws one line without its first "&" ("&&" shows one "&" and underlines
// nothing): plainly when enabled, embossed (white one pixel right and down,
// then grey 0xA0A0A0) when not; the letter after the "&" underlined with the
// black pen when enabled and accelerators show. At most 99 characters.
void DrawAcceleratorText(HDC dc, int x, int y, const char* text, int length, bool enabled,
                         bool showAccelerators);
// The width of a line as DrawAcceleratorText draws it.
int AcceleratorTextWidth(HDC dc, const char* text, int length);
// The text's extent: height in the high 16 bits, width in the low 16.
DWORD GetTextExtentPacked(HDC dc, const char* text, int length);

// The one-pixel frame of a shade inside the rectangle: sunken (grey top and
// left, white bottom and right) or raised (the other way round).
void DrawShadeEdges(HDC dc, const RECT& rect, bool sunken);
// A shade is the ground of the controls laid on it: after it has painted, the
// controls above it that it painted over paint again (whatever the order in
// which their paints came).
void RepaintControlsAbove(HWND shade, const RECT& painted);
// Repaints what lies under a control (its parent there, with the children),
// for controls that draw no ground of their own.
void RedrawBehind(HWND window);

// The window procedures of the classes.
LRESULT BorShadeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BorStaticProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BorBtnProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BorCheckProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BorRadioProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT VN3IconProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT BorThermProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
