// dialog_seams.h: what the dialogs take from the rest of the shell: the
// frame window, the modeless Edit Node dialog, the help file and the active
// query window's title (the frame's, through winmain.h and frame_window.h),
// and the program's fonts.
#pragma once

#include "platform/gdi_text.h"
#include "platform/win_handles.h"
#include "shell/frame_window.h"
#include "shell/winmain.h"

// The program's text font (display font slot 0): what lists and edit fields
// of the dialogs show their text in. Owned by the font table; never deleted
// by the caller.
HFONT ProgramTextFont();
// Draws display-coded text in the program's display fonts (their vertical
// offset applied), as the rows and lists of the windows show it.
void DrawProgramText(HDC dc, int x, int y, const char* text, int length);
// The program's style-font description with the given height and weight.
LOGFONT ProgramStyleFontDescription(int height, int weight);
