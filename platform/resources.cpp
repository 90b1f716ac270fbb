// resources.cpp: finding resources by kind and number, in the compiled-in
// table or in a set a test installed, and decoding them.
#include "platform/resources.h"

#include "platform/resource_data.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {
// Holds the one piece of state the lookups share: a pointer to the installed set, null while the
// compiled-in table is in use. It returns a reference so the scoped override can swap the pointer
// in place.
const std::vector<CompiledResource>*& override_set()
{
    static const std::vector<CompiledResource>* set = nullptr;
    return set;
}
} // namespace

// The span views the stored bytes without copying, so one taken from an installed set must not
// outlive that set. If a kind and id occur twice, the first entry wins.
std::optional<std::span<const BYTE>> FindResourceData(ResourceType type, int id)
{
    // An installed set, even an empty one, hides the compiled table completely; an id it lacks is
    // not looked up there.
    if (const auto* set = override_set()) {
        for (const CompiledResource& r : *set)
            if (r.type == type && r.id == id)
                return std::span<const BYTE>(r.data);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kCompiledResourceCount; ++i) {
        const ResourceEntry& e = kCompiledResources[i];
        if (e.type == static_cast<std::uint16_t>(type) && e.id == id)
            return std::span<const BYTE>(e.data, e.size);
    }
    return std::nullopt;
}

std::vector<int> ResourceIds(ResourceType type)
{
    std::vector<int> ids;
    if (const auto* set = override_set()) {
        for (const CompiledResource& r : *set)
            if (r.type == type)
                ids.push_back(r.id);
    } else {
        for (std::size_t i = 0; i < kCompiledResourceCount; ++i)
            if (kCompiledResources[i].type == static_cast<std::uint16_t>(type))
                ids.push_back(kCompiledResources[i].id);
    }
    // Neither source is assumed to be in id order. Duplicate ids stay in the list.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::string> LoadStringResource(int id)
{
    auto bytes = FindResourceData(ResourceType::String, id);
    if (!bytes)
        return std::nullopt;
    // A string of no bytes still counts as found, so it gives an empty string rather than nothing.
    return bytes->empty() ? std::string()
                          : std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

std::optional<MenuTemplate> LoadMenuTemplate(int id)
{
    auto bytes = FindResourceData(ResourceType::Menu, id);
    return bytes ? DecodeMenu(*bytes) : std::nullopt;
}

std::optional<std::vector<AcceleratorEntry>> LoadAcceleratorTemplate(int id)
{
    auto bytes = FindResourceData(ResourceType::Accelerator, id);
    return bytes ? DecodeAccelerators(*bytes) : std::nullopt;
}

std::optional<DialogTemplate> LoadDialogTemplate(int id)
{
    auto bytes = FindResourceData(ResourceType::Dialog, id);
    return bytes ? DecodeDialog(*bytes) : std::nullopt;
}

std::optional<ImageResource> LoadImageResource(ResourceType type, int id)
{
    // Other kinds stop here, so their bytes never reach the image decoder.
    if (type != ResourceType::Bitmap && type != ResourceType::Icon && type != ResourceType::Cursor)
        return std::nullopt;
    auto bytes = FindResourceData(type, id);
    return bytes ? DecodeImage(*bytes) : std::nullopt;
}

ScopedResourceOverride::ScopedResourceOverride(std::vector<CompiledResource> resources)
    : resources_(std::move(resources)), previous_(override_set())
{
    override_set() = &resources_;
}

// Nested overrides must end in reverse order: with B made inside A, B puts A's set back, then A
// restores what preceded it.
ScopedResourceOverride::~ScopedResourceOverride() { override_set() = previous_; }

} // namespace platform

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size)
{
    // A size of 0 would wrap around in the unsigned subtraction below.
    if (!buffer || size <= 0)
        return 0;
    // Terminating first leaves an empty string on each later failure.
    buffer[0] = '\0';
    if (id > 0xFFFF)
        return 0;
    auto bytes = platform::FindResourceData(platform::ResourceType::String, static_cast<int>(id));
    if (!bytes)
        return 0;
    // With size 4, a 5-byte string gives 3 bytes, a zero at index 3 and a result of 3.
    const std::size_t length = std::min(bytes->size(), static_cast<std::size_t>(size) - 1);
    if (length > 0)
        std::memcpy(buffer, bytes->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}
