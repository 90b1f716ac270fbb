// The menu bar in a frame and the menu loop: a bar assembled as the program
// assembles its bars shows its titles in order with Help at the right end;
// keys (Alt, F10, Alt plus a letter, letters, arrows, Enter, Escape) and the
// mouse open popups and choose items, which arrive as WM_COMMAND (window
// menu items as WM_SYSCOMMAND); greyed items send nothing; checked items
// show their marks; WM_INITMENUPOPUP comes before a popup shows; context
// menus through TrackPopupMenu.
#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/menu_bar.h"
#include "platform/menu_loop.h"
#include "platform/menu_popup.h"
#include "platform/menus.h"
#include "platform/nonclient.h"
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
using ::testing::IsEmpty;

namespace {
// The program's bars: the resource, with menu 309 first as "&Corpus" and
// menu 310 last as "&Help", flagged to stand at the right end.
HMENU assembled_bar(int resource)
{
    // For resource 301 the result is Corpus at 0, Query at 1 and Help at 2, the positions the
    // tests below use. Once set on a frame the bar belongs to it and goes with it.
    HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(resource));
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP,
               reinterpret_cast<UINT_PTR>(LoadMenu(nullptr, MAKEINTRESOURCE(309))), "&Corpus");
    AppendMenu(bar, MF_POPUP | MF_HELP, reinterpret_cast<UINT_PTR>(LoadMenu(nullptr, MAKEINTRESOURCE(310))),
               "&Help");
    return bar;
}

// The message is kept beside the id, since a menu item and a window-menu item may carry the same
// number.
struct Command {
    UINT message;
    UINT id;
    bool operator==(const Command& other) const { return message == other.message && id == other.id; }
};

void PrintTo(const Command& c, std::ostream* out)
{
    *out << (c.message == WM_COMMAND ? "WM_COMMAND " : "WM_SYSCOMMAND ") << c.id;
}

class MenuBarTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        RegisterRecorderClasses();
    }
    // The bar may be null, as in the context menu test. Clearing the log comes last, after the
    // pump, so that messages from creation do not count among a test's own.
    HWND make_frame(HMENU bar, RecorderHandler handler = {})
    {
        HWND frame = CreateRecorder("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 600, 400, nullptr, 0,
                                    std::move(handler));
        SetMenu(frame, bar);
        headless().pump();
        MessageLog::instance().clear();
        return frame;
    }
    // The commands the window received, menu items and window-menu items.
    static std::vector<Command> commands(HWND window)
    {
        // WM_SYSCOMMAND also announces that a menu is being entered by key or mouse; those two are
        // left out because nothing was chosen. The low four bits of a system command are used by
        // the system itself, hence the mask before comparing and storing.
        std::vector<Command> out;
        for (const LoggedMessage& e : MessageLog::instance().entries())
            if (e.window == window && (e.message == WM_COMMAND || e.message == WM_SYSCOMMAND) &&
                !(e.message == WM_SYSCOMMAND &&
                  ((e.wparam & 0xFFF0) == SC_KEYMENU || (e.wparam & 0xFFF0) == SC_MOUSEMENU)))
                out.push_back({e.message, static_cast<UINT>(e.message == WM_COMMAND ? LOWORD(e.wparam)
                                                                                    : e.wparam & 0xFFF0)});
        return out;
    }
    static POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Runs steps one at a time whenever the menu loop waits for input.
    void script(std::vector<std::function<void()>> steps)
    {
        // The handler refers to this counter, so it has to be removed again before the function
        // returns.
        std::size_t next = 0;
        headless().set_idle_handler([&, steps] {
            // A step is given at one wait, and the next one waits until the loop has worked off
            // that step's input. Waits after the last step add nothing.
            if (next < steps.size())
                steps[next++]();
        });
        // Returns once the menu has ended, so the last step must choose something or dismiss the
        // menu.
        headless().pump();
        headless().set_idle_handler(nullptr);
        EXPECT_EQ(next, steps.size()) << "the menu ended before every step ran";
    }
};

