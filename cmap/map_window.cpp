// map_window.cpp: the map window's creation, its messages and commands,
// activation, its title, the current variable and the value a query window
// asks it to show, the notify timer and destruction.
#include "cmap/map_window.h"

#include "cmap/lexicon_rows.h"
#include "cmap/map_clipboard.h"
#include "cmap/table_columns.h"
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "core/abstree.h"
#include "core/pool.h"
#include "core/undo_record.h"
#include "corpus/corpus_description.h"
#include "corpus/text_info.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/search_job.h"
#include "query/search_manager.h"
#include "query/search_messages.h"
#include "shell/button_bar.h"
#include "shell/button_sets.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/toolbar_windows.h"
#include "shell/window_kinds.h"
#include "shell/window_routines.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Runs an MDI child that shows a tree of rows beside a table of columns, for a corpus variable or
// a lexicon. The window procedures look up the MapWindow object tied to the child and hand it
// messages; WM_CREATE builds that object, WM_DESTROY tears it down, and the view borrows its
// parent's. A change of variable deletes the outline and builds another, because root, current and
// rows all point into one tree. Menus, toolbar, column list and lexicon are globals shared between
// windows, so code points CurrentColumnList and CurrentLexicon at this map before walking rows,
// and updates the menus only while ActiveMapWindow is this window.
HWND ActiveMapWindow = nullptr;

