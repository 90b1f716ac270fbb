// stand_ins.cpp: the least that the shell's pieces still to come must do
// (see stand_ins.h).
#include "shell/stand_ins.h"

#include "corpus/corpus_loading.h"
#include "platform/gdi.h"
#include "shell/draw_resources.h"

void RegisterBorControlClasses()
{
    // The one shared resource of the controls the rest of the shell draws with.
    if (!DarkGreyPen)
        DarkGreyPen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
}

void FreeBorControlResources()
{
    if (DarkGreyPen)
        DeleteObject(DarkGreyPen);
    DarkGreyPen = nullptr;
}

void RunStartupBox(HWND) { LoadCorpus(); }
void RunAboutBox(HWND) {}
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
