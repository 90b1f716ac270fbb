// stand_ins.h: the shell's calls into its own pieces that are not built yet
// (the option dialogs, the file dialogs). Each is
// declared here under the name its caller uses, with a body that does the
// least that keeps the program sound; the piece, when it comes, takes the
// declaration over and its stand-in body goes.
#pragma once

#include "platform/window.h"

// ---- boxes run by the frame ----
// The fragment wizard's options in mode 1 (command 583).
void RunWizardOptionsBox(HWND frame);
