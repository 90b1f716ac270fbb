// png_writer.cpp: PNG output through libpng, with its error jumps kept inside
// this file and every failure turned into a message.
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/device_context.h"

using namespace platform;

namespace {

// Turns a PixelBuffer into a PNG, on disk or in memory, with one shared encoder. The public
// functions create the libpng structures inside a PngWrite, choose where the bytes go and allocate
// the row buffer; encode then writes header, rows and trailer. A libpng error leaves its text in
// the PngErrorState and jumps back into encode, which returns false so that its caller can clean
// up and report. The handle-based functions at the end find the pixels to write and pass them to
// write_png.
struct PngErrorState {
    std::jmp_buf jump;
    char message[256] = {};
};

// libpng requires that an error handler does not return, hence the jump. The text is copied out
// first, cut to 255 characters.
void on_png_error(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
    std::longjmp(state->jump, 1);
}

// libpng carries on after a warning, so the picture is still written and the text is dropped.
void on_png_warning(png_structp, png_const_charp) {}

// Everything that needs cleaning lives outside the setjmp frame.
struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every exit, early returns included. Code that closes the file by hand must set it to
    // null, or it would be closed twice.
    ~PngWrite()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

// A jump runs no destructors, so the row buffer belongs to the caller and no object that needs
// destroying is made here. state.jump is valid only while this call runs.
bool encode(PngWrite& w, PngErrorState& state, const PixelBuffer& pixels, std::vector<png_byte>& row)
{
    if (setjmp(state.jump))
        return false;
    // Without a file, the write callback installed by encode_png stays in place.
    if (w.file)
        png_init_io(w.png, w.file);
    const bool mono = pixels.is_mono();
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(pixels.width()),
                 static_cast<png_uint_32>(pixels.height()), mono ? 1 : 8,
                 mono ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (int y = 0; y < pixels.height(); ++y) {
        const Pixel* src = pixels.row(y);
        if (mono) {
            // Bits are only OR-ed in below, so those of the previous row must go first. A set bit
            // is white and the leftmost pixel is the high bit: x = 10 sets 0x20 in row[1].
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < pixels.width(); ++x)
                if (src[x] == kPixelWhite)
                    row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));
        } else {
            for (int x = 0; x < pixels.width(); ++x) {
                // PNG wants red first: 0x112233 becomes the bytes 11, 22, 33.
                row[3 * x] = static_cast<png_byte>(src[x] >> 16);
                row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
                row[3 * x + 2] = static_cast<png_byte>(src[x]);
            }
        }
        png_write_row(w.png, row.data());
    }
    png_write_end(w.png, nullptr);
    return true;
}

} // namespace

bool platform::write_png(const PixelBuffer& pixels, const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "cannot write \"" + path + "\": " + why;
        return false;
    };
    if (pixels.is_empty())
        return fail("the picture is empty");
    bool ok = false;
    {
        PngWrite w;
        w.file = std::fopen(path.c_str(), "wb");
        if (!w.file)
            return fail(std::strerror(errno));
        PngErrorState state;
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
        if (w.png)
            w.info = png_create_info_struct(w.png);
        if (!w.png || !w.info) {
            std::snprintf(state.message, sizeof state.message, "out of memory");
        } else {
            // One bit per pixel is rounded up to whole bytes: 10 pixels take 2.
            std::vector<png_byte> row(pixels.is_mono() ? (pixels.width() + 7) / 8 : pixels.width() * 3);
            ok = encode(w, state, pixels, row);
        }
        // stdio may still hold bytes that libpng counts as written, so a full disk can first show
        // here.
        if (ok && std::fflush(w.file) != 0) {
            ok = false;
            std::snprintf(state.message, sizeof state.message, "%s", std::strerror(errno));
        }
        if (!ok) {
            std::fclose(w.file);
            w.file = nullptr;
            std::remove(path.c_str());
            return fail(state.message);
        }
        // fclose gives up the stream even when it fails, so the pointer is set to null on both
        // paths.
        if (std::fclose(w.file) != 0) {
            w.file = nullptr;
            std::remove(path.c_str());
            return fail(std::strerror(errno));
        }
        w.file = nullptr;
    }
    return ok;
}

std::optional<std::vector<std::uint8_t>> platform::encode_png(const PixelBuffer& pixels)
{
    if (pixels.is_empty())
        return std::nullopt;
    std::vector<std::uint8_t> out;
    PngWrite w;
    PngErrorState state;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
    if (w.png)
        w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info)
        return std::nullopt;
    // The empty flush callback is needed: given none, libpng falls back to one that takes the io
    // pointer, here the vector, for a FILE.
    png_set_write_fn(
        w.png, &out,
        [](png_structp png, png_bytep data, png_size_t length) {
            auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
            sink->insert(sink->end(), data, data + length);
        },
        [](png_structp) {});
    std::vector<png_byte> row(pixels.is_mono() ? (pixels.width() + 7) / 8 : pixels.width() * 3);
    if (!encode(w, state, pixels, row))
        return std::nullopt;
    return out;
}

bool WriteBitmapPng(HBITMAP bitmap, const char* path)
{
    const GdiBitmap* b = gdi_bitmap(bitmap);
    return b && path && write_png(b->pixels, path);
}

bool WriteDcPng(HDC h, const char* path)
{
    DeviceContext* dc = dc_from_handle(h);
    if (!dc || !path)
        return false;
    PixelBuffer* s = dc->surface();
    if (!s)
        return false;
    if (dc->kind() == DcKind::Memory)
        return write_png(*s, path);
    // A window context: copy out the rectangle its drawing can reach.
    const RECT r = dc->effective_clip_bounds_for_reading();
    const RECT v = dc->visible_region().bounds();
    const int left = std::max(r.left, v.left), top = std::max(r.top, v.top);
    // Both rectangles are half-open, so the overlap ends at the smaller right and bottom. An empty
    // overlap writes no file.
    const int right = std::min(r.right, v.right), bottom = std::min(r.bottom, v.bottom);
    if (right <= left || bottom <= top)
        return false;
    PixelBuffer out(right - left, bottom - top, s->format());
    const POINT o = dc->surface_origin();
    // x and y are device coordinates: the surface origin is added to read, and left and top are
    // subtracted so that the copy starts at 0, 0.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.set(x - left, y - top, s->at(x + o.x, y + o.y));
    return write_png(out, path);
}
