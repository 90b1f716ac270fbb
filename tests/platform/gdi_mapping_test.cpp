// Mapping modes: MM_ANISOTROPIC and MM_ISOTROPIC scale logical units by the
// window and viewport extents about their origins (isotropic keeps one
// scale on both axes), the metric and English modes are fixed; shapes, pen
// widths, blits and text follow the scale, and text measures in logical units.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi_text.h"
#include "support/gdi_canvas.h"
#include "text_canvas.h"

using namespace gdi_test;
using Picture = std::vector<std::string>;

namespace {

std::string point_text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

TEST(GdiMapping, LogicalPointsMapThroughExtentsAndOrigins)
{
    struct Case {
        const char* name;
        int mode;
        SIZE window_ext, viewport_ext;
        POINT window_org, viewport_org;
        POINT logical;
        const char* device;
    } cases[] = {
        {"text mode ignores extents", MM_TEXT, {100, 100}, {200, 50}, {5, 5}, {0, 0}, {10, 10}, "5,5"},
        {"anisotropic doubles x, halves y",
         MM_ANISOTROPIC,
         {100, 100},
         {200, 50},
         {0, 0},
         {0, 0},
         {30, 30},
         "60,15"},
        {"about the origins", MM_ANISOTROPIC, {100, 100}, {200, 50}, {10, 20}, {3, 4}, {30, 40}, "43,14"},
        {"negative extent flips", MM_ANISOTROPIC, {10, 10}, {10, -10}, {0, 0}, {0, 100}, {5, 30}, "5,70"},
        {"rounds to nearest", MM_ANISOTROPIC, {3, 3}, {2, 2}, {0, 0}, {0, 0}, {1, 2}, "1,1"},
        {"isotropic takes the smaller scale",
         MM_ISOTROPIC,
         {100, 100},
         {300, -150},
         {0, 0},
         {0, 0},
         {10, 10},
         "15,-15"},
        {"low metric: a tenth of a millimetre, y up",
         MM_LOMETRIC,
         {1, 1},
         {1, 1},
         {0, 0},
         {0, 0},
         {254, -254},
         "96,96"},
        {"twips", MM_TWIPS, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {1440, 720}, "96,-48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(4, 4);
        HDC dc = canvas.dc();
        ASSERT_EQ(SetMapMode(dc, c.mode), MM_TEXT);
        EXPECT_EQ(GetMapMode(dc), c.mode);
        EXPECT_TRUE(SetWindowExtEx(dc, c.window_ext.cx, c.window_ext.cy, nullptr));
        EXPECT_TRUE(SetViewportExtEx(dc, c.viewport_ext.cx, c.viewport_ext.cy, nullptr));
        SetWindowOrgEx(dc, c.window_org.x, c.window_org.y, nullptr);
        SetViewportOrgEx(dc, c.viewport_org.x, c.viewport_org.y, nullptr);
        POINT p = c.logical;
        LPtoDP(dc, &p, 1);
        EXPECT_EQ(point_text(p), c.device);
        DPtoLP(dc, &p, 1);
        if (std::string(c.name) != "rounds to nearest") {
            EXPECT_EQ(point_text(p), point_text(c.logical)) << "and back";
        }
    }
}

TEST(GdiMapping, ExtentsFollowTheModesRules)
{
    Canvas canvas(4, 4);
    HDC dc = canvas.dc();
    SIZE e{};
    // Isotropic starts from the low-metric extents.
    SetMapMode(dc, MM_ISOTROPIC);
    GetWindowExtEx(dc, &e);
    EXPECT_EQ(e.cx, 254);
    GetViewportExtEx(dc, &e);
    EXPECT_EQ(e.cy, -96);
    // The larger viewport extent shrinks to keep the scale equal.
    SetWindowExtEx(dc, 100, 50, nullptr);
    SetViewportExtEx(dc, 400, 400, nullptr);
    GetViewportExtEx(dc, &e);
    EXPECT_EQ(e.cx, 400);
    EXPECT_EQ(e.cy, 200);
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 10, nullptr)) << "a zero extent is refused";
    // Anisotropic keeps what it is given; fixed modes ignore the calls.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 400, 10, nullptr);
    GetViewportExtEx(dc, &e);
    EXPECT_EQ(e.cy, 10);
    SetMapMode(dc, MM_HIENGLISH);
    EXPECT_TRUE(SetWindowExtEx(dc, 7, 7, &e));
    GetWindowExtEx(dc, &e);
    EXPECT_EQ(e.cx, 1000);
    EXPECT_EQ(SetMapMode(dc, 99), 0);
    EXPECT_EQ(GetMapMode(dc), MM_HIENGLISH);
    // SaveDC keeps the mapping.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    RestoreDC(dc, saved);
    EXPECT_EQ(GetMapMode(dc), MM_HIENGLISH);
}

