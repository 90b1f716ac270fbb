// xvfb_display.cpp: starting, reading and stopping the private Xvfb server.
#include "support/xvfb_display.h"

#include "platform/sdl_backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Looks at two fixed paths, /usr/bin before /usr/local/bin, and does not search PATH. The result
// points to a string literal, so start() can still use it in the child after the fork.
const char* xvfb_path()
{
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(p, X_OK) == 0)
            return p;
    return nullptr;
}

// Reads the display number the server writes once it is ready (ending in a
// new line); -1 when it does not come within the time or the server died.
int read_display_number(int fd, pid_t server)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waiting in steps of at most 100 ms lets the loop look between them whether the server has
    // exited, instead of sitting out the full 10 seconds.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // poll also returns when the pipe is hung up; read then gives 0, which means that no
            // more of the number will come.
            if (n <= 0)
                return -1;
            // The digits and the new line may arrive in separate reads, so the text is collected
            // first: "9" and then "7\n" give 97, as atoi stops at the new line.
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.find('\n') != std::string::npos)
                return std::atoi(text.c_str());
        }
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server)
            return -1;
    }
    return -1;
}
} // namespace

XvfbDisplay::~XvfbDisplay() { stop(); }

bool XvfbDisplay::start(std::string* error)
{
    const char* program = xvfb_path();
    if (!program) {
        *error = "Xvfb is not installed";
        return false;
    }
    // The server picks a free display number itself and tells it through a
    // pipe once it accepts connections, so test programs started together
    // never share (or fight over) a display.
    int ready[2];
    if (pipe(ready) != 0) {
        *error = "pipe failed";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        *error = "fork failed";
        return false;
    }
    if (pid == 0) {
        close(ready[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        const std::string fd = std::to_string(ready[1]);
        // Without -noreset the server would reset itself whenever its last client leaves, and both
        // the trial connection in start() and each read() connect and leave again.
        execl(program, program, "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // _exit skips the exit handlers and the stdio buffers that the child copied from the test
        // program; a plain exit would run and flush them a second time.
        _exit(127);
    }
    // The parent must give up its own write end, or the pipe would stay open after the server's
    // death and the reader would see no end of file.
    close(ready[1]);
    pid_ = pid;
    const int number = read_display_number(ready[0], pid);
    close(ready[0]);
    if (number < 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid_ = -1;
        *error = "Xvfb did not start";
        return false;
    }
    const std::string display = ":" + std::to_string(number);
    if (Display* d = XOpenDisplay(display.c_str())) {
        XCloseDisplay(d);
    } else {
        stop();
        *error = "Xvfb started but does not answer on " + display;
        return false;
    }
    name_ = display;
    const char* old = std::getenv("DISPLAY");
    // An unset DISPLAY and an empty one are different states, which old_display_ alone could not
    // tell apart when stop() puts the variable back.
    had_display_ = old != nullptr;
    old_display_ = old ? old : "";
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

void XvfbDisplay::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // Makes a second call do nothing, so the destructor may follow an explicit stop().
    pid_ = -1;
    if (had_display_)
        setenv("DISPLAY", old_display_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

platform::PixelBuffer XvfbDisplay::read(int x, int y, int width, int height) const
{
    platform::PixelBuffer out(width, height, platform::PixelFormat::Rgb32);
    Display* d = XOpenDisplay(name_.c_str());
    if (!d)
        return out;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                out.set(col, row, static_cast<platform::Pixel>(XGetPixel(image, col, row) & 0xFFFFFF));
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return out;
}

DisplayMatch WaitForPicture(const XvfbDisplay& xvfb, platform::SdlBackend& sdl,
                            const platform::PixelBuffer& expected, const RECT& rect,
                            const std::function<void()>& dispatch)
{
    DisplayMatch match;
    // The count starts at -1, so at least one round runs. If every wait lasts its 15 ms, 300
    // rounds take about 4.5 seconds.
    for (int round = 0; round < 300 && match.differing != 0; ++round) {
        dispatch();
        sdl.wait_for_events(sdl.now_ms() + 15);
        dispatch();
        sdl.present();
        match.shown = xvfb.read(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        if (match.shown.width() != expected.width() || match.shown.height() != expected.height())
            continue;
        match.differing = 0;
        // Rows are scanned from the top, so with differences at (5,0) and (3,1) the count is 2 and
        // the first is "5,0".
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (expected.at(x, y) != match.shown.at(x, y) && match.differing++ == 0)
                    match.first = std::to_string(x) + "," + std::to_string(y);
    }
    return match;
}
