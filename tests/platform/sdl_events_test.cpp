// Real SDL events through the SDL backend (SDL's dummy video driver, so no
// display is needed): pushed mouse, wheel, key and window events arrive as
// the messages Windows programs expect.
#include "platform/input.h"
#include "platform/sdl_backend.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"

#include <SDL2/SDL.h>
#include <gmock/gmock.h>

#include <cstdlib>

using namespace platform;
using ::testing::ElementsAre;

namespace {
// The helpers fill in SDL events and push them onto SDL's queue; a PeekMessage loop then lets the
// backend turn them into window messages. Recorder windows log what they receive, and show()
// clears the log once the window is up, so only messages caused by pushed events are left. Most
// tests run dispatch() and read the log. Those that need the key state at a certain message, or
// the raw wparam, run a message loop of their own. The set-up swaps the SDL backend in, and the
// tear-down returns to the headless one.
class SdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL picks its video driver when video starts, so this has to be set before Create.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        StartHeadless();
        std::string error;
        auto backend = SdlBackend::Create(&error);
        if (!backend)
            GTEST_SKIP() << "SDL video does not start: " << error;
        // The pointer is taken before ownership passes to InstallBackend; it is good only while
        // that backend stays installed.
        sdl_ = backend.get();
        InstallBackend(std::move(backend));
        RegisterRecorderClasses();
        MessageLog::instance().clear();
    }
    void TearDown() override
    {
        // One test turns this setting off, and it outlives the window, so it is restored for the
        // tests that follow.
        SetHorizontalWheelMessages(true);
        StartHeadless();
        unsetenv("SDL_VIDEODRIVER");
        MessageLog::instance().clear();
    }

    HWND show(const char* class_name = kRecorderClass)
    {
        // A popup has no frame, so client point 0,0 is screen point 100,80; the tests count on
        // that offset.
        HWND w =
            CreateRecorder("target", WS_POPUP | WS_VISIBLE, 100, 80, 200, 150, nullptr, 0, {}, 0, class_name);
        // Runs the messages of creation, showing and first painting, which are then dropped from
        // the log.
        dispatch();
        MessageLog::instance().clear();
        return w;
    }
    // SDL events name their window by id, so the window must still exist when an event is built.
    std::uint32_t id_of(HWND w) { return SDL_GetWindowID(sdl_->sdl_window(w)); }

    void push_button(HWND w, bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id_of(w);
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // SDL gives mouse positions relative to the window, not the screen.
        e.button.x = x;
        e.button.y = y;
        // SDL copies the event into its queue, so a local variable is enough.
        SDL_PushEvent(&e);
    }
    void push_key(SDL_Keycode key, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Only the key itself is filled in. No window is named, so the tests set the focus, and
        // the modifier field stays empty, so Shift and Ctrl must be pushed as keys of their own.
        e.key.keysym.sym = key;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void push_wheel(HWND w, int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id_of(w);
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = 10;
        e.wheel.mouseY = 10;
        SDL_PushEvent(&e);
    }
    static void dispatch()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    static std::vector<std::string> logged(HWND w, const std::vector<UINT>& only)
    {
        std::vector<std::string> out;
        // lparam is read as two signed coordinates, so this suits mouse messages only.
        for (const LoggedMessage& e : MessageLog::instance().entries())
            if (e.window == w && std::find(only.begin(), only.end(), e.message) != only.end())
                out.push_back(MessageName(e.message) + " " + std::to_string(GET_X_LPARAM(e.lparam)) + "," +
                              std::to_string(GET_Y_LPARAM(e.lparam)));
        return out;
    }

    SdlBackend* sdl_ = nullptr;
};

