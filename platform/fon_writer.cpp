// fon_writer.cpp: the FNT resource layout and the NE container around it.
// Resources are aligned to 16 bytes (alignment shift 4).
#include "platform/fon_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds font files in memory, in the layout ReadFonImage takes apart. WriteFntResource encodes
// one font; WriteFonImage encodes them all, makes a directory from their headers, then lays out
// the DOS stub, NE header, resource table and name table. Offsets unknown at first are left as
// zeros and patched by index once the data has been placed, because the growing vectors may move
// their storage. Input is not checked: each glyph needs ink for its width times the font's pixel
// height.
constexpr unsigned kShift = 4;
constexpr std::size_t kAlign = 1u << kShift;
constexpr std::size_t kNeOffset = 0x80;

// Overwrites bytes that must already exist, while append16 grows the vector. Bits above the low 16
// are dropped.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void append16(std::vector<std::uint8_t>& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// With alignment 16, a size of 100 grows to 112 and a size of 112 stays as it is.
void pad_to(std::vector<std::uint8_t>& b, std::size_t alignment)
{
    while (b.size() % alignment)
        b.push_back(0);
}

std::vector<std::uint8_t> write_fnt(const FntFont& font, int version)
{
    const std::size_t header = version == 0x300 ? 148 : 118;
    const std::size_t entry = version == 0x300 ? 6 : 4;
    const std::size_t count = font.glyphs.size();
    const int h = font.pix_height;
    // The header and glyph table are reserved as zeros, so fields not set later read as 0. One
    // glyph in 3.0 form takes 148 + 2 x 6 = 160 bytes, and the face name starts at 160.
    std::vector<std::uint8_t> b(header + (count + 1) * entry, 0);
    const std::size_t face_at = b.size();
    b.insert(b.end(), font.face.begin(), font.face.end());
    b.push_back(0);
    const std::size_t bits_at = b.size();
    int widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const FntGlyph& g = font.glyphs[i];
        // A glyph of zero width stores offset 0, which the reader accepts because it checks
        // offsets for wider glyphs alone.
        const std::size_t offset = g.width > 0 ? b.size() : 0;
        const std::size_t at = header + i * entry;
        put16(b, at, static_cast<unsigned>(g.width));
        if (version == 0x300)
            put32(b, at + 2, static_cast<std::uint32_t>(offset));
        else
            put16(b, at + 2, static_cast<unsigned>(offset));
        widest = std::max(widest, g.width);
        // Writes 8-pixel columns one after another, each from top to bottom. A glyph 10 pixels
        // wide takes two columns; its pixel 9 becomes bit 0x40 of the second, whose six unused low
        // bits stay 0.
        for (int column = 0; column * 8 < g.width; ++column)
            for (int y = 0; y < h; ++y) {
                std::uint8_t byte = 0;
                for (int k = 0; k < 8 && column * 8 + k < g.width; ++k)
                    if (g.ink[static_cast<std::size_t>(y) * g.width + column * 8 + k])
                        byte |= static_cast<std::uint8_t>(0x80 >> k);
                b.push_back(byte);
            }
    }
    // The closing entry describes the absolute space: no bitmap.
    const std::size_t last = header + count * entry;
    // The entry's width stays 0 from the initial fill; its offset is the end of the bitmaps.
    if (version == 0x300)
        put32(b, last + 2, static_cast<std::uint32_t>(b.size()));
    else
        put16(b, last + 2, static_cast<unsigned>(std::min<std::size_t>(b.size(), 0xFFFF)));

    put16(b, 0, static_cast<unsigned>(version));
    // Must follow the last bitmap, since the reader trims the resource to this size and rejects
    // anything beyond it.
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    // At most 59 of the field's 60 bytes are copied, so the last keeps its zero as a terminator.
    std::memcpy(b.data() + 6, font.copyright.data(), std::min<std::size_t>(font.copyright.size(), 59));
    put16(b, 66, 0); // raster font
    put16(b, 68, static_cast<unsigned>(font.points));
    put16(b, 70, static_cast<unsigned>(font.vert_res));
    put16(b, 72, static_cast<unsigned>(font.horiz_res));
    put16(b, 74, static_cast<unsigned>(font.ascent));
    put16(b, 76, static_cast<unsigned>(font.internal_leading));
    put16(b, 78, static_cast<unsigned>(font.external_leading));
    b[80] = font.italic;
    b[81] = font.underline;
    b[82] = font.strike_out;
    put16(b, 83, static_cast<unsigned>(font.weight));
    b[85] = static_cast<std::uint8_t>(font.charset);
    put16(b, 86, static_cast<unsigned>(font.pix_width));
    put16(b, 88, static_cast<unsigned>(h));
    b[90] = static_cast<std::uint8_t>(font.pitch_and_family);
    put16(b, 91, static_cast<unsigned>(font.avg_width));
    put16(b, 93, static_cast<unsigned>(font.max_width));
    b[95] = static_cast<std::uint8_t>(font.first_char);
    b[96] = static_cast<std::uint8_t>(font.last_char);
    b[97] = static_cast<std::uint8_t>(font.default_char);
    b[98] = static_cast<std::uint8_t>(font.break_char);
    // The widest glyph's row in bytes, rounded up to 16-bit words: 17 pixels give 4 bytes.
    put16(b, 99, static_cast<unsigned>(((widest + 15) / 16) * 2));
    put32(b, 101, 0); // no device name
    put32(b, 105, static_cast<std::uint32_t>(face_at));
    put32(b, 109, 0);
    put32(b, 113, static_cast<std::uint32_t>(bits_at));
    if (version == 0x300) {
        const std::uint32_t flags =
            (font.pix_width != 0 ? 0x1u : 0x2u) | 0x10u; // fixed or proportional, one colour
        put32(b, 118, flags);
    }
    return b;
}

} // namespace

