// query_file_dialogs.cpp: the shared description of the query-file dialogs,
// the open and save dialogs, their hook and layout, and the VN3QIcon preview.
#include "shell/query_file_dialogs.h"

#include "core/errors.h"
#include "core/pool.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/system_menu.h"
#include "platform/window.h"
#include "query/cquery.h"
#include "query/cquery_diagram.h"
#include "query/query_file.h"
#include "query/query_registry.h"
#include "query/query_registry_services.h"
#include "shell/dialog_box.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_seams.h"
#include "shell/own_controls.h"
#include "shell/window_classes.h"

#include <cstdio>
#include <cstring>
#include <new>

// Shows the common open and save dialogs for query files in the program's own look, working from
// one OPENFILENAME that lives from CreateFileDialogState to FreeFileDialogState. The open and save
// functions fill that description and the file-local `look`, then block in the system dialog.
// Meanwhile the hook lays the window out on WM_INITDIALOG, answers help and colour messages, and
// releases the font on WM_DESTROY. PreviewQuery carries the query being saved to the icon window's
// paint code. Since description, `look` and filter buffer are shared, only one dialog can be open
// at a time, and a returned path lasts only until the next use.
const char QueryFragmentFilter[] = "Quiddle Tree Fragments (*.qtf)\0*.qtf\0";
const char RandomSampleFilter[] = "Random Samples (*.rnd)\0*.rnd\0";
const char SelectionListFilter[] = "Selection Lists (*.sel)\0*.sel\0";
const char AllQueryFilesFilter[] = "Quiddle Tree Fragments (*.qtf)\0*.qtf\0"
                                   "Random Samples (*.rnd)\0*.rnd\0"
                                   "Selection Lists (*.sel)\0*.sel\0";

OPENFILENAME* QueryFileDialogState = nullptr;
CQUERY* PreviewQuery = nullptr;

namespace {

// Private message the hook posts to its own dialog; lparam carries the handle of the child to
// hide.
constexpr UINT kHideLateChild = WM_USER + 52;
// Room for the header, which takes y 6 to 46; the system's controls are moved down by this much
// before the own ones are made.
constexpr int kMoveDown = 44;
constexpr int kButtonWidth = 75; // the own buttons' faces are 73 x 21
constexpr int kButtonHeight = 23;
constexpr int kButtonTop = 260;
constexpr int kPanelWidth = 177;
constexpr int kPanelHeight = 206;
constexpr int kPanelTop = 50;
// Inner width of a panel: 177 less a margin of 5 on either side.
constexpr int kInPanelWidth = 167;
constexpr int kHeaderShadeId = 22;
constexpr int kPromptId = 10;
constexpr int kLeftPanelId = 20;
constexpr int kRightPanelId = 21;
constexpr int kPreviewIconId = 15;
constexpr int kPreviewLabelId = 14;
constexpr int kSaveIcon = 424;
constexpr int kOpenIcon = 418;
constexpr int kPreviewSize = 16;

// The state of the dialog that is open.
struct FileDialogLook {
    // Made by the layout and deleted by the hook on WM_DESTROY; the controls only borrow it.
    HFONT font = nullptr;
    // Border width and, in frameY, caption plus top border, measured from the dialog before it is
    // resized.
    int frameX = 0;
    int frameY = 0;
    bool saving = false;
    // Remembers that the edit-node dialog was visible, so that closing this dialog brings back
    // only a window it hid itself.
    bool editNodeHidden = false;
    char prompt[600] = {};
    bool open = false; // past WM_INITDIALOG: later children are hidden
};
// Reset by both show functions just before the system dialog opens, so nothing carries over from
// the previous dialog.
FileDialogLook look;

// Backing store for lpstrFilter. The description outlives its callers' filter strings, some of
// them local arrays, so the list is copied here; the size fits the longest list, that of all three
// types.
char filter_buffer[sizeof AllQueryFilesFilter + 1];

// The filter's bytes up to and including its closing empty entry.
std::size_t filter_length(const char* filter)
{
    // Stops at the first of two zero bytes in a row, so the list must end with an empty entry. For
    // "A\0*.a\0\0" n stops at 5 and the length is 7, both closing zeros included.
    std::size_t n = 0;
    while (filter[n] || filter[n + 1])
        ++n;
    return n + 2;
}

HWND make_child(HWND dialog, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                int id)
{
    // For a child window the menu argument holds the control id, which is how GetDlgItem and
    // WM_COMMAND find it later.
    HWND child = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // look.font must be made before the first call, or the control keeps its default font.
    if (child && look.font)
        SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(look.font), FALSE);
    return child;
}

