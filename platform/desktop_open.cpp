// desktop_open.cpp: the desktop's opener, started with posix_spawn and an
// argument vector; a detached thread reaps it so no zombie is left behind.
#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

// The environment of this process, passed on to the opener.
extern char** environ;

namespace platform {
namespace {

// The one opener choice of the process and the targets handed over so far; the lock guards the
// choice.
struct OpenerState {
    std::mutex lock;
    DesktopOpener opener;
    std::vector<std::string> log;
};

OpenerState& state()
{
    static OpenerState s;
    return s;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The program is used as a path, without a search of PATH. True means that the process started,
// not that it managed to open the target.
bool spawn_detached(const std::string& program, const std::string& argument)
{
    std::string arg0 = program;
    std::string arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // The thread outlives this call, so it holds the process id by value. A wait broken off by a
    // signal is started again.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}

} // namespace

bool IsOpenableAddress(std::string_view address)
{
    if (!starts_with_nocase(address, "http://") && !starts_with_nocase(address, "https://") &&
        !starts_with_nocase(address, "file:"))
        return false;
    // Read as unsigned, bytes from 0x80 up pass; as signed values they would count as below 0x20.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

std::optional<std::string> FindProgramOnPath(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // Takes one folder off the front per turn. With "bin::/usr/bin" the first two entries are
    // skipped and only /usr/bin is tried. A PATH that is set but empty finds nothing; the default
    // list serves only when it is unset.
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        // Only absolute folders: an empty or relative entry would mean the
        // current folder, which a corpus folder may be.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = std::string(folder) + "/" + std::string(name);
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

void SetDesktopOpener(DesktopOpener opener)
{
    std::lock_guard guard(state().lock);
    state().opener = std::move(opener);
}

DesktopOpener CurrentDesktopOpener()
{
    std::lock_guard guard(state().lock);
    return state().opener;
}

// Unlike SetDesktopOpener, this also empties the log.
void ResetDesktopOpener(DesktopOpener opener)
{
    std::lock_guard guard(state().lock);
    state().opener = std::move(opener);
    state().log.clear();
}

const std::vector<std::string>& DesktopOpenLog() { return state().log; }

bool OpenWithDesktop(const std::string& target)
{
    // Works on a copy, so the lock is not held while PATH is searched and the process started.
    const DesktopOpener opener = CurrentDesktopOpener();
    std::string program;
    switch (opener.kind) {
        case DesktopOpener::Kind::None: return false;
        case DesktopOpener::Kind::Record: state().log.push_back(target); return true;
        case DesktopOpener::Kind::Path: program = opener.path; break;
        case DesktopOpener::Kind::Search: {
            auto found = FindProgramOnPath("xdg-open");
            if (!found)
                return false;
            program = *found;
            break;
        }
    }
    if (!spawn_detached(program, target))
        return false;
    // Logged only after a successful start, so a failed one leaves no entry.
    state().log.push_back(target);
    return true;
}

} // namespace platform

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int)
{
    auto result = [](int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); };
    const bool open_verb = !verb || std::string_view(verb).empty() || std::string_view(verb) == "open";
    // The null test on the file comes before the address check, which needs real text. An empty
    // parameter string counts as none.
    if (!open_verb || !file || (parameters && *parameters) || !platform::IsOpenableAddress(file))
        return result(SE_ERR_NOASSOC);
    if (!platform::OpenWithDesktop(file))
        return result(SE_ERR_ACCESSDENIED);
    // Callers test for a value above 32, which 42 meets.
    return result(42);
}
