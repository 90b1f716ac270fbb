// clipboard_text.h: plain text from the program onto the desktop's
// clipboard. The text is in display bytes (Windows-1252); the platform gives
// it to the desktop as UTF-8. The frame owns what the program puts there.
#pragma once

#include "platform/global_memory.h"

// Puts the text (none: an empty text) on the clipboard in place of what it
// held. Nothing changes when memory runs out or the clipboard cannot open.
void CopyTextToClipboard(const char* text);
// Hands a moveable block holding NUL-ended text to the clipboard, which owns
// it from then on (freed here when the clipboard cannot open).
void GiveTextToClipboard(HGLOBAL block);
