// view_commands.h: the view options of a query window that its View and
// Logic menus, keys and toolbar change: the row columns, speaker colours,
// text options, Show mode, syntax and focus, scale, the concordance cycle,
// the counting leaf of a fragment group, and the logic area's panels. Each
// operation updates its own part of the menus. The operations work on the
// current query window (match_set.h).
#pragma once

#include <cstdint>

void ToggleSpeaker();
void ToggleSubtext();
void ToggleMatches();
void ToggleDividers();
void SetShowParseUnit(bool on);
// Speaker-colour backgrounds; with propagate, the linked tree window's text
// pane follows.
void ToggleRowHighlight(bool propagate);
// Ignored text, additions, overlap and the extra-corpus level (bits 4-5).
void SetTextOptionFlags(std::int32_t flags, bool propagate);
// Commands 735 to 738: the extra-corpus level to 0, one less, one more, 2.
void SetExtraCorpusLevel(int command);
void SetShowMode(std::int32_t mode);
void CycleShowMode();
void SetSyntaxFocus(std::int32_t value);
// Commands 727 to 730: focus level 1, one less, one more, 15.
void SetFocusLevel(int command);
// The next concordance mode (F2): off, left, centre, right, word wrap; the
// modes of one row per match are passed over without fragment groups.
void NextConcordanceMode();
// Scale within 0 .. 7; the rows laid out again at the new size.
void SetScaleClamped(std::int32_t scale);
void SetDefaultScale();
void RefillAfterScale();
// The leaf chosen in variable combo box `index` counts for its group.
void SelectCountingLeaf(int index);

// Logic panels: 0 left only, 1 right only, 2 both (3 wraps to 0).
int LogicPanelMode();
void SetLogicPanelMode(int mode);
// The split from the x of the splitter.
void SetSplitFromX(std::int32_t x);
// Hides or shows the logic area (its height remembered).
void ToggleLogicArea();
