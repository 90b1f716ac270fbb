// winmain.cpp: the program's start-up, its one message loop (which also
// steps the running search whenever no message waits) and its shut-down,
// each in one fixed order.
#include "shell/winmain.h"
#include "shell/window_kinds.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "core/services.h"
#include "core/text_util.h"
#include "corpus/corpus_loading.h"
#include "corpus/sentence_sets.h"
#include "corpus/settings_paths.h"
#include "corpus/user_options.h"
#include "platform/accelerators.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/html_help.h"
#include "platform/mdi.h"
#include "query/search_job.h"
#include "query/search_manager.h"
#include "shell/button_sets.h"
#include "shell/check_marks.h"
#include "shell/corpus_summary.h"
#include "shell/draw_resources.h"
#include "shell/font_table.h"
#include "shell/frame_window.h"
#include "shell/internal_clipboard.h"
#include "shell/menu_bars.h"
#include "shell/message_boxes.h"
#include "shell/own_controls.h"
#include "shell/query_file_dialogs.h"
#include "shell/search_progress.h"
#include "shell/services.h"
#include "shell/tip_popups.h"
#include "shell/view_resources.h"
#include "shell/window_classes.h"
#include "shell/window_routines.h"

#include <cstdio>
#include <strings.h>
#include <vector>

HINSTANCE AppInstance = nullptr;
HWND FrameWindow = nullptr;
HWND MdiClientWindow = nullptr;
HACCEL FrameAccelerators = nullptr;
HACCEL TreeAccelerators = nullptr;
HMENU MenuBars[MenuBarCount];
HMENU WindowListPopups[MenuBarCount];
HMENU MapMenuBars[MapKindCount];
HMENU MapWindowListPopups[MapKindCount];
HWND ProgressDialog = nullptr;
HWND EditNodeDialog = nullptr;
FontSet* FrameFontSet = nullptr;
char* HelpFilePath = nullptr;

namespace {

SearchStepFunction g_step = SearchStep;

// Frame commands asked for before the frame exists (an allocation failure
// during start-up posts Exit): they are posted once it does.
std::vector<unsigned>& pending_commands()
{
    static std::vector<unsigned> commands;
    return commands;
}

void post_frame_command(unsigned command)
{
    if (FrameWindow && IsWindow(FrameWindow))
        PostMessage(FrameWindow, WM_COMMAND, command, 0);
    else
        pending_commands().push_back(command);
}

void post_pending_commands()
{
    std::vector<unsigned> commands;
    commands.swap(pending_commands());
    for (unsigned command : commands)
        post_frame_command(command);
}

void help_unavailable(const std::string& message)
{
    MessageBox(FrameWindow, message.c_str(), "VORLAN III", MB_OK | MB_ICONINFORMATION);
}

void find_help_file()
{
    if (HelpFilePath)
        FreeBlock(HelpFilePath);
    HelpFilePath = nullptr;
    // FindFileBesideProgram and ResolveHelpFilePath answer in shared buffers.
    if (const char* found = FindFileBesideProgram(HelpFileName))
        HelpFilePath = DupString(ResolveHelpFilePath(found));
}

bool is_dialog_message(HWND dialog, MSG* msg)
{
    return dialog && IsWindow(dialog) && IsDialogMessage(dialog, msg);
}

} // namespace

void InstallFrameCommandService() { SetFrameCommandService(post_frame_command); }

SearchStepFunction SetSearchStepFunction(SearchStepFunction step)
{
    SearchStepFunction old = g_step;
    g_step = step ? step : SearchStep;
    return old;
}

bool OfferMessage(MSG* msg)
{
    if (is_dialog_message(ProgressDialog, msg))
        return true;
    if (MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, msg))
        return true;
    // A tree window's own keys come first: the keys its menu captions show
    // where the frame's table gives the same key to another window's item.
    if (TreeAccelerators && FrameWindow && MdiClientWindow && msg &&
        (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN || msg->message == WM_CHAR)) {
        HWND active = reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
        const LRESULT kind = active ? SendMessage(active, KindQueryMessage, 0, 0) : 0;
        // Not while an edit control types (the text editor of text mode).
        char focusClass[16] = {};
        if (HWND focus = GetFocus())
            GetClassName(focus, focusClass, sizeof focusClass);
        if ((kind == CorpusTreeKind || kind == FragmentEditorKind) && strcasecmp(focusClass, "Edit") != 0 &&
            TranslateAccelerator(FrameWindow, TreeAccelerators, msg))
            return true;
    }
    if (FrameAccelerators && FrameWindow && TranslateAccelerator(FrameWindow, FrameAccelerators, msg))
        return true;
    return is_dialog_message(EditNodeDialog, msg);
}

