// gdi_text.cpp: fonts as drawing objects, and the text entry points: output
// with alignment and the current position, measuring, metrics and widths.
// Each entry point resolves its handles and works through text_output.h.
#include "platform/gdi_text.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/device_context.h"
#include "platform/font_cache.h"
#include "platform/gdi.h"
#include "platform/private_fonts.h"
#include "platform/text_output.h"

using namespace platform;

namespace {

// A font made by the program: its description, and the font made ready from
// it on first use (made again when private fonts came or went meanwhile).
struct TextFont final : GdiFont {
    explicit TextFont(const LOGFONT& d) : description(d) {}
    LOGFONT description;
    // Null until SelectedFont first needs the font in MM_TEXT mode.
    std::shared_ptr<RealizedFont> realized;
    // The PrivateFontGeneration value at which realized was made; it means nothing while realized
    // is null.
    unsigned generation = 0;
};

LOGFONT make_description(LONG height, LONG weight, BYTE pitch_and_family, const char* face)
{
    // Zeroed first, so the copy below, which stops one short of the array's size, always leaves a
    // terminated name.
    LOGFONT d{};
    d.lfHeight = height;
    d.lfWeight = weight;
    d.lfPitchAndFamily = pitch_and_family;
    std::strncpy(d.lfFaceName, face, LF_FACESIZE - 1);
    return d;
}

// What the stock fonts stand for.
LOGFONT stock_description(int id)
{
    // The default case serves SYSTEM_FONT and DEVICE_DEFAULT_FONT, and also an id of -1 from a
    // GdiFont that was never given one. A positive height is a cell height, a negative one a
    // character height.
    switch (id) {
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            return make_description(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New");
        case ANSI_VAR_FONT:
        case DEFAULT_GUI_FONT:
            return make_description(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        default: return make_description(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    }
}

// add_rect walks from top to bottom and would paint nothing for a rectangle turned over by the
// mapping, so converted rectangles pass through here first.
RECT normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// The clip's right and bottom edges are exclusive. A run from 10 to 50 under a clip from 20 to 40
// is added as 20 to 40.
void add_clipped(SpanList& out, int y, int x0, int x1, const RECT* clip)
{
    if (clip) {
        if (y < clip->top || y >= clip->bottom)
            return;
        x0 = std::max<int>(x0, clip->left);
        x1 = std::min<int>(x1, clip->right);
    }
    out.add(y, x0, x1);
}

// Fills a device rectangle, cut by an optional device clip rectangle.
void add_rect(SpanList& out, const RECT& r, const RECT* clip)
{
    for (int y = r.top; y < r.bottom; ++y)
        add_clipped(out, y, r.left, r.right, clip);
}

} // namespace

// Gives the font to measure and draw with, sized for the device. The caller shares ownership, so
// its font stays valid even if the copy kept in the TextFont is replaced meanwhile.
std::shared_ptr<RealizedFont> platform::SelectedFont(DeviceContext& dc)
{
    GdiFont* f = gdi_font(dc.state().font);
    // Null for a stock font and also when no font resolves; the latter falls back to the
    // SYSTEM_FONT description.
    auto* t = dynamic_cast<TextFont*>(f);
    // The size depends on this context's mapping, so the result is not stored in the TextFont,
    // which may be used by contexts with other mappings.
    if (dc.state().map_mode != MM_TEXT) {
        // Heights and widths are logical units: the font is made at the size
        // they come to on the device.
        LOGFONT d = t ? t->description : stock_description(f ? f->stock_id : SYSTEM_FONT);
        const LONG height = dc.height_to_device(std::abs(d.lfHeight));
        // The sign is kept because it selects character or cell height. At least one pixel is
        // asked for, since 0 would mean the default height: -12 that scales to 0 becomes -1.
        d.lfHeight = d.lfHeight < 0   ? -std::max<LONG>(height, 1)
                     : d.lfHeight > 0 ? std::max<LONG>(height, 1)
                                      : 0;
        // A width of 0 lets the font choose its own width, so it must stay 0 and a real width must
        // not shrink to it.
        d.lfWidth = d.lfWidth ? std::max(1, dc.width_to_device(d.lfWidth)) : 0;
        return RealizeFont(d);
    }
    if (t) {
        // A changed generation means a private font was added or removed, so the same description
        // may now match another face.
        if (!t->realized || t->generation != PrivateFontGeneration()) {
            t->realized = RealizeFont(t->description);
            t->generation = PrivateFontGeneration();
        }
        return t->realized;
    }
    return RealizeFont(stock_description(f ? f->stock_id : SYSTEM_FONT));
}

// Sums the advances in device units. When dx is given it replaces the font's own advances and must
// hold one entry for each byte: "AB" with 7 and 9 is 16 wide.
long platform::RunWidth(RealizedFont& font, std::string_view text, const INT* dx)
{
    long width = 0;
    // The cast keeps bytes from 0x80 up positive; where char is signed, 0xE9 would otherwise
    // arrive as -23.
    for (std::size_t i = 0; i < text.size(); ++i)
        width += dx ? dx[i] : font.advance(static_cast<unsigned char>(text[i]));
    return width;
}

// left, top and clip are logical, but dx is already in device units, as RunWidth and PaintRunAt
// expect.
void platform::PaintRun(DeviceContext& dc, RealizedFont& font, int left, int top, std::string_view text,
                        const INT* dx, bool opaque_background, const RECT* clip)
{
    PaintRunAt(dc, font, dc.to_device(POINT{left, top}), text, dx, opaque_background, clip);
}

// origin is the top left of the text cell in device units, while clip is still logical and is
// converted here.
void platform::PaintRunAt(DeviceContext& dc, RealizedFont& font, POINT origin, std::string_view text,
                          const INT* dx, bool opaque_background, const RECT* clip)
{
    const TEXTMETRIC& tm = font.metrics();
    RECT device_clip{};
    if (clip)
        device_clip = normalised(dc.to_device(*clip));
    const RECT* c = clip ? &device_clip : nullptr;
    const long width = RunWidth(font, text, dx);

    // Painted before the ink, which would otherwise be covered. The band is as wide as the sum of
    // the advances and as high as the font's cell.
    if (opaque_background && width > 0) {
        SpanList back;
        add_rect(back, RECT{origin.x, origin.y, static_cast<LONG>(origin.x + width), origin.y + tm.tmHeight},
                 c);
        dc.paint_solid(back, dc.state().bk_colour);
    }
    SpanList ink;
    // Glyph rows count from the baseline. With origin.y 100 and an ascent of 13 the baseline is
    // 113, and a glyph row at -13 lands on 100.
    const int baseline = origin.y + tm.tmAscent;
    long pen = origin.x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        const GlyphImage& g = font.glyph(byte);
        for (const RowSpan& r : g.runs)
            add_clipped(ink, baseline + r.y, static_cast<int>(pen + r.x0), static_cast<int>(pen + r.x1), c);
        // Must step just as RunWidth does, or the background and the bars below would end at a
        // different place from the text.
        pen += dx ? dx[i] : g.advance;
    }
    const DecorationMetrics& deco = font.decorations();
    const LONG right = static_cast<LONG>(origin.x + width);
    // The bar covers the full advance width, so spaces are underlined too. It lies below the
    // baseline: baseline 113, offset 2 and thickness 1 fill row 115.
    if (tm.tmUnderlined && width > 0)
        add_rect(ink,
                 RECT{origin.x, baseline + deco.underline_offset, right,
                      baseline + deco.underline_offset + deco.underline_thickness},
                 c);
    // Here the offset is measured upwards: baseline 113, offset 4 and thickness 1 fill row 109.
    if (tm.tmStruckOut && width > 0)
        add_rect(ink,
                 RECT{origin.x, baseline - deco.strikeout_offset, right,
                      baseline - deco.strikeout_offset + deco.strikeout_thickness},
                 c);
    dc.paint_solid(ink, dc.state().text_colour);
}

// Draws a bar given in logical units in the text colour, through the same conversion and clipping
// as a run of text.
void platform::PaintTextBar(DeviceContext& dc, const RECT& bar, const RECT* clip)
{
    RECT device_clip{};
    if (clip)
        device_clip = normalised(dc.to_device(*clip));
    SpanList spans;
    add_rect(spans, normalised(dc.to_device(bar)), clip ? &device_clip : nullptr);
    dc.paint_solid(spans, dc.state().text_colour);
}

// Only the description is stored. Matching it to a real font waits for SelectedFont, so an unknown
// face name is not reported here.
HFONT CreateFontIndirect(const LOGFONT* description)
{
    if (!description)
        return nullptr;
    return static_cast<HFONT>(GdiObjectTable::add(std::make_unique<TextFont>(*description)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision,
                 DWORD quality, DWORD pitch_and_family, LPCSTR face)
{
    LOGFONT d{};
    d.lfHeight = height;
    d.lfWidth = width;
    d.lfEscapement = escapement;
    d.lfOrientation = orientation;
    d.lfWeight = weight;
    d.lfItalic = static_cast<BYTE>(italic);
    d.lfUnderline = static_cast<BYTE>(underline);
    d.lfStrikeOut = static_cast<BYTE>(strike_out);
    d.lfCharSet = static_cast<BYTE>(charset);
    d.lfOutPrecision = static_cast<BYTE>(out_precision);
    d.lfClipPrecision = static_cast<BYTE>(clip_precision);
    d.lfQuality = static_cast<BYTE>(quality);
    d.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
    if (face)
        std::strncpy(d.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&d);
}

// Gives back the description the font was asked for, not the face or size found for it; a stock
// font's is made up from its id.
BOOL GetFontDescription(HFONT font, LOGFONT* out)
{
    GdiFont* f = gdi_font(font);
    if (!f || !out)
        return FALSE;
    if (auto* t = dynamic_cast<TextFont*>(f))
        *out = t->description;
    else
        *out = stock_description(f->stock_id);
    return TRUE;
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !out)
        return FALSE;
    *out = SelectedFont(*dc)->metrics();
    if (dc->state().map_mode != MM_TEXT) {
        // Reported in logical units.
        for (LONG* v : {&out->tmHeight, &out->tmAscent, &out->tmDescent, &out->tmInternalLeading,
                        &out->tmExternalLeading})
            *v = dc->height_to_logical(*v);
        // Widths use the horizontal scale, which can differ from the vertical one used for the
        // heights above.
        for (LONG* v : {&out->tmAveCharWidth, &out->tmMaxCharWidth, &out->tmOverhang})
            *v = dc->width_to_logical(*v);
    }
    return TRUE;
}

// With a null out it returns the buffer size needed, terminator included; otherwise the number of
// characters copied, without it. For "System" that is 7, and a buffer of 4 receives "Sys" and
// returns 3.
int GetTextFace(HDC h, int size, LPSTR out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc)
        return 0;
    const std::string face = SelectedFont(*dc)->face();
    if (!out)
        return static_cast<int>(face.size()) + 1;
    if (size <= 0)
        return 0;
    // size is at least 1 here, so the subtraction cannot wrap, and one byte is left for the
    // terminator.
    const std::size_t n = std::min<std::size_t>(face.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(out, face.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || (!text && length > 0))
        return FALSE;
    std::shared_ptr<RealizedFont> font = SelectedFont(*dc);
    const TEXTMETRIC& tm = font->metrics();
    const std::string_view run(text ? text : "", length);
    DcState& s = dc->state();
    const UINT align = s.text_align;
    // With TA_UPDATECP the text starts at the current position and x and y are ignored.
    const POINT ref = (align & TA_UPDATECP) ? s.position : POINT{x, y};
    // The advances given are logical units; the run is laid out on the device.
    std::vector<INT> device_dx;
    if (dx) {
        device_dx.resize(length);
        for (UINT i = 0; i < length; ++i)
            device_dx[i] = dc->state().map_mode == MM_TEXT ? dx[i] : dc->width_to_device(dx[i]);
    }
    const INT* advances = dx ? device_dx.data() : nullptr;
    const long width = RunWidth(*font, run, advances);

    const POINT ref_device = dc->to_device(ref);
    long left = ref_device.x;
    // TA_CENTER contains the bit of TA_RIGHT, so the whole mask is compared and not a single bit.
    // With the reference at 100 and a width of 41, centred text starts at 80 and right-aligned
    // text at 59.
    if ((align & TA_CENTER) == TA_CENTER)
        left = ref_device.x - width / 2;
    else if ((align & TA_CENTER) == TA_RIGHT)
        left = ref_device.x - width;
    long top = ref_device.y;
    // TA_BASELINE likewise contains the bit of TA_BOTTOM. Without either, the reference point is
    // the top of the cell.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = ref_device.y - tm.tmAscent;
    else if ((align & TA_BASELINE) == TA_BOTTOM)
        top = ref_device.y - tm.tmHeight;

    const RECT* clip = rect && (options & ETO_CLIPPED) ? rect : nullptr;
    // Filled in full before the text is drawn over it, whatever the background mode, which governs
    // only the band behind the run itself.
    if (rect && (options & ETO_OPAQUE)) {
        RECT device = normalised(dc->to_device(*rect));
        SpanList back;
        add_rect(back, device, nullptr);
        dc->paint_solid(back, s.bk_colour);
    }
    PaintRunAt(*dc, *font, POINT{static_cast<LONG>(left), static_cast<LONG>(top)}, run, advances,
               s.bk_mode == OPAQUE, clip);

    // The position moves by the run's width, away from the side it was aligned to: from 100 with
    // width 41 to 141 for left and 59 for right. Centred text leaves it alone, and y does not
    // change.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_LEFT)
            s.position.x = dc->to_logical(POINT{static_cast<LONG>(ref_device.x + width), ref_device.y}).x;
        else if ((align & TA_CENTER) == TA_RIGHT)
            s.position.x = dc->to_logical(POINT{static_cast<LONG>(ref_device.x - width), ref_device.y}).x;
    }
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length)
{
    // Must come before the cast, which would turn -1 into 4294967295.
    if (length < 0)
        return FALSE;
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

BOOL GetTextExtentPoint32(HDC h, LPCSTR text, int length, LPSIZE out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !out || length < 0 || (!text && length > 0))
        return FALSE;
    std::shared_ptr<RealizedFont> font = SelectedFont(*dc);
    out->cx = static_cast<LONG>(
        RunWidth(*font, std::string_view(text ? text : "", static_cast<std::size_t>(length))));
    // The height comes from the font alone, so an empty text has width 0 but a full line's height.
    out->cy = font->metrics().tmHeight;
    if (dc->state().map_mode != MM_TEXT) {
        out->cx = dc->width_to_logical(out->cx);
        out->cy = dc->height_to_logical(out->cy);
    }
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, LPSIZE out)
{
    return GetTextExtentPoint32(dc, text, length, out);
}

// Both ends of the range are included, so out must have room for last - first + 1 values: 26 for
// 'A' to 'Z'.
BOOL GetCharWidth32(HDC h, UINT first, UINT last, INT* out)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !out || first > last || last > 0xFF)
        return FALSE;
    std::shared_ptr<RealizedFont> font = SelectedFont(*dc);
    const bool scaled = dc->state().map_mode != MM_TEXT;
    for (UINT c = first; c <= last; ++c) {
        const int advance = font->advance(static_cast<unsigned char>(c));
        out[c - first] = scaled ? dc->width_to_logical(advance) : advance;
    }
    return TRUE;
}

BOOL GetCharWidth(HDC dc, UINT first, UINT last, INT* out) { return GetCharWidth32(dc, first, last, out); }

// Only private fonts are handled: without FR_PRIVATE nothing is loaded and 0 is returned.
int AddFontResourceEx(LPCSTR path, DWORD flags, void*)
{
    if (!path || !(flags & FR_PRIVATE))
        return 0;
    return AddPrivateFontFile(path);
}

BOOL RemoveFontResourceEx(LPCSTR path, DWORD flags, void*)
{
    if (!path || !(flags & FR_PRIVATE))
        return FALSE;
    return RemovePrivateFontFile(path) ? TRUE : FALSE;
}

SIZE platform::DialogBaseUnits(HFONT font)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // A temporary memory context, so no window's state is touched. With a null font the measuring
    // uses whatever font the new context starts with.
    HDC dc = CreateCompatibleDC(nullptr);
    if (font)
        SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32(dc, kLetters, 52, &extent);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    // The average width of the 52 letters, rounded to the nearest pixel: dividing by 26 gives
    // twice the average, then adding 1 and halving rounds it. An extent of 390 gives 15, then 16 /
    // 2 = 8; an extent of 364 gives 14, then 15 / 2 = 7.
    return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}
