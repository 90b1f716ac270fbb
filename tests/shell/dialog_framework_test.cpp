// The dialog framework: which operation each message and control id reaches,
// nesting, owners, the Edit Node dialog during boxes, numeric fields, the
// text sink, prompts and hints.
#include "dialog_fixture.h"

#include "core/pool.h"
#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/modal_loop.h"
#include "platform/sys_colours.h"
#include "platform/window.h"
#include "shell/bar_links.h"
#include "shell/dialog_box.h"
#include "shell/dialog_buttons.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_lists.h"
#include "shell/dialog_seams.h"
#include "shell/dialog_sink.h"
#include "shell/own_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sends, posts and injects messages into dialogs and controls, then compares the operations
// called, the answers given and the globals left behind. Small Box subclasses act as probes: they
// log operations, nest further boxes, collect timers or bind the text sink. Typically a test
// passes run a callback that works on the open window and ends the box; a test that opens a box
// inside another queues its own expect_modal before the call that opens it. Tests on bare controls
// use a parent from make_parent and read what it recorded. CurrentDialog, ProgrammaticEdit,
// CurrentList and similar globals are shared by the tests and start from the values the fixture's
// SetUp gives them.
constexpr int kInputTemplate = 115; // any template of ours serves the dispatcher
constexpr int kAboutTemplate = 103; // the one with a sink list
constexpr int kTreeNodeTemplate = 117;

// A box that records each operation the dispatcher calls, and does nothing else.
class RecordingBox : public Box {
public:
    explicit RecordingBox(HWND owner = nullptr) : Box(owner, nullptr) {}
    int TemplateId() override { return kInputTemplate; }
    void OnInitDialog(HWND) override { log.push_back("OnInitDialog"); }
    void OnActionButton(HWND) override { log.push_back("OnActionButton"); }
    void OnEditButton(HWND) override { log.push_back("OnEditButton"); }
    void OnNonLexicalButton(HWND) override { log.push_back("OnNonLexicalButton"); }
    void OnOK(HWND) override { log.push_back("OnOK"); }
    void OnSpecialCharButton(HWND) override { log.push_back("OnSpecialCharButton"); }
    void OnGapsButton(HWND) override { log.push_back("OnGapsButton"); }
    void OnCancel(HWND, int code) override { log.push_back("OnCancel " + std::to_string(code)); }
    void OnToggleButton(HWND) override { log.push_back("OnToggleButton"); }
    void OnNodeTagButton(HWND) override { log.push_back("OnNodeTagButton"); }
    int HelpTopicId() const override
    {
        log.push_back("HelpTopicId");
        // Topic 0 means no help, so the log shows that the dispatcher asked without a page being
        // opened.
        return 0;
    }
    LRESULT OnControl(HWND window, HWND control) override
    {
        // The id of the control handed over goes into the log, with 0 for a null handle, so a test
        // can tell which control the dispatcher chose.
        log.push_back("OnControl " + std::to_string(control ? GetDlgCtrlID(control) : 0));
        (void)window;
        return 0;
    }
    void OnOption(HWND, int id) override { log.push_back("OnOption " + std::to_string(id)); }
    void OnCheckGroupNotify(HWND, HWND) override { log.push_back("OnCheckGroupNotify"); }
    LRESULT OnListActivate(HWND, HWND, int by_key) override
    {
        log.push_back("OnListActivate " + std::to_string(by_key));
        return 1;
    }
    void OnChoiceButton(HWND) override { log.push_back("OnChoiceButton"); }
    void OnFocusChange(HWND, WPARAM, LPARAM) override { log.push_back("OnFocusChange"); }
    LRESULT OnVKeyToItem(HWND, WPARAM, LPARAM) override
    {
        log.push_back("OnVKeyToItem");
        // To a list box, -1 means that it should carry out its default action for the key.
        return -1;
    }
    void OnTimer(HWND, UINT_PTR id) override { log.push_back("OnTimer " + std::to_string(id)); }
    LRESULT OnEditorState(HWND, WPARAM state, LPARAM) override
    {
        log.push_back("OnEditorState " + std::to_string(state));
        // An answer no default would give by chance, so a test can see that it comes back through
        // SendMessage.
        return 7;
    }
    LRESULT OnSpinKey(HWND, int key) override
    {
        log.push_back("OnSpinKey " + std::to_string(key));
        return 0;
    }

    // Mutable because HelpTopicId is const and has to log as well.
    mutable std::vector<std::string> log;
};

class DialogFramework : public DialogTest {};

