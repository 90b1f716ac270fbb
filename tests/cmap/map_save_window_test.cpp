// Save to Disk of the Lexicon window on the sample corpus: the dialog in its
// table form, and the file it leaves in the output folder: a table whose
// lines all have the label and the three count columns, and Cancel leaving
// no file.
#include "../shell/shell_program.h"

#include "cmap/lexicon_rows.h"
#include "cmap/map_window.h"
#include "corpus/settings_paths.h"
#include "platform/dialogs.h"
#include "platform/modal_loop.h"
#include "shell/store_srch_box.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "map_window_fixture.h"

namespace {

using namespace map_window_fixture;

namespace fs = std::filesystem;

class MapSaveWindowTest : public MapWindowTest {
protected:
    void TearDown() override
    {
        SaveOptions = SaveOptionWords{};
        MapWindowTest::TearDown();
    }

    // Runs Save of the map; `act` works in the dialog once it has painted,
    // then OK (or Cancel) ends it.
    void save(MapWindow* map, const std::function<void(HWND)>& act, bool ok)
    {
        HWND dialog = nullptr;
        int step = 0;
        headless().expect_modal({SaveTableTemplate, {}}, [&](HWND window) { dialog = window; });
        headless().set_idle_handler([&] {
            if (!dialog || !IsWindow(dialog) || !platform::InModalLoop(dialog))
                return;
            if (step++ == 0) {
                act(dialog);
                return; // painted before the next idle
            }
            if (ok)
                SaveScreenshot(dialog, "map-save");
            SendMessage(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
            if (IsWindow(dialog) && platform::InModalLoop(dialog))
                EndDialog(dialog, -1);
        });
        SendMessage(map->window, WM_COMMAND, 565, 0);
        headless().set_idle_handler(nullptr);
        RunLoopUntilIdle();
        EXPECT_GE(step, 2);
    }

    static fs::path output(const char* name)
    {
        return OutputFolder && *OutputFolder ? fs::path(OutputFolder) / name : fs::path(name);
    }
};

TEST_F(MapSaveWindowTest, TheLexiconSavesItsVisibleRowsAsATable)
{
    SendMessage(::FrameWindow, WM_COMMAND, 543, 0);
    Pump();
    MapWindow* map = GetMapWindow(MapWindows[LexiconMapKind]);
    ASSERT_NE(map, nullptr);
    SetFocus(map->view);
    Pump();
    key(VK_RETURN); // the root open: its words are lines
    const int rows = map->rowCount;
    ASSERT_GT(rows, 100);

    SaveOptions.table = SaveTextToFile | SaveMarkup | SaveMatch;
    save(
        map, [](HWND dialog) { SetDlgItemText(dialog, 52, "lexicon table"); }, true);
    const fs::path file = output("lexicon table.txt");
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    EXPECT_EQ(text.rfind("\tNormal\tIgnored\tBoth\r\n" + std::string(map->root->label) + "\t", 0), 0u)
        << text.substr(0, 80);
    int lines = 0;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = text.substr(at, end - at);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
        ++lines;
    }
    // The outline as it was; the header and every row open to view (the
    // numbering counts unread lines by their records, so the rows are
    // counted once every line is read).
    EXPECT_EQ(map->rowCount, rows);
    ExpandAllLines(map->lexicon, map->root);
    map->RecountRows();
    EXPECT_EQ(lines, 1 + map->rowCount);

    // Cancel writes nothing.
    save(
        map, [](HWND dialog) { SetDlgItemText(dialog, 52, "cancelled"); }, false);
    EXPECT_FALSE(fs::exists(output("cancelled.txt")));
}

} // namespace
