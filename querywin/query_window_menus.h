// query_window_menus.h: the menu bar of the active query window (305) and
// the toolbar buttons that mirror it, brought in line with the window's view
// options, rows and query. Popups are found by their place: the View popup
// holds the submenus at fixed positions, the Logic popup its panel submenu
// at 1 (each one further while the window is maximised). Every part does
// nothing unless the window is the active document.
#pragma once

struct QueryWindowState;

// Places of the query window's popups on menu bar 305.
inline constexpr int QueryLogicBarPosition = 2;
inline constexpr int QueryViewBarPosition = 3;
inline constexpr int LogicPanelPopupPosition = 1;
inline constexpr int ExtraCorpusPopupPosition = 9;
inline constexpr int ConcordancePopupPosition = 12;
inline constexpr int ShowPopupPosition = 14;
inline constexpr int SyntaxPopupPosition = 15;
inline constexpr int FocusPopupPosition = 16;
inline constexpr int PlaybackPopupPosition = 19;
inline constexpr int ScalePopupPosition = 21;
inline constexpr int ContextPopupPosition = 22;
inline constexpr int BrowsePopupPosition = 23;

// The parts, each on its own (UpdateQueryWindowMenus runs them all).
void UpdateScaleMenu(QueryWindowState* state);
void UpdateTextFlagsMenu(QueryWindowState* state);
void UpdateConcordanceMenu(QueryWindowState* state);
void UpdateContextMenu(QueryWindowState* state);
void UpdateSpeakerMenu(QueryWindowState* state);
// Subtext, highlight and dividers.
void UpdateRowFlagMenus(QueryWindowState* state);
void UpdateSyntaxMenu(QueryWindowState* state);
void UpdateShowMenu(QueryWindowState* state);
void UpdateBrowseItems(QueryWindowState* state);
void UpdateLogicMenu(QueryWindowState* state);
void UpdateSaveEnable(QueryWindowState* state);