TEST_F(MenuBarTest, AssembledBarShowsItsTitlesInOrderWithHelpAtTheRightEnd)
{
    HWND frame = make_frame(assembled_bar(301));
    const std::vector<RECT> titles = LayoutMenuBar(frame);
    ASSERT_EQ(titles.size(), 3u);
    const RECT bar = LayoutFrame(frame).menu_bar;
    EXPECT_EQ(titles[0].left, bar.left);
    EXPECT_EQ(titles[1].left, titles[0].right) << "&Query follows &Corpus";
    EXPECT_EQ(titles[2].right, bar.right) << "&Help stands at the right end";
    // A wide gap shows that Help was pushed to the right and does not simply follow Query.
    EXPECT_GT(titles[2].left, titles[1].right + 200);

    // Each title's text is drawn inside its own place, nothing in the gap.
    const PixelBuffer picture = ComposeScreenImage(frame);
    const Pixel ink = pixel_of(GetSysColor(COLOR_MENUTEXT));
    // Counts pixels of exactly the menu text colour in the columns from left up to but not
    // including right. The picture and the bar's layout share the frame's own coordinates, so the
    // frame's place at (20, 20) does not enter.
    auto inked = [&](int left, int right) {
        int count = 0;
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = left; x < right; ++x)
                count += picture.at(x, y) == ink;
        return count;
    };
    for (const RECT& t : titles)
        EXPECT_GT(inked(t.left, t.right), 10);
    EXPECT_EQ(inked(titles[1].right, titles[2].left), 0);

    // A bar of seven titles keeps them in order, Help still last and right.
    HMENU seven = CreateMenu();
    // Empty popups are enough, as the titles are laid out and not opened.
    for (const char* title : {"&Corpus", "&Query", "&File", "&Edit", "&View", "&Window"})
        AppendMenu(seven, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), title);
    AppendMenu(seven, MF_POPUP | MF_HELP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Help");
    SetMenu(frame, seven);
    const std::vector<RECT> many = LayoutMenuBar(frame);
    ASSERT_EQ(many.size(), 7u);
    // Stops at the sixth title; the seventh is Help, which stands apart from its neighbour.
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(many[i].left, many[i - 1].right);
    EXPECT_EQ(many[6].right, bar.right);
}

