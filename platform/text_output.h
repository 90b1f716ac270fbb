// text_output.h: the text layer's own view of a device context: the font it
// has selected, made ready, and the measuring and painting of byte runs in
// it. The Windows-named entry points (gdi_text.h) sit on these.
#pragma once

#include <memory>
#include <string_view>

#include "platform/device_context.h"
#include "platform/realized_font.h"

namespace platform {

// The selected font of a context, made ready; never null (a stock font or an
// unknown handle draws in the system font).
std::shared_ptr<RealizedFont> SelectedFont(DeviceContext& dc);

// The advance of a run: the sum of its bytes' advances, or of `dx` when given.
long RunWidth(RealizedFont& font, std::string_view text, const INT* dx = nullptr);

// Paints a run with its cell's top-left corner at (left, top) in logical
// units: the glyphs in the text colour, the underline and strike-out the font
// asks for, and the cell's background when `opaque_background` is set. With
// `clip` (logical units) nothing outside it is touched.
void PaintRun(DeviceContext& dc, RealizedFont& font, int left, int top, std::string_view text, const INT* dx,
              bool opaque_background, const RECT* clip);
// The same with the cell's top-left corner given in device units, and `dx`
// (when given) in device units too.
void PaintRunAt(DeviceContext& dc, RealizedFont& font, POINT origin, std::string_view text, const INT* dx,
                bool opaque_background, const RECT* clip);

// A horizontal bar in the text colour (a mnemonic's underline), logical units.
void PaintTextBar(DeviceContext& dc, const RECT& bar, const RECT* clip);

} // namespace platform
