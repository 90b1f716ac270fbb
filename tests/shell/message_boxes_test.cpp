// The error, question and input boxes: what each shows and answers, in each
// of its modes, driven by the keys and clicks a user gives.
#include "dialog_fixture.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/services.h"
#include "platform/controls.h"
#include "platform/desktop_open.h"
#include "platform/headless.h"
#include "platform/modal_loop.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "shell/message_boxes.h"
#include "support/screenshots.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string text_of(HWND window)
{
    // Longer texts are cut to 511 characters and the closing null; a window without text gives an
    // empty string.
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

std::string item_text(HWND dialog, int id) { return text_of(GetDlgItem(dialog, id)); }

bool shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// Gives each test a frame window on top of the dialog fixture, before a box is opened.
class MessageBoxes : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        make_frame();
    }
};

TEST_F(MessageBoxes, TheErrorBoxShowsItsMessageWithOkOnly)
{
    // ShowError reaches the box through this service. It is taken out again right after the call,
    // so later errors do not open a box that nobody answers.
    InstallErrorBoxService();
    std::string title, message;
    bool ok_only = false;
    // Registered before ShowError, because that call does not return until the box is closed. What
    // the box shows is copied into locals, as its windows are not there to ask afterwards.
    headless().expect_modal({ErrorBoxTemplate, {}}, [&](HWND dialog) {
        title = text_of(dialog);
        message = item_text(dialog, 10);
        ok_only = shown(dialog, IDOK) && !shown(dialog, IDCANCEL);
        headless().pump();
        SaveScreenshot(dialog, "dialogs-error");
        click(GetDlgItem(dialog, IDOK));
    });
    // A value the box does not answer with, so the 1 checked below must have been written by OK.
    DialogResult = 7;
    ShowError("Corpus not found!\n\nEither the corpus has not been installed properly\nor VORLAN was run "
              "incorrectly.");
    SetErrorBoxService(nullptr);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(message,
              "Corpus not found!\n\nEither the corpus has not been installed properly\nor VORLAN was run "
              "incorrectly.");
    EXPECT_TRUE(ok_only);
    EXPECT_EQ(DialogResult, 1);
}

TEST_F(MessageBoxes, AfterAnAllocationFailureTheBoxIsFatalWithCancelOnly)
{
    InstallErrorBoxService();
    // This flag, not the message text, turns the box into the fatal one, with the other title and
    // with Cancel in place of OK.
    OutOfMemoryFlag = 1;
    std::string title;
    bool cancel_only = false;
    HWND focus = nullptr, cancel = nullptr;
    headless().expect_modal({ErrorBoxTemplate, {}}, [&](HWND dialog) {
        title = text_of(dialog);
        cancel_only = !shown(dialog, IDOK) && shown(dialog, IDCANCEL);
        cancel = GetDlgItem(dialog, IDCANCEL);
        focus = GetFocus();
        headless().pump();
        SaveScreenshot(dialog, "dialogs-fatal-error");
        // Return is pressed rather than Cancel clicked: with the focus on Cancel, the key must
        // close the box with 0, although it usually means OK.
        headless().press_key(VK_RETURN);
    });
    DialogResult = 7;
    ShowError("Out of memory. Sorry!");
    SetErrorBoxService(nullptr);
    EXPECT_EQ(title, "Fatal Error");
    EXPECT_TRUE(cancel_only);
    EXPECT_EQ(focus, cancel);
    EXPECT_EQ(DialogResult, 0);
}

