// winmain.h: the program entry and the state of the whole run that every
// window subsystem reads: the instance, the frame and its multiple-document
// client, the accelerators, the menu bars, the modeless dialogs the loop
// offers messages to, the frame's font set and the help file.
//
// Start-up makes everything in one order, the loop runs until the quit
// message (stepping the running search whenever no message waits), and
// shut-down releases everything in one order (winmain.cpp).
#pragma once

#include "platform/window.h"

struct FontSet;

// The program's instance: every resource load and class registration uses it.
extern HINSTANCE AppInstance;
// The frame ("VORLAN31"), set by its creation handler before creation
// returns; and its multiple-document client, to which every broadcast and
// every document creation goes.
extern HWND FrameWindow;
extern HWND MdiClientWindow;
// Accelerator table 4, translated against the frame.
extern HACCEL FrameAccelerators;

// The menu bars. A tree window picks its bar by mode, a map window by map
// kind (MapMenuBars), the query window its own.
enum MenuBarIndex {
    EmptyFrameBar,     // 301: no document active
    TreeEditorBar,     // 306: corpus-tree editor
    TreeViewerBar,     // 308: tree viewer
    QueryWindowBar,    // 305
    CorpusMapBar,      // 302
    LexiconBar,        // 304
    StructaryBar,      // 303
    FragmentEditorBar, // 307
    MenuBarCount
};
extern HMENU MenuBars[MenuBarCount];
// The popup of each bar in which the documents are listed.
extern HMENU WindowListPopups[MenuBarCount];
// The bars by map kind (Corpus Map 0, Project 1, Lexicon 2, Structary 3; the
// Project kind has none and keeps the bar that is showing).
inline constexpr int MapKindCount = 8;
extern HMENU MapMenuBars[MapKindCount];
extern HMENU MapWindowListPopups[MapKindCount];

// The modeless dialogs the loop offers every message to: the search
// progress dialog (first) and the Edit Node dialog (after the accelerators).
extern HWND ProgressDialog;
extern HWND EditNodeDialog;
// The frame's font set, for nodes drawn in list items; none until the frame
// is shown.
extern FontSet* FrameFontSet;
// The help file's absolute path, or none when it was not found.
extern char* HelpFilePath;
// The help file looked for beside the program: the index page of our help
// folder, which stands for the whole help.
inline constexpr const char* HelpFileName = "help\\index.html";

// The program entry: start-up, the loop, shut-down. Returns the quit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// ---- the pieces of WinMain, for tests ----
// Start-up steps 1 to 13; false when the frame could not be made.
bool StartProgram(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
// The message loop, until the quit message; answers its exit code.
int RunMessageLoop();
// Shut-down steps 1 to 11.
void ShutDownProgram();

// Installs the core's service that posts commands to the frame: a command
// asked for before the frame exists waits and is posted once it does.
void InstallFrameCommandService();

// Offers one message to the progress dialog, the document keys, the
// accelerators and the Edit Node dialog in turn; true when one took it.
bool OfferMessage(MSG* msg);

// The search step the loop runs while a search job exists (the query
// engine's SearchStep unless a test installs its own); the old one.
using SearchStepFunction = int (*)();
SearchStepFunction SetSearchStepFunction(SearchStepFunction step);
