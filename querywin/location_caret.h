// location_caret.h: the caret of a query window's location bar and the
// keyboard editing through it (typing a text code, a sentence number or a row
// number jumps there), and the focus cycle of the window's controls (rows
// view with its caret places, variable combo boxes, logic panels). The
// operations work on the current query window (match_set.h).
#pragma once

#include <cstddef>
#include <cstdint>

// The command that makes row lParam current.
inline constexpr int GoToRowCommand = 240;

// Caret places: the text code's characters, then the sentence number's
// digits, then the row number's digits (separators skipped).
std::int32_t LocationCaretLength();
// Clamps to -1 .. LocationCaretLength() and puts the caret there (1 x 14
// pixels, 3 below the bar's top); -1 hides it.
void SetLocationCaret(std::int32_t position);
void HideLocationCaret();
// The caret shown at its place again (after the fields changed).
void RefreshLocationCaret();
std::int32_t LocationCaretFromX(std::int32_t x);
std::int32_t LocationCaretX(std::int32_t position);
// A letter (upper case) or digit of a key, 0 for any other key.
char LocationKeyCharacter(int virtualKey);
// A key typed at the caret; true when the location bar took it.
bool LocationFieldKey(int virtualKey);
// Backspace, Insert or Delete on the digits at the position, kept `length`
// long (a "0" fills in); false for other keys.
bool EditLocationDigits(int virtualKey, std::int32_t position, char* text, std::size_t length);

// Moves the focus to the next (previous) control of the window.
void CycleFocus(bool forward);
// From panel index (-1 before the first, panelCount after the last) to the
// next or previous visible panel, focused; whether there was one.
bool FocusNextPanel(int index, bool forward);
