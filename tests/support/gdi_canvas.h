// gdi_canvas.h: a memory bitmap selected into a memory context for pixel
// tests, and a way to read it back as rows of characters.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace gdi_test {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kGrey = RGB(128, 128, 128);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);

// '.' white, '#' black, 'g' grey, 'r' red, 'b' blue, 'G' green, 'y' yellow; '?' anything else.
inline const std::map<COLORREF, char>& default_legend()
{
    static const std::map<COLORREF, char> legend{{kWhite, '.'}, {kBlack, '#'}, {kGrey, 'g'},  {kRed, 'r'},
                                                 {kBlue, 'b'},  {kGreen, 'G'}, {kYellow, 'y'}};
    return legend;
}

class Canvas {
public:
    // A colour (32-bit) or monochrome bitmap of the size, filled with `fill`.
    Canvas(int width, int height, COLORREF fill = kWhite, bool mono = false) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
        old_bitmap_ = SelectObject(dc_, bitmap_);
        clear(fill);
    }
    ~Canvas()
    {
        SelectObject(dc_, old_bitmap_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void clear(COLORREF colour)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                SetPixel(dc_, x, y, colour);
    }

    // The bitmap's pixels, read from its bits so that neither the clip region
    // nor the origins of the context get in the way.
    std::vector<COLORREF> pixels() const
    {
        BITMAP info{};
        GetObject(bitmap_, sizeof info, &info);
        std::vector<BYTE> bits(static_cast<std::size_t>(info.bmWidthBytes) * height_);
        GetBitmapBits(bitmap_, static_cast<LONG>(bits.size()), bits.data());
        std::vector<COLORREF> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const BYTE* row = bits.data() + static_cast<std::size_t>(y) * info.bmWidthBytes;
                if (info.bmBitsPixel == 1)
                    out.push_back((row[x / 8] >> (7 - x % 8)) & 1 ? kWhite : kBlack);
                else
                    out.push_back(RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]));
            }
        return out;
    }

    COLORREF at(int x, int y) const { return pixels()[static_cast<std::size_t>(y) * width_ + x]; }

    std::vector<std::string> picture(const std::map<COLORREF, char>& legend = default_legend()) const
    {
        const std::vector<COLORREF> px = pixels();
        std::vector<std::string> rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                auto it = legend.find(px[static_cast<std::size_t>(y) * width_ + x]);
                row += it == legend.end() ? '?' : it->second;
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_bitmap_;
};

// Selects an object for the life of the scope and deletes it afterwards.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
    ~Selected()
    {
        SelectObject(dc_, old_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

} // namespace gdi_test