// The handlers of RecordingBox only log, so even the OK and Cancel rows leave the window open and
// one dialog serves the whole table.
TEST_F(DialogFramework, EachIdAndCodeReachesItsOperation)
{
    struct Row {
        int id;
        int code;
        // With 1, an EN_UPDATE from field 20 counts as the program's own writing and must reach no
        // operation; with 0 the same message is the user's typing and gives OnOption 20.
        int programmatic; // ProgrammaticEdit while the command arrives
        // The complete log in order: an empty list means that nothing may be called, and two
        // entries mean that both operations run in that sequence, as for ids 53 and 54.
        std::vector<std::string> expected;
    };
    // Whatever the id of a row, the message carries the handle of field 20. So "OnControl 20" on a
    // row with another id shows that the control came from the message, while "OnControl 0" shows
    // a lookup by id that found nothing.
    const std::vector<Row> rows = {
        {30, 0, 0, {"OnOption 30"}},
        {35, 0, 0, {"OnOption 35"}}, // the option range comes first
        {39, 0, 0, {"OnOption 39"}},
        {40, 1, 0, {"OnOption 40"}},
        {47, 1, 0, {"OnOption 47"}},
        {80, 0, 0, {"OnOption 80"}},
        {88, 5, 0, {"OnOption 88"}},
        {20, EN_UPDATE, 0, {"OnOption 20"}},
        {20, EN_UPDATE, 1, {}},
        {20, EN_KILLFOCUS, 0, {"OnFocusChange"}},
        {20, 1, 0, {"OnControl 20"}},
        {12, 2, 0, {"OnListActivate 0"}},
        {1121, 2, 0, {"OnListActivate 0"}},
        {13, 2, 0, {}},
        {12, 4, 0, {"OnFocusChange"}},
        {12, 5, 0, {"OnFocusChange"}},
        {44, 7, 0, {"OnCheckGroupNotify"}},
        {50, 7, 0, {}},
        {1, 0, 0, {"OnOK"}},
        {6, 0, 0, {"OnOK"}},
        {164, 0, 0, {"OnOK"}},
        {166, 0, 0, {"OnOK"}},
        {2, 0, 0, {"OnCancel 0"}},
        {7, 0, 0, {"OnCancel 2"}},
        {10, 0, 0, {"HelpTopicId"}},
        {998, 0, 0, {"HelpTopicId"}},
        {401, 0, 0, {"OnOK"}},
        {4200, 0, 0, {"OnOK"}},
        {15, 0, 0, {"OnControl 20"}}, // the control the message names
        {177, 0, 0, {"OnControl 20"}},
        {63, 0, 0, {"OnControl 0"}},   // the control with that id (none here)
        {120, 0, 0, {"OnControl 20"}}, // listed with the controls the message names first
        {117, 0, 0, {"OnControl 0"}},
        {100, 0, 0, {"OnControl 0"}},
        {41, 0, 0, {"OnToggleButton"}},
        {163, 0, 0, {"OnToggleButton"}},
        {42, 0, 0, {"OnChoiceButton"}}, // 40-47 are options only with code 1
        {53, 0, 0, {"OnControl 20", "OnChoiceButton"}},
        {54, 0, 0, {"OnControl 20", "OnChoiceButton"}},
        {51, 0, 0, {"OnControl 20"}},
        {153, 0, 0, {"OnChoiceButton"}},
        {65, 0, 0, {"OnActionButton"}},
        {150, 0, 0, {"OnActionButton"}},
        {176, 0, 0, {"OnActionButton"}},
        {155, 0, 0, {"OnGapsButton"}},
        {157, 0, 0, {"OnNonLexicalButton"}},
        {159, 0, 0, {"OnSpecialCharButton"}},
        {161, 0, 0, {"OnNodeTagButton"}},
        {178, 0, 0, {"OnEditButton"}},
        {3, 0, 0, {}},
        {400, 0, 0, {}},
    };
    RecordingBox box;
    run(box, kInputTemplate, [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 20);
        for (const Row& row : rows) {
            SCOPED_TRACE("id " + std::to_string(row.id) + " code " + std::to_string(row.code));
            // Clearing drops what earlier rows and the opening of the dialog logged, so each
            // comparison sees one command's effect.
            box.log.clear();
            ProgrammaticEdit = row.programmatic;
            // Sent and not posted, so the handler has finished and the log is complete when the
            // next line compares it.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(row.id, row.code), reinterpret_cast<LPARAM>(edit));
            EXPECT_EQ(box.log, row.expected);
        }
        // 179 opens the Search Options dialog over this one, not an operation
        // (only the field's loss of the focus is heard).
        bool opened = false;
        // The expectation has to be queued before the command is sent, because SendMessage returns
        // only after the options dialog has come and gone. Its callback cancels that dialog at
        // once.
        headless().expect_modal({104, {}}, [&](HWND options) {
            opened = true;
            SendMessage(options, WM_COMMAND, IDCANCEL, 0);
        });
        box.log.clear();
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(179, 0), reinterpret_cast<LPARAM>(edit));
        EXPECT_TRUE(opened);
        // An empty log passes too; the loop only rules out entries other than the focus change.
        for (const std::string& entry : box.log)
            EXPECT_EQ(entry, "OnFocusChange");
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogFramework, MessagesBesideCommandsReachTheirOperations)
{
    RecordingBox box;
    run(box, kInputTemplate, [&](HWND dialog) {
        // A window that answers this query with DialogKind identifies itself as a dialog of the
        // framework.
        EXPECT_EQ(SendMessage(dialog, KindQueryMessage, 0, 0), DialogKind);
        box.log.clear();
        SendMessage(dialog, WM_SYSCOMMAND, HelpSysCommand, 0);
        EXPECT_EQ(box.log, std::vector<std::string>{"HelpTopicId"});
        box.log.clear();
        // The 7 is the return value of OnEditorState, so the dispatcher must hand the operation's
        // answer back to the sender.
        EXPECT_EQ(SendMessage(dialog, TrelEdContextReport, 3, 0), 7);
        // VK_UP has the value 38, which is the number the log entry below shows.
        SendMessage(dialog, SpinMessage, VK_UP, 0);
        SendMessage(dialog, WM_TIMER, 77, 0);
        EXPECT_EQ(box.log, (std::vector<std::string>{"OnEditorState 3", "OnSpinKey 38", "OnTimer 77"}));
        // The space key with the caret on the first entry activates the list.
        box.log.clear();
        // The key is in the low word and the caret index in the high word, so a plain 32 means
        // space on entry 0. The 1 from OnListActivate is not passed on: the list gets -2, which
        // tells it that the key was dealt with completely. With the caret on entry 2 the key goes
        // to OnVKeyToItem and its -1 is returned.
        EXPECT_EQ(SendMessage(dialog, WM_VKEYTOITEM, 32, 0), -2);
        EXPECT_EQ(SendMessage(dialog, WM_VKEYTOITEM, MAKEWPARAM(32, 2), 0), -1);
        EXPECT_EQ(box.log, (std::vector<std::string>{"OnListActivate 1", "OnVKeyToItem"}));
        // Measured items: 14 high, the selection field of a combo box 15.
        MEASUREITEMSTRUCT item{};
        item.itemID = 3;
        SendMessage(dialog, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.itemHeight, 14u);
        // An item id of -1 is how Windows asks for the selection field of a combo box instead of a
        // list entry.
        item.itemID = static_cast<UINT>(-1);
        SendMessage(dialog, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.itemHeight, 15u);
        // The dialog's ground is the pattern of the own controls.
        HDC dc = GetDC(dialog);
        // The brush comes back as the message's result, so comparing handles proves that it is the
        // shared brush and not merely one of the same look.
        EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(dialog))),
                  DialogBackgroundBrush());
        ReleaseDC(dialog, dc);
        EndDialog(dialog, 0);
    });
}

