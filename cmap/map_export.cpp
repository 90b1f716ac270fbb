// map_export.cpp: the map written out as tab-separated text, and the map
// window's Save command.
//
// The walk is the outline's pre-order from the start row. The lines of a
// Lexicon or Structary row that were never read (or were dropped far from
// the view) are read for the export and freed again, so that an export of
// every row leaves the outline, its open states and its numbering as they
// were.
#include "cmap/map_export.h"

#include "cmap/cell_text.h"
#include "cmap/lexicon_rows.h"
#include "cmap/map_window.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/table_statistics.h"
#include "cmap/var_v.h"
#include "core/display_coding.h"
#include "core/errors.h"
#include "core/scratch.h"
#include "corpus/settings_paths.h"
#include "platform/cursors.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "shell/dialog_box.h"
#include "shell/store_srch_box.h"

#include <cstring>
#include <vector>

namespace {

// State shared by one export run. The line buffer is kept here so that its storage is reused from
// row to row, and the root is where the paths begin, which may lie above the start row.
struct Writer {
    std::FILE* file = nullptr;
    const VAR_V* root = nullptr;
    LexiconState* lexicon = nullptr;
    HEADFRAME* columns = nullptr;
    int columnCount = 0;
    MapExportOptions options;
    long lines = 0;
    std::string line;
};

// Climbs the parent links from the row, then joins the labels in reverse, so a row under a under
// root gives "root|a|row". If root is not among the row's ancestors, the climb ends at the top of
// the tree and the path holds the whole chain.
std::string path_label(const VAR_V* row, const VAR_V* root)
{
    std::vector<const VAR_V*> chain;
    for (const ABSTREE* a = row; a; a = a->parent) {
        chain.push_back(static_cast<const VAR_V*>(a));
        // The test comes after the push, so the root's own label is part of the path.
        if (a == root)
            break;
    }
    std::string text;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (at != chain.rbegin())
            text += '|';
        text += ExportLabelText((*at)->label);
    }
    return text;
}

// Skips the same hidden columns as WriteTableHeader. The two tests have to stay alike, or the
// cells no longer stand under their titles.
void append_cells(Writer& w, VAR_V* row)
{
    char text[64];
    for (int i = 0; i < w.columnCount; ++i) {
        const QueryRecord* column = ColumnAt(w.columns, i);
        if (!column || (column->flags & ColumnHidden))
            continue;
        std::uint32_t cell = row->cells ? GetCell(row->cells, i) : CellEmpty;
        // An empty cell may only mean that its value was not worked out yet. CellValue is called
        // for its effect on the row and its number is dropped. The cell is then read again, with a
        // new test of row->cells, because the call may have given the row its cells.
        if (cell == CellEmpty) {
            double ignored = 0;
            CellValue(row, i, ignored);
            cell = row->cells ? GetCell(row->cells, i) : CellEmpty;
        }
        // The TAB goes before each cell, so the label stays the first field and no line ends in a
        // spare TAB.
        w.line += '\t';
        w.line += FormatCellText(cell, *column, CellTextUse::Export, text, sizeof text);
    }
}

void write_row(Writer& w, VAR_V* row, int depth)
{
    w.line.clear();
    if (w.options.paths) {
        w.line = path_label(row, w.root);
    } else {
        // One blank per level: the start row has none, its children one, their children two.
        w.line.assign(static_cast<std::size_t>(depth), ' ');
        w.line += ExportLabelText(row->label);
    }
    if (w.options.table)
        append_cells(w, row);
    w.line += "\r\n";
    std::fwrite(w.line.data(), 1, w.line.size(), w.file);
    ++w.lines;
}

// Writes the row before what lies below it, then recurses. Each level of the outline takes one
// level of the call stack.
void write_subtree(Writer& w, VAR_V* row, int depth)
{
    write_row(w, row, depth);
    // The row itself is already written here, so a collapsed row still gets its line and only what
    // lies below it is left out.
    if (!w.options.everyRow && row->collapsed)
        return;
    // Rows with item lines get them from ForEachItemRow, which hands over each item in turn. The
    // return keeps the child loop below from writing rows of the same node again.
    if (HasItemLines(w.lexicon, row)) {
        ForEachItemRow(w.lexicon, row, [&w, depth](VAR_V* item, bool) { write_subtree(w, item, depth + 1); });
        return;
    }
    for (VAR_V* child = row->FirstChild(); child; child = child->Next())
        write_subtree(w, child, depth + 1);
}

} // namespace

MapExportOptions MapExportOptionsFromWord(std::uint32_t word)
{
    MapExportOptions options;
    // This bit works the other way round from the next two: when it is set, only rows open to view
    // are written.
    options.everyRow = !(word & SaveMatch);
    options.table = (word & SaveMarkup) != 0;
    options.paths = (word & SaveContext) != 0;
    return options;
}

