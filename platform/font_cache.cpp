// font_cache.cpp: the description-keyed cache. The cache is emptied when
// private fonts come or go, since a face name may then find another font;
// fonts in use keep living through their shared owners.
#include "platform/font_cache.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/fon_font.h"
#include "platform/font_face_map.h"
#include "platform/freetype_font.h"
#include "platform/private_fonts.h"

namespace platform {

namespace {

constexpr std::size_t kMaxCachedFonts = 512;

// Stands in when the system has no font files: nothing to draw, sizes kept.
class BlankFont final : public RealizedFont {
public:
    explicit BlankFont(const LOGFONT& d)
    {
        const long h = d.lfHeight == 0 ? kDefaultCellHeight : std::labs(d.lfHeight);
        metrics_.tmHeight = h;
        metrics_.tmAscent = h - h / 5;
        metrics_.tmDescent = h / 5;
        metrics_.tmAveCharWidth = std::max<long>(1, h / 2);
        metrics_.tmMaxCharWidth = std::max<long>(1, h);
        metrics_.tmWeight = d.lfWeight ? d.lfWeight : FW_NORMAL;
        metrics_.tmLastChar = 0xFF;
        metrics_.tmBreakChar = 0x20;
        face_ = "";
    }

protected:
    GlyphImage render(unsigned char) override
    {
        GlyphImage g;
        g.advance = static_cast<int>(metrics_.tmAveCharWidth);
        return g;
    }
};

std::string face_of(const LOGFONT& d)
{
    std::size_t n = 0;
    while (n < LF_FACESIZE && d.lfFaceName[n])
        ++n;
    return std::string(d.lfFaceName, n);
}

// The description's fields with the face folded to lower case, as one key.
std::string key_of(const LOGFONT& d)
{
    LOGFONT k = d;
    std::memset(k.lfFaceName, 0, sizeof k.lfFaceName);
    const std::string face = face_of(d);
    for (std::size_t i = 0; i < face.size(); ++i)
        k.lfFaceName[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(face[i])));
    return std::string(reinterpret_cast<const char*>(&k), sizeof k);
}

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<RealizedFont>> fonts;
    unsigned generation = 0;
};

Cache& cache()
{
    static Cache c;
    return c;
}

std::shared_ptr<RealizedFont> make_font(const LOGFONT& d)
{
    const std::string face = face_of(d);
    if (!face.empty())
        if (auto raster = FindPrivateFont(face, d.lfHeight))
            return MakeRasterFont(std::move(raster), d);
    const MappedFace mapped = MapFaceName(d);
    if (auto file = FindFaceFile(mapped.family, d.lfWeight, d.lfItalic != 0))
        if (auto outline = MakeOutlineFont(d, mapped, *file))
            return outline;
    return std::make_shared<BlankFont>(d);
}

} // namespace

std::shared_ptr<RealizedFont> RealizeFont(const LOGFONT& d)
{
    Cache& c = cache();
    if (c.generation != PrivateFontGeneration() || c.fonts.size() >= kMaxCachedFonts) {
        c.fonts.clear();
        c.generation = PrivateFontGeneration();
    }
    const std::string key = key_of(d);
    if (auto it = c.fonts.find(key); it != c.fonts.end())
        return it->second;
    std::shared_ptr<RealizedFont> font = make_font(d);
    c.fonts.emplace(key, font);
    return font;
}

int FontCacheSize() { return static_cast<int>(cache().fonts.size()); }

void ClearFontCache() { cache().fonts.clear(); }

} // namespace platform
