// art_canvas.h: what the picture makers draw with: colours, a canvas of
// 32-bit pixels (transparent where nothing is drawn) with the few shapes the
// pictures need, and the output that writes each picture as a PNG file and
// collects the resource script lines that name it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace art {

using Colour = std::uint32_t; // 0xAARRGGBB

constexpr Colour rgb(int r, int g, int b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }
constexpr Colour kClear = 0;
constexpr Colour kBlack = rgb(0, 0, 0);
constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kFace = rgb(212, 208, 200);
constexpr Colour kGrey = rgb(128, 128, 128);
constexpr Colour kLight = rgb(192, 192, 192);
constexpr Colour kNavy = rgb(10, 36, 106);

// The twelve query colours, for pictures that show a colour per index.
constexpr Colour kQuery[12] = {rgb(128, 0, 0), rgb(0, 63, 63),   rgb(0, 95, 0),  rgb(145, 0, 255),
                               rgb(0, 0, 255), rgb(255, 127, 0), rgb(255, 0, 0), rgb(0, 127, 127),
                               rgb(0, 128, 0), rgb(255, 0, 145), rgb(0, 0, 128), rgb(127, 127, 0)};

struct Canvas {
    int w, h;
    std::vector<Colour> px;
    Canvas(int width, int height, Colour fill = kClear) : w(width), h(height), px(width * height, fill) {}
    void set(int x, int y, Colour c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[y * w + x] = c;
    }
    Colour at(int x, int y) const { return px[y * w + x]; }
    void rect(int x0, int y0, int x1, int y1, Colour c) // exclusive right and bottom
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                set(x, y, c);
    }
    void frame(int x0, int y0, int x1, int y1, Colour c)
    {
        rect(x0, y0, x1, y0 + 1, c);
        rect(x0, y1 - 1, x1, y1, c);
        rect(x0, y0, x0 + 1, y1, c);
        rect(x1 - 1, y0, x1, y1, c);
    }
    void line(int x0, int y0, int x1, int y1, Colour c, int thick = 1)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            rect(x0 - (thick - 1) / 2, y0 - (thick - 1) / 2, x0 + thick / 2 + 1, y0 + thick / 2 + 1, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // A filled (or, with ring > 0, ring-shaped) ellipse inside the box.
    void ellipse(double x0, double y0, double x1, double y1, Colour c, double ring = 0)
    {
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        for (int y = static_cast<int>(y0); y < static_cast<int>(std::ceil(y1)); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(std::ceil(x1)); ++x) {
                const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
                const double d = nx * nx + ny * ny;
                if (d > 1)
                    continue;
                if (ring > 0) {
                    const double ix = (x + 0.5 - cx) / std::max(0.5, rx - ring),
                                 iy = (y + 0.5 - cy) / std::max(0.5, ry - ring);
                    if (ix * ix + iy * iy < 1)
                        continue;
                }
                set(x, y, c);
            }
    }
    // A filled polygon (even-odd, pixel centres).
    void polygon(const std::vector<std::pair<double, double>>& p, Colour c)
    {
        for (int y = 0; y < h; ++y) {
            const double yc = y + 0.5;
            std::vector<double> xs;
            for (std::size_t i = 0; i < p.size(); ++i) {
                auto [ax, ay] = p[i];
                auto [bx, by] = p[(i + 1) % p.size()];
                if ((ay <= yc && by > yc) || (by <= yc && ay > yc))
                    xs.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = static_cast<int>(std::ceil(xs[i] - 0.5));
                     x < static_cast<int>(std::ceil(xs[i + 1] - 0.5)); ++x)
                    set(x, y, c);
        }
    }
    void blit(const Canvas& from, int x, int y)
    {
        for (int j = 0; j < from.h; ++j)
            for (int i = 0; i < from.w; ++i)
                if (from.at(i, j) >> 24)
                    set(x + i, y + j, from.at(i, j));
    }
    // A raised 3-D edge around the box.
    void raised(int x0, int y0, int x1, int y1)
    {
        rect(x0, y0, x1 - 1, y0 + 1, kWhite);
        rect(x0, y0, x0 + 1, y1 - 1, kWhite);
        rect(x0, y1 - 1, x1, y1, kGrey);
        rect(x1 - 1, y0, x1, y1, kGrey);
    }
};

// A white outline around whatever is drawn, so the cursor shows on dark ground.
inline Canvas outlined(const Canvas& in)
{
    Canvas out(in.w, in.h);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            if (in.at(x, y) >> 24)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        out.set(x + dx, y + dy, kWhite);
    out.blit(in, 0, 0);
    return out;
}

// Writes the canvas as a PNG file: 32-bit with transparency, or monochrome
// (white or clear as 1, anything dark as 0). False when it cannot be written.
bool write_png(const Canvas& c, const std::string& path, bool mono);

struct Output {
    std::string folder;
    std::string rc;
    bool ok = true;
    void bitmap(int id, const Canvas& c, bool mono = false)
    {
        const std::string name = "bmp" + std::to_string(id) + ".png";
        ok &= write_png(c, folder + "/" + name, mono);
        rc += std::to_string(id) + " BITMAP \"art/" + name + "\"\n";
    }
    void icon(int id, const Canvas& c)
    {
        const std::string name = "ico" + std::to_string(id) + ".png";
        ok &= write_png(c, folder + "/" + name, false);
        rc += std::to_string(id) + " ICON \"art/" + name + "\"\n";
    }
    void cursor(int id, const Canvas& c, int hx, int hy)
    {
        const std::string name = "cur" + std::to_string(id) + ".png";
        ok &= write_png(outlined(c), folder + "/" + name, false);
        rc += std::to_string(id) + " CURSOR \"art/" + name + "\", " + std::to_string(hx) + ", " +
              std::to_string(hy) + "\n";
    }
};

} // namespace art
