// The picture of what sentence lines draw, headless: every mark, colour and
// background, the words' highlights and placements, the style faces and the
// symbol glyphs, boxes over stretches and a range underline.
#include "layout_pictures.h"

#include "platform/headless.h"
#include "platform/screen_image.h"
#include "shell/font_table.h"
#include "shell/winmain.h"
#include "support/headless_test.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

namespace {

class LayoutPictures : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        AppInstance = GetModuleHandle(nullptr);
        TakeStockObjects();
        CreateGdiResources();
        InitFontTable();
    }
    void TearDown() override
    {
        FreeAllTableFonts();
        DestroyGdiResources();
        DeleteObject(LightGreyPen);
        LightGreyPen = nullptr;
        HeadlessTest::TearDown();
    }
};

TEST_F(LayoutPictures, EveryMarkColourAndBackgroundOnScreen)
{
    layout_pictures::MarksPicture picture;
    HWND window = layout_pictures::OpenMarksWindow(&picture, AppInstance);
    platform::Headless()->pump();
    const platform::PixelBuffer image = platform::ComposeScreenImage(window);
    // Something of every row is drawn beyond the captions.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(window, &frame);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    for (int row = 0; row * layout_pictures::kRowPitch + 4 < picture.Height() - 8; ++row) {
        SCOPED_TRACE(row);
        int ink = 0;
        const int top = dy + 4 + row * layout_pictures::kRowPitch;
        for (int y = top; y < top + layout_pictures::kLineHeight; ++y)
            for (int x = dx + layout_pictures::kCaptionWidth; x < dx + layout_pictures::kWidth; ++x)
                ink += image.at(x, y) != 0xFFFFFF;
        EXPECT_GT(ink, 40);
    }
    SaveScreenshot(window, "layout-marks");
    layout_pictures::ShownPicture() = nullptr;
    DestroyWindow(window);
}

} // namespace
