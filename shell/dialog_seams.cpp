// dialog_seams.cpp: the frame, Edit Node, help and font links of the dialogs.
#include "shell/dialog_seams.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/html_help.h"

#include <cstring>

HWND FrameWindow = nullptr;
HWND EditNodeDialog = nullptr;
char* HelpFilePath = nullptr;

void OpenHelpContext(int context)
{
    HtmlHelp(nullptr, HelpFilePath, HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
}

void OpenSearchOptionsFrom(HWND) {}

const char* GetActiveQueryTitle(bool* none)
{
    // No query or map window is built yet: there is never an active one.
    *none = true;
    return "<none>";
}

HFONT ProgramTextFont() { return static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)); }

void DrawProgramText(HDC dc, int x, int y, const char* text, int length)
{
    char plain[512];
    int n = 0;
    for (; n < length && n < static_cast<int>(sizeof plain) - 1 && text[n]; ++n)
        plain[n] = static_cast<char>(static_cast<unsigned char>(text[n]) >= 160 ? text[n] & 0x7F : text[n]);
    HGDIOBJ old = SelectObject(dc, ProgramTextFont());
    TextOut(dc, x, y, plain, n);
    SelectObject(dc, old);
}

LOGFONT ProgramStyleFontDescription(int height, int weight)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = FF_ROMAN;
    std::strncpy(lf.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
    return lf;
}
