// The own dialog controls: shades, push buttons and pictures, check boxes
// and radio groups, icons, progress bars and their text, driven as a user
// drives them and checked in their pixels.
#include "dialog_fixture.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "shell/dialog_box.h"
#include "shell/own_controls.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pixels are compared for exact equality with these colours, so a change of shade in the controls'
// drawing has to be matched here.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kBarGreen = RGB(50, 255, 50);

// Places controls on a bare parent window instead of in a dialog. Each test sends them input or
// messages, then checks their pixels and the (id, code) pairs that commands() has gathered from
// their notifications.
class OwnControls : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        parent_ = make_parent();
    }
    // For a child window the menu argument of CreateWindowEx carries the control's id, hence the
    // cast. Tests pass -1 for controls they do not look up by id.
    HWND make(const char* cls, const char* text, int id, DWORD style, int x, int y, int w, int h)
    {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // The pixels of a control as the screen shows them, after everything painted.
    std::vector<COLORREF> pixels(HWND control)
    {
        // Painting waits in the message queue, so it is pumped first; otherwise the pixels could
        // show the state before the last change.
        headless().pump();
        RECT r{};
        GetClientRect(control, &r);
        HDC dc = GetDC(control);
        // Filled row by row: pixel (x, y) lies at y * width + x. The static text test relies on
        // this order to get a column back from an index.
        std::vector<COLORREF> out;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                out.push_back(GetPixel(dc, x, y));
        ReleaseDC(control, dc);
        return out;
    }
    // Pumps like pixels() does, so any other message still waiting is handled before the colour is
    // read.
    COLORREF pixel(HWND control, int x, int y)
    {
        headless().pump();
        HDC dc = GetDC(control);
        const COLORREF p = GetPixel(dc, x, y);
        ReleaseDC(control, dc);
        return p;
    }
    HWND parent_ = nullptr;
};

// Each shade is checked at the pixels where its kind differs from its opposite: sunken and raised
// swap dark grey and white.
TEST_F(OwnControls, ShadesDrawGroovesAndFramesByTheirKind)
{
    HWND groove = make(BorShadeClass, "", -1, BorShadeSunkenHorizontal, 10, 50, 200, 4);
    HWND raised_groove = make(BorShadeClass, "", -1, BorShadeRaisedHorizontal, 10, 60, 200, 4);
    HWND sunken = make(BorShadeClass, "", -1, BorShadeSunkenFrame, 10, 70, 60, 30);
    HWND raised = make(BorShadeClass, "", -1, BorShadeRaisedFrame, 80, 70, 60, 30);
    HWND vertical = make(BorShadeClass, "", -1, BorShadeSunkenVertical, 150, 70, 4, 30);
    EXPECT_FALSE(IsWindowEnabled(groove)); // a shade takes no input
    // Kind 3: a two-pixel groove through the middle, grey above white.
    for (int x : {0, 100, 199}) {
        // The shade is 4 pixels high, so its middle is rows 1 and 2. The three x values are the
        // two ends and the centre, which shows that the line runs the full width.
        EXPECT_EQ(pixel(groove, x, 1), kDarkGrey) << x;
        EXPECT_EQ(pixel(groove, x, 2), kWhite) << x;
        EXPECT_EQ(pixel(raised_groove, x, 1), kWhite) << x;
        EXPECT_EQ(pixel(raised_groove, x, 2), kDarkGrey) << x;
    }
    // The same groove turned upright: the control is 4 wide, so the two colours are in columns 1
    // and 2.
    EXPECT_EQ(pixel(vertical, 1, 15), kDarkGrey);
    EXPECT_EQ(pixel(vertical, 2, 15), kWhite);
    // Frames: sunken grey at the top and left, white at the bottom and right.
    EXPECT_EQ(pixel(sunken, 30, 0), kDarkGrey);
    EXPECT_EQ(pixel(sunken, 0, 15), kDarkGrey);
    EXPECT_EQ(pixel(sunken, 30, 29), kWhite);
    EXPECT_EQ(pixel(sunken, 59, 15), kWhite);
    // The sizes are 60 by 30, so row 29 and column 59 are the last ones; a frame drawn one pixel
    // short or too far would miss them.
    EXPECT_EQ(pixel(raised, 30, 0), kWhite);
    EXPECT_EQ(pixel(raised, 30, 29), kDarkGrey);
    EXPECT_EQ(pixel(raised, 30, 15), RGB(192, 192, 192)); // the light-grey inside
}