void move_dialog_children(HWND dialog)
{
    // Runs while the dialog holds only the system's controls; own controls made earlier would be
    // shifted too.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetRectInParent(child, &r);
        // No repaint here: the layout invalidates the whole dialog once at the end.
        MoveWindow(child, r.left, r.top + kMoveDown, r.right - r.left, r.bottom - r.top, FALSE);
        SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(look.font), FALSE);
    }
}

void show_help(HWND) { OpenHelpContext(look.saving ? SaveQueryFileHelpTopic : OpenQueryFileHelpTopic); }

// Asks for a result file's path on behalf of the query registry. False means an unknown kind, no
// buffer, a filter too long, a cancelled or failed dialog, or a path that doesn't fit; in the last
// case the buffer holds the cut path.
bool ask_result_file_path(const CQUERY* prototype, int kind, char* path, std::size_t size)
{
    const QueryFileType* type = QueryFileTypeOfKind(kind);
    if (!type || !path || size == 0)
        return false;
    char filter[160];
    // "%c" writes the zero between description and pattern, and n counts it. With "A (*.x)" and
    // "*.x" n is 7 + 1 + 3 = 11; snprintf puts a zero at 11 and the line below adds the list's
    // closing zero at 12.
    const int n = std::snprintf(filter, sizeof filter - 1, "%s%c%s", type->filter, '\0', type->pattern);
    // Needs room for both closing zeros, so n may be at most 158; this also rejects a text that
    // snprintf had to cut.
    if (n < 0 || static_cast<std::size_t>(n) + 2 > sizeof filter)
        return false;
    filter[n + 1] = '\0';
    const char* label = prototype && prototype->label ? prototype->label : "";
    OPENFILENAME* ofn = SaveQueryFileDialog(OwnerWindow, label, nullptr, filter, type->extension,
                                            const_cast<CQUERY*>(prototype));
    if (!ofn)
        return false;
    // Copied out at once, because the next dialog overwrites the shared file name buffer.
    std::snprintf(path, size, "%s", ofn->lpstrFile);
    return std::strlen(ofn->lpstrFile) < size;
}

} // namespace

// ---------------------------------------------------------------------------
// The shared description.

void CreateFileDialogState()
{
    // A second call keeps the existing description and its buffers.
    if (QueryFileDialogState)
        return;
    auto* ofn = new (std::nothrow) OPENFILENAME{};
    char* file = static_cast<char*>(AllocBlock(QueryFileNameSize));
    char* title = static_cast<char*>(AllocBlock(QueryFileTitleSize));
    // All or nothing: if one allocation fails, the others are released and the state stays null,
    // which makes the open and save functions answer null.
    if (!ofn || !file || !title) {
        delete ofn;
        FreeBlock(file);
        FreeBlock(title);
        return;
    }
    ofn->lpstrFile = file;
    ofn->lpstrFileTitle = title;
    // Published before the reset, which works on the global pointer.
    QueryFileDialogState = ofn;
    ResetFileDialogState();
}

void ResetFileDialogState()
{
    OPENFILENAME* ofn = QueryFileDialogState;
    if (!ofn)
        return;
    // The two buffers are owned through the description, so their pointers are saved across the
    // clearing below; losing them would leak both. The filter is not kept: the next dialog has to
    // set it.
    char* file = ofn->lpstrFile;
    char* title = ofn->lpstrFileTitle;
    *ofn = OPENFILENAME{};
    ofn->lStructSize = sizeof(OPENFILENAME);
    ofn->lpstrFile = file;
    ofn->nMaxFile = QueryFileNameSize;
    ofn->lpstrFileTitle = title;
    ofn->nMaxFileTitle = QueryFileTitleSize;
    ofn->lpfnHook = QueryFileDlgHookProc;
    // A hook without OFN_EXPLORER gives the old-style dialog. Its hook receives the dialog's own
    // messages, and its controls carry the ids edt1, lst1, cmb1 and so on that the layout relies
    // on.
    ofn->Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn->lpstrDefExt = "qtf";
    // An empty first character tells the system dialog that there is no initial file name.
    file[0] = '\0';
    title[0] = '\0';
}