TEST_F(MessageBoxes, WhileADataFileIsReadTheBoxSaysSoUnderTheMessage)
{
    TempFolder folder;
    folder.write("func.dat", "NP\n");
    const std::string path = (folder.path() / "func.dat").string();
    // While this file is open the box adds its note. The first box is therefore run before
    // CloseDataFile and the second one after it.
    ASSERT_NE(OpenDataFile(path.c_str(), false), nullptr);
    std::string note;
    ErrorBox box(nullptr, "Suspected ID \"XX\" too long.");
    run(box, ErrorBoxTemplate, [&](HWND dialog) { note = item_text(dialog, 15); });
    CloseDataFile();
    EXPECT_EQ(note, "While reading file.");
    ErrorBox plain(nullptr, "No file open.");
    // note still holds the first box's text here, so the empty string below really comes from the
    // second box.
    run(plain, ErrorBoxTemplate, [&](HWND dialog) { note = item_text(dialog, 15); });
    EXPECT_EQ(note, "");
}

TEST_F(MessageBoxes, AQuestionOfYesAndNoPutsNoInCancelsPlace)
{
    // ShowQueryBox takes no argument: its question is whatever ScratchText holds when it is
    // called.
    std::snprintf(ScratchText, ScratchTextSize, "Do you want to save the changes?");
    RECT cancel_place{}, no_place{};
    // Starts as true, so the check below passes just when the callback has run and found Cancel
    // hidden.
    bool cancel_shown = true;
    headless().expect_modal({QueryBoxTemplate, {}}, [&](HWND dialog) {
        EXPECT_EQ(item_text(dialog, 10), "Do you want to save the changes?");
        cancel_shown = shown(dialog, IDCANCEL);
        // Both places are read while the box is open. No must have Cancel's left, top and width,
        // so the row of buttons has no gap where Cancel is hidden.
        GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel_place);
        GetWindowRect(GetDlgItem(dialog, 7), &no_place);
        headless().pump();
        SaveScreenshot(dialog, "dialogs-question-yes-no");
        // The answers are 1 for Yes and 2 for No; 0 is left for Cancel, as the three-button test
        // shows.
        alt_key('N');
    });
    EXPECT_EQ(ShowQueryBox(), 2);
    EXPECT_FALSE(cancel_shown);
    EXPECT_EQ(no_place.left, cancel_place.left);
    EXPECT_EQ(no_place.top, cancel_place.top);
    EXPECT_EQ(no_place.right - no_place.left, cancel_place.right - cancel_place.left);

    headless().expect_modal({QueryBoxTemplate, {}}, [&](HWND) { headless().press_key(VK_RETURN); });
    EXPECT_EQ(ShowQueryBox(), 1); // Yes is the default
}

TEST_F(MessageBoxes, WithYesNoOnlyClearTheQuestionOffersThreeButtonsAndCancelAnswers0)
{
    // A global that ShowQueryBox reads to choose between two and three buttons. It is set back to
    // 1 at the end, as later questions in this program expect two.
    YesNoOnly = 0;
    std::snprintf(ScratchText, ScratchTextSize, "File t001.int has changed.");
    bool three = false;
    headless().expect_modal({QueryBoxTemplate, {}}, [&](HWND dialog) {
        three = shown(dialog, 6) && shown(dialog, 7) && shown(dialog, IDCANCEL);
        headless().pump();
        SaveScreenshot(dialog, "dialogs-question-yes-no-cancel");
        click(GetDlgItem(dialog, IDCANCEL));
    });
    DialogResult = 9;
    EXPECT_EQ(ShowQueryBox(), 0);
    EXPECT_TRUE(three);
    YesNoOnly = 1;
}

TEST_F(MessageBoxes, AskSaveBeforeLockingPutsTheFileNameInString263)
{
    std::string question;
    headless().expect_modal({QueryBoxTemplate, {}}, [&](HWND dialog) {
        question = item_text(dialog, 10);
        alt_key('Y');
    });
    EXPECT_EQ(AskSaveBeforeLocking("F0003.INT"), 1);
    EXPECT_EQ(question, "File F0003.INT has changed.\n\nDo you want to save these changes before locking ?");
    headless().expect_modal({QueryBoxTemplate, {}}, [&](HWND dialog) {
        question = item_text(dialog, 10);
        alt_key('N');
    });
    // With a null name the pattern is shown unfilled, so the %s itself stands in the question.
    EXPECT_EQ(AskSaveBeforeLocking(nullptr), 2);
    EXPECT_EQ(question, "File %s has changed.\n\nDo you want to save these changes before locking ?");
}

