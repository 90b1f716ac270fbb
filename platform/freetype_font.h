// freetype_font.h: outline faces drawn through FreeType at a pixel size, with
// fixed settings so that the same text gives the same pixels wherever the
// same font files are installed: the TrueType interpreter version is pinned,
// glyphs are hinted for monochrome output and rendered aliased, one bit a
// pixel; advances are whole pixels and no kerning is applied.
#pragma once

#include <memory>

#include "platform/font_face_map.h"
#include "platform/realized_font.h"

namespace platform {

// Makes the font a description asks for from a face file. Null when FreeType
// cannot open the file.
std::unique_ptr<RealizedFont> MakeOutlineFont(const LOGFONT& description, const MappedFace& face,
                                              const FaceFile& file);

// The size in pixels at which outline fonts are made when a description gives
// no height (lfHeight 0): the cell height of the system's default font.
inline constexpr int kDefaultCellHeight = 16;
// Outline fonts are made at most this many pixels to the em.
inline constexpr int kMaxPixelsPerEm = 1000;

} // namespace platform
