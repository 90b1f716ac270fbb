// message_recorder.h: a window class for tests that logs every message its
// windows receive, then lets a per-window handler answer it (or
// DefWindowProc when the handler declines).
#pragma once

#include "platform/window.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::string window_name; // the title the window was created with (or last given)
};

class MessageLog {
public:
    static MessageLog& instance();
    void add(const LoggedMessage& entry) { entries_.push_back(entry); }
    void clear() { entries_.clear(); }
    const std::vector<LoggedMessage>& entries() const { return entries_; }
    // The names of the messages a window (or every window, for nullptr)
    // received, leaving out those in the ignore list.
    std::vector<std::string> names(HWND window = nullptr, const std::vector<UINT>& ignore = {}) const;
    // "name@window-text" for each message, for orders across windows.
    std::vector<std::string> tagged(const std::vector<UINT>& only) const;

private:
    std::vector<LoggedMessage> entries_;
};

// A readable name for a message number ("WM_CREATE", "WM_USER+51", "0x0123").
std::string MessageName(UINT message);

// Answers a message, or declines with nullopt to let DefWindowProc answer.
using RecorderHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline constexpr const char* kRecorderClass = "TestRecorder";
inline constexpr const char* kRecorderDblClkClass = "TestRecorderDblClk";

// Registers the two recorder classes (the second with CS_DBLCLKS), each with
// one window word; cheap to call again.
void RegisterRecorderClasses();

// Creates a recorder window; the handler, when given, answers its messages
// from WM_NCCREATE on.
HWND CreateRecorder(const char* text, DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                    int id = 0, RecorderHandler handler = {}, DWORD ex_style = 0,
                    const char* class_name = kRecorderClass);

// The recorder window procedure, for tests that subclass.
LRESULT RecorderProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
