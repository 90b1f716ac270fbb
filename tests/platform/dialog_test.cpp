// Dialogs from templates: controls at the places their dialog units give;
// the dialog keys (Tab order, groups and arrows, the default button
// following the focus, Enter, Escape, mnemonics with and without Alt);
// modal dialogs (their result, one opened while a hidden owner is being
// made, a loop that runs nothing of the program's own); modeless dialogs;
// the item functions; keyboard cues; and message boxes.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi_objects.h"
#include "platform/keyboard_cues.h"
#include "platform/pixel_buffer.h"
#include "platform/resources.h"
#include "platform/screen_image.h"
#include "platform/sys_colours.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;

namespace {
// Opens dialogs from a compiled template, drives them with simulated keys and window messages, and
// checks focus, check marks, commands and results. form_proc, a plain function, shares the global
// dialog_record with the tests: they set its options before a dialog opens and read the commands
// it gathered afterwards. Modeless tests use open_form and then pump the queue with run. A modal
// call returns only when its dialog has ended, so whatever should happen inside it is registered
// beforehand with expect_modal.
constexpr int kForm = 200;

// Fields, a group of radio buttons, a check box and the buttons, as a
// template of the resource script lays them out.
constexpr const char* kScript = R"(
200 DIALOG 10, 10, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Form"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "&Name:", 10, 7, 9, 30, 8
    EDITTEXT 20, 40, 7, 100, 12, ES_AUTOHSCROLL
    GROUPBOX "Scope", 30, 7, 25, 120, 50
    AUTORADIOBUTTON "&First", 31, 14, 36, 60, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "&Second", 32, 14, 48, 60, 10
    AUTORADIOBUTTON "&Third", 33, 14, 60, 60, 10
    AUTOCHECKBOX "&Check", 40, 135, 36, 50, 10, WS_GROUP | WS_TABSTOP
    DEFPUSHBUTTON "OK", IDOK, 35, 98, 40, 14, WS_GROUP
    PUSHBUTTON "Cancel", IDCANCEL, 80, 98, 40, 14
    PUSHBUTTON "&Help", 998, 125, 98, 40, 14
END
)";

// A WM_COMMAND split into its parts: the control's id from the low word of wparam and the
// notification code from the high word. The comparison lets whole lists of commands be matched at
// once.
struct Command {
    int id;
    WORD code;
    bool operator==(const Command&) const = default;
};

// GoogleTest finds this function by its argument type and uses it in failure messages, so a click
// on Cancel reads 2/0 and not as raw bytes.
void PrintTo(const Command& c, std::ostream* out) { *out << c.id << "/" << c.code; }

struct DialogRecord {
    std::vector<Command> commands;
    // Runs inside WM_INITDIALOG, before the create call has returned, so it gets the dialog as its
    // argument and cannot rely on the test's own handle.
    std::function<void(HWND)> on_init;
    // Needed by modal tests that close the form with a button, because nothing else here ends
    // their loop. Modeless tests leave it off, so the form stays open when OK or Cancel is
    // pressed.
    bool end_on_ok_cancel = false;
} dialog_record;

INT_PTR form_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    switch (message) {
        case WM_INITDIALOG:
            if (dialog_record.on_init)
                dialog_record.on_init(dialog);
            // TRUE lets the dialog set the focus to its first tab stop; FALSE would mean that the
            // procedure had placed the focus itself.
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(static_cast<DWORD>(wparam));
            dialog_record.commands.push_back({id, HIWORD(static_cast<DWORD>(wparam))});
            // Enter and Escape arrive as the commands of OK and Cancel, so this one test covers
            // keys and clicks alike. The id becomes the result of DialogBoxParam.
            if (dialog_record.end_on_ok_cancel && (id == IDOK || id == IDCANCEL))
                EndDialog(dialog, id);
            return TRUE;
        }
        default: return FALSE;
    }
}

class DialogTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Clears the commands and callbacks of the test before, whose lambdas may refer to
        // variables that no longer exist.
        dialog_record = DialogRecord{};
        RegisterRecorderClasses();
        compiled_ = CompileResourceScript(kScript, "test.rc", {});
        // The message is built only when the check fails, so front() is not called on an empty
        // error list.
        ASSERT_TRUE(compiled_.ok()) << compiled_.errors.front();
        // Dialogs are looked up by number when they are created, so the override has to last for
        // the whole test; TearDown ends it.
        use_ = std::make_unique<ScopedResourceOverride>(compiled_.resources);
    }
    void TearDown() override
    {
        use_.reset();
        HeadlessTest::TearDown();
    }
    // A modeless copy of the form, with the program's loop for it.
    HWND open_form()
    {
        owner_ = CreateRecorder("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400);
        HWND form = CreateDialogParam(nullptr, MAKEINTRESOURCE(kForm), owner_, form_proc, 0);
        ShowWindow(form, SW_SHOW);
        // Works off the messages of creating and showing the form, so that a test starts with an
        // empty queue and a settled focus.
        run(form);
        return form;
    }
    void run(HWND dialog)
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessage gets each message first, since it handles Tab, the arrows, Enter,
            // Escape and mnemonics; what it has taken must not be dispatched a second time. A
            // handler may have destroyed the dialog in the meantime, hence the IsWindow test on
            // every turn.
            if (IsWindow(dialog) && IsDialogMessage(dialog, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Presses the keys one by one, each with the modifier held if there is one. The queue is run
    // after each key because the next key has to go to the control that has the focus by then.
    void keys(HWND dialog, const std::vector<int>& list, int modifier = 0)
    {
        for (int key : list) {
            if (modifier)
                headless().key(modifier, true);
            headless().press_key(key);
            if (modifier)
                headless().key(modifier, false);
            run(dialog);
        }
    }
    // Gives -1 when no window has the focus, which matches none of the ids in the form.
    static int focused_id() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : -1; }

    ResourceScriptResult compiled_;
    std::unique_ptr<ScopedResourceOverride> use_;
    HWND owner_ = nullptr;
};

TEST_F(DialogTest, ControlsStandWhereTheirDialogUnitsSay)
{
    HWND form = open_form();
    ASSERT_NE(form, nullptr);
    // The base units come from the template's font: a quarter of the average
    // width and an eighth of the height make one unit.
    const SIZE base = DialogBaseUnits(form);
    // Ranges, not exact values, because the base units depend on the measurements of the font in
    // use.
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 7);
    EXPECT_GE(base.cy, 12);
    EXPECT_LE(base.cy, 14);
    // Four units across and eight down are exactly one base unit each way, so the mapped rectangle
    // has to equal base.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(form, &unit);
    EXPECT_EQ(unit.right, base.cx);
    EXPECT_EQ(unit.bottom, base.cy);

    RECT client{};
    GetClientRect(form, &client);
    // With a base of 6 by 13, for example, 200 units across give 200 * 6 / 4 = 300 pixels and 120
    // down give 120 * 13 / 8 = 195. The template's size is that of the client area; the caption
    // and frame come on top.
    RECT size{0, 0, 200, 120};
    MapDialogRect(form, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    const auto dialog = LoadDialogTemplate(kForm);
    ASSERT_TRUE(dialog);
    for (const DialogItemTemplate& item : dialog->items) {
        SCOPED_TRACE(item.id);
        HWND control = GetDlgItem(form, item.id);
        ASSERT_NE(control, nullptr);
        // The edges are mapped, not the width and height. Field 20 goes in as 40, 7, 140, 19, so
        // that rounding falls on the same edges as in the dialog.
        RECT expected{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(form, &expected);
        RECT placed{};
        GetWindowRect(control, &placed);
        // Brings the control from screen to client coordinates, treating the rectangle as its two
        // corner points, because the template's places are relative to the client area.
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, expected.left);
        EXPECT_EQ(placed.top, expected.top);
        EXPECT_EQ(placed.right, expected.right);
        EXPECT_EQ(placed.bottom, expected.bottom);
        char text[32] = "";
        GetWindowText(control, text, sizeof text);
        // The text is compared with its ampersand, as the mnemonic mark stays part of the window
        // text.
        EXPECT_EQ(std::string(text), item.text);
    }
    // The template's font reached every control.
    const auto font = SendMessage(form, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    EXPECT_EQ(SendDlgItemMessage(form, 20, WM_GETFONT, 0, 0), font);
    EXPECT_EQ(focused_id(), 20) << "WM_INITDIALOG answered TRUE: the first tab stop has the focus";
}

TEST_F(DialogTest, KeysMoveThroughTabStopsAndGroupsAsOnWindows)
{
    // The second button is checked, not the first, so that entering the group at the checked
    // button can be told from entering it at its start.
    dialog_record.on_init = [](HWND dialog) { CheckRadioButton(dialog, 31, 33, 32); };
    HWND form = open_form();
    // Asks the button itself, through its dialog code, whether it is drawn and treated as the
    // default one at the moment.
    auto is_default = [&](int id) {
        return (SendDlgItemMessage(form, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    // Each row starts where the one before left the focus, beginning at field 20, so the order
    // matters. Four times Shift+Tab from OK, for instance, visits 40, 32 and 20 and then wraps to
    // 998.
    const struct {
        const char* name;
        std::vector<int> keys;
        int modifier;
        int focus;
    } steps[] = {
        {"Tab enters the radio group at its checked button", {VK_TAB}, 0, 32},
        {"Down moves in the group and checks", {VK_DOWN}, 0, 33},
        {"the group wraps round", {VK_DOWN}, 0, 31},
        {"Up goes back", {VK_UP, VK_UP}, 0, 32},
        {"Tab leaves the group", {VK_TAB}, 0, 40},
        {"then the buttons", {VK_TAB, VK_TAB}, 0, IDCANCEL},
        {"Shift+Tab goes back", {VK_TAB}, VK_SHIFT, IDOK},
        {"and wraps to the last", {VK_TAB, VK_TAB, VK_TAB, VK_TAB}, VK_SHIFT, 998},
        {"Tab wraps to the first", {VK_TAB}, 0, 20},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        keys(form, step.keys, step.modifier);
        EXPECT_EQ(focused_id(), step.focus);
    }
    EXPECT_EQ(IsDlgButtonChecked(form, 32), BST_CHECKED) << "Up, Up landed on the second again";
    EXPECT_EQ(IsDlgButtonChecked(form, 31), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(form, 33), BST_UNCHECKED);

    // The default button follows the focus among push buttons and comes back.
    SetFocus(GetDlgItem(form, 40));
    // WM_NEXTDLGCTL moves the default button along with the focus, which a bare SetFocus on the
    // button is not meant to do.
    SendMessage(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(form, IDCANCEL)), TRUE);
    EXPECT_TRUE(is_default(IDCANCEL));
    EXPECT_FALSE(is_default(IDOK));
    dialog_record.commands.clear();
    keys(form, {VK_RETURN});
    EXPECT_THAT(dialog_record.commands, ElementsAre(Command{IDCANCEL, BN_CLICKED})) << "the focused button";
    // Two steps back from Cancel: first to OK, then to the check box.
    keys(form, {VK_TAB}, VK_SHIFT);
    keys(form, {VK_TAB}, VK_SHIFT);
    EXPECT_EQ(focused_id(), 40);
    EXPECT_TRUE(is_default(IDOK)) << "away from the buttons the default one is OK again";
    EXPECT_FALSE(is_default(IDCANCEL));
    dialog_record.commands.clear();
    // With the focus on a check box, Enter presses the default button, while Escape stands for
    // Cancel wherever the focus is.
    keys(form, {VK_RETURN, VK_ESCAPE});
    EXPECT_THAT(dialog_record.commands,
                ElementsAre(Command{IDOK, BN_CLICKED}, Command{IDCANCEL, BN_CLICKED}));
    // A disabled Cancel button takes Escape away.
    EnableWindow(GetDlgItem(form, IDCANCEL), FALSE);
    dialog_record.commands.clear();
    keys(form, {VK_ESCAPE});
    EXPECT_TRUE(dialog_record.commands.empty());
}

TEST_F(DialogTest, MnemonicsMoveToTheirControlsAndPressButtons)
{
    HWND form = open_form();
    SetFocus(GetDlgItem(form, 40));
    // The rows build on each other's focus. The second types into the field the first moved to,
    // and the last can do without Alt only because the row before left the focus on a push button,
    // which takes no text.
    const struct {
        const char* name;
        int key;
        bool alt;
        int focus;
        std::vector<Command> commands;
    } cases[] = {
        {"a label's letter goes to the field after it", 'N', true, 20, {}},
        {"a letter typed in a field is the field's", 'H', false, 20, {}},
        {"a radio button is chosen", 'T', true, 33, {{33, BN_CLICKED}}},
        {"a check box is clicked", 'C', true, 40, {{40, BN_CLICKED}}},
        {"a push button is pressed", 'H', true, 998, {{998, BN_CLICKED}}},
        {"without Alt from a button too", 'F', false, 31, {{31, BN_CLICKED}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_record.commands.clear();
        if (c.alt)
            headless().key(VK_MENU, true);
        // Alt stays down until the letter has been handled and is let go only after that, with a
        // run of its own for the release.
        headless().press_key(c.key);
        run(form);
        if (c.alt) {
            headless().key(VK_MENU, false);
            run(form);
        }
        EXPECT_EQ(focused_id(), c.focus);
        std::vector<Command> clicks; // the field's own notifications left out
        for (const Command& command : dialog_record.commands)
            if (command.id != 20)
                clicks.push_back(command);
        EXPECT_EQ(clicks, c.commands);
    }
    char typed[16] = "";
    GetDlgItemText(form, 20, typed, sizeof typed);
    // Only the row without Alt may type into the field, and without Shift it gives a small h; the
    // Alt letters leave no text behind.
    EXPECT_STREQ(typed, "h");
    // The check box started unchecked and was clicked once.
    EXPECT_EQ(IsDlgButtonChecked(form, 40), BST_CHECKED);
}

// CreateWindow returns only the window's handle, so the dialog's result is left here for the test
// to read.
INT_PTR asked_result = 0;

// Runs a whole modal dialog inside WM_CREATE, so the CreateWindow call that sent the message does
// not return until the dialog has ended. The 0 it answers then lets the creation go on; -1 would
// cancel it.
LRESULT asks_in_create_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        // The window is not shown yet: the box runs over a hidden owner.
        EXPECT_FALSE(IsWindowVisible(window));
        asked_result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kForm), window, form_proc, 0);
        EXPECT_TRUE(IsWindowEnabled(window)) << "the owner is enabled again";
        return 0;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

TEST_F(DialogTest, ModalDialogOpenedWhileAHiddenOwnerIsMadeRunsAndReturns)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = asks_in_create_proc;
    wc.lpszClassName = "AsksInCreate";
    RegisterClass(&wc);
    dialog_record.end_on_ok_cancel = true;
    HWND seen = nullptr;
    bool owner_disabled = false;
    // This has to be registered before CreateWindow, because the dialog opens and closes within
    // that call. Enter, pressed in a single-line field, reaches the default button OK, and
    // form_proc then ends the dialog with IDOK.
    headless().expect_modal({kForm, ""}, [&](HWND dialog) {
        seen = dialog;
        owner_disabled = !IsWindowEnabled(GetWindow(dialog, GW_OWNER));
        SetDlgItemText(dialog, 20, "typed");
        headless().press_key(VK_RETURN);
    });
    HWND owner = CreateWindow("AsksInCreate", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(asked_result, IDOK);
    EXPECT_TRUE(owner_disabled);
    EXPECT_FALSE(IsWindow(seen)) << "the dialog is gone when the call returns";
    // An answer left waiting would mean that the expected dialog never opened.
    EXPECT_EQ(headless().pending_modal_answers(), 0u);
}

TEST_F(DialogTest, ModalLoopRunsOnlyTheWindowsMessages)
{
    // The program's loop runs a search step whenever its queue is empty;
    // while a modal dialog runs, none may run.
    int steps = 0, steps_when_opened = -1, steps_when_closed = -1, idle_turns = 0;
    dialog_record.end_on_ok_cancel = true;
    // The dialog is opened from a message handler, so its loop runs inside one DispatchMessage of
    // the program's loop below. The counter is read once more when the dialog has closed.
    HWND owner = CreateRecorder("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0,
                                [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                    if (m != WM_USER + 1)
                                        return std::nullopt;
                                    DialogBoxParam(nullptr, MAKEINTRESOURCE(kForm), w, form_proc, 0);
                                    steps_when_closed = steps;
                                    return 0;
                                });
    headless().expect_modal({kForm, ""}, [&](HWND) {
        steps_when_opened = steps;
        // Called when the dialog's loop finds nothing to do. The first four turns let 10 ms pass
        // each, and the fifth presses Escape, which closes the form through IDCANCEL.
        headless().set_idle_handler([&] {
            // The dialog waits: time passes (timers, paint), then Escape.
            if (++idle_turns == 5)
                headless().press_key(VK_ESCAPE);
            else
                headless().advance(10);
        });
    });
    PostMessage(owner, WM_USER + 1, 0, 0);
    // Stands for the program's own loop: a round handles one message or, with the queue empty,
    // does one step. The number of rounds is fixed so that the loop ends, with enough left for
    // steps after the dialog.
    for (int round = 0; round < 20; ++round) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            ++steps; // the search step
        }
    }
    // The handler refers to this test's local variables, so it is removed before they go out of
    // scope.
    headless().set_idle_handler(nullptr);
    EXPECT_GE(idle_turns, 5) << "the dialog's loop waited several times";
    // Both values start at -1 and would be equal without any dialog too; the count of idle turns
    // above rules that out.
    EXPECT_EQ(steps_when_opened, steps_when_closed) << "no step ran while the dialog was open";
    EXPECT_GT(steps, steps_when_closed) << "the program's loop goes on afterwards";
}

TEST_F(DialogTest, EndDialogDuringInitDialogReturnsAtOnce)
{
    // The dialog is ended before its loop has waited for any input, so no expect_modal answer is
    // needed, and 42 still has to come back as the result.
    dialog_record.on_init = [](HWND dialog) { EndDialog(dialog, 42); };
    HWND owner = CreateRecorder("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kForm), owner, form_proc, 0), 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A missing template is told apart from a dialog's result by -1.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(999), owner, form_proc, 0), -1) << "no such template";
}

TEST_F(DialogTest, ItemFunctionsReadAndWriteControlsById)
{
    HWND form = open_form();
    // The value travels as a UINT, and TRUE says to read it as signed, so the field shows -17 and
    // not a large positive number.
    EXPECT_TRUE(SetDlgItemInt(form, 20, static_cast<UINT>(-17), TRUE));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(form, 20, &ok, TRUE)), -17);
    EXPECT_TRUE(ok);
    // Only the success flag is checked here, because on failure the returned number means nothing.
    GetDlgItemInt(form, 20, &ok, FALSE);
    EXPECT_FALSE(ok) << "negative where unsigned is asked";
    SetDlgItemText(form, 20, " 42 ");
    // Blanks around the number are allowed, unlike the letter after the digit in the next case.
    EXPECT_EQ(GetDlgItemInt(form, 20, &ok, FALSE), 42u);
    EXPECT_TRUE(ok);
    SetDlgItemText(form, 20, "4x");
    GetDlgItemInt(form, 20, &ok, FALSE);
    EXPECT_FALSE(ok);
    char small[4];
    SetDlgItemText(form, 20, "longer text");
    // The size counts the closing null, so four bytes hold three characters, and the return value
    // leaves the null out.
    EXPECT_EQ(GetDlgItemText(form, 20, small, sizeof small), 3u);
    EXPECT_STREQ(small, "lon");
    EXPECT_TRUE(CheckDlgButton(form, 40, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(form, 40), BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(form, 31, 33, 31));
    EXPECT_EQ(IsDlgButtonChecked(form, 31), BST_CHECKED);
    // Checking one button clears the others between the first and last id given, so 31 loses its
    // mark here.
    CheckRadioButton(form, 31, 33, 33);
    EXPECT_EQ(IsDlgButtonChecked(form, 31), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessage(form, 77, WM_GETTEXTLENGTH, 0, 0), 0) << "no such control";
    // The answer packs two values: the default button's id in the low word and, in the high word,
    // the mark that there is one.
    const LRESULT defid = SendMessage(form, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(defid)), DC_HASDEFID);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(defid)), IDOK);
}