namespace {

// The title words of the kinds, in kind order.
constexpr const char* kTitleWords[] = {"Corpus Map", "Project", "Lexicon", "Structary"};
// Bounds the clamp in Create, which keeps the kind a valid index into kTitleWords; a further kind
// needs its title word and this count changed together.
constexpr int kKindCount = 4;

// The fixed count columns, 16 bytes a title.
constexpr char kCorpusCountTitles[] = "Texts\0\0\0\0\0\0\0\0\0\0\0"
                                      "Subtexts\0\0\0\0\0\0\0\0"
                                      "Speakers\0\0\0\0\0\0\0\0"
                                      "Text units\0\0\0\0\0\0"
                                      "TU elements\0\0\0\0\0"
                                      "Words\0\0\0\0\0\0\0\0\0\0\0";
// The zeros pad a title to the stride: "Normal" has 6 letters and 10 zeros, 16 bytes, so title i
// starts at byte 16 * i. A title added here needs the same padding, and the count of 3 that Create
// passes must grow with it.
constexpr char kLexiconCountTitles[] = "Normal\0\0\0\0\0\0\0\0\0\0"
                                       "Ignored\0\0\0\0\0\0\0\0\0"
                                       "Both\0\0\0\0\0\0\0\0\0\0\0\0";
constexpr int kTitleStride = 16;
// The status button's caption and face while a map is active.
constexpr int kStatusBrowse = 5201;
// Longest value text of WM_USER + 74 looked at.
constexpr std::size_t kValueTextSize = 256;

LRESULT default_child(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefMDIChildProc(window, message, wparam, lparam);
}

// Takes the pointer by reference and leaves it null, so releasing the same field twice does
// nothing the second time.
void free_text(char*& text)
{
    if (text)
        PoolFree(text);
    text = nullptr;
}

// Reads n characters of both strings without looking for their ends, so callers compare lengths
// first. The casts matter because tolower is undefined for a negative char, which accented letters
// can be.
bool starts_with_nocase(const char* text, const char* prefix, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The row whose names follow the path "a:b:c" from `node`'s children; the
// first row that matched the first component is kept as the fallback.
VAR_V* find_by_path(VAR_V* node, const char* text, bool deep, VAR_V*& fallback, int depth = 0)
{
    // Bounds the recursion, which descends for deeper rows as well as for further path components.
    // Past the limit the branch counts as not found, though a fallback noted earlier still stands.
    if (depth > 64)
        return nullptr;
    // For "Genre:News" first is 5 and whole is 10; without a colon the two are equal.
    const char* colon = std::strchr(text, ':');
    const std::size_t first = colon ? static_cast<std::size_t>(colon - text) : std::strlen(text);
    const std::size_t whole = std::strlen(text);
    // Siblings are taken in order and a child's own subtree is searched before the next sibling,
    // so an earlier branch wins over a later one.
    for (VAR_V* child = node->FirstChild(); child; child = child->Next()) {
        const char* name = child->label ? child->label : "";
        // The whole remaining text is tried before it is split, so a row whose own label contains
        // a colon can still be found.
        if (std::strlen(name) == whole && starts_with_nocase(name, text, whole))
            return child;
        // This is a prefix test: "Genre" also accepts a row labelled "Genres". The length check
        // keeps the comparison inside the label, and first > 0 stops an empty component from
        // matching everything.
        if (first > 0 && std::strlen(name) >= first && starts_with_nocase(name, text, first)) {
            if (!fallback)
                fallback = child;
            // The rest of the path is sought among direct children, with deep off, so "Genre:News"
            // needs News immediately below Genre. When that fails the loop goes on, and a later
            // sibling may still complete the path.
            if (colon)
                if (VAR_V* found = find_by_path(child, colon + 1, false, fallback, depth + 1))
                    return found;
        }
        if (deep)
            if (VAR_V* found = find_by_path(child, text, true, fallback, depth + 1))
                return found;
    }
    return nullptr;
}

} // namespace

// Prefers a full match and otherwise settles for the row that matched the start of the path. If
// Genre has no child News, "Genre:News" returns the Genre row; null means that not even the first
// component matched.
VAR_V* FindRowByPath(VAR_V* root, const char* text, bool deep)
{
    VAR_V* fallback = nullptr;
    if (!root || !text)
        return nullptr;
    VAR_V* found = find_by_path(root, text, deep, fallback);
    return found ? found : fallback;
}

// Gives null for a null window, and callers test the result because messages can arrive while no
// object is attached to the window.
MapWindow* GetMapWindow(HWND window)
{
    HLOCAL handle = nullptr;
    return window ? static_cast<MapWindow*>(GetWindowObject(window, &handle)) : nullptr;
}

bool MapWindow::Create(HWND child)
{
    window = child;
    // The kind is taken from a global at creation time and clamped, so a value of 7 becomes 3 and
    // a negative one 0. Later code indexes tables with it directly.
    kind = std::clamp(NextMapKind, 0, kKindCount - 1);
    // -1 stands for no selected column; the menu code tests for >= 0 before it looks a column up.
    selectedColumn = -1;
    // Room for the rows of the tallest pane, and the partly shown row after them; made
    // before the panes, whose first size lays the rows out.
    capacity = GetSystemMetrics(SM_CYSCREEN) / RowHeight() + 2;
    // With a screen 1080 high and rows of 20, capacity is 54 + 2 = 56. If the allocation fails,
    // rows stays null and capacity becomes 0, so the two fields still agree.
    rows = static_cast<VAR_V**>(PoolAlloc(sizeof(VAR_V*) * static_cast<std::size_t>(capacity)));
    if (rows)
        std::fill(rows, rows + capacity, nullptr);
    else
        capacity = 0;
    // Created with no size, as the layout places the panes once the client size is known. The
    // view's procedure reaches this object through the parent, so the object must already be
    // attached to the child window.
    view = CreateWindowEx(0, "CMapV", "", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0, child,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(MapViewId)), AppInstance, nullptr);
    pane = CreateWindowEx(0, "CMapP", "", WS_CHILD | WS_VSCROLL, 0, 0, 0, 0, child,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(MapPaneId)), AppInstance, nullptr);
    if (view)
        ShowWindow(view, SW_SHOW);
    if (pane)
        ShowWindow(pane, SW_SHOW);

    columns = new HEADFRAME;
    // A corpus map starts on the first variable, if there is one; the other kinds load a lexicon
    // instead. Either must be in place before the description text is made and the outline is
    // built.
    if (kind == CorpusMapKindIndex) {
        variableRoot = CurrentVariables();
        variable = variableRoot ? static_cast<VAR*>(variableRoot->firstChild) : nullptr;
        AddPlainColumns(columns, kCorpusCountTitles, MapCountKinds, kTitleStride, ColumnTexts, MapTypeCorpus);
    } else {
        AddPlainColumns(columns, kLexiconCountTitles, 3, kTitleStride, 6,
                        kind == LexiconMapKind ? MapTypeLexicon : MapTypeStructary);
        CreateLexicon();
    }
    MakeDescriptionText();

    // A memory context used for measuring text. The row font is selected before BuildOutline hands
    // the context to the rows, since their widths depend on it.
    measure = CreateCompatibleDC(nullptr);
    if (measure && RowFont())
        SelectObject(measure, RowFont());
    headingHeight = MapHeadingHeight;
    tableLeft = MapInitialTableLeft;
    splitter = MapInitialSplitter;
    tableRight = tableLeft + VisibleWidth(columns);

    // Posted, not sent, so the focus moves to the view after creation has finished.
    PostMessage(child, WM_SETFOCUS, 0, 0);
    MapWindows[kind] = child;

    // The outline comes after the columns, the measuring context and the row array, because
    // BuildOutline uses all three.
    BuildFixedColumnOrder(columns);
    BuildOutline();
    UpdateTitle();
    return true;
}

namespace {
// Set while the variable box itself chooses the variable: the box is not
// told to select what it has just selected.
bool g_box_drives_selection = false;
} // namespace

// Fills the toolbar's shared box from this map's variables. It clears the old entries first, so
// calling it on each activation adds no duplicates.
void MapWindow::FillVariableCombo()
{
    HWND box = ToolbarWindowsAvailable() ? ToolbarControls[VariableComboControl] : nullptr;
    if (!box || kind != CorpusMapKindIndex)
        return;
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    // The node's address is passed in place of a string and comes back as the item data. The
    // lookup in SelectVariableInCombo and the box's command both depend on this.
    for (ABSTREE* v = variableRoot ? variableRoot->firstChild : nullptr; v; v = v->nextSibling)
        SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v));
    SelectVariableInCombo();
}

