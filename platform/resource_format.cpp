// resource_format.cpp: encoding and bounded decoding of compiled resources.
#include "platform/resource_format.h"

namespace platform {
namespace {
// Menus nest popups; no real menu is deeper than this, and a corrupt one
// must not run the decoder out of stack.
constexpr int kMaxMenuDepth = 16;

// Builds the little-endian byte form. It has no failure state: integers are cut to their field's
// width and texts to the length their 16-bit prefix can hold.
class Writer {
public:
    void u8(unsigned value) { bytes_.push_back(static_cast<BYTE>(value)); }
    void u16(unsigned value)
    {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void u32(std::uint32_t value)
    {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void text(const std::string& value)
    {
        // The same clamped length goes into the prefix and the copy, so the two agree even for a
        // text longer than 65535 bytes.
        const size_t length = std::min<size_t>(value.size(), 0xFFFF);
        u16(static_cast<unsigned>(length));
        bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<long>(length));
    }
    void raw(std::span<const BYTE> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<BYTE> take() { return std::move(bytes_); }

private:
    std::vector<BYTE> bytes_;
};

// Reads the byte form with a sticky error flag. A read past the end yields zero or an empty text
// and clears ok_, which is never set again, so decoders may read many fields in a row and check
// once afterwards.
class Reader {
public:
    explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == bytes_.size(); }
    unsigned u8()
    {
        if (pos_ + 1 > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[pos_++];
    }
    unsigned u16()
    {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation. Bytes 34 12 in hex give 0x1234.
        const unsigned low = u8();
        return low | (u8() << 8);
    }
    std::uint32_t u32()
    {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t>(u16()) << 16);
    }
    SHORT s16() { return static_cast<SHORT>(u16()); }
    std::string text()
    {
        const size_t length = u16();
        // The length comes from the data, so it is checked against the remaining bytes before
        // anything is copied.
        if (!ok_ || pos_ + length > bytes_.size()) {
            ok_ = false;
            return {};
        }
        std::string value(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return value;
    }
    // Gives a view into the input, not a copy, and leaves the reader at its end.
    std::span<const BYTE> rest()
    {
        auto value = bytes_.subspan(pos_);
        pos_ = bytes_.size();
        return value;
    }

private:
    std::span<const BYTE> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

void encode_items(Writer& out, const std::vector<MenuItemTemplate>& items)
{
    out.u16(static_cast<unsigned>(items.size()));
    for (const MenuItemTemplate& item : items) {
        out.u16(item.flags);
        out.u16(item.id);
        out.text(item.text);
        // The flag alone decides whether a nested list follows. A popup without items still writes
        // a count of 0, because decode_items will read one.
        if (item.flags & MF_POPUP)
            encode_items(out, item.items);
    }
}

// Depth is 0 for the top list and grows by one per popup, which bounds the recursion. On failure
// items may be partly filled, so the caller must discard it.
bool decode_items(Reader& in, std::vector<MenuItemTemplate>& items, int depth)
{
    if (depth > kMaxMenuDepth)
        return false;
    const unsigned count = in.u16();
    // Testing ok() here stops a false count, up to 65535, from adding empty items long after the
    // bytes have run out.
    for (unsigned i = 0; i < count && in.ok(); ++i) {
        MenuItemTemplate item;
        item.flags = in.u16();
        item.id = in.u16();
        item.text = in.text();
        if ((item.flags & MF_POPUP) && !decode_items(in, item.items, depth + 1))
            return false;
        items.push_back(std::move(item));
    }
    return in.ok();
}
} // namespace

std::vector<BYTE> EncodeMenu(const MenuTemplate& menu)
{
    Writer out;
    encode_items(out, menu.items);
    return out.take();
}

std::optional<MenuTemplate> DecodeMenu(std::span<const BYTE> bytes)
{
    Reader in(bytes);
    MenuTemplate menu;
    // Leftover bytes are refused as well as missing ones.
    if (!decode_items(in, menu.items, 0) || !in.at_end())
        return std::nullopt;
    return menu;
}

std::vector<BYTE> EncodeAccelerators(const std::vector<AcceleratorEntry>& table)
{
    Writer out;
    out.u16(static_cast<unsigned>(table.size()));
    for (const AcceleratorEntry& entry : table) {
        out.u8(entry.flags);
        out.u16(entry.key);
        // Each entry takes five bytes, so a table with one entry encodes to seven, count included.
        out.u16(entry.command);
    }
    return out.take();
}

std::optional<std::vector<AcceleratorEntry>> DecodeAccelerators(std::span<const BYTE> bytes)
{
    Reader in(bytes);
    std::vector<AcceleratorEntry> table;
    const unsigned count = in.u16();
    for (unsigned i = 0; i < count && in.ok(); ++i) {
        AcceleratorEntry entry;
        entry.flags = static_cast<BYTE>(in.u8());
        entry.key = static_cast<WORD>(in.u16());
        entry.command = static_cast<WORD>(in.u16());
        table.push_back(entry);
    }
    if (!in.ok() || !in.at_end())
        return std::nullopt;
    return table;
}

std::vector<BYTE> EncodeDialog(const DialogTemplate& dialog)
{
    Writer out;
    out.u32(dialog.style);
    out.u32(dialog.ex_style);
    // Going through WORD keeps the bit pattern of negative values: -1 is stored as 0xFFFF, and s16
    // turns it back into -1.
    for (SHORT v : {dialog.x, dialog.y, dialog.cx, dialog.cy})
        out.u16(static_cast<WORD>(v));
    out.text(dialog.caption);
    out.text(dialog.class_name);
    out.u16(dialog.menu);
    out.u16(dialog.font_size);
    out.text(dialog.font_face);
    out.u16(static_cast<unsigned>(dialog.items.size()));
    for (const DialogItemTemplate& item : dialog.items) {
        out.text(item.class_name);
        out.text(item.text);
        out.u16(item.text_id);
        out.u32(static_cast<std::uint32_t>(item.id));
        out.u32(item.style);
        out.u32(item.ex_style);
        for (SHORT v : {item.x, item.y, item.cx, item.cy})
            out.u16(static_cast<WORD>(v));
    }
    return out.take();
}

std::optional<DialogTemplate> DecodeDialog(std::span<const BYTE> bytes)
{
    Reader in(bytes);
    DialogTemplate dialog;
    // The fields carry no tags, so this order must match EncodeDialog exactly; a change to one
    // needs the same change in the other.
    dialog.style = in.u32();
    dialog.ex_style = in.u32();
    dialog.x = in.s16();
    dialog.y = in.s16();
    dialog.cx = in.s16();
    dialog.cy = in.s16();
    dialog.caption = in.text();
    dialog.class_name = in.text();
    dialog.menu = static_cast<WORD>(in.u16());
    dialog.font_size = static_cast<WORD>(in.u16());
    dialog.font_face = in.text();
    const unsigned count = in.u16();
    for (unsigned i = 0; i < count && in.ok(); ++i) {
        DialogItemTemplate item;
        item.class_name = in.text();
        item.text = in.text();
        item.text_id = static_cast<WORD>(in.u16());
        item.id = static_cast<int>(in.u32());
        item.style = in.u32();
        item.ex_style = in.u32();
        item.x = in.s16();
        item.y = in.s16();
        item.cx = in.s16();
        item.cy = in.s16();
        dialog.items.push_back(std::move(item));
    }
    if (!in.ok() || !in.at_end())
        return std::nullopt;
    return dialog;
}

std::vector<BYTE> EncodeImage(POINT hotspot, std::span<const BYTE> file)
{
    Writer out;
    out.u16(static_cast<WORD>(hotspot.x));
    out.u16(static_cast<WORD>(hotspot.y));
    out.raw(file);
    return out.take();
}

std::optional<ImageResource> DecodeImage(std::span<const BYTE> bytes)
{
    Reader in(bytes);
    ImageResource image;
    image.hotspot.x = in.s16();
    image.hotspot.y = in.s16();
    if (!in.ok())
        return std::nullopt;
    // The result points into the caller's bytes, which must outlive it. Exactly four input bytes
    // give an empty file, not a failure.
    image.file = in.rest();
    return image;
}

} // namespace platform