// A box that keeps the framework's defaults.
class PlainBox : public Box {
public:
    // A topic of 0 stands for a box without help. OnOK and OnCancel are not overridden, so closing
    // the window and setting DialogResult are the base class's work in tests that use this box.
    explicit PlainBox(int topic = 0, HWND owner = nullptr) : Box(owner, "A caption"), topic_(topic) {}
    int TemplateId() override { return kInputTemplate; }
    int HelpTopicId() const override { return topic_; }

private:
    int topic_;
};

TEST_F(DialogFramework, UnknownIdAbove400ActsAsOk)
{
    // Starting from 5, neither the 1 of OK nor the 0 of Cancel can be a leftover.
    DialogResult = 5;
    PlainBox box;
    // The command is posted, so the box's own modal loop takes it after the callback has returned.
    // By the time run comes back, the window must be gone.
    HWND shown = run(box, kInputTemplate, [](HWND dialog) { PostMessage(dialog, WM_COMMAND, 4321, 0); });
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_EQ(DialogResult, 1);
    PlainBox cancelled;
    run(cancelled, kInputTemplate, [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(DialogResult, 0);
}

// The help button and the system menu command are two routes to the same topic, so the box with
// topic 932 must log its page twice, while the box with topic 0 logs none by the button.
TEST_F(DialogFramework, HelpShowsTheTopicAndNothingWithoutOne)
{
    PlainBox without;
    run(without, kInputTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, HelpButtonId, 0); });
    EXPECT_TRUE(OpenedHelpPages().empty());
    PlainBox with(932);
    run(with, kInputTemplate, [](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, HelpButtonId, 0);
        SendMessage(dialog, WM_SYSCOMMAND, HelpSysCommand, 0);
    });
    EXPECT_EQ(OpenedHelpPages(), (std::vector<std::string>{"ctx932.html", "ctx932.html"}));
}

TEST_F(DialogFramework, OpeningPutsTheCaptionAndTheBoldFontAndCentres)
{
    PlainBox box;
    run(box, kInputTemplate, [&](HWND dialog) {
        char text[64] = "";
        GetDlgItemText(dialog, CaptionTextId, text, sizeof text);
        EXPECT_STREQ(text, "A caption");
        LOGFONT font{};
        // A failed ASSERT leaves only this lambda, not the test; the box is then ended by the idle
        // handler of run.
        ASSERT_TRUE(GetFontDescription(box.dialogFont, &font));
        EXPECT_EQ(font.lfWeight, 700);
        // 8 points times 96 over 72 is 10.67, rounded to 11; the minus sign asks for the height of
        // the characters without the internal leading.
        EXPECT_EQ(font.lfHeight, -11); // 8 points at 96 pixels an inch
        // The field must hold the very font handle the box keeps, so that handle has to stay valid
        // as long as the controls can draw with it.
        EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessage(dialog, 20, WM_GETFONT, 0, 0)), box.dialogFont);
        RECT r{};
        GetWindowRect(dialog, &r);
        const RECT screen = headless().screen_rect();
        // Halving odd sums and sizes can shift the centre by a pixel, hence the tolerance of 1.
        EXPECT_NEAR((r.left + r.right) / 2, (screen.left + screen.right) / 2, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, (screen.top + screen.bottom) / 2, 1);
        EXPECT_EQ(DialogCentredRect.left, r.left);
        // The right member holds the width, not an edge: a dialog from 300 to 700 is stored as
        // left 300 and right 400.
        EXPECT_EQ(DialogCentredRect.right, r.right - r.left);
        // The flag for a dialog being opened must be down again before the callback runs.
        EXPECT_EQ(DialogStarting, 0);
        EndDialog(dialog, 0);
    });
}

