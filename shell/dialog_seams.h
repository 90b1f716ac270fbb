// dialog_seams.h: what the dialogs take from the rest of the shell: the
// frame window, the modeless Edit Node dialog, the help viewer and the
// program's fonts. Gathered here so that the dialog code reads them in one
// way whatever part of the shell keeps them.
#pragma once

#include "platform/gdi_text.h"
#include "platform/win_handles.h"

// The frame window; none before it is made (and in tests without one).
extern HWND FrameWindow;
// The modeless Edit Node dialog; none while it is not open.
extern HWND EditNodeDialog;

// The help file the frame found at start-up, or none.
extern char* HelpFilePath;
// Opens the help file at a context id (the frame's help, with its path).
void OpenHelpContext(int context);
// Button 179 of a dialog: the Search Options dialog, owned by that dialog.
// Connected by the option dialogs; until they exist nothing opens.
void OpenSearchOptionsFrom(HWND dialog);
// The title of the last active query window (or the text of the active map
// window's selection) in the 512-byte scratch buffer, with none clear; else
// "<none>" with none set.
const char* GetActiveQueryTitle(bool* none);
// The program's text font (display font slot 0): what lists and edit fields
// of the dialogs show their text in. Owned by the font table; never deleted
// by the caller.
HFONT ProgramTextFont();
// Draws display-coded text in the program's display fonts (their vertical
// offset applied), as the rows and lists of the windows show it.
void DrawProgramText(HDC dc, int x, int y, const char* text, int length);
// The program's style-font description with the given height and weight.
LOGFONT ProgramStyleFontDescription(int height, int weight);
