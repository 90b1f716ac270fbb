// dialog_fields.cpp: numeric fields, the live filter of edit fields, the
// prompt rewrite and the subclass procedures of dialog controls.
#include "shell/dialog_fields.h"

#include "core/text_util.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "shell/dialog_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

// Reads, steps and filters the text of edit fields, rewrites prompts, and puts subclass procedures
// in front of controls. Writes to edit fields raise ProgrammaticEdit for their duration, and both
// numeric readers share one parser. SubclassControl must have stored a control's old procedure
// before the subclass procedures can chain to it; without an entry they fall back to
// DefWindowProc. FieldBuffer is shared state: each NormaliseEditField call overwrites the text the
// previous call answered.
char FieldBuffer[FieldBufferSize] = {};

namespace {

constexpr int kNumberCharacters = 9;

// One entry per window lets the same procedure serve many controls, each with its own predecessor.
std::map<HWND, WNDPROC>& previous_procs()
{
    static std::map<HWND, WNDPROC> procs;
    return procs;
}

// Sets a field's text as the program, not the user, so that no change
// notification goes on to the dialog.
void set_text_quietly(HWND edit, const char* text)
{
    // The earlier value is restored instead of 0, so that a quiet write inside another
    // programmatic edit doesn't end the outer one early.
    const int was = ProgrammaticEdit;
    ProgrammaticEdit = 1;
    SetWindowText(edit, text);
    ProgrammaticEdit = was;
}

// The leading number of the field's first characters; false when there is none.
bool read_number(HWND edit, double* value, bool* empty)
{
    char text[kNumberCharacters + 1] = "";
    // GetWindowText cuts at nine characters plus the terminator, so "1234567890" is read as
    // 123456789.
    GetWindowText(edit, text, sizeof text);
    *empty = text[0] == '\0';
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // strtod leaves end at the start when it finds no number: "12abc" gives 12 and true, "abc"
    // gives 0 and false. The empty flag tells a blank field from an unreadable one.
    return end != text;
}

void get_selection(HWND edit, DWORD* start, DWORD* end)
{
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
}

LRESULT help_key(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The key also goes on to the previous procedure; posting lets that finish before the parent
    // handles the help command.
    if (message == WM_KEYUP && wparam == VK_F1)
        PostMessage(GetParent(window), WM_SYSCOMMAND, HelpSysCommand, 0);
    return CallPreviousWindowProc(window, message, wparam, lparam);
}

} // namespace