TEST_F(DialogTest, KeyboardCuesShowWhenTheKeyboardAsksForThem)
{
    // A set bit means that the cue is hidden, so 0 stands for everything shown.
    const WORD kBoth = UISF_HIDEACCEL | UISF_HIDEFOCUS;
    auto cues_of = [](HWND window) { return static_cast<WORD>(SendMessage(window, WM_QUERYUISTATE, 0, 0)); };
    // The dark pixels of the "&Name:" label: its mnemonic's underline adds some.
    auto label_ink = [](HWND form) {
        // Counts the pixels that have exactly the text colour. Window rectangles are in screen
        // coordinates while the picture starts at the form's corner, so the form's origin is
        // subtracted from each point.
        const PixelBuffer picture = ComposeScreenImage(form);
        RECT outer{}, label{};
        GetWindowRect(form, &outer);
        GetWindowRect(GetDlgItem(form, 10), &label);
        int ink = 0;
        for (LONG y = label.top; y < label.bottom; ++y)
            for (LONG x = label.left; x < label.right; ++x)
                ink += picture.at(x - outer.left, y - outer.top) == pixel_of(GetSysColor(COLOR_WINDOWTEXT));
        return ink;
    };
    // The last kind of input before the dialog is created decides its first state, unless the
    // setting has the cues always shown.
    const struct {
        const char* name;
        bool always_shown;
        bool opened_by_key; // else by a click
        WORD at_first;
    } cases[] = {
        {"always shown, after a click", true, false, 0},
        {"always shown, after a key", true, true, 0},
        {"hidden after a click", false, false, kBoth},
        {"shown after a key", false, true, 0},
    };
    // Filled by the first case that shows the cues and compared with in later ones, so a shown
    // case has to come before the hidden one.
    int shown_ink = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetKeyboardCuesAlwaysShown(c.always_shown);
        owner_ = CreateRecorder("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400);
        run(owner_);
        if (c.opened_by_key)
            headless().press_key('Q');
        else
            headless().click(owner_, {20, 20});
        // The key or click has to be handled before the dialog is created, as the dialog takes its
        // state from it.
        run(owner_);
        HWND form = CreateDialogParam(nullptr, MAKEINTRESOURCE(kForm), owner_, form_proc, 0);
        ASSERT_NE(form, nullptr);
        ShowWindow(form, SW_SHOW);
        run(form);
        // The dialog and every control agree.
        EXPECT_EQ(cues_of(form), c.at_first);
        for (HWND control = GetWindow(form, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
            EXPECT_EQ(cues_of(control), c.at_first) << GetDlgCtrlID(control);
        const int first_ink = label_ink(form);
        if (c.at_first == 0) {
            if (shown_ink < 0)
                shown_ink = first_ink;
            EXPECT_EQ(first_ink, shown_ink) << "the underline is drawn";
        } else {
            EXPECT_LT(first_ink, shown_ink) << "no underline while the mnemonics hide";
            // Tab shows the focus, not the mnemonics; Alt shows those too.
            keys(form, {VK_TAB});
            // Only the focus bit has gone; the mnemonic bit is still set.
            EXPECT_EQ(cues_of(GetDlgItem(form, 40)), UISF_HIDEACCEL);
            EXPECT_EQ(cues_of(form), UISF_HIDEACCEL);
            keys(form, {'N'}, VK_MENU);
            EXPECT_EQ(focused_id(), 20) << "Alt+N went to the field after its label";
            EXPECT_EQ(cues_of(GetDlgItem(form, 40)), 0);
            EXPECT_EQ(label_ink(form), shown_ink) << "Alt brought the underline";
        }
        // A change asked by a control reaches the whole tree.
        SendMessage(GetDlgItem(form, 20), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
        EXPECT_EQ(cues_of(GetDlgItem(form, 40)), UISF_HIDEFOCUS) << "set from a control, heard by all";
        // 7 is no known action and 0x80 no known flag, so neither message may change the state
        // left by the one above.
        SendMessage(GetDlgItem(form, 20), WM_CHANGEUISTATE, MAKEWPARAM(7, UISF_HIDEFOCUS), 0);
        SendMessage(GetDlgItem(form, 20), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, 0x80), 0);
        EXPECT_EQ(cues_of(form), UISF_HIDEFOCUS) << "unknown actions and flags are ignored";
        DestroyWindow(form);
        DestroyWindow(owner_);
    }
    // The last case turned the setting off, and it outlives the windows, so it is turned on again
    // for the tests that follow.
    SetKeyboardCuesAlwaysShown(true);
}

TEST_F(DialogTest, MessageBoxShowsItsButtonsAndAnswersTheChosenOne)
{
    // The letters work without Alt because the focus in a message box is on a button. With OK
    // alone there is no Cancel button, so Escape answers IDOK.
    const struct {
        const char* name;
        UINT type;
        int key;
        int expected;
    } cases[] = {
        {"OK by Enter", MB_OK, VK_RETURN, IDOK},
        {"OK alone answers Escape with OK", MB_OK, VK_ESCAPE, IDOK},
        {"Yes/No by its letter", MB_YESNO, 'N', IDNO},
        {"Yes/No default is the first", MB_YESNO, VK_RETURN, IDYES},
        {"second default", MB_YESNOCANCEL | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {"Cancel by Escape", MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
        {"Retry/Cancel", MB_RETRYCANCEL, 'R', IDRETRY},
    };
    HWND owner = CreateRecorder("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        int buttons = 0;
        // A message box has no template number, so it is recognised by its caption, with 0 as the
        // id.
        headless().expect_modal({0, "Question"}, [&](HWND box) {
            char buffer[128] = "";
            // The message text is a static control with the id 0xFFFF.
            GetDlgItemText(box, 0xFFFF, buffer, sizeof buffer);
            text = buffer;
            for (HWND b = GetWindow(box, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT))
                buttons += (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) != 0;
            headless().press_key(c.key);
        });
        EXPECT_EQ(MessageBox(owner, "Save the changes?", "Question", c.type), c.expected);
        EXPECT_EQ(text, "Save the changes?");
        // The mask removes the bits for the default button: MB_YESNOCANCEL with MB_DEFBUTTON2 is
        // 0x103, and 3 remains, which has three buttons.
        const UINT kind = c.type & MB_TYPEMASK;
        EXPECT_EQ(buttons, kind == MB_OK                                             ? 1
                           : (kind == MB_YESNOCANCEL || kind == MB_ABORTRETRYIGNORE) ? 3
                                                                                     : 2);
    }
}

} // namespace