TEST_F(MenuBarTest, KeysOpenPopupsAndChooseItems)
{
    // Starts at 1000, above the virtual key codes, so these openers can share a list with ordinary
    // keys.
    enum Key : int { AltAlone = 1000, AltQ, AltC, AltH, AltZ, AltSpace };
    const struct {
        const char* name;
        // The first entry opens the menu and the others are given once it waits. Left and Right go
        // round a ring of window menu, Corpus, Query and Help, so two Lefts from Corpus pass the
        // window menu and reach Help.
        std::vector<int> keys;
        // Empty when nothing may be sent. Example: after Alt+Q, Escape closes the popup and leaves
        // Query selected, Right goes to Help, Down opens it and Enter sends its first item, 900.
        std::vector<Command> expected;
    } cases[] = {
        {"Alt+Q, Enter chooses the first item", {AltQ, VK_RETURN}, {{WM_COMMAND, 549}}},
        {"Down moves to the next item", {AltQ, VK_DOWN, VK_RETURN}, {{WM_COMMAND, 550}}},
        {"Up from the first wraps to the last", {AltQ, VK_UP, VK_RETURN}, {{WM_COMMAND, 583}}},
        {"a letter chooses its item", {AltQ, 'M'}, {{WM_COMMAND, 554}}},
        {"Alt+C opens the first title", {AltC, 'X'}, {{WM_COMMAND, 529}}},
        {"Alt alone selects the first title",
         {AltAlone, VK_RIGHT, VK_RETURN, VK_RETURN},
         {{WM_COMMAND, 549}}},
        {"F10 alone selects the first title", {VK_F10, VK_DOWN, VK_RETURN}, {{WM_COMMAND, 541}}},
        {"Left opens the title before", {AltQ, VK_LEFT, VK_RETURN}, {{WM_COMMAND, 541}}},
        {"Right opens the title after", {AltQ, VK_RIGHT, VK_RETURN}, {{WM_COMMAND, 900}}},
        {"a submenu's letter opens it", {AltH, 'G', VK_RETURN}, {{WM_COMMAND, 914}}},
        {"a shared letter moves, Right opens", {AltH, 'Q', VK_RIGHT, VK_RETURN}, {{WM_COMMAND, 906}}},
        {"a shared letter pressed twice", {AltH, 'Q', 'Q', VK_RETURN}, {{WM_COMMAND, 911}}},
        {"Escape closes the submenu first", {AltH, 'G', VK_ESCAPE, VK_UP, VK_RETURN}, {{WM_COMMAND, 912}}},
        {"Escape twice leaves the menu", {AltQ, VK_ESCAPE, VK_ESCAPE}, {}},
        {"Escape keeps the title selected",
         {AltQ, VK_ESCAPE, VK_RIGHT, VK_DOWN, VK_RETURN},
         {{WM_COMMAND, 900}}},
        {"Alt leaves the menu", {AltQ, VK_MENU}, {}},
        {"a letter no title has opens nothing", {AltZ}, {}},
        {"Alt+Space opens the window menu", {AltSpace, 'N'}, {{WM_SYSCOMMAND, SC_MINIMIZE}}},
        {"Left from the first title opens the window menu",
         {AltC, VK_LEFT, 'N'},
         {{WM_SYSCOMMAND, SC_MINIMIZE}}},
        {"Right from the window menu opens the first title",
         {AltC, VK_LEFT, VK_RIGHT, 'X'},
         {{WM_COMMAND, 529}}},
        {"Left from the window menu opens the last title",
         {AltC, VK_LEFT, VK_LEFT, VK_RETURN},
         {{WM_COMMAND, 900}}},
        {"Alt alone, Left selects the window menu, Down opens it",
         {AltAlone, VK_LEFT, VK_DOWN, 'N'},
         {{WM_SYSCOMMAND, SC_MINIMIZE}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame and bar for each case, so no selection or item state is carried over.
        HWND frame = make_frame(assembled_bar(301));
        // The first key opens the menu (Alt held down while the letter is
        // taken); the others come when the menu waits for them.
        const int opener = c.keys.front();
        // Zero means that no letter goes with Alt: either Alt alone or a plain key such as F10.
        const int letter = opener == AltQ       ? 'Q'
                           : opener == AltC     ? 'C'
                           : opener == AltH     ? 'H'
                           : opener == AltZ     ? 'Z'
                           : opener == AltSpace ? VK_SPACE
                                                : 0;
        if (letter) {
            headless().key(VK_MENU, true);
            headless().press_key(letter);
        } else if (opener == AltAlone) {
            // Pressed and released with nothing in between, which selects the bar without opening
            // a popup.
            headless().key(VK_MENU, true);
            headless().key(VK_MENU, false);
        } else {
            headless().press_key(opener);
        }
        // The loop can wait several times, but the remaining keys must be given once.
        bool rest_given = false;
        headless().set_idle_handler([&] {
            if (rest_given)
                return;
            rest_given = true;
            // Alt is let go first, otherwise the following keys would arrive as Alt combinations.
            if (letter)
                headless().key(VK_MENU, false);
            for (std::size_t i = 1; i < c.keys.size(); ++i) {
                // Alt counts as a stroke of its own here, so it needs both a press and a release.
                if (c.keys[i] == VK_MENU) {
                    headless().key(VK_MENU, true);
                    headless().key(VK_MENU, false);
                } else {
                    headless().press_key(c.keys[i]);
                }
            }
        });
        headless().pump();
        headless().set_idle_handler(nullptr);
        // If no menu opened, as with Alt+Z, the handler may not have run, and Alt would stay down
        // into the next case.
        if (!rest_given && letter) {
            headless().key(VK_MENU, false);
            headless().pump();
        }
        EXPECT_EQ(commands(frame), c.expected);
        // Whatever the keys were, the loop must have ended and its popup gone before the frame is
        // destroyed.
        EXPECT_FALSE(InMenuLoop());
        EXPECT_EQ(ShownMenuPopup(), nullptr);
        DestroyWindow(frame);
    }
}

TEST_F(MenuBarTest, PopupIsPreparedBeforeItShowsGreyedItemsSendNothingCheckedItemsShowMarks)
{
    HMENU bar = assembled_bar(301);
    HMENU query = GetSubMenu(bar, 1);
    std::vector<std::string> init;
    // The handler notes and changes things but returns no result of its own, which leaves the
    // message to its usual handling.
    HWND frame = make_frame(bar, [&](HWND, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
        if (m == WM_INITMENU)
            init.push_back("menu");
        if (m == WM_INITMENUPOPUP) {
            // The low word is the popup's position in the bar, so Query gives "popup 1"; a high
            // word that is not zero marks the window menu.
            init.push_back("popup " + std::to_string(LOWORD(lp)) + (HIWORD(lp) ? " system" : ""));
            EXPECT_EQ(reinterpret_cast<HMENU>(wp), query);
            EXPECT_EQ(ShownMenuPopup(), nullptr) << "not shown yet";
            // Changing the items at this moment is the point of the message: the popup drawn
            // afterwards has to show 549 checked and 550 grey.
            CheckMenuItem(query, 549, MF_CHECKED);
            EnableMenuItem(query, 550, MF_GRAYED);
        }
        return std::nullopt;
    });
    headless().key(VK_MENU, true);
    headless().press_key('Q');
    std::vector<int> mark_ink;
    // Two steps, because the popup can be examined only after the loop has handled Down and Enter
    // from the first.
    script({[&] {
                headless().key(VK_MENU, false);
                headless().press_key(VK_DOWN);   // onto the greyed item
                headless().press_key(VK_RETURN); // nothing
            },
            [&] {
                // The popup is open: look at the check-mark column of each item.
                HWND popup = ShownMenuPopup();
                ASSERT_NE(popup, nullptr);
                EXPECT_EQ(MenuOfPopupWindow(popup), query);
                // Index 1 is item 550; Enter on it neither sent a command nor closed the popup.
                EXPECT_EQ(ShownMenuItem(), 1) << "the greyed item stays highlighted";
                const PixelBuffer picture = ComposeScreenImage(popup);
                const PopupMenuLayout layout = LayoutPopupMenu(query);
                const Pixel ink = pixel_of(GetSysColor(COLOR_MENUTEXT));
                // Item 0 is checked and item 2 is not; the grey one between them is passed over.
                for (int item : {0, 2}) {
                    const RECT& row = layout.items[static_cast<std::size_t>(item)];
                    int count = 0;
                    // Looks at the leftmost 16 pixels of the row, ahead of the item's text, so
                    // letters are not counted as a mark.
                    for (int y = row.top; y < row.bottom; ++y)
                        for (int x = row.left; x < row.left + 16; ++x)
                            count += picture.at(x, y) == ink;
                    mark_ink.push_back(count);
                }
                // The first Escape closes the popup and the second leaves the bar; without both
                // the script would not come to its end.
                headless().press_key(VK_ESCAPE);
                headless().press_key(VK_ESCAPE);
            }});
    // One entry of each kind: the grey item did not cause the popup to be prepared again.
    EXPECT_THAT(init, ElementsAre("menu", "popup 1"));
    EXPECT_THAT(commands(frame), IsEmpty()) << "a greyed item sends nothing";
    ASSERT_EQ(mark_ink.size(), 2u);
    EXPECT_GT(mark_ink[0], 6) << "the checked item shows its mark";
    EXPECT_EQ(mark_ink[1], 0) << "an unchecked item shows none";
}

TEST_F(MenuBarTest, MouseOpensTitlesFollowsThemAndReleaseOnAnItemChoosesIt)
{
    HMENU bar = assembled_bar(301);
    HWND frame = make_frame(bar);
    // Item 552 stands at position 3 of the Query popup, where the second step clicks.
    EnableMenuItem(bar, 552, MF_BYCOMMAND | MF_GRAYED);
    // Mouse input takes screen points, so the titles' rectangles are asked for in screen
    // coordinates.
    const POINT corpus = centre(MenuBarItemRectOnScreen(frame, 0));
    const POINT query = centre(MenuBarItemRectOnScreen(frame, 1));
    headless().mouse_move(corpus);
    headless().mouse_button(MouseButton::Left, true, corpus);
    headless().mouse_button(MouseButton::Left, false, corpus); // the popup stays open
    script({
        [&] {
            EXPECT_EQ(MenuOfPopupWindow(ShownMenuPopup()), GetSubMenu(bar, 0));
            headless().mouse_move(query); // moving along the bar switches popups
        },
        [&] {
            HWND popup = ShownMenuPopup();
            ASSERT_EQ(MenuOfPopupWindow(popup), GetSubMenu(bar, 1));
            int selected = -1;
            bool open = false;
            // The selection has to follow the popup: moving the mouse alone selected title 1 and
            // kept the menu open.
            EXPECT_TRUE(MenuBarSelection(frame, &selected, &open));
            EXPECT_EQ(selected, 1);
            EXPECT_TRUE(open);
            const POINT greyed = centre(PopupItemRectOnScreen(popup, 3));
            headless().mouse_move(greyed);
            headless().mouse_button(MouseButton::Left, true, greyed);
            headless().mouse_button(MouseButton::Left, false, greyed); // greyed: nothing
        },
        [&] {
            // Finding the popup again shows that the click on the grey item left it open. Position
            // 4 is item 554.
            const POINT markup = centre(PopupItemRectOnScreen(ShownMenuPopup(), 4));
            headless().mouse_move(markup);
            headless().mouse_button(MouseButton::Left, true, markup);
            headless().mouse_button(MouseButton::Left, false, markup);
        },
    });
    EXPECT_THAT(commands(frame), ElementsAre(Command{WM_COMMAND, 554}));

    // A press outside the menu dismisses it and chooses nothing.
    MessageLog::instance().clear();
    // Opens Query again with a click, now from a state in which no menu is shown.
    headless().mouse_button(MouseButton::Left, true, query);
    headless().mouse_button(MouseButton::Left, false, query);
    script({[&] {
        // Well to the right of the title and far below the bar, so the press meets neither a title
        // nor an item.
        const POINT outside = {query.x + 200, query.y + 250};
        headless().mouse_button(MouseButton::Left, true, outside);
        headless().mouse_button(MouseButton::Left, false, outside);
    }});
    EXPECT_THAT(commands(frame), IsEmpty());
    EXPECT_EQ(ShownMenuPopup(), nullptr);
}

TEST_F(MenuBarTest, ContextMenusReturnOrPostTheCommandAndAlignToThePoint)
{
    HWND owner = make_frame(nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 201, "&Function");
    AppendMenu(popup, MF_STRING | MF_GRAYED, 202, "&Category");
    HMENU features = CreatePopupMenu();
    AppendMenu(features, MF_STRING, 321, "&Number");
    AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(features), "F&eatures");

    // With TPM_RETURNCMD the id comes back and nothing is posted.
    headless().press_key(VK_DOWN);
    // The keys are given beforehand because TrackPopupMenu does not return until the menu ends.
    // Down selects the first item and Enter takes it.
    headless().press_key(VK_RETURN);
    // With this flag the result is the chosen id, not just success.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 300, 200, 0, owner, nullptr), 201);
    // A command posted by mistake would still be in the queue; the pump brings it into the log
    // before the check.
    headless().pump();
    EXPECT_THAT(commands(owner), IsEmpty());

    // Without it the command is posted; submenus open with Right.
    headless().press_key('E');
    // "E" opens the submenu with its first item selected, so Enter sends 321.
    headless().press_key(VK_RETURN);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 300, 200, 0, owner, nullptr));
    // The command is posted, so it reaches the owner and the log only when the queue is pumped.
    headless().pump();
    EXPECT_THAT(commands(owner), ElementsAre(Command{WM_COMMAND, 321}));

    // Right alignment puts the popup's right edge at the point; Escape
    // dismisses it and the answer is 0.
    RECT shown{};
    // The lambda keeps the counter and the handler that refers to it together, and removes the
    // handler before the counter goes.
    const BOOL answer = [&] {
        std::size_t step = 0;
        headless().set_idle_handler([&] {
            // At the first wait the popup is already placed, so its rectangle can be read before
            // Escape closes it.
            if (step++ == 0) {
                GetWindowRect(ShownMenuPopup(), &shown);
                headless().press_key(VK_ESCAPE);
            }
        });
        const BOOL result = TrackPopupMenu(popup, TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, 400, 150,
                                           0, owner, nullptr);
        headless().set_idle_handler(nullptr);
        return result;
    }();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(shown.right, 400);
    EXPECT_EQ(shown.top, 150);

    // The right button chooses with TPM_RIGHTBUTTON.
    std::size_t step = 0;
    headless().set_idle_handler([&] {
        if (step++ == 0) {
            const POINT item = centre(PopupItemRectOnScreen(ShownMenuPopup(), 0));
            headless().mouse_move(item);
            // A release without a press is enough, as after the right click that brought up a
            // context menu.
            headless().mouse_button(MouseButton::Right, false, item);
        }
    });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, 300, 200, 0, owner, nullptr), 201);
    // The handler refers to the local counter, so it is removed before the test returns.
    headless().set_idle_handler(nullptr);
}

} // namespace
