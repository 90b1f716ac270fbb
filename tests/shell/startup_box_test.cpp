// The start-up box: the splash that loads the corpus and closes itself, the
// chooser of installed corpora, and the About box that loads nothing.
#include "dialog_fixture.h"

#include "corpus/corpus_loading.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/modal_loop.h"
#include "platform/window.h"
#include "shell/about_box.h"
#include "shell/bar_links.h"
#include "shell/dialog_box.h"
#include "shell/winmain.h"
#include "shell_program.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the loading steps were asked to do, in order.
std::vector<std::string> g_steps;
// Turned true by the loadGrammarData stub and read back through CorpusLoading.loaded. The stubs
// capture nothing, so what they share lives at file level.
bool g_loaded = false;
bool g_recordings = true;

// Runs the box against stubs: the loading steps append a name to g_steps, so a test compares the
// whole order of calls in one go. A test that needs other answers changes the globals or replaces
// a stub after SetUp and before it opens the box.
class StartupBox : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // These globals outlive a test, so one test's steps would otherwise show up in the next
        // one's list.
        g_steps.clear();
        g_loaded = false;
        g_recordings = true;
        CorpusLoading.loaded = [] { return g_loaded; };
        CorpusLoading.loadGrammarData = [] {
            g_steps.push_back("grammar");
            g_loaded = true;
        };
        CorpusLoading.initAudio = [] { g_steps.push_back("audio"); };
        CorpusLoading.recordingsFolder = [] { return g_recordings; };
        CorpusLoading.openCorpusIndexes = [] { g_steps.push_back("indexes"); };
        CorpusLoading.switchCorpusFolder = [](int index) {
            g_steps.push_back("switch " + std::to_string(index));
        };
        Bars.removeExtraMainButtons = [] { g_steps.push_back("no speech buttons"); };
        Bars.setTitleText = [] { g_steps.push_back("title"); };
        frame_ = make_frame();
    }
    HWND frame_ = nullptr;
};

// No "switch" entry, as a single corpus leaves nothing to choose, and no "no speech buttons", as
// g_recordings starts true.
const std::vector<std::string> kLoading = {"grammar", "audio", "indexes", "title"};

TEST_F(StartupBox, OneCorpusLoadsAtOnceWithoutAListAndClosesAfterFiveSeconds)
{
    const ULONGLONG opened = GetTickCount64();
    bool list_enabled = true, topmost = false;
    RECT box_rect{}, list_rect{};
    // Registered before RunStartupBox, which returns only when the box is closed; what must be
    // seen while it is up is read in the callback and kept in locals.
    headless().expect_modal({AboutBoxTemplate, {}}, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 12);
        list_enabled = IsWindowEnabled(list);
        topmost = (GetWindowLong(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        GetWindowRect(dialog, &box_rect);
        GetWindowRect(list, &list_rect);
        headless().pump(); // command 150: the corpus loads
        EXPECT_EQ(g_steps, kLoading);
        // The clock is stepped by hand to one millisecond before the limit and then onto it, so a
        // timer that is too short and one that is too long are both caught.
        headless().advance(SplashMilliseconds - 1);
        EXPECT_TRUE(platform::InModalLoop(dialog)) << "closed before its five seconds";
        headless().advance(1);
        EXPECT_FALSE(platform::InModalLoop(dialog));
    });
    RunStartupBox(frame_);
    // Exact because only the two steps in the callback move the clock: (SplashMilliseconds - 1) +
    // 1.
    EXPECT_EQ(GetTickCount64() - opened, SplashMilliseconds);
    EXPECT_EQ(g_steps, kLoading); // once
    EXPECT_FALSE(list_enabled);
    EXPECT_TRUE(topmost);
    EXPECT_GE(list_rect.top, box_rect.bottom); // the list lies below the box
}

TEST_F(StartupBox, TheSplashIsPaintedBeforeTheCorpusLoads)
{
    // Static so that the captureless loader below can reach them. CLR_INVALID stays if the loader
    // never runs, and then the colour check fails.
    static HWND splash = nullptr;
    static COLORREF seen = CLR_INVALID;
    splash = nullptr;
    CorpusLoading.loadGrammarData = [] {
        // The logo picture's panel, as the screen shows it while loading.
        HWND logo = GetDlgItem(splash, 4200);
        HDC dc = GetDC(logo);
        seen = GetPixel(dc, 4, 4);
        ReleaseDC(logo, dc);
        g_loaded = true;
    };
    // The callback only keeps the handle, so the clock has to run on by itself to reach the
    // splash's limit and end the box.
    headless().set_auto_advance(true);
    headless().expect_modal({AboutBoxTemplate, {}}, [](HWND dialog) { splash = dialog; });
    RunStartupBox(frame_);
    EXPECT_EQ(seen, RGB(236, 240, 246)); // painted, not the blank of a window not yet drawn
}

