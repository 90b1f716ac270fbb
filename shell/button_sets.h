// button_sets.h: the ten button sets of "BUTTS.DEF", read once at start-up
// from the support folder and kept until the drawing resources go.
//
// The file is a run of sections, each a name, a count n and "(" followed by
// comma-separated entries until n buttons are read, then ")". An entry is a
// spacer ("-," and a width) or a button: face, flags ("D" down, "A" auto,
// "d" disabled, "r"/"s" spin with its value left/right, "C" colour chooser,
// "R" status button, then a sub-item count), caption (a quoted caption loses
// its quotes; byte 135 parts tooltip and label) and command. A button with a
// sub-item count that is no spin and no colour chooser lists its sub-items
// in brackets. "#" starts a comment.
#pragma once

#include "shell/button_bar.h"

#include <cstdio>

struct ButtonSet {
    ButtonRecord* records;
    int count;
    char name[16]; // as the file names it
};

// The sets in file order, and who shows them.
enum ButtonSetIndex {
    MainButtonSet,                          // "Main": the main command bar
    TreeButtonSet,                          // "Tree": corpus-tree editors and fragment editors
    TreeViewButtonSet,                      // "Tview": tree viewers
    QueryButtonSet,                         // "TMap": query windows
    MapButtonSetFirst,                      // four sets of any name: Corpus Map, Project, Lexicon, Structary
    LogicButtonSet = MapButtonSetFirst + 4, // "Logic": the logic panels' bars
    NodeLogicButtonSet,                     // "DLogic": the Edit Node dialog's bar
    ButtonSetCount
};
extern ButtonSet ButtonSets[ButtonSetCount];

inline constexpr const char* ButtonFileName = "BUTTS.DEF";
// The definition width of the buttons of each set (times the set's scale).
inline constexpr int MainButtonWidth = 50;
inline constexpr int ToolbarButtonWidth = 20;
inline constexpr int LogicButtonWidth = 17;
// The scale of the toolbar window's sets with large buttons.
inline constexpr double LargeButtonScale = 1.2;
// The key of the first of the five speech buttons of the "TMap" set.
inline constexpr int FirstSpeechButtonKey = 100;
inline constexpr int SpeechButtonCount = 5;
// Bounds on what a damaged file can ask for.
inline constexpr int MaxSectionButtons = 256;
inline constexpr int MaxSubItems = 64;

// Opens "BUTTS.DEF" (required) from the support folder, reads the ten
// sections and closes it.
void LoadButtonSets();
// Frees the ten sets.
void FreeButtonSets();
// Reads one section of the current data file; its name is checked against
// `name` unless that is null. The records (none for no buttons), their number
// in `count`; the name the file gives goes to `nameRead` (16 bytes) when asked.
ButtonRecord* ReadButtonSection(std::FILE* file, const char* name, int* count, int buttonWidth, double scale,
                                char* nameRead = nullptr);
// Frees every record's sub-items and the array.
void FreeButtonSection(ButtonRecord* records, int count);
// Takes the five speech buttons, from the one with key 100, out of the
// "TMap" set and moves the later buttons left into their room. A set without
// them (no key 100, or fewer than four buttons after it) stays as it is.
void RemoveExtraMainButtons();
// The scale of the toolbar window's sets (large buttons on a wide screen).
double ToolbarButtonScale();
