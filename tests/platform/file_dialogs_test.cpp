// The open and save dialogs, answered by a script as the user would: the
// chosen path comes back in the caller's buffers; the hook sees the dialog's
// messages in Windows' order with the standard child ids in place; the
// question before replacing a file; cancelling; the filter box; bad records.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "support/headless_test.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The script for a dialog is queued with expect_modal before GetOpenFileName or GetSaveFileName is
// called, because that call runs the dialog to its end before it returns. The queued lambda then
// plays the user: it sets controls and sends WM_COMMAND to the window it is given. The fixture
// keeps one filled record, whose pointers lead into the fixture's own buffers, and the hook
// reports to it through a global pointer. Results are read from those buffers, the record and
// CommDlgExtendedError once the call is back. The filter below is pairs of description and
// pattern, closed by an empty string.
constexpr char kQueryFilter[] = "Quiddle Tree Fragments (*.qtf)\0*.qtf\0Random Samples (*.rnd)\0*.rnd\0"
                                "Selection Lists (*.sel)\0*.sel\0";

// The hook is a plain function and can't capture the fixture, so it finds the running test's
// vector here. Null outside a test, which the hook checks before it writes.
std::vector<UINT>* g_hook_messages = nullptr;

// Returns 0 for every message, which leaves the handling to the dialog itself.
UINT_PTR recording_hook(HWND dialog, UINT message, WPARAM, LPARAM lparam)
{
    // Other messages are left out, so that a late one such as WM_NCDESTROY can't become the last
    // entry and upset the check that WM_DESTROY ends the list.
    if (g_hook_messages && (message == WM_INITDIALOG || message == WM_DESTROY || message == WM_COMMAND))
        g_hook_messages->push_back(message);
    if (message == WM_INITDIALOG) {
        // The record comes with it, and every standard control is there.
        EXPECT_NE(reinterpret_cast<OPENFILENAME*>(lparam), nullptr);
        for (int id : {edt1, lst1, lst2, cmb1, cmb2, stc1, stc2, stc3, stc4, IDOK, IDCANCEL})
            EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
    }
    return 0;
}

// Joins the entries of a list box with single spaces, in the box's order; an empty box gives an
// empty string. A name with a space in it would look like two entries, so the fixture's names have
// none.
std::string list_items(HWND dialog, int id)
{
    std::string out;
    const LRESULT n = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT is told no buffer size, so an entry must fit in 255 characters and its
        // closing zero.
        char text[256] = {};
        SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out += std::string(out.empty() ? "" : " ") + text;
    }
    return out;
}

class FileDialogsTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        folder_.write("Queries/Noun.qtf", "(NP)");
        folder_.write("Queries/sample.rnd", "");
        folder_.write("Queries/old/keep.qtf", "");
        // Kept in a member because the record holds only the pointer from c_str(); a local string
        // would be gone before the dialog opens.
        queries_ = (folder_.path() / "Queries").string();
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFilter = kQueryFilter;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        ofn_.lpstrInitialDir = queries_.c_str();
        ofn_.lpstrDefExt = "qtf";
        // Without OFN_ENABLEHOOK the hook member is ignored. With it the member must be set, which
        // the test of bad records relies on.
        ofn_.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        ofn_.lpfnHook = recording_hook;
        g_hook_messages = &hook_messages_;
    }
    void TearDown() override
    {
        // Cleared so that no later dialog can write into the vector of a fixture that is gone.
        g_hook_messages = nullptr;
        HeadlessTest::TearDown();
    }

    TempFolder folder_;
    std::string queries_;
    OPENFILENAME ofn_{};
    char file_[261] = {};
    char title_[513] = {};
    std::vector<UINT> hook_messages_;
};

