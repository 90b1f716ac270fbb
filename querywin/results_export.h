// results_export.h: a query window's Save command: the result files of its
// fragment, selection-list and random-sample leaves, and a text file of the
// sentences of its match set as plain, tagged or parsed text, with or
// without the matches marked, context sentences, one line per match (table)
// or SGML mark-up. The sentences are read from the texts' offset and tree
// files, not through the rows, so that every unit can be written.
#pragma once

#include "platform/window.h"
#include "shell/store_srch_box.h"

#include <cstdint>
#include <cstdio>

class CQUERY;
struct HitSetChunk;

// The save option word is the Save dialog's (shell/store_srch_box.h); the
// style bits read here.
inline constexpr int SaveTable = SaveStyleTable << SaveStyleShift; // a match a line (not parsed)
inline constexpr int SaveSgml = SaveStyleSgml << SaveStyleShift;   // SGML sentences, links, query

// The form (0, 1, 2) of an option word and its file extension.
int SaveForm(int options);
const char* SaveFormExtension(int form);

// Writes the units of the set from `chunk` on (entry -1: every entry of the
// chunk and the chunks after it; entry n: that entry only) to the file in
// the option word's form, each unit's match line marked with the query's
// matches when a query is given, with `before` and `after` context
// sentences within the unit's subtext. A text whose offset or tree file is
// missing is reported once and its units are skipped. The units written.
int ExportHitTreesAsText(HitSetChunk* chunk, std::FILE* file, int options, CQUERY* query, int before,
                         int after, int entry);

// The results file "<name>.<ext>" in the output folder (made when missing),
// written as the option word says; with SaveQueriesForReuse the leaves' result
// files first. A name over 32 characters is cut; a name with a path
// separator or ".." is refused, and a file that cannot be made or written is
// reported with its path. True when what was asked was written.
bool WriteResultsFile(HWND owner, const char* name, int options, HitSetChunk* chunk, int entry, CQUERY* query,
                      int before, int after);
// The same with the name in the shared text buffer and the option word in
// the dialog result, as the Save dialog leaves them.
bool WriteResultsTextFile(HWND owner, HitSetChunk* chunk, int entry, CQUERY* query, int before, int after);

// The Save command of the query window: the Save dialog, then the files it asks for.
void SaveQueryResults(HWND owner);

// Over the loaded rows of the current query window: the mean characters of
// a row's words (with a blank each), and in `markup` the mean characters of
// its mark-up; both 0 without loaded rows.
double MeasureAverageRowText(double& markup);
