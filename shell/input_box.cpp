// input_box.cpp: the input box in its six modes (free text, mark-up item,
// inexact and exact tree node, random sample, text code) and ShowInputBox.
#include "shell/message_boxes.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "core/text_util.h"
#include "platform/controls.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "shell/dialog_buttons.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_seams.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs the modal box that asks for a text or a sample size. ShowInputBox puts the initial text
// into ScratchText, runs an InputBox and returns a copy of what that buffer then holds, so
// ScratchText is both input and output. InputMode has to be set beforehand, and both ways of
// ending the box reset it to 0. The button used and the exact and inherit states come back in
// DialogResult, the chosen scope in SearchScope. When a filter is given, FieldBuffer is what gets
// returned, so code that changes the field must keep it in step.
int InputMode = 0;
int SearchScope = 0;

namespace {

constexpr int kEditId = 20;
constexpr int kScrollBarId = 294;
constexpr int kExactId = 119;
constexpr int kInheritId = 177;
constexpr int kWholeCorpusId = 27;
constexpr int kWindowId = 28;
constexpr int kInitialTextMax = 299;
constexpr int kSampleMaximum = 100;

bool checked(HWND window, int id) { return SendDlgItemMessage(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

} // namespace

void SetUpScopeButtons(HWND window, bool editing)
{
    bool none = true;
    const char* title = GetActiveQueryTitle(&none);
    // The title may lie in the shared scratch buffer, so it is put on the button before anything
    // else can write there.
    SetDlgItemText(window, kWindowId, title);
    // Can be chosen only when there is a query or map selection to restrict to, and not while an
    // existing item is edited.
    EnableWindow(GetDlgItem(window, kWindowId), !none && !editing);
    if (editing) {
        char template_title[128] = "";
        GetWindowText(window, template_title, sizeof template_title);
        char title_text[160];
        // A template titled "Tree" becomes "Edit Tree".
        std::snprintf(title_text, sizeof title_text, "Edit %s", template_title);
        SetWindowText(window, title_text);
        ChangePromptToUpdate(window);
        EnableWindow(GetDlgItem(window, kWholeCorpusId), FALSE);
    } else {
        SendDlgItemMessage(window, kWholeCorpusId, BM_SETCHECK, BST_CHECKED, 0);
    }
}

int InputBoxTemplateFor(int mode)
{
    switch (mode) {
        case InputModeMarkup: return MarkupInputTemplate;
        case InputModeInexactNode:
        case InputModeExactNode: return TreeNodeInputTemplate;
        case InputModeRandomSample: return RandomSampleTemplate;
        case InputModeTextCode: return TextCodeInputTemplate;
        default: return InputTextTemplate;
    }
}

InputBox::InputBox(HWND owner, const char* prompt, const char* spec, int max_length)
    : Box(owner, prompt), allowed(spec), maxLength(max_length)
{
}

// Splits InputMode into the editing flag and the mode. The flag is removed from the global, so a
// second call in the same run would set editing to false.
int InputBox::TemplateId()
{
    editing = (InputMode & InputModeEditing) != 0;
    InputMode &= ~InputModeEditing;
    mode_ = InputMode;
    return InputBoxTemplateFor(mode_);
}

int InputBox::HelpTopicId() const
{
    switch (mode_) {
        case InputModeMarkup: return 932;
        case InputModeInexactNode:
        case InputModeExactNode: return 934;
        case InputModeRandomSample: return 936;
        case InputModeTextCode: return 933;
        default: return 0;
    }
}

void InputBox::OnInitDialog(HWND window)
{
    // Marks the changes made to the field from here to the end as the program's own, not the
    // user's typing.
    ProgrammaticEdit = 1;
    edit = GetDlgItem(window, kEditId);
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ProgramTextFont()), FALSE);
    SetWindowText(edit, ScratchText);
    // The limit binds only what is typed later; it does not cut the text just set. A negative
    // length counts as 0, which an edit control takes as its default maximum.
    SendMessage(edit, EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, maxLength)), 0);
    SubclassControl(edit, mode_ == InputModeRandomSample ? SpinEditSubclassProc : HelpKeySubclassProc);
    DialogResult = 0;
    if (allowed) {
        std::snprintf(FieldBuffer, FieldBufferSize, "%.*s", FieldBufferSize - 1, ScratchText);
        ParseKeepOptions(allowed);
        // Text that does not start with a number gives 0.
        value = std::atoi(ScratchText);
    }
    // The free text box has no scope buttons, so everything below is for the other modes.
    if (mode_ != InputModeText) {
        if (mode_ == InputModeInexactNode || mode_ == InputModeExactNode) {
            exactButton = GetDlgItem(window, kExactId);
            inheritButton = GetDlgItem(window, kInheritId);
            SubclassHintButtons(window, kExactId, kExactId);
            SubclassHintButtons(window, kInheritId, kInheritId);
            exact = mode_ == InputModeExactNode;
            inherit = false;
        }
        SetUpScopeButtons(window, editing);
        if (mode_ == InputModeRandomSample) {
            scrollBar = GetDlgItem(window, kScrollBarId);
            SetScrollRange(scrollBar, SB_CTL, 0, kSampleMaximum, FALSE);
            SetScrollPos(scrollBar, SB_CTL, value, TRUE);
            char text[16];
            std::snprintf(text, sizeof text, "%d", value);
            // The field is rewritten from the number: with a filter given, an initial "007" is
            // shown as "7".
            SetWindowText(edit, text);
        }
    }
    ProgrammaticEdit = 0;
}

