// Cursors: standard shapes are shared handles; a cursor resource is its
// picture with its hot spot; a missing one is null; CreateCursor builds one
// from its planes.
#include "platform/cursors.h"
#include "platform/png_writer.h"
#include "platform/resource_format.h"
#include "platform/resources.h"
#include "support/headless_test.h"
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>

using namespace platform;

namespace {
// Each test gets a handle from LoadCursor or CreateCursor and looks up the record behind it with
// FindCursor, so that the system shape, or the size, hot spot and pixels, can be compared without
// drawing anything. The resource test sends its picture through a PNG file and a temporary
// resource table first. The planes test goes on to destroy its cursor while it is the current one.
class CursorsTest : public HeadlessTest {};

// The writer is given a path, so the encoded bytes are fetched by reading the file back, in binary
// so that none are translated.
std::vector<BYTE> png_of(const PixelBuffer& pixels, const std::string& path)
{
    EXPECT_TRUE(write_png(pixels, path));
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CursorsTest, StandardCursorsAreSharedSystemShapes)
{
    HCURSOR arrow = LoadCursor(nullptr, MAKEINTRESOURCE(32512));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(32512)), arrow);
    ASSERT_NE(FindCursor(arrow), nullptr);
    EXPECT_EQ(FindCursor(arrow)->system, SystemCursor::Arrow);
    EXPECT_EQ(FindCursor(LoadCursor(nullptr, MAKEINTRESOURCE(32513)))->system, SystemCursor::IBeam);
    // A number that is no standard shape gives null, not the arrow as a substitute.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(4242)), nullptr);
    EXPECT_FALSE(DestroyCursor(arrow)) << "shared cursors stay";
}

TEST_F(CursorsTest, ResourceCursorKeepsItsPictureAndHotSpot)
{
    TempFolder folder;
    PixelBuffer picture(8, 6, PixelFormat::Rgb32, 0x123456);
    const std::vector<BYTE> png = png_of(picture, (folder.path() / "c.png").string());
    ScopedResourceOverride resources({CompiledResource{ResourceType::Cursor, 110, EncodeImage({3, 2}, png)}});
    // A non-null instance asks for the program's own resources; with nullptr, 110 would be looked
    // up among the standard shapes.
    const auto instance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
    HCURSOR cursor = LoadCursor(instance, MAKEINTRESOURCE(110));
    ASSERT_NE(cursor, nullptr);
    const CursorRecord* record = FindCursor(cursor);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->system.has_value());
    EXPECT_EQ(record->width, 8);
    EXPECT_EQ(record->height, 6);
    EXPECT_EQ(record->hotspot.x, 3);
    EXPECT_EQ(record->hotspot.y, 2);
    // The picture's 0x123456 has no alpha, and the record adds full opacity on top.
    EXPECT_EQ(record->argb[0], 0xFF123456u);
    EXPECT_EQ(LoadCursor(instance, MAKEINTRESOURCE(111)), nullptr) << "a missing resource is null";
}

TEST_F(CursorsTest, CreateCursorReadsItsPlanes)
{
    // 16 x 1: AND 1 XOR 0 transparent, AND 0 XOR 1 white, AND 0 XOR 0 black.
    const BYTE and_plane[2] = {0xF0, 0x00};
    const BYTE xor_plane[2] = {0x00, 0xFF};
    // Column 20 lies beyond the 16 pixels of the row, so the hot spot is pulled back to the last
    // one, 15.
    HCURSOR cursor = CreateCursor(nullptr, 20, 0, 16, 1, and_plane, xor_plane);
    ASSERT_NE(cursor, nullptr);
    const CursorRecord* record = FindCursor(cursor);
    EXPECT_EQ(record->hotspot.x, 15) << "the hot spot stays on the picture";
    // The high bit is the leftmost pixel: 0xF0 makes pixels 0 to 3 transparent and 4 to 7 black,
    // and the second byte pair makes 8 to 15 white.
    EXPECT_EQ(record->argb[0], 0u);
    EXPECT_EQ(record->argb[4], 0xFF000000u);
    EXPECT_EQ(record->argb[8], 0xFFFFFFFFu);
    // The cursor is made current first, to show that destroying it also clears what GetCursor
    // returns.
    SetCursor(cursor);
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(FindCursor(cursor), nullptr);
}

} // namespace
