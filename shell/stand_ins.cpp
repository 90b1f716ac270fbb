// stand_ins.cpp: the least that the shell's pieces still to come must do
// (see stand_ins.h).
#include "shell/stand_ins.h"

void RunWizardOptionsBox(HWND) {}
