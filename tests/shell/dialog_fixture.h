// dialog_fixture.h: a headless fixture for the dialogs: the own control
// classes registered, the classes the dialog templates name that other
// parts of the shell draw standing in as plain windows, and the
// framework's module state and links as at the program's start.
#pragma once

#include "support/headless_test.h"

#include "platform/dialogs.h"
#include "platform/win_handles.h"

#include <functional>
#include <string>
#include <vector>

class Box;

class DialogTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the box modally: `act` runs when its window opens (in its loop:
    // injected input is taken by the loop afterwards), `idle` once when the
    // loop has nothing left to do; then the box is ended if it still runs.
    // The template is the box's. Answers the window the box had.
    HWND run(Box& box, int template_id, const std::function<void(HWND)>& act,
             const std::function<void(HWND)>& idle = {});
    // A plain top-level window standing in as the frame (FrameWindow).
    HWND make_frame();
    // A plain parent window that records the WM_COMMANDs it hears.
    HWND make_parent();
    std::vector<std::pair<int, int>>& commands() { return commands_; } // (id, code)
    // WM_SYSCOMMAND and WM_USER+93 it heard: (message, wParam).
    std::vector<std::pair<UINT, WPARAM>>& posted() { return posted_; }
    // Clicks a control in its middle, as the mouse would.
    void click(HWND control);
    // Alt and the letter, as the keyboard gives them.
    void alt_key(int letter);

private:
    static LRESULT parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    std::vector<std::pair<int, int>> commands_;
    std::vector<std::pair<UINT, WPARAM>> posted_;
};

// Saves what the screen shows of the top-level windows that are visible,
// later ones over earlier ones, as one picture of the screen.
void SaveScreenScreenshot(const std::vector<HWND>& windows, const std::string& state);

// The help topics opened through the help viewer since the test began
// ("ctx902.html" for topic 902).
std::vector<std::string> OpenedHelpPages();
