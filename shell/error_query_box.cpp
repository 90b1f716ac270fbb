// error_query_box.cpp: the error box (and the error service of the core that
// shows it) and the question box.
#include "shell/message_boxes.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "core/services.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "shell/dialog_seams.h"

#include <cstdio>
#include <cstring>

int YesNoOnly = 1;

namespace {

constexpr int kSecondTextId = 15;
constexpr int kNoButton = 7;
constexpr int kSaveBeforeLockingString = 263;

void show_error_box(const char* title, const char* text, bool fatal)
{
    // Standard error has it too: a run without a display shows it there.
    std::fprintf(stderr, "%s: %s\n", title ? title : "Error", text ? text : "");
    ErrorBox box(OwnerWindow, text, fatal);
    box.DoModal();
}

} // namespace

// ---------------------------------------------------------------------------
// ErrorBox.

void ErrorBox::OnInitDialog(HWND window)
{
    if (fatal_ || OutOfMemoryFlag) {
        ShowWindow(GetDlgItem(window, IDOK), SW_HIDE);
        ShowWindow(GetDlgItem(window, IDCANCEL), SW_SHOW);
        SetWindowText(window, "Fatal Error");
        SetFocus(GetDlgItem(window, IDCANCEL));
    }
    // While a data file is being read, the box says so under the message.
    if (CurrentDataFile)
        SetDlgItemText(window, kSecondTextId, "While reading file.");
}

void InstallErrorBoxService() { SetErrorBoxService(show_error_box); }

// ---------------------------------------------------------------------------
// QueryBox.

int QueryBox::TemplateId()
{
    DialogResult = 0;
    return QueryBoxTemplate;
}

void QueryBox::OnInitDialog(HWND window)
{
    if (!YesNoOnly)
        return;
    // Yes and No only: No takes Cancel's place.
    HWND cancel = GetDlgItem(window, IDCANCEL);
    HWND no = GetDlgItem(window, kNoButton);
    if (!cancel || !no)
        return;
    RECT r{};
    GetWindowRect(cancel, &r);
    ShowWindow(cancel, SW_HIDE);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(no, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

int ShowQueryBox()
{
    QueryBox box(OwnerWindow, ScratchText);
    box.DoModal();
    return DialogResult;
}

int AskSaveBeforeLocking(const char* file_name)
{
    char format[ScratchTextSize];
    if (LoadString(nullptr, kSaveBeforeLockingString, format, sizeof format) <= 0)
        format[0] = '\0';
    if (file_name) {
        // The string's one "%s" takes the name; any other conversion stays as written.
        const char* at = std::strstr(format, "%s");
        if (at)
            std::snprintf(ScratchText, ScratchTextSize, "%.*s%s%s", static_cast<int>(at - format), format,
                          file_name, at + 2);
        else
            std::snprintf(ScratchText, ScratchTextSize, "%s", format);
    } else {
        std::snprintf(ScratchText, ScratchTextSize, "%s", format);
    }
    return ShowQueryBox();
}
