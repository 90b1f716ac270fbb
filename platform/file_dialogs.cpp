// file_dialogs.cpp: the dialogs' template, their lists and their OK button.
#include "platform/file_dialogs.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/file_paths.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Runs the open and save dialogs as one modal dialog driven by a shared state record. The two
// entry points call run, which checks the caller's record, parses its filters and passes a pointer
// to its local state through WM_INITDIALOG into the window's user slot. From then on
// file_dialog_proc routes commands: list and filter choices refresh the controls, while OK hands
// the typed name to DecideFileName and acts on the answer. Results go straight into the caller's
// record, and this variable keeps the error code of the latest run for CommDlgExtendedError.
DWORD g_last_error = 0;

// What one running dialog works on.
struct FileDialogState {
    // The caller's own record, not a copy: a new filter choice is written into it at once, so it
    // remains there even after Cancel.
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::string folder;
    // In the same order as the entries of cmb1, which is created without a sort style;
    // nFilterIndex - 1 indexes both.
    std::vector<FileFilter> filters;
    // While this is not empty it takes precedence over the chosen filter in fill_lists. Choosing a
    // filter or typing a folder name clears it; double-clicking a folder keeps it.
    std::string pattern_override; // a pattern typed into the name field
    bool hook_started = false;    // the hook has had WM_INITDIALOG
};

DialogItemTemplate item(const char* cls, const char* text, int id, DWORD style, SHORT x, SHORT y, SHORT cx,
                        SHORT cy)
{
    DialogItemTemplate i;
    i.class_name = cls;
    i.text = text;
    i.id = id;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    return i;
}

