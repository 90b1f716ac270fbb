// mdi_chooser.cpp: the "Select Window" box behind "&More Windows..." in the
// window list: every shown document by its title in id order, the active
// one selected; OK or a double click activates the chosen document.
#include "platform/mdi_state.h"

#include "platform/controls.h"
#include "platform/dialogs.h"

#include <string>
#include <vector>

namespace platform {
namespace {
// Builds a small modal list dialog in memory and runs it over the frame. ChooseDocument gathers
// the visible documents into a ChooserData on its own stack and passes its address as the dialog's
// creation parameter; chooser_proc keeps that address in DWLP_USER, fills the list from it and
// writes the choice back into it. The handle is only returned, so activating the document is left
// to the caller.
constexpr int kListId = 100;

// Shared by ChooseDocument and the dialog procedure; chosen stays null unless OK or a double click
// ends the box with an entry selected.
struct ChooserData {
    std::vector<HWND> documents;
    HWND active = nullptr;
    HWND chosen = nullptr;
};

std::string title_of(HWND window)
{
    // Titles longer than 255 characters are cut to fit the buffer.
    char text[256] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

INT_PTR chooser_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* data = reinterpret_cast<ChooserData*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtr(dialog, DWLP_USER, lparam);
            data = reinterpret_cast<ChooserData*>(lparam);
            const HWND list = GetDlgItem(dialog, kListId);
            for (std::size_t i = 0; i < data->documents.size(); ++i) {
                const std::string title = title_of(data->documents[i]);
                const LRESULT at =
                    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
                // Each entry carries its index in documents, so the choice is looked up by that
                // and not by its list position.
                SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
                if (data->documents[i] == data->active)
                    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
            }
            // If the active document is not among the entries, nothing is selected yet, so the
            // first one is.
            if (SendMessage(list, LB_GETCURSEL, 0, 0) == LB_ERR)
                SendMessage(list, LB_SETCURSEL, 0, 0);
            SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
            // FALSE keeps the dialog manager from moving the focus off the list that was just
            // given it.
            return FALSE;
        }
        case WM_COMMAND: {
            if (!data)
                return FALSE;
            const int id = LOWORD(static_cast<DWORD>(wparam));
            const WORD code = HIWORD(static_cast<DWORD>(wparam));
            if (id == IDOK || (id == kListId && code == LBN_DBLCLK)) {
                const LRESULT at = SendDlgItemMessage(dialog, kListId, LB_GETCURSEL, 0, 0);
                // With no selection the box still closes with IDOK, but chosen stays null and the
                // caller gets nullptr.
                if (at != LB_ERR) {
                    const auto index =
                        static_cast<std::size_t>(SendDlgItemMessage(dialog, kListId, LB_GETITEMDATA, at, 0));
                    if (index < data->documents.size())
                        data->chosen = data->documents[index];
                }
                EndDialog(dialog, IDOK);
            } else if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
            }
            return TRUE;
        }
        default: return FALSE;
    }
}

DialogItemTemplate item(const char* class_name, const char* text, int id, DWORD style, SHORT x, SHORT y,
                        SHORT cx, SHORT cy)
{
    DialogItemTemplate i;
    i.class_name = class_name;
    i.text = text;
    i.id = id;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    return i;
}
} // namespace

HWND ChooseDocument(const MdiState& state)
{
    ChooserData data;
    for (HWND document : state.documents)
        if (IsWindow(document) && (GetWindowLong(document, GWL_STYLE) & WS_VISIBLE))
            data.documents.push_back(document);
    data.active = state.active;
    if (data.documents.empty())
        return nullptr;

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = 160;
    t.cy = 106;
    t.caption = "Select Window";
    t.font_size = 8;
    t.font_face = "MS Sans Serif";
    t.items.push_back(item(WC_STATIC, "&Windows:", -1, SS_LEFT, 7, 7, 146, 8));
    // In dialog units the list ends at 17 + 64 = 81, above the buttons at 85, and its right edge,
    // 7 + 146 = 153, lines up with that of Cancel, 103 + 50.
    t.items.push_back(
        item(WC_LISTBOX, "", kListId, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 17, 146, 64));
    t.items.push_back(item(WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 49, 85, 50, 14));
    t.items.push_back(item(WC_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 103, 85, 50, 14));
    const INT_PTR result =
        RunDialogFromTemplate(t, 0, state.frame, chooser_proc, reinterpret_cast<LPARAM>(&data));
    // A document can be destroyed while the box is open, so the handle is checked again.
    return result == IDOK && data.chosen && IsWindow(data.chosen) ? data.chosen : nullptr;
}

} // namespace platform