// No radio here has the WS_GROUP style. The group is the run of radios between two push buttons,
// and those buttons must neither change nor notify.
TEST_F(OwnControls, ARadioClickInAGroupOfThreeChecksItUnchecksTheOthersAndNotifiesThree)
{
    make(BorBtnClass, "OK", 1, 0, 10, 10, 75, 23);
    HWND radios[3];
    for (int i = 0; i < 3; ++i)
        radios[i] = make(BorRadioClass, ("Choice &" + std::to_string(i + 1)).c_str(), 27 + i, 0, 10,
                         40 + 20 * i, 150, 16);
    make(BorBtnClass, "Cancel", 2, 0, 10, 110, 75, 23);
    for (HWND radio : radios)
        EXPECT_EQ(SendMessage(radio, KindQueryMessage, 0, 0), BorRadioType);
    // Starts with the first radio checked, so the click has one to uncheck, and then drops any
    // notification from the setup.
    SendMessage(radios[0], BM_SETCHECK, BST_CHECKED, 0);
    commands().clear();

    click(radios[2]);
    headless().pump();
    EXPECT_EQ(SendMessage(radios[0], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(radios[1], BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(radios[2], BM_GETCHECK, 0, 0), BST_CHECKED);
    // The parent hears from every radio in the group, in order of creation and with code 0,
    // including radio 28, whose state did not change.
    const std::vector<std::pair<int, int>> expected = {{27, 0}, {28, 0}, {29, 0}};
    EXPECT_EQ(commands(), expected);
    // The picture shows the state: the checked half of bitmap 130.
    EXPECT_NE(pixels(radios[2]), pixels(radios[1]));
}

// A press, by mouse or by BM_CLICK, flips the box and notifies the parent. BM_SETCHECK changes the
// state without a notification, so a dialog can fill in its boxes without setting off its own
// handlers.
TEST_F(OwnControls, ACheckBoxTogglesWhenPressedAndTakesAStateSilently)
{
    HWND check = make(BorCheckClass, "&Exact", 40, WS_TABSTOP, 10, 10, 120, 16);
    EXPECT_EQ(SendMessage(check, KindQueryMessage, 0, 0), BorCheckType);
    EXPECT_EQ(SendMessage(check, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
    click(check);
    headless().pump();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // One pair for each press, for checking and for unchecking alike, with code 0; the new state
    // has to be asked for with BM_GETCHECK.
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{{40, 0}, {40, 0}}));
    commands().clear();
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(commands().empty());
    // Disabled, the picture wears the veil and the text is embossed.
    const std::vector<COLORREF> enabled = pixels(check);
    // The picture to compare with was taken after the box was checked, so the disabling alone
    // accounts for the difference.
    EnableWindow(check, FALSE);
    EXPECT_NE(pixels(check), enabled);
}

// Compares each control with its own picture from before it was disabled. The push button must
// change in a set way, and the picture with a static face must not change at all.
TEST_F(OwnControls, ADisabledButtonWearsThePatternAndAStaticFaceDoesNot)
{
    HWND button = make(BorBtnClass, "OK", 1, 0, 10, 10, 75, 23);
    HWND picture = make(BorBtnClass, "", 4200, BorStaticFace, 100, 10, 60, 60);
    const std::vector<COLORREF> normal = pixels(button);
    const std::vector<COLORREF> normal_picture = pixels(picture);
    EnableWindow(button, FALSE);
    EnableWindow(picture, FALSE);
    const std::vector<COLORREF> disabled = pixels(button);
    // The loop below indexes both vectors with one counter, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(disabled.size(), normal.size());
    // The veil only whitens: where it changed a pixel the pixel is white now,
    // and it changed about every other pixel that was not white.
    int changed = 0, coloured = 0;
    for (std::size_t i = 0; i < normal.size(); ++i) {
        if (normal[i] != kWhite)
            ++coloured;
        if (disabled[i] != normal[i]) {
            ++changed;
            EXPECT_EQ(disabled[i], kWhite) << i;
        }
    }
    // Without enough coloured pixels the two bounds below would say nothing, for example if the
    // face had come out blank.
    ASSERT_GT(coloured, 100);
    // The veil covers about half the pixels, and the bounds leave room for how the pattern falls
    // on the letters. With 900 coloured pixels, from 301 to 600 may change.
    EXPECT_GT(changed, coloured / 3);
    EXPECT_LT(changed, coloured * 2 / 3 + 1);
    EXPECT_EQ(pixels(picture), normal_picture);
    // A picture cannot be pressed.
    click(picture);
    headless().pump();
    EXPECT_TRUE(commands().empty());
}

// Follows one button through normal, focused, pressed and back to focused, comparing whole
// pictures. The order matters: the picture taken with the focus is the one the face must return to
// when the pressed look ends.
TEST_F(OwnControls, ButtonFacesFollowFocusAndPressAndThePressedLookEnds)
{
    HWND button = make(BorBtnClass, "Cancel", 2, WS_TABSTOP, 10, 10, 75, 23);
    // The dialog manager uses this answer to tell which push buttons can take over as the default;
    // the default button itself answers DLGC_DEFPUSHBUTTON, as checked further down.
    EXPECT_EQ(SendMessage(button, WM_GETDLGCODE, 0, 0), DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(button, KindQueryMessage, 0, 0), BorButtonType);
    const std::vector<COLORREF> normal = pixels(button);
    SetFocus(button);
    const std::vector<COLORREF> focused = pixels(button);
    EXPECT_NE(focused, normal);
    // Only the press is sent here; the release follows after the timing checks. The backend takes
    // screen coordinates, so the point inside the button is converted.
    headless().mouse_button(platform::MouseButton::Left, true,
                            platform::HeadlessBackend::to_screen(button, {30, 10}));
    headless().pump();
    const std::vector<COLORREF> pressed = pixels(button);
    EXPECT_NE(pressed, focused);
    // The command has arrived although the mouse button is still down: this control acts on the
    // press, not on the release.
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{{2, 0}}));
    // Held down, the pressed look lasts half a second, then the face comes back.
    headless().advance(499);
    EXPECT_EQ(pixels(button), pressed);
    // 499 + 1 makes the full 500 milliseconds. The headless clock is moved by hand, so the test
    // meets the limit exactly and does not wait.
    headless().advance(1);
    EXPECT_EQ(pixels(button), focused);
    headless().mouse_button(platform::MouseButton::Left, false,
                            platform::HeadlessBackend::to_screen(button, {30, 10}));
    // Space presses it too; F1 asks the parent for help.
    commands().clear();
    // The button still has the focus from before, so both keys go to it. F1 reaches the parent as
    // a command from HelpButtonId, as if a help button had been pressed.
    headless().press_key(VK_SPACE);
    headless().press_key(VK_F1);
    headless().pump();
    EXPECT_EQ(commands(), (std::vector<std::pair<int, int>>{{2, 0}, {HelpButtonId, 0}}));
    // A default button is framed in black one pixel outside its face.
    HWND ok = make(BorBtnClass, "OK", 1, BS_DEFPUSHBUTTON, 10, 50, 75, 23);
    EXPECT_EQ(SendMessage(ok, WM_GETDLGCODE, 0, 0), DLGC_DEFPUSHBUTTON);
    // (0, 0) and (74, 22) are opposite corners of the 75 by 23 control, so the black line lies on
    // its outermost pixels. The other button shows plain grey there.
    EXPECT_EQ(pixel(ok, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pixel(ok, 74, 22), RGB(0, 0, 0));
    EXPECT_EQ(pixel(button, 0, 0), RGB(192, 192, 192));
}

// A box on the question template, whose buttons carry accelerators.
class KeysBox : public Box {
public:
    // Records presses as button ids instead of acting on them: OnOK adds 6, and OnCancel adds 7
    // for code 2 and 2 for any other code. A test can then tell the No button from another way of
    // cancelling.
    KeysBox() : Box(nullptr, "Keys") {}
    int TemplateId() override { return 122; }
    void OnOK(HWND) override { pressed.push_back(6); }
    void OnCancel(HWND, int code) override { pressed.push_back(code == 2 ? 7 : 2); }
    std::vector<int> pressed;
};

// Tab has to move the focus without pressing what it leaves or reaches, while Alt with the
// underlined letter presses the button at once.
TEST_F(OwnControls, AltAndTheLetterPressAButtonAndTabDoesNot)
{
    KeysBox by_tab;
    HWND focus_after_tab = nullptr;
    run(
        by_tab, 122, [&](HWND) { headless().press_key(VK_TAB); },
        [&](HWND dialog) {
            // The second callback looks at the box after the key has been handled. The box opens
            // with the focus on 6, so one Tab leads to 7.
            focus_after_tab = GetFocus();
            EXPECT_EQ(GetDlgCtrlID(focus_after_tab), 7);
            (void)dialog;
        });
    EXPECT_TRUE(by_tab.pressed.empty());

    // A new box, so its list of presses starts empty and can hold nothing from the Tab run.
    KeysBox by_letter;
    run(by_letter, 122, [&](HWND) { alt_key('N'); });
    // Alt+N ends in OnCancel with code 2, which the box records as 7.
    EXPECT_EQ(by_letter.pressed, std::vector<int>{7});
}

// The key goes down before the box exists and comes up after it has closed. Its letter is the
// accelerator of the focused button, so a box that looked only at the key's state would answer
// itself.
TEST_F(OwnControls, AKeyStillHeldWhenABoxOpensPressesNothing)
{
    // "Y" answered an earlier question and is still down as the next box opens.
    headless().key('Y', true);
    // Delivers the key press now, so that it is not still in the queue when the box opens.
    headless().pump();
    KeysBox box;
    int focus = 0;
    run(box, 122, {}, [&](HWND) { focus = GetDlgCtrlID(GetFocus()); });
    headless().key('Y', false);
    EXPECT_TRUE(box.pressed.empty());
    EXPECT_EQ(focus, 6); // Yes has the focus all the same
}

// With an empty text the control takes its own id as the icon's number and then changes that id to
// IconControlId. Code that looks for the control later must use the new id, not 402.
TEST_F(OwnControls, AnIconWithoutTextLoadsByItsIdAndThenAnswersAs11)
{
    HWND by_id = make(VN3IconClass, "", 402, BorStaticFace, 10, 10, 32, 32);
    EXPECT_EQ(GetDlgCtrlID(by_id), IconControlId);
    EXPECT_EQ(GetDlgItem(parent_, IconControlId), by_id);
    // Here the text names the icon by number, so the id is free for other use and stays 430.
    HWND by_name = make(VN3IconClass, "#402", 430, BorStaticFace, 60, 10, 32, 32);
    EXPECT_EQ(GetDlgCtrlID(by_name), 430);
    // Both show icon 402; a text naming nothing shows nothing.
    EXPECT_EQ(pixels(by_id), pixels(by_name));
    const std::vector<COLORREF> shown = pixels(by_name);
    // The control follows its text while it exists: a name that finds no icon changes the picture,
    // and the old text brings it back.
    SetWindowText(by_name, "no such icon");
    EXPECT_NE(pixels(by_name), shown);
    SetWindowText(by_name, "#402");
    EXPECT_EQ(pixels(by_name), shown);
}

// The bar is 102 wide with a frame of one pixel on each side, so columns 1 to 100 are left for the
// green. With range 10 each step fills ten of them.
TEST_F(OwnControls, AProgressBarHoldsAPositionBeyondItsRangeAtItsEnd)
{
    HWND bar = make(BorThermClass, "", 70, BorShadeSunkenFrame, 10, 10, 102, 20);
    EXPECT_FALSE(IsWindowEnabled(bar));
    SendMessage(bar, BorThermSet, 10, 0); // range 10, position 0
    EXPECT_NE(pixel(bar, 1, 10), kBarGreen);
    for (int i = 0; i < 5; ++i)
        SendMessage(bar, BorThermStep, 0, 0);
    // Five steps of ten fill columns 1 to 50, so 50 is green and 52 is not.
    EXPECT_EQ(pixel(bar, 1, 10), kBarGreen);
    EXPECT_EQ(pixel(bar, 50, 10), kBarGreen);
    EXPECT_NE(pixel(bar, 52, 10), kBarGreen);
    for (int i = 0; i < 20; ++i)
        SendMessage(bar, BorThermStep, 0, 0); // 25 of 10
    EXPECT_EQ(pixel(bar, 100, 10), kBarGreen);
    EXPECT_EQ(pixel(bar, 101, 10), kWhite); // the frame, not overrun
    // The position is now 24 of 10 and the bar stays full. Had it been cut to 10 when it passed
    // the end, this step back would give 9 and leave column 100 empty: the limit applies to the
    // drawing, not to the count.
    SendMessage(bar, BorThermStep, 0, 1);   // back by one: still past the end
    EXPECT_EQ(pixel(bar, 100, 10), kBarGreen);
    // Set with a position: the position is the range too (1000 for 0), so full or empty.
    SendMessage(bar, BorThermSet, 7, 1);
    // The position 7 is also the range, so the bar is full at 7 of 7. In the next message 0 of
    // 1000 leaves it empty.
    EXPECT_EQ(pixel(bar, 100, 10), kBarGreen);
    SendMessage(bar, BorThermSet, 0, 1);
    EXPECT_NE(pixel(bar, 1, 10), kBarGreen);
    // The shared counter, on timer 1.
    SendMessage(bar, BorThermSet, 100, 0);
    ThermSharedPosition = 50;
    // Sending the timer message directly makes the bar take up the shared counter without waiting
    // for a real timer. With 50 of 100 it fills to about the middle.
    SendMessage(bar, WM_TIMER, BorThermTimer, 0);
    EXPECT_EQ(pixel(bar, 49, 10), kBarGreen);
    EXPECT_NE(pixel(bar, 52, 10), kBarGreen);
    // The counter is a global, so it goes back to zero for whatever bar reads it next.
    ThermSharedPosition = 0;
}

// Draws on a bitmap in memory and measures the ink instead of comparing pictures, so the checks
// hold for whatever font the device context has.
TEST_F(OwnControls, AcceleratorTextUnderlinesItsLetterAndIsCutAt99)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context on purpose: a new memory context holds a one-by-one
    // monochrome bitmap, and one compatible with that would be monochrome too.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 1400, 40);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, canvas);
    // Wipes the canvas, draws the text at the top left, and returns the rightmost column and the
    // lowest row with any ink, or -1 for both when nothing was drawn. An underline shows in the
    // second number and a longer text in the first.
    auto draw = [&](const std::string& text, bool accelerators) {
        const RECT all{0, 0, 1400, 40};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(dc, RGB(0, 0, 0));
        DrawAcceleratorText(dc, 0, 0, text.c_str(), static_cast<int>(text.size()), true, accelerators);
        int right = -1, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 1400; ++x)
                if (GetPixel(dc, x, y) != kWhite) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return std::make_pair(right, bottom);
    };
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The underline lies below the letters' ink: "&W" reaches lower than "W".
    EXPECT_GT(draw("&Wide", true).second, draw("Wide", true).second);
    // With accelerators off nothing is underlined, so the ink ends at the same row as for the
    // plain word.
    EXPECT_EQ(draw("&Wide", false).second, draw("Wide", true).second);
    // "&&" shows one "&" and underlines nothing.
    EXPECT_GT(draw("&&Wide", true).first, draw("Wide", true).first);
    EXPECT_EQ(draw("&&Wide", true).second, draw("Wide", true).second);
    // A text past 99 characters is cut there.
    const std::string long_text(150, 'M');
    const std::string cut(99, 'M');
    EXPECT_EQ(draw(long_text, true).first, draw(cut, true).first);
    // The measuring function has to stop at the same 99 characters as the drawing one, or a text
    // placed by its width would not fit what is drawn.
    EXPECT_EQ(AcceleratorTextWidth(dc, long_text.c_str(), 150), AcceleratorTextWidth(dc, cut.c_str(), 99));
    // The packed form holds the width in the low word and the height in the high word; both must
    // agree with what GDI itself measures.
    const DWORD packed = GetTextExtentPacked(dc, "Wide", 4);
    SIZE size{};
    GetTextExtentPoint32(dc, "Wide", 4, &size);
    EXPECT_EQ(LOWORD(packed), size.cx);
    EXPECT_EQ(HIWORD(packed), size.cy);
    // The context goes first because the bitmap is still selected into it, and GDI does not delete
    // a bitmap in that state.
    DeleteDC(dc);
    DeleteObject(canvas);
}