TEST(GdiMapping, ShapesPensAndBlitsFollowTheScale)
{
    Canvas c(12, 12);
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(c.dc(), 1, 1, nullptr);
    SetViewportExtEx(c.dc(), 2, 2, nullptr);
    const RECT r{1, 1, 3, 2};
    FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    {
        // A zero-width pen stays one pixel wide whatever the scale.
        Selected pen(c.dc(), CreatePen(PS_SOLID, 0, kGrey));
        MoveToEx(c.dc(), 0, 5, nullptr);
        LineTo(c.dc(), 6, 5);
    }
    const Picture expected{
        "............", "............", "..####......", "..####......", "............", "............",
        "............", "............", "............", "............", "gggggggggggg", "............",
    };
    EXPECT_EQ(c.picture(), expected);

    // BitBlt from an unscaled 2 x 2 source onto the scaled canvas stretches it.
    Canvas source(2, 2);
    SetPixel(source.dc(), 0, 0, kRed);
    SetPixel(source.dc(), 1, 1, kBlue);
    Canvas scaled(4, 4);
    SetMapMode(scaled.dc(), MM_ANISOTROPIC);
    SetViewportExtEx(scaled.dc(), 2, 2, nullptr);
    BitBlt(scaled.dc(), 0, 0, 2, 2, source.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(scaled.picture(), (Picture{"rr..", "rr..", "..bb", "..bb"}));
}

TEST(GdiMapping, TextIsDrawnAtTheScaledSizeAndMeasuredInLogicalUnits)
{
    HFONT font = text_test::make_font("Arial", -10);
    Canvas plain(200, 60), scaled(200, 60);
    TEXTMETRIC tm_plain{}, tm_scaled{};
    SIZE extent_plain{}, extent_scaled{};
    {
        Selected f(plain.dc(), text_test::make_font("Arial", -20));
        GetTextMetrics(plain.dc(), &tm_plain);
        GetTextExtentPoint32(plain.dc(), "Tree", 4, &extent_plain);
        TextOut(plain.dc(), 10, 10, "Tree", 4);
    }
    SetMapMode(scaled.dc(), MM_ANISOTROPIC);
    SetViewportExtEx(scaled.dc(), 2, 2, nullptr);
    HGDIOBJ old = SelectObject(scaled.dc(), font);
    GetTextMetrics(scaled.dc(), &tm_scaled);
    GetTextExtentPoint32(scaled.dc(), "Tree", 4, &extent_scaled);
    TextOut(scaled.dc(), 5, 5, "Tree", 4);
    SelectObject(scaled.dc(), old);
    DeleteObject(font);
    // -10 logical units at twice the scale is the -20 font on the device.
    EXPECT_EQ(scaled.pixels(), plain.pixels());
    EXPECT_EQ(tm_scaled.tmHeight, (tm_plain.tmHeight + 1) / 2);
    EXPECT_EQ(extent_scaled.cx, (extent_plain.cx + 1) / 2);
}

} // namespace