TEST_F(StartupBox, ThreeCorporaShowAListWithTheFirstSelectedAndEscapeLoadsIt)
{
    const char* names[] = {"Spoken sample", "Written sample", "Treebank"};
    std::vector<std::string> listed;
    int selected = -1;
    RECT list_rect{}, box_rect{};
    AboutBox box(frame_, 1, names, 3);
    headless().expect_modal({AboutBoxTemplate, {}}, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 12);
        for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
            // LB_GETTEXT is given no buffer size, so the buffer must hold the longest name and its
            // terminator: "Written sample" needs 15 of the 64 bytes.
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
        EXPECT_TRUE(IsWindowEnabled(list));
        GetWindowRect(list, &list_rect);
        GetWindowRect(dialog, &box_rect);
        // Lets what the box posted to itself run. With one corpus this is the point at which
        // loading happens, so an empty g_steps shows that the chooser waits.
        headless().pump();
        EXPECT_TRUE(g_steps.empty()); // nothing loads before a corpus is chosen
        SaveScreenshot(dialog, "dialogs-chooser");
        // Escape does not cancel the chooser: it takes the current selection, here index 0, which
        // gives "switch 0" ahead of the usual steps.
        headless().press_key(VK_ESCAPE);
    });
    box.DoModal();
    EXPECT_EQ(listed, (std::vector<std::string>{"Spoken sample", "Written sample", "Treebank"}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(box_rect.bottom, list_rect.bottom + 22); // grown to show the list
    EXPECT_EQ(g_steps, (std::vector<std::string>{"switch 0", "grammar", "audio", "indexes", "title"}));
}

TEST_F(StartupBox, ADoubleClickOnTheThirdCorpusLoadsTheThird)
{
    const char* names[] = {"Spoken sample", "Written sample", "Treebank"};
    AboutBox box(frame_, 1, names, 3);
    headless().expect_modal({AboutBoxTemplate, {}}, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 12);
        RECT item{};
        // Indexes count from 0, so 2 is the third row. The rectangle is in the list's client
        // coordinates, and the small offsets put the pointer just inside the row's top left
        // corner.
        SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
        headless().click(list, {item.left + 5, item.top + 3});
        headless().double_click(list, {item.left + 5, item.top + 3});
    });
    box.DoModal();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"switch 2", "grammar", "audio", "indexes", "title"}));
}