// The two controls differ in style, 0 for left and 2 for right, and are checked by where their
// black pixels begin and end.
TEST_F(OwnControls, StaticTextIsAlignedByItsStyleAndRepaintedWhenItChanges)
{
    HWND left = make(BorStaticClass, "Left &text", -1, 0, 10, 10, 200, 16);
    HWND right = make(BorStaticClass, "Left &text", -1, 2, 10, 30, 200, 16);
    EXPECT_EQ(SendMessage(left, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // Finds the first and last columns with black ink. The index modulo 200 is the column only
    // because both controls are 200 wide. Without any ink the result stays at 1000 and -1.
    auto ink_columns = [&](HWND control) {
        const std::vector<COLORREF> p = pixels(control);
        int first = 1000, last = -1;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p[i] == RGB(0, 0, 0)) {
                first = std::min(first, static_cast<int>(i % 200));
                last = std::max(last, static_cast<int>(i % 200));
            }
        return std::make_pair(first, last);
    };
    EXPECT_LE(ink_columns(left).first, 2);
    // The columns run from 0 to 199, so the last letter may end at most four pixels short of the
    // right edge.
    EXPECT_GE(ink_columns(right).second, 195);
    SetWindowText(left, "");
    EXPECT_EQ(ink_columns(left).second, -1); // the old text is gone
}

// Puts the own controls together on one window and saves a screenshot of each state. The
// comparisons of pixels between the shots make sure that each state really changed the look.
TEST_F(OwnControls, ControlsNormalFocusedPressedAndDisabled)
{
    SetWindowText(parent_, "Own controls");
    make(BorShadeClass, "", -1, BorShadeRaisedFrame, 8, 8, 396, 150);
    HWND title = make(BorStaticClass, "Own &controls of the dialogs", -1, 0, 18, 16, 260, 16);
    HWND icon = make(VN3IconClass, "#432", 430, BorStaticFace, 360, 16, 32, 32);
    HWND check = make(BorCheckClass, "&Exact match", 40, WS_TABSTOP, 18, 40, 150, 16);
    HWND radios[2] = {make(BorRadioClass, "&Whole corpus", 27, WS_TABSTOP, 180, 40, 150, 16),
                      make(BorRadioClass, "This &window", 28, 0, 180, 60, 150, 16)};
    HWND groove = make(BorShadeClass, "", -1, BorShadeSunkenHorizontal, 18, 84, 376, 4);
    HWND bar = make(BorThermClass, "", 70, BorShadeSunkenFrame, 18, 96, 376, 18);
    HWND ok = make(BorBtnClass, "OK", 1, BS_DEFPUSHBUTTON | WS_TABSTOP, 30, 170, 75, 23);
    HWND cancel = make(BorBtnClass, "Cancel", 2, WS_TABSTOP, 130, 170, 75, 23);
    HWND help = make(BorBtnClass, "&Help", 998, WS_TABSTOP, 230, 170, 75, 23);
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(radios[0], BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(bar, BorThermSet, 100, 0);
    // Sixty steps of a range of 100, to match the text that is set on the bar next.
    for (int i = 0; i < 60; ++i)
        SendMessage(bar, BorThermStep, 0, 0);
    SetWindowText(bar, "60 of 100");
    // Takes the focus away from the controls, so the pictures stored next show them without it and
    // can serve as the base for every later state.
    SetFocus(parent_);
    const std::vector<COLORREF> normal_cancel = pixels(cancel);
    const std::vector<COLORREF> normal_check = pixels(check);
    SaveScreenshot(parent_, "dialogs-controls-normal");

    SetFocus(cancel);
    EXPECT_NE(pixels(cancel), normal_cancel);
    SaveScreenshot(parent_, "dialogs-controls-focused");

    // The mouse button is held down while the screenshot is taken and released only afterwards, so
    // that the shot shows the pressed face.
    headless().mouse_button(platform::MouseButton::Left, true,
                            platform::HeadlessBackend::to_screen(cancel, {30, 10}));
    headless().pump();
    const std::vector<COLORREF> pressed = pixels(cancel);
    EXPECT_NE(pressed, normal_cancel);
    SaveScreenshot(parent_, "dialogs-controls-pressed");
    headless().mouse_button(platform::MouseButton::Left, false,
                            platform::HeadlessBackend::to_screen(cancel, {30, 10}));
    headless().pump();

    // The focus leaves the Cancel button first, so that its focused look does not mix with the
    // disabled one.
    SetFocus(parent_);
    // Disables everything on the window but the large raised frame, which is only a background and
    // whose handle was not kept.
    for (HWND control : {title, icon, check, radios[0], radios[1], groove, bar, ok, cancel, help})
        EnableWindow(control, FALSE);
    EXPECT_NE(pixels(cancel), normal_cancel);
    EXPECT_NE(pixels(check), normal_check);
    SaveScreenshot(parent_, "dialogs-controls-disabled");
}

} // namespace
