// screen_fonts.cpp: the private screen font of the program. The font
// records of the windows are made by the windows themselves (not built yet);
// here the font file comes and goes.
#include "shell/screen_fonts.h"

#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "platform/private_fonts.h"

#include <string>

namespace {

constexpr int kSymbolCharset = 2;

std::string g_added; // the font file added, "" when none

bool load_screen_fonts()
{
    const char* path = FindFileBesideProgram(ScreenFontFileName);
    if (!path)
        return false;
    const std::string found = path; // FindFileBesideProgram answers in a shared buffer
    if (AddPrivateFontFile(found) == 0)
        return false;
    g_added = found;
    const auto font = FindPrivateFont(ScreenFontFace, 0);
    return font && font->charset == kSymbolCharset;
}

void free_screen_fonts()
{
    if (!g_added.empty())
        RemovePrivateFontFile(g_added);
    g_added.clear();
}

} // namespace

void InstallScreenFontService() { SetScreenFontService({load_screen_fonts, free_screen_fonts}); }

void RemoveScreenFontService() { SetScreenFontService({}); }
