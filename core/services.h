// services.h: what the core needs from above.
//
// The core shows errors in the shell's error box, looks texts up in the string
// table and posts commands to the frame window. It cannot include the shell, so
// each service is a hook that the shell installs at start-up (and a test
// installs its recording double over). Until one is installed, the defaults
// below stand in: they never block and need no window.
#pragma once

// The error box: shows `text` under `title` and returns when the user has closed
// it. `fatal` is set after an allocation failure: the box then offers only
// Cancel. Default: title and text are written to standard error.
using ErrorBoxService = void (*)(const char* title, const char* text, bool fatal);
// Installs a service (nullptr restores the default) and returns the one it replaces.
ErrorBoxService SetErrorBoxService(ErrorBoxService service);
void RunErrorBox(const char* title, const char* text, bool fatal);

// The string table, as LoadString reads it: copies the text of `id` into
// `buffer` (at most size - 1 characters, always terminated) and answers its
// length; 0 and an empty buffer when there is no such string. Default: the
// program's own string table.
using StringTableService = int (*)(unsigned id, char* buffer, int size);
StringTableService SetStringTableService(StringTableService service);
int LoadTableString(unsigned id, char* buffer, int size);

// Posts WM_COMMAND `command` to the frame window. Default: there is no frame, so
// nothing is posted.
using FrameCommandService = void (*)(unsigned command);
FrameCommandService SetFrameCommandService(FrameCommandService service);
void PostFrameCommand(unsigned command);
