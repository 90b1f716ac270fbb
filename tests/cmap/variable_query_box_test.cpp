// The Variable dialog on variables read from header text: choosing a
// variable, the range controls of a numeric one, the bounds and their steps,
// marking values in the list and what OK hands back.
#include "cmap/var.h"
#include "cmap/variable_services.h"
#include "core/scratch.h"
#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/modal_loop.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/display_compare.h"
#include "shell/message_boxes.h"
#include "shell/own_controls.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/variable_query_box.h"
#include "shell/window_classes.h"
#include "support/headless_test.h"
#include "support/screenshots.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// "score" holds the numbers 0 to 250; "genre" is a plain variable.
const char* kVariables = "\"corpus\",a ( \"genre\",b ( \"spoken\",b ( \"talk\",b \"other\",b ) "
                         "\"written\",b ) \"score\",b ( \"0\",b \"20\",b \"100\",b \"250\",b ) "
                         "\"flat\",b ( \"7\",b ) )";

// The lambda handed to the list services captures nothing and reads the tree from here each time
// it is asked, so this has to stay valid as long as the services are installed.
VAR* g_root = nullptr;

// An empty result also stands for a window without text, and anything beyond 511 characters is
// cut.
std::string text_of(HWND window)
{
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

bool shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// Reads the variables from `text` (kept alive by the caller) and lets the box
// list them, as the map does.
void install_variables(std::string& text)
{
    // The string is overwritten with the header text, because fmemopen needs a writable buffer and
    // the literal is not one.
    text = kVariables;
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    g_root = ReadVariablesFile(file);
    std::fclose(file);
    // The full set of services is installed first, then only the function that supplies the
    // variables is replaced in a local copy and set again. The rest of the services stay as
    // installed.
    InstallVariableListServices();
    VariableListServices services = VariableList();
    services.variables = [] { return static_cast<ABSTREE*>(g_root); };
    SetVariableListServices(services);
    // These two are shared by the whole program, so they are reset here to keep a value from an
    // earlier test out of the box.
    OwnerWindow = nullptr;
    SearchScope = 0;
}

// Takes the variables and the fonts and controls' resources away again.
void remove_variables()
{
    // The services go first because they hand out the tree that is freed next. Clearing the
    // pointer afterwards keeps a later test from reaching the freed nodes.
    RemoveVariableListServices();
    FreeVariableTree(g_root);
    g_root = nullptr;
    FreeScreenFonts();
    FreeBorControlResources();
}

class QueryDialogs : public HeadlessTest {
protected:
    void SetUp() override
    {
        // The base class sets up the headless platform, so it comes before the window classes and
        // fonts. TearDown goes the other way and gives up the variables and fonts while the
        // platform still runs.
        HeadlessTest::SetUp();
        RegisterWindowClasses();
        RegisterBorControlClasses();
        LoadScreenFonts();
        install_variables(text_);
    }
    void TearDown() override
    {
        remove_variables();
        HeadlessTest::TearDown();
    }

    VAR* variable(const char* name) const { return g_root->FindChildByName(name, true); }

    // Runs the box on the variable and bounds; `act` in its loop, `idle`
    // once it is idle; then it is ended if it still runs.
    void open(ABSTREE** chosen, float* low, float* high, const std::function<void(HWND)>& act,
              const std::function<void(HWND)>& idle = {}, ABSTREE* selection = nullptr)
    {
        // The callback of expect_modal stores the window here, and the idle handler reads it to
        // know which dialog to watch. DoModal returns only when the dialog has ended, so both
        // locals outlive their use in the loop.
        HWND dialog = nullptr;
        bool idled = false;
        headless().expect_modal({VariableQueryTemplate, {}}, [&](HWND window) {
            dialog = window;
            if (act)
                act(window);
        });
        headless().set_idle_handler([&] {
            // The handler can also run before the dialog exists, after it is gone, or before its
            // own loop has started; there is nothing to do at those times.
            if (!dialog || !IsWindow(dialog) || !platform::InModalLoop(dialog))
                return;
            // The flag is set before the call, because `idle` may pump messages and so enter this
            // handler again; it still runs just once.
            if (!idled) {
                idled = true;
                if (idle)
                    idle(dialog);
            }
            // The state is tested again since `idle` may have closed the dialog with OK. A dialog
            // still open is ended with -1, as DoModal would otherwise never return.
            if (IsWindow(dialog) && platform::InModalLoop(dialog))
                EndDialog(dialog, -1);
        });
        // Cleared so that the value read after the run cannot come from an earlier dialog.
        DialogResult = 0;
        VariableQueryBox box(nullptr, chosen, false, selection, low, high);
        box.DoModal();
        // The handler refers to locals of this function and has to be removed before they go out
        // of scope.
        headless().set_idle_handler(nullptr);
    }

    std::string text_;
};

TEST_F(QueryDialogs, NumericStepIsAPowerOfTenBelowTheSpanAndAtLeastOne)
{
    struct Row {
        float minimum, maximum, step;
    };
    // The step is one power of ten below that of the span: 250 lies between 100 and 1000, so it
    // gives 10, and 1000 gives 100. A span of 99 gives 1, and smaller or unusable spans stay at 1
    // instead of dropping to a fraction.
    const Row rows[] = {
        {0, 250, 10},
        {0, 1000, 100},
        {0, 99, 1},
        {5, 5, 1},                           // equal: the span's log is undefined
        {NoNumericValue, NoNumericValue, 1}, // no numbers at all
        {10, 2, 1},                          // reversed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.maximum);
        EXPECT_EQ(NumericStep(row.minimum, row.maximum), row.step);
    }
}

TEST_F(QueryDialogs, ANonNumericVariableHidesTheRangeAndClearsBothBounds)
{
    ABSTREE* chosen = variable("score");
    float low = 20, high = 100;
    // The flags and texts start with the opposite of what is expected, so the test also fails if
    // the callback never runs.
    bool range_first = false, range_after = true;
    std::string title, low_text = "x", high_text = "x";
    int entries = 0;
    open(&chosen, &low, &high, [&](HWND dialog) {
        range_first = shown(dialog, 21) && shown(dialog, 24);
        // Pumping lets the pending paint messages through, so that the picture shows the finished
        // dialog.
        headless().pump();
        SaveScreenshot(dialog, "query-dialogs-variable-numeric");
        HWND combo = GetDlgItem(dialog, VariableComboId);
        // Setting the selection by message does not notify the dialog, so the change notice that a
        // user's choice would cause is sent by hand right after.
        SendMessage(combo, CB_SETCURSEL, 0, 0); // genre
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(VariableComboId, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo));
        // Joined with "or", so that one control left visible is enough to fail the test.
        range_after = shown(dialog, 21) || shown(dialog, 22) || shown(dialog, 23) || shown(dialog, 24);
        title = text_of(GetDlgItem(dialog, VariableTitleId));
        entries = static_cast<int>(SendDlgItemMessage(dialog, ValueListId, LB_GETCOUNT, 0, 0));
        low_text = text_of(GetDlgItem(dialog, LowerBoundFieldId));
        high_text = text_of(GetDlgItem(dialog, UpperBoundFieldId));
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, ValueListId), &r);
        EXPECT_EQ(r.bottom - r.top, ValueListHeightPlain);
        headless().pump();
        SaveScreenshot(dialog, "query-dialogs-variable-plain");
        // OK is sent inside the callback, after the texts have been read, since the controls are
        // gone once the box has closed. It writes the new variable and both cleared bounds through
        // the pointers given to open.
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(range_first);
    EXPECT_FALSE(range_after);
    EXPECT_EQ(title, "genre");
    EXPECT_EQ(entries, 5); // the variable, spoken, talk, other, written
    EXPECT_EQ(low_text, "");
    EXPECT_EQ(high_text, "");
    EXPECT_EQ(DialogResult, 1);
    EXPECT_EQ(chosen, variable("genre"));
    EXPECT_EQ(low, NoNumericValue);
    EXPECT_EQ(high, NoNumericValue);
}

