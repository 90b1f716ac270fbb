// input.h: the one path by which mouse and keyboard input enters the window
// kernel. A display backend calls these for real events, the headless backend
// for injected ones; either way the input waits in the input queue and
// becomes messages when the program's loop takes it.
#pragma once

#include "platform/window.h"

#include <optional>

namespace platform {

enum class MouseButton { Left, Right, Middle };

void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down, POINT screen);
// delta in WHEEL_DELTA units (120 a notch; positive away from the user or right).
void InjectMouseWheel(int delta, bool horizontal, POINT screen);
void InjectKey(int virtual_key, bool down);

// The first input event that becomes a message matching the filters, as that
// message; with remove, it leaves the queue and its effects (activation by
// click, WM_SETCURSOR, key state, double-click timing) happen.
std::optional<MSG> TakeInput(HWND filter, UINT filter_min, UINT filter_max, bool remove);
bool InputPending();
// The virtual key of the last key press taken from the queue; 0 when a mouse
// button was pressed since (Alt alone opens the menu bar only when no other
// key or button came between its press and its release).
int LastKeyPressTaken();

// The character a key gives on a US keyboard with the shift state (and
// Ctrl's control codes); 0 when it gives none.
int KeyToChar(int virtual_key, bool shift, bool caps_lock, bool control);
// The key and shift state that type a character; false for characters no key gives.
bool CharToKey(char character, int* virtual_key, bool* shift);

// Whether a message in a queue matches a window filter (nullptr any; -1 only
// messages without a window; else the window and its children) and a range
// (0, 0 for every message).
bool MessageMatches(HWND message_window, UINT message, HWND filter, UINT filter_min, UINT filter_max);

} // namespace platform
