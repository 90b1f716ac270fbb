// tree_text_pane.h: the tree window's side of its sentence text pane
// ("TextV", child 15): making it with this window as its owner, and telling
// it the window's sentence, options and selection. The pane exists only when
// its class has its procedure; every call checks that it is a live window.
#pragma once

#include "platform/window.h"

struct TreeWindow;

// The pane, or none when the class has no procedure yet.
HWND CreateTreeTextPane(TreeWindow* tree);
// The pane underlines the selection's words.
void SetTextPaneHighlight(TreeWindow* tree);
// The pane lays the sentence out again (with its speaker colour when asked).
void LayoutTextPane(TreeWindow* tree, bool recomputeColour);
// The pane's own speaker flag inverted; answers the new flag.
bool ToggleTextPaneSpeaker(TreeWindow* tree);
// The pane's option word from the window's text-pane flags.
void SetTextPaneOptions(TreeWindow* tree, int flags);
