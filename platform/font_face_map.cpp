// font_face_map.cpp: the table of Windows face names and the fontconfig
// look-ups behind it.
#include "platform/font_face_map.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>

namespace platform {

namespace {

// Turns a font description into a free family name plus a way of reading bytes, then turns that
// family into a font file through fontconfig. A caller takes the family from MapFaceName and hands
// it to FindFaceFile together with a weight and slant. The alias table is consulted first, and
// fontconfig is asked about a name only when no alias fits. Fontconfig work goes through one
// configuration, loaded on first use and released at exit, and its answers stay in static maps for
// the rest of the process.
struct FaceAlias {
    std::string_view windows_face;
    std::string_view family;
    ByteMapping mapping;
    BYTE family_bits;
    std::span<const RasterSize> raster_sizes = {};
};

// "MS Sans Serif" at 96 dots an inch: 8, 10, 12, 14, 18 and 24 point. The
// dialog font (8 point) has a 13-pixel cell, so dialog units are 13 high.
constexpr RasterSize kSansSerifSizes[] = {
    {13, 11, 2}, {16, 13, 3}, {20, 16, 4}, {24, 19, 5}, {29, 23, 5}, {37, 29, 5},
};

constexpr FaceAlias kAliases[] = {
    {"MS Sans Serif", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS, kSansSerifSizes},
    {"Microsoft Sans Serif", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS},
    {"MS Shell Dlg", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS},
    {"MS Shell Dlg 2", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS},
    {"Arial", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS},
    {"Helvetica", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS},
    {"System", "Liberation Sans", ByteMapping::Cp1252, FF_SWISS},
    {"Arial Narrow", "Liberation Sans Narrow", ByteMapping::Cp1252, FF_SWISS},
    {"Times New Roman", "Liberation Serif", ByteMapping::Cp1252, FF_ROMAN},
    {"Times", "Liberation Serif", ByteMapping::Cp1252, FF_ROMAN},
    {"MS Serif", "Liberation Serif", ByteMapping::Cp1252, FF_ROMAN},
    {"Courier New", "Liberation Mono", ByteMapping::Cp1252, FF_MODERN},
    {"Courier", "Liberation Mono", ByteMapping::Cp1252, FF_MODERN},
    {"Fixedsys", "Liberation Mono", ByteMapping::Cp1252, FF_MODERN},
    {"Terminal", "Liberation Mono", ByteMapping::Cp1252, FF_MODERN},
    {"Symbol", "DejaVu Sans", ByteMapping::Symbol, FF_DECORATIVE},
    {"Wingdings", "DejaVu Sans", ByteMapping::Wingdings, FF_DECORATIVE},
};

FcConfig* g_config = nullptr;

// fontconfig keeps caches of its own; they are handed back at exit so that
// leak checkers see only our own leaks.
void release_fontconfig()
{
    // The configuration goes first because this code owns a reference to it, which FcFini would
    // not give back.
    if (g_config)
        FcConfigDestroy(g_config);
    g_config = nullptr;
    FcFini();
}

FcConfig* config()
{
    if (!g_config) {
        // This call does not make the loaded configuration fontconfig's current one, so the
        // pointer has to be passed to each look-up.
        g_config = FcInitLoadConfigAndFonts();
        std::atexit(release_fontconfig);
    }
    return g_config;
}

std::string face_of(const LOGFONT& d)
{
    // The bound matters because a name that fills the array has no terminating zero.
    const char* name = d.lfFaceName;
    std::size_t n = 0;
    while (n < LF_FACESIZE && name[n])
        ++n; // a name may fill all 32 bytes
    return std::string(name, n);
}

} // namespace

MappedFace MapFaceName(const LOGFONT& d)
{
    // The order decides the result: an aliased name such as "arial" gives Liberation Sans even if
    // a real Arial is installed. An empty name skips the fontconfig question and falls through to
    // pitch and family.
    const std::string face = face_of(d);
    for (const FaceAlias& a : kAliases)
        if (face.size() == a.windows_face.size() &&
            strncasecmp(face.c_str(), a.windows_face.data(), face.size()) == 0)
            return MappedFace{std::string(a.family), a.mapping, a.family_bits, a.raster_sizes};
    if (!face.empty() && HasFontFamily(face))
        return MappedFace{face, ByteMapping::Cp1252, FF_DONTCARE, {}};
    // The high four bits hold the family and the low two the pitch. Fixed pitch is tested first,
    // so a fixed-pitch roman request gets the mono face; script and decorative requests end at the
    // sans face.
    const BYTE family = d.lfPitchAndFamily & 0xF0;
    if ((d.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN)
        return MappedFace{"Liberation Mono", ByteMapping::Cp1252, FF_MODERN, {}};
    if (family == FF_ROMAN)
        return MappedFace{"Liberation Serif", ByteMapping::Cp1252, FF_ROMAN, {}};
    return MappedFace{"Liberation Sans", ByteMapping::Cp1252, FF_SWISS, {}};
}

RasterSize ChooseRasterSize(std::span<const RasterSize> sizes, long height)
{
    // The list must not be empty and must run from small to large, since the last size that fits
    // wins. With the MS Sans Serif sizes, -12 compares character heights 11, 13 and up, and picks
    // the 13-pixel cell; +18 compares cells 13, 16, 20 and picks 16.
    RasterSize chosen = sizes.front();
    if (height == 0)
        return chosen;
    for (const RasterSize& s : sizes) {
        const long measure = height > 0 ? s.cell : s.cell - s.internal_leading;
        if (measure <= std::labs(height))
            chosen = s;
    }
    return chosen;
}

bool HasFontFamily(const std::string& family)
{
    static std::map<std::string, bool> known;
    // Only the cache key is lower-cased, so spellings that differ in case share one answer, and
    // misses are remembered too.
    std::string key = family;
    for (char& c : key)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (auto it = known.find(key); it != known.end())
        return it->second;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The object set limits what is returned for each font to its family; only the count is used.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(config(), pattern, objects)) {
        found = set->nfont > 0;
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    known.emplace(key, found);
    return found;
}

std::optional<FaceFile> FindFaceFile(const std::string& family, int weight, bool italic)
{
    static std::map<std::tuple<std::string, int, bool>, std::optional<FaceFile>> found;
    // The key holds the weight as asked, so 0 and 400 take separate entries although both search
    // for normal weight.
    const auto key = std::make_tuple(family, weight, italic);
    if (auto it = found.find(key); it != found.end())
        return it->second;

    // Windows weights use the OpenType scale, while fontconfig has its own: 400 becomes 80 and 700
    // becomes 200.
    const int fc_weight = FcWeightFromOpenType(weight <= 0 ? FW_NORMAL : weight);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, fc_weight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by the configuration's rules and the defaults.
    FcConfigSubstitute(config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config(), pattern, &result);
    std::optional<FaceFile> file;
    FcChar8* path = nullptr;
    // A match is the nearest font, not necessarily the family asked for, which is why the family
    // found is recorded below.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        FaceFile f;
        f.path = reinterpret_cast<const char*>(path);
        int index = 0, got_weight = FC_WEIGHT_REGULAR, got_slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &got_weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &got_slant);
        f.index = index;
        FcChar8* got_family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &got_family) == FcResultMatch)
            f.family = reinterpret_cast<const char*>(got_family);
        // Synthetic bold is requested only when the weight asked for is at least demibold and the
        // file's is lighter. Asking for 700 and finding a regular file (200 against 80) sets it;
        // asking for 500 does not.
        f.embolden = fc_weight >= FC_WEIGHT_DEMIBOLD && got_weight < FC_WEIGHT_DEMIBOLD;
        f.oblique = italic && got_slant == FC_SLANT_ROMAN;
        file = f;
    }
    // The path and family strings belong to the match, so they had to be copied into the FaceFile
    // before this point.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    found.emplace(key, file);
    return file;
}

} // namespace platform
