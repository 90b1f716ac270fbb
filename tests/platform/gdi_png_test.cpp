// PNG output of bitmaps: the file reads back with the same pixels, and a
// failed write reports its reason and leaves no file.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/png_writer.h"
#include "support/gdi_canvas.h"
#include "support/temp_folder.h"

using namespace platform;

using namespace gdi_test;

namespace {

// Reads a PNG back as 8-bit RGB through libpng's simplified reader.
std::vector<png_byte> read_rgb(const std::string& path, png_uint_32& width, png_uint_32& height)
{
    png_image image{};
    // libpng checks the version field before it reads, and the rest of the structure has to start
    // as zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // The format is chosen between the two read calls because PNG_IMAGE_SIZE depends on it: 3 x 2
    // pixels at 3 bytes each need 18 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, so pixel (x, y) starts at (y * width + x) * 3.
    // On failure the result is empty and width and height keep the caller's values.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}

} // namespace

TEST(GdiPng, ColourAndMonochromeBitmapsReadBackUnchanged)
{
    TempFolder folder;
    Canvas colour(3, 2);
    SetPixel(colour.dc(), 0, 0, RGB(10, 20, 30));
    SetPixel(colour.dc(), 2, 1, kRed);
    const std::string colour_path = (folder.path() / "colour.png").string();
    ASSERT_TRUE(WriteBitmapPng(colour.bitmap(), colour_path.c_str()));
    png_uint_32 w = 0, h = 0;
    auto px = read_rgb(colour_path, w, h);
    ASSERT_EQ(w, 3u);
    ASSERT_EQ(h, 2u);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 30);
    EXPECT_EQ(px[3], 255);                   // (1, 0) white
    EXPECT_EQ(px[(1 * 3 + 2) * 3 + 0], 255); // (2, 1) red
    EXPECT_EQ(px[(1 * 3 + 2) * 3 + 1], 0);

    // Ten pixels take more than one byte of a 1-bit row, so the black pixel at x 9 checks the
    // second byte.
    Canvas mono(10, 1, kWhite, true);
    SetPixel(mono.dc(), 9, 0, kBlack);
    const std::string mono_path = (folder.path() / "mono.png").string();
    ASSERT_TRUE(WriteDcPng(mono.dc(), mono_path.c_str()));
    px = read_rgb(mono_path, w, h);
    ASSERT_EQ(w, 10u);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[9 * 3], 0);
}

TEST(GdiPng, AFailedWriteGivesItsReasonAndLeavesNoFile)
{
    TempFolder folder;
    // The folder "missing" is not created, so the file cannot be opened; the message has to name
    // it.
    const std::string path = (folder.path() / "missing" / "x.png").string();
    PixelBuffer pixels(2, 2, PixelFormat::Rgb32);
    std::string error;
    EXPECT_FALSE(write_png(pixels, path, &error));
    EXPECT_NE(error.find("x.png"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A default-constructed buffer has no pixels and is refused with a message of its own.
    EXPECT_FALSE(write_png(PixelBuffer(), (folder.path() / "e.png").string(), &error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // An information context has no picture to write, so the call fails.
    EXPECT_FALSE(WriteDcPng(ic, (folder.path() / "ic.png").string().c_str()));
    DeleteDC(ic);
}