TEST_F(FileDialogsTest, AScriptedOpenDialogReturnsTheChosenPath)
{
    std::string files, folders;
    ofn_.lpstrTitle = "Open from disk";
    // The lambda runs inside GetOpenFileName below, so capturing the locals by reference is sound.
    // Both lists are read before IDOK, while the dialog and its controls still exist.
    headless().expect_modal({FILEOPENORD, "Open from disk"}, [&](HWND dialog) {
        files = list_items(dialog, lst1);
        folders = list_items(dialog, lst2);
        SetDlgItemText(dialog, edt1, "noun"); // the case and the extension are found
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(files, "Noun.qtf") << "only the first filter's files";
    EXPECT_EQ(folders, ".. old");
    EXPECT_EQ(std::string(file_), queries_ + "/Noun.qtf");
    EXPECT_STREQ(title_, "Noun.qtf");
    // nFileExtension is an index into the path, pointing just behind the dot, so the text from
    // there on is the extension alone.
    EXPECT_EQ(std::string(file_ + ofn_.nFileExtension), "qtf");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // Must stop the test here on failure: front() and back() of an empty vector are undefined.
    ASSERT_GE(hook_messages_.size(), 2u);
    EXPECT_EQ(hook_messages_.front(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(hook_messages_.back(), static_cast<UINT>(WM_DESTROY));
}

TEST_F(FileDialogsTest, TheFilterBoxChangesTheFilesListed)
{
    std::string before, after;
    headless().expect_modal({FILEOPENORD, ""}, [&](HWND dialog) {
        before = list_items(dialog, lst1);
        // CB_SETCURSEL moves the selection but sends no notification, unlike a user's choice. The
        // CBN_SELCHANGE has to follow by hand, or the dialog would not learn of the new filter.
        SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 1, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb1)));
        after = list_items(dialog, lst1);
        // The same holds for the list box: select the entry first, then report the double click,
        // which picks the file and closes the dialog without IDOK.
        SendDlgItemMessage(dialog, lst1, LB_SETCURSEL, 0, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_DBLCLK),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, lst1)));
    });
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(before, "Noun.qtf");
    EXPECT_EQ(after, "sample.rnd");
    // The record counts filters from one, the combo box from zero: selection 1 comes back as 2.
    EXPECT_EQ(ofn_.nFilterIndex, 2u);
    EXPECT_EQ(std::string(file_), queries_ + "/sample.rnd");
}

TEST_F(FileDialogsTest, SavingOverAFileAsksFirst)
{
    ofn_.lpstrTitle = "Save a Quiddle Tree Fragment";
    std::string question;
    // Each IDOK opens a message box inside SendMessage and returns when the box is answered. After
    // No the dialog is still open, so the same lambda can type the name again; after Yes it ends.
    headless().expect_modal({FILEOPENORD, ""}, [&](HWND dialog) {
        SetDlgItemText(dialog, edt1, "noun");
        SendMessage(dialog, WM_COMMAND, IDOK, 0); // asks; answered No below
        SetDlgItemText(dialog, edt1, "noun");
        SendMessage(dialog, WM_COMMAND, IDOK, 0); // asks; answered Yes
    });
    headless().expect_modal({0, "Save a Quiddle Tree Fragment"}, [&](HWND box) {
        char text[256] = {};
        // The box's text sits in one of its child windows, beside the buttons, so the children are
        // walked until the one with the message turns up.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            GetWindowText(child, text, sizeof text);
            if (std::string(text).find("exists") != std::string::npos)
                question = text;
        }
        SendMessage(box, WM_COMMAND, IDNO, 0);
    });
    headless().expect_modal({0, "Save a Quiddle Tree Fragment"},
                            [&](HWND box) { SendMessage(box, WM_COMMAND, IDYES, 0); });
    ASSERT_TRUE(GetSaveFileName(&ofn_));
    EXPECT_EQ(question, "Noun.qtf already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::string(file_), queries_ + "/Noun.qtf");
    // Nothing left over means that both questions were really asked, the second one too.
    EXPECT_EQ(headless().pending_modal_answers(), 0u);
}

TEST_F(FileDialogsTest, CancellingAndBadRecordsGiveFalseWithTheirCodes)
{
    headless().expect_modal({FILEOPENORD, ""},
                            [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled, not failed";
    EXPECT_STREQ(file_, "");

    // A copy, so the fixture's record stays good for the cases below, though its pointers still
    // lead to the same buffers. No answer is queued for the two bad records: they are refused
    // before a dialog opens.
    OPENFILENAME wrong = ofn_;
    wrong.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&wrong));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    OPENFILENAME no_hook = ofn_;
    no_hook.lpfnHook = nullptr;
    EXPECT_FALSE(GetSaveFileName(&no_hook));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);

    // A path longer than the caller's buffer.
    char small[8] = {};
    OPENFILENAME tight = ofn_;
    tight.lpstrFile = small;
    tight.nMaxFile = sizeof small;
    // This record is well formed, so the dialog does open and is accepted; the failure comes when
    // the path is stored. Even "noun.qtf" alone needs 9 bytes with its zero, and the buffer has 8.
    headless().expect_modal({FILEOPENORD, ""}, [](HWND dialog) {
        SetDlgItemText(dialog, edt1, "noun.qtf");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(GetOpenFileName(&tight));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

} // namespace
