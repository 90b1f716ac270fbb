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
        // The real display unless headless was asked for: a registered
        // factory, else SDL (sdl_backend.h).
        if (!HeadlessRequested())
            backend = display_factory() ? display_factory()() : MakeDisplayBackend();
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

void SetDisplayBackendFactory(std::function<std::unique_ptr<Backend>()> factory)
{
    display_factory() = std::move(factory);
}

} // namespace platform
