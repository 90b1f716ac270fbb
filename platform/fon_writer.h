// fon_writer.h: writes raster fonts as a Windows bitmap-font file (.FON),
// the layout fon_reader.h reads: a DOS stub, an NE header, a resource table
// with the font directory and one FNT resource (2.0 or 3.0) per font.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fon_reader.h"

// The FNT resource of one font, in the version the font names. The glyphs
// must match the character range and the pixel height.
std::vector<std::uint8_t> WriteFntResource(const FntFont& font);

// A whole FON file holding the fonts, with `module_name` as its module name.
std::vector<std::uint8_t> WriteFonImage(const std::vector<FntFont>& fonts, std::string_view module_name);
