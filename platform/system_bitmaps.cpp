// system_bitmaps.cpp: the system's check-box picture, drawn pixel by pixel.
#include "platform/system_bitmaps.h"

#include "platform/gdi.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLight = 0xC0C0C0;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kDark = 0x404040;
constexpr std::uint32_t kBlack = 0x000000;

constexpr int kCell = CheckBoxCellSize;
constexpr int kWidth = kCell * CheckBoxColumns;
constexpr int kHeight = kCell * CheckBoxRows;

struct Canvas {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kWidth * kHeight, kLight);
    void set(int x, int y, std::uint32_t rgb) { pixels[static_cast<std::size_t>(y) * kWidth + x] = rgb; }
};

// The classic check mark: seven columns, each three pixels tall, down to
// the fifth column of the box and up again.
void draw_check(Canvas& c, int left, int top, std::uint32_t colour)
{
    static const int kTops[7] = {5, 6, 7, 6, 5, 4, 3};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 3; ++j)
            c.set(left + 3 + i, top + kTops[i] + j, colour);
}

// A sunken square box: grey and dark grey above and to the left, white and
// light grey below and to the right.
void draw_box(Canvas& c, int left, int top, std::uint32_t inside)
{
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            std::uint32_t p = inside;
            if (x == 12 || y == 12)
                p = kWhite;
            else if (x == 0 || y == 0)
                p = kGrey;
            else if (x == 11 || y == 11)
                p = kLight;
            else if (x == 1 || y == 1)
                p = kDark;
            c.set(left + x, top + y, p);
        }
}

// A sunken round button with its rings shaded the same way; the dot when marked.
void draw_radio(Canvas& c, int left, int top, std::uint32_t inside, bool marked)
{
    const double centre = 5.5;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            const bool upper_left = x + y < 11;
            std::uint32_t p;
            if (d > 6.3)
                continue; // the background shows
            if (d > 5.3)
                p = upper_left ? kGrey : kWhite;
            else if (d > 4.3)
                p = upper_left ? kDark : kLight;
            else
                p = marked && d <= 1.8 ? kBlack : inside;
            c.set(left + x, top + y, p);
        }
}

HBITMAP make_check_boxes()
{
    Canvas canvas;
    for (int column = 0; column < CheckBoxColumns; ++column) {
        const int left = column * kCell;
        const bool pressed = column >= 2;
        const bool marked = column % 2 == 1;
        const std::uint32_t inside = pressed ? kLight : kWhite;
        draw_box(canvas, left, 0, inside);
        if (marked)
            draw_check(canvas, left, 0, kBlack);
        draw_radio(canvas, left, kCell, inside, marked);
        // Three-state boxes: the "indeterminate" mark is grey on grey.
        draw_box(canvas, left, 2 * kCell, pressed ? kLight : kWhite);
        if (marked)
            draw_check(canvas, left, 2 * kCell, kGrey);
    }
    // 32-bit rows of blue, green, red and an unused byte.
    std::vector<BYTE> bits(canvas.pixels.size() * 4);
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const std::uint32_t p = canvas.pixels[i];
        bits[i * 4] = static_cast<BYTE>(p & 0xFF);
        bits[i * 4 + 1] = static_cast<BYTE>((p >> 8) & 0xFF);
        bits[i * 4 + 2] = static_cast<BYTE>((p >> 16) & 0xFF);
    }
    return CreateBitmap(kWidth, kHeight, 1, 32, bits.data());
}

} // namespace

HBITMAP LoadSystemBitmap(int id)
{
    if (id == OBM_CHECKBOXES)
        return make_check_boxes();
    return nullptr;
}

} // namespace platform
