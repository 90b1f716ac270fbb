// The frame on the sample corpus, started headless as the program starts
// it: its menu bars, the relays to its documents by kind, closing (with a
// search running, with a document that refuses), the commands that open
// windows through the windows' services, the help and its links, the
// sentence sets, and a shut-down that leaves no drawing object behind.
#include "shell_program.h"

#include "core/services.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/sentence_position.h"
#include "corpus/sentence_sets.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_cache.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "platform/desktop_open.h"
#include "platform/gdi.h"
#include "platform/menu_bar.h"
#include "platform/menu_popup.h"
#include "platform/menus.h"
#include "platform/screen_image.h"
#include "platform/window_kernel.h"
#include "query/cquery.h"
#include "query/search_job.h"
#include "shell/draw_resources.h"
#include "shell/frame_window.h"
#include "shell/menu_bars.h"
#include "shell/services.h"
#include "shell/toolbar_windows.h"
#include "shell/window_classes.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The fixture has the same name as the program's global window handle. Inside the tests plain
// FrameWindow therefore names this class, and the handle has to be written ::FrameWindow.
class FrameWindow : public ShellProgram {
protected:
    void SetUp() override
    {
        ShellProgram::SetUp();
#ifndef VORLAN_SAMPLE_CORPUS
        // GTEST_SKIP returns from SetUp and keeps the test body from running. A build without
        // VORLAN_SAMPLE_CORPUS thus reports every test of this fixture as skipped rather than
        // failed.
        GTEST_SKIP() << "the sample corpus is not built";
#endif
    }

    // The documents of the client.
    static std::vector<HWND> Documents()
    {
        // The list starts at its full capacity of 64 because CollectDocuments fills a plain array
        // and reports its count through n. It is cut to that count afterwards, so callers can take
        // size() and empty() as the number of open documents.
        std::vector<HWND> list(64);
        int n = 0;
        CollectDocuments(list.data(), static_cast<int>(list.size()), &n);
        list.resize(static_cast<std::size_t>(n));
        return list;
    }

    // The messages of a number each document received, by document.
    static std::vector<HWND> Receivers(UINT message)
    {
        // Documents are listed in the order they first received the message. One that received it
        // twice appears once, so the size counts documents and not deliveries; a test that cares
        // about double deliveries has to walk DocumentMessages() itself.
        std::vector<HWND> list;
        for (const DocumentMessage& m : DocumentMessages())
            if (m.message == message && std::find(list.begin(), list.end(), m.window) == list.end())
                list.push_back(m.window);
        return list;
    }

    static std::string PopupText(HMENU bar, int index)
    {
        // The buffer starts zeroed, so an index with no item gives an empty string and a failed
        // comparison instead of stray characters. Titles are read up to 63 characters.
        char text[64] = {};
        GetMenuString(bar, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        return text;
    }
};

// ---- a map window double: records itself as its kind's window ----
int g_map_creations = 0;
// Window procedure given to the shell in place of the map window's own. It reads NextMapKind both
// at creation and when asked for its kind, so the kind it answers follows that variable at the
// moment of asking.
LRESULT map_double(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        ++g_map_creations;
        // The double has to enter itself here, because the map test looks for the opened window in
        // MapWindows by its kind. WM_CREATE arrives while the window is still being made, so the
        // slot is filled before the creating call returns.
        MapWindows[NextMapKind] = window;
    }
    // Clears the slot that holds this window, whichever it is, so that MapWindows keeps no handle
    // to a destroyed window.
    if (message == WM_DESTROY)
        for (HWND& w : MapWindows)
            if (w == window)
                w = nullptr;
    if (message == KindQueryMessage)
        return MapWindowKindBase + NextMapKind;
    // WM_CREATE and WM_DESTROY fall through to here as well. A child of an MDI client needs
    // DefMDIChildProc for its activation, maximising and menu handling.
    return DefMDIChildProc(window, message, wparam, lparam);
}

// ---- query window services: the query windows opened and the makers' texts ----
std::vector<std::string> g_opened_labels;
// The doubles are free functions and leave what they saw in globals, which outlive a test. A test
// that reads these lists clears them first.
std::vector<std::string> g_maker_texts;
// Takes over the query as a real query window would: the label is copied before the query is
// deleted, and a missing query or label is recorded as an empty string. The null result means that
// no window was opened.
HWND open_query_double(CQUERY* query, int)
{
    g_opened_labels.push_back(query && query->label ? query->label : "");
    CQUERY::Delete(query);
    return nullptr;
}
CQUERY* nodal_double(HWND, int inexact, const char* text, int, int ask)
{
    g_maker_texts.push_back(std::string(text ? text : "<none>") + (inexact ? "|inexact" : "") +
                            (ask ? "|ask" : ""));
    return CQUERY::ConstructLeaf(QueryMarkup, "made", nullptr, 0);
}

TEST_F(FrameWindow, OpensOnTheSampleCorpusWithItsBarClientAndTitle)
{
    ASSERT_TRUE(Start());
    Pump();
    ASSERT_NE(::FrameWindow, nullptr);
    char title[64] = {};
    GetWindowText(::FrameWindow, title, sizeof title);
    EXPECT_STREQ(title, "VORLAN III");
    EXPECT_TRUE(IsWindowVisible(::FrameWindow));
    EXPECT_TRUE(CorpusLoaded());
    ASSERT_NE(MdiClientWindow, nullptr);
    EXPECT_EQ(GetParent(MdiClientWindow), ::FrameWindow);
    EXPECT_EQ(GetMenu(::FrameWindow), MenuBars[EmptyFrameBar]);
    // The client fills the frame's client area below the two bars.
    RECT frame{}, client{};
    // GetClientRect puts the upper left corner at 0,0, so right and bottom are a width and a
    // height. The heights can then be subtracted directly: a frame 600 high with bars of 30 and 28
    // must leave a client of 542.
    GetClientRect(::FrameWindow, &frame);
    GetClientRect(MdiClientWindow, &client);
    ASSERT_NE(MainCommandBar, nullptr);
    ASSERT_NE(ToolbarWindow, nullptr);
    EXPECT_EQ(client.right, frame.right);
    EXPECT_EQ(client.bottom, frame.bottom - MainCommandBarHeight - ToolbarWindowHeight(ToolbarWindow));
    SaveScreenshot(::FrameWindow, "frame-sample-corpus");
}

