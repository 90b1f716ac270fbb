// Fuzz target: the TrelEd control driven by a script of what a user and its
// dialog do: typed characters with repeat counts, keys with and without
// Ctrl, the insert buttons' replace-selection messages, pastes of UTF-8
// text, set texts, limits and modes, clicks, scrolling and resizing, on a
// single-line and a multi-line control.
//
// Promises checked besides "no crash": the text stays terminated inside its
// 1000 bytes and the length names it; the caret lies in the text; the
// context is 0 to 3 and is what was last reported to the parent; the lines
// start in order inside the text; the scroll offsets stay in their range; a
// buffer of n bytes given to WM_GETTEXT gets at most n bytes.
#include "fuzz_support.h"

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/global_memory.h"
#include "platform/headless.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "shell/screen_fonts.h"
#include "shell/treled.h"
#include "shell/window_classes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

int g_reported = -1;

LRESULT parent_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TrelEdContextReport)
        g_reported = static_cast<int>(wParam);
    return DefWindowProc(window, message, wParam, lParam);
}

void register_classes()
{
    RegisterWindowClasses();
    WNDCLASS parent{};
    parent.lpfnWndProc = parent_proc;
    parent.lpszClassName = "FuzzTrelEdParent";
    RegisterClass(&parent);
}

const TrelEdState* state_of(HWND control)
{
    auto handle = reinterpret_cast<HLOCAL>(GetWindowLongPtr(control, 0));
    if (!handle)
        return nullptr;
    auto* block = static_cast<TrelEdState**>(LocalLock(handle));
    const TrelEdState* s = block ? *block : nullptr;
    LocalUnlock(handle);
    return s;
}

void pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void check(HWND control)
{
    pump();
    const TrelEdState* s = state_of(control);
    FUZZ_CHECK(s != nullptr);
    FUZZ_CHECK(s->length >= 0 && s->length <= TrelEdMostCharacters);
    FUZZ_CHECK(s->text[s->length] == 0);
    FUZZ_CHECK(std::strlen(reinterpret_cast<const char*>(s->text)) == static_cast<std::size_t>(s->length));
    FUZZ_CHECK(s->caret >= 0 && s->caret <= s->length);
    const LRESULT context = SendMessage(control, TrelEdGetContext, 0, 0);
    FUZZ_CHECK(context >= 0 && context <= 3);
    FUZZ_CHECK(s->lastContext >= -1 && s->lastContext <= 3);
    if (s->lastContext >= 0)
        FUZZ_CHECK(g_reported == s->lastContext);
    FUZZ_CHECK(s->extraLines >= 0 && s->extraLines < TrelEdBufferSize);
    FUZZ_CHECK(s->lineStart[0] == 0);
    for (int line = 1; line <= s->extraLines; ++line)
        FUZZ_CHECK(s->lineStart[line] > s->lineStart[line - 1] && s->lineStart[line] <= s->length);
    FUZZ_CHECK(s->scrollY >= 0 && s->scrollY <= s->maxScrollY);
    FUZZ_CHECK(s->scrollX >= 0);
    FUZZ_CHECK(SendMessage(control, WM_GETTEXTLENGTH, 0, 0) == s->length);
}

const int kKeys[] = {VK_BACK, VK_DELETE, VK_LEFT,  VK_RIGHT, VK_HOME,   VK_END,
                     VK_UP,   VK_DOWN,   VK_PRIOR, VK_NEXT,  VK_ESCAPE, 'V'};

void key(int vk, bool ctrl)
{
    if (ctrl)
        platform::InjectKey(VK_CONTROL, true);
    platform::InjectKey(vk, true);
    platform::InjectKey(vk, false);
    if (ctrl)
        platform::InjectKey(VK_CONTROL, false);
    pump();
}

void run(const std::uint8_t* data, std::size_t size)
{
    register_classes();
    fuzz::InputReader input(data, size);
    const bool multi = input.byte() & 1;
    g_reported = -1;
    HWND parent = CreateWindow("FuzzTrelEdParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300,
                               nullptr, nullptr, nullptr, nullptr);
    HWND control = CreateWindow(TextEntryClass, "",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | (multi ? ES_MULTILINE | WS_VSCROLL : 0),
                                5, 5, 200, multi ? 80 : 22, parent, nullptr, nullptr, nullptr);
    FUZZ_CHECK(control != nullptr);
    SetFocus(control);
    SendMessage(control, EM_LIMITTEXT, 0, 3);
    check(control);

    for (int steps = 0; !input.empty() && steps < 400; ++steps) {
        const std::uint8_t op = input.byte();
        switch (op % 9) {
            case 0: {
                const std::uint8_t c = input.byte();
                SendMessage(control, WM_CHAR, c, 1 + input.byte() % 4);
                break;
            }
            case 1: {
                const std::uint8_t k = input.byte();
                key(kKeys[k % std::size(kKeys)], k & 0x80);
                break;
            }
            case 2: {
                const int back = input.byte() % 8;
                const std::string text(input.part('\xFF'));
                SendMessage(control, EM_REPLACESEL, static_cast<WPARAM>(back),
                            reinterpret_cast<LPARAM>(text.c_str()));
                break;
            }
            case 3: {
                platform::SetDesktopClipboardText(std::string(input.part('\xFF')));
                key('V', true);
                break;
            }
            case 4: {
                const std::string text(input.part('\xFF'));
                SendMessage(control, WM_SETTEXT, input.byte() & 1, reinterpret_cast<LPARAM>(text.c_str()));
                break;
            }
            case 5: {
                const int limit = input.byte() * 5;
                SendMessage(control, EM_LIMITTEXT, static_cast<WPARAM>(limit), input.byte() & 0x2E);
                break;
            }
            case 6: {
                const int x = input.byte(), y = input.byte();
                SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                break;
            }
            case 7: SendMessage(control, WM_VSCROLL, MAKEWPARAM(input.byte() % 9, input.byte()), 0); break;
            case 8: {
                const int width = 2 + input.byte(), height = 2 + input.byte() / 2;
                SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
                UpdateWindow(control);
                break;
            }
        }
        check(control);
        // A buffer of n bytes gets at most n.
        char small[4] = {'#', '#', '#', '#'};
        const int n = input.byte() % 4;
        const LRESULT copied =
            SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(small));
        FUZZ_CHECK(copied >= 0 && copied <= std::max(0, n - 1));
        for (int i = n; i < 4; ++i)
            FUZZ_CHECK(small[i] == '#');
    }
    UpdateWindow(control);
    DestroyWindow(parent);
    pump();
}

// Once: the backend, the fonts, and a first script run on both kinds of
// control, so that the font library's one-time set-up is not taken for a
// leak of the first input.
void setup_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    platform::StartHeadless();
    LoadScreenFonts();
    for (const std::uint8_t kind : {0, 1}) {
        std::vector<std::uint8_t> script = {kind};
        for (int c = 1; c < 256; ++c)
            script.insert(script.end(), {0, static_cast<std::uint8_t>(c), 0, 3});
        script.insert(script.end(), {3, 'a', ' ', 0xC3, 0xA9, 0xFF, 3, 1, 11 | 0x80, 3});
        run(script.data(), script.size());
    }
}

} // namespace

// The font library keeps a little of its one-time configuration where the
// leak checker cannot see it; that is not a leak of an input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    setup_once();
    run(data, size);
    return 0;
}
