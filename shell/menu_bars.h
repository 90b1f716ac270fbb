// menu_bars.h: the eight menu bars. Each is its menu resource with the
// "&Corpus" popup (menu 309) put first and the "&Help" popup (menu 310)
// appended last, at the right end of the bar.
#pragma once

#include "platform/window.h"

// Builds every bar into MenuBars (winmain.h), with their window-list popups
// and the table of the map bars by map kind.
void BuildMenuBars();
// Destroys every bar (those not shown by a window, and those that are).
void DestroyMenuBars();
// The editor's items (the "Red" and "Green" sentence sets in every &Query
// popup, "Cop&y QTF for Editing" in the fragment editor's &Edit, "Re&prove"
// in the query window's &Query), added once when corpus editing is allowed.
void AddEditorMenuItems();