TEST_F(FrameWindow, MenuBarsCarryCorpusFirstHelpLastAndTheirWindowLists)
{
    ASSERT_TRUE(Start());
    struct Case {
        MenuBarIndex bar;
        std::vector<std::string> popups;
        int window_list;
    };
    // The last number is the position, counted from zero, of the popup that receives the list of
    // open windows. TreeEditorBar has &Window as its sixth title, hence 5. EmptyFrameBar has no
    // &Window and names its &Corpus at 0 instead.
    const std::vector<Case> cases = {
        {EmptyFrameBar, {"&Corpus", "&Query", "&Help"}, 0},
        {TreeEditorBar, {"&Corpus", "&Query", "&File", "&Edit", "&View", "&Window", "&Help"}, 5},
        {TreeViewerBar, {"&Corpus", "&Query", "&Edit", "&View", "&Window", "&Help"}, 4},
        {QueryWindowBar, {"&Corpus", "&Query", "&Logic", "&View", "&Window", "&Help"}, 4},
        {CorpusMapBar, {"&Corpus", "&Query", "&View", "&Table", "&Window", "&Help"}, 4},
        {LexiconBar, {"&Corpus", "&Query", "&View", "&Table", "&Window", "&Help"}, 4},
        {StructaryBar, {"&Corpus", "&Query", "&View", "&Table", "&Window", "&Help"}, 4},
        {FragmentEditorBar, {"&Corpus", "&Query", "&Edit", "&View", "&Window", "&Help"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        HMENU bar = MenuBars[c.bar];
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(c.popups.size()));
        for (std::size_t i = 0; i < c.popups.size(); ++i)
            EXPECT_EQ(PopupText(bar, static_cast<int>(i)), c.popups[i]);
        // Help is looked up by position at the end of the expected titles, for TreeEditorBar 7 - 1
        // = 6. The platform's own item is read because its flags show MF_HELP directly.
        const platform::MenuItem* help =
            platform::FindMenuItem(bar, static_cast<UINT>(c.popups.size() - 1), MF_BYPOSITION);
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->flags & MF_HELP) << "at the right end";
        // This compares handles, so the window list must go into the very popup that hangs in the
        // bar; an equal copy of it would fail.
        EXPECT_EQ(WindowListPopups[c.bar], GetSubMenu(bar, c.window_list));
        // Every bar's &Query offers the frame's makers; its &Corpus ends in Exit.
        EXPECT_NE(GetMenuState(GetSubMenu(bar, 1), 549, MF_BYCOMMAND), static_cast<UINT>(-1));
        // GetMenuState answers -1 for a command the menu does not have, so a result other than -1
        // means that the item is there, whatever its state.
        EXPECT_NE(GetMenuState(GetSubMenu(bar, 0), 529, MF_BYCOMMAND), static_cast<UINT>(-1));
    }
    // The index is the map kind, the same one that MapWindows uses: 2 is the Lexicon's in both.
    // Kind 1 has no bar, so code that takes a bar from this table must allow for null.
    EXPECT_EQ(MapMenuBars[0], MenuBars[CorpusMapBar]);
    EXPECT_EQ(MapMenuBars[1], nullptr);
    EXPECT_EQ(MapMenuBars[2], MenuBars[LexiconBar]);
    EXPECT_EQ(MapMenuBars[3], MenuBars[StructaryBar]);
    // Without corpus editing the editor's items never appear.
    EXPECT_EQ(GetMenuState(MenuBars[EmptyFrameBar], 547, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// The marker has to lie in the corpus before the program reads it, so this test prepares its own
// copy and calls StartProgram itself instead of using Start().
TEST_F(FrameWindow, EditorItemsAppearOnceEditingIsAllowed)
{
    // The edit folder's marker that allows editing, written before the start.
    fs::copy(VORLAN_SAMPLE_CORPUS, corpus_, fs::copy_options::recursive);
    std::ofstream(corpus_ / "edits" / "MARK.TXT") << "edit\r\n";
    fs::remove_all(cwd_.path() / "again");
    // The target is removed first because a directory cannot be renamed onto one that still has
    // files in it. corpus_ is then set to the new place, so the command line below names the
    // folder that holds the marker.
    fs::rename(corpus_, cwd_.path() / "again");
    corpus_ = cwd_.path() / "again";
    std::string line = "-" + corpus_.string();
    // The answer to the dialog is registered before the start, since a modal dialog does not
    // return until something ends it. IDOK is posted and not sent, so the dialog's own message
    // loop handles it.
    headless().expect_modal({103, "About VORLAN III"},
                            [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
    ASSERT_TRUE(StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    EXPECT_TRUE(EditAllowed);
    // Walks the whole array, so a bar added to MenuBars must also have its &Query at position 1
    // and receive 547 and 548 there.
    for (HMENU bar : MenuBars) {
        EXPECT_NE(GetMenuState(GetSubMenu(bar, 1), 547, MF_BYCOMMAND), static_cast<UINT>(-1));
        EXPECT_NE(GetMenuState(GetSubMenu(bar, 1), 548, MF_BYCOMMAND), static_cast<UINT>(-1));
    }
    EXPECT_NE(GetMenuState(GetSubMenu(MenuBars[QueryWindowBar], 1), 751, MF_BYCOMMAND),
              static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(GetSubMenu(MenuBars[FragmentEditorBar], 2), 641, MF_BYCOMMAND),
              static_cast<UINT>(-1));
    // Once only: a second call adds nothing.
    const int before = GetMenuItemCount(GetSubMenu(MenuBars[EmptyFrameBar], 1));
    AddEditorMenuItems();
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(MenuBars[EmptyFrameBar], 1)), before);
    ShutDownProgram();
}

// Eight documents are made, one for each kind from 0 to 7, so docs[k] is the document of kind k.
// The table gives the expected receivers as kinds, which are turned into handles for the
// comparison.
TEST_F(FrameWindow, RelaysReachExactlyTheirKindsAndNoOwnedWindow)
{
    ASSERT_TRUE(Start());
    std::vector<HWND> docs;
    for (int kind = 0; kind <= 7; ++kind)
        docs.push_back(CreateTestDocument(MdiClientWindow, kind, ("Kind " + std::to_string(kind)).c_str()));
    // An icon title: a window of the client owned by a document.
    HWND title = CreateTestDocument(MdiClientWindow, 3, "Icon title");
    // The owner is set directly in the platform's window record. The window still answers as kind
    // 3, so a relay that looked at the kind alone would wrongly include it.
    platform::FindOrdinaryWindow(title)->owner = docs[3];
    // Both sides are sorted by handle before they are compared, so the tests fix who receives a
    // message and leave the order of delivery open.
    const auto kinds = [&](std::initializer_list<int> list) {
        std::vector<HWND> out;
        for (int k : list)
            out.push_back(docs[static_cast<std::size_t>(k)]);
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        UINT sent;
        WPARAM wparam;
        LPARAM lparam;
        UINT received;
        WPARAM expected_wparam;
        std::vector<HWND> receivers;
    };
    // Some rows change on the way. WM_USER + 53 arrives as WM_USER + 55 with wparam 7, and the
    // wparam 5 of WM_USER + 56 arrives as 0. WM_USER + 67 delivers the low word of 0x10002, which
    // is 2, as wparam with an lparam of 0. Command 794 arrives as 795, and 796 as WM_USER + 52
    // with wparam 30.
    const std::vector<Case> cases = {
        {WM_USER + 53, 0, 11, WM_USER + 55, 7, kinds({3, 4, 5, 6, 7})},
        {WM_USER + 54, 0, 12, WM_USER + 54, 0, kinds({3, 4, 5, 6, 7})},
        {WM_USER + 56, 5, 13, WM_USER + 56, 0, kinds({1, 2, 3})},
        {WM_USER + 64, 0, 14, WM_USER + 64, 0, kinds({0, 1, 2, 3, 4, 5, 6, 7})},
        {WM_USER + 65, 0, 15, WM_USER + 65, 0, kinds({3, 5})},
        {WM_USER + 67, 0, 0x10002, WM_USER + 67, 2, kinds({3})},
        {WM_USER + 70, 0, 17, WM_USER + 70, 0, kinds({3, 4, 5, 6, 7})},
        {WM_USER + 91, 0, 18, WM_USER + 91, 0, kinds({1, 3})},
        {WM_COMMAND, 794, 19, WM_COMMAND, 795, kinds({1})},
        {WM_COMMAND, 796, 20, WM_USER + 52, 30, kinds({0, 1, 2, 3, 4, 5, 6, 7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MessageName(c.sent) + " " + std::to_string(c.wparam));
        // Creating the documents and the earlier cases left messages in the shared log; without
        // this they would count for the current case.
        DocumentMessages().clear();
        SendMessage(::FrameWindow, c.sent, c.wparam, c.lparam);
        std::vector<HWND> got;
        for (const DocumentMessage& m : DocumentMessages()) {
            if (m.message != c.received || m.wparam != c.expected_wparam)
                continue;
            // Deliveries are added without removing duplicates, so a relay that reached one
            // document twice makes the list too long and fails. SendMessage returns after the
            // handlers have run, so no Pump is needed before reading the log.
            got.push_back(m.window);
            EXPECT_EQ(m.lparam, c.sent == WM_USER + 67 ? 0 : c.lparam);
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.receivers);
    }
    // Refresh All reaches every window under the client, the icon title too.
    DocumentMessages().clear();
    SendMessage(::FrameWindow, WM_COMMAND, 797, 0);
    std::vector<HWND> refreshed;
    for (const DocumentMessage& m : DocumentMessages())
        if (m.message == WM_COMMAND && m.wparam == 799)
            refreshed.push_back(m.window);
    // Command 797 arrives as 799, at eight documents and the icon title: nine in all. This is the
    // one relay here that includes the owned window.
    EXPECT_EQ(refreshed.size(), docs.size() + 1);
}

// A handler that closes another document while a relay runs: the relay was
// collected before it began and passes over the closed one.
HWND g_doomed = nullptr;
LRESULT closing_document(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Logged before anything else, so a message that still reached the doomed window would be seen
    // in the log.
    DocumentMessages().push_back({window, message, wparam, lparam});
    if (message == WM_USER + 64 && g_doomed && IsWindow(g_doomed)) {
        // WM_MDIDESTROY is sent, so the other window is gone before this handler returns to the
        // relay. g_doomed is then cleared so that later receivers do not repeat it.
        SendMessage(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(g_doomed), 0);
        g_doomed = nullptr;
    }
    // Answers as a query window when asked for its kind, so the frame treats these windows as
    // documents like the others.
    if (message == WM_USER + 51)
        return QueryWindowKind;
    return DefMDIChildProc(window, message, wparam, lparam);
}

TEST_F(FrameWindow, RelaysAndCloseAllSkipADocumentAHandlerDestroyed)
{
    ASSERT_TRUE(Start());
    // The documents from CreateTestDocument have their own window procedure, so a class is
    // registered here to get closing_document behind the windows.
    WNDCLASS wc{};
    wc.lpfnWndProc = closing_document;
    wc.lpszClassName = "ShellClosingDocument";
    RegisterClass(&wc);
    for (const char* title : {"A", "B", "C"}) {
        MDICREATESTRUCT cs{
            "ShellClosingDocument", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT,          0,     0};
        SendMessage(MdiClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs));
    }
    const std::vector<HWND> order = Documents();
    ASSERT_EQ(order.size(), 3u);
    // The middle document is chosen so that another one has its turn first and destroys it. Three
    // documents with one gone leaves two receivers, and order[1] must not be among them.
    g_doomed = order[1];
    DocumentMessages().clear();
    SendMessage(::FrameWindow, WM_USER + 64, 0, 0);
    const std::vector<HWND> got = Receivers(WM_USER + 64);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_EQ(std::count(got.begin(), got.end(), order[1]), 0);
    // Close All with a document that goes while another is asked.
    g_doomed = nullptr;
    EXPECT_TRUE(CloseAllDocuments());
    EXPECT_TRUE(Documents().empty());
}

std::vector<std::string> g_close_order;
// Called by the search itself when it ends, so its entry is made at that moment. The entries for
// the documents are added later from the message log.
void record_search_closed(SearchJob*) { g_close_order.push_back("search ended"); }

TEST_F(FrameWindow, CloseDuringASearchEndsItBeforeAskingAnyDocument)
{
    ASSERT_TRUE(Start());
    CreateTestDocument(MdiClientWindow, 3, "Query");
    CreateTestDocument(MdiClientWindow, 1, "Tree");
    g_close_order.clear();
    SearchJobView view{};
    view.closed = record_search_closed;
    // The view is a local variable, so the earlier view is kept and put back at the end of the
    // test; otherwise the program would go on using a callback table that no longer belongs to a
    // running test.
    const SearchJobView old = SetSearchJobView(&view);
    // The close takes over this job: SearchJobPointer must be null afterwards, and the test
    // deletes nothing itself.
    SearchJobPointer = new SearchJob{};
    DocumentMessages().clear();
    SendMessage(::FrameWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(SearchJobPointer, nullptr);
    EXPECT_TRUE(Receivers(WM_QUERYENDSESSION).empty()) << "asked before the close was posted";
    Pump();
    // These entries come after the fact, so the order is proved by the check before Pump, when no
    // document had been asked yet. Here the count matters: one search entry and at least one for
    // each of the two documents makes 3.
    for (const DocumentMessage& m : DocumentMessages())
        if (m.message == WM_QUERYENDSESSION)
            g_close_order.push_back("document asked");
    ASSERT_GE(g_close_order.size(), 3u);
    EXPECT_EQ(g_close_order.front(), "search ended");
    EXPECT_EQ(::FrameWindow, nullptr) << "every document agreed, so the frame went";
    EXPECT_TRUE(headless().quit_pending());
    SetSearchJobView(&old);
}

TEST_F(FrameWindow, ADocumentThatRefusesKeepsTheFrameOpen)
{
    ASSERT_TRUE(Start());
    HWND keeps = CreateTestDocument(MdiClientWindow, 2, "Unsaved fragment");
    HWND goes = CreateTestDocument(MdiClientWindow, 3, "Query");
    // One refusal does not hold back the others. The query window that agrees is closed, while the
    // refusing fragment and the frame stay and no quit message is left waiting.
    TestDocumentState(keeps)->mayClose = false;
    SendMessage(::FrameWindow, WM_COMMAND, 529, 0); // Exit
    Pump();
    ASSERT_NE(::FrameWindow, nullptr);
    EXPECT_TRUE(IsWindow(::FrameWindow));
    EXPECT_TRUE(IsWindow(keeps));
    EXPECT_FALSE(IsWindow(goes));
    EXPECT_FALSE(headless().quit_pending());
    // Once it agrees, Exit ends the program.
    TestDocumentState(keeps)->mayClose = true;
    SendMessage(::FrameWindow, WM_COMMAND, 529, 0);
    Pump();
    EXPECT_EQ(::FrameWindow, nullptr);
    EXPECT_TRUE(headless().quit_pending());
}

TEST_F(FrameWindow, ExitAskedBeforeTheFrameExistsRunsOnceItDoes)
{
    // What an allocation failure during start-up does: post Exit while no
    // frame exists yet.
    InstallFrameCommandService();
    PostFrameCommand(529);
    ASSERT_TRUE(Start());
    // Checked before Pump to show that start-up completes with the command still waiting in the
    // queue. Pump then delivers it and the frame goes.
    EXPECT_NE(::FrameWindow, nullptr);
    Pump();
    EXPECT_EQ(::FrameWindow, nullptr) << "Exit ran once the frame stood";
    EXPECT_TRUE(headless().quit_pending());
}

TEST_F(FrameWindow, MapCommandsOpenOneWindowOfAKindFocusedAndMaximised)
{
    ShellServices services;
    services.procedures.MdiCMap = map_double;
    SetShellServices(services);
    g_map_creations = 0;
    ASSERT_TRUE(Start());
    SendMessage(::FrameWindow, WM_COMMAND, 543, 0); // Lexicon
    // Another document is opened in between so that the Lexicon is no longer the active window.
    // The second 543 then has to bring the existing one back to the front, and the creation count
    // stays at 1.
    CreateTestDocument(MdiClientWindow, 3, "Query");
    SendMessage(::FrameWindow, WM_COMMAND, 543, 0);
    EXPECT_EQ(g_map_creations, 1);
    ASSERT_NE(MapWindows[2], nullptr);
    EXPECT_EQ(GetActiveMdiChild(), MapWindows[2]);
    EXPECT_TRUE(IsZoomed(MapWindows[2]));
    // The Structary is its own kind.
    SendMessage(::FrameWindow, WM_COMMAND, 544, 0);
    EXPECT_EQ(g_map_creations, 2);
    // The Corpus Map needs the variables.
    HasValueSets = false;
    // Without the variables the command must open nothing, so the count stays at 2. The same
    // command with HasValueSets set again raises it to 3, which shows that this flag alone made
    // the difference.
    SendMessage(::FrameWindow, WM_COMMAND, 541, 0);
    EXPECT_EQ(g_map_creations, 2);
    HasValueSets = true;
    SendMessage(::FrameWindow, WM_COMMAND, 541, 0);
    EXPECT_EQ(g_map_creations, 3);
    EXPECT_NE(MapWindows[0], nullptr);
}

// ---- a tree window double: records what the next tree window was given ----
struct TreeOpening {
    // Kept for comparing the pointer alone. tree_double deletes the query right after recording
    // it, so it must not be looked into afterwards.
    CQUERY* query;
    TreeNode* tree;
    int mode;
    bool spy0, spy1;
};
std::vector<TreeOpening> g_tree_openings;
// Records the NextTree variables while the window is being created, the moment at which the real
// window would read them. It then takes over the query, deletes it and clears the variable.
LRESULT tree_double(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        g_tree_openings.push_back({NextTreeQuery, NextTree, NextTreeMode, NextTreeSpy[0], NextTreeSpy[1]});
        CQUERY::Delete(NextTreeQuery); // the window's own copy, for the test's sake
        NextTreeQuery = nullptr;
    }
    // Mode 0 answers as a corpus tree window and every other mode as a fragment editor. The mode
    // is read when the question comes, not kept from the creation.
    if (message == KindQueryMessage)
        return NextTreeMode == 0 ? CorpusTreeKind : FragmentEditorKind;
    return DefMDIChildProc(window, message, wparam, lparam);
}

TreeNode* g_row_tree = reinterpret_cast<TreeNode*>(0x1000); // never looked into
HWND g_last_query = nullptr;
HWND last_query_double() { return g_last_query; }
TreeNode* row_tree_double(HWND) { return g_row_tree; }

TEST_F(FrameWindow, TreeCommandsOpenATreeWindowWithItsModeQueryAndSpyFlags)
{
    ShellServices services;
    services.procedures.MdiTree = tree_double;
    services.lastActiveQueryWindow = last_query_double;
    services.currentRowTree = row_tree_double;
    SetShellServices(services);
    g_tree_openings.clear();
    ASSERT_TRUE(Start());
    // A fragment query handed over by a window opens a fragment editor (mode 3).
    CQUERY* fragment = CQUERY::ConstructLeaf(QueryFragment, nullptr, nullptr, FragmentTree);
    // The query travels in lparam as a pointer, and the window that opens becomes its owner. With
    // an lparam of 0 the same command opens nothing, so 568, 564 and 561 make three openings in
    // all.
    SendMessage(::FrameWindow, WM_COMMAND, 568, reinterpret_cast<LPARAM>(fragment));
    SendMessage(::FrameWindow, WM_COMMAND, 568, 0); // none: nothing
    // New QTF: a one-node fragment in a new fragment editor (mode 2).
    SendMessage(::FrameWindow, WM_COMMAND, 564, 0);
    // The spy viewer of the last query window's row (mode 0, both spy flags).
    g_last_query = CreateTestDocument(MdiClientWindow, 3, "Query");
    SendMessage(::FrameWindow, WM_COMMAND, 561, 0);
    ASSERT_EQ(g_tree_openings.size(), 3u);
    EXPECT_EQ(g_tree_openings[0].mode, 3);
    EXPECT_EQ(g_tree_openings[0].query, fragment);
    EXPECT_FALSE(g_tree_openings[0].spy0);
    EXPECT_EQ(g_tree_openings[1].mode, 2);
    ASSERT_NE(g_tree_openings[1].query, nullptr);
    EXPECT_NE(g_tree_openings[1].tree, nullptr) << "the new leaf's fragment";
    EXPECT_EQ(g_tree_openings[2].mode, 0);
    EXPECT_EQ(g_tree_openings[2].query, nullptr);
    EXPECT_EQ(g_tree_openings[2].tree, g_row_tree);
    EXPECT_TRUE(g_tree_openings[2].spy0 && g_tree_openings[2].spy1);
    // The flags are shared variables that the next tree window reads too. Left set, they would
    // turn an ordinary tree window opened later into a spy viewer.
    EXPECT_FALSE(NextTreeSpy[0] || NextTreeSpy[1]) << "cleared again after the spy viewer";
    // The handle is a global that other tests also use through last_query_double, so it must not
    // stay set to a window of this test.
    g_last_query = nullptr;
}

// ---- the context query and the active title ----
CQUERY* copy_query_double(HWND) { return CQUERY::ConstructLeaf(QueryMarkup, "copied", nullptr, 0); }
// The label differs from the one in copy_query_double, so a test can tell whether a context query
// came from a query window or from a map's selection.
CQUERY* selection_query_double(HWND) { return CQUERY::ConstructLeaf(QueryMarkup, "selected", nullptr, 0); }
bool selection_text_double(HWND, char* buffer, std::size_t size)
{
    std::snprintf(buffer, size, "Sex = female");
    return true;
}
int g_adopted = 0;
void adopt_double(HWND) { ++g_adopted; }

// Goes through three states in order: no window at all, an active map window, and then a last
// query window while the map is still open. Each later state must win over the one before, so the
// order of the steps matters.
TEST_F(FrameWindow, TheContextQueryAndTitleComeFromTheLastQueryWindowOrTheActiveMap)
{
    ShellServices services;
    services.lastActiveQueryWindow = last_query_double;
    services.copyWindowQuery = copy_query_double;
    services.buildQueryFromSelection = selection_query_double;
    services.selectionText = selection_text_double;
    services.adoptViewOptions = adopt_double;
    SetShellServices(services);
    ASSERT_TRUE(Start());
    bool none = false;
    EXPECT_STREQ(GetActiveQueryTitle(&none), "<none>");
    EXPECT_TRUE(none);
    EXPECT_EQ(CopyContextQuery(), nullptr);
    // An active map window.
    CreateTestDocument(MdiClientWindow, MapWindowKindBase + 2, "Lexicon");
    EXPECT_STREQ(GetActiveQueryTitle(&none), "Sex = female");
    EXPECT_FALSE(none);
    // CopyContextQuery hands its caller a new query, which the caller must delete. With no query
    // window to copy from, it is built from the selection of the active map.
    CQUERY* from_map = CopyContextQuery();
    ASSERT_NE(from_map, nullptr);
    EXPECT_STREQ(from_map->label, "selected");
    CQUERY::Delete(from_map);
    // The last query window wins; its title is cut to 40 characters.
    g_last_query =
        CreateTestDocument(MdiClientWindow, 3, "Query: a very long query title that goes on and on");
    g_adopted = 0;
    DisplayOptions |= 8;
    // The cut falls after "goes", the 40th character, so the rest from the following blank on is
    // dropped. The counter was set back to 0 just before, so a single adoption must come from this
    // one call.
    EXPECT_EQ(std::string(GetActiveQueryTitle(&none)), "Query: a very long query title that goes");
    EXPECT_EQ(g_adopted, 1) << "its view options become the defaults";
    DisplayOptions &= ~8;
    // Restricted to the selection, the next window gets a copy of it.
    RestrictToSelection = true;
    // Starts at 5 so that the 0 expected afterwards shows a real reset and not a value that was 0
    // all along.
    TextScope = 5;
    RefreshAfterNewQuery();
    ASSERT_NE(ContextQuery, nullptr);
    EXPECT_STREQ(ContextQuery->label, "copied");
    EXPECT_EQ(TextScope, 0);
    RestrictToSelection = false;
    // With the restriction off, the same call drops the copy made a moment ago and leaves
    // ContextQuery null, so the next window is not restricted by an old query.
    RefreshAfterNewQuery();
    EXPECT_EQ(ContextQuery, nullptr);
    g_last_query = nullptr;
}

// Runs with no window services installed, so each command must do nothing when its window cannot
// be made. 568 is not in the list because it takes its lparam as a pointer to a query, and the 1
// sent here would not be one.
TEST_F(FrameWindow, WithoutTheWindowsTheirCommandsOpenNothing)
{
    ASSERT_TRUE(Start());
    for (int id : {541, 543, 544, 549, 550, 551, 552, 553, 554, 561, 562, 564, 566, 569, 586, 591, 920}) {
        SCOPED_TRACE(id);
        SendMessage(::FrameWindow, WM_COMMAND, static_cast<WPARAM>(id), 1);
        Pump();
        EXPECT_TRUE(Documents().empty());
    }
    // A sentence-set query made without a query window to take it is dropped.
    SendMessage(::FrameWindow, WM_COMMAND, 547, 0);
    EXPECT_TRUE(Documents().empty());
}

TEST_F(FrameWindow, SentenceSetCommandsAndHelpLinksGoToTheQueryWindows)
{
    ShellServices services;
    services.openQueryWindow = open_query_double;
    services.makeNodalQuery = nodal_double;
    SetShellServices(services);
    g_opened_labels.clear();
    g_maker_texts.clear();
    ASSERT_TRUE(Start());
    SendMessage(::FrameWindow, WM_COMMAND, 547, 0);
    SendMessage(::FrameWindow, WM_COMMAND, 548, 0);
    // Record 2 of the sample's help links is a noun phrase.
    SendMessage(::FrameWindow, WM_COMMAND, 920, 2);
    SendMessage(::FrameWindow, WM_COMMAND, 552, 0);
    // Four windows are opened but two makers are called: 547 and 548 bring queries with their own
    // labels, while 920 and 552 go through makeNodalQuery and come out as "made".
    const std::vector<std::string> opened = {"< problems >", "< corrected >", "made", "made"};
    EXPECT_EQ(g_opened_labels, opened);
    const std::vector<std::string> texts = {"NP              |inexact", "<none>|inexact|ask"};
    EXPECT_EQ(g_maker_texts, texts);
}

TEST_F(FrameWindow, HelpLinkRecordsAreSixteenCharactersByNumber)
{
    ASSERT_TRUE(Start());
    const fs::path file = fs::path(DataFolder) / "helplink.cmp";
    struct Case {
        std::string contents;
        int n;
        const char* expected; // nullptr: no text
    };
    // Each record takes 17 bytes, 16 characters and a line end, so record n starts at (n - 1) *
    // 17. Record 2 starts at byte 17, and record 3 would start at 34, the end of this file, so it
    // gives no text.
    const std::string two = "AAAAAAAAAAAAAAAA\nBBBBBBBBBBBBBBBB\n";
    const std::vector<Case> cases = {
        {two, 1, "AAAAAAAAAAAAAAAA"},
        {two, 2, "BBBBBBBBBBBBBBBB"},
        {two, 3, nullptr},
        {two, 0, nullptr},
        {two, -4, nullptr},
        {"AAAAAAAAAAAAAAAA\nBBBBBBB", 2, nullptr},
        {"NP              ", 1, "NP              "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " of " + c.contents);
        // Binary mode keeps the line end at one byte, on which the record positions depend. The
        // stream is a temporary that closes at the end of the statement, so the text is on disk
        // before ReadHelpLink opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.contents;
        const char* text = ReadHelpLink(c.n);
        if (c.expected)
            EXPECT_STREQ(text, c.expected);
        else
            EXPECT_EQ(text, nullptr);
    }
    fs::remove(file);
    EXPECT_EQ(ReadHelpLink(1), nullptr);
}

TEST_F(FrameWindow, HelpOpensTheContextOfTheActiveWindowAndTheTopics)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(HelpFilePath, nullptr) << "the help pages beside the program";
    // The recording opener writes down what would be opened, so no browser starts during the test.
    // The log is empty at first, which the next check relies on.
    platform::ResetDesktopOpener({platform::DesktopOpener::Kind::Record, {}});
    SendMessage(::FrameWindow, WM_COMMAND, 900, 0); // no document: nothing
    EXPECT_TRUE(platform::DesktopOpenLog().empty());
    CreateTestDocument(MdiClientWindow, 3, "Query");
    SendMessage(::FrameWindow, WM_COMMAND, 900, 0);
    SendMessage(::FrameWindow, WM_COMMAND, 904, 0);
    SendMessage(::FrameWindow, WM_COMMAND, 913, 0);
    SendMessage(::FrameWindow, WM_COMMAND, 901, 0);
    const auto& log = platform::DesktopOpenLog();
    ASSERT_EQ(log.size(), 4u);
    // Command 900 takes its page from the active window, here one of kind 3. Commands 904 and 913
    // open the page of their own number whatever window is active, and 901 opens the start page.
    EXPECT_NE(log[0].find("ctx503.html"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("ctx904.html"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("ctx913.html"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find("index.html"), std::string::npos) << log[3];
    // F1 goes through the frame's keys.
    headless().press_key(VK_F1);
    // A key becomes a command in the message loop, where the accelerators are translated, so the
    // loop has to run before the fifth entry can appear.
    RunLoopUntilIdle();
    EXPECT_EQ(platform::DesktopOpenLog().size(), 5u);
}

TEST_F(FrameWindow, SentenceSetChangesFromTreeWindowsLockChangeAndUnlockTheSet)
{
    ASSERT_TRUE(Start());
    const SentencePosition position = MakeSentencePosition(2, 3);
    // The wparam carries two things: the number of the sentence set and, joined to it, the bit
    // 128. After this message the position must be found in the red set.
    SendMessage(::FrameWindow, WM_USER + 69, 128 | RedSentenceSet, static_cast<LPARAM>(position));
    int changed = 0;
    HitSetChunk* set = ReadSentenceSet(RedSentenceSet, changed, false);
    ASSERT_NE(set, nullptr);
    HitSetChunk* chunk = nullptr;
    // HitSetContains reports where it found the position through chunk and index. The test needs
    // them to make the call and checks its result alone.
    std::uint32_t index = 0;
    EXPECT_TRUE(HitSetContains(set, position, chunk, index));
    const fs::path file = fs::path(EditFolder) / "red.ssi";
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The lock is the file's write permission: while it is missing the set counts as locked. A
    // change that left it missing would shut out the next one.
    EXPECT_TRUE(info.st_mode & S_IWUSR) << "unlocked again";
    // Locked by another copy of the program: a marker is left instead.
    chmod(file.c_str(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
    SendMessage(::FrameWindow, WM_USER + 69, RedSentenceSet, static_cast<LPARAM>(position));
    bool marker = false;
    // The marker may lie in a folder below "red", so the whole tree is searched for its name, the
    // one expected for position (2, 3).
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(EditFolder) / "red"))
        marker = marker || entry.path().filename() == "f0003.b";
    EXPECT_TRUE(marker);
    chmod(file.c_str(), info.st_mode);
}

TEST_F(FrameWindow, ShutDownLeavesNoDrawingObjectBehind)
{
    // Both counts are taken before the start, so objects that already existed are not blamed on
    // the program. The check while it runs shows that it did make some, without which equal counts
    // at the end would prove nothing.
    const int objects = GdiLiveObjectCount();
    const int contexts = GdiLiveDcCount();
    ASSERT_TRUE(Start());
    CreateTestDocument(MdiClientWindow, 3, "Query");
    Pump();
    EXPECT_GT(GdiLiveObjectCount(), objects);
    // Stopped by hand because the counts have to be compared after the shut-down but still inside
    // the test.
    Stop();
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDcCount(), contexts);
    EXPECT_FALSE(CorpusLoaded());
}

// What each release in the shut-down finds already gone and still there.
std::vector<std::string> g_shutdown;
// Each of these notes writes its own name and then a word for every watched thing that is still
// there when it is called. A word that is missing means that the thing was released earlier.
void note_stat_captions()
{
    g_shutdown.push_back(std::string("captions") + (MenuBars[EmptyFrameBar] ? " bars" : "") +
                         (SharedIcons[0] ? " icons" : "") + (TreeCache ? " cache" : ""));
}
void note_audio() { g_shutdown.push_back(std::string("audio") + (TreeCache ? " cache" : "")); }
void note_branch() { g_shutdown.push_back(std::string("branch") + (HelpFilePath ? " help" : "")); }
void note_corpus_closed()
{
    g_shutdown.push_back(std::string("corpus") + (DarkGreyPen ? " controls" : "") +
                         (SentenceSets[RedSentenceSet] ? " sets" : ""));
}

TEST_F(FrameWindow, ShutDownReleasesInItsOrderAndTheCorpusLast)
{
    ShellServices services;
    services.freeStatCaptions = note_stat_captions;
    services.freeAudioTables = note_audio;
    services.freeCopiedBranch = note_branch;
    SetShellServices(services);
    TreeEditorLoadService editor{};
    editor.closeTopTagSources = note_corpus_closed;
    // The hook must stay in place until Stop() has returned, since the corpus is closed during the
    // shut-down. The earlier service is put back after that.
    const TreeEditorLoadService old = SetTreeEditorLoadService(editor);
    g_shutdown.clear();
    ASSERT_TRUE(Start());
    Stop();
    SetTreeEditorLoadService(old);
    // Read as an order: menu bars and icons go before the captions, the tree cache between the
    // captions and the audio tables, and the help path before the copied branch. DarkGreyPen and
    // the red sentence set are gone before the corpus is closed. Moving a release across one of
    // these points changes a string.
    const std::vector<std::string> expected = {"captions cache", "audio", "branch", "corpus"};
    EXPECT_EQ(g_shutdown, expected);
}

TEST_F(FrameWindow, DocumentsTileBothWaysCascadeAndArrangeTheirIcons)
{
    ASSERT_TRUE(Start());
    for (const char* title : {"Query", "Tree", "Lexicon"})
        CreateTestDocument(MdiClientWindow, 3, title);
    // Reads the documents and their places afresh at each call, so it can be used again after
    // every new arrangement.
    const auto rects = [] {
        std::vector<RECT> out;
        for (HWND w : Documents()) {
            RECT r{};
            GetWindowRect(w, &r);
            out.push_back(r);
        }
        return out;
    };
    RECT client{};
    GetClientRect(MdiClientWindow, &client);
    headless().press_key(VK_F6); // tile vertically: side by side
    RunLoopUntilIdle();
    for (const RECT& r : rects())
        EXPECT_EQ(r.bottom - r.top, client.bottom) << "full height";
    SaveScreenshot(::FrameWindow, "frame-tiled-vertically");
    headless().key(VK_SHIFT, true);
    headless().press_key(VK_F6); // tile horizontally: one above another
    headless().key(VK_SHIFT, false);
    RunLoopUntilIdle();
    for (const RECT& r : rects())
        EXPECT_EQ(r.right - r.left, client.right) << "full width";
    SaveScreenshot(::FrameWindow, "frame-tiled-horizontally");
    headless().key(VK_SHIFT, true);
    headless().press_key(VK_F5); // cascade
    headless().key(VK_SHIFT, false);
    RunLoopUntilIdle();
    const std::vector<RECT> cascaded = rects();
    ASSERT_EQ(cascaded.size(), 3u);
    // Documents() need not list the windows in the order they were cascaded, so the left edges are
    // sorted first. Strictly rising values show that no two windows share a left edge.
    std::vector<int> lefts;
    for (const RECT& r : cascaded)
        lefts.push_back(r.left);
    std::sort(lefts.begin(), lefts.end());
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
    SaveScreenshot(::FrameWindow, "frame-cascaded");
    // F5 (Refresh All) reaches every document as 799.
    DocumentMessages().clear();
    headless().press_key(VK_F5);
    RunLoopUntilIdle();
    int refreshed = 0;
    // The comparison counts as 1 or 0, so the sum is the number of 799 commands received, one for
    // each of the three documents.
    for (const DocumentMessage& m : DocumentMessages())
        refreshed += m.message == WM_COMMAND && m.wparam == 799;
    EXPECT_EQ(refreshed, 3);
    for (HWND w : Documents())
        SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0); // its minimise button
    Pump();
    SendMessage(::FrameWindow, WM_COMMAND, 32, 0); // Arrange Icons
    Pump();
    for (HWND w : Documents()) {
        EXPECT_TRUE(IsIconic(w));
        RECT r{};
        GetWindowRect(w, &r);
        RECT c{};
        GetWindowRect(MdiClientWindow, &c);
        // Both rectangles come from GetWindowRect and are in screen coordinates, so their bottom
        // edges can be compared directly.
        EXPECT_EQ(r.bottom, c.bottom) << "icons line up along the bottom";
    }
    SaveScreenshot(::FrameWindow, "frame-icons-arranged");
}

TEST_F(FrameWindow, CorpusPopupShowsUnderItsTitle)
{
    ASSERT_TRUE(Start());
    Pump();
    HMENU corpus = GetSubMenu(GetMenu(::FrameWindow), 0);
    ASSERT_NE(corpus, nullptr);
    const RECT title = platform::MenuBarItemRectOnScreen(::FrameWindow, 0);
    // The popup's upper left corner is put at the lower left corner of the title, so it hangs
    // directly under it. It is shown with SW_SHOWNA, which leaves the frame active as it is when a
    // menu is open.
    HWND popup = platform::CreateMenuPopupWindow(corpus, ::FrameWindow, {title.left, title.bottom});
    platform::SetPopupHotItem(popup, 1);
    ShowWindow(popup, SW_SHOWNA);
    Pump();
    // The frame with the popup over it, as the screen shows them.
    platform::PixelBuffer picture = platform::ComposeScreenImage(::FrameWindow);
    const platform::PixelBuffer over = platform::ComposeScreenImage(popup);
    RECT frame{}, place{};
    GetWindowRect(::FrameWindow, &frame);
    GetWindowRect(popup, &place);
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x) {
            // Turns a pixel of the popup into one of the frame's picture. With the popup at
            // 108,150 on the screen and the frame at 100,100, its first pixel goes to 8,50. Pixels
            // that fall outside the frame are left out, since a popup may reach past its edge.
            const int px = place.left - frame.left + x, py = place.top - frame.top + y;
            if (px >= 0 && py >= 0 && px < picture.width() && py < picture.height())
                picture.set(px, py, over.at(x, y));
        }
    SaveScreenshotPixels(picture, "frame-corpus-popup");
    // The items of the frame's &Corpus, in order.
    const std::vector<UINT> ids = {541, 543, 544, 0, 545, 0, 529};
    ASSERT_EQ(GetMenuItemCount(corpus), static_cast<int>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i]) {
            EXPECT_EQ(GetMenuItemID(corpus, static_cast<int>(i)), ids[i]);
        }
    // The test made this window itself and it belongs to no running menu, so the test also has to
    // destroy it.
    DestroyWindow(popup);
}

} // namespace
