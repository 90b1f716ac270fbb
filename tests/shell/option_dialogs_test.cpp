// The Search Options and Display Options dialogs: what they show of the
// option words, what OK stores and posts, that Cancel stores nothing, and
// how the frame and any dialog open them.
#include "dialog_fixture.h"

#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "query/search_job.h"
#include "shell/frame_window.h"
#include "shell/option_dialogs.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the state from the control itself, not from the option words, so a test compares what the
// dialog displays with what is stored.
bool is_checked(HWND dialog, int id)
{
    return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Sets one box by message. Unlike a click it acts on that box alone, which suits the check boxes;
// the Cancel test changes its radio with a real click instead.
void set_check(HWND dialog, int id, bool on)
{
    SendDlgItemMessage(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Runs each test with a frame window and default option words. The words are globals that the
// tests and the dialogs both write, so they are reset on the way in and on the way out.
class OptionDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        SetDefaultUserOptions();
        make_frame();
    }
    void TearDown() override
    {
        SetDefaultUserOptions();
        // A test may have pointed this at a local variable, so it is cleared before the base
        // teardown can look at it.
        SearchJobPointer = nullptr;
        DialogTest::TearDown();
    }

    // The options-changed messages waiting for the frame: (wParam, lParam).
    std::vector<std::pair<WPARAM, LPARAM>> options_changed()
    {
        // Filters on a single message number and removes what it finds. Other messages stay
        // queued, and a second call straight after the first returns nothing.
        std::vector<std::pair<WPARAM, LPARAM>> found;
        MSG msg{};
        while (PeekMessage(&msg, FrameWindow, SearchOptionsMessage, SearchOptionsMessage, PM_REMOVE))
            found.emplace_back(msg.wParam, msg.lParam);
        return found;
    }
};

// The low two bits of IgnoreOptions hold the material: 1, 2 and 3 check radios 50, 51 and 52. Zero
// matches no radio, and OK then falls back to 1.
TEST_F(OptionDialogs, WithoutAMaterialNoRadioIsCheckedAndOkStoresThePrincipalMaterial)
{
    IgnoreOptions = 0 | 16;
    // Both start at the value the checks below reject, so the test fails if the dialog callback
    // does not run.
    bool any_radio = true, skip_discourse = false;
    AdvSearchBox box(FrameWindow);
    run(box, SearchOptionsTemplate, [&](HWND dialog) {
        any_radio = is_checked(dialog, 50) || is_checked(dialog, 51) || is_checked(dialog, 52);
        skip_discourse = is_checked(dialog, 61);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(any_radio);
    EXPECT_TRUE(skip_discourse);
    // 0 | 16 becomes 17: the material is filled in, and the bit of box 61 comes through unchanged.
    EXPECT_EQ(IgnoreOptions, 1 | 16);
    EXPECT_EQ(options_changed(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 1}}));
}

// A round trip: each row's words are put in the globals, the dialog is opened on them, and OK with
// nothing touched must give the same words back.
TEST_F(OptionDialogs, TheSearchOptionsDialogShowsAndStoresEveryWord)
{
    // The two disregard flags are the inverse of the lexical bits. Bit 1 set leaves box 63 (case)
    // unchecked and bit 2 set leaves box 64 (accents) unchecked, so lexical 1 expects false, true.
    struct Row {
        int ignore, lexical, show;
        int radio; // the radio checked on opening
        bool disregardCase, disregardAccents;
    };
    const Row rows[] = {
        {1, 0, 0, 50, true, true},
        {2 | 8, 1, 1, 51, false, true},
        {3 | 16 | 32, 2, 0, 52, true, false},
        {3 | 8 | 16 | 32, 3, 1, 52, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ignore);
        // The words have to be in place before the box runs, because the checks read the dialog as
        // it first appears.
        IgnoreOptions = row.ignore;
        LexicalOptions = row.lexical;
        ShowInQueryEditor = row.show;
        AdvSearchBox box(FrameWindow);
        run(box, SearchOptionsTemplate, [&](HWND dialog) {
            EXPECT_TRUE(is_checked(dialog, row.radio));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(is_checked(dialog, 60 + i), (row.ignore & (8 << i)) != 0) << 60 + i;
            EXPECT_EQ(is_checked(dialog, 63), row.disregardCase);
            EXPECT_EQ(is_checked(dialog, 64), row.disregardAccents);
            EXPECT_EQ(is_checked(dialog, 65), row.show != 0);
            if (row.radio == 52) {
                headless().pump();
                SaveScreenshot(dialog, "query-dialogs-search-options");
            }
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        // OK with what was shown stores the same words.
        EXPECT_EQ(IgnoreOptions, row.ignore);
        EXPECT_EQ(LexicalOptions, row.lexical);
        EXPECT_EQ(ShowInQueryEditor, row.show);
        // Called for its side effect: it empties the queue of what this OK posted, so nothing
        // piles up from row to row.
        options_changed();
    }
}

// Covers all four combinations of the two boxes. An unchecked case box adds 1 and an unchecked
// accents box adds 2, so both unchecked give 3 and the new query's word is 3 << 6 | 1 = 193.
TEST_F(OptionDialogs, TheDisregardBoxesGiveTheLexicalWord)
{
    struct Row {
        bool disregardCase, disregardAccents;
        int lexical;
    };
    for (const Row& row :
         {Row{false, false, 3}, Row{true, true, 0}, Row{false, true, 1}, Row{true, false, 2}}) {
        AdvSearchBox box(FrameWindow);
        run(box, SearchOptionsTemplate, [&](HWND dialog) {
            // Both boxes are set in every row, since the dialog opens with what the previous row's
            // OK stored.
            set_check(dialog, 63, row.disregardCase);
            set_check(dialog, 64, row.disregardAccents);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(LexicalOptions, row.lexical);
        // A new query takes the lexical bits above the material.
        EXPECT_EQ(NewQueryOptionWord(), row.lexical << 6 | 1);
    }
}

TEST_F(OptionDialogs, CancelChangesNoWordAndPostsNothing)
{
    IgnoreOptions = 2 | 8;
    LexicalOptions = 1;
    ShowInQueryEditor = 1;
    DisplayOptions = 0x73;
    AdvSearchBox search(FrameWindow);
    run(search, SearchOptionsTemplate, [&](HWND dialog) {
        // Moves the material from 2 (radio 51) to 3, so a Cancel that stored anything would show
        // in IgnoreOptions.
        click(GetDlgItem(dialog, 52));
        for (int id : {60, 61, 62, 63, 64, 65})
            set_check(dialog, id, !is_checked(dialog, id));
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ViewOptionBox view(FrameWindow);
    run(view, DisplayOptionsTemplate, [&](HWND dialog) {
        for (int id = 70; id <= 76; ++id)
            set_check(dialog, id, !is_checked(dialog, id));
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IgnoreOptions, 2 | 8);
    EXPECT_EQ(LexicalOptions, 1);
    EXPECT_EQ(ShowInQueryEditor, 1);
    EXPECT_EQ(DisplayOptions, 0x73);
    // Read after both dialogs have closed, so it covers the two of them.
    EXPECT_TRUE(options_changed().empty());
}

// Box 70 + n stands for bit n. 0x73 has bits 0, 1, 4, 5 and 6, so boxes 72 and 73 open unchecked.
// Checking 73 adds 8 and clearing 75 removes 32, which leaves 1 | 2 | 8 | 16 | 64 = 0x5B.
TEST_F(OptionDialogs, DisplayOptionsFollowTheBitsAndTheBarBoxWaitsForTheSearch)
{
    DisplayOptions = 0x73 | 0x100; // a stray high bit
    std::vector<bool> shown;
    bool bar_enabled = false, others_enabled = false;
    int dummy = 0;
    // Only the pointer being non-null matters here. It leads to a plain int, so nothing that runs
    // while the dialog is open may read a job through it.
    SearchJobPointer = reinterpret_cast<SearchJob*>(&dummy); // a search job exists
    ViewOptionBox box(FrameWindow);
    run(box, DisplayOptionsTemplate, [&](HWND dialog) {
        for (int id = 70; id <= 76; ++id)
            shown.push_back(is_checked(dialog, id));
        bar_enabled = IsWindowEnabled(GetDlgItem(dialog, 70)) != FALSE;
        others_enabled = true;
        for (int id = 71; id <= 76; ++id)
            others_enabled = others_enabled && IsWindowEnabled(GetDlgItem(dialog, id));
        headless().pump();
        SaveScreenshot(dialog, "query-dialogs-display-options");
        set_check(dialog, 73, true);
        set_check(dialog, 75, false);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // Cleared before the second dialog opens, which has to see that no search exists.
    SearchJobPointer = nullptr;
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true, true, true}));
    EXPECT_FALSE(bar_enabled);
    EXPECT_TRUE(others_enabled);
    EXPECT_EQ(DisplayOptions, 1 | 2 | 8 | 16 | 64) << "bits above 6 go";
    // Without a search the bar's box is free.
    ViewOptionBox again(FrameWindow);
    run(again, DisplayOptionsTemplate,
        [&](HWND dialog) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 70))); });
}

TEST_F(OptionDialogs, TheFrameCommandsAndButton179OpenTheDialogs)
{
    std::vector<int> opened;
    // The expectation is registered before the command is sent, because the modal dialog opens and
    // closes inside that call.
    headless().expect_modal({SearchOptionsTemplate, {}}, [&](HWND dialog) {
        opened.push_back(SearchOptionsTemplate);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(HandleFrameCommand(FrameWindow, 570, 0));
    DisplayOptions = 0x72; // no command bar before or after
    headless().expect_modal({DisplayOptionsTemplate, {}}, [&](HWND dialog) {
        opened.push_back(DisplayOptionsTemplate);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(HandleFrameCommand(FrameWindow, 545, 0));
    // Button 179 of a dialog opens Search Options over it, owned by it.
    HWND owner_seen = nullptr, outer = nullptr;
    // This callback answers the inner dialog. It runs while the outer box is still inside its own
    // callback, at the moment that one sends command 179.
    headless().expect_modal({SearchOptionsTemplate, {}}, [&](HWND dialog) {
        owner_seen = GetParent(dialog);
        opened.push_back(179);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    DialogResult = 7;
    ViewOptionBox box(FrameWindow);
    run(box, DisplayOptionsTemplate, [&](HWND dialog) {
        outer = dialog;
        SendMessage(dialog, WM_COMMAND, 179, 0);
    });
    // The third entry is the button's number instead of the template's, to tell this opening from
    // the one by the frame command.
    EXPECT_EQ(opened, (std::vector<int>{SearchOptionsTemplate, DisplayOptionsTemplate, 179}));
    // For an owned popup GetParent returns the owner, so this shows that the inner dialog belongs
    // to the outer one and not to the frame.
    EXPECT_EQ(owner_seen, outer);
}

} // namespace
