// shell_program.cpp: the shell tests' program fixture and test documents.
#include "shell_program.h"

#include "core/services.h"
#include "corpus/services.h"
#include "platform/desktop_open.h"
#include "platform/html_help.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/winmain.h"

#include <cstdlib>
#include <map>

namespace {

std::map<HWND, TestDocument>& states()
{
    static std::map<HWND, TestDocument> map;
    return map;
}

LRESULT document_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    DocumentMessages().push_back({window, message, wparam, lparam});
    if (message == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
        const auto* mdi = static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams);
        states()[window].kind = mdi ? static_cast<int>(mdi->lParam) : 0;
    }
    if (message == WM_NCDESTROY)
        states().erase(window);
    if (message == WM_USER + 51)
        return states().count(window) ? states()[window].kind : 0;
    if (message == WM_QUERYENDSESSION)
        return states().count(window) ? states()[window].mayClose : TRUE;
    return DefMDIChildProc(window, message, wparam, lparam);
}

} // namespace

std::vector<DocumentMessage>& DocumentMessages()
{
    static std::vector<DocumentMessage> list;
    return list;
}

void RegisterTestDocumentClass()
{
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW; // as the program's document classes
    wc.lpfnWndProc = document_proc;
    wc.lpszClassName = kTestDocumentClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
}

HWND CreateTestDocument(HWND client, int kind, const char* title)
{
    RegisterTestDocumentClass();
    MDICREATESTRUCT cs{kTestDocumentClass, title,         nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT,      CW_USEDEFAULT, 0,       kind};
    return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&cs)));
}

TestDocument* TestDocumentState(HWND window)
{
    auto it = states().find(window);
    return it == states().end() ? nullptr : &it->second;
}

void ShellProgram::SetUp()
{
    HeadlessTest::SetUp();
    states().clear();
    DocumentMessages().clear();
    // Help pages are handed to nobody: the opener records them.
    platform::ResetDesktopOpener({platform::DesktopOpener::Kind::Record, {}});
    // The corpus loader makes the screen fonts and the font table, as it
    // does in the program.
    InstallScreenFontService();
}

void ShellProgram::TearDown()
{
    Stop();
    SetShellServices({});
    RemoveScreenFontService();
    SetErrorBoxService(nullptr);
    SetFrameCommandService(nullptr);
    SetShiftKeyDownService(nullptr);
    states().clear();
    HeadlessTest::TearDown();
}

bool ShellProgram::Start()
{
#ifdef VORLAN_SAMPLE_CORPUS
    std::filesystem::copy(VORLAN_SAMPLE_CORPUS, corpus_, std::filesystem::copy_options::recursive);
    // The sample allows editing; these tests start on a corpus that does not,
    // and a test of the editor's items writes the permission itself.
    std::filesystem::remove(corpus_ / "edits" / "MARK.TXT");
    // The help pages as they stand beside the program, found from the corpus folder.
    std::filesystem::copy(std::filesystem::path(VORLAN_SOURCE_DIR) / "resources" / "help", corpus_ / "help");
    std::string line = "-" + corpus_.string();
    // The start-up box loads the corpus (its command comes first), then the
    // user closes it rather than waiting out the splash's five seconds.
    headless().expect_modal({103, "About VORLAN III"},
                            [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDOK, 0); });
    started_ = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
    return started_;
#else
    return false;
#endif
}

void ShellProgram::Stop()
{
    if (!started_)
        return;
    started_ = false;
    ShutDownProgram();
}

void ShellProgram::Pump() { headless().pump(); }

void ShellProgram::RunLoopUntilIdle()
{
    headless().set_idle_handler([] { PostQuitMessage(0); });
    RunMessageLoop();
    headless().set_idle_handler(nullptr);
}
