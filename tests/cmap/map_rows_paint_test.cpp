// The rows of the sample's Corpus Map for "age" as a window paints them:
// collapsed below the top row, open down to the speakers with a speaker row
// selected, with crossed-out rows, and the rows of a variable list (the
// Variable dialog's) for "category". Each picture is checked where its
// parts must stand, saved as a map-rows-* screenshot, and shown again on a
// real X display (Xvfb), whose pixels must equal the headless picture.
#include "cmap/map_rows.h"
#include "cmap/variable_services.h"
#include "map_test_support.h"

#include "corpus/corpus_loading.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "platform/screen_image.h"
#include "platform/sdl_backend.h"
#include "shell/display_text.h"
#include "shell/draw_resources.h"
#include "shell/own_controls.h"
#include "shell/screen_fonts.h"
#include "shell/view_resources.h"
#include "shell/winmain.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"
#include "support/temp_folder.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef VORLAN_SAMPLE_CORPUS

namespace {

constexpr int kWidth = 300;
constexpr int kRows = 20;
constexpr int kLeft = 2 + MapIconWidth + 2; // the top row's label: its icon 2 pixels from the edge

COLORREF pixel(const platform::PixelBuffer& picture, int x, int y)
{
    const platform::Pixel p = picture.at(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// One picture: what its window paints, where it stands on the screen and
// the name of its screenshot.
struct Panel {
    std::string state;
    int x, y, height;
    std::function<void(HDC)> paint;
};

class MapRowsPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartKernel();
        InstallVariableServices(); // the cross-out pen among them
        AppInstance = GetModuleHandle(nullptr);
#ifdef VORLAN_SCREEN_FON
        if (std::filesystem::exists(VORLAN_SCREEN_FON))
            std::filesystem::copy_file(VORLAN_SCREEN_FON, cwd_.path() / ScreenFontFileName);
#endif
        MakeResources();
        ASSERT_TRUE(variables_.Load(VORLAN_SAMPLE_CORPUS));
    }
    void TearDown() override
    {
        DeleteMapOutline(age_);
        FreeResources();
        DestroyGlobalVarV();
        RemoveVariableServices();
        platform::StartHeadless();
    }

    // A fresh headless window kernel whose failures fail the test.
    static void StartKernel()
    {
        platform::StartHeadless().set_failure_handler(
            [](const std::string& text) { ADD_FAILURE() << "headless: " << text; });
    }

    void MakeResources()
    {
        LoadScreenFonts();
        TakeStockObjects();
        CreateGdiResources();
        RegisterBorControlClasses(); // the dark-grey pen of the tree lines
        InitViewResources();
        measure_ = CreateCompatibleDC(nullptr);
    }
    void FreeResources()
    {
        if (measure_)
            DeleteDC(measure_);
        measure_ = nullptr;
        FreeViewResources();
        FreeBorControlResources();
        DestroyGdiResources();
        if (LightGreyPen)
            DeleteObject(LightGreyPen);
        LightGreyPen = nullptr;
        FreeScreenFonts();
    }

    // The "age" outline, measured, numbered from the window's left.
    VAR_V* Age()
    {
        if (!age_) {
            age_ = MakeCorpusMapOutline(maptest::LoadedVariables::Variable("age"), "VORLAN Sample", measure_);
            age_->NumberRows(0, kLeft);
        }
        return age_;
    }

    // Paints the outline's first rows from y 1, as a view with its heading
    // hidden places them.
    static void PaintOutline(HDC dc, VAR_V* root, const VAR_V* current)
    {
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < kRows; ++i) {
            VAR_V* row = FindRowNode(root, i, false, dc);
            if (!row)
                break;
            row->rowBox.top = 1 + i * MapRowHeight();
            row->rowBox.bottom = row->rowBox.top + static_cast<int>(row->labelExtent >> 16);
            row->PaintRow(dc, row == current, false);
        }
    }

    // The list rows of a variable (the variable, then its values in pre-order).
    static void PaintList(HDC dc, VAR* variable, const VAR* selected)
    {
        SetBkMode(dc, TRANSPARENT);
        int i = 0;
        for (VAR* n = variable; n; n = NextWithin(n, variable), ++i) {
            const RECT item{2 - MapIndentStep + MapIconWidth + 2, i * MapRowHeight(), kWidth,
                            (i + 1) * MapRowHeight()};
            VAR_V::PaintListRow(n, dc, item, n == selected);
        }
    }