std::vector<std::uint8_t> WriteFntResource(const FntFont& font)
{
    // Any version other than 0x200 is written as 3.0.
    std::vector<std::uint8_t> b = write_fnt(font, font.version == 0x200 ? 0x200 : 0x300);
    // A 2.0 font keeps 16-bit offsets; when its bitmaps outgrow them it is written as 3.0.
    if (font.version == 0x200 && b.size() > 0xFFFF)
        b = write_fnt(font, 0x300);
    return b;
}

std::vector<std::uint8_t> WriteFonImage(const std::vector<FntFont>& fonts, std::string_view module_name)
{
    std::vector<std::vector<std::uint8_t>> resources;
    // Encoded first because the directory copies the finished headers.
    for (const FntFont& f : fonts)
        resources.push_back(WriteFntResource(f));

    // The font directory: the count, then per font its ordinal, the first
    // 113 bytes of its header, an empty device name and its face name.
    std::vector<std::uint8_t> directory;
    append16(directory, static_cast<unsigned>(fonts.size()));
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        append16(directory, static_cast<unsigned>(i + 1));
        // A resource is at least 118 bytes long, so 113 can always be taken. The copy stops just
        // before the bitmap offset field.
        directory.insert(directory.end(), resources[i].begin(), resources[i].begin() + 113);
        directory.push_back(0);
        directory.insert(directory.end(), fonts[i].face.begin(), fonts[i].face.end());
        directory.push_back(0);
    }

    std::vector<std::uint8_t> out(kNeOffset, 0);
    out[0] = 'M';
    out[1] = 'Z';
    put32(out, 0x3C, static_cast<std::uint32_t>(kNeOffset));
    const char stub[] = "This is a font file, not a program.\r\n$";
    // Copied without the string's terminator. The text starts after the 64-byte MZ header and must
    // end before the NE header at 0x80, which leaves it 64 bytes.
    std::memcpy(out.data() + 0x40, stub, sizeof stub - 1);

    out.resize(kNeOffset + 64, 0);
    out[kNeOffset] = 'N';
    out[kNeOffset + 1] = 'E';
    out[kNeOffset + 2] = 5;               // linker version
    put16(out, kNeOffset + 0x0C, 0x8000); // a library module
    // The same shift also opens the resource table, where ReadFonImage takes it from; both must
    // agree with the units used in place.
    put16(out, kNeOffset + 0x32, kShift);
    out[kNeOffset + 0x36] = 2; // Windows

    // The resource table: the shift, the directory type, the font type, the end.
    const std::size_t table = out.size();
    // Each block that follows is a type, a count and four zero bytes, then 12 bytes per entry. The
    // table starts at 0xC0, so its offset from the NE header is 0x40.
    append16(out, kShift);
    append16(out, 0x8007);
    append16(out, 1);
    append32(out, 0);
    const std::size_t directory_entry = out.size();
    // Blank entries hold the room now; place fills them in when the data's position is known.
    out.resize(out.size() + 12, 0);
    append16(out, 0x8008);
    append16(out, static_cast<unsigned>(resources.size()));
    append32(out, 0);
    const std::size_t font_entries = out.size();
    out.resize(out.size() + 12 * resources.size(), 0);
    append16(out, 0);

    // The resident name table: the module name with ordinal 0, then an empty name.
    const std::size_t names = out.size();
    // The length is stored in a single byte, so a longer name is cut to 255.
    const std::size_t name_length = std::min<std::size_t>(module_name.size(), 255);
    out.push_back(static_cast<std::uint8_t>(name_length));
    out.insert(out.end(), module_name.begin(),
               module_name.begin() + static_cast<std::ptrdiff_t>(name_length));
    append16(out, 0);
    out.push_back(0);
    // One zero byte serves as the entry, module reference, imported name and non-resident name
    // tables, all of them empty.
    const std::size_t empty_tables = out.size();
    out.push_back(0);
    put16(out, kNeOffset + 0x04, static_cast<unsigned>(empty_tables - kNeOffset)); // entry table
    put16(out, kNeOffset + 0x24, static_cast<unsigned>(table - kNeOffset));
    put16(out, kNeOffset + 0x26, static_cast<unsigned>(names - kNeOffset));
    put16(out, kNeOffset + 0x28, static_cast<unsigned>(empty_tables - kNeOffset)); // module references
    put16(out, kNeOffset + 0x2A, static_cast<unsigned>(empty_tables - kNeOffset)); // imported names
    // Counted from the start of the file, unlike the offsets above, which count from the NE
    // header.
    put32(out, kNeOffset + 0x2C, static_cast<std::uint32_t>(empty_tables));        // non-resident names

    // Appends one resource and fills its table entry. Padding comes first so that the position
    // divides exactly by 16; the length is rounded up, so 100 bytes are stored as 7 units, or 112
    // bytes.
    auto place = [&](std::size_t entry, const std::vector<std::uint8_t>& data, unsigned id) {
        pad_to(out, kAlign);
        put16(out, entry, static_cast<unsigned>(out.size() >> kShift));
        put16(out, entry + 2, static_cast<unsigned>((data.size() + kAlign - 1) >> kShift));
        put16(out, entry + 4, 0x1C30); // movable, shareable, discardable
        // The high bit marks the id as a number rather than the offset of a name.
        put16(out, entry + 6, 0x8000 | id);
        out.insert(out.end(), data.begin(), data.end());
    };
    place(directory_entry, directory, 1);
    // Ids run from 1 in font order, matching the ordinals in the directory.
    for (std::size_t i = 0; i < resources.size(); ++i)
        place(font_entries + 12 * i, resources[i], static_cast<unsigned>(i + 1));
    // The last resource's rounded-up length counts this padding; without it, the reader could find
    // that resource running past the end of the file.
    pad_to(out, kAlign);
    return out;
}