void FreeFileDialogState()
{
    OPENFILENAME* ofn = QueryFileDialogState;
    if (!ofn)
        return;
    // The buffers go first, since only the description still points to them.
    FreeBlock(ofn->lpstrFile);
    FreeBlock(ofn->lpstrFileTitle);
    delete ofn;
    QueryFileDialogState = nullptr;
}

// ---------------------------------------------------------------------------
// The dialogs.

void QueryFileTypeName(const char* filter, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    if (!filter)
        return;
    const char* open = std::strchr(filter, '(');
    // Without a parenthesis the whole text is the name and no letter is dropped. For "Quiddle Tree
    // Fragments (*.qtf)" the length starts at 23, loses the space to give 22, then the plural "s"
    // to give 21.
    std::size_t length = open ? static_cast<std::size_t>(open - filter) : std::strlen(filter);
    while (length > 0 && filter[length - 1] == ' ')
        --length;
    if (open && length > 0)
        --length; // the plural's last letter
    std::snprintf(buffer, size, "%.*s", static_cast<int>(length), filter);
}

void FileDialogErrorText(unsigned long code, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    unsigned id = 0;
    // Maps codes to string ids: 1 gives 600 and 11 gives 610, while 0x3001 (12289) gives 611 and
    // 0x3003 gives 613. Any other code leaves id 0 and takes the numbered text below.
    if (code >= 1 && code <= 11)
        id = static_cast<unsigned>(code) + 599;
    else if (code >= FNERR_SUBCLASSFAILURE && code <= FNERR_BUFFERTOOSMALL)
        id = static_cast<unsigned>(code) - 11678;
    buffer[0] = '\0';
    if (id == 0 || LoadString(nullptr, id, buffer, static_cast<int>(size)) <= 0)
        std::snprintf(buffer, size, "file dialog error %lu", code);
}

OPENFILENAME* OpenQueryFileDialog(HWND owner)
{
    if (!QueryFileDialogState)
        return nullptr;
    // Copied anew each time, because a save dialog leaves its own single filter in this buffer.
    std::memcpy(filter_buffer, AllQueryFilesFilter, sizeof AllQueryFilesFilter);
    QueryFileDialogState->lpstrFilter = filter_buffer;
    QueryFileDialogState->nFilterIndex = 1;
    return ShowOpenQueryDialog(owner);
}

OPENFILENAME* ShowOpenQueryDialog(HWND owner)
{
    OPENFILENAME* ofn = QueryFileDialogState;
    if (!ofn)
        return nullptr;
    // Opening has no query to preview, so the layout leaves out the icon and label.
    PreviewQuery = nullptr;
    ofn->hwndOwner = owner;
    ofn->lpstrTitle = "Open from disk";
    look = FileDialogLook{};
    std::snprintf(look.prompt, sizeof look.prompt, "Select %s to load.", "an element");
    const BOOL chosen = GetOpenFileName(ofn);
    // The title belongs to this one call; the layout reads it while the dialog is up to choose the
    // header icon.
    ofn->lpstrTitle = nullptr;
    if (chosen)
        return ofn;
    // CommDlgExtendedError gives 0 when the user merely cancelled, so only a real failure raises
    // the error box.
    if (const DWORD code = CommDlgExtendedError()) {
        char text[128];
        FileDialogErrorText(code, text, sizeof text);
        ShowError(text);
    }
    return nullptr;
}

