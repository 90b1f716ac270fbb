// fragment_search_test.cpp: F4 in a fragment editor opens a query window on
// the fragment (twice: two windows); with Autoconnect the editor feeds the
// leaf, an edit enables "Update from QTF" and F4 then updates the fed leaf
// instead of opening a window.
#include "querywin/query_window_program.h"

#include "corpus/tree_test_support.h"
#include "treewin/editable_node.h"

#include "core/undo_record.h"
#include "corpus/tree_reader.h"
#include "platform/menus.h"
#include "query/cquery.h"
#include "query/fragment_compare.h"
#include "querywin/query_window.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"
#include "treewin/fragment_search.h"
#include "treewin/link_fields.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_window.h"

#include <vector>

class FragmentSearchTest : public QueryWindowProgram {
protected:
    void Pump() { headless().pump(); }

    TreeWindow* fragment_editor(const char* text)
    {
        fragments_.push_back(ReadTreeText(text, TreeModeFragment));
        HWND window = OpenTreeWindow(NewFragmentMode, nullptr, fragments_.back().get(), false);
        Pump();
        return GetTreeWindow(window);
    }

    void command(HWND window, int id)
    {
        SendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
        Pump();
    }

    static std::vector<HWND> query_windows()
    {
        std::vector<HWND> found;
        for (HWND w = GetWindow(MdiClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (SendMessage(w, KindQueryMessage, 0, 0) == QueryWindowKind)
                found.push_back(w);
        return found;
    }

    static const CQUERY* fragment_leaf(HWND queryWindow)
    {
        QueryWindowState* state = QueryWindowStateOf(queryWindow);
        if (!state || !state->query)
            return nullptr;
        const CQUERY* q = state->query;
        while (q && !q->fragment && q->firstChild)
            q = static_cast<const CQUERY*>(q->firstChild);
        return q;
    }

    void close_all(TreeWindow* t)
    {
        t->undo = FreeUndoList(t->undo);
        t->changed = 0;
        for (HWND w : query_windows())
            SendMessage(w, WM_CLOSE, 0, 0);
        SendMessage(t->window, WM_CLOSE, 0, 0);
        Pump();
    }

    std::vector<TreePtr> fragments_;
};

namespace {
const char* const kFragment = "CL\n SU,NP\n  N :{dog}\n VP\n  V :{barks}\n";
}

TEST_F(FragmentSearchTest, F4OpensAQueryWindowOnTheFragmentAndTwiceTwo)
{
    TreeWindow* t = fragment_editor(kFragment);
    ASSERT_TRUE(t);
    const std::size_t before = query_windows().size();
    command(t->window, 563);
    std::vector<HWND> windows = query_windows();
    ASSERT_EQ(windows.size(), before + 1);
    const CQUERY* leaf = fragment_leaf(windows.front());
    ASSERT_TRUE(leaf && leaf->fragment);
    EXPECT_TRUE(FragmentsEqual(leaf->fragment, t->root, false));
    // The second search is not an update.
    SendMessage(t->window, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(t->window));
    command(t->window, 563);
    EXPECT_EQ(query_windows().size(), before + 2);
    // The frame's 591 asks for the fragment as a query (the caller owns it).
    CQUERY* q = reinterpret_cast<CQUERY*>(SendMessage(t->window, FragmentQueryMessage, 0, 0));
    ASSERT_TRUE(q);
    EXPECT_TRUE(FragmentsEqual(q->fragment, t->root, false));
    CQUERY::Delete(q);
    close_all(t);
}

TEST_F(FragmentSearchTest, AutoconnectFeedsTheLeafAndAnEditUpdatesIt)
{
    TreeWindow* t = fragment_editor(kFragment);
    ASSERT_TRUE(t);
    ActivateMdiChild(t->window);
    Pump();
    command(t->window, 633); // Autoconnect
    EXPECT_TRUE(t->autoconnect);
    command(t->window, 563);
    std::vector<HWND> windows = query_windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(t->connectedLeaves);
    EXPECT_EQ(t->searchOutdated, 0);
    // The window's leaf is linked to the editor.
    ASSERT_TRUE(CQUERY::FindByWindow(QueryWindowStateOf(windows.front())->query, t->window, 0));

    // An edit: a link of SU changes; the fed leaf now differs.
    ActivateMdiChild(t->window);
    Pump();
    EditableNode* su = t->root->FirstChild();
    t->selectionFirst = t->selectionLast = su;
    command(t->window, 1001);
    SendMessage(t->window, SelectionChangedMessage, 0, 0);
    EXPECT_EQ(t->searchOutdated, 1);
    HMENU bar = GetMenu(::FrameWindow);
    char caption[80] = {};
    GetMenuString(bar, 563, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, "Update from &QTF\tF4");
    EXPECT_FALSE(GetMenuState(bar, 563, MF_BYCOMMAND) & MF_GRAYED);

    // F4 updates the fed leaf; no new window.
    // (A query window whose whole query is the fed leaf keeps it: the query
    // windows replace fed leaves below their root only.)
    command(t->window, 563);
    ASSERT_EQ(query_windows().size(), 1u);
    EXPECT_EQ(t->searchOutdated, 0);
    GetMenuString(bar, 563, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, "Update from &QTF\tF4");
    EXPECT_TRUE(GetMenuState(bar, 563, MF_BYCOMMAND) & MF_GRAYED);
    // Disconnect: the editor feeds nothing and F4 starts a search again.
    command(t->window, 632);
    EXPECT_FALSE(t->connectedLeaves);
    GetMenuString(bar, 563, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, "Start &QTF Search\tF4");
    close_all(t);
}
