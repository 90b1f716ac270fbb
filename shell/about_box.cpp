// about_box.cpp: the start-up box, the corpus chooser and the About box.
#include "shell/about_box.h"

#include "corpus/corpus_folders.h"
#include "corpus/corpus_loading.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/window.h"
#include "shell/bar_links.h"
#include "shell/dialog_fields.h"
#include "shell/dialog_lists.h"
#include "shell/dialog_seams.h"
#include "shell/dialog_sink.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kCorpusListId = 12;
constexpr int kNewUsersId = 14;
constexpr int kStartHereId = 15;
constexpr int kListMargin = 22; // pixels between the list's bottom and the box's
constexpr COLORREF kNavy = RGB(0, 0, 128);

bool recordings_folder_configured() { return RecordingsFolder && RecordingsFolder[0]; }

} // namespace

CorpusLoadingSteps DefaultCorpusLoadingSteps()
{
    return CorpusLoadingSteps{CorpusLoaded,      LoadGrammarData,   InitAudio, recordings_folder_configured,
                              OpenCorpusIndexes, SwitchCorpusFolder};
}

CorpusLoadingSteps CorpusLoading = DefaultCorpusLoadingSteps();

void LoadCorpusFromStartupBox()
{
    if (CorpusLoading.loaded())
        return;
    CorpusLoading.loadGrammarData();
    CorpusLoading.initAudio();
    if (!CorpusLoading.recordingsFolder())
        Bars.removeExtraMainButtons();
    CorpusLoading.openCorpusIndexes();
    Bars.setTitleText();
}

AboutBox::AboutBox(HWND owner, int is_splash, const char* const* names, int count)
    : Box(owner, nullptr), splash(is_splash), corpusNames(names), corpusCount(names ? count : 0)
{
}

void AboutBox::OnInitDialog(HWND window)
{
    BindDialogTextSink(this, window);
    if (splash)
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    LOGFONT title = ProgramStyleFontDescription(16, 600);
    std::strncpy(title.lfFaceName, "Arial", LF_FACESIZE - 1);
    title.lfCharSet = ANSI_CHARSET;
    titleFont = CreateFontIndirect(&title);
    titleLines[0] = GetDlgItem(window, kNewUsersId);
    titleLines[1] = GetDlgItem(window, kStartHereId);
    for (HWND line : titleLines)
        if (line)
            SendMessage(line, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont), FALSE);
    if (corpusCount <= 0) {
        PostMessage(window, WM_COMMAND, MAKEWPARAM(LoadCorpusCommand, 0), 0);
        if (splash) {
            splashTimer = SetTimer(window, SplashTimer, SplashMilliseconds, nullptr);
            if (!splashTimer)
                OnOK(window); // without its timer the splash would never close
        }
        return;
    }
    // The chooser: the box grows down to show the list of corpora.
    HWND list = GetDlgItem(window, kCorpusListId);
    RECT list_rect{};
    GetWindowRect(list, &list_rect);
    RECT box{};
    GetWindowRect(window, &box);
    MoveWindow(window, box.left, box.top, box.right - box.left, list_rect.bottom + kListMargin - box.top,
               TRUE);
    EnableWindow(list, TRUE);
    SinkPlainText = 1;
    for (int i = 0; i < corpusCount; ++i) {
        AppendSinkText(corpusNames[i] ? corpusNames[i] : "");
        FlushSinkLineToList(this);
    }
    SendMessage(list, LB_SETCURSEL, 0, 0);
    SubclassControl(list, HelpKeySubclassProc);
    // The user picks from the list with the keys as well as the mouse.
    SetFocus(list);
}

void AboutBox::OnActionButton(HWND window)
{
    // The command comes before the box's first paint (posted messages go
    // first); the splash is to be seen while the corpus loads, so it paints
    // and shows now.
    if (!CorpusLoading.loaded()) {
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
    }
    LoadCorpusFromStartupBox();
}

void AboutBox::OnTimer(HWND window, UINT_PTR id)
{
    if (splash && id == SplashTimer)
        OnOK(window);
}

void AboutBox::OnCancel(HWND window, int)
{
    if (corpusCount > 0) {
        CurrentList = GetDlgItem(window, kCorpusListId);
        GetCurrentListSelData();
        // With nothing selected the first corpus is the one loaded.
        CorpusLoading.switchCorpusFolder(ListSelIndex >= 0 ? ListSelIndex : 0);
        LoadCorpusFromStartupBox();
    }
    // The box reports nothing through DialogResult.
    EndDialog(window, 0);
}

HBRUSH AboutBox::OnCtlColor(HDC dc, HWND control, UINT)
{
    if (control != titleLines[0])
        return nullptr;
    SetTextColor(dc, kNavy);
    SetBkColor(dc, RGB(192, 192, 192));
    SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

INT_PTR AboutBox::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        if (splashTimer) {
            KillTimer(window, SplashTimer);
            splashTimer = 0;
        }
        for (HWND line : titleLines)
            if (line && IsWindow(line))
                SendMessage(line, WM_SETFONT, 0, FALSE);
        if (titleFont) {
            DeleteObject(titleFont);
            titleFont = nullptr;
        }
        if (SinkDialog == this)
            SinkDialog = nullptr;
    }
    return Box::DialogProc(window, message, wparam, lparam);
}

void RunStartupBox(HWND frame)
{
    // The chooser names each corpus by its settings' "name", else by its folder.
    std::vector<const char*> names;
    for (int i = 0; i < CorpusFolderCount; ++i)
        names.push_back(CorpusFolderNames && CorpusFolderNames[i]
                            ? CorpusFolderNames[i]
                            : (CorpusFolderList ? CorpusFolderList[i] : ""));
    AboutBox box(frame, 1, names.empty() ? nullptr : names.data(), static_cast<int>(names.size()));
    box.DoModal();
}

void RunAboutBox(HWND owner)
{
    AboutBox box(owner, 0, nullptr, 0);
    box.DoModal();
}
