// dialog_box.h: the dialog framework. Every modal dialog of the program is
// an object of a class derived from Box, built on the caller's stack, run
// with DoModal and destroyed when the caller's function ends. One dialog
// procedure (ModalDialogProc) serves them all; Box::DialogProc turns window
// messages and ranges of control ids into the virtual operations below.
// The outcome travels back in DialogResult, text in the shared ScratchText.
//
// Which object hears a message: a dialog window is bound to its object by
// its first message; from then on every message of that window goes to that
// object, so a disabled outer dialog keeps painting, colouring and timing
// itself while an inner one runs. Until it binds, CurrentDialog hears it.
#pragma once

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi_types.h"
#include "shell/treled.h"
#include "shell/window_kinds.h"

#include <cstdint>

class Box;

// The window-kind question (KindQueryMessage, answered DialogKind), the state
// report of a TrelEd control (TrelEdContextReport) and the key a spin edit
// posts (SpinMessage) come from window_kinds.h and treled.h.
// The system-menu item and command that ask for help.
inline constexpr UINT HelpSysCommand = 900;
inline constexpr int HelpButtonId = 998;
// Controls the templates share.
inline constexpr int CaptionTextId = 10;
inline constexpr int ShadePanelId = 12;
inline constexpr int PromptTextId = 14;
inline constexpr int SinkListId = 12;
// The largest single-precision number: "no value" in a numeric field.
inline constexpr float NoNumericValue = 3.4028235e38f;
// The pending line of the text sink (bytes, terminator included).
inline constexpr int SinkLineSize = 300;
// Columns of the sink list whose widths are kept.
inline constexpr int SinkColumnCount = 16;

class WinBase {
public:
    explicit WinBase(HWND owner = nullptr) : ownerWindow(owner) {}
    virtual ~WinBase() = default;
    WinBase(const WinBase&) = delete;
    WinBase& operator=(const WinBase&) = delete;
    virtual INT_PTR DoModal() = 0;

    HWND ownerWindow; // the window that owns the dialog
};

class ModalDialog : public virtual WinBase {
public:
    ModalDialog() = default;
    ~ModalDialog() override; // the previous dialog becomes current again
    // Runs the dialog of TemplateId() modally; the result field (0 unless a
    // dialog stores one). Outcomes are read from DialogResult.
    INT_PTR DoModal() override;
    virtual INT_PTR DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual int TemplateId() = 0; // may set up the dialog for the template it picks
    // For a dialog made with new: the same as destruction, then the object goes.
    void DestroyAndFree();

    std::int16_t result = 0;
    Box* previousDialog = nullptr; // current before this one
    HWND dialogWindow = nullptr;   // the window bound to this object while it is open
};

class Box : public ModalDialog {
public:
    // Makes the object current. The owner is taken when it is a window, else
    // the frame; the caption (kept by the caller) goes into control 10.
    Box(HWND owner, const char* caption);
    ~Box() override;

    INT_PTR DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    // The operations the dispatcher calls, in the order of the table.
    virtual void OnInitDialog(HWND) {}
    virtual void OnActionButton(HWND) {}
    virtual void OnEditButton(HWND) {}
    virtual void OnNonLexicalButton(HWND) {}
    virtual void OnOK(HWND window) { OnCancel(window, 1); }
    virtual void OnSpecialCharButton(HWND) {}
    virtual void OnGapsButton(HWND) {}
    virtual void OnCancel(HWND window, int code);
    virtual void OnToggleButton(HWND) {}
    virtual void OnNodeTagButton(HWND) {}
    virtual int HelpTopicId() const { return 0; }
    virtual LRESULT OnControl(HWND, HWND) { return 0; }
    virtual void OnOption(HWND, int) {}
    virtual void OnCheckGroupNotify(HWND, HWND) {}
    virtual LRESULT OnLButtonDown(HWND, UINT, LPARAM) { return 1; }
    virtual LRESULT OnListActivate(HWND window, HWND list, int byKey);
    virtual void OnChoiceButton(HWND) {}
    virtual void OnFocusChange(HWND, WPARAM, LPARAM) {}
    virtual LRESULT OnVKeyToItem(HWND, WPARAM, LPARAM) { return -1; }
    virtual void OnTimer(HWND, UINT_PTR) {}
    virtual void OnScroll(HWND, HWND, int, int) {}
    virtual HBRUSH OnCtlColor(HDC, HWND, UINT) { return nullptr; }
    virtual LRESULT OnMeasureItem(MEASUREITEMSTRUCT* item);
    virtual LRESULT OnDrawItem(DRAWITEMSTRUCT* item);
    virtual void DrawListItem(int id, UINT action, HDC dc, HWND control, int item, ULONG_PTR data,
                              const RECT& rect, UINT state);
    virtual LRESULT DrawOwnerControl(int, HDC, HWND, int, ULONG_PTR, const RECT&, UINT) { return 0; }
    virtual LRESULT OnEditorState(HWND, WPARAM, LPARAM) { return 0; }
    virtual LRESULT OnSpinKey(HWND, int) { return 0; }

    // Shows the dialog's help topic (nothing for topic 0).
    void ShowHelp() const;

    const char* caption = nullptr; // shown in control 10 when the dialog opens
    ULONG_PTR pendingItemData = 0; // item data of the pending sink line
    HCURSOR arrowCursor = nullptr;
    HFONT dialogFont = nullptr; // from WM_INITDIALOG to WM_DESTROY
    int dialogFlag = 0;         // per dialog, cleared when it opens
    char pendingLine[SinkLineSize] = {};

private:
    LRESULT on_command(HWND window, WPARAM wparam, LPARAM lparam);
    bool editNodeHidden_ = false; // this box hid the Edit Node dialog
};

// The module state of the framework.
extern Box* CurrentDialog;        // the dialog that hears messages of unbound windows
extern int DialogStarting;        // set from DoModal until the dialog shows
extern std::int32_t DialogResult; // the outcome of the last dialog
extern HWND OwnerWindow;          // owner of the boxes opened next
extern HWND CurrentList;          // the list the list functions work on
extern int ListSelIndex;          // selection index kept by the list functions
extern ULONG_PTR ListSelItemData; // and its item data
extern char ListSelText[256];     // and its text
extern int ProgrammaticEdit;      // the program itself is changing an edit field
extern Box* SinkDialog;           // the dialog whose pending line receives text
extern int SinkPlainText;         // appended plain (set) or display coded (clear)
extern int TabColumnWidths[SinkColumnCount];
extern int EditNodeWasVisible; // the Edit Node dialog was visible when the last box opened
// Where the last dialog was centred: x, y, width, height.
extern RECT DialogCentredRect;

// The one dialog procedure of Box dialogs.
INT_PTR ModalDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// x, y, width and height (in the form of a move) that centre the window on the desktop.
void CentreOnDesktop(HWND window, RECT* out);
// The window's rectangle in its parent's client coordinates.
void GetRectInParent(HWND window, RECT* out);
// Child enumeration callback: WM_SETFONT with the font in lparam.
BOOL SetFontEnumProc(HWND child, LPARAM font);

// The framework's own dialog font: "MS Sans Serif", 8 points, bold.
HFONT CreateDialogFont();
