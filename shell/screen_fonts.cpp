// screen_fonts.cpp: the private screen font of the program, the display
// fonts made with or without it, and the font table's life with them.
#include "shell/screen_fonts.h"

#include "corpus/corpus_loading.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "platform/gdi.h"
#include "platform/private_fonts.h"
#include "shell/font_table.h"

#include <string>

HFONT DisplayFonts[DisplayFontSlots] = {};
int DisplayFontOffset = 0;
int DisplayWidthAllowance = 0;
int DisplayFontCount = 0;

namespace {

constexpr int kDisplayHeight = -13;
constexpr int kMissingWordHeight = -15;
constexpr int kFallbackOffset = -2;

std::string g_added; // the font file added, "" when none

HFONT make_display_font(const char* face, int height, int weight, BYTE charset)
{
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, VARIABLE_PITCH, face);
}

// The own font is there when a font made from its description reports the
// symbol character set on the display: another face standing in for it would not.
bool own_font_reports_symbol_set(HFONT font)
{
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!ic)
        return false;
    HGDIOBJ old = SelectObject(ic, font);
    TEXTMETRIC tm{};
    const bool symbol = GetTextMetrics(ic, &tm) && tm.tmCharSet == SYMBOL_CHARSET;
    SelectObject(ic, old);
    DeleteDC(ic);
    return symbol;
}

void add_font_file()
{
    const char* path = FindFileBesideProgram(ScreenFontFileName);
    if (!path)
        return;
    const std::string found = path; // FindFileBesideProgram answers in a shared buffer
    if (AddPrivateFontFile(found) > 0)
        g_added = found;
}

} // namespace

bool LoadScreenFonts()
{
    if (DisplayFontCount)
        FreeScreenFonts(); // a second start-up starts afresh
    add_font_file();
    HFONT own = make_display_font(ScreenFontFace, kDisplayHeight, FW_NORMAL, SYMBOL_CHARSET);
    PrivateFontPresent = own && own_font_reports_symbol_set(own);
    if (PrivateFontPresent) {
        for (HFONT& slot : DisplayFonts)
            slot = own;
        DisplayFontOffset = DisplayWidthAllowance = 0;
        DisplayFontCount = 1;
    } else {
        DeleteObject(own);
        DisplayFonts[0] = make_display_font("MS Sans Serif", kDisplayHeight, FW_NORMAL, ANSI_CHARSET);
        DisplayFonts[1] = make_display_font("MS Sans Serif", kDisplayHeight, FW_BOLD, ANSI_CHARSET);
        DisplayFonts[2] = make_display_font("MS Sans Serif", kMissingWordHeight, FW_NORMAL, ANSI_CHARSET);
        DisplayFontOffset = DisplayWidthAllowance = kFallbackOffset;
        DisplayFontCount = 3;
    }
    InitFontTable();
    return PrivateFontPresent;
}

void FreeScreenFonts()
{
    FreeAllTableFonts();
    for (int i = 0; i < DisplayFontCount && i < DisplayFontSlots; ++i)
        DeleteObject(DisplayFonts[i]);
    for (HFONT& slot : DisplayFonts)
        slot = nullptr;
    DisplayFontCount = 0;
    DisplayFontOffset = DisplayWidthAllowance = 0;
    if (!g_added.empty())
        RemovePrivateFontFile(g_added);
    g_added.clear();
    PrivateFontPresent = false;
}

void InstallScreenFontService() { SetScreenFontService({LoadScreenFonts, FreeScreenFonts}); }

void RemoveScreenFontService() { SetScreenFontService({}); }
