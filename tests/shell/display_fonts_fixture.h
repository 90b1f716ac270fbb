// display_fonts_fixture.h: tests that draw with the display fonts, made with
// the program's own screen font beside the program or without it, and with a
// small entity table of every rendering kind.
#pragma once

#include "core/charset.h"
#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "shell/screen_fonts.h"
#include "shell/treled.h"
#include "shell/window_classes.h"
#include "support/error_double.h"
#include "support/headless_test.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

class DisplayFontsTest : public HeadlessTest {
protected:
    void TearDown() override
    {
        FreeScreenFonts();
        FreeEntities();
        HeadlessTest::TearDown();
    }

    // Makes the display fonts and the font table; with `own` the screen font
    // lies beside the program first. False (the test should skip) when the
    // build made no screen font.
    bool MakeFonts(bool own)
    {
#ifdef VORLAN_SCREEN_FON
        const bool have_font = std::filesystem::exists(VORLAN_SCREEN_FON);
        if (own && have_font)
            std::filesystem::copy_file(VORLAN_SCREEN_FON, cwd_.path() / ScreenFontFileName);
#else
        const bool have_font = false;
#endif
        if (own && !have_font)
            return false;
        return LoadScreenFonts() == own;
    }

    // The entity list of a list file's text ("name,value, alias..." a line),
    // numbered as the grammar store numbers it.
    void LoadEntities(const std::string& list)
    {
        cwd_.write("entities.dat", list);
        std::FILE* file = std::fopen((cwd_.path() / "entities.dat").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        int counter = 0;
        EntityList = new EL;
        EntityList->ReadList(file, counter, ',');
        std::fclose(file);
        NumberEntityList();
    }

    // The code byte of the entity named so.
    static unsigned char CodeOf(const char* name)
    {
        for (int k = 0; k < EntityCount; ++k)
            if (EntityArray[k]->longName && std::string(EntityArray[k]->longName) == name)
                return static_cast<unsigned char>(EntityCodeByte(k));
        ADD_FAILURE() << "no entity " << name;
        return 0;
    }

    TempFolder cwd_{TempFolder::Enter::Yes};
    ErrorServiceDouble errors_;
};

// The program's window classes, TrelEd among them (cheap to call again).
inline void RegisterTrelEdClass() { RegisterWindowClasses(); }

// One entity of each rendering kind.
inline constexpr const char* kTestEntities = "alpha,-97, greek\n"
                                             "phone,W40, dingbat\n"
                                             "because,S0, drawn\n"
                                             "female,S1, drawn\n"
                                             "male,S2, drawn\n"
                                             "dashline,S3, drawn\n"
                                             "other,X65, odd\n";
