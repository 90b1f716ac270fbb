// fon_reader.cpp: the FON container (DOS "MZ" header -> "NE" header ->
// resource table -> font resources of type 0x8008) and the FNT raster-font
// layout. FNT 2.0 headers are 118 bytes with 4-byte glyph entries (width,
// 16-bit offset); FNT 3.0 headers are 148 bytes with 6-byte entries (width,
// 32-bit offset). Glyph bitmaps are stored in columns of 8 pixels, each
// column a byte per row, top to bottom, most significant bit leftmost.
#include "platform/fon_reader.h"

#include <cstdio>
#include <cstring>

namespace {

// Decodes raster fonts from raw bytes into FntFont values with one byte per pixel. ReadFonImage
// follows the MZ header to the NE header and its resource table, then hands each font resource to
// ReadFntResource, which can also be called alone. Both read through Bytes, whose accessors do no
// checking, so a size or range check has to come before the reads it covers. Errors travel back as
// a result with a message and no fonts, and one bad font fails the whole image.
constexpr std::size_t kMzHeaderSize = 64;
constexpr std::size_t kNeHeaderSize = 64;
constexpr std::size_t kFnt2HeaderSize = 118;
constexpr std::size_t kFnt3HeaderSize = 148;
constexpr unsigned kFontResourceType = 0x8008;
// With a shift of 16, the largest 16-bit field scales to 0xFFFF0000, which still fits in 32 bits.
constexpr int kMaxAlignShift = 16;

// Little-endian reads from a span whose bounds the caller has checked.
class Bytes {
public:
    // Holds a view, not a copy: the caller's bytes must outlive this object.
    explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
    std::size_t size() const { return b_.size(); }
    bool fits(std::uint64_t offset, std::uint64_t length) const
    {
        // Subtracting after the first test avoids a sum that could wrap. In 12 bytes, offset 10
        // with length 5 fails because 5 exceeds 2; offset 12 with length 0 fits.
        return offset <= b_.size() && length <= b_.size() - offset;
    }
    unsigned u8(std::size_t at) const { return b_[at]; }
    unsigned u16(std::size_t at) const { return b_[at] | (b_[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const
    {
        // The top byte is widened to unsigned before the shift; as an int, a value of 0x80 or more
        // would run into the sign bit.
        return b_[at] | (b_[at + 1] << 8) | (b_[at + 2] << 16) |
               (static_cast<std::uint32_t>(b_[at + 3]) << 24);
    }
    std::span<const std::uint8_t> slice(std::size_t at, std::size_t n) const { return b_.subspan(at, n); }
    const std::uint8_t* data() const { return b_.data(); }

private:
    std::span<const std::uint8_t> b_;
};

// The message must not be empty, because ok() judges success by an empty error.
FonReadResult failure(const char* what)
{
    FonReadResult r;
    r.error = what;
    return r;
}

// Both values are passed as unsigned long, so formats must use %lu or %lx; a format that names
// just one ignores the second. Text beyond 159 characters is cut.
FonReadResult failuref(const char* format, unsigned long a, unsigned long b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return failure(text);
}

} // namespace

FonReadResult ReadFntResource(std::span<const std::uint8_t> bytes)
{
    const Bytes b(bytes);
    // Six bytes cover the version and the declared size, the two fields needed before the full
    // header length is known.
    if (b.size() < 6)
        return failure("font resource is shorter than its header");
    const unsigned version = b.u16(0);
    if (version != 0x200 && version != 0x300)
        return failuref("font resource has unknown version 0x%lx", version);
    const std::size_t header = version == 0x300 ? kFnt3HeaderSize : kFnt2HeaderSize;
    if (b.size() < header)
        return failure("font resource is shorter than its header");
    // The resource may be padded to the container's alignment; dfSize is the font.
    const std::uint32_t declared = b.u32(2);
    // The lower bound makes every fixed header field readable below. A 1000-byte font in a
    // 1008-byte resource passes, and its last 8 bytes are then ignored.
    if (declared < header || declared > b.size())
        return failuref("font resource declares %lu bytes but holds %lu", declared, b.size());
    // From here on checks and reads use this trimmed view, so an offset into the padding is
    // rejected.
    const Bytes f(bytes.first(declared));
    if (f.u16(66) & 1)
        return failure("vector fonts are not supported");

    FntFont font;
    font.version = static_cast<int>(version);
    {
        const char* c = reinterpret_cast<const char*>(f.data() + 6);
        // The field is 60 bytes and may be full with no terminator, so the scan is bounded.
        font.copyright.assign(c, strnlen(c, 60));
    }
    font.points = f.u16(68);
    font.vert_res = f.u16(70);
    font.horiz_res = f.u16(72);
    font.ascent = f.u16(74);
    font.internal_leading = f.u16(76);
    font.external_leading = f.u16(78);
    font.italic = f.u8(80) != 0;
    font.underline = f.u8(81) != 0;
    font.strike_out = f.u8(82) != 0;
    font.weight = f.u16(83);
    font.charset = f.u8(85);
    font.pix_width = f.u16(86);
    font.pix_height = f.u16(88);
    font.pitch_and_family = f.u8(90);
    font.avg_width = f.u16(91);
    font.max_width = f.u16(93);
    font.first_char = f.u8(95);
    font.last_char = f.u8(96);
    font.default_char = f.u8(97);
    font.break_char = f.u8(98);
    const std::uint32_t face_offset = f.u32(105);

    // Together with the glyph width limit, this caps one glyph's ink at 1024 x 512 bytes before
    // anything is allocated.
    if (font.pix_height == 0 || font.pix_height > kFntMaxPixelHeight)
        return failuref("font pixel height %lu is out of range", font.pix_height);
    // Keeps the descent, which is the height less the ascent, from going negative.
    if (font.ascent > font.pix_height)
        return failure("font ascent exceeds its pixel height");
    if (font.internal_leading > font.pix_height)
        return failure("font internal leading exceeds its pixel height");
    // Guarantees at least one glyph; as both ends are single bytes, there are at most 256.
    if (font.last_char < font.first_char)
        return failure("font's last character precedes its first");

    // The face name: a zero-terminated string inside the font.
    if (face_offset < header || face_offset >= declared)
        return failure("font face name lies outside the font");
    {
        const char* c = reinterpret_cast<const char*>(f.data() + face_offset);
        // The search stops at the end of the font, so reaching that limit means no terminator was
        // found.
        const std::size_t room = declared - face_offset;
        const std::size_t n = strnlen(c, room);
        if (n == room)
            return failure("font face name is not terminated");
        if (n == 0)
            return failure("font face name is empty");
        if (n > kFntMaxFaceLength)
            return failure("font face name is longer than 31 characters");
        font.face.assign(c, n);
    }

    // The glyph table holds one entry more than there are characters (the
    // last one describes the absolute space); its entries must fit.
    const std::size_t count = static_cast<std::size_t>(font.last_char - font.first_char + 1);
    const std::size_t entry = version == 0x300 ? 6 : 4;
    // For characters 32 to 255 in a 3.0 font this asks for 225 entries of 6 bytes, 1350 bytes
    // after the 148-byte header.
    if (!f.fits(header, (count + 1) * entry))
        return failure("font glyph table runs past the end of the font");
    font.glyphs.resize(count);
    const int h = font.pix_height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = header + i * entry;
        const int width = static_cast<int>(f.u16(at));
        const std::uint32_t offset = version == 0x300 ? f.u32(at + 2) : f.u16(at + 2);
        if (width > kFntMaxGlyphWidth)
            return failuref("glyph %lu is %lu pixels wide", i + font.first_char, width);
        // Rounds up to whole columns: a glyph 9 pixels wide and 16 high needs 2 columns, or 32
        // bytes.
        const std::uint64_t columns = (static_cast<std::uint64_t>(width) + 7) / 8;
        // A glyph of zero width has no bitmap, so its offset is not checked; the loops below then
        // read nothing.
        if (width > 0 && (offset < header || !f.fits(offset, columns * h)))
            return failuref("bitmap of glyph %lu lies outside the font", i + font.first_char);
        FntGlyph& g = font.glyphs[i];
        g.width = width;
        g.ink.assign(static_cast<std::size_t>(width) * h, 0);
        // Turns column order into row order. With height 16, pixel x = 9 lies in the second
        // column, which starts 16 bytes in, at bit 6 of each row's byte.
        for (int x = 0; x < width; ++x) {
            const std::size_t column = offset + static_cast<std::size_t>(x / 8) * h;
            for (int y = 0; y < h; ++y)
                g.ink[static_cast<std::size_t>(y) * width + x] = (f.u8(column + y) >> (7 - x % 8)) & 1;
        }
    }
    FonReadResult r;
    r.fonts.push_back(std::move(font));
    return r;
}

FonReadResult ReadFonImage(std::span<const std::uint8_t> bytes)
{
    const Bytes b(bytes);
    // The size test comes first, and 64 bytes also cover the NE offset stored at 0x3C.
    if (b.size() < kMzHeaderSize || b.u8(0) != 'M' || b.u8(1) != 'Z')
        return failure("not a font file (no MZ header)");
    const std::uint32_t ne = b.u32(0x3C);
    if (!b.fits(ne, kNeHeaderSize))
        return failure("font file's NE header lies outside the file");
    if (b.u8(ne) != 'N' || b.u8(ne + 1) != 'E')
        return failure("not a font file (no NE header)");
    // The table offset counts from the NE header; the sum is 64-bit so that a large header offset
    // cannot wrap. A stored offset of zero is refused as no table.
    const std::uint64_t table = static_cast<std::uint64_t>(ne) + b.u16(ne + 0x24);
    if (b.u16(ne + 0x24) == 0 || !b.fits(table, 2))
        return failure("font file's resource table lies outside the file");
    const unsigned shift = b.u16(table);
    if (shift > kMaxAlignShift)
        return failuref("font file's resource alignment shift %lu is out of range", shift);

    FonReadResult result;
    std::size_t at = table + 2;
    // Each pass reads one type block: an 8-byte head with the type and count, then 12 bytes per
    // resource. A type of zero ends the table.
    for (;;) {
        if (!b.fits(at, 2))
            return failure("font file's resource table is not terminated");
        const unsigned type = b.u16(at);
        if (type == 0)
            break;
        // Checked after the end marker, which is just 2 bytes long and may be the last thing in
        // the file.
        if (!b.fits(at, 8))
            return failure("font file's resource table is cut short");
        const unsigned count = b.u16(at + 2);
        at += 8;
        // One check covers the block's whole entry array, so the reads inside the loop need none.
        if (!b.fits(at, static_cast<std::uint64_t>(count) * 12))
            return failure("font file's resource table is cut short");
        // The step is in the loop header so that skipped types also advance to the next block.
        for (unsigned i = 0; i < count; ++i, at += 12) {
            if (type != kFontResourceType)
                continue;
            // Offsets and lengths are in alignment units: with shift 4, a stored 0x14 means byte
            // 320.
            const std::uint64_t offset = static_cast<std::uint64_t>(b.u16(at)) << shift;
            const std::uint64_t length = static_cast<std::uint64_t>(b.u16(at + 2)) << shift;
            if (!b.fits(offset, length))
                return failuref("font resource %lu lies outside the file", i + 1);
            FonReadResult one =
                ReadFntResource(b.slice(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)));
            // Returning the failed result drops the fonts already gathered, so an error comes with
            // no fonts.
            if (!one.ok())
                return one;
            // A successful read holds exactly one font, so front() is valid.
            result.fonts.push_back(std::move(one.fonts.front()));
        }
    }
    if (result.fonts.empty())
        return failure("font file holds no raster fonts");
    return result;
}
