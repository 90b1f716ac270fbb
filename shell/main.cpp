// main.cpp: the program entry of vorlan3 and vorlan3-xp.
//
// It links every layer, so it is where the windows' services are put in
// place before the shell's entry runs: the variables of the corpus map (read
// with the corpus), the screen fonts, the tree drawings' services to the
// query engine, and what the shell asks of the windows
// (shell/services.h). Then WinMain runs the whole program: start-up (the
// frame's creation loads the corpus; a command line that begins with a minus
// sign names the folder to change to first), the message loop, shut-down
// (which writes the per-user settings). A missing corpus description ends
// the program with code -1 ("Corpus not found!"), a missing grammar file with
// code 1.
#include "cmap/map_window.h"
#include "cmap/stat_captions.h"
#include "cmap/variable_services.h"
#include "platform/backend.h"
#include "platform/headless.h"
#include "query/index_stage_services.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/logic_panel.h"
#include "querywin/querywin_services.h"
#include "querywin/text_view.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/winmain.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <string>

namespace {
// The command line as one text, the way the settings reader takes it.
std::string command_line(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

// What the shell needs of the windows that exist so far.
void install_window_services()
{
    ShellServices services;
    services.procedures.CQueryV = CQueryVWndProc;
    services.freeStatCaptions = FreeStatCaptions;
    services.procedures.TextV = TextVWndProc;
    InstallTreeWindowServices(services);
    InstallMapWindowServices(services);
    SetShellServices(services);
}
} // namespace

int main(int argc, char** argv)
{
#ifdef VORLAN_XP
    // The XP build's platform has no horizontal mouse wheel.
    platform::SetHorizontalWheelMessages(false);
#endif
    // The screen, unless VORLAN_HEADLESS=1 (or no display opens).
    platform::SetDisplayBackendFactory(platform::MakeDisplayBackend);
    InstallVariableServices();
    InstallScreenFontService();
    InstallTreeDrawingServices();
    InstallLogicDiagramServices();
    install_window_services();
    InstallQueryWindowServices();
    // Fragment records search their trees through the search driver, their
    // candidates found in the corpus's indexes.
    InstallQueryRegistry();
    InstallSearchDriver();
    ConnectIndexStage();
    // A run without a display (VORLAN_HEADLESS=1) has no user to answer its
    // boxes: each is answered as Enter would answer it, after what it had
    // queued itself. The start-up box loads the corpus and closes; an error
    // box, whose message is on standard error, closes.
    platform::CurrentBackend();
    if (platform::HeadlessBackend* headless = platform::Headless())
        headless->set_answer_unscripted_modals(true);
    std::string line = command_line(argc, argv);
    return WinMain(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
}