DialogTemplate file_dialog_template(const OPENFILENAME& ofn, bool save)
{
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    d.cx = 268;
    d.cy = 134;
    d.caption = ofn.lpstrTitle ? ofn.lpstrTitle : (save ? "Save As" : "Open");
    d.font_size = 8;
    d.font_face = "MS Sans Serif";
    const DWORD hidden_help = (ofn.Flags & OFN_SHOWHELP) ? 0 : WS_DISABLED;
    d.items = {
        item("STATIC", "File &name:", stc3, 0, 6, 6, 76, 9),
        item("EDIT", "", edt1, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 6, 16, 90, 12),
        item("LISTBOX", "", lst1, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 32, 90, 68),
        item("STATIC", "&Folders:", 0xFFFF, 0, 110, 6, 96, 9),
        item("STATIC", "", stc1, 0, 110, 16, 96, 9),
        item("LISTBOX", "", lst2, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 110, 32, 92,
             68),
        item("STATIC", "List files of &type:", stc2, 0, 6, 104, 90, 9),
        item("COMBOBOX", "", cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 6, 114,
             90, 60),
        item("STATIC", "Dri&ves:", stc4, 0, 110, 104, 92, 9),
        item("COMBOBOX", "", cmb2, CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 110,
             114, 92, 60),
        item("BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 208, 6, 50, 14),
        item("BUTTON", "Cancel", IDCANCEL, WS_TABSTOP | WS_GROUP, 208, 24, 50, 14),
        item("BUTTON", "&Help", pshHelp, WS_TABSTOP | WS_GROUP | hidden_help, 208, 46, 50, 14),
        item("BUTTON", "&Read only", chx1, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 208, 68, 50, 12),
    };
    // The two adjustments below find their controls by position: the read-only box must stay last
    // in the list and Help next to last.
    if (ofn.Flags & OFN_HIDEREADONLY)
        d.items.back().style &= ~WS_VISIBLE;
    if (!(ofn.Flags & OFN_SHOWHELP))
        d.items[d.items.size() - 2].style &= ~WS_VISIBLE;
    return d;
}

// Asks for the length first, then fetches the text into a buffer with one extra byte for the
// closing zero, which the final resize drops. A negative length, as for a bad index, gives an
// empty string.
std::string list_text(HWND dialog, int id, UINT get_len, UINT get_text, LRESULT index)
{
    const LRESULT n = SendDlgItemMessage(dialog, id, get_len, static_cast<WPARAM>(index), 0);
    if (n < 0)
        return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    SendDlgItemMessage(dialog, id, get_text, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Fills the file and folder lists from the folder, the file list by the
// chosen filter (or a pattern typed into the name field).
void fill_lists(HWND dialog, FileDialogState& s)
{
    SendDlgItemMessage(dialog, lst1, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, lst2, LB_RESETCONTENT, 0, 0);
    SetDlgItemText(dialog, stc1, s.folder.c_str());
    FileFilter active;
    // nFilterIndex counts from 1, so 2 picks filters[1]. Zero, or an index past the end, falls
    // back to "*.*"; that also covers a record without filters.
    if (!s.pattern_override.empty())
        active.patterns = {s.pattern_override};
    else if (s.ofn->nFilterIndex >= 1 && s.ofn->nFilterIndex <= s.filters.size())
        active = s.filters[s.ofn->nFilterIndex - 1];
    else
        active.patterns = {"*.*"};
    // The root has no parent to offer, so ".." is left out there.
    if (fs::path(s.folder).has_parent_path() && fs::path(s.folder) != fs::path(s.folder).root_path())
        SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    // The error_code forms keep an unreadable folder from throwing: the loop ends and the lists
    // keep what they have so far.
    std::error_code error;
    for (fs::directory_iterator it(s.folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names that begin with a dot are left out of both lists; the ".." entry comes only from
        // the step above.
        if (name.empty() || name.front() == '.')
            continue;
        // Kept apart from the loop's own error, so that one entry whose kind cannot be read does
        // not end the listing; such an entry is treated as a file.
        std::error_code kind_error;
        if (it->is_directory(kind_error))
            SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        else if (MatchesFileFilter(name, active))
            SendDlgItemMessage(dialog, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

// Normalising the path is what makes ".." work: from "/a/b" the folder list yields "/a/b/..",
// which is stored as "/a". If that fails, the folder is kept as given.
void show_folder(HWND dialog, FileDialogState& s, const std::string& folder)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    s.folder = error ? folder : canonical.string();
    fill_lists(dialog, s);
}

void init_dialog(HWND dialog, FileDialogState& s)
{
    OPENFILENAME& ofn = *s.ofn;
    for (const FileFilter& f : s.filters)
        SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    if (!s.filters.empty()) {
        // An index outside 1..size is corrected in the caller's record too, so the combo box and
        // fill_lists agree on the filter in use.
        if (ofn.nFilterIndex < 1 || ofn.nFilterIndex > s.filters.size())
            ofn.nFilterIndex = 1;
        SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, ofn.nFilterIndex - 1, 0);
    }
    SendDlgItemMessage(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/"));
    SendDlgItemMessage(dialog, cmb2, CB_SETCURSEL, 0, 0);
    // The starting folder: the one asked for, else that of the name given,
    // else the current one.
    std::string start =
        ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? ResolveExistingPath(ofn.lpstrInitialDir) : "";
    // The length is bounded by nMaxFile, so a buffer without a closing zero is not read past its
    // end.
    std::string name =
        ofn.lpstrFile ? std::string(ofn.lpstrFile, ::strnlen(ofn.lpstrFile, ofn.nMaxFile)) : "";
    // Converted first so that one search for '/' finds the folder whichever separator was used:
    // "c:\\docs\\a.qtf" becomes "/docs/a.qtf", giving folder "/docs" and name "a.qtf". For
    // "/a.qtf" the slash is at 0, and one character is kept so that the folder is "/" and not
    // empty.
    const std::string posix = ToPosixPath(name);
    if (const std::size_t slash = posix.find_last_of('/'); slash != std::string::npos) {
        if (start.empty())
            start = ResolveExistingPath(posix.substr(0, slash == 0 ? 1 : slash));
        // The folder part leaves the name even when lpstrInitialDir has already decided the
        // starting folder.
        name = posix.substr(slash + 1);
    }
    std::error_code error;
    if (start.empty() || !fs::is_directory(start, error))
        start = fs::current_path(error).string();
    show_folder(dialog, s, start);
    SetDlgItemText(dialog, edt1, name.c_str());
}

// OK: what the typed name comes to.
void press_ok(HWND dialog, FileDialogState& s)
{
    char typed[1024] = {};
    GetDlgItemText(dialog, edt1, typed, sizeof typed);
    const FileNameDecision d = DecideFileName(typed, s.folder, *s.ofn, s.save);
    const char* title = s.ofn->lpstrTitle ? s.ofn->lpstrTitle : (s.save ? "Save As" : "Open");
    using Kind = FileNameDecision::Kind;
    // Only an accepted name, or a confirmed overwrite, reaches EndDialog; the other outcomes
    // return with the dialog still open.
    switch (d.kind) {
        case Kind::ShowFolder:
            s.pattern_override.clear();
            show_folder(dialog, s, d.path);
            SetDlgItemText(dialog, edt1, "");
            return;
        case Kind::ApplyPattern:
            s.pattern_override = fs::path(d.path).filename().string();
            show_folder(dialog, s, fs::path(d.path).parent_path().string());
            return;
        case Kind::Refuse:
            // A refusal may come without a message; then the focus simply returns to the name
            // field.
            if (!d.message.empty())
                MessageBox(dialog, d.message.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, edt1));
            return;
        case Kind::AskOverwrite:
            if (MessageBox(dialog, d.message.c_str(), title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                SetFocus(GetDlgItem(dialog, edt1));
                return;
            }
            [[fallthrough]];
        case Kind::Accept:
            // The flag is rewritten from the check box; when the flag is clear and the box
            // unchecked there is nothing to change.
            if (s.ofn->Flags & OFN_READONLY || IsDlgButtonChecked(dialog, chx1))
                s.ofn->Flags =
                    (s.ofn->Flags & ~OFN_READONLY) | (IsDlgButtonChecked(dialog, chx1) ? OFN_READONLY : 0);
            // A path too long for lpstrFile also closes the dialog, but with result 0, so run
            // returns FALSE and the code stays for CommDlgExtendedError.
            g_last_error = StoreChosenPath(*s.ofn, d.path);
            EndDialog(dialog, g_last_error == 0);
            return;
    }
}

INT_PTR file_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until WM_INITDIALOG has stored the pointer; messages that arrive earlier are answered
    // FALSE below.
    auto* s = reinterpret_cast<FileDialogState*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        s = reinterpret_cast<FileDialogState*>(lparam);
        // Stored before init_dialog, since filling the controls can send notifications back into
        // this procedure, which then need the state.
        SetWindowLongPtr(dialog, DWLP_USER, lparam);
        init_dialog(dialog, *s);
        // The hook's first message is WM_INITDIALOG, after the controls are
        // filled (their notifications on the way are the dialog's own).
        s->hook_started = true;
        if (s->ofn->Flags & OFN_ENABLEHOOK)
            s->ofn->lpfnHook(dialog, WM_INITDIALOG, wparam, reinterpret_cast<LPARAM>(s->ofn));
        return TRUE;
    }
    if (!s)
        return FALSE;
    // The hook sees every message first; an answer of its own ends it here.
    if ((s->ofn->Flags & OFN_ENABLEHOOK) && s->hook_started)
        if (const UINT_PTR answer = s->ofn->lpfnHook(dialog, message, wparam, lparam))
            return static_cast<INT_PTR>(answer);
    if (message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wparam);
    const WORD code = HIWORD(wparam);
    if (id == IDOK) {
        press_ok(dialog, *s);
    } else if (id == IDCANCEL) {
        // No error code is set here, which is how a caller tells Cancel from a failure.
        EndDialog(dialog, FALSE);
    } else if (id == lst1 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        // A negative index means that nothing is selected. On a double click the name goes into
        // the field first, because press_ok reads its input from there.
        const LRESULT at = SendDlgItemMessage(dialog, lst1, LB_GETCURSEL, 0, 0);
        if (at >= 0)
            SetDlgItemText(dialog, edt1, list_text(dialog, lst1, LB_GETTEXTLEN, LB_GETTEXT, at).c_str());
        if (code == LBN_DBLCLK)
            press_ok(dialog, *s);
    } else if (id == lst2 && code == LBN_DBLCLK) {
        const LRESULT at = SendDlgItemMessage(dialog, lst2, LB_GETCURSEL, 0, 0);
        if (at >= 0)
            show_folder(
                dialog, *s,
                (fs::path(s->folder) / list_text(dialog, lst2, LB_GETTEXTLEN, LB_GETTEXT, at)).string());
    } else if (id == cmb1 && code == CBN_SELCHANGE) {
        const LRESULT at = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
        if (at >= 0) {
            // The combo box counts from 0 and the record from 1. The typed pattern is dropped as
            // well, or it would still hide the new filter in fill_lists.
            s->ofn->nFilterIndex = static_cast<DWORD>(at) + 1;
            s->pattern_override.clear();
            fill_lists(dialog, *s);
        }
    } else {
        return FALSE;
    }
    return TRUE;
}

BOOL run(OPENFILENAME* ofn, bool save)
{
    // Reset on each call, so an earlier failure is not reported for a dialog that is later
    // cancelled.
    g_last_error = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        g_last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        g_last_error = CDERR_NOHOOK;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Lives on this stack frame while the dialog holds a pointer to it, so the dialog has to be
    // over before run returns.
    FileDialogState state;
    state.ofn = ofn;
    state.save = save;
    state.filters = ParseFileFilter(ofn->lpstrFilter);
    const INT_PTR result =
        RunDialogFromTemplate(file_dialog_template(*ofn, save), FILEOPENORD, ofn->hwndOwner, file_dialog_proc,
                              reinterpret_cast<LPARAM>(&state));
    // A result of -1 gets a general code only when no more specific one has been recorded.
    if (result == -1 && g_last_error == 0)
        g_last_error = CDERR_INITIALIZATION;
    // Compared with TRUE because -1 would otherwise count as a chosen file.
    return result == TRUE;
}

} // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return run(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return run(ofn, true); }
DWORD CommDlgExtendedError() { return g_last_error; }
