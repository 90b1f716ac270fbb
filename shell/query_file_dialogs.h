// query_file_dialogs.h: opening and saving query files (tree fragments
// ".qtf", random samples ".rnd", selection lists ".sel") through the
// platform's open and save dialogs, re-laid out by a hook in the program's
// own look: a header with an icon and a prompt, own buttons and panels and,
// when a query is saved, a preview of its icon and label. One description
// of the dialogs serves the whole run.
#pragma once

#include "platform/file_dialogs.h"

#include <cstddef>

class CQUERY;

// The buffers of the shared description: any path the system can name.
inline constexpr std::size_t QueryFileNameSize = 4097;
inline constexpr std::size_t QueryFileTitleSize = 513;

// Help topics of the two dialogs.
inline constexpr int SaveQueryFileHelpTopic = 938;
inline constexpr int OpenQueryFileHelpTopic = 939;
// Failure texts: strings 600-610 for the general codes 1-11, 611-613 for the
// file-name codes 0x3001-0x3003.
inline constexpr unsigned FileDialogErrorFirstString = 600;

// The filters of the three types, in the order of the open dialog's list
// (each a description and a pattern, the list ending with an empty entry).
extern const char QueryFragmentFilter[];
extern const char RandomSampleFilter[];
extern const char SelectionListFilter[];
extern const char AllQueryFilesFilter[];

// The shared description (none before CreateFileDialogState).
extern OPENFILENAME* QueryFileDialogState;
// The query the open dialog previews (none when none).
extern CQUERY* PreviewQuery;

// At start-up: the description, its two buffers and its fixed fields.
void CreateFileDialogState();
// The description cleared again, its buffers and fixed fields kept, both
// buffers emptied.
void ResetFileDialogState();
// At exit.
void FreeFileDialogState();

// The open dialog on all three types: the description (the path in its
// file name buffer, the file's name in its title buffer), or none.
OPENFILENAME* OpenQueryFileDialog(HWND owner);
// "Open from disk" with the filter already in the description; a failure
// of the dialog is shown in an error box (its string, or its number when
// the table has none); cancelling answers none quietly.
OPENFILENAME* ShowOpenQueryDialog(HWND owner);
// The save dialog titled "Save a <type>" and prompting "Please name your
// <type>." (the type's name from the filter's description), with the
// query's icon and label as preview when one is given. The description
// when a file was chosen, else none (no error box).
OPENFILENAME* SaveQueryFileDialog(HWND owner, const char* fileTitle, const char* initialPath,
                                  const char* filter, const char* defaultExtension, CQUERY* preview);

// The type's name of a filter ("Quiddle Tree Fragments (*.qtf)" gives
// "Quiddle Tree Fragment"), into the buffer.
void QueryFileTypeName(const char* filter, char* buffer, std::size_t size);
// The failure text of a dialog's error code: the string of the table, or
// "file dialog error <code>" for a code outside it.
void FileDialogErrorText(unsigned long code, char* buffer, std::size_t size);

// The hook of the dialogs and their layout.
UINT_PTR QueryFileDlgHookProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
void LayoutQueryFileDialog(HWND dialog);
// The VN3QIcon class's procedure: the preview query's icon.
LRESULT QueryIconProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Makes SaveQueryFileDialog the query registry's way to ask for the path of
// a leaf's result file.
void InstallQueryFileSaveDialog();
