// message_recorder.cpp: the recording window class and message names.
#include "support/message_recorder.h"

#include "platform/window.h"

#include <cstdio>
#include <map>

namespace {
// Handlers by window, entered at WM_NCCREATE and removed at WM_NCDESTROY. A window created without
// a handler has no entry, so its messages go straight to DefWindowProc.
std::map<HWND, RecorderHandler>& handlers()
{
    static std::map<HWND, RecorderHandler> map;
    return map;
}

// What CreateRecorder hands over through lpCreateParams. It lives on that function's stack, so
// RecorderProc copies the handler out while WM_NCCREATE is being answered and keeps no pointer to
// it.
struct CreateParams {
    RecorderHandler handler;
};

// Titles by window, kept without sending messages so that logging stays silent.
std::map<HWND, std::string>& titles()
{
    static std::map<HWND, std::string> map;
    return map;
}
} // namespace

MessageLog& MessageLog::instance()
{
    static MessageLog log;
    return log;
}

// Keeps the order of arrival and every repeat, so a test can compare a whole sequence of messages.
std::vector<std::string> MessageLog::names(HWND window, const std::vector<UINT>& ignore) const
{
    std::vector<std::string> out;
    for (const LoggedMessage& e : entries_) {
        if (window && e.window != window)
            continue;
        bool skip = false;
        for (UINT m : ignore)
            skip = skip || m == e.message;
        if (!skip)
            out.push_back(MessageName(e.message));
    }
    return out;
}

// Here the list selects instead of leaving out: an empty one gives an empty result, and a number
// listed twice gives its messages twice. The text after the @ is the title held when the message
// was logged, so a later WM_SETTEXT does not change earlier entries.
std::vector<std::string> MessageLog::tagged(const std::vector<UINT>& only) const
{
    std::vector<std::string> out;
    for (const LoggedMessage& e : entries_)
        for (UINT m : only)
            if (m == e.message)
                out.push_back(MessageName(e.message) + "@" + e.window_name);
    return out;
}

std::string MessageName(UINT message)
{
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_CHANGEUISTATE, "WM_CHANGEUISTATE"},
        {WM_UPDATEUISTATE, "WM_UPDATEUISTATE"},
        {WM_QUERYUISTATE, "WM_QUERYUISTATE"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_MOUSEHWHEEL, "WM_MOUSEHWHEEL"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    };
    if (auto it = names.find(message); it != names.end())
        return it->second;
    char text[32];
    // WM_USER is 0x0400, so 0x0433 becomes "WM_USER+51". Numbers below WM_USER that are not in the
    // table, and those from WM_APP up, are printed in hexadecimal with at least four digits.
    if (message >= WM_USER && message < WM_APP)
        std::snprintf(text, sizeof text, "WM_USER+%u", message - WM_USER);
    else
        std::snprintf(text, sizeof text, "0x%04X", message);
    return text;
}

// Each message passes the same steps in order: note the title, log, install the handler if the
// window is new, ask the handler, forget the window if it is ending, and fall back on
// DefWindowProc.
LRESULT RecorderProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The title is noted before the message is logged, so the WM_NCCREATE and WM_SETTEXT entries
    // already carry the new text.
    if (message == WM_NCCREATE) {
        // lpszName may hold a small integer instead of a string pointer, and reading that as text
        // would crash.
        if (const char* name = reinterpret_cast<CREATESTRUCT*>(lparam)->lpszName;
            name && !IS_INTRESOURCE(name))
            titles()[window] = name;
    } else if (message == WM_SETTEXT && lparam)
        titles()[window] = reinterpret_cast<const char*>(lparam);
    // Logged before the handler runs, so messages the handler sends in turn stand after the one
    // that caused them. A window without a title is logged with an empty one. Pointers in lparam
    // are kept as bare numbers and may be dead once the message has been answered.
    MessageLog::instance().add({window, message, wparam, lparam, titles()[window]});
    // Installed before the lookup below, so that the handler can answer WM_NCCREATE itself. The
    // creation parameter must be null or a CreateParams, because the cast cannot check it.
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
        if (auto* params = static_cast<CreateParams*>(cs->lpCreateParams); params && params->handler)
            handlers()[window] = params->handler;
    }
    std::optional<LRESULT> answer;
    if (auto it = handlers().find(window); it != handlers().end()) {
        RecorderHandler handler = it->second; // a copy: the handler may end the window
        answer = handler(window, message, wparam, lparam);
    }
    // The last message of a window. Its entries go only after the handler has answered, and they
    // must go, or a later window given the same handle would inherit the handler and title.
    if (message == WM_NCDESTROY) {
        handlers().erase(window);
        titles().erase(window);
    }
    // An answer of 0 is still an answer; DefWindowProc runs only for nullopt.
    return answer ? *answer : DefWindowProc(window, message, wparam, lparam);
}

void RegisterRecorderClasses()
{
    for (const char* name : {kRecorderClass, kRecorderDblClkClass}) {
        WNDCLASS wc{};
        // Comparing pointers is enough here, because the loop runs over the same constants.
        wc.style = name == kRecorderDblClkClass ? CS_DBLCLKS : 0;
        wc.lpfnWndProc = RecorderProc;
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
}

HWND CreateRecorder(const char* text, DWORD style, int x, int y, int width, int height, HWND parent, int id,
                    RecorderHandler handler, DWORD ex_style, const char* class_name)
{
    RegisterRecorderClasses();
    // Must stay alive until CreateWindowEx returns, since WM_NCCREATE reads it during that call.
    CreateParams params{std::move(handler)};
    return CreateWindowEx(ex_style, class_name, text, style, x, y, width, height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, &params);
}
