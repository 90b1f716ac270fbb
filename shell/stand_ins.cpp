// stand_ins.cpp: the least that the shell's pieces still to come must do
// (see stand_ins.h).
#include "shell/stand_ins.h"

void LoadButtonSets() {}
void FreeButtonSets() {}
void DestroyToolbarButtonBars() {}
void HideAllPopups() {}
void DestroyTooltipPopup() {}
int OpenTipHelpTopic() { return 0; }
void ShowTipWindow(HWND, const char*, bool, bool, int, int) {}
int ToolbarWindowHeight(HWND) { return 0; }
bool ToolbarWindowsAvailable() { return false; }

void RunDisplayOptionsBox(HWND) {}
void RunSearchOptionsBox(HWND) {}
void RunWizardOptionsBox(HWND) {}

void CreateFileDialogState() {}
void FreeFileDialogState() {}
void ResetFileDialogState() {}

CQUERY* ClipboardQuery() { return nullptr; }
void FreeClipboardFragment() {}
void FreeClipboardColumn() {}
void FreeClipboardQuery() {}
