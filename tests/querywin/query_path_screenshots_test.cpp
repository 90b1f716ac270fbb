// The path a user goes from a typed query to a saved file, in the real frame
// on the sample corpus: Exact Nodal from the Query menu with "NPHD,NP" typed
// into its box (an exact query names the function too: "NP" alone asks for
// a node without one), the rows arriving while the search runs and when it has ended,
// Save to Disk with a file name, and the file written. Each state is saved
// as a screenshot and checked for what must show.
#include "query_window_program.h"

#include "core/pool.h"
#include "corpus/settings_paths.h"
#include "platform/modal_loop.h"
#include "querywin/results_export.h"
#include "shell/frame_window.h"
#include "shell/message_boxes.h"
#include "support/error_double.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Text(HWND window)
{
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

using QueryPath = QueryWindowProgram;

TEST_F(QueryPath, FromExactNodalToASavedFile)
{
    ErrorServiceDouble errors;
    const fs::path output = cwd_.path() / "results";
    FreeBlock(OutputFolder);
    OutputFolder = DupString(output.string().c_str());

    // Query > Exact Nodal..., "NPHD,NP" typed, OK.
    std::string field;
    bool boxShown = false;
    HWND box = nullptr;
    bool answered = false;
    headless().expect_modal({TreeNodeInputTemplate, {}}, [&](HWND dialog) {
        boxShown = true;
        box = dialog;
        SetFocus(GetDlgItem(dialog, 20));
        headless().type_text("NPHD,NP");
    });
    // Once the typing is taken in: the picture, then OK.
    headless().set_idle_handler([&] {
        if (!box || answered || !IsWindow(box))
            return;
        answered = true;
        field = Text(GetDlgItem(box, 20));
        UpdateWindow(box);
        SaveScreenshot(box, "path-nodal-box");
        SendMessage(box, WM_COMMAND, IDOK, 0);
    });
    SendMessage(FrameWindow, WM_COMMAND, 551, 0);
    headless().set_idle_handler(nullptr);
    headless().pump();
    ASSERT_TRUE(boxShown);
    EXPECT_EQ(field, "NPHD,NP");
    HWND window = headless().find_window("MdiTMap");
    ASSERT_NE(window, nullptr);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    headless().pump();
    QueryWindowState* state = State(window);
    ASSERT_NE(state, nullptr);

    // The rows as they arrive: a one-node query is answered from the index,
    // so its first rows are there as soon as the window is.
    for (int i = 0; i < 40 && state->unitCount < 20 && state->runningLeaves; ++i)
        Step();
    EXPECT_GT(state->unitCount, 0u);
    UpdateWindow(FrameWindow);
    headless().pump();
    SaveScreenshot(FrameWindow, "path-rows");

    // The search ended.
    RunSearches();
    EXPECT_EQ(state->runningLeaves, nullptr);
    EXPECT_EQ(Text(window).find(" - searching"), std::string::npos) << Text(window);
    EXPECT_GT(state->unitCount, 20u);
    UpdateWindow(FrameWindow);
    headless().pump();
    SaveScreenshot(FrameWindow, "path-rows-end");

    // Save to Disk: parsed text with the matches marked, as "np-found".
    SaveOptions.query = SaveTextToFile | SaveMatch | SaveFormParsed << SaveFormShift;
    bool saveShown = false;
    headless().expect_modal({SaveQueryTemplate, {}}, [&](HWND dialog) {
        saveShown = true;
        SetDlgItemText(dialog, 52, "np-found");
        headless().pump();
        SaveScreenshot(dialog, "path-save-box");
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(window, WM_COMMAND, 565, 0);
    headless().pump();
    ASSERT_TRUE(saveShown);
    SaveOptions = SaveOptionWords{};

    // The file: every unit's label line, each sentence in tree form with its
    // matched nodes marked.
    const fs::path written = output / "np-found.tre";
    ASSERT_TRUE(fs::exists(written));
    std::ifstream in(written);
    std::string line;
    int labels = 0, marked = 0;
    while (std::getline(in, line)) {
        labels += line.rfind("<", 0) == 0;
        marked += line.rfind("*", 0) == 0;
    }
    EXPECT_EQ(labels, static_cast<int>(state->unitCount));
    EXPECT_GE(marked, static_cast<int>(state->unitCount));
    EXPECT_TRUE(errors.texts().empty());
}

} // namespace
