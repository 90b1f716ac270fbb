// x11_window_input.h: finding the program's windows on a private X display
// and typing into them, for the tests that run the program as a user starts
// it. Include after <gtest/gtest.h>: Xlib's macros (None, Bool) would break
// the test framework's names.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>

// The first window (depth first) whose title begins with `title`, or none:
// the frame's title may name its maximised document after the program's name.
inline Window FindTitledWindow(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::string(name).rfind(title, 0) == 0;
        XFree(name);
        if (match)
            return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindTitledWindow(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

inline void SendKey(Display* display, Window window, KeySym symbol, bool press, unsigned state)
{
    XKeyEvent event{};
    event.type = press ? KeyPress : KeyRelease;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.state = state;
    event.keycode = XKeysymToKeycode(display, symbol);
    XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

// A key pressed and let go, with the pauses a typist leaves.
inline void TapKey(Display* display, Window window, KeySym symbol, unsigned state = 0)
{
    SendKey(display, window, symbol, true, state);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SendKey(display, window, symbol, false, state);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}
