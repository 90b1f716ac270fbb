// map_window_fixture.h: the Corpus Map tests' program: started headless on
// the sample corpus with the map's window procedures installed, the frame's
// procedure wrapped to count the selection messages the map sends it.
#pragma once

#include "../shell/shell_program.h"

#include "cmap/map_window.h"
#include "cmap/var_v.h"
#include "cmap/variable_services.h"
#include "shell/frame_window.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <gtest/gtest.h>

#include <string>

namespace map_window_fixture {

// Counts what the frame is told about the map's selection.
inline int g_selection_messages = 0;
inline WNDPROC g_frame_procedure = nullptr;
inline LRESULT counting_frame(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == SelectionChangedMessage)
        ++g_selection_messages;
    return CallWindowProc(g_frame_procedure, window, message, wparam, lparam);
}

class MapWindowTest : public ShellProgram {
protected:
    void SetUp() override
    {
        ShellProgram::SetUp();
#ifndef VORLAN_SAMPLE_CORPUS
        GTEST_SKIP() << "the sample corpus is not built";
#endif
        InstallVariableServices();
        ShellServices services;
        InstallMapWindowServices(services);
        SetShellServices(services);
        ASSERT_TRUE(Start());
        g_selection_messages = 0;
        g_frame_procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_frame)));
    }
    void TearDown() override
    {
        if (g_frame_procedure && ::FrameWindow && IsWindow(::FrameWindow))
            SetWindowLongPtr(::FrameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_procedure));
        g_frame_procedure = nullptr;
        Stop();
        RemoveVariableServices();
        ShellProgram::TearDown();
    }

    MapWindow* open_map()
    {
        SendMessage(::FrameWindow, WM_COMMAND, 541, 0);
        Pump();
        return GetMapWindow(MapWindows[0]);
    }

    static std::string label(const VAR_V* row) { return row && row->label ? row->label : ""; }

    // The pane's row n (as its visible-row array holds it).
    static VAR_V* shown(MapWindow* map, int i) { return i < map->capacity ? map->rows[i] : nullptr; }

    void key(int virtual_key)
    {
        headless().press_key(virtual_key);
        RunLoopUntilIdle();
    }
};

} // namespace map_window_fixture
