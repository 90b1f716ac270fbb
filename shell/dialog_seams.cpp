// dialog_seams.cpp: the fonts the dialogs take from the font table.
#include "shell/dialog_seams.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "shell/display_text.h"
#include "shell/font_table.h"
#include "shell/screen_fonts.h"

#include <cstring>

HFONT ProgramTextFont()
{
    // The display fonts exist once the screen fonts are loaded (at start-up).
    return DisplayFonts[0] ? DisplayFonts[0] : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
}

void DrawProgramText(HDC dc, int x, int y, const char* text, int length)
{
    if (DisplayFonts[0] && DisplayFonts[1] && DisplayFonts[2]) {
        const int old_mode = SetBkMode(dc, TRANSPARENT);
        DrawDisplayText(dc, x, y, text, length);
        SetBkMode(dc, old_mode);
        return;
    }
    // Before the screen fonts: the plain characters as they stand.
    char plain[512];
    int n = 0;
    for (; n < length && n < static_cast<int>(sizeof plain) - 1 && text[n]; ++n)
        plain[n] = static_cast<char>(FallbackByte(static_cast<unsigned char>(text[n])));
    HGDIOBJ old = SelectObject(dc, ProgramTextFont());
    TextOut(dc, x, y, plain, n);
    SelectObject(dc, old);
}

LOGFONT ProgramStyleFontDescription(int height, int weight)
{
    // A copy of the style fonts' description: the shared one stays as it is.
    LOGFONT lf = FontTable[StyleEntryBase].description;
    if (lf.lfFaceName[0] == '\0') {
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = FF_ROMAN;
        std::strncpy(lf.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
    }
    lf.lfHeight = height;
    lf.lfWeight = weight;
    return lf;
}
