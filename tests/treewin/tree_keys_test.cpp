// tree_keys_test.cpp: every key a tree menu caption shows runs that item. For
// each of the three tree menu bars the captions are read, each key is pressed
// through the program's loop (its accelerator tables, the pane's keys) with a
// window of that bar active, and the command that reaches the window is
// compared with the item's id.
#include "tree_window_fixture.h"

#include "core/undo_record.h"
#include "corpus/corpus_loading.h"
#include "platform/headless.h"
#include "platform/menus.h"
#include "shell/winmain.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"

#include <map>

namespace {

struct KeyName {
    int key = 0;
    bool ctrl = false, shift = false;
};

// The key a caption's text after the tab names; key 0 when it names none.
KeyName parse_key(std::string text)
{
    KeyName k;
    for (;;) {
        if (text.rfind("Ctrl+", 0) == 0) {
            k.ctrl = true;
            text = text.substr(5);
        } else if (text.rfind("Shift+", 0) == 0) {
            k.shift = true;
            text = text.substr(6);
        } else {
            break;
        }
    }
    static const std::map<std::string, int> names = {
        {"Ins", VK_INSERT},         {"Del", VK_DELETE},     {"End", VK_END},      {"Home", VK_HOME},
        {"Page Up", VK_PRIOR},      {"Page Down", VK_NEXT}, {"Space", VK_SPACE},  {"Tab", VK_TAB},
        {"Scroll Lock", VK_SCROLL}, {"CurUp", VK_UP},       {"CurDown", VK_DOWN},
    };
    if (auto it = names.find(text); it != names.end()) {
        k.key = it->second;
    } else if (text.size() >= 2 && text[0] == 'F' && std::isdigit(static_cast<unsigned char>(text[1]))) {
        k.key = VK_F1 + std::atoi(text.c_str() + 1) - 1;
    } else if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
        k.key = std::toupper(static_cast<unsigned char>(text[0]));
    }
    return k;
}

struct Item {
    int id;
    std::string caption;
    KeyName key;
};

void collect_items(HMENU menu, std::vector<Item>& items)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            collect_items(sub, items);
            continue;
        }
        char caption[200] = {};
        GetMenuString(menu, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
        const std::string text = caption;
        const std::size_t tab = text.find('\t');
        const int id = static_cast<int>(GetMenuItemID(menu, i));
        if (tab == std::string::npos || id <= 0)
            continue;
        KeyName key = parse_key(text.substr(tab + 1));
        if (key.key)
            items.push_back({id, text, key});
    }
}

std::vector<int> g_commands;
WNDPROC g_treeProc = nullptr;
WNDPROC g_frameProc = nullptr;
// The frame's own items (window arrangement, help, refresh) stop there.
LRESULT record_frame_commands(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(LOWORD(wparam));
    return CallWindowProc(g_frameProc, window, message, wparam, lparam);
}
LRESULT record_commands(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND) {
        g_commands.push_back(LOWORD(wparam));
        return 0; // recorded only: the test looks at routing, not at the edits
    }
    return CallWindowProc(g_treeProc, window, message, wparam, lparam);
}

} // namespace

class TreeKeysTest : public TreeWindowProgram {
protected:
    // Presses every captioned key of the bar in the window and names the
    // items whose command did not arrive.
    std::vector<std::string> misrouted(HWND window, int bar)
    {
        std::vector<Item> items;
        collect_items(MenuBars[bar], items);
        EXPECT_FALSE(items.empty());
        TreeWindow* t = GetTreeWindow(window);
        g_treeProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record_commands)));
        g_frameProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record_frame_commands)));
        // Items that run another item's command by design.
        const std::map<int, int> same = {{612, 676}, {744, 715}};
        std::vector<std::string> wrong;
        for (const Item& item : items) {
            // A greyed item's key does nothing, as with the menu.
            if (GetMenuState(MenuBars[bar], static_cast<UINT>(item.id), MF_BYCOMMAND) & MF_GRAYED)
                continue;
            SetFocus(t->treePane);
            t->selectionFirst = t->selectionLast = t->root->FirstChild() ? t->root->FirstChild() : t->root;
            g_commands.clear();
            if (item.key.ctrl)
                headless().key(VK_CONTROL, true);
            if (item.key.shift)
                headless().key(VK_SHIFT, true);
            headless().press_key(item.key.key);
            if (item.key.shift)
                headless().key(VK_SHIFT, false);
            if (item.key.ctrl)
                headless().key(VK_CONTROL, false);
            RunLoopUntilIdle();
            // The key brings the item's popup up to date first, as opening it would.
            if (g_commands.empty() &&
                (GetMenuState(MenuBars[bar], static_cast<UINT>(item.id), MF_BYCOMMAND) & MF_GRAYED))
                continue;
            const auto it = same.find(item.id);
            const int expected = it == same.end() ? item.id : it->second;
            if (std::find(g_commands.begin(), g_commands.end(), expected) == g_commands.end()) {
                std::string got;
                for (int c : g_commands)
                    got += " " + std::to_string(c);
                wrong.push_back(item.caption + " (" + std::to_string(item.id) + ") got" + got);
            }
        }
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProc));
        SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
        return wrong;
    }

    // A clipboard node and an undo step, so the paste and Undo items are enabled.
    static void enable_edit_items(TreeWindow* t)
    {
        t->selectionFirst = t->selectionLast = t->root->FirstChild() ? t->root->FirstChild() : t->root;
        CopyNodes(t);
        t->selectionFirst = t->selectionLast = t->root;
        PasteOverNodes(t, TreeClipboardNode());
        UpdateTreeMenus(t);
        RefreshTreeMenus(t);
    }

    static std::string join(const std::vector<std::string>& list)
    {
        std::string all;
        for (const std::string& s : list)
            all += "\n  " + s;
        return all;
    }
};

TEST_F(TreeKeysTest, EveryCaptionedKeyOfTheViewerBarRunsItsItem)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_TRUE(window);
    const auto wrong = misrouted(window, TreeViewerBar);
    EXPECT_TRUE(wrong.empty()) << join(wrong);
}

TEST_F(TreeKeysTest, EveryCaptionedKeyOfTheEditorBarRunsItsItem)
{
    HWND window = open_spy(tree(kTwoClauses));
    ASSERT_TRUE(window);
    TreeWindow* t = GetTreeWindow(window);
    const bool allowed = EditAllowed;
    EditAllowed = true;
    t->locked = 0;
    // The editor's bar, as unlocking puts it up.
    SendMessage(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(MenuBars[TreeEditorBar]),
                reinterpret_cast<LPARAM>(WindowListPopups[TreeEditorBar]));
    enable_edit_items(t);
    const auto wrong = misrouted(window, TreeEditorBar);
    EXPECT_TRUE(wrong.empty()) << join(wrong);
    t->undo = FreeUndoList(t->undo);
    t->locked = 1;
    EditAllowed = allowed;
}

TEST_F(TreeKeysTest, EveryCaptionedKeyOfTheFragmentEditorBarRunsItsItem)
{
    HWND window = open_new_fragment();
    ASSERT_TRUE(window);
    TreeWindow* t = GetTreeWindow(window);
    ASSERT_EQ(InsertChildren(t, nullptr), 1);
    enable_edit_items(t);
    const auto wrong = misrouted(window, FragmentEditorBar);
    EXPECT_TRUE(wrong.empty()) << join(wrong);
}