// Does nothing while the box itself is driving the change or another map is active, as the box
// then belongs to that other map.
void MapWindow::SelectVariableInCombo()
{
    HWND box = ToolbarWindowsAvailable() ? ToolbarControls[VariableComboControl] : nullptr;
    if (!box || g_box_drives_selection || ActiveMapWindow != window)
        return;
    const LRESULT n = SendMessage(box, CB_GETCOUNT, 0, 0);
    // Compares addresses, not names. The cast to ABSTREE* matches the type stored when the box was
    // filled, so the pointers compare equal even if the base class sits at an offset. CB_SETCURSEL
    // sends no selection notice, so this does not come back as a command.
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessage(box, CB_GETITEMDATA, i, 0) ==
            reinterpret_cast<LRESULT>(static_cast<ABSTREE*>(variable))) {
            SendMessage(box, CB_SETCURSEL, i, 0);
            return;
        }
}

// When the box has the focus, gives it back to the view; otherwise focuses the box and opens its
// list, so the same command goes in and out.
void MapWindow::ToggleVariableBox()
{
    HWND box = ToolbarWindowsAvailable() ? ToolbarControls[VariableComboControl] : nullptr;
    if (!box)
        return;
    if (GetFocus() == box) {
        if (view)
            SetFocus(view);
        return;
    }
    SetFocus(box);
    SendMessage(box, CB_SHOWDROPDOWN, TRUE, 0);
}

// Releases the old text before copying the new one, so it can be called again whenever the
// variable changes. With no labelled variable the kind's title word is used.
void MapWindow::MakeDescriptionText()
{
    if (kind != CorpusMapKindIndex) {
        MakeLexiconDescription();
        return;
    }
    free_text(description);
    if (variable && variable->label)
        description = DupString(variable->label);
    else
        description = DupString(kTitleWords[kind]);
}

// Builds the tree and resets the selection to its top row. It does not release an earlier tree, so
// DeleteOutline must run first when one exists.
void MapWindow::BuildOutline()
{
    // Set before any rows are made, since the column count read below and the rows' statistics
    // refer to the current column list.
    SetCurrentColumnList(columns);
    if (kind == CorpusMapKindIndex && variable) {
        SelectVariableInCombo();
        root = MakeCorpusMapOutline(variable, CorpusName, measure);
    } else if (kind != CorpusMapKindIndex) {
        BuildLexiconOutline();
    }
    if (!root) {
        // A map without its rows yet (no variable, or a kind whose rows come later): its top row alone.
        root = static_cast<VAR_V*>(VAR_V().Create());
        if (root) {
            // The top row takes the corpus name, or the kind's title word when the name is empty.
            // It goes through the same measuring context as ordinary rows.
            root->InitNamed(measure, CorpusName[0] ? CorpusName : kTitleWords[kind], nullptr, 0, false,
                            kind == CorpusMapKindIndex
                                ? MapRowRoot
                                : (kind == LexiconMapKind ? MapRowLexicon : MapRowStructary),
                            nullptr, 0, false);
            root->EnsureStatFrame();
        }
    }
    columnCount = CurrentColumnCount;
    CountVisibleColumns(columns, columnCount);
    visibleColumns = CountVisibleColumns(columns, columnCount);
    if (root)
        ABSTREE::ForEach(root, CollapseIfChildrenVisitor);
    // The old indexes mean nothing in a new tree, so selection and scrolling return to the top
    // before the rows are counted and the visible ones filled in.
    current = root;
    currentRow = 0;
    firstRow = 0;
    RecountRows();
    FillVisibleRows(false);
    UpdateSelectionFrame();
    if (pane)
        InvalidateRect(pane, nullptr, TRUE);
    AfterRowChange();
}

// Clears the pointers along with the tree: current and the entries of rows refer to its nodes and
// would dangle otherwise. The array itself is kept for the next outline.
void MapWindow::DeleteOutline()
{
    if (lexicon)
        DeleteLexiconOutline(lexicon, root);
    else
        DeleteMapOutline(root);
    root = nullptr;
    current = nullptr;
    if (rows)
        std::fill(rows, rows + capacity, nullptr);
}

void MapWindow::UpdateTitle()
{
    // snprintf cuts a long corpus name so that the title fits in 79 characters and its terminator.
    char title[80];
    std::snprintf(title, sizeof title, "%s %s", CorpusName, kTitleWords[kind]);
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title));
}

// Choosing the variable already shown is ignored, which spares a rebuild and keeps the selected
// row and scroll position.
void MapWindow::SetCurrentVariable(VAR* next)
{
    if (kind != CorpusMapKindIndex || !next || next == variable)
        return;
    // The old tree goes before the new variable is set and built, because BuildOutline overwrites
    // root.
    DeleteOutline();
    variable = next;
    MakeDescriptionText();
    BuildOutline();
    UpdateVerticalScrollBar();
    InvalidateRect(window, nullptr, TRUE);
    if (view)
        InvalidateRect(view, nullptr, TRUE);
}

// Delays the selection notice: each call cancels the pending timer, so a quick run of row changes
// ends in one message after the last. If no timer can be had, the notice is posted at once so it
// is not lost.
void MapWindow::RestartNotifyTimer()
{
    KillTimer(window, MapNotifyTimer);
    notifyTimer = SetTimer(window, MapNotifyTimer, MapNotifyDelay, nullptr);
    if (!notifyTimer && FrameWindow)
        PostMessage(FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(window));
}