OPENFILENAME* SaveQueryFileDialog(HWND owner, const char* fileTitle, const char* initialPath,
                                  const char* filter, const char* defaultExtension, CQUERY* preview)
{
    OPENFILENAME* ofn = QueryFileDialogState;
    if (!ofn)
        return nullptr;
    // The file name buffer is both input and output: the initial path goes in and the chosen path
    // comes back in the same place.
    std::snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", initialPath ? initialPath : "");
    std::snprintf(ofn->lpstrFileTitle, ofn->nMaxFileTitle, "%s", fileTitle ? fileTitle : "");
    if (filter) {
        const std::size_t n = filter_length(filter);
        // A list too long for the buffer is not copied, and the description keeps the filter it
        // had.
        if (n <= sizeof filter_buffer) {
            std::memcpy(filter_buffer, filter, n);
            ofn->lpstrFilter = filter_buffer;
        }
    }
    ofn->nFilterIndex = 1;
    ofn->lpstrDefExt = defaultExtension ? defaultExtension : "qtf";
    char type[96];
    // The type's name serves both the title and the prompt: the fragment filter gives "Save a
    // Quiddle Tree Fragment".
    QueryFileTypeName(filter, type, sizeof type);
    char title[128];
    std::snprintf(title, sizeof title, "Save a %s", type);
    // Set before the dialog opens, since the layout and the icon's painting read it while
    // GetSaveFileName runs.
    PreviewQuery = preview;
    ofn->hwndOwner = owner;
    ofn->lpstrTitle = title;
    look = FileDialogLook{};
    look.saving = true;
    std::snprintf(look.prompt, sizeof look.prompt, "Please name your %s.", type);
    const BOOL chosen = GetSaveFileName(ofn);
    // The title is a local array and the extension may belong to the caller, so neither pointer
    // may stay in the shared description after the call.
    ofn->lpstrTitle = nullptr;
    ofn->lpstrDefExt = "qtf";
    PreviewQuery = nullptr;
    return chosen ? ofn : nullptr;
}

// ---------------------------------------------------------------------------
// The hook and the layout.