    static HWND Show(const Panel& panel)
    {
        RegisterRecorderClasses();
        HWND window = CreateRecorder(
            panel.state.c_str(), WS_POPUP | WS_VISIBLE, panel.x, panel.y, kWidth, panel.height, nullptr, 0,
            [paint = panel.paint](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message == WM_ERASEBKGND)
                    return 1;
                if (message != WM_PAINT)
                    return std::nullopt;
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(w, &ps);
                RECT client{0, 0, kWidth, 2000};
                FillRect(dc, &client, WhiteBrush);
                paint(dc);
                EndPaint(w, &ps);
                return 0;
            });
        return window;
    }

    std::vector<Panel> Panels()
    {
        VAR_V* root = Age();
        const int height = kRows * MapRowHeight() + 2;
        VAR* category = maptest::LoadedVariables::Variable("category");
        return {
            {"map-rows-collapsed", 10, 10, 6 * MapRowHeight() + 2,
             [root](HDC dc) {
                 root->SetCollapsedTree(1);
                 root->collapsed = 0;
                 root->NumberRows(0, kLeft);
                 PaintOutline(dc, root, root);
             }},
            {"map-rows-open", 320, 10, height,
             [root](HDC dc) {
                 root->SetCollapsedTree(0);
                 root->NumberRows(0, kLeft);
                 PaintOutline(dc, root, maptest::RowAt(root, "18-25/SCV-003:A"));
             }},
            {"map-rows-crossed", 630, 10, height,
             [root](HDC dc) {
                 root->SetCollapsedTree(0);
                 root->NumberRows(0, kLeft);
                 VAR_V* value = maptest::RowAt(root, "18-25");
                 VAR_V* speaker = maptest::RowAt(root, "18-25/SCV-002:B");
                 value->flags |= 64;
                 speaker->flags |= 64;
                 PaintOutline(dc, root, value);
                 value->flags &= ~64u;
                 speaker->flags &= ~64u;
             }},
            {"map-rows-list", 10, 360, 17 * MapRowHeight(),
             [category](HDC dc) { PaintList(dc, category, category->FindByDisplayName("conversation")); }},
        };
    }

    TempFolder cwd_{TempFolder::Enter::Yes};
    maptest::LoadedVariables variables_;
    HDC measure_ = nullptr;
    VAR_V* age_ = nullptr;
};

