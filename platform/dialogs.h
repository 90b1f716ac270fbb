// dialogs.h: dialog boxes made from templates of the resource script:
// modal (DialogBoxParam, with a loop of its own that runs nothing but the
// windows' messages) and modeless (CreateDialogParam, whose keys the
// program's loop offers to IsDialogMessage); the default dialog procedure,
// the keyboard of dialogs (Tab and Shift+Tab in tab order, the arrows in a
// group, Enter for the default button, Escape for Cancel, mnemonics), dialog
// units, the item functions and message boxes drawn by the layer.
#pragma once

#include "platform/gdi_types.h"
#include "platform/resource_format.h"
#include "platform/window.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The dialog window class and its words.
inline constexpr const char* WC_DIALOG = "#32770";
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
inline constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
inline constexpr int DLGWINDOWEXTRA = 48;

// The default button (DM_GETDEFID answers MAKELONG(id, DC_HASDEFID)).
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Message boxes.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Runs a modal dialog of the template with the owner disabled; returns what
// EndDialog was given, or -1 when the dialog could not be made or run.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(instance, template_name, owner, proc, 0);
}
// Makes a modeless dialog (shown when the template says WS_VISIBLE).
HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM param);
inline HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(instance, template_name, owner, proc, 0);
}
// Ends a modal dialog with the result (the dialog goes when its loop sees it).
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Handles the message when it is for the dialog or one of its controls (the
// dialog keys, or translating and dispatching it); false for other windows.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// Dialog units into pixels by the dialog's font (x by a quarter of the
// average character width, y by an eighth of the character height).
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units of the system font: width low, height high.
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// A message box drawn by the layer: the text, the buttons the type asks
// for; the id of the button chosen (IDOK, IDCANCEL, IDYES, ...).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform {

// Dialogs from a template held in memory (message boxes, tests).
HWND CreateDialogFromTemplate(const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR RunDialogFromTemplate(const DialogTemplate& dialog, int template_id, HWND owner, DLGPROC proc,
                              LPARAM param);
// The dialog's base units (the average character width and the height of
// its font), and those of a font (nullptr: the system font).
SIZE DialogBaseUnits(HWND dialog);
SIZE FontBaseUnits(HFONT font);

} // namespace platform
