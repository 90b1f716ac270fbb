// dialog_items.cpp: the dialog item functions: texts and numbers of
// controls by id, messages to them, and check boxes and radio buttons.
#include "platform/dialogs.h"

#include "platform/controls.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Reads and sets the controls of a dialog by id. Controls are looked up with GetDlgItem and the
// work passed on as a window text call or a message, so a missing control gives FALSE or 0. The
// number functions go through the text ones.
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    // Emptied first, so a missing control leaves an empty string and not the buffer's old
    // contents.
    if (buffer && size > 0)
        buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowText(control, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    // The longest number, -2147483648, takes 11 characters and the terminator.
    char text[16];
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    // A result of 0 can be a real zero or a failure; this flag tells them apart.
    if (translated)
        *translated = FALSE;
    char text[64] = "";
    if (!GetDlgItemText(dialog, id, text, sizeof text))
        return 0;
    // Blanks around the number are allowed; anything else after it is not.
    const char* p = text;
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    if (end == p)
        return 0;
    while (*end == ' ')
        ++end;
    // "42 " passes and "42x" fails. strtoll stops at the 64-bit limits, which lie outside both
    // ranges, so overlong numbers fail too.
    if (*end || (!is_signed && value < 0) || value > (is_signed ? 0x7FFFFFFFLL : 0xFFFFFFFFLL) ||
        value < -0x80000000LL)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wparam, lparam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    bool found = false;
    // Ids without a control are skipped. The result is TRUE when the control to check lies in the
    // range and exists.
    for (int id = first; id <= last; ++id) {
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        SendMessage(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        found = found || id == check;
    }
    return found ? TRUE : FALSE;
}
