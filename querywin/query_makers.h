// query_makers.h: the makers behind the Query menu. Each asks for its input
// in a dialog, builds one query leaf with the user's search options and
// answers it (the frame opens a query window for it), or none when the user
// cancelled; with `modify` set the same dialog edits an existing leaf's text.
// Query files (".qtf" fragments, ".rnd" samples, ".sel" selection lists) are
// opened by their first character.
#pragma once

#include "platform/window.h"

#include <cstdint>

class ABSTREE;
class CQUERY;
class TreeNode;

// The number the next opened selection list is labelled with ("Selection #n").
extern int SelectionListCounter;
// Where the seed of a new random sample comes from: the processor clock and
// the time in seconds (tests put fixed readings here).
extern std::uint32_t (*SampleClockReading)();
extern std::uint32_t (*SampleTimeReading)();

CQUERY* MakeCorpusTextLeaf(HWND owner, const char* initial, int modify);
CQUERY* MakeMarkupLeaf(HWND owner, const char* initial, int modify);
// A one-node fragment leaf, or none (cancelled, or handed to a fragment
// editor by the box's Edit button). Without `ask` the initial text is taken
// as an accepted exact-or-inexact answer.
CQUERY* MakeNodalLeaf(HWND owner, int inexact, const char* initial, int modify, int ask);
// A percentage above 100 is refused.
CQUERY* MakeRandomSampleLeaf(HWND owner, int percentage, int modify);
// A fragment leaf of a text fragment's tree (its bracketed text as label).
CQUERY* MakeFragmentQuery(TreeNode* tree);

// Opens the query file at the path: a random sample or a selection list in a
// new query window (answering none), a fragment answered as its leaf for a
// fragment editor, its result merged into the registry. None, with the fault
// shown, for a file that cannot be read.
CQUERY* OpenQueryFilePath(const char* path);

// The Open QTF command: the open dialog for query files, then the file as
// OpenQueryFilePath opens it; none when the dialog was cancelled.
CQUERY* OpenQueryFileFromDialog(HWND owner);

// Installs the makers in the shell's services.
void InstallQueryMakers();
