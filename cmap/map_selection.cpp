// map_selection.cpp: what a map makes of its selection: the query of the
// current row, browsing the corpus with it, the selected column's query,
// the queries connected to the map, and copying, cutting and pasting
// columns through the internal clipboard.
#include "cmap/map_clipboard.h"
#include "cmap/map_window.h"
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "core/pool.h"
#include "platform/cursors.h"
#include "platform/resources.h"
#include "query/cquery.h"
#include "query/query_registry.h"
#include "shell/frame_window.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The map's kind is the index, with no range check, so the words must stay in the order of the
// kind values and a new kind needs its own entry here.
constexpr const char* kTitleWords[] = {"Corpus Map", "Project", "Lexicon", "Structary"};
constexpr std::size_t kLabelSize = 512;

// A copy of the row for a query leaf: the row alone, without its place in
// the outline or what it owns there.
VAR_V* copy_row(VAR_V* row)
{
    auto* copy = static_cast<VAR_V*>(row->Create());
    if (!copy)
        return nullptr;
    copy->CopyFrom(row);
    // With these links cleared the copy is a tree of one node, so deleting or walking it cannot
    // reach the outline's rows.
    copy->parent = copy->firstChild = copy->nextSibling = nullptr;
    copy->childCount = 0;
    return copy;
}

} // namespace

// A row whose kind has its low three bits below MapRowText is named by variable and path, all in
// capitals: for a variable labelled "genre" the text starts "GENRE = ". Other rows, and every row
// when the map has no variable, give their own label unchanged. Text too long for the buffer is
// cut off.
void MapWindow::SelectionQueryLabel(VAR_V* node, char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return;
    buffer[0] = 0;
    if ((node->nodeKind & 7) < MapRowText && variable) {
        std::snprintf(buffer, size, "%s = ", variable->label ? variable->label : "");
        node->AppendNodePath(buffer, size, false);
        for (char* c = buffer; *c; ++c)
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    } else {
        std::snprintf(buffer, size, "%s", node->label ? node->label : "");
    }
}

// The current row goes before the row number, which is only looked up when there is no current
// row. Null means no row or a failed allocation, so callers test the result.
CQUERY* MapWindow::BuildQueryFromSelection()
{
    VAR_V* node = current ? current : RowNode(currentRow);
    if (!node)
        return nullptr;
    if (kind != CorpusMapKindIndex)
        return BuildItemQuery(node);
    VAR_V* copy = copy_row(node);
    if (!copy)
        return nullptr;
    char label[kLabelSize];
    SelectionQueryLabel(node, label, sizeof label);
    CQUERY* leaf =
        CQUERY::ConstructLeaf(QueryMapUnit, label, copy, static_cast<std::int32_t>(node->nodeKind));
    if (!leaf) {
        // No leaf was made to take the copy over, so it is still this method's to free.
        ABSTREE::DeleteNode(copy);
        return nullptr;
    }
    if (!leaf->label)
        leaf->label = DupString("");
    leaf->RefreshStatus();
    return leaf;
}

void MapWindow::ConnectQuery(CQUERY* query)
{
    if (!query)
        return;
    query->AttachWindow(window, kTitleWords[kind]);
    // The window is attached again even for a known query, but the list holds each query once, and
    // the menus change only when the list stops being empty.
    if (std::find(connected.begin(), connected.end(), query) != connected.end())
        return;
    connected.push_back(query);
    if (connected.size() == 1)
        UpdateMenus();
}

void MapWindow::DisconnectQueries()
{
    if (connected.empty())
        return;
    // The list is emptied before the message goes out, since SendMessage runs the frame's handler
    // at once.
    connected.clear();
    if (FrameWindow)
        SendMessage(FrameWindow, SelectionChangedMessage, 0, reinterpret_cast<LPARAM>(window));
    UpdateMenus();
}

void MapWindow::BrowseCorpus()
{
    CQUERY* query = BuildQueryFromSelection();
    if (!query)
        return;
    if (autoconnect)
        ConnectQuery(query);
    CQUERY::ReplaceWithCopy(query, browseQuery);
    OpenQueryWindow(query, 0);
}

void MapWindow::OpenColumnQuery()
{
    const QueryRecord* column = SelectedColumnRecord();
    // The new window gets a copy, so the column keeps its own query.
    if (column && column->query)
        if (CQUERY* copy = CQUERY::CopyConstruct(column->query))
            OpenQueryWindow(copy, 0);
}

void MapWindow::CopySelection()
{
    if (const QueryRecord* column = SelectedColumnRecord()) {
        CopyColumnToClipboard(column, window);
        return;
    }
    // The row's query becomes the clipboard's (no column, no old query).
    FreeClipboardColumn();
    CQUERY* query = BuildQueryFromSelection();
    SetClipboardQuery(query, false);
    // The query built may be null, so the clipboard's own pointer is tested.
    if (ClipboardQuery && autoconnect)
        ClipboardQuery->AttachWindow(window, kTitleWords[kind]);
}

void MapWindow::CutSelection()
{
    if (!CanDeleteSelectedColumn())
        return;
    // The copy comes first, while the column is still selected.
    CopySelection();
    SendMessage(window, WM_COMMAND, 787, 0);
}

void MapWindow::PasteClipboard()
{
    if (ClipboardQuery) {
        // Pasting a copy leaves the clipboard's query unchanged for another paste.
        CQUERY* query = CQUERY::CopyConstruct(ClipboardQuery);
        if (!query)
            return;
        query->flags &= ~64u;
        HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // The leaves are registered and evaluated before the column that shows them is inserted.
        CQUERY::RegisterLeaves(query, RegisterWantResult | RegisterEvaluateNow);
        SetCursor(before);
        InsertQueryColumnAfterSelection(query);
        return;
    }
    const QueryRecord* column = ClipboardColumn;
    if (!column || column->mapType != kind || column->kind == ColumnQuery)
        return;
    if (IsDerivedKind(column->kind)) {
        // Its operands must be data columns of this map.
        const QueryRecord* a = ColumnAt(columns, column->operandA);
        const QueryRecord* b = ColumnAt(columns, column->operandB);
        // Both operands must exist in this map, and kinds above ColumnQuery are refused, so a
        // derived column is never pasted onto another derived one.
        if (!a || !b || a->kind > ColumnQuery || b->kind > ColumnQuery)
            return;
        // Derived kinds are passed counted from ColumnRatio, which itself becomes 0.
        InsertColumnAfterSelection(column->kind - ColumnRatio, column->operandA, column->operandB,
                                   column->decimals);
        return;
    }
    InsertColumnAfterSelection(column->kind, 0, -1, 0);
}
