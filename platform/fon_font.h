// fon_font.h: a raster font read from a font file, made ready to draw. Bytes
// index its glyphs directly; bytes outside its range draw its default glyph.
#pragma once

#include <memory>

#include "platform/fon_reader.h"
#include "platform/realized_font.h"

namespace platform {

std::unique_ptr<RealizedFont> MakeRasterFont(std::shared_ptr<const FntFont> font, const LOGFONT& description);

} // namespace platform
