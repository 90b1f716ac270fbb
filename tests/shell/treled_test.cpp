// The TrelEd control driven as a user drives it: typed keys, the insert
// buttons' replace-selection messages, pastes, clicks and scrolling; the
// canonical form, the context reports to the parent, the limits, wrapping
// and the picture.
#include "display_fonts_fixture.h"

#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/global_memory.h"
#include "platform/resources.h"
#include "platform/scrollbar.h"
#include "shell/display_text.h"
#include "shell/treled.h"
#include "shell/winmain.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"

#include <string>
#include <vector>

namespace {

// An opening bracket, a closing bracket and a blank. Inserted with a step back of 2, it leaves the
// caret between the two brackets.
const std::string kTagPair = "\xBC\xBE ";

class TrelEd : public DisplayFontsTest {
protected:
    // The base fixture must be set up before the fonts are made, and the control's class must be
    // registered before make() can create a window of it. A failed assertion here ends the setup,
    // and the framework then skips the test body.
    void SetUp() override
    {
        DisplayFontsTest::SetUp();
        ASSERT_TRUE(MakeFonts(false));
        RegisterTrelEdClass();
        RegisterRecorderClasses();
        parent_ = CreateRecorder("fragment", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 200);
    }

    // The parameter mode travels in the lParam of EM_LIMITTEXT, while the wParam carries the
    // limit. The log is cleared last, so reports() and similar checks see only what happens after
    // creation and the first focus. A second call in one test therefore also forgets the messages
    // of the first control.
    HWND make(DWORD style = 0, int width = 300, int height = 22, int mode = 3, int y = 10)
    {
        HWND control = CreateWindowEx(0, TextEntryClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, y,
                                      width, height, parent_, reinterpret_cast<HMENU>(20), nullptr, nullptr);
        SendMessage(control, EM_LIMITTEXT, 0, mode);
        SetFocus(control);
        headless().pump();
        MessageLog::instance().clear();
        return control;
    }

    // Window word 0 holds a local handle whose block contains a pointer to the state, hence the
    // double indirection. The result refers to the state object and not to the locked block, so
    // unlocking first does no harm. It is a live view: a reference kept by a test shows the values
    // after later messages, and must not outlive the control.
    static const TrelEdState& state(HWND control)
    {
        auto handle = reinterpret_cast<HLOCAL>(GetWindowLongPtr(control, 0));
        auto* block = static_cast<TrelEdState**>(LocalLock(handle));
        const TrelEdState* s = *block;
        LocalUnlock(handle);
        return *s;
    }

    // The length comes from the message's return value, not from a search for the terminator, so a
    // wrong count from the control would show up in the comparison.
    static std::string text(HWND control)
    {
        char buffer[TrelEdBufferSize + 1] = {};
        const LRESULT n = SendMessage(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        return std::string(buffer, static_cast<std::size_t>(n));
    }

    // Keys go to whichever window has the focus, normally the control last made. The pump delivers
    // them before the caller looks at the state.
    void type(const std::string& keys)
    {
        headless().type_text(keys);
        headless().pump();
    }
    // Ctrl is pressed before the key and released after it, so that it does not stay down for the
    // next call.
    void key(int vk, bool ctrl = false)
    {
        if (ctrl)
            headless().key(VK_CONTROL, true);
        headless().press_key(vk);
        if (ctrl)
            headless().key(VK_CONTROL, false);
        headless().pump();
    }
    // This control reads the wParam of EM_REPLACESEL as the number of characters to step back from
    // the end of the inserted text. With three bytes and a step of 2, the caret ends after the
    // first of them.
    void insert(const std::string& bytes, int back)
    {
        SendMessage(focus(), EM_REPLACESEL, static_cast<WPARAM>(back),
                    reinterpret_cast<LPARAM>(bytes.c_str()));
        headless().pump();
    }
    static HWND focus() { return GetFocus(); }

    // The contexts reported to the parent, in order.
    std::vector<int> reports() const
    {
        std::vector<int> contexts;
        // The log also holds other messages and other recorder windows, so both the window and the
        // message must match. The context is in the wParam.
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.window == parent_ && m.message == TrelEdContextReport)
                contexts.push_back(static_cast<int>(m.wparam));
        return contexts;
    }