namespace {

// A string of the table with its one "%s" replaced by the word (the table's
// text is never used as a format).
std::string with_word(int id, const char* word)
{
    // A missing string counts as empty text. "Open %s" with the word "News" gives "Open News", and
    // percent signs in the word stay literal.
    std::string text = platform::LoadStringResource(id).value_or("");
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, word);
    return text;
}

void set_item_text(HMENU menu, UINT id, const std::string& text)
{
    // ModifyMenu replaces the item's state along with its text, leaving it enabled and unchecked,
    // so graying or checking must follow this call.
    ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING, id, text.c_str());
}

} // namespace

// Derives the menu items from the current state and keeps nothing between calls, so callers simply
// change a field and call it. The inactive window is turned away because the bars are shared.
void MapWindow::UpdateMenus()
{
    if (ActiveMapWindow != window)
        return;
    const int bar =
        kind == CorpusMapKindIndex ? CorpusMapBar : (kind == LexiconMapKind ? LexiconBar : StructaryBar);
    HMENU menu = MenuBars[bar];
    if (!menu)
        return;
    // Browse names the current row.
    const char* name = current && current->label ? current->label : nullptr;
    set_item_text(menu, 563, name ? with_word(202, name) : platform::LoadStringResource(202).value_or(""));
    // Visibility is kept in the layout numbers: a heading height of 0 means hidden, and so does a
    // splitter left of tableLeft. With tableLeft at 200, a splitter at 199 hides the table and one
    // at 200 shows it.
    const bool heading = headingHeight > 0, table = splitter >= tableLeft;
    set_item_text(menu, 785,
                  std::string(heading ? "Hide " : "Show ") + platform::LoadStringResource(200).value_or(""));
    set_item_text(menu, 786,
                  std::string(table ? "Hide " : "Show ") + platform::LoadStringResource(201).value_or(""));
    EnableMenuItem(menu, 786, MF_BYCOMMAND | (columns ? MF_ENABLED : MF_GRAYED));
    const QueryRecord* column = selectedColumn >= 0 ? ColumnAt(columns, selectedColumn) : nullptr;
    EnableMenuItem(menu, 567, MF_BYCOMMAND | (column && column->query ? MF_ENABLED : MF_GRAYED));
    const UINT deletable = CanDeleteSelectedColumn() ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, 787, MF_BYCOMMAND | deletable);
    EnableMenuItem(menu, 790, MF_BYCOMMAND | deletable);
    // Copies are handed to the two searches, so selectedColumn keeps its value whatever they do
    // with their argument. With no selected column the searches are skipped and both moves are
    // grayed.
    int before = selectedColumn, after = selectedColumn;
    const bool left = column && PreviousVisibleColumn(columns, before);
    const bool right = column && NextVisibleColumn(columns, after);
    EnableMenuItem(menu, 788, MF_BYCOMMAND | (left ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, 789, MF_BYCOMMAND | (right ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, 600, MF_BYCOMMAND | (undo ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, 633, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(menu, 633, MF_BYCOMMAND | (autoconnect ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(menu, 632, MF_BYCOMMAND | (connected.empty() ? MF_GRAYED : MF_ENABLED));
    // The search direction: the popup's title names it, its item is checked.
    const char* direction = searchDirection ? "Forwards" : "Backwards";
    // The popup is found by what it contains, not by position, since an MDI frame can put a system
    // menu in front of the bar's items when a child is maximized.
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        HMENU popup = GetSubMenu(menu, i);
        // GetMenuState answers -1 when the popup has no item with that id.
        if (!popup || GetMenuState(popup, 563, MF_BYCOMMAND) == static_cast<UINT>(-1))
            continue;
        // The submenu's title has no command id of its own, so the entry is recognised by its
        // holding item 714 and is changed by position.
        for (int k = 0, m = GetMenuItemCount(popup); k < m; ++k)
            if (HMENU sub = GetSubMenu(popup, k);
                sub && GetMenuState(sub, 714, MF_BYCOMMAND) != static_cast<UINT>(-1))
                ModifyMenu(popup, static_cast<UINT>(k), MF_BYPOSITION | MF_POPUP | MF_STRING,
                           reinterpret_cast<UINT_PTR>(sub), with_word(203, direction).c_str());
    }
    // 714 stands for direction 0 and 715 for direction 1, the same mapping as in OnCommand, so
    // exactly one of the two is checked.
    CheckMenuItem(menu, 714, MF_BYCOMMAND | (searchDirection ? MF_UNCHECKED : MF_CHECKED));
    CheckMenuItem(menu, 715, MF_BYCOMMAND | (searchDirection ? MF_CHECKED : MF_UNCHECKED));
    UpdateToolbarButtons();
    EnableMenuItem(menu, 565, MF_BYCOMMAND | (root ? MF_ENABLED : MF_GRAYED));
    // Only items inside the popups change: the bar itself is not drawn again
    // (activation draws it).
}

// Applies the same conditions as the menu items to the toolbar; a change to when a command is
// allowed has to be made in both places.
void MapWindow::UpdateToolbarButtons()
{
    ButtonBar* bar = ToolbarButtonBar;
    if (!bar || ActiveMapWindow != window)
        return;
    const QueryRecord* column = SelectedColumnRecord();
    int before = selectedColumn, after = selectedColumn;
    const bool deletable = CanDeleteSelectedColumn();
    // For the heading and table buttons, pressed means hidden, the reverse of the menu's Show and
    // Hide wording.
    ButtonBar::SetButtonPressed(bar, 107, true, headingHeight == 0);
    ButtonBar::SetButtonPressed(bar, 110, columns != nullptr, splitter < tableLeft);
    ButtonBar::EnableButton(bar, 111, deletable);
    ButtonBar::EnableButton(bar, 55, deletable);
    ButtonBar::EnableButton(bar, 112, column && PreviousVisibleColumn(columns, before));
    ButtonBar::EnableButton(bar, 113, column && NextVisibleColumn(columns, after));
    ButtonBar::EnableButton(bar, 76, column && column->query);
    ButtonBar::SetButtonPressed(bar, 48, true, !autoconnect);
    ButtonBar::EnableButton(bar, 88, !connected.empty());
    ButtonBar::EnableButton(bar, 23, undo != nullptr);
    if (ButtonRecord* owner = ButtonBar::FindOwnerOfSubItem(bar, 62))
        ButtonBar::SelectSubItem(bar, owner, searchDirection, true);
}

// Called once current has been set: the menus name that row, and the delayed notice tells the
// frame about it.
void MapWindow::AfterRowChange()
{
    UpdateMenus();
    // The information pane and the menus follow the row in later steps.
    if (pane)
        InvalidateRect(pane, nullptr, TRUE);
    RestartNotifyTimer();
}

// Accepts "variable = value" or a bare value. "Genre = News" switches to Genre and then selects
// the row News; an unknown variable name leaves the present one, and the value is sought there.
void MapWindow::ShowValue(const char* text)
{
    if (!text)
        return;
    // Read on a bounded copy: the caller's text stays as it was.
    char copy[kValueTextSize];
    // Text beyond 255 characters is dropped. The copy is needed because the parsing below writes
    // terminators into it.
    std::snprintf(copy, sizeof copy, "%s", text);
    const char* value = copy;
    // The first equals sign splits the text. Blanks before it are trimmed by moving the end of the
    // name back, so "Genre  = News" yields "Genre".
    if (char* equals = std::strchr(copy, '=')) {
        char* name_end = equals;
        while (name_end > copy && name_end[-1] == ' ')
            --name_end;
        *name_end = 0;
        if (copy[0] && kind == CorpusMapKindIndex && variableRoot)
            if (VAR* named = variableRoot->FindChildByDisplayName(copy))
                SetCurrentVariable(named);
        value = equals + 1;
        while (*value == ' ')
            ++value;
    } else {
        StripSingleSubtext(copy);
    }
    // Runs after the variable switch, because that replaces the tree being searched. An empty
    // value, as in "Genre =", changes the variable alone.
    if (*value)
        SelectNodeByPath(value);
}

// Searches the whole tree, not just the top level. When nothing matches, the selection stays where
// it was.
void MapWindow::SelectNodeByPath(const char* text)
{
    if (VAR_V* node = FindRowByPath(root, text, true))
        SelectNode(node, false);
}

// Brings the rows in line with the present columns without rebuilding the tree, so the current row
// survives.
void MapWindow::Refresh()
{
    SetCurrentColumnList(columns);
    columnCount = CurrentColumnCount;
    if (root)
        ABSTREE::ForEach(root, [](ABSTREE* n) {
            static_cast<VAR_V*>(n)->EnsureStatFrame();
            return 0;
        });
    if (!RecountRows())
        LayoutTablePane();
    if (pane)
        InvalidateRect(pane, nullptr, TRUE);
}

// Swaps the shared menu bar and toolbar in or out for this window. The order inside matters, as
// several helpers check ActiveMapWindow first.
void MapWindow::Activate(bool active)
{
    const int bar =
        kind == CorpusMapKindIndex ? CorpusMapBar : (kind == LexiconMapKind ? LexiconBar : StructaryBar);
    if (ButtonBar* buttons = ToolbarButtonBar) {
        const ButtonSet& set = ButtonSets[MapButtonSetFirst + std::clamp(kind, 0, 3)];
        ButtonBar::SetButtons(buttons, active ? set.records : nullptr, active ? set.count : 0);
    }
    // The main bar's status button offers browsing while a map is active.
    if (ButtonBar* main = MainCommandButtonBar) {
        if (active) {
            ButtonBar::SetStatusCaptionFromResource(main, kStatusBrowse);
            ButtonBar::LoadStatusFace(main, kStatusBrowse, true);
        } else if (!SearchJobPointer) {
            // Reached only when no search job exists; during a search the status button is left as
            // it is.
            ButtonBar::ResetStatusButton(main, false);
        }
    }
    if (active) {
        if (MdiClientWindow && MenuBars[bar])
            SendMessage(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(MenuBars[bar]),
                        reinterpret_cast<LPARAM>(WindowListPopups[bar]));
        // Must come before the box is filled and the menus updated: SelectVariableInCombo and
        // UpdateMenus return early for a window that is not the active one.
        ActiveMapWindow = window;
        if (ToolbarWindowsAvailable()) {
            FillVariableCombo();
            // Kinds 0 to 3 map to toolbar modes 5 to 8.
            LayoutToolbarByMode(kind + 5);
        }
        if (view)
            SetFocus(view);
        UpdateMenus();
    } else {
        if (MdiClientWindow && MenuBars[EmptyFrameBar])
            SendMessage(MdiClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(MenuBars[EmptyFrameBar]),
                        reinterpret_cast<LPARAM>(WindowListPopups[EmptyFrameBar]));
        if (ToolbarWindowsAvailable())
            LayoutToolbarByMode(ToolbarModeNone);
        // Cleared only if it still names this window, so a map that has already taken over is not
        // disturbed.
        if (ActiveMapWindow == window)
            ActiveMapWindow = nullptr;
    }
    if (ToolbarWindowsAvailable())
        SyncToolbarWithMenu();
    // Draws the bar once at the end, after the menu has been set and its items updated.
    if (FrameWindow)
        DrawMenuBar(FrameWindow);
}

// Releases what the object owns while the window handle is still valid. Fields are reset as they
// are released, so code reached from later steps finds null and not a dead pointer.
void MapWindow::Destroy()
{
    CQUERY::Delete(browseQuery);
    browseQuery = nullptr;
    if (!connected.empty()) {
        // The frame tells the connected queries once.
        connected.clear();
        // Sent, not posted, so that the frame handles it while this window and its object still
        // exist; the list is already empty by then.
        if (FrameWindow)
            SendMessage(FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(window));
        UpdateMenus();
    }
    KillTimer(window, MapNotifyTimer);
    KillTimer(window, MapDragTimer);
    free_text(rowName);
    free_text(description);
    if (cellClip)
        DeleteObject(cellClip);
    if (outlineClip)
        DeleteObject(outlineClip);
    cellClip = outlineClip = nullptr;
    undo = FreeUndoList(undo);
    pendingRecords.clear();
    // Precedes DestroyLexicon, since a lexicon outline is deleted through its lexicon, and
    // precedes the release of rows, which it clears.
    DeleteOutline();
    DestroyLexicon();
    // The global list is detached before the columns are deleted, so it does not go on pointing at
    // freed memory.
    if (CurrentColumnList == columns)
        SetCurrentColumnList(nullptr);
    if (columns)
        DLLIST::DeleteList(columns);
    columns = nullptr;
    if (rows)
        PoolFree(rows);
    rows = nullptr;
    capacity = 0;
    if (measure)
        DeleteDC(measure);
    measure = nullptr;
    // The slot is cleared only if it holds this window, so another map of the same kind keeps its
    // entry.
    if (kind >= 0 && kind < 8 && MapWindows[kind] == window)
        MapWindows[kind] = nullptr;
    if (ActiveMapWindow == window)
        ActiveMapWindow = nullptr;
}

void MapWindow::OnCommand(int id, int code, LPARAM)
{
    switch (id) {
        case 9:
            // Code 1 is CBN_SELCHANGE. An empty selection returns -1 and is ignored.
            if (code == 1 && kind == CorpusMapKindIndex) {
                HWND box = ToolbarControls[VariableComboControl];
                const LRESULT item = box ? SendMessage(box, CB_GETCURSEL, 0, 0) : -1;
                if (item >= 0) {
                    auto* chosen = reinterpret_cast<ABSTREE*>(SendMessage(box, CB_GETITEMDATA, item, 0));
                    // The flag spans the whole rebuild, because BuildOutline would otherwise set
                    // the selection of the box that is still reporting its own change.
                    g_box_drives_selection = true;
                    SetCurrentVariable(static_cast<VAR*>(chosen));
                    g_box_drives_selection = false;
                }
            }
            return;
        case 519: SendMessage(window, WM_CLOSE, 0, 0); return;
        case 719: ExpandToLevel(4); return;
        case 721: ExpandToLevel(1); return;
        case 722: ExpandToLevel(2); return;
        case 723: ExpandToLevel(3); return;
        case 724: ExpandToLevel(0); return;
        case 675:
            if (kind == CorpusMapKindIndex)
                ToggleVariableBox();
            else
                ShowOptions();
            return;
        case 740: SelectRow(0, nullptr, false); return;
        case 563: BrowseCorpus(); return;
        case 565: Save(); return;
        case 710: FindNext(); return;
        case FindElementId:
        case FindNodeId:
            if (code == FindFieldEnter)
                FindNext();
            return;
        case 567: OpenColumnQuery(); return;
        case 600: UndoColumns(); return;
        case 619: PasteClipboard(); return;
        case 620: CutSelection(); return;
        case 621: CopySelection(); return;
        case 632: DisconnectQueries(); return;
        case 633:
            autoconnect = !autoconnect;
            UpdateMenus();
            return;
        case 629:
        case 714:
        case 715:
            // 629 flips the direction, 1 to 0 and 0 to 1, while 714 and 715 set it outright to 0
            // and 1.
            searchDirection = id == 629 ? 1 - searchDirection : id - 714;
            UpdateMenus();
            return;
        case 784:
        case 790: EditColumn(id == 790); return;
        case 787:
            // Only a deletion that took place closes an undo group and refreshes the columns.
            if (DeleteSelectedColumn()) {
                CloseUndoGroup(undo);
                RefreshColumns();
            }
            return;
        case 788:
        case 789: ShiftSelectedColumn(id == 788); return;
        case 785: ToggleHeading(); return;
        case 753: // Ctrl+T of the accelerators, which the menu shows as Show Table's key
        case 786: ToggleTable(); return;
        case 791: CycleFocus(true); return;
        case 799: Refresh(); return;
        default: return;
    }
}

LRESULT MapWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == DragOverMessage) {
        // The column under the dragged query: the drop goes after it.
        POINT at{};
        // The position comes from the cursor, not the message, and is turned into view coordinates
        // for the column lookup. Nothing is done while the view holds the mouse capture itself.
        GetCursorPos(&at);
        if (view && GetCapture() != view) {
            ScreenToClient(view, &at);
            OnDragOver(at.x);
        }
        return 0;
    }
    // Covers mouse moves, the left button's down, up and double click, and right button down, so
    // these get no case in the switch below.
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDOWN)
        return OnFrameMouse(message, wparam, lparam);
    switch (message) {
        case WM_SETCURSOR:
            if (!minimized && LOWORD(lparam) == HTCLIENT) {
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(window, &at);
                // The splitter's range excludes its right edge: at 200 with a width of 4 it covers
                // 200 to 203. Drag mode 15 keeps the sizing cursor when the pointer runs off the
                // strip.
                if (dragMode == 15 || (at.x >= splitter && at.x < splitter + MapSplitterWidth)) {
                    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                    return 1;
                }
            }
            return default_child(window, message, wparam, lparam);
        case WM_SIZE:
            // A height of 0, as when the window is minimized, is skipped, so the last real size
            // and layout are kept.
            if (HIWORD(lparam) != 0) {
                clientWidth = LOWORD(lparam);
                clientHeight = HIWORD(lparam);
                LayoutPanes();
            }
            maximized = wparam == SIZE_MAXIMIZED;
            minimized = wparam == SIZE_MINIMIZED;
            return default_child(window, message, wparam, lparam);
        case WM_SETFOCUS:
            if (view)
                SetFocus(view);
            return default_child(window, message, wparam, lparam);
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            PaintSplitter(dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_CLOSE:
            // Destruction is posted to the MDI client, so the window is still alive when this
            // handler returns.
            if (SendMessage(window, WM_QUERYENDSESSION, 0, 0))
                PostMessage(MdiClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
            return 0;
        case WM_QUERYENDSESSION: return 1;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize.x = 108;
            info->ptMinTrackSize.y = 107;
            return default_child(window, message, wparam, lparam);
        }
        case WM_KEYDOWN: OnKeyDown(static_cast<int>(wparam)); return 0;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            // Other ids go to DefMDIChildProc, which needs the system commands of the child
            // window; a new command outside these ranges would not reach OnCommand from here.
            const bool known = id == 9 || id == 519 || (id >= 563 && id <= 799);
            if (!known)
                return default_child(window, message, wparam, lparam);
            OnCommand(id, HIWORD(wparam), lparam);
            return 0;
        }
        case WM_TIMER:
            if (wparam == MapNotifyTimer) {
                // Windows timers repeat, so this one is stopped at its first tick to send a single
                // notice.
                KillTimer(window, MapNotifyTimer);
                notifyTimer = 0;
                if (FrameWindow)
                    PostMessage(FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(window));
            }
            return 0;
        case WM_MDIACTIVATE:
            // lparam holds the window being activated, so a map that is losing activation sees a
            // different handle and gets false.
            Activate(reinterpret_cast<HWND>(lparam) == window);
            return default_child(window, message, wparam, lparam);
        case KindQueryMessage: return kind + MapWindowKindBase;
        case NotifyOwnerMessage:
            if (wparam == 24)
                UpdateTitle();
            return 0;
        case ShowValueMessage:
            // wparam tells what lparam is: nonzero for a tree node whose label is used, zero for
            // plain text. A node without a label is harmless, as ShowValue returns on null.
            if (lparam)
                ShowValue(wparam ? reinterpret_cast<ABSTREE*>(lparam)->label
                                 : reinterpret_cast<const char*>(lparam));
            return default_child(window, message, wparam, lparam);
        case TextEntryStateMessage: return SplitMasks();
        case SearchHitMessage:
            // A column whose search runs is computed once, when the search ends.
            if (IsPendingRecord(reinterpret_cast<QueryResult*>(lparam)))
                return 0;
            return UpdateQueryColumns(reinterpret_cast<QueryResult*>(lparam), false);
        case SelectionListMessage: return UpdateQueryColumns(reinterpret_cast<QueryResult*>(lparam), false);
        case SearchProgressMessage:
            if (wparam == SearchProgressCode && lparam) {
                auto* cell = reinterpret_cast<SearchCell*>(lparam);
                if (cell->state == SearchCellStarted)
                    CollectPendingRecords();
                else if (cell->state == SearchCellFinished)
                    OnSearchFinished(cell);
            }
            return default_child(window, message, wparam, lparam);
        case LinkMessage:
            if (wparam == 0) {
                ConnectQuery(reinterpret_cast<CQUERY*>(lparam));
                return 0;
            }
            if (wparam == 2) {
                // A query that is not in the list is ignored. The menus depend only on whether the
                // list is empty, so they are updated when the last query leaves.
                auto at = std::find(connected.begin(), connected.end(), reinterpret_cast<CQUERY*>(lparam));
                if (at != connected.end()) {
                    connected.erase(at);
                    if (connected.empty())
                        UpdateMenus();
                }
            }
            return default_child(window, message, wparam, lparam);
        case DropMessage:
            // These three codes are answered with 1 and no drop is carried out; other codes go to
            // OnQueryDrop.
            if (wparam == 99 || wparam == 100 || wparam == 101)
                return 1;
            // Answered 0: the drag's source is not told the drop was taken.
            OnQueryDrop(static_cast<int>(wparam), reinterpret_cast<void*>(lparam));
            return 0;
        default: return default_child(window, message, wparam, lparam);
    }
}

// Owns the life of the MapWindow object. Messages that come before WM_CREATE has attached it, or
// after its release, go to the default MDI handling.
LRESULT MdiCMapWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: {
            MdiClientWindow = GetParent(window);
            FrameWindow = GetParent(MdiClientWindow);
            void* block = PoolAlloc(sizeof(MapWindow));
            // Returning -1 from WM_CREATE makes window creation fail.
            if (!block)
                return -1;
            auto* map = new (block) MapWindow;
            // Attached before Create runs, because the child panes made there send messages that
            // look the object up. On failure the object was built in a pool block, so it is
            // destroyed and freed in two steps.
            if (!SetWindowObject(window, map)) {
                map->~MapWindow();
                PoolFree(block);
                return -1;
            }
            map->Create(window);
            return 0;
        }
        case WM_DESTROY: {
            if (MapWindow* map = GetMapWindow(window)) {
                // Destroy needs the window and comes first. The link is then released before the
                // memory, so that later messages such as WM_NCDESTROY do not reach a freed object.
                map->Destroy();
                ReleaseWindowObject(window);
                map->~MapWindow();
                PoolFree(map);
            }
            return default_child(window, message, wparam, lparam);
        }
        default: break;
    }
    MapWindow* map = GetMapWindow(window);
    if (map)
        CurrentLexicon = map->lexicon; // the rows this window walks read through its index
    return map ? map->OnMessage(message, wparam, lparam) : default_child(window, message, wparam, lparam);
}