// A box that opens another box from its action button, to a given depth,
// and records which dialog was current at each point.
class NestingBox : public Box {
public:
    // All levels share the one vector behind seen, so the entries of nested boxes interleave in
    // the order in which they happened.
    NestingBox(DialogTest* test, int depth, std::vector<Box*>* seen)
        : Box(nullptr, nullptr), test_(test), depth_(depth), seen_(seen)
    {
    }
    int TemplateId() override { return kInputTemplate; }
    // A level with depth left adds three entries: on entry, after the inner box is constructed,
    // and after it is destroyed. The deepest level adds one. The window is closed only when the
    // inner box is gone.
    void OnActionButton(HWND window) override
    {
        seen_->push_back(CurrentDialog);
        if (depth_ > 0) {
            {
                // The constructor alone makes a box current, before its window exists, and the
                // destructor puts the former one back. The extra braces end the inner box's life
                // before the last entry is recorded.
                NestingBox inner(test_, depth_ - 1, seen_);
                seen_->push_back(CurrentDialog);
                test_run(inner);
            }
            seen_->push_back(CurrentDialog); // the inner box is gone
        }
        EndDialog(window, 0);
    }
    // Has to be set before the action button's command arrives, since calling an empty
    // std::function throws. The runner in each test sets it on every box it is given, inner ones
    // included.
    std::function<void(NestingBox&)> test_run;

private:
    DialogTest* test_;
    int depth_;
    std::vector<Box*>* seen_;
};

TEST_F(DialogFramework, NestedDialogsTwoDeepRestoreTheCurrentDialogInOrder)
{
    std::vector<Box*> seen;
    Box* before = CurrentDialog;
    // Declared apart from its assignment because the lambda refers to itself. The copies held by
    // the boxes refer to this variable too, so it must outlive them.
    std::function<void(NestingBox&)> runner;
    runner = [&](NestingBox& box) {
        box.test_run = runner;
        // Id 150 is an action button, so the posted command leads to OnActionButton once the loop
        // of this box runs.
        headless().expect_modal({kInputTemplate, {}},
                                [](HWND dialog) { PostMessage(dialog, WM_COMMAND, 150, 0); });
        box.DoModal();
    };
    {
        NestingBox outer(this, 2, &seen);
        EXPECT_EQ(CurrentDialog, &outer);
        runner(outer);
        // Depth 2 gives three boxes, with 3 entries from the outer, 3 from the first inner and 1
        // from the second.
        ASSERT_EQ(seen.size(), 7u);
        // Entries 1 and 3 are those made right after an inner box was constructed. Both inner
        // boxes are destroyed by now, so the pointers may be compared but not followed.
        Box* first = seen[1];
        Box* second = seen[3];
        EXPECT_NE(first, &outer);
        EXPECT_NE(second, first);
        // Each level current while it runs, and the one below it again afterwards.
        EXPECT_EQ(seen, (std::vector<Box*>{&outer, first, first, second, second, first, &outer}));
        EXPECT_EQ(CurrentDialog, &outer);
    }
    EXPECT_EQ(CurrentDialog, before);
}

// The outer dialog's own messages stay with its object while an inner box runs.
class TimedBox : public Box {
public:
    TimedBox() : Box(nullptr, nullptr) {}
    int TemplateId() override { return kInputTemplate; }
    void OnTimer(HWND, UINT_PTR id) override { timers.push_back(id); }
    HBRUSH OnCtlColor(HDC, HWND control, UINT) override
    {
        // The parent of the asking control tells which dialog the question came from, whichever
        // box object received it.
        colours.push_back(GetParent(control));
        return nullptr;
    }
    std::vector<UINT_PTR> timers;
    std::vector<HWND> colours; // the dialogs whose controls asked
};

// Both boxes exist before either window opens, and the inner one, constructed last, is current
// throughout. The outer window's messages therefore reach the right object only if the dispatcher
// finds it by window and not through CurrentDialog.
TEST_F(DialogFramework, OuterDialogKeepsItsTimerAndColoursWhileAnInnerOneRuns)
{
    TimedBox outer;
    TimedBox inner;
    HWND outer_window = nullptr;
    headless().expect_modal({kInputTemplate, {}}, [&](HWND dialog) {
        outer_window = dialog;
        SetTimer(dialog, 33, 100, nullptr);
        // Queued from within the outer dialog's callback, so that it applies to the window opened
        // by the DoModal call further down.
        headless().expect_modal({kInputTemplate, {}}, [&](HWND inner_dialog) {
            // One full period of the outer dialog's 100 ms timer passes while the inner dialog is
            // open, which gives exactly one OnTimer 33.
            headless().advance(100);
            HDC dc = GetDC(outer_window);
            // Sent by hand, so at least one colour question reaches the outer window while the
            // inner box runs.
            SendMessage(outer_window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(GetDlgItem(outer_window, 10)));
            ReleaseDC(outer_window, dc);
            EndDialog(inner_dialog, 0);
        });
        EXPECT_EQ(CurrentDialog, &inner);
        inner.DoModal();
        KillTimer(dialog, 33);
        EndDialog(dialog, 0);
    });
    outer.DoModal();
    EXPECT_EQ(outer.timers, std::vector<UINT_PTR>{33});
    EXPECT_TRUE(inner.timers.empty());
    // Every colour question of the outer dialog's controls reached the outer box.
    ASSERT_FALSE(outer.colours.empty());
    for (HWND asked : outer.colours)
        EXPECT_EQ(asked, outer_window);
    // This list may be empty; what matters is that no question from the outer dialog ended up
    // here.
    for (HWND asked : inner.colours)
        EXPECT_NE(asked, outer_window);
}