// ---------------------------------------------------------------------------
// The input box.

class InputBoxes : public MessageBoxes {
protected:
    // Opens ShowInputBox in the mode with `act` run in its loop and `idle`
    // once the loop has done what act gave it; answers the copy it returned.
    std::string ask(int mode, const char* initial, const char* allowed, const std::function<void(HWND)>& act,
                    const std::function<void(HWND)>& idle = {}, int template_id = 0)
    {
        // ShowInputBox reads its mode from this global, not from an argument, and the box clears
        // it when it ends, so it is set afresh for each call.
        InputMode = mode;
        HWND dialog = nullptr;
        bool idled = false;
        // The low four bits of the mode choose the template, and flags above them do not change
        // it. A template_id of 0 means that the mode decides.
        const int expected_template = template_id ? template_id : InputBoxTemplateFor(mode & 15);
        headless().expect_modal({expected_template, {}}, [&](HWND window) {
            dialog = window;
            if (act)
                act(window);
        });
        headless().set_idle_handler([&] {
            // The handler can be called many times, also before the box exists and after it has
            // gone. It acts once, on the first idle moment with a live box.
            if (!dialog || !IsWindow(dialog) || idled)
                return;
            // Set before idle runs, because idle may pump messages and so bring the handler back
            // in here.
            idled = true;
            if (idle)
                idle(dialog);
            // Cancels a box that neither act nor idle has closed; otherwise ShowInputBox would not
            // return. If the loop has already ended, nothing is sent, so an answer given by OK is
            // not replaced by Cancel's.
            if (IsWindow(dialog) && platform::InModalLoop(dialog))
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        char* answer = ShowInputBox("Type it:", initial, 120, allowed);
        // The handler refers to locals of this function, so it must be removed before they go.
        headless().set_idle_handler(nullptr);
        std::string copy = answer ? answer : "<null>";
        // The answer is a block that the caller has to free, so its text is copied out first.
        FreeBlock(answer);
        return copy;
    }
};

TEST_F(InputBoxes, EachModeHasItsTemplateAndHelpTopic)
{
    struct Row {
        int mode;
        const char* title;
        const char* help;
    };
    // A null help entry means that the Help button must open no page in that mode.
    const Row rows[] = {
        {InputModeText, "Input", nullptr},
        {InputModeMarkup, "Markup search", "ctx932.html"},
        {InputModeInexactNode, "Tree Node search", "ctx934.html"},
        {InputModeExactNode, "Tree Node search", "ctx934.html"},
        {InputModeRandomSample, "Random Sample", "ctx936.html"},
        {InputModeTextCode, "Corpus Text:Subtext:Speaker", "ctx933.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // Pages are recorded instead of opened, and the reset for each row drops those of the row
        // before.
        platform::ResetDesktopOpener({platform::DesktopOpener::Kind::Record, {}});
        std::string title;
        ask(row.mode, "", nullptr, [&](HWND dialog) {
            title = text_of(dialog);
            // Help does not end the box; the idle handler in ask cancels it afterwards.
            SendMessage(dialog, WM_COMMAND, HelpButtonId, 0);
        });
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(OpenedHelpPages(),
                  row.help ? std::vector<std::string>{row.help} : std::vector<std::string>{});
        EXPECT_EQ(InputMode, 0); // cleared when the box ends
    }
}

TEST_F(InputBoxes, OkHandsBackTheTextAndTheScope)
{
    std::string prompt;
    const std::string answer = ask(InputModeText, "the first", nullptr, [&](HWND dialog) {
        prompt = item_text(dialog, 10);
        EXPECT_EQ(item_text(dialog, 20), "the first");
        headless().pump();
        SaveScreenshot(dialog, "dialogs-input-text");
        SetFocus(GetDlgItem(dialog, 20));
        // End moves the caret behind the initial text, so the typed words are added to it: "the
        // first" becomes "the first words". Without it they might replace a selection or go in
        // front.
        headless().press_key(VK_END);
        headless().type_text(" words");
        headless().press_key(VK_RETURN);
    });
    EXPECT_EQ(prompt, "Type it:");
    EXPECT_EQ(answer, "the first words");
    EXPECT_EQ(DialogResult, 1);
    EXPECT_EQ(SearchScope, 0);
    // With nothing to do the box is cancelled by ask. The initial text is then not handed back,
    // and the answer is an empty string rather than null.
    EXPECT_EQ(ask(InputModeText, "kept?", nullptr, {}), "");
    EXPECT_EQ(DialogResult, 0);
    // The initial text is cut to 299 characters.
    const std::string long_text(500, 'w');
    std::string field;
    ask(InputModeText, long_text.c_str(), nullptr, [&](HWND dialog) { field = item_text(dialog, 20); });
    EXPECT_EQ(field.size(), 299u);
}

TEST_F(InputBoxes, ATextCodeTurnsABlankIntoUnderscoreAndDropsOthersWithTheCaretAfterTheLastKept)
{
    std::string field;
    // 99 is no possible caret place in this short text, so the fives below must come from the edit
    // field.
    DWORD start = 99, end = 99;
    const std::string answer = ask(
        InputModeTextCode, "", "Aa0:-",
        [&](HWND dialog) {
            SetFocus(GetDlgItem(dialog, 20));
            // S, 1, A and 2 are kept, the blank becomes an underscore and the question mark is
            // dropped, giving "S1A_2". S and 2 pass although the allowed list spells just A, a and
            // 0, so its entries stand for more than themselves.
            headless().type_text("S1A 2?");
        },
        [&](HWND dialog) {
            // Field and caret are read when the loop is idle, since the typed characters have not
            // been handled yet when act returns.
            HWND edit = GetDlgItem(dialog, 20);
            field = text_of(edit);
            SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(field, "S1A_2");
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(answer, "S1A_2");
    EXPECT_EQ(DialogResult, 1);
}

TEST_F(InputBoxes, ARandomSampleOpenedOn150StepsTo100AndTheBarFollows)
{
    std::string after_step, after_empty_up, after_bar;
    int bar_position = -1;
    std::string answer = ask(
        InputModeRandomSample, "150", "0",
        [&](HWND dialog) {
            SetFocus(GetDlgItem(dialog, 20));
            // One step up from 150 cannot go past the top of the range, so it lands on 100 and the
            // bar goes there too.
            headless().press_key(VK_UP);
        },
        [&](HWND dialog) {
            HWND edit = GetDlgItem(dialog, 20);
            HWND bar = GetDlgItem(dialog, 294);
            headless().pump();
            SaveScreenshot(dialog, "dialogs-input-random-sample");
            after_step = text_of(edit);
            bar_position = GetScrollPos(bar, SB_CTL);
            SetWindowText(edit, "");
            // Stepping up from an empty field starts at the bottom of the range and gives 0, not
            // 1.
            SendMessage(dialog, SpinMessage, VK_UP, reinterpret_cast<LPARAM>(edit));
            after_empty_up = text_of(edit);
            // From 0 a page adds 10 and a line adds 1, so the field reads 11. Each message starts
            // from where the one before left the bar, so their order matters.
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), reinterpret_cast<LPARAM>(bar));
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar));
            after_bar = text_of(edit);
            EXPECT_EQ(GetScrollPos(bar, SB_CTL), 11);
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), reinterpret_cast<LPARAM>(bar));
            // The bar is already at its right end, so one more line leaves the field at 100.
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(bar));
            EXPECT_EQ(text_of(edit), "100");
            // A thumb position is taken as the value itself: the field becomes 25, and that is
            // what OK hands back.
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), reinterpret_cast<LPARAM>(bar));
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(after_step, "100");
    EXPECT_EQ(bar_position, 100);
    EXPECT_EQ(after_empty_up, "0");
    EXPECT_EQ(after_bar, "11");
    EXPECT_EQ(answer, "25");
}

