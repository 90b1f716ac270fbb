// Find Next in the Corpus Map on the sample corpus: F3 with an empty search
// field puts the caret into the field; a label typed into it is found
// forwards and backwards (from the top row the walk wraps to the end); a
// label that no row has leaves the selection where it was.
#include "../shell/shell_program.h"

#include "cmap/map_find.h"
#include "cmap/map_window.h"
#include "shell/toolbar_windows.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "map_window_fixture.h"

namespace {

using namespace map_window_fixture;

class MapFindWindowTest : public MapWindowTest {
protected:
    void type_and_find(MapWindow* map, const std::string& text)
    {
        SetWindowText(ToolbarControls[FindElementControl], text.c_str());
        SendMessage(map->window, WM_COMMAND, 710, 0);
        RunLoopUntilIdle();
    }
    // Rows whose label is a plain word that no other row has, in walk order.
    static std::vector<VAR_V*> unique_rows(MapWindow* map)
    {
        std::vector<VAR_V*> rows;
        CollectWalkRows(map->root, true, rows);
        std::map<std::string, int> seen;
        for (VAR_V* r : rows)
            ++seen[label(r)];
        std::vector<VAR_V*> unique;
        for (VAR_V* r : rows) {
            const std::string name = label(r);
            bool plain = !name.empty();
            for (unsigned char c : name)
                plain &= std::isalnum(c) != 0;
            if (plain && seen[name] == 1 && r != map->root)
                unique.push_back(r);
        }
        return unique;
    }
};

TEST_F(MapFindWindowTest, FindNextFindsLabelsBothWaysAndFocusesAnEmptyField)
{
    MapWindow* map = open_map();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(ToolbarWindowsAvailable() && ToolbarControls[FindElementControl]);
    SetFocus(map->view);
    Pump();
    // Nothing typed: the caret goes to the field, nothing is searched.
    SetWindowText(ToolbarControls[FindElementControl], "");
    EXPECT_EQ(map->FindNext(), 0);
    EXPECT_EQ(GetFocus(), ToolbarControls[FindElementControl]);

    const std::vector<VAR_V*> unique = unique_rows(map);
    ASSERT_GE(unique.size(), 2u);
    // Forwards from the top row to the last such row, opening its closed
    // ancestors when it lies below one.
    VAR_V* last = unique.back();
    type_and_find(map, label(last));
    EXPECT_EQ(map->current, last);
    for (VAR_V* up = last->Parent(); up; up = up->Parent())
        EXPECT_EQ(up->collapsed, 0) << label(up);
    SaveScreenshot(map->window, "map-found");
    // Backwards from the top row: wraps to the end.
    SendMessage(map->window, WM_COMMAND, 740, 0); // the top row
    RunLoopUntilIdle();
    ASSERT_EQ(map->current, map->root);
    SendMessage(map->window, WM_COMMAND, 714, 0); // backwards
    type_and_find(map, label(unique.front()));
    EXPECT_EQ(map->current, unique.front());
    // No row has it: the selection stays.
    VAR_V* before = map->current;
    type_and_find(map, "zzqqxx");
    EXPECT_EQ(map->current, before);
    EXPECT_TRUE(map->findFailed);
}

} // namespace
