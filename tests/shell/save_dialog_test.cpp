// "Save to Disk": what the dialog offers for a query, for one text unit and
// for a map table, how choices enable and disable one another, the size
// estimate, the word it answers and remembers, and the file names it refuses.
#include "dialog_fixture.h"

#include "core/scratch.h"
#include "platform/caret.h"
#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/modal_loop.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "platform/window.h"
#include "shell/message_boxes.h"
#include "shell/own_controls.h"
#include "shell/store_srch_box.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Only a full BST_CHECKED counts, so a control in any other state reads as off.
bool on(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
std::string text(HWND dialog, int id)
{
    // The text is cut at 127 characters plus the terminator, so a fragment looked for in a longer
    // text, such as the error message, has to stand near its start.
    char buffer[128] = "";
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// A query leaf that stands in for the window's re-usable query (never looked into).
CQUERY* const kReusable = reinterpret_cast<CQUERY*>(0x10);

class SaveDialog : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        make_frame();
        // SaveOptions is global and outlives the test. The tests write to it and OK stores the
        // chosen word in it, so without this copy one test's choices would become the next one's
        // remembered word.
        saved_ = SaveOptions;
        // A marker rather than a name: the Cancel and refusal tests find it unchanged at the end,
        // which shows that no file name was written.
        std::strcpy(ScratchText, "untouched");
    }
    void TearDown() override
    {
        SaveOptions = saved_;
        DialogTest::TearDown();
    }
    // The query form for 10 units of 200 bytes with 50 of mark-up and 3 context units.
    StoreSrchBox ten_units()
    {
        // The estimate test depends on these numbers: with tagged text, mark-up and context they
        // give 11,750 bytes, shown as 11 Kb. Three context units also keep the context choice
        // available, which a single one would not.
        return StoreSrchBox::StoreSrchBoxForQuery(nullptr, kReusable, true, 10, 3, 200, 50);
    }

private:
    SaveOptionWords saved_;
};

TEST_F(SaveDialog, OneUnitOpensWithJustCurrentTextUnitCheckedAndWholeQueryDisabled)
{
    SaveOptions.query = SaveQueriesForReuse | SaveTextToFile; // the whole query was chosen last
    StoreSrchBox box = StoreSrchBox::StoreSrchBoxForQuery(nullptr, kReusable, true, 1, 1, 120, 0);
    // Each flag starts as the opposite of what is expected below, so the test also fails if the
    // callback never runs.
    bool just = false, whole = true, wholeEnabled = true, contextEnabled = true;
    std::string title;
    run(box, SaveQueryTemplate, [&](HWND dialog) {
        just = on(dialog, 54);
        whole = on(dialog, 53);
        wholeEnabled = enabled(dialog, 53);
        contextEnabled = enabled(dialog, 47);
        char t[64] = "";
        GetWindowText(dialog, t, sizeof t);
        title = t;
        // Pending work such as painting is handled before the picture is taken.
        headless().pump();
        SaveScreenshot(dialog, "save-dialog-one-unit");
    });
    EXPECT_EQ(title, "Save to Disk");
    EXPECT_TRUE(just);
    EXPECT_FALSE(whole);
    EXPECT_FALSE(wholeEnabled);
    EXPECT_FALSE(contextEnabled) << "one context unit is no context";
}