TEST_F(MapRowsPicture, OutlineAndListRowsShowTheirLabelsIconsLinesAndMarks)
{
    std::vector<platform::PixelBuffer> pictures;
    for (const Panel& panel : Panels()) {
        HWND window = Show(panel);
        platform::Headless()->pump();
        SaveScreenshot(window, panel.state);
        pictures.push_back(platform::ComposeScreenImage(window));
    }
    const int h = MapRowHeight();
    const COLORREF grey = RGB(128, 128, 128);

    // Collapsed: the top row selected, its five values below with lines to it.
    const platform::PixelBuffer& collapsed = pictures[0];
    EXPECT_EQ(pixel(collapsed, kLeft + 4, 3), SelectionColour);
    const int connector = kLeft + MapIndentStep - 29; // the values' connector column
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const int middle = 1 + i * h - 1 + h / 2;
        EXPECT_EQ(pixel(collapsed, connector, middle), grey);
        EXPECT_EQ(pixel(collapsed, connector + 5, middle), grey) << "the line to the icon";
        EXPECT_EQ(pixel(collapsed, connector, 1 + i * h + h - 2), i < 5 ? grey : RGB(255, 255, 255))
            << "below the last value the line stops";
    }

    // Open: the selected speaker row, and the lines of the levels above it.
    const platform::PixelBuffer& open = pictures[1];
    VAR_V* speaker = maptest::RowAt(Age(), "18-25/SCV-003:A");
    ASSERT_LT(speaker->rowNumber, kRows);
    const int top = 1 + speaker->rowNumber * h;
    EXPECT_EQ(pixel(open, speaker->rowBox.right - 2, top + 2), SelectionColour);
    EXPECT_EQ(pixel(open, speaker->rowBox.left - 29, top + 1), grey) << "its own connector";
    EXPECT_EQ(pixel(open, speaker->rowBox.left - 29 - MapIndentStep, top + 1), grey)
        << "18-25 has values below it";
    // Its icon: not the background.
    int inked = 0;
    for (int y = top; y < top + h - 1; ++y)
        for (int x = speaker->rowBox.left - 18; x < speaker->rowBox.left - 2; ++x)
            inked += pixel(open, x, y) != RGB(255, 255, 255);
    EXPECT_GT(inked, 20);

    // Crossed out: the two diagonals in the red pen over the marked icons.
    const platform::PixelBuffer& crossed = pictures[2];
    for (const char* path : {"18-25", "18-25/SCV-002:B"}) {
        SCOPED_TRACE(path);
        VAR_V* row = maptest::RowAt(Age(), path);
        const int x = row->rowBox.left - 18, y = 1 + row->rowNumber * h - 1;
        EXPECT_EQ(pixel(crossed, x + 1, y + 1), RGB(255, 0, 0));
        EXPECT_EQ(pixel(crossed, x + 13, y + 1), RGB(255, 0, 0));
        EXPECT_EQ(pixel(crossed, x + 7, y + 7), RGB(255, 0, 0)) << "where they cross";
        EXPECT_EQ(pixel(open, x + 1, y + 1) == RGB(255, 0, 0), false) << "unmarked in the open picture";
    }

    // The list: the variable as "<all>" at the left, values indented by depth.
    const platform::PixelBuffer& list = pictures[3];
    VAR* category = maptest::LoadedVariables::Variable("category");
    VAR* conversation = category->FindByDisplayName("conversation");
    int row = 0;
    for (VAR* n = category; n != conversation; n = NextWithin(n, category))
        ++row;
    const RECT box =
        VAR_V::MeasureListRow(conversation, measure_, 2 - MapIndentStep + MapIconWidth + 2, row * h);
    EXPECT_EQ(box.left, 2 + MapIconWidth + 2 + 2 * MapIndentStep) << "three levels below the root";
    EXPECT_EQ(pixel(list, box.right - 2, box.top + 2), SelectionColour);
}

TEST_F(MapRowsPicture, OnTheDisplayTheRowsEqualTheHeadlessPictures)
{
    XvfbDisplay xvfb;
    std::string error;
    if (!xvfb.start(&error))
        GTEST_SKIP() << "no X display for the SDL test: " << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const std::vector<Panel> panels = Panels();
    std::vector<platform::PixelBuffer> pictures;
    for (const Panel& panel : panels) {
        HWND window = Show(panel);
        platform::Headless()->pump();
        pictures.push_back(platform::ComposeScreenImage(window));
    }

    // The same windows on the display, with the same resources made again there.
    FreeResources();
    DeleteMapOutline(age_);
    age_ = nullptr;
    platform::StartHeadless();
    auto backend = platform::SdlBackend::Create(&error);
    ASSERT_TRUE(backend) << error;
    platform::SdlBackend* sdl = backend.get();
    platform::InstallBackend(std::move(backend));
    MakeResources();
    const std::vector<Panel> again = Panels();
    std::vector<HWND> windows;
    for (const Panel& panel : again)
        windows.push_back(Show(panel));
    for (std::size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(again[i].state);
        platform::PixelBuffer shown;
        int differing = -1;
        std::string first;
        for (int round = 0; round < 300 && differing != 0; ++round) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            sdl->wait_for_events(sdl->now_ms() + 15);
            sdl->present();
            shown = xvfb.read(again[i].x, again[i].y, kWidth, again[i].height);
            if (shown.width() != pictures[i].width() || shown.height() != pictures[i].height())
                continue;
            differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.at(x, y) != pictures[i].at(x, y) && differing++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y);
        }
        SaveScreenshotPixels(shown, again[i].state + "-on-display");
        EXPECT_EQ(differing, 0) << "first difference at " << first;
    }
    FreeResources();
    StartKernel();   // destroys every window, then the SDL backend
    MakeResources(); // for the fixture's release
    unsetenv("SDL_VIDEODRIVER");
    xvfb.stop();
}

} // namespace

#endif