TEST_F(SdlEventsTest, LeftClickGivesButtonDownThenUpAtClientCoordinates)
{
    HWND w = show();
    push_button(w, true, 30, 40);
    push_button(w, false, 30, 40);
    dispatch();
    EXPECT_THAT(logged(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
                ElementsAre("WM_LBUTTONDOWN 30,40", "WM_LBUTTONUP 30,40"));
    POINT cursor{};
    GetCursorPos(&cursor);
    // The client point 30,40 plus the window's origin 100,80.
    EXPECT_EQ(cursor.x, 130);
    EXPECT_EQ(cursor.y, 120);
}

TEST_F(SdlEventsTest, QuickSecondClickIsADoubleClickOnlyForClassesThatAskForIt)
{
    for (const char* class_name : {kRecorderClass, kRecorderDblClkClass}) {
        SCOPED_TRACE(class_name);
        MessageLog::instance().clear();
        HWND w = show(class_name);
        // Both clicks are queued before any dispatching, so they come close enough together to
        // count as a double click.
        for (int i = 0; i < 2; ++i) {
            push_button(w, true, 5, 6);
            push_button(w, false, 5, 6);
        }
        dispatch();
        // Compares the text of the names, not their addresses.
        const bool doubles = std::string(class_name) == kRecorderDblClkClass;
        EXPECT_THAT(
            logged(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            ElementsAre("WM_LBUTTONDOWN 5,6", doubles ? "WM_LBUTTONDBLCLK 5,6" : "WM_LBUTTONDOWN 5,6"));
        DestroyWindow(w);
    }
}

TEST_F(SdlEventsTest, ShiftHeldShowsInGetKeyStateAndCtrlZGivesCode26)
{
    HWND w = show();
    SetFocus(w);
    SHORT shift_at_a = 0;
    push_key(SDLK_LSHIFT, true);
    push_key(SDLK_a, true);
    push_key(SDLK_a, false);
    push_key(SDLK_LSHIFT, false);
    push_key(SDLK_LCTRL, true);
    push_key(SDLK_z, true);
    push_key(SDLK_z, false);
    push_key(SDLK_LCTRL, false);
    MSG msg;
    std::vector<WPARAM> chars;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // GetKeyState follows the messages already taken from the queue, so it must be asked at
        // this very message; after the loop Shift is up again.
        if (msg.message == WM_KEYDOWN && msg.wParam == 'A')
            shift_at_a = GetKeyState(VK_SHIFT);
        if (msg.message == WM_CHAR)
            chars.push_back(msg.wParam);
        // Posts the WM_CHAR that a later round of this loop collects.
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The high bit of the SHORT marks a key that is down, which makes the value negative.
    EXPECT_LT(shift_at_a, 0) << "Shift is down while A is pressed";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "and up afterwards";
    // Shift makes the letter a capital, and Ctrl+Z gives the control code 26, Z being the 26th
    // letter. The modifier keys add no characters.
    EXPECT_THAT(chars, ElementsAre(WPARAM{'A'}, WPARAM{26}));
}

TEST_F(SdlEventsTest, WheelNotchesAreMultiplesOf120InBothAxes)
{
    HWND w = show();
    SetFocus(w);
    push_wheel(w, 0, 1);
    push_wheel(w, 0, -2);
    push_wheel(w, 1, 0);
    std::vector<std::string> wheel;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The notches sit in the high word of wparam and are signed: without the SHORT cast, -240
        // would read as 65296.
        if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL)
            wheel.push_back(MessageName(msg.message) + " " +
                            std::to_string(static_cast<SHORT>(HIWORD(static_cast<DWORD>(msg.wParam)))));
        DispatchMessage(&msg);
    }
    EXPECT_THAT(wheel, ElementsAre("WM_MOUSEWHEEL 120", "WM_MOUSEWHEEL -240", "WM_MOUSEHWHEEL 120"));
}

TEST_F(SdlEventsTest, XpBuildHasNoHorizontalWheelMessage)
{
    HWND w = show();
    SetFocus(w);
    SetHorizontalWheelMessages(false);
    // The sideways notch goes first, so the vertical one arriving after it shows that the wheel
    // still works and only the horizontal message is dropped.
    push_wheel(w, 1, 0);
    push_wheel(w, 0, 1);
    std::vector<UINT> wheel;
    MSG msg;
    // Nothing is dispatched here, which needs show() to have finished the painting: PeekMessage
    // does not remove a pending WM_PAINT and would return it forever.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL)
            wheel.push_back(msg.message);
    EXPECT_THAT(wheel, ElementsAre(WM_MOUSEWHEEL));
}

TEST_F(SdlEventsTest, WindowEventsBecomeRepaintingMovingAndClosing)
{
    HWND w = show();
    // The meaning of a and b depends on the event: for a move they are the new x and y, and the
    // other two events pass zeros.
    auto push_window = [&](Uint8 event, int a, int b) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id_of(w);
        e.window.event = event;
        e.window.data1 = a;
        e.window.data2 = b;
        SDL_PushEvent(&e);
    };
    push_window(SDL_WINDOWEVENT_EXPOSED, 0, 0);
    dispatch();
    const std::vector<std::string> names = MessageLog::instance().names(w);
    // The log was emptied by show(), so this WM_PAINT can only come from the exposure.
    EXPECT_NE(std::count(names.begin(), names.end(), "WM_PAINT"), 0) << "an exposed window paints again";

    push_window(SDL_WINDOWEVENT_MOVED, 300, 200);
    dispatch();
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);

    // This comes last because it destroys the window the other events need.
    push_window(SDL_WINDOWEVENT_CLOSE, 0, 0);
    dispatch();
    EXPECT_FALSE(IsWindow(w)) << "the desktop's close request closes the window";
}

TEST_F(SdlEventsTest, KeyCodesMapToVirtualKeys)
{
    // SDL's letter codes are lower case while virtual keys use the capitals. Left and right
    // modifiers share one virtual key, whereas keypad digits are kept apart from those of the top
    // row.
    const std::pair<SDL_Keycode, int> table[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_F1, VK_F1},
        {SDLK_F12, VK_F12},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LALT, VK_MENU},
        {SDLK_QUOTE, VK_OEM_7},
        {SDLK_KP_5, VK_NUMPAD0 + 5},
        {SDLK_KP_0, VK_NUMPAD0},
        {SDLK_SCROLLLOCK, VK_SCROLL},
        {SDLK_RETURN, VK_RETURN},
    };
    for (const auto& [key, vk] : table) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        EXPECT_EQ(VirtualKeyFromSdl(key), vk);
    }
}

} // namespace
