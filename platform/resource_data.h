// resource_data.h: the table of resources compiled into the program. The
// resource compiler (tools/rc) writes it from the resource script at build
// time; the loaders of platform/resources.h read it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct ResourceEntry {
    std::uint16_t type; // a ResourceType
    std::uint16_t id;
    const unsigned char* data; // encoded as platform/resource_format.h says
    std::size_t size;
};

extern const ResourceEntry kCompiledResources[];
extern const std::size_t kCompiledResourceCount;

} // namespace platform