    HWND parent_ = nullptr;
};

// Positions after the insertion: the word fills 0 to 2, the added joiner is at 3, the opening
// bracket at 4, and the caret stands at 5. The two typed letters move it to 7, just before the
// closing bracket. Typing them reports nothing, because the context is already 3.
TEST_F(TrelEd, TypingAWordATagAndItsNameGivesTheCanonicalFormAndContextThree)
{
    HWND control = make();
    type("the");
    insert(kTagPair, 2);
    EXPECT_EQ(SendMessage(control, TrelEdGetContext, 0, 0), 3) << "the caret is inside the brackets";
    type("np");
    EXPECT_EQ(text(control), "the\xAB\xBC\xCE\xD0\xBE ") << "a joiner, the coded capitals and a blank";
    EXPECT_EQ(state(control).caret, 7);
    EXPECT_EQ(SendMessage(control, TrelEdGetContext, 0, 0), 3);
    EXPECT_EQ(reports(), (std::vector<int>{1, 3})) << "each change of context reported once";
    SaveScreenshot(parent_, "fonts-treled-caret-in-tag");
}

TEST_F(TrelEd, TheProgramsClassTableGivesTheControlItsProcedureAndTheIBeam)
{
    const WindowClassEntry* entry = FindWindowClassEntry(TextEntryClass);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->procedure, TrelEdProc);
    EXPECT_TRUE(entry->ibeam);
    // These two flags are 1 and 128, which is the 129 expected by the test of getting the text.
    EXPECT_EQ(SendMessage(make(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(TrelEd, ALeadingOrSecondBlankIsRefused)
{
    HWND control = make();
    // The first blank is refused because nothing precedes it, and the second one between the
    // letters because a blank is already there. The single blank at the end is kept, so the next
    // one typed after it is refused too.
    type(" a  b ");
    EXPECT_EQ(text(control), "a b ");
    type(" ");
    EXPECT_EQ(text(control), "a b ");
    // Where blanks are not allowed, the next change takes them all out.
    SendMessage(control, EM_LIMITTEXT, 0, 1);
    // The text was "a b ": typing c leaves "abc", the typed blank does not stay, and d completes
    // "abcd".
    type("c d");
    EXPECT_EQ(text(control), "abcd");
}

TEST_F(TrelEd, ControlCharactersAndCtrlTypingAreIgnored)
{
    HWND control = make();
    SendMessage(control, WM_CHAR, 9, 1);
    SendMessage(control, WM_CHAR, 127, 1);
    headless().key(VK_CONTROL, true);
    // The characters below are sent straight to the window procedure and do not pass through the
    // queue, so the Ctrl key must be pumped first for its state to count when the character
    // arrives.
    headless().pump();
    SendMessage(control, WM_CHAR, 'x', 1);
    headless().key(VK_CONTROL, false);
    headless().pump();
    EXPECT_EQ(text(control), "");
    SendMessage(control, WM_CHAR, 'z', 3);
    EXPECT_EQ(text(control), "zzz") << "the repeat count";
}

// A limit of n lets n + 1 characters in: with 120, the 121st is accepted and the next one refused.
// The low word of the lParam is the repeat count, so one WM_CHAR message fills the control.
TEST_F(TrelEd, WithTheLimitAt120The122ndCharacterIsRefused)
{
    HWND control = make();
    SendMessage(control, EM_LIMITTEXT, 120, 3);
    SendMessage(control, WM_CHAR, 'x', 121);
    EXPECT_EQ(SendMessage(control, WM_GETTEXTLENGTH, 0, 0), 121);
    SendMessage(control, WM_CHAR, 'y', 1);
    EXPECT_EQ(SendMessage(control, WM_GETTEXTLENGTH, 0, 0), 121);
    EXPECT_EQ(text(control).back(), 'x');
    // Never more than the buffer holds, whatever is asked.
    SendMessage(control, EM_LIMITTEXT, 5000, 3);
    SendMessage(control, WM_CHAR, 'x', 2000);
    EXPECT_EQ(SendMessage(control, WM_GETTEXTLENGTH, 0, 0), TrelEdMostCharacters);
}

// Setting the text leaves the caret at the end, position 12. Four steps left bring it to 8, right
// after the closing bracket at 7. Backspace then removes positions 3 to 7, that is the joiner,
// both brackets and the label, and the caret falls back to 3.
TEST_F(TrelEd, DeletingAClosingBracketTakesTheTagWithIt)
{
    HWND control = make();
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("the\xAB\xBC\xCE\xD0\xBE dog"));
    for (int i = 0; i < 4; ++i)
        key(VK_LEFT);
    key(VK_BACK);
    EXPECT_EQ(text(control), "the dog");
    EXPECT_EQ(state(control).caret, 3);
}

// Four bytes are inserted with a step back of 2, and the control adds a blank after the word. The
// caret is then at 6, directly before the closing brace. The letter typed there would touch that
// brace, so another blank is put between them.
TEST_F(TrelEd, ABraceAfterAWordGetsABlank)
{
    HWND control = make();
    type("cat");
    insert("\xFB \xFD ", 2);
    EXPECT_EQ(text(control), "cat \xFB \xFD ");
    EXPECT_EQ(SendMessage(control, TrelEdGetContext, 0, 0), 2);
    type("a");
    EXPECT_EQ(text(control), "cat \xFB a \xFD ");
}

// The clipboard text is UTF-8: the two bytes C2 BF become the single byte BF. The doubled blank
// shrinks to one and the line end is dropped, so the caret ends at 15, counted in converted bytes.
TEST_F(TrelEd, PastedTextComesInAsWindows1252ThroughTheSameTests)
{
    HWND control = make();
    platform::SetDesktopClipboardText("two  cups \xC2\xBF more\r\n");
    key('V', true);
    EXPECT_EQ(text(control), "two cups \xBF more");
    EXPECT_EQ(state(control).caret, static_cast<int>(text(control).size()));
}

TEST_F(TrelEd, GettingTheTextIsBoundedByTheBuffer)
{
    HWND control = make();
    type("words");
    char buffer[8] = "#######";
    EXPECT_EQ(SendMessage(control, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_STREQ(buffer, "#######") << "a buffer of no bytes gets nothing";
    // The size includes the terminator: a size of 3 gives two characters and a zero byte, and the
    // return value counts only the characters.
    EXPECT_EQ(SendMessage(control, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_STREQ(buffer, "wo");
    EXPECT_EQ(SendMessage(control, WM_GETDLGCODE, 0, 0), 129);
    EXPECT_STREQ(reinterpret_cast<const char*>(SendMessage(control, TrelEdGetBuffer, 0, 0)), "words");
}

// The limit of 4 keeps five characters, by the same n + 1 rule as for typing. The wParam of
// WM_SETTEXT decides where the caret goes: 0 puts it at the end, 1 at the start.
TEST_F(TrelEd, SettingTheTextCutsItAndPlacesTheCaret)
{
    HWND control = make();
    SendMessage(control, EM_LIMITTEXT, 4, 3);
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abcdefgh"));
    EXPECT_EQ(text(control), "abcde");
    EXPECT_EQ(state(control).caret, 5);
    SendMessage(control, WM_SETTEXT, 1, reinterpret_cast<LPARAM>("abc"));
    EXPECT_EQ(state(control).caret, 0);
    HWND shown = make(WS_DISABLED, 200, 22, 4);
    SendMessage(shown, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a  b<x"));
    EXPECT_EQ(text(shown), "a  b<x") << "mode 4 leaves the text as it is";
    EXPECT_EQ(state(shown).caret, 0) << "a disabled control keeps the caret at the start";
    SendMessage(shown, EM_LIMITTEXT, 0, 8);
    SendMessage(shown, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a b"));
    // Each byte is raised by 0x80, the blank included: 0x61, 0x20, 0x62 become 0xE1, 0xA0, 0xE2.
    EXPECT_EQ(text(shown), "\xE1\xA0\xE2") << "mode 8 codes every character";
}

// The brackets stand at 4 and 7, the blank after the tag at 8, and the text ends at 16. Ctrl with
// an arrow therefore stops inside the tag at both ends of its label, not only at blanks. At the
// end, Left goes to 15 and Delete removes the last letter.
TEST_F(TrelEd, KeysMoveTheCaretByCharactersWordsAndEnds)
{
    HWND control = make();
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("the\xAB\xBC\xCE\xD0\xBE big dog"));
    key(VK_HOME);
    EXPECT_EQ(state(control).caret, 0);
    key(VK_RIGHT, true);
    EXPECT_EQ(state(control).caret, 5) << "after the opening bracket";
    key(VK_RIGHT, true);
    EXPECT_EQ(state(control).caret, 7) << "before the closing bracket";
    key(VK_RIGHT, true);
    EXPECT_EQ(state(control).caret, 9) << "after the blank";
    key(VK_LEFT, true);
    EXPECT_EQ(state(control).caret, 7);
    key(VK_END);
    EXPECT_EQ(state(control).caret, 16);
    key(VK_LEFT);
    key(VK_DELETE);
    EXPECT_EQ(text(control), "the\xAB\xBC\xCE\xD0\xBE big do");
}

TEST_F(TrelEd, AClickPutsTheCaretAtTheNearestCharacter)
{
    HWND control = make();
    type("abcdef");
    const TrelEdState& s = state(control);
    // The middle of a character divides the clicks: one pixel to its left gives the position
    // before the character, one pixel to its right the position after it. The tested points avoid
    // the exact middle, where rounding of the halved width would matter.
    const int middle_of_c = s.margin + s.charX[2] + s.charWidth[2] / 2;
    headless().click(control, POINT{middle_of_c - 1, 5});
    headless().pump();
    EXPECT_EQ(state(control).caret, 2);
    headless().click(control, POINT{middle_of_c + 1, 5});
    headless().pump();
    EXPECT_EQ(state(control).caret, 3);
    // This point lies beyond the last character, so the caret goes to the end of the text.
    headless().click(control, POINT{250, 5});
    headless().pump();
    EXPECT_EQ(state(control).caret, 6);
    EXPECT_EQ(platform::CurrentCaret().owner, control);
}

// The member extraLines counts the lines after the first, so valid indexes into lineStart run from
// 0 to extraLines. The positions are used to index the test's own string, which works only because
// the control keeps these words unchanged.
TEST_F(TrelEd, AMultiLineControlWrapsAtTheLastBlankAndScrolls)
{
    HWND control = make(ES_MULTILINE | WS_VSCROLL, 160, 60);
    const std::string words =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty";
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(words.c_str()));
    const TrelEdState& s = state(control);
    ASSERT_GT(s.extraLines, 1);
    const int room = s.clientWidth - 2 * s.margin;
    for (int line = 1; line <= s.extraLines; ++line) {
        SCOPED_TRACE(line);
        const int start = s.lineStart[line];
        EXPECT_EQ(words[static_cast<std::size_t>(start - 1)], ' ') << "each line starts after a blank";
        EXPECT_EQ(s.charX[start], 0);
        EXPECT_EQ(s.charY[start], line * s.lineHeight);
        const int last = start - 1;
        // The character at last is the blank where the line broke. Only the character before it
        // has to fit, so the blank itself may reach past the right margin.
        EXPECT_LE(s.charX[last - 1] + s.charWidth[last - 1], room);
    }
    const int lines_height = (s.extraLines + 1) * s.lineHeight;
    EXPECT_EQ(s.maxScrollY, lines_height - s.clientHeight - 1);
    EXPECT_EQ(s.scrollY, s.maxScrollY) << "the caret, at the end, is kept in view";
    key(VK_HOME, true);
    EXPECT_EQ(state(control).scrollY, 0);
    key(VK_END, true);
    EXPECT_EQ(state(control).caret, static_cast<int>(words.size()));
    EXPECT_EQ(state(control).scrollY, state(control).maxScrollY) << "the caret is kept in view";
    SaveScreenshot(parent_, "fonts-treled-multiline-scrolled");
    SendMessage(control, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(state(control).scrollY, 0);
    SendMessage(control, WM_VSCROLL, SB_LINEDOWN, 0);
    // One line down moves by a line height, but never past the end when the text overflows by less
    // than that.
    EXPECT_EQ(state(control).scrollY, std::min(s.lineHeight, s.maxScrollY));
    SendMessage(control, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(state(control).scrollY, s.maxScrollY);
    // From the very start of the text, Down keeps the caret in the first column, so it lands
    // exactly on the start of the second line.
    key(VK_HOME, true);
    key(VK_DOWN);
    EXPECT_EQ(state(control).caret, s.lineStart[1]);
}

// The caret and clicks rely on the positions stored per character, while the picture comes from
// the display text routines. Both must give the same width for each line, or the caret would drift
// from the drawn text. The string has to be canonical already, since the control's positions index
// the test's own copy.
TEST_F(TrelEd, CharactersAreMeasuredAsTheDisplayTextIsDrawn)
{
    HWND control = make(ES_MULTILINE, 140, 60);
    const std::string text = "the\xAB\xBC\xCE\xD0\xA8\xF3\xE7\xA9\xBE dog \xBF cat \xFB big large \xFD";
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const TrelEdState& s = state(control);
    HDC dc = GetDC(control);
    for (int line = 0; line <= s.extraLines; ++line) {
        SCOPED_TRACE(line);
        const int start = s.lineStart[line];
        // A line runs up to the start of the next one, so its trailing blank is measured too. The
        // last line has no successor and ends at the text length.
        const int end = line < s.extraLines ? s.lineStart[line + 1] : s.length;
        const int width = s.charX[end - 1] + s.charWidth[end - 1] - s.charX[start];
        EXPECT_EQ(width, DisplayTextWidth(MeasureDisplayText(dc, text.data() + start, end - start)));
    }
    ReleaseDC(control, dc);
}

TEST_F(TrelEd, ASingleLineControlScrollsToKeepTheCaretInView)
{
    HWND control = make(0, 60, 22);
    type("abcdefghijklmnopqrstuvwxyz");
    const TrelEdState& s = state(control);
    EXPECT_GT(s.scrollX, 0);
    // The member caretX is counted from the start of the unscrolled text. Adding the margin and
    // subtracting the scroll gives the place in the window, which must stay at least 4 pixels
    // inside the right edge.
    EXPECT_LE(s.margin + s.caretX - s.scrollX, s.clientWidth - 4);
    key(VK_HOME);
    EXPECT_EQ(state(control).scrollX, 0);
}

TEST_F(TrelEd, AToolWindowControlTellsTheActiveDocumentOfEscapeAndTheLostFocus)
{
    // The control finds the active document by asking the MDI client, so this client answers that
    // one question with the document and leaves other messages to the recorder. MdiClientWindow is
    // a global and must be set before the keys are sent and cleared afterwards.
    HWND document = CreateRecorder("document", WS_OVERLAPPED, 0, 0, 50, 50);
    HWND client = CreateRecorder("client", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0,
                                 [document](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                                     if (message == WM_MDIGETACTIVE)
                                         return reinterpret_cast<LRESULT>(document);
                                     return std::nullopt;
                                 });
    MdiClientWindow = client;
    HWND tool = make(0, 200, 22, TrelEdToolWindow | TrelEdBlanksAllowed);
    // The whole log since make() is read each time, so later expectations include the earlier
    // commands. The lParam tells the two events apart: 0 for Escape, 2 for the lost focus.
    auto commands = [document] {
        std::vector<std::pair<WPARAM, LPARAM>> seen;
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.window == document && m.message == WM_COMMAND)
                seen.emplace_back(m.wparam, m.lparam);
        return seen;
    };
    key(VK_ESCAPE);
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{481, 0}}));
    SetFocus(parent_);
    headless().pump();
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{481, 0}, {481, 2}}));
    EXPECT_EQ(platform::CurrentCaret().owner, nullptr) << "the caret went with the focus";
    MdiClientWindow = nullptr;
    // Without tool-window mode Escape tells nobody.
    SendMessage(tool, EM_LIMITTEXT, 0, TrelEdBlanksAllowed);
    SetFocus(tool);
    key(VK_ESCAPE);
    EXPECT_EQ(commands().size(), 2u);
}

TEST_F(TrelEd, ADisabledControlShowsGreyAndToolWindowsHaveAWiderMargin)
{
    HWND shown = make(WS_DISABLED, 200, 22, 4);
    SendMessage(shown, WM_SETTEXT, 0,
                reinterpret_cast<LPARAM>("\xE3\xEF\xEC\xEF\xF5\xF2 \xBD \xE2\xEC\xF5\xE5"));
    EXPECT_EQ(state(shown).background, GetStockObject(LTGRAY_BRUSH));
    // The first control covers 10 to 32 vertically, so a top of 40 keeps both visible in the
    // screenshot.
    HWND tool = make(0, 200, 22, 32 | 2, 40);
    SendMessage(tool, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("tool"));
    EXPECT_EQ(state(tool).margin, 3);
    EXPECT_EQ(state(tool).background, GetStockObject(LTGRAY_BRUSH));
    EXPECT_EQ(state(shown).margin, 2);
    headless().pump();
    SaveScreenshot(parent_, "fonts-treled-disabled");
}

} // namespace