void LayoutQueryFileDialog(HWND dialog)
{
    // Comes first, because moving the old controls and making the new ones both send this font.
    look.font = CreateDialogFont();
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    // The side border is half the difference in width; taking one such border off the difference
    // in height leaves caption plus top border. A 406 x 332 window with a 400 x 300 client area
    // gives frameX 3 and frameY 29.
    look.frameX = ((window.right - window.left) - client.right) / 2;
    look.frameY = (window.bottom - window.top) - client.bottom - look.frameX;
    // The entry arrives at the hook as WM_SYSCOMMAND with HelpSysCommand.
    if (HMENU menu = GetSystemMenu(dialog, FALSE))
        AppendMenu(menu, MF_STRING, HelpSysCommand, "&Help\tF1");

    move_dialog_children(dialog);

    // The standard buttons give way to own ones.
    for (int id : {IDOK, IDCANCEL, static_cast<int>(pshHelp)})
        if (HWND old = GetDlgItem(dialog, id))
            DestroyWindow(old);
    // OK and Cancel keep the standard ids, so the system dialog still acts on them. Help has an id
    // of its own, which the hook answers.
    make_child(dialog, BorBtnClass, "Cancel", WS_TABSTOP, 4, kButtonTop, kButtonWidth, kButtonHeight,
               IDCANCEL);
    make_child(dialog, BorBtnClass, "&Help", WS_TABSTOP, 151, kButtonTop, kButtonWidth, kButtonHeight,
               HelpButtonId);
    make_child(dialog, BorBtnClass, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 300, kButtonTop, kButtonWidth,
               kButtonHeight, IDOK);
    // The client size follows from the button row: 300 + 75 + 2 = 377 wide and 260 + 23 + 6 = 289
    // high. The frame is added below for the outer size.
    const int width = 300 + kButtonWidth + 2;
    const int height = kButtonTop + kButtonHeight + 6;
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const int outer_w = width + 2 * look.frameX, outer_h = height + look.frameY + look.frameX;
    MoveWindow(dialog, (desktop.right - outer_w) / 2 + 15, (desktop.bottom - outer_h) / 2 - 11, outer_w,
               outer_h, FALSE);

    // The header: frame, icon and prompt; the two panels.
    HWND shade =
        make_child(dialog, BorShadeClass, "", BorShadeRaisedFrame, 6, 6, width - 12, 40, kHeaderShadeId);
    const char* title_text =
        QueryFileDialogState && QueryFileDialogState->lpstrTitle ? QueryFileDialogState->lpstrTitle : "";
    // The first letter of the title picks the icon: "Save a ..." gives the save icon, "Open from
    // disk" the open one. Rewording either title can change the icon.
    make_child(dialog, VN3IconClass, "", BorStaticFace, 10, 10, 32, 32,
               title_text[0] == 'S' ? kSaveIcon : kOpenIcon);
    make_child(dialog, BorStaticClass, look.prompt, 0, 48, 10, width - 74, 16, kPromptId);
    HWND left = make_child(dialog, BorShadeClass, "", BorShadeRaisedFrame, 6, kPanelTop, kPanelWidth,
                           kPanelHeight, kLeftPanelId);
    HWND right = make_child(dialog, BorShadeClass, "", BorShadeRaisedFrame, width - 183, kPanelTop,
                            kPanelWidth, kPanelHeight, kRightPanelId);
    // The frames paint first, under the controls they hold (the first
    // children paint first).
    for (HWND frame : {right, left, shade})
        if (frame)
            SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    for (int id : {static_cast<int>(edt1), static_cast<int>(lst1), static_cast<int>(cmb1),
                   static_cast<int>(lst2), static_cast<int>(cmb2), static_cast<int>(stc1), 0xFFFF,
                   static_cast<int>(stc2), static_cast<int>(stc4), static_cast<int>(stc3)}) {
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        RECT r{};
        GetRectInParent(control, &r);
        // The old left edge decides the panel: under 100 goes to x 11 in the left one, the rest to
        // 199 in the right one. Only x and width change; y keeps the shift made earlier.
        const int x = r.left < 100 ? 6 + 5 : width - 183 + 5;
        MoveWindow(control, x, r.top, kInPanelWidth, r.bottom - r.top, FALSE);
    }

    SubclassControl(GetDlgItem(dialog, edt1), HelpKeySubclassProc);
    SubclassControl(GetDlgItem(dialog, lst1), HelpKeySubclassProc2);
    SubclassControl(GetDlgItem(dialog, lst2), HelpKeySubclassProc2);
    SubclassControl(GetDlgItem(dialog, cmb1), HelpKeySubclassProc3);
    SubclassControl(GetDlgItem(dialog, cmb2), HelpKeySubclassProc3);

    if (PreviewQuery) {
        make_child(dialog, QueryIconClass, "", 0, 48, 26, kPreviewSize, kPreviewSize, kPreviewIconId);
        HWND label = make_child(dialog, BorStaticClass, PreviewQuery->label ? PreviewQuery->label : "", 0, 68,
                                28, 230, 16, kPreviewLabelId);
        // Replaces the dialog font that make_child has just set, so the label appears in the
        // program's text font.
        if (label)
            SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(ProgramTextFont()), FALSE);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

UINT_PTR QueryFileDlgHookProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_INITDIALOG:
            LayoutQueryFileDialog(dialog);
            // The edit-node dialog is hidden while the file dialog is up; its visibility is noted
            // first, for WM_DESTROY to restore.
            if (EditNodeDialog && IsWindow(EditNodeDialog)) {
                EditNodeWasVisible = IsWindowVisible(EditNodeDialog) ? 1 : 0;
                look.editNodeHidden = EditNodeWasVisible != 0;
                ShowWindow(EditNodeDialog, SW_HIDE);
            }
            // Set only after the layout: the controls made there also send WM_PARENTNOTIFY and
            // would otherwise be hidden.
            look.open = true;
            return 0;
        case WM_DESTROY:
            if (look.font) {
                DeleteObject(look.font);
                look.font = nullptr;
            }
            if (EditNodeDialog && IsWindow(EditNodeDialog))
                ShowWindow(EditNodeDialog, look.editNodeHidden ? SW_SHOWNOACTIVATE : SW_HIDE);
            look.editNodeHidden = false;
            look.open = false;
            return 0;
        case WM_SYSCOMMAND:
            // Other system commands go on to the dialog; Help shares the code of the help button
            // below.
            if (wparam != HelpSysCommand)
                return 0;
            [[fallthrough]];
        case WM_COMMAND:
            // The message is tested again because the system-menu command falls through to here
            // with no button id in wparam.
            if (message == WM_COMMAND && LOWORD(static_cast<DWORD>(wparam)) != HelpButtonId)
                return 0;
            show_help(dialog);
            // Nonzero tells the dialog that the message has been dealt with.
            return 1;
        case WM_CTLCOLORLISTBOX: return reinterpret_cast<UINT_PTR>(GetStockObject(WHITE_BRUSH));
        case WM_CTLCOLORSTATIC:
            // The background colour fills behind the letters, the returned brush the rest of the
            // control.
            SetBkColor(reinterpret_cast<HDC>(wparam), RGB(0xC0, 0xC0, 0xC0));
            return reinterpret_cast<UINT_PTR>(ControlBackgroundBrush());
        case WM_CTLCOLORDLG: return reinterpret_cast<UINT_PTR>(DialogBackgroundBrush());
        case WM_PARENTNOTIFY:
            // Posted rather than done here, because the child is still being created when this
            // notice arrives. By the time the message is handled the child may be gone, hence the
            // IsWindow test there.
            if (look.open && LOWORD(static_cast<DWORD>(wparam)) == WM_CREATE)
                PostMessage(dialog, kHideLateChild, 0, lparam);
            return 0;
        case kHideLateChild:
            if (HWND child = reinterpret_cast<HWND>(lparam); child && IsWindow(child))
                ShowWindow(child, SW_HIDE);
            return 1;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// VN3QIcon

LRESULT QueryIconProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
        case WM_CREATE: {
            HDC screen = GetDC(nullptr);
            // Made from the screen's DC: a bitmap compatible with a fresh memory DC would be
            // monochrome.
            HBITMAP bitmap = CreateCompatibleBitmap(screen, kPreviewSize, kPreviewSize);
            ReleaseDC(nullptr, screen);
            // The window owns the bitmap through its user data until WM_DESTROY. If creation
            // failed, the null stored here makes painting skip the drawing.
            SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bitmap));
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(window, &paint);
            auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtr(window, GWLP_USERDATA));
            if (bitmap && PreviewQuery) {
                HDC memory = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(memory, bitmap);
                const RECT all{0, 0, kPreviewSize, kPreviewSize};
                // The picture is built off screen and copied in one go, which avoids flicker; the
                // background is filled first because the bitmap keeps its last contents.
                FillRect(memory, &all, ControlBackgroundBrush());
                int row = 0, style = 0;
                // The column is the result, and the row comes back through the first argument.
                const int column = PreviewQuery->GetIconIndex(row, style);
                // A query without a record is drawn with colour slot -1.
                const int slot = PreviewQuery->record ? PreviewQuery->record->colourSlot : -1;
                DrawQueryIcon(memory, 0, 0, column, row, slot, PreviewQuery->optionField);
                if (PreviewQuery->flags & PropNegated)
                    DrawQueryCrossOut(memory, 0, 0);
                BitBlt(dc, 0, 0, kPreviewSize, kPreviewSize, memory, 0, 0, SRCCOPY);
                // The bitmap is taken out of the memory DC before that goes, since DeleteObject
                // fails on a bitmap still selected.
                SelectObject(memory, old);
                DeleteDC(memory);
            }
            // Runs even when nothing was drawn: without the BeginPaint and EndPaint pair the area
            // stays invalid and WM_PAINT keeps coming.
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            if (auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtr(window, GWLP_USERDATA))) {
                DeleteObject(bitmap);
                SetWindowLongPtr(window, GWLP_USERDATA, 0);
            }
            return 0;
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

void InstallQueryFileSaveDialog()
{
    // The set returned by this call goes back in with just the save dialog entry replaced, so its
    // other services are kept.
    QueryRegistryServices services = SetQueryRegistryServices({});
    services.saveQueryFileDialog = ask_result_file_path;
    SetQueryRegistryServices(services);
}