int SetNumericField(HWND check, HWND edit, int checked, float value)
{
    if (value == NoNumericValue) {
        set_text_quietly(edit, "");
        EnableWindow(edit, FALSE);
    } else {
        char text[64];
        // The number is rounded to a whole one: 2.6 is shown as "3".
        std::snprintf(text, sizeof text, "%.f", static_cast<double>(value));
        set_text_quietly(edit, text);
        EnableWindow(edit, TRUE);
    }
    if (check)
        SendMessage(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return checked;
}

float ReadNumericField(HWND check, HWND edit)
{
    double value = 0;
    bool empty = true;
    // The box follows whether a number was read, not its size: a typed "0" checks it.
    const bool got = read_number(edit, &value, &empty);
    if (check)
        SendMessage(check, BM_SETCHECK, got ? BST_CHECKED : BST_UNCHECKED, 0);
    return got ? static_cast<float>(value) : NoNumericValue;
}

int StepNumericField(HWND edit, int key, float small_step, float large_step, float minimum, float maximum,
                     int empty_means_maximum)
{
    // A key outside the four leaves the step at 0, so the call only clamps: 150 in a field of 1 to
    // 100 becomes 100 and the answer is 1.
    double step = 0;
    switch (key) {
        case VK_UP: step = -small_step; break;
        case VK_DOWN: step = small_step; break;
        case VK_PRIOR: step = -large_step; break;
        case VK_NEXT: step = large_step; break;
        default: break;
    }
    double old_value = 0;
    bool empty = true;
    const bool got = read_number(edit, &old_value, &empty);
    double value = 0;
    // An empty field takes its limit without the step: with a minimum of 1, Down gives 1, not 2.
    // Unreadable text counts as 0 and is then stepped. The minimum must not exceed the maximum, as
    // std::clamp requires.
    if (empty)
        value = empty_means_maximum ? maximum : minimum;
    else
        value = std::clamp((got ? old_value : 0.0) + step, static_cast<double>(minimum),
                           static_cast<double>(maximum));
    // At a limit the clamp gives the old value back, so Down at the maximum writes nothing.
    // Unreadable text is replaced even when the result is 0.
    if (!empty && got && value == old_value)
        return 0;
    DWORD start = 0, end = 0;
    get_selection(edit, &start, &end);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    set_text_quietly(edit, text);
    // Replacing the text resets the selection, so the positions fetched before the write are set
    // again.
    SendMessage(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
    return 1;
}

char* NormaliseEditField(HWND edit)
{
    GetWindowText(edit, FieldBuffer, FieldBufferSize);
    DWORD start = 0, end = 0;
    get_selection(edit, &start, &end);
    // The filter works in place, so a copy is needed to see a change. Unchanged text isn't written
    // back, which leaves the caret alone.
    char before[FieldBufferSize];
    std::memcpy(before, FieldBuffer, sizeof before);
    const int removed = ApplyKeepOptions(FieldBuffer);
    if (std::strcmp(before, FieldBuffer) == 0)
        return FieldBuffer;
    set_text_quietly(edit, FieldBuffer);
    // A character removed before the caret moves it back by one, so it
    // stays after the last character kept.
    if (removed >= 0 && static_cast<DWORD>(removed) < start) {
        // With removed at 2, a caret at 5 goes to 4; with removed at 5 it stays at 5.
        start = start > 0 ? start - 1 : 0;
        end = end > 0 ? end - 1 : 0;
    }
    const DWORD length = static_cast<DWORD>(std::strlen(FieldBuffer));
    // Both positions are held to the new length, since the filtered text may end before them.
    SendMessage(edit, EM_SETSEL, std::min(start, length), static_cast<LPARAM>(std::min(end, length)));
    return FieldBuffer;
}

void ChangePromptToUpdate(HWND dialog)
{
    static constexpr char kStart[] = "start.";
    static constexpr char kUpdate[] = "update.";
    // Answers true only after a rewrite, so that the search stops at the first match. The word
    // must close the text exactly: "Press start." becomes "Press update.", but a trailing blank
    // prevents it.
    auto rewrite = [](HWND control) {
        char text[512] = "";
        GetWindowText(control, text, sizeof text);
        const std::size_t length = std::strlen(text);
        const std::size_t word = sizeof kStart - 1;
        if (length < word || std::strcmp(text + length - word, kStart) != 0)
            return false;
        // The size of kUpdate includes its terminator: a text of 511 characters would need 511 - 6
        // + 8 = 513 bytes and is left alone.
        if (length - word + sizeof kUpdate > sizeof text)
            return false;
        std::strcpy(text + length - word, kUpdate);
        SetWindowText(control, text);
        return true;
    };
    if (HWND prompt = GetDlgItem(dialog, PromptTextId); prompt && rewrite(prompt))
        return;
    // The prompt's last line may stand in a text control of its own.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) != PromptTextId && rewrite(c))
            return;
}

void SubclassControl(HWND control, WNDPROC proc)
{
    if (!control)
        return;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWLP_WNDPROC));
    // Storing the procedure as its own predecessor would make CallPreviousWindowProc call it
    // without end.
    if (previous == proc)
        return;
    // The entry is stored before the swap, so the new procedure finds it from its first message
    // on.
    previous_procs()[control] = previous;
    SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

LRESULT CallPreviousWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& procs = previous_procs();
    auto it = procs.find(window);
    if (it == procs.end())
        return DefWindowProc(window, message, wparam, lparam);
    // The pointer is copied out first because erasing ends the iterator. The entry must go with
    // the window, since Windows may give the same handle to a later one.
    WNDPROC previous = it->second;
    if (message == WM_NCDESTROY)
        procs.erase(it);
    return CallWindowProc(previous, window, message, wparam, lparam);
}

WNDPROC PreviousWindowProc(HWND control)
{
    auto it = previous_procs().find(control);
    return it == previous_procs().end() ? nullptr : it->second;
}

LRESULT HelpKeySubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return help_key(window, message, wparam, lparam);
}

LRESULT HelpKeySubclassProc2(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return help_key(window, message, wparam, lparam);
}

LRESULT HelpKeySubclassProc3(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return help_key(window, message, wparam, lparam);
}

LRESULT SpinEditSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_MOUSEWHEEL) {
        // The wheel delta is signed: -120 arrives as 65416 in the high word, and the cast restores
        // it. Only the sign counts, so each wheel message makes at most one step.
        const auto delta = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wparam)));
        const bool middle = (LOWORD(static_cast<DWORD>(wparam)) & MK_MBUTTON) != 0;
        int key = 0;
        if (delta > 0)
            key = middle ? VK_PRIOR : VK_UP;
        else if (delta < 0)
            key = middle ? VK_NEXT : VK_DOWN;
        if (key)
            PostMessage(GetParent(window), SpinMessage, static_cast<WPARAM>(key),
                        reinterpret_cast<LPARAM>(window));
        return 0;
    }
    if (message == WM_KEYDOWN &&
        (wparam == VK_UP || wparam == VK_DOWN || wparam == VK_PRIOR || wparam == VK_NEXT)) {
        // The edit control would otherwise move its caret on these keys. Auto-repeat sends further
        // WM_KEYDOWN messages, so a held key keeps stepping.
        PostMessage(GetParent(window), SpinMessage, wparam, reinterpret_cast<LPARAM>(window));
        return 0;
    }
    return help_key(window, message, wparam, lparam);
}
