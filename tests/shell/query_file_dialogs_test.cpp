// The query-file dialogs: opening and saving through the platform's file
// dialogs in the program's own layout, their help, the preview of a saved
// query, their failure texts and the Edit Node dialog kept out of the way.
#include "dialog_fixture.h"

#include "core/abstree.h"
#include "platform/controls.h"
#include "platform/desktop_open.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "query/cquery.h"
#include "shell/dialog_box.h"
#include "shell/own_controls.h"
#include "shell/query_file_dialogs.h"
#include "shell/screen_fonts.h"
#include "shell/window_classes.h"
#include "shell/winmain.h"
#include "support/error_double.h"
#include "support/screenshots.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A window text of more than 511 bytes would be cut to fit, so this helper suits titles and
// prompts but not long paths.
std::string text_of(HWND window)
{
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

class QueryFileDialogs : public DialogTest {
protected:
    // The dialog state is a global and is created anew for each test, so one test may spoil it
    // without harm to the next. Of the two files only the first fits the query filter; the second
    // is there to be left out of the listing.
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterWindowClasses(); // VN3QIcon among them
        LoadScreenFonts();
        make_frame();
        CreateFileDialogState();
        folder_.write("Noun.qtf", "(NP)");
        folder_.write("ten.rnd", "");
    }
    void TearDown() override
    {
        FreeFileDialogState();
        FreeScreenFonts();
        DialogTest::TearDown();
    }

    // Entering the folder makes it the current directory, which is why the tests expect answers
    // below current_path().
    TempFolder folder_{TempFolder::Enter::Yes};
    // Collects the error boxes, so a test can check their texts or that there were none.
    ErrorServiceDouble errors_;
};

