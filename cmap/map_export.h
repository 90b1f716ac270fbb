// map_export.h: a map written out as tab-separated text that a spreadsheet
// opens as a table: the outline below a start row, one line per row
// (indented by its depth or as its path "root|a|b|row"), and, as a table, a
// header line of the visible columns' titles and each row's cells.
//
// Every line of a table has the same number of fields: the label and one
// field per visible column. Lines end in CR LF.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <cstdio>
#include <string>

class HEADFRAME;
struct LexiconState;
class VAR_V;
struct MapWindow;

// What to write (the save dialog's option word).
struct MapExportOptions {
    bool everyRow = true; // collapsed rows and the lines not read too
    bool table = false;   // the header line and the cells
    bool paths = false;   // each row's path instead of its indented label
};
MapExportOptions MapExportOptionsFromWord(std::uint32_t word);

// A label as the file shows it: display codes cleared, and TAB, CR and LF
// made blanks so that no label moves the columns.
std::string ExportLabelText(const char* label);
// The header line: a TAB and the title of every visible column, then CR LF
// (the line also when no column is visible).
void WriteTableHeader(std::FILE* file, HEADFRAME* columns);
// The labels from `root` down to the row, joined by "|".
void WritePathLabel(const VAR_V* row, const VAR_V* root, std::FILE* file);
// The start row and its subtree in pre-order, one line each; the lines of a
// Lexicon or Structary row come from `lexicon` (read for the export where
// they were not, the outline left as it was). The cells are those of the
// current column list (SetCurrentColumnList). The number of lines written.
long ExportMap(VAR_V* start, const VAR_V* root, LexiconState* lexicon, HEADFRAME* columns, std::FILE* file,
               const MapExportOptions& options);

// Why a table file was not written.
enum class MapSaveStatus { Written, Nothing, UnsafeName, NotWritten };
// Writes "<name>.txt" in the output folder (made when missing) through a
// temporary file renamed over it: the header (as a table) and the rows from
// `start`. A name with "/", "\" or ".." is refused. A failed write leaves no
// file and says so in an error box.
MapSaveStatus WriteMapTableFile(const char* name, VAR_V* start, const VAR_V* root, LexiconState* lexicon,
                                HEADFRAME* columns, std::uint32_t word);
