// The multiple-document interface with a frame shaped like the program's:
// documents numbered from 1500 and listed in the window menu (the rest in
// the "Select Window" box), activation heard by the old and the new
// document, tiling and cascading to their rectangles, Ctrl+F6 and Ctrl+F4,
// a maximised document's items in the frame's bar and its title in the
// frame's, and the frame's bar changed by WM_MDISETMENU. The message loop is
// the program's: MDI keys, then the accelerators, then translation and
// dispatch.
#include "platform/accelerators.h"
#include "platform/controls.h"
#include "platform/gdi_objects.h"
#include "platform/mdi.h"
#include "platform/menu_bar.h"
#include "platform/menus.h"
#include "platform/nonclient.h"
#include "platform/screen_image.h"
#include "platform/sys_colours.h"
#include "platform/system_menu.h"
#include "support/headless_test.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;

namespace {
// A document's rectangle in the MDI client.
struct Place {
    // Edges are relative to the MDI client's corner, as placed() works them out, with right and
    // bottom exclusive as in a RECT.
    LONG left, top, right, bottom;
    // EXPECT_EQ on two places needs this; it compares the four edges.
    bool operator==(const Place&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Place;
// a failed comparison then prints four numbers instead of raw bytes.
void PrintTo(const Place& r, std::ostream* out)
{
    *out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

constexpr const char* kFrameClass = "TestMdiFrame";
constexpr const char* kDocumentClass = "TestMdiDocument";
// Splits the WM_COMMAND ids: below it are the frame's own commands, from it upwards the documents
// and the "More Windows" item.
constexpr UINT kFirstDocument = 1500;

// Shared by the window procedures, which get no pointer to the fixture, and the tests. SetUp
// resets it, make_frame fills window_menu before the frame exists, and WM_CREATE fills client.
struct Record {
    // Null until the frame's WM_CREATE has made the client, so a message handled before that
    // passes null on to DefFrameProc.
    HWND client = nullptr;
    // Stays the menu given at creation. The maximise test relies on this to check that the list
    // has left the old menu after WM_MDISETMENU.
    HMENU window_menu = nullptr;
    std::vector<UINT> commands;           // WM_COMMAND ids the frame handled itself
    std::vector<std::string> activations; // "title: old -> new" per WM_MDIACTIVATE
} record;

// A null handle gives "none", so the first activation reads "none -> Alpha". The buffer starts
// empty, and a title is cut after 127 characters.
std::string title_of(HWND window)
{
    char text[128] = "";
    GetWindowText(window, text, sizeof text);
    return window ? text : "none";
}

// What is not answered with a return goes on to DefFrameProc together with the client's handle.
// That call is what activates a document chosen from the list and lays out the client.
LRESULT frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: {
            // Read while CreateWindow runs, so window_menu must be set by then and a local
            // structure is enough.
            CLIENTCREATESTRUCT ccs{record.window_menu, kFirstDocument};
            // Created with no size: no case here handles WM_SIZE, so the default frame procedure
            // stretches the client over the frame's client area.
            record.client = CreateWindow(kMdiClientClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0,
                                         0, 0, 0, window, reinterpret_cast<HMENU>(1), nullptr, &ccs);
            // Answering -1 to WM_CREATE makes the frame's own CreateWindow fail, so a missing
            // client shows up as a null frame.
            return record.client ? 0 : -1;
        }
        case WM_COMMAND:
            // The four arranging commands return without being recorded, which is why the
            // accelerator test expects an empty list for Shift+F5.
            switch (LOWORD(wparam)) {
                case 30: SendMessage(record.client, WM_MDITILE, MDITILE_HORIZONTAL, 0); return 0;
                case 34: SendMessage(record.client, WM_MDITILE, MDITILE_VERTICAL, 0); return 0;
                case 31: SendMessage(record.client, WM_MDICASCADE, 0, 0); return 0;
                case 32: SendMessage(record.client, WM_MDIICONARRANGE, 0, 0); return 0;
                default:
                    // 900 is recorded and still passed to DefFrameProc; 1500 is not below the
                    // limit, so it is passed on without a record.
                    if (LOWORD(wparam) < kFirstDocument)
                        record.commands.push_back(LOWORD(wparam));
                    break;
            }
            break;
        default: break;
    }
    return DefFrameProc(window, record.client, message, wparam, lparam);
}

LRESULT document_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The message carries the document losing activation in wparam and the one gaining it in
    // lparam, and both documents receive the same pair. It is noted first and then still handed
    // on, because the default child procedure has its own work to do on activation.
    if (message == WM_MDIACTIVATE)
        record.activations.push_back(title_of(window) + ": " + title_of(reinterpret_cast<HWND>(wparam)) +
                                     " -> " + title_of(reinterpret_cast<HWND>(lparam)));
    return DefMDIChildProc(window, message, wparam, lparam);
}

// A test calls make_frame first, because open, active, run and placed all work through
// record.client.
class MdiTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The record outlives a single test, so handles and entries left by the previous one must
        // go before new windows are made.
        record = Record{};
        // One structure serves both classes; the frame's is registered before the background is
        // set, so the document class alone gets a brush.
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_proc;
        wc.lpszClassName = kFrameClass;
        RegisterClass(&wc);
        wc.lpfnWndProc = document_proc;
        wc.lpszClassName = kDocumentClass;
        // A class background may be a system colour index plus one in place of a brush; the one
        // added keeps colour 0 apart from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClass(&wc);
    }

    // A frame with the bar the program shows when no document is active;
    // the window list goes to its first popup.
    HWND make_frame()
    {
        bar_ = LoadMenu(nullptr, MAKEINTRESOURCE(301));
        // Inserted at position 0, which moves the resource's own titles one place on;
        // GetSubMenu(bar_, 0) below depends on this having happened.
        InsertMenu(bar_, 0, MF_BYPOSITION | MF_POPUP,
                   reinterpret_cast<UINT_PTR>(LoadMenu(nullptr, MAKEINTRESOURCE(309))), "&Corpus");
        AppendMenu(bar_, MF_POPUP | MF_HELP,
                   reinterpret_cast<UINT_PTR>(LoadMenu(nullptr, MAKEINTRESOURCE(310))), "&Help");
        // Must come before CreateWindow, since WM_CREATE runs inside that call and hands this menu
        // to the client.
        record.window_menu = GetSubMenu(bar_, 0);
        // Sized so that the MDI client is 630 x 432 whatever the frame's metrics.
        RECT outer{0, 0, 630, 432};
        // Grows the wanted client area outwards by the borders, the caption and a one-line menu
        // bar. Left and top become negative, so the window's size is taken as right minus left and
        // bottom minus top.
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, TRUE);
        frame_ =
            CreateWindow(kFrameClass, "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                         outer.right - outer.left, outer.bottom - outer.top, nullptr, bar_, nullptr, nullptr);
        ShowWindow(frame_, SW_SHOW);
        // Works off what creating and showing the frame left in the queue, so the tests start from
        // a settled window.
        headless().pump();
        return frame_;
    }
    HWND open(const char* title)
    {
        // The default values leave position and size to the client. The structure can be local
        // because WM_MDICREATE is sent and has been handled when SendMessage returns; the answer
        // is the new document's handle, null on failure.
        MDICREATESTRUCT cs{kDocumentClass, title,           nullptr,
                           CW_USEDEFAULT,  CW_USEDEFAULT,   CW_USEDEFAULT,
                           CW_USEDEFAULT,  WS_CLIPCHILDREN, 0};
        return reinterpret_cast<HWND>(
            SendMessage(record.client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
    }
    HWND active() const { return reinterpret_cast<HWND>(SendMessage(record.client, WM_MDIGETACTIVE, 0, 0)); }
    // The program's loop: MDI keys, accelerators, then the rest.
    void run(HACCEL accelerators = nullptr)
    {
        // Empties the queue and returns without waiting. A message taken by one of the two
        // translators is not dispatched as well, otherwise a key such as Ctrl+F4 would both close
        // a document and reach a window as an ordinary key.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (TranslateMDISysAccel(record.client, &msg))
                continue;
            // Tests that need no accelerators pass no table and skip this step.
            if (accelerators && TranslateAccelerator(frame_, accelerators, &msg))
                continue;
            // Turns key messages into character messages, which accelerators defined by character
            // are matched against on a later round of the loop.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    void ctrl_key(int key, bool shift = false)
    {
        // The modifiers enclose the key: Ctrl down, Shift down, key, Shift up, Ctrl up. Ctrl is up
        // again before run() starts, so the combination has to be recognised from the key state
        // that belongs to the message.
        headless().key(VK_CONTROL, true);
        if (shift)
            headless().key(VK_SHIFT, true);
        headless().press_key(key);
        if (shift)
            headless().key(VK_SHIFT, false);
        headless().key(VK_CONTROL, false);
        run();
    }
    // The texts of the window menu's items from `first` on.
    std::vector<std::string> window_menu_from(int first) const
    {
        // Items are read by position because a separator has no id of its own to ask for, and the
        // chooser shares its id with the tenth document.
        std::vector<std::string> texts;
        for (int i = first; i < GetMenuItemCount(record.window_menu); ++i) {
            char text[128] = "";
            GetMenuString(record.window_menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            const UINT state = GetMenuState(record.window_menu, static_cast<UINT>(i), MF_BYPOSITION);
            // A separator becomes "-" and a check mark becomes a trailing " *", so the active
            // third document reads "&3 Gamma *".
            texts.push_back((state & MF_SEPARATOR) ? "-"
                                                   : std::string(text) + ((state & MF_CHECKED) ? " *" : ""));
        }
        return texts;
    }
    static Place placed(HWND document)
    {
        // GetWindowRect answers in screen coordinates. The corner alone is converted and the size
        // added to it: with the client at (4, 42), a document at (214, 42) to (424, 474) gives
        // {210, 0, 420, 432}.
        RECT r{};
        GetWindowRect(document, &r);
        POINT corner{r.left, r.top};
        ScreenToClient(record.client, &corner);
        return {corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top};
    }

    HWND frame_ = nullptr;
    // Keeps the first bar even after WM_MDISETMENU has put another one in the frame.
    HMENU bar_ = nullptr;
    // Also the position of the list's separator, so window_menu_from(corpus_items_) starts there.
    const int corpus_items_ = 7; // the items of menu 309
};

TEST_F(MdiTest, DocumentsAreNumberedFromTheFirstIdAndTheWindowListActivatesTheChosenOne)
{
    make_frame();
    // Declarators are initialised from left to right, so Alpha is opened first and gets the first
    // id.
    HWND alpha = open("Alpha"), beta = open("Beta"), gamma = open("Gamma");
    ASSERT_TRUE(alpha && beta && gamma);
    EXPECT_EQ(GetDlgCtrlID(alpha), 1500);
    EXPECT_EQ(GetDlgCtrlID(beta), 1501);
    EXPECT_EQ(GetDlgCtrlID(gamma), 1502);
    EXPECT_EQ(active(), gamma) << "a new document is the active one";
    // Position 7 is the separator and 8 to 10 are the documents; the mark stands on the active
    // one.
    EXPECT_THAT(window_menu_from(corpus_items_), ElementsAre("-", "&1 Alpha", "&2 Beta", "&3 Gamma *"));

    // Chosen from the list: WM_COMMAND with its id reaches the default frame
    // procedure, which activates it.
    SendMessage(frame_, WM_COMMAND, 1500, 0);
    EXPECT_EQ(active(), alpha);
    // Activation also moves the keyboard focus to the document.
    EXPECT_EQ(GetFocus(), alpha);
    EXPECT_THAT(window_menu_from(corpus_items_), ElementsAre("-", "&1 Alpha *", "&2 Beta", "&3 Gamma"));

    // The same from the keyboard: Alt+C opens the menu, "2" picks Beta.
    headless().key(VK_MENU, true);
    headless().press_key('C');
    // "2" must not come before the menu is open, or it would go to the document as an ordinary
    // key. The handler runs when the menu waits for input, lets Alt go first and then presses the
    // digit.
    headless().set_idle_handler([&] {
        headless().key(VK_MENU, false);
        headless().press_key('2');
    });
    run();
    // Without this a later wait for input would press the keys again.
    headless().set_idle_handler(nullptr);
    EXPECT_EQ(active(), beta);

    // A document that goes leaves no gap: the last one takes its id.
    SendMessage(record.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(alpha), 0);
    EXPECT_FALSE(IsWindow(alpha));
    // The ids were 1500, 1501 and 1502. Gamma moves from 1502 into the freed 1500 and Beta keeps
    // 1501, so Gamma now comes first in the list although Beta is still active.
    EXPECT_EQ(GetDlgCtrlID(gamma), 1500);
    EXPECT_EQ(GetDlgCtrlID(beta), 1501);
    EXPECT_THAT(window_menu_from(corpus_items_), ElementsAre("-", "&1 Gamma", "&2 Beta *"));
    // A new document title has to reach the existing list item without changing its number or the
    // check mark.
    SetWindowText(gamma, "Gamma II");
    EXPECT_THAT(window_menu_from(corpus_items_), ElementsAre("-", "&1 Gamma II", "&2 Beta *"));

    // The last document gone, the list and its separator go.
    SendMessage(record.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(gamma), 0);
    SendMessage(record.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(beta), 0);
    EXPECT_EQ(active(), nullptr);
    EXPECT_EQ(GetMenuItemCount(record.window_menu), corpus_items_);
}

TEST_F(MdiTest, MoreWindowsListsEveryDocumentAndActivatesTheChosenOne)
{
    make_frame();
    std::vector<HWND> documents;
    // The ids run from 1500 for D1 to 1510 for D11, so D10 has 1509, the same as the chooser.
    for (const char* title : {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11"})
        documents.push_back(open(title));
    ASSERT_EQ(documents.size(), 11u);
    const std::vector<std::string> items = window_menu_from(corpus_items_);
    // 1 + 9 + 1 = 11; that this equals the number of documents is a coincidence.
    ASSERT_EQ(items.size(), 11u) << "separator, nine documents and the chooser";
    // Index 0 is the separator, so index 9 is the ninth document.
    EXPECT_EQ(items[9], "&9 D9");
    EXPECT_EQ(items.back(), "&More Windows...");
    EXPECT_EQ(GetMenuItemID(record.window_menu, GetMenuItemCount(record.window_menu) - 1), kFirstDocument + 9)
        << "the chooser's id, which the tenth document has too";

    // The cases build on one another: the second leaves D1 active, and the third expects it to be
    // active still after Escape. In the last, End goes to D11 at index 10 and Up to D10 at index
    // 9.
    const struct {
        const char* name;
        std::vector<int> keys; // pressed in the box
        HWND expected;         // the active document afterwards
    } cases[] = {
        {"Enter takes the active one", {VK_RETURN}, documents[10]},
        {"Home then Enter takes the first", {VK_HOME, VK_RETURN}, documents[0]},
        {"a move and Escape changes nothing", {VK_DOWN, VK_ESCAPE}, documents[0]},
        {"the tenth, whose id the chooser shares", {VK_END, VK_UP, VK_RETURN}, documents[9]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> listed;
        std::string selected;
        // The answer is registered before the command is sent, because SendMessage does not return
        // until the box has closed. The lambda fills this round's locals, which live until then.
        headless().expect_modal({0, "Select Window"}, [&](HWND box) {
            HWND list = headless().find_window("ListBox");
            const auto count = SendMessage(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                char text[64] = "";
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                listed.push_back(text);
            }
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(SendMessage(list, LB_GETCURSEL, 0, 0)),
                        reinterpret_cast<LPARAM>(text));
            selected = text;
            EXPECT_EQ(GetFocus(), list);
            EXPECT_TRUE(IsChild(box, list));
            // The keys come after the reading, since Enter or Escape ends the box and the list
            // with it.
            for (int key : c.keys)
                headless().press_key(key);
        });
        // Taken before the command, because the box may change the active document.
        const HWND before = active();
        SendMessage(frame_, WM_COMMAND, kFirstDocument + 9, 0);
        EXPECT_EQ(headless().pending_modal_answers(), 0u) << "the box was shown";
        EXPECT_EQ(listed.size(), 11u);
        EXPECT_EQ(listed.front(), "D1");
        EXPECT_EQ(listed.back(), "D11");
        EXPECT_EQ(selected, title_of(before)) << "the active document is selected at first";
        EXPECT_EQ(active(), c.expected);
    }
}

TEST_F(MdiTest, ActivationIsHeardByTheOldAndTheNewDocument)
{
    make_frame();
    HWND alpha = open("Alpha");
    HWND beta = open("Beta");
    // Alpha's opening gives one entry as there is no old document. Beta's gives two with the same
    // pair, the old document hearing it before the new one.
    EXPECT_THAT(record.activations,
                ElementsAre("Alpha: none -> Alpha", "Alpha: Alpha -> Beta", "Beta: Alpha -> Beta"));
    record.activations.clear();
    SendMessage(record.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(alpha), 0);
    EXPECT_THAT(record.activations, ElementsAre("Beta: Beta -> Alpha", "Alpha: Beta -> Alpha"));
    EXPECT_TRUE(FrameShownActive(alpha));
    EXPECT_FALSE(FrameShownActive(beta));
    // The first child is the topmost one in the stacking order.
    EXPECT_EQ(GetWindow(record.client, GW_CHILD), alpha) << "the active document comes to the top";

    // A click in the other document activates it.
    record.activations.clear();
    RECT inside{};
    GetClientRect(beta, &inside); // its bottom-right corner is not under Alpha
    headless().click(beta, {inside.right - 5, inside.bottom - 5});
    run();
    EXPECT_EQ(active(), beta);
    EXPECT_THAT(record.activations, ElementsAre("Alpha: Alpha -> Beta", "Beta: Alpha -> Beta"));

    // Closing the active one activates the next.
    record.activations.clear();
    // The close goes through document_proc to the default child procedure. Both entries below can
    // still name Beta, so activation has moved on before the window is gone.
    SendMessage(beta, WM_CLOSE, 0, 0);
    EXPECT_EQ(active(), alpha);
    EXPECT_THAT(record.activations, ElementsAre("Beta: Beta -> Alpha", "Alpha: Beta -> Alpha"));
}

TEST_F(MdiTest, DocumentsTileAndCascadeToTheirRectangles)
{
    make_frame();
    RECT area{};
    GetClientRect(record.client, &area);
    // The sizes divide evenly: 630 / 3 = 210, 630 / 2 = 315, 432 / 3 = 144 and 432 / 2 = 216, so
    // no case depends on how a remainder is shared out.
    ASSERT_EQ(area.right, 630);
    ASSERT_EQ(area.bottom, 432);
    const LONG s = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); // the cascade's step
    // Places are listed from the topmost (active) document down.
    const struct {
        const char* name;
        int documents;
        UINT command; // the frame's menu command
        // Vertical tiling fills rows: three documents stand side by side, four make two rows of
        // two, and five put two in the first row and three in the second. Cascaded documents share
        // one size, 630 - 2s by 432 - 2s for three, and the topmost is moved furthest, by 2s.
        std::vector<Place> places;
    } cases[] = {
        {"three vertical", 3, 34, {{0, 0, 210, 432}, {210, 0, 420, 432}, {420, 0, 630, 432}}},
        {"three horizontal", 3, 30, {{0, 0, 630, 144}, {0, 144, 630, 288}, {0, 288, 630, 432}}},
        {"three cascaded",
         3,
         31,
         {{2 * s, 2 * s, 630, 432}, {s, s, 630 - s, 432 - s}, {0, 0, 630 - 2 * s, 432 - 2 * s}}},
        {"four vertical",
         4,
         34,
         {{0, 0, 315, 216}, {315, 0, 630, 216}, {0, 216, 315, 432}, {315, 216, 630, 432}}},
        {"five vertical",
         5,
         34,
         {{0, 0, 315, 216},
          {315, 0, 630, 216},
          {0, 216, 210, 432},
          {210, 216, 420, 432},
          {420, 216, 630, 432}}},
        {"two horizontal", 2, 30, {{0, 0, 630, 216}, {0, 216, 630, 432}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HWND> documents;
        // The temporary title lives until open() returns, which is long enough because the
        // creation message is sent and not posted.
        for (int i = 0; i < c.documents; ++i)
            documents.push_back(open(("Doc " + std::to_string(i)).c_str()));
        SendMessage(frame_, WM_COMMAND, c.command, 0);
        // The last opened is the topmost.
        for (int i = 0; i < c.documents; ++i)
            EXPECT_EQ(placed(documents[static_cast<std::size_t>(c.documents - 1 - i)]),
                      c.places[static_cast<std::size_t>(i)])
                << "place " << i;
        // The next case must tile its own documents and no leftovers.
        for (HWND d : documents)
            SendMessage(record.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(d), 0);
    }

    // A minimised document keeps the bottom row; the others tile above it.
    HWND a = open("A"), b = open("B"), c = open("C");
    ShowWindow(a, SW_MINIMIZE);
    const int icon_height = GetSystemMetrics(SM_CYMIN);
    // The place stands in parentheses because the commas inside its braces would otherwise split
    // the macro's arguments.
    EXPECT_EQ(placed(a), (Place{0, 432 - icon_height, GetSystemMetrics(SM_CXMIN), 432}));
    SendMessage(frame_, WM_COMMAND, 34, 0);
    // Two documents remain, so they share the width as 315 and 315, and the row of icons is taken
    // off the height.
    EXPECT_EQ(placed(c), (Place{0, 0, 315, 432 - icon_height}));
    EXPECT_EQ(placed(b), (Place{315, 0, 630, 432 - icon_height}));
    // Arrange Icons lines the minimised ones up from the left.
    ShowWindow(b, SW_MINIMIZE);
    // Moves the icon out of the bottom row, so that arranging has something to put right.
    MoveWindow(a, 200, 100, GetSystemMetrics(SM_CXMIN), icon_height, TRUE);
    SendMessage(frame_, WM_COMMAND, 32, 0);
    EXPECT_EQ(placed(a), (Place{0, 432 - icon_height, GetSystemMetrics(SM_CXMIN), 432}));
    // B's icon starts where A's ends, one icon width from the left.
    EXPECT_EQ(placed(b).left, GetSystemMetrics(SM_CXMIN));
}

TEST_F(MdiTest, CtrlF6CyclesTheActiveDocumentAndCtrlF4ClosesIt)
{
    make_frame();
    HWND a = open("A"), b = open("B"), c = open("C");
    std::vector<HWND> seen{active()};
    // The expected order is that of a stack whose top goes to the bottom at each step: c b a, b a
    // c, a c b and again c b a. Merely raising the second document would swap c and b for ever and
    // not reach a.
    for (int i = 0; i < 3; ++i) {
        ctrl_key(VK_F6);
        seen.push_back(active());
    }
    EXPECT_THAT(seen, ElementsAre(c, b, a, c)) << "every document in turn, then round again";
    EXPECT_EQ(GetFocus(), c);
    // From the stack c b a, going back brings the bottom one, a, to the top.
    ctrl_key(VK_F6, true); // Ctrl+Shift+F6 goes back
    EXPECT_EQ(active(), a);
    ctrl_key(VK_F4);
    EXPECT_FALSE(IsWindow(a));
    // Which document follows is left open; there just has to be one.
    EXPECT_NE(active(), nullptr);
    (void)b;
}

TEST_F(MdiTest, MaximisedDocumentPutsItsSystemMenuAndButtonsInTheFrameBar)
{
    make_frame();
    HWND alpha = open("Alpha"), beta = open("Beta");
    // Counted before maximising, as the later checks are relative to the bar's plain number of
    // titles.
    const int titles = GetMenuItemCount(bar_);
    SendMessage(record.client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(beta), 0);
    // WM_MDIGETACTIVE fills this through lparam while it returns the document.
    BOOL maximised = FALSE;
    EXPECT_EQ(reinterpret_cast<HWND>(
                  SendMessage(record.client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised))),
              beta);
    EXPECT_TRUE(maximised);
    // Its client area covers the MDI client's; its frame lies outside.
    RECT inside{}, area{};
    GetClientRect(beta, &inside);
    GetClientRect(record.client, &area);
    EXPECT_EQ(inside.right, area.right);
    EXPECT_EQ(inside.bottom, area.bottom);
    // Client corners are compared on the screen, since each window counts its own client area from
    // (0, 0).
    POINT origin{0, 0};
    ClientToScreen(beta, &origin);
    POINT client_origin{0, 0};
    ClientToScreen(record.client, &client_origin);
    EXPECT_EQ(origin.x, client_origin.x);
    EXPECT_EQ(origin.y, client_origin.y);

    // The bar: the document's system menu first, every other title one on,
    // its three buttons last; the frame's title names it.
    ASSERT_EQ(GetMenuItemCount(bar_), titles + 4);
    // The bar has to hold the document's own system menu, the same handle, not a copy.
    EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(beta, FALSE));
    char text[64] = "";
    GetMenuString(bar_, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Corpus");
    // Position 0 is the system menu and the old titles now take 1 to titles. With three titles the
    // buttons are therefore at 4, 5 and 6.
    EXPECT_EQ(GetMenuItemID(bar_, titles + 1), SC_MINIMIZE);
    EXPECT_EQ(GetMenuItemID(bar_, titles + 2), SC_RESTORE);
    EXPECT_EQ(GetMenuItemID(bar_, titles + 3), SC_CLOSE);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar_, 0)), 9) << "Restore ... Close, Next";
    char title[128] = "";
    GetWindowText(frame_, title, sizeof title);
    EXPECT_STREQ(title, "Frame - [Beta]");
    // The buttons stand at the right end of the bar.
    const std::vector<RECT> places = LayoutMenuBar(frame_);
    EXPECT_EQ(places.back().right, LayoutFrame(frame_).menu_bar.right);

    // Another document activated takes the maximised state.
    SendMessage(record.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(alpha), 0);
    EXPECT_TRUE(IsZoomed(alpha));
    EXPECT_FALSE(IsZoomed(beta));
    EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(alpha, FALSE));
    // Alpha's items replace Beta's; adding them without taking Beta's out would give titles + 8.
    EXPECT_EQ(GetMenuItemCount(bar_), titles + 4);
    // The frame's own title changes under the document's.
    SetWindowText(frame_, "VORLAN III");
    // The frame keeps its own title apart from the document's and joins the two again when either
    // changes.
    GetWindowText(frame_, title, sizeof title);
    EXPECT_STREQ(title, "VORLAN III - [Alpha]");
    // A new document comes maximised.
    HWND gamma = open("Gamma");
    EXPECT_TRUE(IsZoomed(gamma));
    EXPECT_FALSE(IsZoomed(alpha));

    // The frame's bar changes: the items move with it, the list goes to the
    // new window menu.
    HMENU other = CreateMenu();
    HMENU window_popup = CreatePopupMenu();
    AppendMenu(window_popup, MF_STRING, 33, "Close &All");
    AppendMenu(other, MF_POPUP, reinterpret_cast<UINT_PTR>(window_popup), "&Window");
    // The first handle is the frame's new bar, the second the popup that receives the window list;
    // the answer is the bar that was replaced.
    EXPECT_EQ(
        reinterpret_cast<HMENU>(SendMessage(record.client, WM_MDISETMENU, reinterpret_cast<WPARAM>(other),
                                            reinterpret_cast<LPARAM>(window_popup))),
        bar_);
    EXPECT_EQ(GetMenu(frame_), other);
    EXPECT_EQ(GetMenuItemCount(bar_), titles) << "the old bar is as it was";
    EXPECT_EQ(GetMenuItemCount(record.window_menu), corpus_items_);
    EXPECT_EQ(GetMenuItemCount(other), 1 + 4);
    // "Close &All", the separator and three documents make five.
    EXPECT_EQ(GetMenuItemCount(window_popup), 1 + 1 + 3);

    // The restore button in the bar sends the document its command.
    headless().mouse_move({0, 0});
    // Laid out again because the frame now has a different bar.
    const std::vector<RECT> now = LayoutMenuBar(frame_);
    // The close button is last and restore stands before it: of five places, index 3.
    RECT restore = MenuBarItemRectOnScreen(frame_, static_cast<int>(now.size()) - 2);
    const POINT at{(restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2};
    headless().mouse_button(MouseButton::Left, true, at);
    headless().mouse_button(MouseButton::Left, false, at);
    run();
    EXPECT_FALSE(IsZoomed(gamma));
    // The four added items have gone and "&Window" is left.
    EXPECT_EQ(GetMenuItemCount(other), 1);
    GetWindowText(frame_, title, sizeof title);
    EXPECT_STREQ(title, "VORLAN III");
}

TEST_F(MdiTest, ProgramAcceleratorsSendTheirCommandsToTheFrame)
{
    make_frame();
    open("A");
    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(4));
    ASSERT_NE(table, nullptr);
    // With no destination the call copies nothing and answers with the number of entries.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 59);
    const struct {
        const char* name;
        std::vector<int> modifiers;
        // A virtual key. An entry given by character is matched after translation: Ctrl turns 'Z',
        // 90, into 90 - 64 = 26, and 'I', 73, into 9, which is also what Tab produces.
        int key;
        // Empty when no command was sent, or when the frame carried it out itself.
        std::vector<UINT> expected;
    } cases[] = {
        {"F5", {}, VK_F5, {797}},
        {"Ctrl+Z is the character 26", {VK_CONTROL}, 'Z', {600}},
        {"Alt+Backspace", {VK_MENU}, VK_BACK, {600}},
        {"Ctrl+Alt+V", {VK_CONTROL, VK_MENU}, 'V', {586}},
        {"Shift+Tab", {VK_SHIFT}, VK_TAB, {791}},
        {"Tab gives Ctrl+I's character 9", {}, VK_TAB, {752}},
        {"Ctrl+4", {VK_CONTROL}, '4', {719}},
        {"Ctrl+Shift+F8", {VK_CONTROL, VK_SHIFT}, VK_F8, {768}},
        {"Shift+F5 cascades", {VK_SHIFT}, VK_F5, {}}, // handled by the frame: no record
        {"F1 asks for help", {}, VK_F1, {900}},
        {"Ctrl+F1", {VK_CONTROL}, VK_F1, {902}},
        {"a plain letter is no accelerator", {}, 'A', {}},
        {"Ctrl+A is none either", {VK_CONTROL}, 'A', {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        record.commands.clear();
        for (int m : c.modifiers)
            headless().key(m, true);
        headless().press_key(c.key);
        // Runs while the modifiers are still held; they are released in reverse order afterwards,
        // and the second run takes those messages out before the next case.
        run(table);
        for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it)
            headless().key(*it, false);
        run(table);
        EXPECT_EQ(record.commands, c.expected);
    }
    // The frame's own command arrived: Shift+F5 cascaded the document.
    EXPECT_EQ(placed(active()).left, 0);

    // A command whose menu item is greyed is not sent, and its key is used up.
    std::vector<UINT> prepared;
    // The search by command goes down into the popups, so the item is found from the bar.
    EnableMenuItem(bar_, 900, MF_BYCOMMAND | MF_GRAYED);
    record.commands.clear();
    headless().press_key(VK_F1);
    run(table);
    EXPECT_TRUE(record.commands.empty());
    EnableMenuItem(bar_, 900, MF_BYCOMMAND | MF_ENABLED);
    headless().press_key(VK_F1);
    run(table);
    // One entry and not two: the press made while the item was grey is dropped, not kept for
    // later.
    EXPECT_THAT(record.commands, ElementsAre(900u));
}

} // namespace