TEST_F(QueryFileDialogs, TheDescriptionKeepsItsBuffersAndFixedFieldsAcrossResets)
{
    ASSERT_NE(QueryFileDialogState, nullptr);
    OPENFILENAME* ofn = QueryFileDialogState;
    // The address is kept to show that the reset empties the buffer in place instead of putting
    // another one there.
    char* file = ofn->lpstrFile;
    std::snprintf(file, ofn->nMaxFile, "%s", "old.qtf");
    ofn->nFilterIndex = 3;
    ResetFileDialogState();
    EXPECT_EQ(ofn->lpstrFile, file);
    EXPECT_STREQ(ofn->lpstrFile, "");
    EXPECT_STREQ(ofn->lpstrFileTitle, "");
    EXPECT_EQ(ofn->nFilterIndex, 0u);
    EXPECT_EQ(ofn->Flags, OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_STREQ(ofn->lpstrDefExt, "qtf");
    EXPECT_EQ(ofn->lpfnHook, QueryFileDlgHookProc);
    EXPECT_GT(ofn->nMaxFile, 4096u) << "any Linux path fits";
}

TEST_F(QueryFileDialogs, OpeningListsQueryFilesAndAnswersTheChosenPath)
{
    std::string title, prompt, files;
    bool open_icon = false;
    // The handler must be waiting before the dialog opens, because the opening call below does not
    // return until the dialog is closed.
    headless().expect_modal({FILEOPENORD, "Open from disk"}, [&](HWND dialog) {
        title = text_of(dialog);
        prompt = text_of(GetDlgItem(dialog, 10));
        open_icon = GetDlgItem(dialog, IconControlId) != nullptr;
        const LRESULT n = SendDlgItemMessage(dialog, lst1, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[128] = "";
            SendDlgItemMessage(dialog, lst1, LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
            // Names are joined with blanks, so a second listed file would show up in the
            // comparison; "Noun.qtf" alone means that ten.rnd was filtered out.
            files += std::string(files.empty() ? "" : " ") + text;
        }
        headless().pump();
        SaveScreenshot(dialog, "query-dialogs-open-file");
        // Typed without extension and in lower case. The answer is still "Noun.qtf": the extension
        // is added and the name is matched to the file as it is spelled on disk.
        SetDlgItemText(dialog, edt1, "noun");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    OPENFILENAME* ofn = OpenQueryFileDialog(FrameWindow);
    ASSERT_NE(ofn, nullptr);
    EXPECT_EQ(title, "Open from disk");
    EXPECT_EQ(prompt, "Select an element to load.");
    EXPECT_TRUE(open_icon);
    EXPECT_EQ(files, "Noun.qtf");
    EXPECT_EQ(fs::path(ofn->lpstrFile), fs::current_path() / "Noun.qtf");
    EXPECT_STREQ(ofn->lpstrFileTitle, "Noun.qtf");
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(QueryFileDialogs, CancellingAnswersNoneWithoutABox)
{
    headless().expect_modal({FILEOPENORD, "Open from disk"},
                            [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // A null answer can mean cancel or failure. The empty list of boxes tells them apart, since a
    // failure shows its text.
    EXPECT_EQ(OpenQueryFileDialog(FrameWindow), nullptr);
    EXPECT_TRUE(errors_.boxes().empty());
    // The empty title leaves the title unchecked.
    headless().expect_modal({FILEOPENORD, ""},
                            [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(SaveQueryFileDialog(FrameWindow, "", nullptr, QueryFragmentFilter, "qtf", nullptr), nullptr);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(QueryFileDialogs, AFailureShowsItsTextAndACodeOutsideTheTableItsNumber)
{
    struct Row {
        unsigned long code;
        const char* text;
    };
    // The last two codes have no text of their own and are shown in decimal: 0x3004 is 3 * 4096 +
    // 4 = 12292.
    const Row rows[] = {
        {1, "structure size"},
        {11, "no hook"},
        {0x3001, "subclass failure"},
        {0x3002, "filename invalid"},
        {0x3003, "buffer too small"},
        {12, "file dialog error 12"},
        {0x3004, "file dialog error 12292"},
    };
    for (const Row& row : rows) {
        char text[64];
        FileDialogErrorText(row.code, text, sizeof text);
        EXPECT_STREQ(text, row.text) << row.code;
    }
    // A failing dialog (its description spoiled) shows the box and answers none.
    QueryFileDialogState->lStructSize = 12;
    // No modal dialog is announced here, because the wrong structure size makes the call fail
    // before one opens. The text is that of code 1.
    EXPECT_EQ(ShowOpenQueryDialog(FrameWindow), nullptr);
    EXPECT_EQ(errors_.texts(), std::vector<std::string>{"structure size"});
}

TEST_F(QueryFileDialogs, SavingARandomSampleNamesItsTypeAndPreviewsTheQuery)
{
    // The test owns this query. It must live until the dialog has closed, because the preview
    // shows it.
    CQUERY* query = CQUERY::ConstructLeaf(QueryRandom, "10% of the corpus", nullptr, 1);
    ASSERT_NE(query, nullptr);
    std::string title, prompt, label;
    bool save_icon = false, preview_icon = false;
    headless().expect_modal({FILEOPENORD, "Save a Random Sample"}, [&](HWND dialog) {
        title = text_of(dialog);
        prompt = text_of(GetDlgItem(dialog, 10));
        label = text_of(GetDlgItem(dialog, 14));
        save_icon = GetDlgItem(dialog, IconControlId) != nullptr;
        preview_icon = GetDlgItem(dialog, 15) != nullptr;
        headless().pump();
        SaveScreenshot(dialog, "query-dialogs-save-file-preview");
        // Replaces the suggested name "sample". The blank in the new name is kept and the default
        // extension added, which gives "ten percent.rnd".
        SetDlgItemText(dialog, edt1, "ten percent");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    OPENFILENAME* ofn = SaveQueryFileDialog(FrameWindow, "sample", nullptr, RandomSampleFilter, "rnd", query);
    // Deleted before the assertion, so the query is freed even when the test stops there.
    ABSTREE::DeleteTree(query);
    ASSERT_NE(ofn, nullptr);
    EXPECT_EQ(title, "Save a Random Sample");
    EXPECT_EQ(prompt, "Please name your Random Sample.");
    EXPECT_EQ(label, "10% of the corpus");
    EXPECT_TRUE(save_icon);
    EXPECT_TRUE(preview_icon);
    EXPECT_EQ(fs::path(ofn->lpstrFile), fs::current_path() / "ten percent.rnd");
    // The query is already deleted at this point, so a pointer left in the global would refer to
    // freed memory.
    EXPECT_EQ(PreviewQuery, nullptr) << "the preview is the dialog's only";
}

TEST_F(QueryFileDialogs, TypeNamesComeFromTheFilters)
{
    char name[64];
    struct Row {
        const char* filter;
        const char* expected;
    };
    // The name taken from a filter is also what the save dialog puts in its title and prompt, as
    // in "Save a Random Sample".
    for (const Row& row :
         {Row{QueryFragmentFilter, "Quiddle Tree Fragment"}, Row{RandomSampleFilter, "Random Sample"},
          Row{SelectionListFilter, "Selection List"}}) {
        const char* filter = row.filter;
        const char* expected = row.expected;
        QueryFileTypeName(filter, name, sizeof name);
        EXPECT_STREQ(name, expected);
    }
}

TEST_F(QueryFileDialogs, F1InTheNameFieldOpensTheDialogsHelp)
{
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        headless().expect_modal({FILEOPENORD, ""}, [&](HWND dialog) {
            SetFocus(GetDlgItem(dialog, edt1));
            headless().press_key(VK_F1);
            // The key has to be handled while the dialog is still open, so the queue is emptied
            // before Cancel.
            headless().pump();
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        // Help pages are recorded instead of opened on the desktop. Setting this anew in each pass
        // keeps the page of the first pass out of the second, where again exactly one is expected.
        platform::ResetDesktopOpener({platform::DesktopOpener::Kind::Record, {}});
        if (save)
            SaveQueryFileDialog(FrameWindow, "", nullptr, QueryFragmentFilter, "qtf", nullptr);
        else
            OpenQueryFileDialog(FrameWindow);
        EXPECT_EQ(OpenedHelpPages(), std::vector<std::string>{save ? "ctx938.html" : "ctx939.html"});
    }
}

TEST_F(QueryFileDialogs, TheEditNodeDialogHidesWhileAFileDialogIsOpen)
{
    // A plain window takes the part of the Edit Node dialog. It must be visible beforehand, or
    // hiding it and showing it again could not be noticed.
    EditNodeDialog = make_parent();
    ShowWindow(EditNodeDialog, SW_SHOW);
    bool visible_meanwhile = true;
    headless().expect_modal({FILEOPENORD, ""}, [&](HWND dialog) {
        visible_meanwhile = IsWindowVisible(EditNodeDialog) != FALSE;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    OpenQueryFileDialog(FrameWindow);
    EXPECT_FALSE(visible_meanwhile);
    EXPECT_TRUE(IsWindowVisible(EditNodeDialog));
    DestroyWindow(EditNodeDialog);
    // The global must not keep the handle of a destroyed window, because a file dialog opened
    // later would use it.
    EditNodeDialog = nullptr;
}

TEST_F(QueryFileDialogs, APathLongerThanTheOldLimitComesBackWhole)
{
    // The three names and their separators alone give 120 + 120 + 60 + 3 = 303 characters, while
    // each name stays below the 255 bytes that Linux file systems commonly allow.
    std::string deep =
        (fs::current_path() / std::string(120, 'a') / std::string(120, 'b') / std::string(60, 'c')).string();
    fs::create_directories(deep);
    const std::string wanted = deep + "/long.qtf";
    ASSERT_GT(wanted.size(), 300u);
    headless().expect_modal({FILEOPENORD, ""}, [&](HWND dialog) {
        SetDlgItemText(dialog, edt1, wanted.c_str());
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    OPENFILENAME* ofn = SaveQueryFileDialog(FrameWindow, "", nullptr, QueryFragmentFilter, "qtf", nullptr);
    ASSERT_NE(ofn, nullptr);
    // The typed path already ends in ".qtf", so the default extension must not be added a second
    // time.
    EXPECT_EQ(std::string(ofn->lpstrFile), wanted);
}

} // namespace