void InputBox::finish(HWND window, int result, bool with_scope)
{
    if (allowed) {
        std::snprintf(ScratchText, ScratchTextSize, "%s", FieldBuffer);
    } else {
        // GetWindowText counts the terminator, so a length of 40 asks for 41. The clamp keeps the
        // count within the buffer and at least 1.
        const int limit = std::clamp(maxLength + 1, 1, static_cast<int>(ScratchTextSize));
        GetWindowText(edit, ScratchText, limit);
    }
    // The Edit button passes false here and leaves SearchScope as it was.
    if (with_scope) {
        SearchScope = 0;
        if (!editing && checked(window, kWindowId))
            SearchScope = 1;
    }
    InputMode = 0;
    // The two states are added to the button's result, so their values must not overlap with it or
    // with each other.
    DialogResult = result + (exact ? InputResultExact : 0) + (inherit ? InputResultInherit : 0);
    ProgrammaticEdit = 1;
    EndDialog(window, DialogResult);
}

void InputBox::OnOK(HWND window) { finish(window, 1, true); }

void InputBox::OnEditButton(HWND window) { finish(window, InputResultEdit, false); }

void InputBox::OnCancel(HWND window, int code)
{
    // ShowInputBox copies this buffer however the box was closed; emptying it keeps a cancelled
    // box from returning the initial text.
    ScratchText[0] = '\0';
    InputMode = 0;
    ProgrammaticEdit = 1;
    Box::OnCancel(window, code);
}

void InputBox::OnOption(HWND, int id)
{
    if (id != kEditId)
        return;
    // The filter goes first, so that the number below is read from the cleaned field.
    if (allowed)
        NormaliseEditField(edit);
    if (mode_ == InputModeRandomSample) {
        char text[16] = "";
        GetWindowText(edit, text, sizeof text);
        value = std::atoi(text);
        // Only the scroll bar is clamped: a typed 250 puts it at 100 and leaves value at 250.
        SetScrollPos(scrollBar, SB_CTL, std::clamp(value, 0, kSampleMaximum), TRUE);
    }
}

LRESULT InputBox::OnControl(HWND, HWND control)
{
    // Null is refused first, so that it cannot match a button the current mode does not have.
    if (!control || (control != exactButton && control != inheritButton))
        return 0;
    if (control == exactButton)
        exact = !exact;
    else
        inherit = !inherit;
    // The button is drawn by OnDrawItem, which reads the state just flipped; without this it would
    // keep its old face.
    InvalidateRect(control, nullptr, FALSE);
    SetFocus(edit);
    return 1;
}

void InputBox::show_value(int new_value)
{
    // Callers may pass a number out of range: a page right from 95 asks for 105 and gives 100.
    new_value = std::clamp(new_value, 0, kSampleMaximum);
    char text[16];
    std::snprintf(text, sizeof text, "%d", new_value);
    char shown[16] = "";
    GetWindowText(edit, shown, sizeof shown);
    // The field is written only if its text differs, which spares the caret and the selection.
    if (std::strcmp(text, shown) != 0) {
        const int was = ProgrammaticEdit;
        ProgrammaticEdit = 1;
        SetWindowText(edit, text);
        // The earlier value is put back rather than 0, as the flag may already have been raised by
        // a caller.
        ProgrammaticEdit = was;
        // The filter's copy follows what the field shows.
        if (allowed)
            std::snprintf(FieldBuffer, FieldBufferSize, "%s", text);
    }
    value = new_value;
    SetScrollPos(scrollBar, SB_CTL, value, TRUE);
}

void InputBox::OnScroll(HWND, HWND bar, int code, int position)
{
    if (mode_ != InputModeRandomSample || bar != scrollBar)
        return;
    int next = value;
    switch (code) {
        case SB_LINELEFT: next = value - 1; break;
        case SB_LINERIGHT: next = value + 1; break;
        case SB_PAGELEFT: next = value - 10; break;
        case SB_PAGERIGHT: next = value + 10; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: next = position; break;
        case SB_LEFT: next = 0; break;
        case SB_RIGHT: next = kSampleMaximum; break;
        // Other codes, such as the end of scrolling, leave the value alone.
        default: return;
    }
    show_value(next);
}

LRESULT InputBox::OnSpinKey(HWND field, int key)
{
    if (mode_ != InputModeRandomSample || field != edit)
        return 0;
    // The step changes the field itself, so the value, the filter's copy and the scroll bar are
    // brought up to date from it.
    if (StepNumericField(edit, key, 1, 10, 0, kSampleMaximum, 0)) {
        char text[16] = "";
        GetWindowText(edit, text, sizeof text);
        value = std::atoi(text);
        if (allowed)
            std::snprintf(FieldBuffer, FieldBufferSize, "%s", text);
        SetScrollPos(scrollBar, SB_CTL, value, TRUE);
    }
    return 1;
}

LRESULT InputBox::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (item->hwndItem && item->hwndItem == exactButton) {
        DrawSmallBarFace(item, exact ? 1 : 0);
        return 1;
    }
    if (item->hwndItem && item->hwndItem == inheritButton) {
        DrawSmallBarFace(item, inherit ? 1 : 0);
        return 1;
    }
    return Box::OnDrawItem(item);
}

char* ShowInputBox(const char* prompt, const char* initial, int max_length, const char* allowed)
{
    // Copied before ScratchText is written, so a prompt that lies in that buffer survives.
    char* prompt_copy = prompt ? DupString(prompt) : nullptr;
    // Keeps at most 299 characters; a null initial text gives an empty field.
    std::snprintf(ScratchText, ScratchTextSize, "%.*s", kInitialTextMax, initial ? initial : "");
    {
        // The block ends the box before the prompt copy it was given is freed.
        InputBox box(OwnerWindow, prompt_copy, allowed, max_length);
        box.DoModal();
    }
    FreeBlock(prompt_copy);
    // The caller owns the copy and has to release it with FreeBlock.
    return DupString(ScratchText);
}