TEST_F(QueryDialogs, BoundsEnteredTheWrongWayRoundSwapWhenTheFieldIsLeft)
{
    ABSTREE* chosen = variable("score");
    float low = NoNumericValue, high = NoNumericValue;
    std::string low_text, high_text;
    open(
        &chosen, &low, &high,
        [&](HWND dialog) {
            HWND lower = GetDlgItem(dialog, LowerBoundFieldId);
            HWND upper = GetDlgItem(dialog, UpperBoundFieldId);
            // Both bounds are switched on before anything is typed. Switching one on also fills
            // its field with a value, which the typing below has to replace.
            SendMessage(dialog, WM_COMMAND, LowerBoundCheckId,
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, 24)));
            SendMessage(dialog, WM_COMMAND, UpperBoundCheckId,
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, 23)));
            SetFocus(lower);
            // Selecting the whole text makes the typed digits replace it; otherwise 30 would be
            // added to the number already there.
            SendMessage(lower, EM_SETSEL, 0, -1);
            headless().type_text("30");
            // The keys are handled while the lower field still has the focus, before it moves on
            // to the upper one.
            headless().pump();
            SetFocus(upper);
            SendMessage(upper, EM_SETSEL, 0, -1);
            headless().type_text("10");
            headless().pump();
            // Moving the focus to the list leaves the upper field, and that is when 30 and 10
            // change places.
            SetFocus(GetDlgItem(dialog, ValueListId));
            headless().pump();
        },
        [&](HWND dialog) {
            // The fields are read once the loop is idle, so that whatever leaving the field set
            // off has been dealt with, and only then is OK sent.
            low_text = text_of(GetDlgItem(dialog, LowerBoundFieldId));
            high_text = text_of(GetDlgItem(dialog, UpperBoundFieldId));
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(low_text, "10");
    EXPECT_EQ(high_text, "30");
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 30);
    // The values 10 to 30 were marked: only "20".
    EXPECT_TRUE(g_root->FindChildByName("score", true)->FindChildByName("20", true)->IsSelected());
    // 100 lies outside 10 to 30, so only values within the swapped bounds may carry a mark.
    EXPECT_FALSE(g_root->FindChildByName("score", true)->FindChildByName("100", true)->IsSelected());
    EXPECT_FALSE(std::string(ScratchText).empty());
}