TEST_F(SaveDialog, ItOpensWithTheRememberedWordAndWhatTheWindowAllows)
{
    // The word mixes single-bit flags with small numbers, the form and the style, each moved into
    // place by its own shift. All the choices tested here are set, so a control that opens clear
    // was turned off by the arguments of the box and not by the word.
    SaveOptions.query = SaveQueriesForReuse | SaveTextToFile | (SaveFormTagged << SaveFormShift) |
                        SaveMarkup | SaveMatch | SaveContext | (SaveStyleSgml << SaveStyleShift);
    // The first five values are arguments or describe the window, the rest is what the controls
    // must show. Row two has no re-usable query, no match and one context unit, so 40, 46 and 47
    // open clear although the word asks for them. Row three has no units: Save is clear and
    // disabled, while Match stays checked but cannot be changed.
    struct Case {
        CQUERY* reusable;
        bool match;
        int units, context;
        bool queries, queriesEnabled, save, saveEnabled, match_on, matchEnabled, context_on;
    } cases[] = {
        {kReusable, true, 10, 3, true, true, true, true, true, true, true},
        {nullptr, false, 10, 1, false, false, true, true, false, false, false},
        {kReusable, true, 0, 3, true, true, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        StoreSrchBox box =
            StoreSrchBox::StoreSrchBoxForQuery(nullptr, c.reusable, c.match, c.units, c.context, 100, 10);
        run(box, SaveQueryTemplate, [&](HWND dialog) {
            EXPECT_EQ(on(dialog, 40), c.queries);
            EXPECT_EQ(enabled(dialog, 40), c.queriesEnabled);
            EXPECT_EQ(on(dialog, 41), c.save);
            EXPECT_EQ(enabled(dialog, 41), c.saveEnabled);
            EXPECT_EQ(on(dialog, 46), c.match_on);
            EXPECT_EQ(enabled(dialog, 46), c.matchEnabled);
            EXPECT_EQ(on(dialog, 47), c.context_on);
            EXPECT_TRUE(on(dialog, 43)) << "tagged text";
            EXPECT_TRUE(on(dialog, 50)) << "SGML";
            // With no units the form buttons are disabled, yet the two checks above still hold:
            // the remembered form and style stay marked while they cannot be used.
            EXPECT_EQ(enabled(dialog, 43), c.save) << "the form follows Save...";
        });
    }
}

TEST_F(SaveDialog, ParsedTextDisablesTableAndTakesTheCorpusFormatInstead)
{
    // Only the style is set and no form bits, so the dialog starts on plain text, where Table is
    // allowed.
    SaveOptions.query = SaveTextToFile | (SaveStyleTable << SaveStyleShift);
    StoreSrchBox box = ten_units();
    bool tableBefore = false, tableAfter = true, corpus = false, table = true, tableAgain = false;
    run(
        box, SaveQueryTemplate, [&](HWND dialog) { click(GetDlgItem(dialog, 44)); },
        [&](HWND dialog) {
            // Read in the second step, after the click on 44 from the first. Disabling Table is
            // not enough: the mark must also move to 48, or a style that cannot be used would stay
            // chosen.
            tableAfter = enabled(dialog, 49);
            corpus = on(dialog, 48);
            table = on(dialog, 49);
            tableBefore = true;
            click(GetDlgItem(dialog, 42)); // back to plain text: Table is offered again
            headless().pump();
            MSG m{};
            // The result is read in this same step and no later one follows, so whatever the click
            // has queued must be dispatched here first.
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            tableAgain = enabled(dialog, 49);
        });
    EXPECT_TRUE(tableBefore);
    EXPECT_FALSE(tableAfter);
    EXPECT_TRUE(corpus);
    EXPECT_FALSE(table);
    EXPECT_TRUE(tableAgain);
}

TEST_F(SaveDialog, TheEstimateFollowsTheChoices)
{
    // Tagged text, mark-up and context on 10 units: (200 x 3.5 + 50 + 400 + 25) x 10.
    const std::uint32_t tagged =
        SaveTextToFile | (SaveFormTagged << SaveFormShift) | SaveMarkup | SaveContext;
    // The arguments after the word are text bytes, mark-up bytes, units and context units. One
    // unit comes to 700 + 50 + 400 + 25 = 1,175 bytes, and ten of them to 11,750.
    EXPECT_DOUBLE_EQ(EstimateSaveBytes(tagged, 200, 50, 10, 3), 11750);
    // Plain text needs 225 bytes a unit, 2,250 in all. Parsed text multiplies only the text,
    // giving 1,985 a unit, and Match adds 4 bytes to each unit. The last row is the tagged word
    // again with just the current unit, so the factor of ten falls away and 1,175 remains.
    struct Case {
        std::uint32_t word;
        double bytes;
    } cases[] = {
        {SaveTextToFile, (200 + 25) * 10},
        {SaveTextToFile | (SaveFormParsed << SaveFormShift), (200 * 9.8 + 25) * 10},
        {SaveTextToFile | SaveMatch, (200 + 4 + 25) * 10},
        {tagged | SaveJustCurrent, 1175},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EstimateSaveBytes(c.word, 200, 50, 10, 3), c.bytes) << c.word;
    char shown[32];
    // Below 1,024 the size is shown in bytes, from there on in Kb, and fractions are dropped
    // rather than rounded. So 1023.9 stays 1,023 bytes, 11,750 / 1,024 = 11.47 gives 11 Kb, and
    // 5,000,000 / 1,024 = 4,882.8 gives 4,882 Kb.
    for (auto [bytes, expected] :
         {std::pair{11750.0, "11 Kb"}, std::pair{1023.9, "1,023 bytes"}, std::pair{1024.0, "1 Kb"},
          std::pair{225.0, "225 bytes"}, std::pair{5.0e6, "4,882 Kb"}}) {
        FormatSaveEstimate(bytes, shown, sizeof shown);
        EXPECT_STREQ(shown, expected);
    }

    // The same word and sizes as in the first direct call, so the text in the dialog can be
    // checked against 11,750 bytes.
    SaveOptions.query = tagged;
    StoreSrchBox box = ten_units();
    std::string atOpening, justCurrent;
    run(
        box, SaveQueryTemplate,
        [&](HWND dialog) {
            atOpening = text(dialog, 51);
            headless().pump();
            SaveScreenshot(dialog, "save-dialog-query");
            // Just the current unit leaves 1,175 bytes, which the second step must read as 1 Kb
            // without the dialog being opened anew.
            click(GetDlgItem(dialog, 54));
        },
        [&](HWND dialog) { justCurrent = text(dialog, 51); });
    EXPECT_EQ(atOpening, "11 Kb");
    EXPECT_EQ(justCurrent, "1 Kb");
}

TEST_F(SaveDialog, OkAnswersTheWordAndTheNameAndRemembersTheWord)
{
    SaveOptions.query = SaveTextToFile;
    StoreSrchBox box = ten_units();
    run(box, SaveQueryTemplate, [&](HWND dialog) {
        click(GetDlgItem(dialog, 49)); // Table
        click(GetDlgItem(dialog, 46)); // Match
        // The click puts the focus in the name field; the typed text goes to whichever control has
        // it.
        click(GetDlgItem(dialog, 52));
        headless().type_text("results");
        click(GetDlgItem(dialog, IDOK));
    });
    // The form was never touched and plain text has no bits, so only the two clicked choices are
    // added to the starting word.
    const std::uint32_t expected = SaveTextToFile | SaveMatch | (SaveStyleTable << SaveStyleShift);
    EXPECT_EQ(DialogResult, static_cast<std::int32_t>(expected));
    EXPECT_STREQ(ScratchText, "results");
    EXPECT_EQ(SaveOptions.query, expected);

    // The table choice is offered again next time.
    StoreSrchBox again = ten_units();
    bool table = false, match = false;
    // This box is built from the same arguments as the first, so Table and Match can only come
    // from the word that OK stored.
    run(again, SaveQueryTemplate, [&](HWND dialog) {
        table = on(dialog, 49);
        match = on(dialog, 46);
    });
    EXPECT_TRUE(table);
    EXPECT_TRUE(match);
}

TEST_F(SaveDialog, TheMapTableIsOfferedAgainAndItsNameStartsTheField)
{
    // The table form uses the same control numbers for other choices: here 45 is Table, 46 the
    // visible part and 49 SGML, while in the query form 49 is Table and 46 is Match. An id must be
    // read together with its template.
    StoreSrchBox box = StoreSrchBox::StoreSrchBoxForTable(nullptr, "Lexicon");
    std::string name;
    bool whole = false, visibleEnabled = false, sgmlEnabled = true;
    run(box, SaveTableTemplate, [&](HWND dialog) {
        name = text(dialog, 52);
        whole = enabled(dialog, 53) && on(dialog, 53);
        visibleEnabled = enabled(dialog, 46);
        sgmlEnabled = enabled(dialog, 49);
        click(GetDlgItem(dialog, 45)); // Table
        headless().pump();
        SaveScreenshot(dialog, "save-dialog-table");
        click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(name, "Lexicon");
    EXPECT_TRUE(whole) << "99 units";
    EXPECT_TRUE(visibleEnabled) << "a map always has a visible part";
    EXPECT_FALSE(sgmlEnabled);
    // In this form Table is answered as the SaveMarkup bit and not through the style field the
    // query form uses. The word is remembered in SaveOptions.table, apart from the query word.
    EXPECT_EQ(DialogResult, static_cast<std::int32_t>(SaveTextToFile | SaveMarkup));
    EXPECT_STREQ(ScratchText, "Lexicon");
    EXPECT_EQ(SaveOptions.table, SaveTextToFile | SaveMarkup);

    StoreSrchBox again = StoreSrchBox::StoreSrchBoxForTable(nullptr, "Lexicon");
    bool table = false;
    run(again, SaveTableTemplate, [&](HWND dialog) { table = on(dialog, 45); });
    EXPECT_TRUE(table);
}

TEST_F(SaveDialog, CancelChangesNothing)
{
    const std::uint32_t before = SaveTextToFile | SaveMarkup;
    SaveOptions.query = before;
    StoreSrchBox box = ten_units();
    run(box, SaveQueryTemplate, [&](HWND dialog) {
        // Both a choice and the name are changed before Cancel, so a dialog that stored either one
        // as it was edited would fail below.
        click(GetDlgItem(dialog, 44));
        click(GetDlgItem(dialog, 52));
        headless().type_text("other");
        click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(DialogResult, 0);
    EXPECT_EQ(SaveOptions.query, before);
    EXPECT_STREQ(ScratchText, "untouched");
}

TEST_F(SaveDialog, NothingChosenAnswersZeroAndIsNotRemembered)
{
    // The queries bit is the only one set, so clearing 40 leaves no choice at all when OK is
    // clicked.
    SaveOptions.query = SaveQueriesForReuse;
    StoreSrchBox box = ten_units();
    run(box, SaveQueryTemplate, [&](HWND dialog) {
        click(GetDlgItem(dialog, 40)); // no queries, and Save... was off
        click(GetDlgItem(dialog, IDOK));
    });
    // Zero is also what Cancel answers, so the caller need not tell the two apart. The remembered
    // word keeps its old value instead of being replaced by an empty one.
    EXPECT_EQ(DialogResult, 0);
    EXPECT_EQ(SaveOptions.query, SaveQueriesForReuse);
}

TEST_F(SaveDialog, TheFileNameHoldsAtMost32Characters)
{
    SaveOptions.query = SaveTextToFile;
    StoreSrchBox box = ten_units();
    run(box, SaveQueryTemplate, [&](HWND dialog) {
        click(GetDlgItem(dialog, 52));
        // The eight characters beyond 32 are dropped, and OK still answers with the shortened
        // name.
        headless().type_text(std::string(40, 'a'));
        click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(std::string(ScratchText), std::string(32, 'a'));
}

TEST_F(SaveDialog, ANameThatLeavesTheOutputFolderIsRefused)
{
    // Either kind of slash is refused, and so are two dots in a row anywhere, even in "x..y" where
    // they name no parent folder. A single dot passes, and so does an empty name.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"results", true}, {"my.file", true}, {"a/b", false}, {"a\\b", false},
                 {"..", false},     {"x..y", false},   {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeSaveFileName(c.name), c.safe) << c.name;

    SaveOptions.query = SaveTextToFile;
    StoreSrchBox box = ten_units();
    bool okWhileTyped = true, okAfterMending = false, stillOpen = false;
    std::string error;
    // This must be set up before the dialog runs, because the error box opens inside the
    // SendMessage further down. The handler closes it with OK, which lets that call return.
    headless().expect_modal({ErrorBoxTemplate, {}}, [&](HWND errorBox) {
        error = text(errorBox, 10);
        click(GetDlgItem(errorBox, IDOK));
    });
    run(
        box, SaveQueryTemplate,
        [&](HWND dialog) {
            click(GetDlgItem(dialog, 52));
            headless().type_text("../x");
        },
        [&](HWND dialog) {
            okWhileTyped = enabled(dialog, IDOK);
            // A name set behind the typing check is still refused at OK.
            ProgrammaticEdit = 1;
            SetDlgItemText(dialog, 52, "..\\evil");
            ProgrammaticEdit = 0;
            // The command is sent straight to the dialog because typing "../x" has disabled the OK
            // button. This reaches the second check, the one made when OK is handled.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            // The window alone proves little, since a dialog can still exist after it has been
            // ended; its modal loop must be running too.
            stillOpen = IsWindow(dialog) && platform::InModalLoop(dialog);
            // Set without ProgrammaticEdit, so the typing check runs on the new name and enables
            // OK again.
            SetDlgItemText(dialog, 52, "evil");
            okAfterMending = enabled(dialog, IDOK);
        });
    EXPECT_FALSE(okWhileTyped);
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(error.find("\"..\""), std::string::npos) << error;
    EXPECT_TRUE(okAfterMending);
    EXPECT_STREQ(ScratchText, "untouched") << "nothing was answered";
}

// Save to Disk shown without its modal loop, so that the display can be
// read while it stands.
HWND show_save(StoreSrchBox& box)
{
    // Ten minutes between blinks keeps the caret from changing between the headless picture and
    // the one on the display.
    SetCaretBlinkTime(600000);
    RegisterBorControlClasses();
    // The dialog gets the address of the box, not a copy, so the caller must keep the box alive
    // until the window is destroyed.
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(box.TemplateId()), nullptr, ModalDialogProc,
                                    reinterpret_cast<LPARAM>(&box));
    // Both passes place the dialog at the same point, and the rectangle taken in the first is used
    // in the second. The zero size is ignored because of SWP_NOSIZE.
    SetWindowPos(dialog, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

class SaveDialogOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        // SDL reads this when its video starts, so it must be set before the backend is created.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        saved_ = SaveOptions;
        SaveOptions.query =
            SaveQueriesForReuse | SaveTextToFile | (SaveFormTagged << SaveFormShift) | SaveMarkup;
    }
    void TearDown() override
    {
        SaveOptions = saved_;
        FreeBorControlResources();
        platform::StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        // The display goes last, after the SDL backend that draws on it is gone.
        xvfb_.stop();
    }
    // Shows the form (0 query, 1 one unit, 2 table) headless and on the
    // display and compares the pictures.
    void show_on_display(int form);
    XvfbDisplay xvfb_;
    SaveOptionWords saved_;
};

// The query form, one unit and the table form on the display.
TEST_F(SaveDialogOnDisplay, SaveToDiskOnTheDisplayEqualsTheHeadlessPicture)
{
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form);
        // A failed ASSERT inside returns only from that call, so the remaining forms are still
        // compared. Each call begins with StartHeadless, which also clears away a window left by
        // an early return.
        show_on_display(form);
    }
}

void SaveDialogOnDisplay::show_on_display(int form)
{
    platform::StartHeadless();
    platform::PixelBuffer picture;
    RECT rect{};
    {
        // Form 1 takes the single-unit values 1, 1, 120 and 0, form 0 those of ten_units. The
        // second pass must build its box from the same values, or the pictures would differ in
        // content.
        StoreSrchBox box = form == 2 ? StoreSrchBox::StoreSrchBoxForTable(nullptr, "Lexicon")
                                     : StoreSrchBox::StoreSrchBoxForQuery(
                                           nullptr, kReusable, true, form == 1 ? 1 : 10, form == 1 ? 1 : 3,
                                           form == 1 ? 120 : 200, form == 1 ? 0 : 50);
        HWND headless = show_save(box);
        ASSERT_NE(headless, nullptr);
        platform::Headless()->pump();
        picture = platform::ComposeScreenImage(headless);
        GetWindowRect(headless, &rect);
        DestroyWindow(headless);
    }
    FreeBorControlResources();

    platform::StartHeadless();
    std::string error;
    auto backend = platform::SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    // Ownership moves to the platform on the next line, so this plain pointer is kept for the
    // calls below and holds only while that backend stays installed.
    platform::SdlBackend* sdl = backend.get();
    platform::InstallBackend(std::move(backend));
    StoreSrchBox box = form == 2
                           ? StoreSrchBox::StoreSrchBoxForTable(nullptr, "Lexicon")
                           : StoreSrchBox::StoreSrchBoxForQuery(nullptr, kReusable, true, form == 1 ? 1 : 10,
                                                                form == 1 ? 1 : 3, form == 1 ? 120 : 200,
                                                                form == 1 ? 0 : 50);
    HWND shown = show_save(box);
    ASSERT_NE(sdl->sdl_window(shown), nullptr);
    // The dialog has no modal loop of its own, so messages are pumped while waiting; otherwise it
    // would never paint. IsDialogMessage sees each message first, as in a real dialog loop.
    const DisplayMatch match = WaitForPicture(xvfb_, *sdl, picture, rect, [shown] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(shown, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    });
    static const char* const kNames[] = {"save-dialog-query-on-display", "save-dialog-one-unit-on-display",
                                         "save-dialog-table-on-display"};
    // Saved before the checks, so a mismatch still leaves a picture to look at.
    SaveScreenshotPixels(match.shown, kNames[form]);
    ASSERT_EQ(match.shown.width(), picture.width());
    ASSERT_EQ(match.shown.height(), picture.height());
    EXPECT_EQ(match.differing, 0) << "first difference at " << match.first;
    DestroyWindow(shown);
}

} // namespace
