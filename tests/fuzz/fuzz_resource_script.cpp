// Fuzz target: the resource script compiler. The input is a script; after a
// zero byte, the rest is the image file served for every file the script
// names (without one, a small valid PNG is served), so that bitmaps, icons
// and cursors compile too. Every resource compiled must decode through the
// loaders' decoders and encode back to the same bytes, and every image must
// carry the file served.
#include "fuzz_support.h"

#include "platform/pixel_buffer.h"
#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "platform/resources.h"

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

const std::vector<BYTE>& valid_png()
{
    static const std::vector<BYTE> png = [] {
        PixelBuffer pixels(5, 3, PixelFormat::Rgb32, 0x00336699);
        std::string path = fuzz::WorkFolder() + "/served.png";
        FUZZ_CHECK(write_png(pixels, path));
        std::vector<BYTE> bytes = fuzz::ReadFile(path);
        FUZZ_CHECK(DecodePng(bytes).has_value());
        return bytes;
    }();
    return png;
}

void check_resource(const CompiledResource& resource, std::span<const BYTE> served)
{
    std::span<const BYTE> data(resource.data);
    switch (resource.type) {
        case ResourceType::String: break;
        case ResourceType::Menu: {
            auto menu = DecodeMenu(data);
            FUZZ_CHECK(menu.has_value());
            FUZZ_CHECK(EncodeMenu(*menu) == resource.data);
            break;
        }
        case ResourceType::Accelerator: {
            auto table = DecodeAccelerators(data);
            FUZZ_CHECK(table.has_value());
            FUZZ_CHECK(EncodeAccelerators(*table) == resource.data);
            break;
        }
        case ResourceType::Dialog: {
            auto dialog = DecodeDialog(data);
            FUZZ_CHECK(dialog.has_value());
            FUZZ_CHECK(EncodeDialog(*dialog) == resource.data);
            break;
        }
        case ResourceType::Bitmap:
        case ResourceType::Icon:
        case ResourceType::Cursor: {
            auto image = DecodeImage(data);
            FUZZ_CHECK(image.has_value());
            FUZZ_CHECK(std::equal(image->file.begin(), image->file.end(), served.begin(), served.end()));
            auto decoded = DecodePng(image->file);
            if (decoded)
                FUZZ_CHECK(decoded->argb.size() == static_cast<std::size_t>(decoded->width) *
                                                       static_cast<std::size_t>(decoded->height));
            break;
        }
        default: fuzz::Fail(__FILE__, __LINE__, "a resource of an unknown type");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    std::string_view script = input.part('\0');
    std::vector<BYTE> served;
    if (input.empty()) {
        served = valid_png();
    } else {
        std::string_view image = input.rest();
        served.assign(image.begin(), image.end());
    }
    ResourceScriptResult result = CompileResourceScript(
        script, "fuzz.rc", [&served](const std::string&) { return std::optional(served); });
    for (const std::string& error : result.errors)
        FUZZ_CHECK(error.rfind("fuzz.rc:", 0) == 0);
    for (const CompiledResource& resource : result.resources)
        check_resource(resource, served);

    // The loaders read the compiled set as they read the program's own.
    ScopedResourceOverride loaded(result.resources);
    for (const CompiledResource& resource : result.resources) {
        if (resource.type == ResourceType::String) {
            char text[64];
            int length = LoadString(nullptr, static_cast<UINT>(resource.id), text, sizeof text);
            FUZZ_CHECK(length >= 0 && length < static_cast<int>(sizeof text));
        }
        FUZZ_CHECK(FindResourceData(resource.type, resource.id).has_value());
    }
    return 0;
}