// Passes the view's messages to the parent's object, with the lexicon switched as in the MDI
// procedure. Creation and destruction messages end here, since the parent's object handles the
// setup and teardown.
LRESULT CMapVWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE:
        case WM_NCDESTROY:
        case WM_DESTROY:
        case WM_CLOSE: return 0;
        default: break;
    }
    MapWindow* map = GetMapWindow(GetParent(window));
    if (map)
        CurrentLexicon = map->lexicon;
    return map ? map->OnViewMessage(window, message, wparam, lparam)
               : DefWindowProc(window, message, wparam, lparam);
}

// Paints the pane plain white and leaves other messages to the default procedure; it does not use
// the map object at all.
LRESULT CMapPWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE:
        case WM_NCDESTROY:
        case WM_DESTROY:
        case WM_CLOSE: return 0;
        case WM_PAINT: {
            // The information pane's lines come in a later step: its ground alone.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT r;
            GetClientRect(window, &r);
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            EndPaint(window, &ps);
            return 0;
        }
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

namespace {

CQUERY* selection_query(HWND window)
{
    MapWindow* map = GetMapWindow(window);
    return map ? map->BuildQueryFromSelection() : nullptr;
}

bool selection_text(HWND window, char* buffer, std::size_t size)
{
    MapWindow* map = GetMapWindow(window);
    // Falls back to the node at the current row index when current is null. If neither gives a
    // node, the result is false and the buffer is left untouched.
    VAR_V* node = map ? (map->current ? map->current : map->RowNode(map->currentRow)) : nullptr;
    if (!node || !buffer || size == 0)
        return false;
    map->SelectionQueryLabel(node, buffer, size);
    return true;
}

} // namespace

// Registers function pointers, so the shell reaches the map without naming its class. The window
// procedures must be installed before a map window is created.
void InstallMapWindowServices(ShellServices& services)
{
    // What the frame's query boxes ask of the active map: its row's query and its name.
    services.buildQueryFromSelection = selection_query;
    services.selectionText = selection_text;
    services.procedures.MdiCMap = MdiCMapWndProc;
    services.procedures.CMapV = CMapVWndProc;
    services.procedures.CMapP = CMapPWndProc;
    InstallClipboardColumnServices(services);
    InstallMapColumnUndo();
}
