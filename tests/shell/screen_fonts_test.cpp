// The program's own screen font: added at start-up when it lies beside the
// program (here: in the current folder, the first place looked in), removed
// again at the release.
#include "corpus/corpus_loading.h"
#include "platform/private_fonts.h"
#include "shell/screen_fonts.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef VORLAN_SCREEN_FON

namespace {

class ScreenFonts : public ::testing::Test {
protected:
    void SetUp() override { InstallScreenFontService(); }
    void TearDown() override { RemoveScreenFontService(); }

    TempFolder cwd_{TempFolder::Enter::Yes};
    ErrorServiceDouble errors_;
};

TEST_F(ScreenFonts, OwnFontBesideTheProgramIsAddedAndRemoved)
{
    std::filesystem::copy_file(VORLAN_SCREEN_FON, cwd_.path() / ScreenFontFileName);
    InitApplication("");
    EXPECT_TRUE(PrivateFontPresent);
    EXPECT_NE(FindPrivateFont(ScreenFontFace, 0), nullptr);
    ShutdownApplication();
    EXPECT_FALSE(PrivateFontPresent);
    EXPECT_EQ(FindPrivateFont(ScreenFontFace, 0), nullptr) << "removed at the release";
}

TEST_F(ScreenFonts, WithoutTheFileTheOwnFontIsAbsent)
{
    InitApplication("");
    EXPECT_FALSE(PrivateFontPresent);
    EXPECT_EQ(FindPrivateFont(ScreenFontFace, 0), nullptr);
    ShutdownApplication();
}

TEST_F(ScreenFonts, ADamagedFileIsNoFont)
{
    cwd_.write(ScreenFontFileName, "MZ not a font");
    InitApplication("");
    EXPECT_FALSE(PrivateFontPresent);
    ShutdownApplication();
}

} // namespace

#endif
