// message_boxes.h: the three small boxes of the program's plain exchanges
// with the user: ErrorBox shows one message (the core's error service runs
// it), QueryBox asks yes or no (or yes, no or cancel), InputBox asks for one
// line of text in one of six modes.
#pragma once

#include "shell/dialog_box.h"

// Templates of the boxes.
inline constexpr int ErrorBoxTemplate = 109;
inline constexpr int QueryBoxTemplate = 122;
inline constexpr int InputTextTemplate = 115;
inline constexpr int MarkupInputTemplate = 119;
inline constexpr int TextCodeInputTemplate = 105;
inline constexpr int TreeNodeInputTemplate = 117;
inline constexpr int RandomSampleTemplate = 123;

// Modes of InputMode (InputModeEditing added: an existing query is edited).
inline constexpr int InputModeText = 0;
inline constexpr int InputModeMarkup = 1;
inline constexpr int InputModeInexactNode = 2;
inline constexpr int InputModeExactNode = 3;
inline constexpr int InputModeRandomSample = 4;
inline constexpr int InputModeTextCode = 5;
inline constexpr int InputModeEditing = 16;

// Outcomes of an InputBox in DialogResult beside 0 (Cancel) and 1 (OK).
inline constexpr int InputResultEdit = 3;
inline constexpr int InputResultExact = 16;
inline constexpr int InputResultInherit = 32;

// Radio buttons 27 ("Whole corpus") and 28 (the active query window's
// title, enabled when there is one and no query is edited). Editing: the
// title becomes "Edit <title>", the prompt says "update." and 27 is
// disabled; otherwise 27 is checked.
void SetUpScopeButtons(HWND window, bool editing);
// The template of an input mode (bit 16 left off).
int InputBoxTemplateFor(int mode);

// The mode of the next InputBox; cleared when it ends.
extern int InputMode;
// 0 whole corpus, 1 the window named on radio button 28 (written by OK).
extern int SearchScope;
// Set: a QueryBox offers Yes and No only. Callers that want Cancel too clear
// it for that question and set it again.
extern int YesNoOnly;

class ErrorBox : public Box {
public:
    // The message is the caption. After an allocation failure (the
    // out-of-memory flag, or fatal given) the box offers only Cancel and is
    // titled "Fatal Error".
    ErrorBox(HWND owner, const char* message, bool fatal = false) : Box(owner, message), fatal_(fatal) {}
    int TemplateId() override { return ErrorBoxTemplate; }
    void OnInitDialog(HWND window) override;

private:
    bool fatal_;
};

class QueryBox : public Box {
public:
    QueryBox(HWND owner, const char* question) : Box(owner, question) {}
    int TemplateId() override;
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override { OnCancel(window, 1); }
};

class InputBox : public Box {
public:
    InputBox(HWND owner, const char* prompt, const char* allowed, int max_length);
    int TemplateId() override;
    int HelpTopicId() const override;
    void OnInitDialog(HWND window) override;
    void OnOK(HWND window) override;
    void OnEditButton(HWND window) override;
    void OnCancel(HWND window, int code) override;
    void OnOption(HWND window, int id) override;
    LRESULT OnControl(HWND window, HWND control) override;
    void OnScroll(HWND window, HWND bar, int code, int position) override;
    LRESULT OnSpinKey(HWND edit, int key) override;
    LRESULT OnDrawItem(DRAWITEMSTRUCT* item) override;

    const char* allowed = nullptr; // the allowed-characters specification, or none
    bool editing = false;          // an existing query is edited
    int maxLength = 0;
    int value = 0; // the random-sample percentage, 0 to 100
    HWND edit = nullptr;
    HWND scrollBar = nullptr;
    HWND exactButton = nullptr;   // 119, tree node modes only
    HWND inheritButton = nullptr; // 177, tree node modes only
    bool exact = false;
    bool inherit = false;

private:
    void finish(HWND window, int result, bool with_scope);
    void show_value(int new_value);
    int mode_ = 0;
};

// The error box as the core's error service: every ShowError of the program
// opens an ErrorBox owned by OwnerWindow (and writes the message to standard
// error, for runs without a display).
void InstallErrorBoxService();
// The question already in ScratchText, in a QueryBox owned by OwnerWindow:
// 1 Yes, 2 No, 0 Cancel.
int ShowQueryBox();
// String 263 with the file name (unchanged without one), asked as ShowQueryBox.
int AskSaveBeforeLocking(const char* file_name);
// Asks for a line of text: the prompt as the box's caption, the initial text
// (cut to 299 characters) in the field. A new pool copy of the entered text
// (empty after Cancel), which the caller frees; the outcome is in
// DialogResult and SearchScope.
char* ShowInputBox(const char* prompt, const char* initial, int max_length, const char* allowed);
