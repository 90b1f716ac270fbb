// font_cache.h: fonts made from descriptions, remembered by description, so
// that making the same font again costs a look-up. A private raster font of
// the face wins; otherwise the free face that stands in for it is used.
#pragma once

#include <memory>

#include "platform/realized_font.h"

namespace platform {

// Never null: when no face file can be found at all the font draws nothing
// and measures every byte as half its height wide.
std::shared_ptr<RealizedFont> RealizeFont(const LOGFONT& description);

// Fonts made so far and still remembered; for tests.
int FontCacheSize();
// Forgets every font made (a fresh start in tests).
void ClearFontCache();

} // namespace platform
