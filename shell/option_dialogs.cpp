// option_dialogs.cpp: the Search Options and Display Options dialogs.
#include "shell/option_dialogs.h"

#include "corpus/user_options.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "query/search_job.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

namespace {

// Carries the option words of user_options.h into check boxes and radio buttons when a dialog
// opens, and back again on OK. In between, the user's choices live in the controls alone, so the
// words change only in OnOK. Bits map to control ids by a fixed offset, which lets both directions
// run the same loops. The two Run functions open a dialog and put DialogResult back as it was.
constexpr int kFirstMaterialId = 50; // 50, 51, 52: material 1, 2, 3
constexpr int kFirstSkipId = 60;     // 60, 61, 62: skip bits 8, 16, 32
constexpr int kIgnoreCaseId = 63;
constexpr int kIgnoreAccentsId = 64;
constexpr int kShowInEditorId = 65;
constexpr int kFirstDisplayId = 70; // 70 + i: display bit i
constexpr int kDisplayBitCount = 7;
constexpr int kMaterialMask = 3;
constexpr int kMatchCase = 1;
constexpr int kMatchAccents = 2;

bool checked(HWND window, int id) { return SendDlgItemMessage(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void check(HWND window, int id, bool on)
{
    SendDlgItemMessage(window, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

void AdvSearchBox::OnInitDialog(HWND window)
{
    OwnerWindow = window;
    for (int i = 0; i < 3; ++i)
        check(window, kFirstSkipId + i, (IgnoreOptions & (8 << i)) != 0);
    // The boxes say "ignore" while the bits say "match", so each is inverted: with LexicalOptions
    // 1, case is left unchecked and accents is checked.
    check(window, kIgnoreCaseId, !(LexicalOptions & kMatchCase));
    check(window, kIgnoreAccentsId, !(LexicalOptions & kMatchAccents));
    check(window, kShowInEditorId, ShowInQueryEditor != 0);
    // No radio for material 0 (an edited settings file): none is checked.
    if (const int material = IgnoreOptions & kMaterialMask)
        check(window, kFirstMaterialId - 1 + material, true);
}

void AdvSearchBox::OnOK(HWND window)
{
    // Used when no radio button is checked, so OK turns material 0 into 1.
    int material = 1;
    for (int i = 0; i < 3; ++i)
        if (checked(window, kFirstMaterialId + i)) {
            material = 1 + i;
            break;
        }
    // Built from nothing: radio 51 with boxes 60 and 62 gives 2 | 8 | 32 = 42.
    int ignore = material;
    for (int i = 0; i < 3; ++i)
        if (checked(window, kFirstSkipId + i))
            ignore |= 8 << i;
    IgnoreOptions = ignore;
    LexicalOptions = (checked(window, kIgnoreCaseId) ? 0 : kMatchCase) |
                     (checked(window, kIgnoreAccentsId) ? 0 : kMatchAccents);
    ShowInQueryEditor = checked(window, kShowInEditorId) ? 1 : 0;
    // Posted after the words are written, so the frame reads the new values when it handles the
    // message.
    if (FrameWindow)
        PostMessage(FrameWindow, SearchOptionsMessage, 0, 1);
    EndDialog(window, 1);
}

void ViewOptionBox::OnInitDialog(HWND window)
{
    OwnerWindow = window;
    for (int i = 0; i < kDisplayBitCount; ++i)
        check(window, kFirstDisplayId + i, (DisplayOptions & (1 << i)) != 0);
    // The command bar cannot be switched while a search runs in it.
    if (SearchJobPointer)
        EnableWindow(GetDlgItem(window, kFirstDisplayId), FALSE);
}

void ViewOptionBox::OnOK(HWND window)
{
    // A disabled box still reports its check mark, so bit 0 keeps its value when OK is pressed
    // during a search.
    int options = 0;
    for (int i = 0; i < kDisplayBitCount; ++i)
        if (checked(window, kFirstDisplayId + i))
            options |= 1 << i;
    DisplayOptions = options;
    EndDialog(window, 1);
}

void RunSearchOptionsBox(HWND owner)
{
    const std::int32_t result = DialogResult; // neither dialog writes it
    {
        // The inner block destroys the box before DialogResult is restored.
        AdvSearchBox box(owner);
        box.DoModal();
    }
    DialogResult = result;
}

void RunDisplayOptionsBox(HWND owner)
{
    const std::int32_t result = DialogResult;
    {
        ViewOptionBox box(owner);
        box.DoModal();
    }
    DialogResult = result;
}
