// font_face_map.h: which free face stands in for a font description. The
// Windows faces the program names map to metric-compatible Liberation faces;
// "Symbol" and "Wingdings" map to DejaVu Sans read through our own byte
// tables; a face fontconfig knows by that name is used as it is; anything
// else takes the Liberation face of the description's pitch and family.
// Files are found through fontconfig.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/gdi_text.h"
#include "platform/symbol_charsets.h"

namespace platform {

// How the bytes of a text reach the face's characters.
enum class ByteMapping { Cp1252, Symbol, Wingdings };

// One size of a Windows raster face: its cell height, ascent and internal
// leading in pixels (the character height is the cell less the leading).
struct RasterSize {
    int cell;
    int ascent;
    int internal_leading;
};

struct MappedFace {
    std::string family; // the free family to look for
    ByteMapping mapping = ByteMapping::Cp1252;
    BYTE family_bits = FF_SWISS; // FF_ROMAN, FF_SWISS, FF_MODERN or FF_DECORATIVE, for tmPitchAndFamily
    // For a Windows raster face, its sizes: a request takes the one Windows
    // would choose, and the free face is drawn at that size with the raster
    // face's metrics, so that layouts measured by them come out as on Windows.
    std::span<const RasterSize> raster_sizes;
};

// The size of a raster face that a height asks for, as Windows chooses it:
// the largest whose cell height (lfHeight > 0) or character height
// (lfHeight < 0) is not above the one asked for, else the smallest; the
// smallest for 0.
RasterSize ChooseRasterSize(std::span<const RasterSize> sizes, long height);

MappedFace MapFaceName(const LOGFONT& description);

// A face file as fontconfig found it for a family, weight and slant.
struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;    // the family of the file found
    bool embolden = false; // bold was asked and the file is not bold
    bool oblique = false;  // italic was asked and the file is upright
};

// Looks a family up through fontconfig (answers are remembered). Empty when
// fontconfig has no font at all.
std::optional<FaceFile> FindFaceFile(const std::string& family, int weight, bool italic);

// Whether fontconfig knows a family by exactly this name (ignoring case).
bool HasFontFamily(const std::string& family);

} // namespace platform
