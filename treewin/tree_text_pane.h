// tree_text_pane.h: the tree window's side of its sentence text pane
// ("TextV", child 15): making it with this window as its owner, and telling
// it the window's sentence, options and selection. The pane exists only when
// its class has its procedure; every call checks that it is a live window.
#pragma once

#include "platform/window.h"

struct TreeWindow;

// The text panes find their tree windows through the owners made here.
void InstallTreeTextPaneOwners();
// The pane, made with this window as its owner; none when the class has no
// procedure.
HWND CreateTreeTextPane(TreeWindow* tree);
// The window's owner object goes (the window ends).
void ReleaseTreeTextPane(TreeWindow* tree);
// The pane underlines the selection's words.
void SetTextPaneHighlight(TreeWindow* tree);
// The pane lays the sentence out again (with its speaker colour when asked).
void LayoutTextPane(TreeWindow* tree, bool recomputeColour);
// The pane's own speaker flag inverted; answers the new flag.
bool ToggleTextPaneSpeaker(TreeWindow* tree);
// The pane's option word from the window's text-pane flags.
void SetTextPaneOptions(TreeWindow* tree, int flags);
