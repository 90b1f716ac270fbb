// xvfb_display.cpp: starting, reading and stopping the private Xvfb server.
#include "support/xvfb_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A display number nobody uses: no lock file and no socket.
int free_display_number()
{
    for (int n = 97; n < 160; ++n)
        if (!exists("/tmp/.X" + std::to_string(n) + "-lock") &&
            !exists("/tmp/.X11-unix/X" + std::to_string(n)))
            return n;
    return -1;
}

const char* xvfb_path()
{
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(p, X_OK) == 0)
            return p;
    return nullptr;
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
    // Several test programs may start servers at once: a number taken by
    // another between our look and its start makes Xvfb exit, so a few are tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int number = free_display_number() + attempt;
        if (number < 0)
            break;
        const std::string display = ":" + std::to_string(number);
        const pid_t pid = fork();
        if (pid < 0) {
            *error = "fork failed";
            return false;
        }
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execl(program, program, display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        pid_ = pid;
        for (int wait = 0; wait < 100; ++wait) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid_ = -1;
                break;
            }
            if (Display* d = XOpenDisplay(display.c_str())) {
                XCloseDisplay(d);
                name_ = display;
                const char* old = std::getenv("DISPLAY");
                had_display_ = old != nullptr;
                old_display_ = old ? old : "";
                setenv("DISPLAY", display.c_str(), 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    *error = "Xvfb did not start";
    return false;
}

void XvfbDisplay::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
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