std::string ExportLabelText(const char* label)
{
    std::string text = label ? label : "";
    // Clearing comes before the search for TAB, CR and LF, so that the search sees the bytes as
    // they will be written. It works on the local copy, and the row's label stays as it was.
    ClearDisplayBits(text.data());
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

void WriteTableHeader(std::FILE* file, HEADFRAME* columns)
{
    std::string line;
    // Without a column list the count is 0 and the header is just CR LF.
    const int count = columns ? DLLIST::TotalCount(columns) : 0;
    for (int i = 0; i < count; ++i) {
        const QueryRecord* column = ColumnAt(columns, i);
        if (!column || (column->flags & ColumnHidden))
            continue;
        line += '\t';
        line += ExportLabelText(column->title);
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
}

void WritePathLabel(const VAR_V* row, const VAR_V* root, std::FILE* file)
{
    const std::string text = path_label(row, root);
    std::fwrite(text.data(), 1, text.size(), file);
}

long ExportMap(VAR_V* start, const VAR_V* root, LexiconState* lexicon, HEADFRAME* columns, std::FILE* file,
               const MapExportOptions& options)
{
    if (!start || !file)
        return 0;
    Writer w;
    w.file = file;
    // Without a root the paths begin at the start row.
    w.root = root ? root : start;
    w.lexicon = lexicon;
    w.columns = columns;
    w.columnCount = columns ? DLLIST::TotalCount(columns) : 0;
    w.options = options;
    write_subtree(w, start, 0);
    return w.lines;
}

// Checks the request, makes the folder, then writes header and rows through FileReplacement. An
// option word without SaveTextToFile, an empty name or a missing start row returns Nothing without
// an error box.
MapSaveStatus WriteMapTableFile(const char* name, VAR_V* start, const VAR_V* root, LexiconState* lexicon,
                                HEADFRAME* columns, std::uint32_t word)
{
    // A longer name is cut to SaveFileNameLimit bytes before the checks, so they see exactly the
    // name that is used for the file.
    char cut[SaveFileNameLimit + 1] = {};
    std::snprintf(cut, sizeof cut, "%s", name ? name : "");
    if (!(word & SaveTextToFile) || !cut[0] || !start)
        return MapSaveStatus::Nothing;
    // The colon is tested separately because on Windows it can set off a drive or a stream in a
    // file name.
    if (!IsSafeSaveFileName(cut) || std::strchr(cut, ':')) {
        ShowErrorf("\"%s\" cannot be the name of a table file: it may not name a folder.", cut);
        return MapSaveStatus::UnsafeName;
    }
    const std::string folder = OutputFolder ? OutputFolder : "";
    // CreateDirectory makes only the last folder of a path, so the folder above it must exist
    // already.
    if (!folder.empty() && GetFileAttributes(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectory(folder.c_str(), nullptr);
    // Without an output folder the file goes to the current folder, never the root.
    const std::string path = (folder.empty() ? std::string() : folder + "\\") + cut + ".txt";
    FileReplacement out(path.c_str());
    // Stays false both when no file could be opened and when Commit does not return Ok, so the two
    // cases share one error message.
    bool written = false;
    if (std::FILE* file = out.file()) {
        const MapExportOptions options = MapExportOptionsFromWord(word);
        if (options.table)
            WriteTableHeader(file, columns);
        ExportMap(start, root, lexicon, columns, file, options);
        written = out.Commit() == FileStatus::Ok;
    }
    if (!written) {
        ShowErrorf("Could not write the table file %s.", path.c_str());
        return MapSaveStatus::NotWritten;
    }
    return MapSaveStatus::Written;
}

// ---- the window's command ----

int MapWindow::Save()
{
    // The root's label, cleared of display codes, is handed to the box as the name.
    std::string name = root && root->label ? root->label : "";
    ClearDisplayBits(name.data());
    StoreSrchBox box = StoreSrchBox::StoreSrchBoxForTable(window, name.c_str());
    box.DoModal();
    // The box leaves its result in a global, which is read right after DoModal. Zero ends the
    // command with nothing written.
    const auto word = static_cast<std::uint32_t>(DialogResult);
    if (word == 0)
        return 0;
    // The name, before painting uses the shared text buffer again.
    const std::string saved(ScratchText, strnlen(ScratchText, SaveFileNameLimit));
    if (HWND desktop = GetDesktopWindow())
        UpdateWindow(desktop);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    WriteTable(word, saved.c_str());
    SetCursor(previous);
    return static_cast<int>(word);
}

bool MapWindow::WriteTable(std::uint32_t word, const char* name)
{
    // The cells are taken from the current column list and not from an argument, so this window's
    // list has to be made current before the export. The same goes for its Lexicon.
    SetCurrentColumnList(columns);
    if (lexicon)
        CurrentLexicon = lexicon;
    // Without a current row the whole map is written. The window's root is passed on in either
    // case, so the paths of a partial export still begin at the top of the map.
    VAR_V* start = (word & SaveJustCurrent) && current ? current : root;
    const MapSaveStatus status = WriteMapTableFile(name, start, root, lexicon, columns, word);
    // The walk may have given rows cells and entries: count and lay out again.
    RecountRows();
    FillVisibleRows(true);
    if (view)
        InvalidateRect(view, nullptr, FALSE);
    return status == MapSaveStatus::Written;
}