TEST_F(QueryDialogs, CheckingTheUpperBoundFillsTheHighestValueAndSpinKeysStepTenAndAHundred)
{
    ABSTREE* chosen = variable("score");
    float low = NoNumericValue, high = NoNumericValue;
    std::vector<std::string> seen;
    open(&chosen, &low, &high, [&](HWND dialog) {
        HWND upper = GetDlgItem(dialog, UpperBoundFieldId);
        SendMessage(dialog, WM_COMMAND, UpperBoundCheckId, reinterpret_cast<LPARAM>(GetDlgItem(dialog, 23)));
        seen.push_back(text_of(upper));
        EXPECT_EQ(GetFocus(), upper);
        // The first pair of keys makes a small step and takes it back, the second a large one. The
        // span of 0 to 250 gives a small step of 10, and the large step is ten times that.
        for (int key : {VK_UP, VK_DOWN, VK_NEXT, VK_PRIOR}) {
            SendMessage(dialog, SpinMessage, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(upper));
            seen.push_back(text_of(upper));
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "250");
    // One small step and back; one large step (clamped at the maximum or not) and back.
    const int a = std::stoi(seen[1]), b = std::stoi(seen[2]), c = std::stoi(seen[3]), d = std::stoi(seen[4]);
    // The distance is compared without its sign, so the test does not fix which key goes up.
    EXPECT_EQ(std::abs(a - 250), 10);
    EXPECT_EQ(b, 250);
    // Zero passes as well, which covers a large step that is stopped at the maximum.
    EXPECT_EQ(std::abs(c - 250) % 100, 0);
    EXPECT_EQ(std::abs(d - c), 100);
    EXPECT_EQ(DialogResult, 0);
    EXPECT_EQ(high, NoNumericValue) << "Cancel hands nothing back";
}

TEST_F(QueryDialogs, AVariableWithASingleValueStepsByOne)
{
    ABSTREE* chosen = variable("flat");
    float low = NoNumericValue, high = NoNumericValue;
    std::string after;
    // This callback does not close the box, so the idle handler in open ends it with -1.
    open(&chosen, &low, &high, [&](HWND dialog) {
        HWND lower = GetDlgItem(dialog, LowerBoundFieldId);
        SendMessage(dialog, WM_COMMAND, LowerBoundCheckId, reinterpret_cast<LPARAM>(GetDlgItem(dialog, 24)));
        // Switching on the lower bound fills in the lowest value, and with "7" as the only number
        // that is the highest as well.
        EXPECT_EQ(text_of(lower), "7");
        SendMessage(dialog, SpinMessage, VK_DOWN, reinterpret_cast<LPARAM>(lower));
        after = text_of(lower);
    });
    EXPECT_EQ(after, "7"); // the range is 7 to 7: the step of 1 cannot leave it
}

TEST_F(QueryDialogs, ClickingAValueMarksItsSubtreeAndDescribesIt)
{
    ABSTREE* chosen = variable("genre");
    float low = NoNumericValue, high = NoNumericValue;
    std::string description;
    open(&chosen, &low, &high, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, ValueListId);
        // Entry 1 is "spoken": selecting it marks it with talk and other.
        SendMessage(list, LB_SETSEL, TRUE, 1);
        // The caret is put on the same entry, as a real click would leave it. Neither message
        // notifies the dialog, so the selection change is sent by hand after them.
        SendMessage(list, LB_SETCARETINDEX, 1, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ValueListId, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(list));
        // Read before OK is sent, because the field does not outlast the dialog. The same text is
        // compared below with ScratchText, where OK leaves the description for the caller.
        description = text_of(GetDlgItem(dialog, DescriptionFieldId));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    VAR* spoken = variable("genre")->FindChildByName("spoken", true);
    EXPECT_TRUE(spoken->IsSelected());
    EXPECT_TRUE(spoken->FindChildByName("talk", true)->IsSelected());
    // The mark spreads downwards from "spoken" to its values but not sideways to the next group.
    EXPECT_FALSE(variable("genre")->FindChildByName("written", true)->IsSelected());
    EXPECT_NE(description.find("spoken"), std::string::npos) << description;
    EXPECT_EQ(std::string(ScratchText), description);
}

// The box on a numeric variable with its range, on a real X display: the
// display shows the picture the headless backend makes.
class VariableBoxOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // Without an X display the test is skipped and not failed. GoogleTest still runs TearDown
        // after a skip, and the tree pointer is null at that point.
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display for the SDL test: " << error;
        // The variable has to be set before SDL starts, since SDL picks its video driver then; the
        // 1 replaces a value already set.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        LoadScreenFonts();
        install_variables(text_);
    }
    void TearDown() override
    {
        // The order matters: the variables and fonts are given up first, then the change to the
        // headless backend closes the SDL windows, and only then may the X server they were shown
        // on stop.
        remove_variables();
        platform::StartHeadless(); // destroys every window, then the SDL backend
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.stop();
    }
    XvfbDisplay xvfb_;
    std::string text_;
    // The box gets pointers to these members, so they have to live at least as long as each box
    // the test makes.
    ABSTREE* chosen_ = nullptr;
    float low_ = 20, high_ = 100;
};

TEST_F(VariableBoxOnDisplay, ANumericVariableWithItsRangeOnTheDisplayEqualsTheHeadlessPicture)
{
    chosen_ = g_root->FindChildByName("score", true);
    ASSERT_TRUE(chosen_);
    // The box is not passed ready made but as a function that builds it, because each backend
    // needs a box of its own, created after that backend has started.
    CompareBoxOnDisplay(
        xvfb_,
        [this] {
            // Each backend starts without classes and without the program's
            // own font.
            RegisterWindowClasses();
            // The fonts loaded in SetUp belong to the earlier backend, so they are dropped before
            // they are loaded again for the current one.
            FreeScreenFonts();
            LoadScreenFonts();
            // The bounds are set again for each box, since the one before could have changed them
            // through its pointers and the two pictures would then differ.
            low_ = 20;
            high_ = 100;
            return std::make_unique<VariableQueryBox>(nullptr, &chosen_, false, nullptr, &low_, &high_);
        },
        "query-dialogs-variable-numeric-on-display");
}

} // namespace
