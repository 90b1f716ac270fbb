// dialog_fixture.cpp: the headless fixture of the dialog tests.
#include "dialog_fixture.h"

#include "core/pool.h"
#include "platform/desktop_open.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/modal_loop.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_image.h"
#include "platform/window.h"
#include "shell/about_box.h"
#include "shell/bar_links.h"
#include "shell/busy_animation.h"
#include "shell/dialog_box.h"
#include "shell/dialog_seams.h"
#include "shell/message_boxes.h"
#include "shell/own_controls.h"
#include "shell/window_classes.h"
#include "support/screenshots.h"

#include <cstring>
#include <string>

namespace {
// Puts the dialog framework's globals into a known state before each test and drives modal boxes
// with no user present. A test calls run, which queues a callback for the box's window, installs
// an idle handler and then blocks in DoModal until the box ends. Parent windows made here report
// to the current fixture through this pointer, because their window procedure is static and has no
// object of its own. The free functions at the end read the platform's log of opened targets and
// compose a picture of the visible windows.
DialogTest* g_fixture = nullptr;
constexpr const char* kParentClass = "DialogTestParent";
constexpr const char* kFrameClass = "DialogTestFrame";
// HelpFilePath points into this string's buffer, so the string must outlive each test and must not
// be reassigned while that pointer is in use.
std::string g_help_folder;

LRESULT plain_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProc(window, message, wparam, lparam);
}

// SetUp registers the same names for every test, and the result of RegisterClass is ignored, so a
// class that already exists does not fail the test.
void register_plain(const char* name, WNDPROC proc)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    RegisterClass(&wc);
}
} // namespace

void DialogTest::SetUp()
{
    HeadlessTest::SetUp();
    g_fixture = this;
    RegisterBorControlClasses();
    // The About box's animated logo.
    register_plain(LogoClass, WmarkWndProc);
    register_plain(kParentClass, parent_proc);
    register_plain(kFrameClass, plain_proc);
    CurrentDialog = nullptr;
    DialogStarting = 0;
    DialogResult = 0;
    OwnerWindow = nullptr;
    CurrentList = nullptr;
    ProgrammaticEdit = 1;
    SinkDialog = nullptr;
    SinkPlainText = 0;
    std::memset(TabColumnWidths, 0, sizeof TabColumnWidths);
    FrameWindow = nullptr;
    EditNodeDialog = nullptr;
    InputMode = 0;
    SearchScope = 0;
    YesNoOnly = 1;
    OutOfMemoryFlag = 0;
    Bars = DefaultBarLinks();
    CorpusLoading = DefaultCorpusLoadingSteps();
    // The string is assigned before its data pointer is taken, since an assignment may move the
    // buffer.
    g_help_folder = std::string(VORLAN_SOURCE_DIR) + "/resources/help/index.html";
    HelpFilePath = g_help_folder.data();
    commands_.clear();
    posted_.clear();
}

void DialogTest::TearDown()
{
    FreeBorControlResources();
    HelpFilePath = nullptr;
    FrameWindow = nullptr;
    EditNodeDialog = nullptr;
    OutOfMemoryFlag = 0;
    Bars = DefaultBarLinks();
    CorpusLoading = DefaultCorpusLoadingSteps();
    // Cleared before the base teardown, so a parent window that still gets messages after this
    // records nothing.
    g_fixture = nullptr;
    HeadlessTest::TearDown();
}

// The returned handle is normally that of a window already destroyed, fit for IsWindow checks and
// comparisons; it is null if no window opened.
HWND DialogTest::run(Box& box, int template_id, const std::function<void(HWND)>& act,
                     const std::function<void(HWND)>& idle)
{
    HWND dialog = nullptr;
    bool idled = false;
    headless().expect_modal({template_id, {}}, [&](HWND window) {
        dialog = window;
        if (act)
            act(window);
    });
    // Idle time can come before the window exists or outside its loop, hence the guard. Ending the
    // box with -1 here keeps a test whose callback leaves it open from blocking in DoModal.
    headless().set_idle_handler([&] {
        if (!dialog || !IsWindow(dialog) || !platform::InModalLoop(dialog))
            return;
        if (!idled) {
            // Set before the call, so that idle is not entered a second time if it pumps messages
            // itself.
            idled = true;
            if (idle)
                idle(dialog);
        }
        // The idle callback may have closed the dialog, so its state is asked again.
        if (IsWindow(dialog) && platform::InModalLoop(dialog))
            EndDialog(dialog, -1);
    });
    box.DoModal();
    // The handler refers to locals of this function and must be gone before they are.
    headless().set_idle_handler(nullptr);
    return dialog;
}

HWND DialogTest::make_frame()
{
    FrameWindow = CreateWindowEx(0, kFrameClass, "VORLAN III", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024,
                                 740, nullptr, nullptr, nullptr, nullptr);
    return FrameWindow;
}

HWND DialogTest::make_parent()
{
    return CreateWindowEx(0, kParentClass, "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 260,
                          nullptr, nullptr, nullptr, nullptr);
}

LRESULT DialogTest::parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND && g_fixture)
        g_fixture->commands_.emplace_back(LOWORD(static_cast<DWORD>(wparam)),
                                          HIWORD(static_cast<DWORD>(wparam)));
    // These two are recorded and answered with 0, so they stop here, whereas a recorded WM_COMMAND
    // still goes on to DefWindowProc.
    if ((message == WM_SYSCOMMAND || message == WM_USER + 93) && g_fixture) {
        g_fixture->posted_.emplace_back(message, wparam);
        return 0;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

void DialogTest::click(HWND control)
{
    RECT r{};
    GetClientRect(control, &r);
    // A client rectangle starts at 0,0, so half of right and bottom is the middle: a 75 by 23
    // control is clicked at 37,11.
    headless().click(control, {r.right / 2, r.bottom / 2});
}

void DialogTest::alt_key(int letter)
{
    headless().key(VK_MENU, true);
    headless().key(letter, true);
    headless().key(letter, false);
    headless().key(VK_MENU, false);
}

std::vector<std::string> OpenedHelpPages()
{
    std::vector<std::string> pages;
    for (const std::string& target : platform::DesktopOpenLog()) {
        const auto slash = target.find_last_of('/');
        // A target ending in "/ctx932.html" gives "ctx932.html"; one without a slash is kept
        // whole. Order and repeats are kept.
        pages.push_back(slash == std::string::npos ? target : target.substr(slash + 1));
    }
    return pages;
}

void SaveScreenScreenshot(const std::vector<HWND>& windows, const std::string& state)
{
    // An empty path means that no picture is wanted, so the composing is skipped.
    if (ScreenshotPath(state).empty())
        return;
    const RECT screen = platform::Headless() ? platform::Headless()->screen_rect() : RECT{0, 0, 1024, 768};
    platform::PixelBuffer picture(screen.right - screen.left, screen.bottom - screen.top,
                                  platform::PixelFormat::Rgb32, 0x3A6EA5);
    for (HWND window : windows) {
        if (!IsWindowVisible(window))
            continue;
        const platform::PixelBuffer shown = platform::ComposeScreenImage(window);
        RECT r{};
        GetWindowRect(window, &r);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (picture.contains(r.left - screen.left + x, r.top - screen.top + y))
                    picture.set(r.left - screen.left + x, r.top - screen.top + y, shown.at(x, y));
    }
    SaveScreenshotPixels(picture, state);
}