bool StartProgram(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    // 1. The instance. Readers of data files always mend what they can
    // (AskAutoCorrect answers so without asking).
    AppInstance = instance;
    InstallFrameCommandService();
    InstallErrorBoxService();
    InstallQueryFileSaveDialog();
    InstallSearchProgressView();
    platform::SetHelpUnavailableNotice(help_unavailable);
    InstallShiftKeyService();

    // 2. The data services: settings, pool, letter classes, screen fonts.
    InitApplication(commandLine ? commandLine : "");

    // 3. Stock objects and the light-grey pen, the shared resources, the
    // palette and the check marks.
    TakeStockObjects();
    CreateGdiResources();
    CreateAppPalette();
    CreateCheckMarkBitmaps();

    // 4. The help file beside the program.
    find_help_file();

    // 5, 6. The shared icons; the classes (once per run of the program).
    LoadSharedIcons();
    if (!previous)
        RegisterWindowClasses();

    // 7. The menu bars.
    BuildMenuBars();

    // 8. From here on error boxes are not fatal for an allocation failure met
    // earlier. Dialog controls, button sets, the per-user settings, the keys.
    OutOfMemoryFlag = 0;
    RegisterBorControlClasses();
    LoadButtonSets();
    DataFolderPrefix = nullptr;
    ReadUserConfig();
    FrameAccelerators = LoadAccelerators(instance, MAKEINTRESOURCE(4));
    TreeAccelerators = LoadAccelerators(instance, MAKEINTRESOURCE(5));

    // 9. The frame; its creation loads the corpus.
    HWND frame = CreateWindow(FrameClass, "VORLAN III", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, MenuBars[EmptyFrameBar],
                              instance, nullptr);
    if (!frame)
        return false;

    // 10. Shown at once.
    FrameWindow = frame;
    MdiClientWindow = platform::FindMdiClient(frame);
    ShowWindow(frame, showCommand);
    UpdateWindow(frame);
    post_pending_commands();

    // 11, 12. The views' shared bitmaps and the tree cache; the frame's font set.
    InitViewResources();
    FrameFontSet = CreateFontSet(nullptr, 0, 6, 2);

    // 13. No modeless dialog and no search yet.
    EditNodeDialog = nullptr;
    ProgressDialog = nullptr;
    SearchJobPointer = nullptr;
    return true;
}

int RunMessageLoop()
{
    MSG msg{};
    for (;;) {
        if (SearchJobPointer) {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    break;
            } else {
                // Nothing waits: one unit of the search. A handler may have
                // deleted the job meanwhile, so it is looked at again after.
                if (g_step()) {
                    if (SearchJob* job = SearchJobPointer)
                        DeleteSearchJob(job);
                    SearchJobPointer = nullptr;
                }
                continue;
            }
        } else if (!GetMessage(&msg, nullptr, 0, 0)) {
            break;
        }
        if (!OfferMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

void ShutDownProgram()
{
    // A loop that ended with the frame still there (a run without a display
    // has nothing more to wait for) takes it down first, with the search job
    // its close would have ended.
    if (FrameWindow && IsWindow(FrameWindow)) {
        if (SearchJobPointer) {
            DeleteSearchJob(SearchJobPointer);
            SearchJobPointer = nullptr;
        }
        DestroyWindow(FrameWindow);
    }
    FrameWindow = nullptr;
    MdiClientWindow = nullptr;

    DeleteFontSet(FrameFontSet); // 1
    FrameFontSet = nullptr;
    DestroyMenuBars();     // 2
    DestroyTooltipPopup(); // 3
    DestroySharedIcons();  // 4
    if (LightGreyPen)
        DeleteObject(LightGreyPen);
    LightGreyPen = nullptr;
    DeleteCheckMarkBitmaps();
    DestroyGdiResources(); // 5
    FreeStatCaptionsService();
    FreeViewResources();
    FreeAudioTables();
    FreeBlock(HelpFilePath); // 6
    HelpFilePath = nullptr;
    FreeCopiedBranch();      // 7
    FreeClipboardFragment(); // 8
    FreeClipboardColumn();
    FreeClipboardQuery();
    FreeSentenceSets();        // 9
    FreeBorControlResources(); // 10
    if (FrameAccelerators)
        DestroyAcceleratorTable(FrameAccelerators);
    FrameAccelerators = nullptr;
    if (TreeAccelerators)
        DestroyAcceleratorTable(TreeAccelerators);
    TreeAccelerators = nullptr;
    CloseCorpusAtExit(); // 11
    SearchFrameWindow = nullptr;
    pending_commands().clear();
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    if (!StartProgram(instance, previous, commandLine, showCommand)) {
        ShutDownProgram();
        return 1;
    }
    PrintCorpusSummary();
    const int code = RunMessageLoop();
    ShutDownProgram();
    return code;
}