TEST_F(InputBoxes, TheTreeNodeFlagsAddToTheAnswer)
{
    // Mode 3: the exact flag starts on.
    ask(InputModeExactNode, "NP", nullptr, [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
    // 17 is 1 for OK plus 16 for the exact flag.
    EXPECT_EQ(DialogResult, 17);
    // With the inherit button pressed too.
    ask(InputModeExactNode, "NP", nullptr, [&](HWND dialog) {
        click(GetDlgItem(dialog, 177));
        headless().press_key(VK_RETURN);
    });
    // 49 is 1 for OK, 16 for exact and 32 for inherit.
    EXPECT_EQ(DialogResult, 49);
    // Mode 2 starts inexact; both pressed, then Edit.
    std::string answer = ask(InputModeInexactNode, "PP", nullptr, [&](HWND dialog) {
        click(GetDlgItem(dialog, 119));
        click(GetDlgItem(dialog, 177));
        alt_key('E');
    });
    // 51 is 3 for Edit plus 16 and 32 for the two buttons. Both have to be pressed here, because
    // this mode starts without the exact flag.
    EXPECT_EQ(DialogResult, 51);
    EXPECT_EQ(answer, "PP");
    // Each press gives the focus back to the field.
    int focus = 0;
    ask(
        InputModeInexactNode, "NP,PP", nullptr, [&](HWND dialog) { click(GetDlgItem(dialog, 119)); },
        [&](HWND dialog) {
            // Read at idle, once the click has been handled and the focus has had time to move
            // back.
            focus = GetDlgCtrlID(GetFocus());
            headless().pump();
            SaveScreenshot(dialog, "dialogs-input-tree-node");
        });
    EXPECT_EQ(focus, 20);
}

TEST_F(InputBoxes, EditingAQuerySaysUpdateAndKeepsTheWholeCorpus)
{
    std::string title, last_line;
    bool whole_enabled = true, window_enabled = true;
    // The editing flag is added to the mode; it changes the title, the last line and the radio
    // buttons, but not the template.
    ask(InputModeExactNode | InputModeEditing, "NP", nullptr, [&](HWND dialog) {
        title = text_of(dialog);
        // The last line is found by its text among the dialog's children, not by an id.
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (text_of(c).find("update.") != std::string::npos)
                last_line = text_of(c);
        // Both scope choices, 27 for the whole corpus and 28 for a query window, are greyed while
        // editing, so the scope stays 0.
        whole_enabled = IsWindowEnabled(GetDlgItem(dialog, 27));
        window_enabled = IsWindowEnabled(GetDlgItem(dialog, 28));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(title, "Edit Tree Node search");
    EXPECT_EQ(last_line, "to update.");
    EXPECT_FALSE(whole_enabled);
    EXPECT_FALSE(window_enabled);
    // The same 17 as without editing: the editing flag does not show up in the answer.
    EXPECT_EQ(DialogResult, 17);
    EXPECT_EQ(SearchScope, 0);
    // Not editing: the whole corpus is checked, the window radio names the
    // active query window or "<none>".
    std::string window_name;
    bool whole_checked = false;
    ask(InputModeMarkup, "", nullptr, [&](HWND dialog) {
        window_name = item_text(dialog, 28);
        whole_checked = SendDlgItemMessage(dialog, 27, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(window_name, "<none>");
    EXPECT_TRUE(whole_checked);
}

} // namespace
