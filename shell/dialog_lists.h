// dialog_lists.h: the list and combo-box functions of the dialogs. Unless a
// window is passed they work on CurrentList and keep what they find in
// ListSelIndex, ListSelItemData and ListSelText (shell/dialog_box.h).
#pragma once

#include "platform/win_handles.h"

// Item data of the list's selected entry (0 when none is selected).
ULONG_PTR GetListSelItemData(HWND list);
// Keeps the selection index in ListSelIndex; with no selection answers 0;
// else copies the entry's text to ListSelText and keeps and answers its item data.
ULONG_PTR GetCurrentListSelData();
// The number of selected entries and a new pool array of their indices
// (none when nothing is selected); the caller frees the array (PoolFree).
int GetCurrentListSelIndices(int** out);
// The number of selected entries and a new pool array of their item data.
int GetCurrentListSelItemData(ULONG_PTR** out);
// True when ListSelIndex stands in exactly one of the two arrays.
bool IsCurrentSelectionIn(int count, const int* array, int second_count, const int* second);
// Index of the first entry with that item data, or -1.
int FindListItemByData(ULONG_PTR data);
// When such an entry exists, makes it the current entry, clears every
// selection and selects it.
void SelectOnlyListItemByData(ULONG_PTR data);
// Index of the first combo item with that item data, or -1.
int FindComboItemByData(HWND combo, ULONG_PTR data);
// Adds the text as a new last entry of a list box with the item data; the
// new index is kept in ListSelIndex and answered.
int AddComboItemWithData(HWND list, const char* text, ULONG_PTR data);
// Posts WM_COMMAND with id 0 and notification 1 (a selection change) to a window.
void PostListSelChange(HWND window);
