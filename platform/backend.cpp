// backend.cpp: choosing and holding the one backend of the process.
#include "platform/backend.h"

#include "platform/headless.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
std::unique_ptr<Backend>& installed()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

bool horizontal_wheel = true;

std::function<std::unique_ptr<Backend>()>& display_factory()
{
    static std::function<std::unique_ptr<Backend>()> factory;
    return factory;
}
} // namespace

bool HeadlessRequested()
{
    const char* value = std::getenv("VORLAN_HEADLESS");
    return value && std::strcmp(value, "1") == 0;
}

Backend& CurrentBackend()
{
    auto& backend = installed();
    if (!backend) {
        // The real display unless headless was asked for, when the program
        // registered its maker: only a program that does links the display
        // code and its libraries (SDL, X11, sound), which a headless tool
        // would otherwise load at every start.
        if (!HeadlessRequested() && display_factory())
            backend = display_factory()();
        if (!backend)
            backend = std::make_unique<HeadlessBackend>();
    }
    return *backend;
}

Backend& InstallBackend(std::unique_ptr<Backend> backend)
{
    installed() = std::move(backend);
    return CurrentBackend();
}

void SetHorizontalWheelMessages(bool enabled) { horizontal_wheel = enabled; }
bool HorizontalWheelMessages() { return horizontal_wheel; }

void SetDisplayBackendFactory(std::function<std::unique_ptr<Backend>()> factory)
{
    display_factory() = std::move(factory);
}

} // namespace platform