// The owner is settled in the constructor, so neither box has to be run. The frame is made first
// because it is the fallback.
TEST_F(DialogFramework, AnOwnerThatIsNotAWindowGivesTheFrame)
{
    HWND frame = make_frame();
    HWND gone = make_parent();
    // Destroying the window leaves a handle that is not null but no longer names a window, so a
    // mere null check in the constructor would not be enough.
    DestroyWindow(gone);
    PlainBox box(0, gone);
    EXPECT_EQ(box.ownerWindow, frame);
    HWND alive = make_parent();
    PlainBox owned(0, alive);
    EXPECT_EQ(owned.ownerWindow, alive);
}

TEST_F(DialogFramework, AVisibleEditNodeDialogHidesDuringBoxesAndComesBack)
{
    EditNodeDialog = make_parent();
    ASSERT_TRUE(IsWindowVisible(EditNodeDialog));
    PlainBox box;
    // The callback does not close the box; the idle handler of run ends it, and the Edit Node
    // window must be visible again after that.
    run(box, kInputTemplate, [](HWND) { EXPECT_FALSE(IsWindowVisible(EditNodeDialog)); });
    EXPECT_TRUE(IsWindowVisible(EditNodeDialog));

    // Nested boxes give it back when the outer one closes.
    std::vector<Box*> seen;
    // With depth 1 two boxes run, and the window must stay hidden in both. An inner box that finds
    // it already hidden must not spoil the outer one's duty to show it again.
    NestingBox outer(this, 1, &seen);
    std::function<void(NestingBox&)> runner = [&](NestingBox& b) {
        b.test_run = runner;
        headless().expect_modal({kInputTemplate, {}}, [](HWND dialog) {
            EXPECT_FALSE(IsWindowVisible(EditNodeDialog));
            PostMessage(dialog, WM_COMMAND, 150, 0);
        });
        b.DoModal();
    };
    runner(outer);
    EXPECT_TRUE(IsWindowVisible(EditNodeDialog));

    // Hidden stays hidden.
    ShowWindow(EditNodeDialog, SW_HIDE);
    PlainBox again;
    run(again, kInputTemplate, [](HWND) {});
    EXPECT_FALSE(IsWindowVisible(EditNodeDialog));
}

// ---------------------------------------------------------------------------
// Numeric fields.

class NumericFields : public DialogTest {
protected:
    void SetUp() override
    {
        // The base goes first because it registers the BorCheck class used below and prepares the
        // state that make_parent relies on.
        DialogTest::SetUp();
        parent_ = make_parent();
        edit_ = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent_,
                               reinterpret_cast<HMENU>(20), nullptr, nullptr);
        check_ = CreateWindowEx(0, "BorCheck", "&Limit", WS_CHILD | WS_VISIBLE, 10, 40, 80, 16, parent_,
                                reinterpret_cast<HMENU>(40), nullptr, nullptr);
    }
    std::string text() const
    {
        char buffer[32] = "";
        GetWindowText(edit_, buffer, sizeof buffer);
        return buffer;
    }
    HWND parent_ = nullptr;
    HWND edit_ = nullptr;
    HWND check_ = nullptr;
};

// The calls use a step of 1 for the arrows, 10 for the page keys and a range of 0 to 100. Up and
// page up lower the value, down and page down raise it.
TEST_F(NumericFields, StepNumericFieldStepsClampsAndReportsChange)
{
    struct Row {
        const char* start;
        int key;
        // Decides what an empty field becomes: 0 gives the lower bound and 1 the upper, so an
        // empty field with key up turns into 0 or 100.
        int flag;
        const char* expected;
        // Tells whether the value changed after clamping. 95 plus 10 is cut to 100 and answers 1,
        // 100 plus 1 is cut back to 100 and answers 0, and 150 less 1 is cut to 100 and answers 1.
        int answer;
    };
    const Row rows[] = {
        {"", VK_UP, 0, "0", 1},      {"", VK_UP, 1, "100", 1},     {"", VK_DOWN, 0, "0", 1},
        {"50", VK_UP, 0, "49", 1},   {"50", VK_DOWN, 0, "51", 1},  {"50", VK_PRIOR, 0, "40", 1},
        {"50", VK_NEXT, 0, "60", 1}, {"95", VK_NEXT, 0, "100", 1}, {"100", VK_DOWN, 0, "100", 0},
        {"0", VK_UP, 0, "0", 0},     {"150", VK_UP, 0, "100", 1},  {"7 apples", VK_DOWN, 0, "8", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " key " + std::to_string(row.key));
        SetWindowText(edit_, row.start);
        // SetUp leaves this at 1, so it is put to 0 here to let the check after the step show that
        // the function restores it.
        ProgrammaticEdit = 0;
        EXPECT_EQ(StepNumericField(edit_, row.key, 1, 10, 0, 100, row.flag), row.answer);
        EXPECT_EQ(text(), row.expected);
        EXPECT_EQ(ProgrammaticEdit, 0); // set only while the program wrote
    }
}