TEST_F(StartupBox, AChooserWithoutASelectionLoadsTheFirstCorpus)
{
    const char* names[] = {"One", "Two"};
    AboutBox box(frame_, 1, names, 2);
    headless().expect_modal({AboutBoxTemplate, {}}, [&](HWND dialog) {
        // With -1 the list has no selection and LB_GETCURSEL answers LB_ERR, which is also -1. The
        // box must turn that into corpus 0, so a "switch -1" would fail the test.
        SendDlgItemMessage(dialog, 12, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // Posted, not sent, so that the box's own loop handles it after the callback has returned.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    box.DoModal();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"switch 0", "grammar", "audio", "indexes", "title"}));
}

TEST_F(StartupBox, TheAboutBoxLoadsNothingAgainAndAnswersNothing)
{
    g_loaded = true;
    DialogResult = 42;
    bool timer = true;
    headless().expect_modal({AboutBoxTemplate, {}}, [&](HWND dialog) {
        headless().pump();
        // KillTimer returns nonzero only when that timer exists, so it serves as a probe. Starting
        // from true makes the check fail as well if the callback never runs.
        timer = KillTimer(dialog, SplashTimer) != 0; // the logo keeps a timer of its own
        EXPECT_EQ(std::string(platform::HeadlessBackend::info(dialog).text), "About VORLAN III");
        SaveScreenshot(dialog, "dialogs-about");
        headless().press_key(VK_RETURN);
    });
    RunAboutBox(frame_);
    EXPECT_TRUE(g_steps.empty());
    EXPECT_FALSE(timer); // no splash timer
    EXPECT_EQ(DialogResult, 42);
}

TEST_F(StartupBox, NoRecordingsFolderTakesTheSpeechButtonsOut)
{
    // Set after SetUp, which puts it back to true; the stub reads it when the box asks. The extra
    // step then falls between "audio" and "indexes".
    g_recordings = false;
    headless().set_auto_advance(true);
    headless().expect_modal({AboutBoxTemplate, {}}, [](HWND) {});
    RunStartupBox(frame_);
    EXPECT_EQ(g_steps,
              (std::vector<std::string>{"grammar", "audio", "no speech buttons", "indexes", "title"}));
}

TEST_F(StartupBox, TheGoButtonAndF1InTheListOpenTheStartHereTopic)
{
    const char* names[] = {"One", "Two"};
    AboutBox box(frame_, 0, names, 2);
    run(box, AboutBoxTemplate, [&](HWND dialog) {
        click(GetDlgItem(dialog, 10));
        // F1 goes to the window with the focus, so the list must have it. The click and the key
        // each open the page, which gives the same name twice.
        SetFocus(GetDlgItem(dialog, 12));
        headless().press_key(VK_F1);
    });
    EXPECT_EQ(OpenedHelpPages(), (std::vector<std::string>{"ctx902.html", "ctx902.html"}));
}

TEST_F(StartupBox, NewUsersIsNavyInTheTitleFont)
{
    g_loaded = true;
    AboutBox box(frame_, 0, nullptr, 0);
    headless().expect_modal({AboutBoxTemplate, {}}, [&](HWND dialog) {
        HWND new_users = GetDlgItem(dialog, 14);
        LOGFONT font{};
        ASSERT_TRUE(
            GetFontDescription(reinterpret_cast<HFONT>(SendMessage(new_users, WM_GETFONT, 0, 0)), &font));
        EXPECT_STREQ(font.lfFaceName, "Arial");
        EXPECT_EQ(font.lfHeight, 16);
        EXPECT_EQ(font.lfWeight, 600);
        HDC dc = GetDC(new_users);
        // Sent by hand, as a static control does before it paints: the dialog sets the text colour
        // in the DC, where it can be read back without looking at pixels.
        SendMessage(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                    reinterpret_cast<LPARAM>(new_users));
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 128));
        ReleaseDC(new_users, dc);
        HWND start_here = GetDlgItem(dialog, 15);
        dc = GetDC(start_here);
        SendMessage(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                    reinterpret_cast<LPARAM>(start_here));
        EXPECT_NE(GetTextColor(dc), RGB(0, 0, 128));
        ReleaseDC(start_here, dc);
        EndDialog(dialog, 0);
    });
    box.DoModal();
}

// The program's own start on the sample corpus: the frame is made, its
// creation runs the splash, which loads the corpus before it closes.
class StartupBoxInTheProgram : public ShellProgram {};

TEST_F(StartupBoxInTheProgram, TheFramesCreationRunsTheSplashWhichLoadsTheCorpus)
{
#ifndef VORLAN_SAMPLE_CORPUS
    GTEST_SKIP() << "the sample corpus is not built";
#else
    std::filesystem::copy(VORLAN_SAMPLE_CORPUS, corpus_, std::filesystem::copy_options::recursive);
    // A named string because StartProgram is given a writable pointer into it, which must stay
    // valid during the call.
    std::string line = "-" + corpus_.string();
    bool loaded_while_shown = false, topmost = false;
    headless().set_auto_advance(true);
    headless().expect_modal({AboutBoxTemplate, "About VORLAN III"}, [&](HWND dialog) {
        topmost = (GetWindowLong(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        headless().pump(); // its command 150: the corpus loads under the splash
        loaded_while_shown = CorpusLoaded() && platform::InModalLoop(dialog);
        // The frame shows once its creation is over: the splash stands alone.
        SaveScreenScreenshot({FrameWindow, dialog}, "dialogs-splash-over-frame");
    });
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    EXPECT_TRUE(loaded_while_shown);
    EXPECT_TRUE(topmost);
    // At least, not exactly: the clock runs on by itself here, and the rest of the start may take
    // time from it too.
    EXPECT_GE(GetTickCount64() - start, SplashMilliseconds); // it closed itself at its five seconds
    EXPECT_TRUE(IsWindowVisible(FrameWindow));
    Stop();
#endif
}

} // namespace
