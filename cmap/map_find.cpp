// map_find.cpp: the find walk over a map's outline and its label predicate.
#include "cmap/map_find.h"

#include "cmap/map_window.h"
#include "cmap/var_v.h"
#include "core/display_coding.h"
#include "query/wild_prop.h"
#include "shell/toolbar_windows.h"

#include <algorithm>
#include <string>

// Appends to rows without clearing it first, so the caller passes an empty vector for a single
// walk. A null root adds nothing.
void CollectWalkRows(VAR_V* root, bool everyRow, std::vector<VAR_V*>& rows)
{
    // An explicit stack: outlines of many thousand rows stay off the call stack.
    std::vector<VAR_V*> stack;
    if (root)
        stack.push_back(root);
    while (!stack.empty()) {
        VAR_V* row = stack.back();
        stack.pop_back();
        rows.push_back(row);
        if (!everyRow && row->collapsed)
            continue;
        // Children are pushed in order, and the part above the mark is then reversed. With
        // children a, b, c the stack ends in c, b, a, so a is popped first and its whole subtree
        // comes before b.
        const std::size_t mark = stack.size();
        for (VAR_V* child = row->FirstChild(); child; child = child->Next())
            stack.push_back(child);
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
}

VAR_V* FindInMap(VAR_V* root, VAR_V* start, bool forward, bool everyRow,
                 const std::function<bool(const VAR_V*)>& match)
{
    if (!root || !start || !match)
        return nullptr;
    std::vector<VAR_V*> rows;
    CollectWalkRows(root, everyRow, rows);
    // With everyRow false, a start row below a collapsed one is not in the list, and the search
    // ends without a result.
    const auto at = std::find(rows.begin(), rows.end(), start);
    if (at == rows.end())
        return nullptr;
    const std::size_t n = rows.size();
    const std::size_t from = static_cast<std::size_t>(at - rows.begin());
    // Steps run from 1 to n - 1, so the start row itself is not tested and a map of one row finds
    // nothing.
    for (std::size_t step = 1; step < n; ++step) {
        // Adding n before subtracting keeps the unsigned index from going below zero: with 5 rows,
        // from 1 backwards, step 2 gives (1 + 5 - 2) % 5 = 4, the last row.
        const std::size_t i = forward ? (from + step) % n : (from + n - step) % n;
        if (match(rows[i]))
            return rows[i];
    }
    return nullptr;
}

bool MatchRowLabel(const VAR_V* row, const WILD_PROP* pattern)
{
    if (!row || !pattern)
        return false;
    // Matches on a copy, because ClearDisplayBits writes into the text it is given.
    std::string text = row->label ? row->label : "";
    ClearDisplayBits(text.data());
    return MatchWordText(pattern, text.c_str());
}

// ---- the window's Find Next ----

int MapWindow::FindNext()
{
    std::string fields[2];
    for (int i = 0; i < 2; ++i)
        if (HWND field = ToolbarWindowsAvailable() ? ToolbarControls[FindElementControl + i] : nullptr) {
            char text[64] = "";
            SendMessage(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
            fields[i] = text;
        }
    // The second field counts only in a Lexicon, so text left in it elsewhere does not make the
    // search look changed.
    if (kind != LexiconMapKind)
        fields[1].clear();
    if (fields[0].empty() && fields[1].empty()) {
        // Nothing to look for: the caret goes where it is typed.
        if (GetFocus() == view && ToolbarWindowsAvailable() && ToolbarControls[FindElementControl])
            SetFocus(ToolbarControls[FindElementControl]);
        return 0;
    }
    const bool changed = fields[0] != findFields[0] || fields[1] != findFields[1];
    findFields[0] = fields[0];
    findFields[1] = fields[1];
    // The same text that failed last time is not walked again, except in a map of kind
    // CorpusMapKindIndex.
    if (!changed && findFailed && kind != CorpusMapKindIndex)
        return 0;
    if (!root)
        return 0;
    auto* pattern = new WILD_PROP;
    if (!pattern)
        return 0;
    pattern->Reset();
    pattern->FromText(fields[0].c_str());
    // Passes everyRow as true, so rows below collapsed ones are found too, and SelectNode has to
    // cope with a row not yet in view.
    VAR_V* found = FindInMap(root, current ? current : root, searchDirection == 1, true,
                             [pattern](const VAR_V* row) { return MatchRowLabel(row, pattern); });
    // The predicate holds only a pointer to the pattern, so the pattern is freed after the walk
    // has ended.
    ABSTREE::DeleteTree(pattern);
    findFailed = found == nullptr;
    if (!found)
        return 1;
    SelectNode(found, true);
    UpdateSelectionFrame();
    UpdateMenus();
    RestartNotifyTimer();
    return 1;
}
