// treled.h: the TrelEd control, the program's own text entry for text shown
// in its screen font. Besides plain editing it keeps a text fragment in its
// canonical form while the user types (treled_normalise.h) and tells its
// parent in which syntactic context the caret stands.
//
// Messages: WM_SETTEXT (wParam non-zero keeps the caret at the start),
// WM_GETTEXT, WM_GETTEXTLENGTH, EM_REPLACESEL (wParam: the caret ends that
// many characters before the end of what was inserted), EM_LIMITTEXT (wParam
// a limit n allowing n + 1 characters, 0 keeping it; lParam the mode bits
// below), TrelEdGetContext, TrelEdGetBuffer, WM_GETDLGCODE. The control
// posts TrelEdContextReport (wParam the context) to its parent whenever the
// context differs from the one it reported last.
#pragma once

#include "platform/gdi_types.h"
#include "platform/win_messages.h"
#include "platform/window.h"
#include "shell/window_classes.h"

inline constexpr UINT TrelEdContextReport = WM_USER + 52;
inline constexpr UINT TrelEdGetContext = WM_USER + 77;
inline constexpr UINT TrelEdGetBuffer = WM_USER + 81;

// Mode bits of EM_LIMITTEXT.
inline constexpr int TrelEdBlanksAllowed = 2;
inline constexpr int TrelEdNoNormalising = 4;
inline constexpr int TrelEdCodeEverything = 8;
inline constexpr int TrelEdToolWindow = 32;

// The command a tool-window control sends the active document on Escape
// (lParam 0) and when it loses the focus (lParam 2).
inline constexpr WPARAM TrelEdToolCommand = 481;

inline constexpr int TrelEdBufferSize = 1000;
inline constexpr int TrelEdMostCharacters = TrelEdBufferSize - 1;

// One control's state, behind the movable handle of its first window word.
struct TrelEdState {
    unsigned char* text; // TrelEdBufferSize bytes, terminated
    int limit;           // characters allowed (999 unless set)
    int length;
    int caret;
    int clientWidth;
    int clientHeight;
    int lineHeight; // of the display fonts
    int scrollX;    // single-line controls, pixels
    int scrollY;    // multi-line controls, pixels
    int extraLines; // wrapped lines after the first
    int* charX;     // per character: x within its line,
    int* charWidth; //   its width,
    int* charY;     //   and the y of its line
    int* lineStart; // the first character of each line
    int caretX;     // the caret in the text's own coordinates
    int caretY;
    int maxScrollY;
    int lastContext; // the context reported last (-1 at first)
    int blanksAllowed;
    int multiLine;  // from ES_MULTILINE
    int disabled;   // from WS_DISABLED
    int toolWindow; // from the mode word
    int mode;       // EM_LIMITTEXT's mode word
    HBRUSH background;
    HWND window;
    int scrollUpdates; // re-entry guard of the scroll range
    int margin;        // 2, 3 in tool-window mode
};

LRESULT TrelEdProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
