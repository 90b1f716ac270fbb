// program_on_corpus.h: the whole program started headless on a built corpus
// folder as vorlan3 starts it (every window's services, the search driver
// and the corpus's indexes), its frame placed at the given size, for tests
// and benchmarks that drive its windows on a large corpus. Start-up leaves
// the current folder as it found it.
#pragma once

#include "corpus/corpus_loading.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "query/index_stage_services.h"
#include "query/query_registry.h"
#include "query/search_job.h"
#include "querywin/logic_panel.h"
#include "querywin/querywin_services.h"
#include "querywin/text_view.h"
#include "shell/frame_window.h"
#include "shell/screen_fonts.h"
#include "shell/services.h"
#include "shell/winmain.h"
#include "treewin/tree_services.h"
#include "treewin/tree_window.h"

#include <cstdio>
#include <string>

#include <unistd.h>

// False, with the reason in `why`, when no corpus is built in the folder or
// the program does not start on it.
inline bool StartProgramOnCorpus(const std::string& folder, int width, int height, std::string& why)
{
    if (access((folder + "/vorlan3.ini").c_str(), R_OK) != 0) {
        why = "no built corpus in " + folder;
        return false;
    }
    platform::StartHeadless();
    platform::Headless()->set_screen(RECT{0, 0, width + 256, height + 256});
    platform::Headless()->set_answer_unscripted_modals(true);
    InstallScreenFontService();
    InstallTreeDrawingServices();
    InstallLogicDiagramServices();
    ShellServices services;
    services.procedures.CQueryV = CQueryVWndProc;
    services.procedures.TextV = TextVWndProc;
    InstallTreeWindowServices(services);
    SetShellServices(services);
    InstallQueryWindowServices();
    InstallQueryRegistry();
    InstallSearchDriver();
    ConnectIndexStage();
    char here[4096];
    const bool saved = getcwd(here, sizeof here) != nullptr;
    std::string line = "-" + folder;
    const bool started = StartProgram(GetModuleHandle(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
    if (saved && chdir(here) != 0)
        std::perror("chdir");
    platform::Headless()->pump();
    if (!started || !CorpusLoaded()) {
        why = "the program did not start on " + folder;
        return false;
    }
    MoveWindow(FrameWindow, 0, 0, width, height, TRUE);
    return true;
}