TEST_F(NumericFields, SetAndReadKeepTheCheckBoxAndNoValue)
{
    // The value is rounded, not cut, so 12.6 is shown as 13. Switching on also enables the field
    // and checks the box.
    EXPECT_EQ(SetNumericField(check_, edit_, 1, 12.6f), 1);
    EXPECT_EQ(text(), "13");
    EXPECT_TRUE(IsWindowEnabled(edit_));
    EXPECT_EQ(SendMessage(check_, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Switching off with NoNumericValue empties the field, disables it and clears the box.
    EXPECT_EQ(SetNumericField(check_, edit_, 0, NoNumericValue), 0);
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(IsWindowEnabled(edit_));
    EXPECT_EQ(SendMessage(check_, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    EnableWindow(edit_, TRUE);
    SetWindowText(edit_, "42.5 and more");
    // Reading takes the number at the start of the text and ignores the rest. It also sets the
    // check box: checked when a number was found, unchecked when NoNumericValue is returned, as
    // for "abc".
    EXPECT_FLOAT_EQ(ReadNumericField(check_, edit_), 42.5f);
    EXPECT_EQ(SendMessage(check_, BM_GETCHECK, 0, 0), BST_CHECKED);
    SetWindowText(edit_, "abc");
    EXPECT_EQ(ReadNumericField(check_, edit_), NoNumericValue);
    EXPECT_EQ(SendMessage(check_, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Only the first nine characters are read.
    SetWindowText(edit_, "123456789012");
    // The check box may be null, in which case only the value is read: twelve digits give the
    // number made of the first nine.
    EXPECT_FLOAT_EQ(ReadNumericField(nullptr, edit_), 123456789.0f);
}

// ---------------------------------------------------------------------------
// The text sink, prompts and hints.

class SinkBox : public Box {
public:
    SinkBox() : Box(nullptr, nullptr) {}
    int TemplateId() override { return kAboutTemplate; }
    // Binding happens while the dialog is being initialised, so SinkDialog, OwnerWindow and
    // CurrentList are already set when a test's callback starts.
    void OnInitDialog(HWND window) override { BindDialogTextSink(this, window); }
};

TEST_F(DialogFramework, ASinkLineWithThreeTabsWidensFourColumnWidths)
{
    SinkBox box;
    run(box, kAboutTemplate, [&](HWND dialog) {
        EXPECT_EQ(SinkDialog, &box);
        EXPECT_EQ(OwnerWindow, dialog);
        EXPECT_EQ(CurrentList, GetDlgItem(dialog, 12));
        SinkPlainText = 1;
        AppendSinkText("one line");
        // The value belongs to the next flushed line only: entry 0 carries 77, and entry 1,
        // flushed without a new value, carries 0.
        box.pendingItemData = 77;
        FlushSinkLineToList(&box);
        // A line without tabs has no columns to align, so it must leave every width at zero.
        for (int width : TabColumnWidths)
            EXPECT_EQ(width, 0);
        // Three tabs separate four pieces of text, so widths 0 to 3 grow and the rest stay at 0.
        AppendSinkText("a\tbb\tccc\tdddd");
        FlushSinkLineToList(&box);
        for (int c = 0; c < 4; ++c)
            EXPECT_GT(TabColumnWidths[c], 2) << "column " << c;
        for (int c = 4; c < SinkColumnCount; ++c)
            EXPECT_EQ(TabColumnWidths[c], 0) << "column " << c;
        const int widest = TabColumnWidths[3];
        // Narrower columns leave the widths; a wider one raises its own.
        AppendSinkText("\t\t\td");
        FlushSinkLineToList(&box);
        EXPECT_EQ(TabColumnWidths[3], widest);
        EXPECT_EQ(SendMessage(CurrentList, LB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessage(CurrentList, LB_GETITEMDATA, 0, 0), 77);
        EXPECT_EQ(SendMessage(CurrentList, LB_GETITEMDATA, 1, 0), 0);
        // Flushing empties the pending line; otherwise the next text would be joined to the old
        // one.
        EXPECT_EQ(box.pendingLine[0], '\0');
        // A line past its 300 bytes is cut there.
        const std::string long_line(400, 'x');
        AppendSinkText(long_line.c_str());
        AppendSinkText("more");
        // The 300 bytes include the ending zero, which leaves 299 characters. The buffer is full
        // after the first append, so "more" adds nothing.
        EXPECT_EQ(std::strlen(box.pendingLine), static_cast<std::size_t>(SinkLineSize - 1));
        FlushSinkLineToList(&box);
        EXPECT_EQ(SendMessage(CurrentList, LB_GETTEXTLEN, 3, 0), SinkLineSize - 1);
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogFramework, ListFunctionsWorkOnTheCurrentList)
{
    SinkBox box;
    run(box, kAboutTemplate, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 12);
        // Functions without a list argument work on this global, so it must name the list before
        // they are called.
        CurrentList = list;
        // With nothing selected the data reads as 0 and the index as -1; the index is what tells
        // this from an entry whose data is 0.
        EXPECT_EQ(GetCurrentListSelData(), 0u);
        EXPECT_EQ(ListSelIndex, -1);
        EXPECT_EQ(AddComboItemWithData(list, "first", 11), 0);
        EXPECT_EQ(AddComboItemWithData(list, "second", 22), 1);
        // Adding also moves ListSelIndex to the new entry's position.
        EXPECT_EQ(ListSelIndex, 1);
        EXPECT_EQ(FindListItemByData(22), 1);
        EXPECT_EQ(FindListItemByData(33), -1);
        // The entry is looked up by its data, so 22 selects "second". Reading the selection back
        // then also fills ListSelText.
        SelectOnlyListItemByData(22);
        EXPECT_EQ(GetCurrentListSelData(), 22u);
        EXPECT_STREQ(ListSelText, "second");
        EXPECT_EQ(GetListSelItemData(list), 22u);
        int* indices = nullptr;
        // The function allocates the array and hands it to the caller, who must release it with
        // PoolFree, as is done at the end of this callback.
        ASSERT_EQ(GetCurrentListSelIndices(&indices), 1);
        EXPECT_EQ(indices[0], 1);
        const int mine[] = {1};
        const int other[] = {0, 1};
        // True needs the selection to be in the first set and not in the second. Index 1 is in {1}
        // and the second set is empty, so it passes; with {0, 1} as the second set it fails. Each
        // count goes before its array.
        EXPECT_TRUE(IsCurrentSelectionIn(1, mine, 0, nullptr));
        EXPECT_FALSE(IsCurrentSelectionIn(1, mine, 2, other)); // in both
        PoolFree(indices);
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogFramework, PromptCloseWordBecomesUpdateEvenOnItsOwnLine)
{
    class PromptBox : public Box {
    public:
        PromptBox() : Box(nullptr, nullptr) {}
        int TemplateId() override { return kTreeNodeTemplate; }
    } box;
    run(box, kTreeNodeTemplate, [](HWND dialog) {
        // In this template the prompt is spread over several controls, so the function must look
        // beyond the prompt control to find the closing words.
        ChangePromptToUpdate(dialog);
        char first[64] = "";
        GetDlgItemText(dialog, PromptTextId, first, sizeof first);
        EXPECT_STREQ(first, "Press Edit to refine the QTF or OK");
        bool found = false;
        // Walks the dialog's direct children along the sibling chain, since the test does not rely
        // on the id of the control with the closing words.
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char text[64] = "";
            GetWindowText(c, text, sizeof text);
            found |= std::strcmp(text, "to update.") == 0;
            EXPECT_STRNE(text, "to start.");
        }
        EXPECT_TRUE(found);
        // On control 14 itself.
        SetDlgItemText(dialog, PromptTextId, "Press OK to start.");
        ChangePromptToUpdate(dialog);
        GetDlgItemText(dialog, PromptTextId, first, sizeof first);
        EXPECT_STREQ(first, "Press OK to update.");
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogFramework, HintsDropTheAcceleratorAndItsLetterOnlyWhenBothAreThere)
{
    // Static, so that the hook below can reach them without capturing anything. They keep their
    // contents from one run of the test to the next, hence the clearing.
    static std::vector<std::string> hints;
    static std::vector<bool> greyed;
    hints.clear();
    greyed.clear();
    // Replaces the link that shows hints with one that records them; the fixture puts the default
    // links back in TearDown.
    Bars.showHint = [](HWND, const char* text, bool grey, UINT delay) {
        hints.push_back(text);
        greyed.push_back(grey);
        EXPECT_EQ(delay, 1000u);
    };
    HWND parent = make_parent();
    auto button = [&](const char* text, int id) {
        return CreateWindowEx(0, "BorBtn", text, WS_CHILD | WS_VISIBLE, 10, 10 + id, 75, 23, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    // Both the ampersand and the character after it go, so "&1One missing word" becomes "One
    // missing word". A lone "&" has nothing after it and stays as it is, and "Plain" has no mark
    // to drop.
    HWND missing = button("&1One missing word", 153);
    HWND short_hint = button("&", 154);
    HWND plain = button("Plain", 155);
    // Bit 16 switches the hints on; once it is cleared further down, the same call must add
    // nothing.
    DisplayOptions |= 16;
    ShowControlHint(missing);
    ShowControlHint(short_hint);
    // A disabled button still gives its hint, but with the grey flag set.
    EnableWindow(plain, FALSE);
    ShowControlHint(plain);
    EXPECT_EQ(hints, (std::vector<std::string>{"One missing word", "&", "Plain"}));
    EXPECT_EQ(greyed, (std::vector<bool>{false, false, true}));
    // Mouse moves over subclassed buttons ask for the hint too; F1 asks for help.
    SubclassHintButtons(parent, 153, 153);
    SendMessage(missing, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(hints.size(), 4u);
    const int old_options = DisplayOptions;
    DisplayOptions &= ~16;
    ShowControlHint(missing);
    EXPECT_EQ(hints.size(), 4u);
    DisplayOptions = old_options;
}

TEST_F(DialogFramework, HelpKeyAndSpinSubclassesPostToTheDialog)
{
    HWND parent = make_parent();
    HWND edit = CreateWindowEx(0, "Edit", "5", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent,
                               reinterpret_cast<HMENU>(20), nullptr, nullptr);
    HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE, 10, 40, 80, 40, parent,
                               reinterpret_cast<HMENU>(12), nullptr, nullptr);
    SubclassControl(edit, SpinEditSubclassProc);
    SubclassControl(list, HelpKeySubclassProc2);
    // The former window procedure must be remembered, or the subclass would have nowhere to pass
    // the messages it does not take.
    EXPECT_NE(PreviousWindowProc(edit), nullptr);
    SetFocus(edit);
    headless().press_key(VK_PRIOR);
    headless().press_key(VK_DOWN);
    headless().press_key(VK_F1);
    // A turn of 120 away from the user becomes VK_UP and one of -120 becomes VK_DOWN, so the wheel
    // uses the same message as the keys.
    headless().wheel(edit, {5, 5}, 120);
    headless().wheel(edit, {5, 5}, -120);
    // The subclasses post their messages, so the parent records them only when the queue is
    // pumped.
    headless().pump();
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_USER + 93, VK_PRIOR},
                                                           {WM_USER + 93, VK_DOWN},
                                                           {WM_SYSCOMMAND, HelpSysCommand},
                                                           {WM_USER + 93, VK_UP},
                                                           {WM_USER + 93, VK_DOWN}};
    EXPECT_EQ(posted(), expected);
    // The spin keys go no further: the field keeps its text and caret.
    char text[8] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "5");
    // Emptied so that the list's F1 is judged without the messages from the edit field.
    posted().clear();
    SetFocus(list);
    headless().press_key(VK_F1);
    headless().pump();
    EXPECT_EQ(posted(), (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSCOMMAND, HelpSysCommand}}));
}

TEST_F(DialogFramework, OwnerDrawnListItemsShowTheirTextAndSelection)
{
    PlainBox box;
    run(box, kInputTemplate, [&](HWND dialog) {
        // The dialog is the parent, so the requests to draw the entries go to the box. The style
        // lacks LBS_HASSTRINGS, so the list stores the pointers it is given and not the text; the
        // words must live as long as the list, hence the static array.
        HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY,
                                   10, 60, 200, 60, dialog, reinterpret_cast<HMENU>(14), nullptr, nullptr);
        static const char* const words[] = {"alpha", "beta"};
        for (const char* word : words)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(word));
        SendMessage(list, LB_SETCURSEL, 1, 0);
        headless().pump();
        RECT first{}, second{};
        SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
        HDC dc = GetDC(list);
        int ink_first = 0, highlight = 0;
        for (int y = first.top; y < first.bottom; ++y)
            for (int x = first.left; x < first.left + 40; ++x)
                ink_first += GetPixel(dc, x, y) != GetSysColor(COLOR_WINDOW) ? 1 : 0;
        // Samples 15 pixels near the right end, from right - 20 to right - 6, beyond the short
        // word, so all of them must show the highlight colour.
        for (int x = second.right - 20; x < second.right - 5; ++x)
            highlight += GetPixel(dc, x, second.top + 2) == GetSysColor(COLOR_HIGHLIGHT) ? 1 : 0;
        ReleaseDC(list, dc);
        EXPECT_GT(ink_first, 5);  // the text of the entry's item data
        EXPECT_EQ(highlight, 15); // the selected entry on the highlight colour
        EndDialog(dialog, 0);
    });
}

TEST_F(DialogFramework, TabButtonsLineUpOverTheirLineAndTheSelectedOneHasNoWhiteEdge)
{
    PlainBox box;
    run(box, kInputTemplate, [&](HWND dialog) {
        auto make = [&](const char* cls, const char* text, int id, DWORD style, int x, int y, int w, int h) {
            return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        HWND line = make("Static", "", 89, 0, 10, 100, 300, 2);
        // The tabs start at different heights, 40 and 55, so equal tops afterwards must come from
        // the alignment. Their left edges must not move.
        HWND tabs[2] = {make("Button", "&Words", 80, BS_OWNERDRAW, 10, 40, 80, 20),
                        make("Button", "&Tags", 81, BS_OWNERDRAW, 92, 55, 80, 20)};
        (void)line;
        AlignTabButtons(dialog, 81);
        RECT a{}, b{};
        GetRectInParent(tabs[0], &a);
        GetRectInParent(tabs[1], &b);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.left, 10);
        EXPECT_EQ(b.left, 92);
        EXPECT_EQ(a.top, 100 + 1 - 20); // the line's top, plus 1, less the tab ground's height
        // The same button is drawn twice, once as the selected tab and once with 81 selected, so
        // any difference comes from the selection alone.
        for (int selected : {80, 81}) {
            HDC dc = GetDC(tabs[0]);
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.CtlID = 80;
            item.hwndItem = tabs[0];
            item.hDC = dc;
            item.rcItem = {0, 0, 80, 20};
            DrawTabButton(&item, selected);
            // The middle of the bottom row of the 80 by 20 button. An unselected tab has its white
            // edge there, while the selected one must show another colour.
            const COLORREF edge = GetPixel(dc, 40, 19);
            ReleaseDC(tabs[0], dc);
            if (selected == 80)
                EXPECT_NE(edge, RGB(255, 255, 255));
            else
                EXPECT_EQ(edge, RGB(255, 255, 255));
        }
        EndDialog(dialog, 0);
    });
}

} // namespace
