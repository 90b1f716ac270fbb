// The display fonts, symbol texts and tab texts as a window shows them, for
// a person to look at and for the checks that hold across the two font
// modes: the same texts in the program's own screen font and in the
// fallbacks, the four drawn shapes, a symbol text with entities, break marks
// and blue runs, and a tab text fitted and cut.
#include "display_fonts_fixture.h"

#include "platform/gdi_window.h"
#include "platform/images.h"
#include "platform/resources.h"
#include "shell/display_text.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"
#include "shell/view_resources.h"
#include "support/gdi_canvas.h"
#include "support/message_recorder.h"
#include "support/screenshots.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace {

// Draws display texts, shapes, symbol texts and tab texts into memory canvases, shows each picture
// in a window and saves a screenshot. The painting runs once, while the window object is being
// constructed, so widths and line counts gathered by a paint function are ready for the checks
// after it. Those checks read the canvas pixels or compare measurements, and do not look at the
// screenshot. Fonts must be made before painting, and the global bitmap and break mark settings
// are put back in TearDown.
constexpr char kEsc = '\x1b';

// Builds the two-byte form of a special code in a symbol text: the escape byte, then the code. The
// braces matter, since they make a string of these two characters rather than calling a
// count-and-character constructor.
std::string pair(unsigned char code) { return std::string{kEsc, static_cast<char>(code)}; }

// Display texts of every kind: plain labels (bold in the fallback), a node
// tag with a feature list, the missing-word glyphs, a word set, and the
// connective and negation glyphs.
const std::vector<std::string> kDisplayTexts = {
    "Text fragment search",
    "the\xAB\xBC\xCE\xD0\xA8\xF3\xE7\xA9\xBE dog",
    "a \xBF \xAA end",
    "\xFB big large \xFD \xBC\xC1\xC4\xCA\xBE",
    "\xCE\xD0 \x8C \x80\xD6\xD0",
};

// A window whose client area shows a picture painted once.
class PictureWindow {
public:
    // The paint function is called here and not stored, so callers may capture locals by
    // reference. The canvas is painted before the window exists, because a visible window can be
    // asked to paint as soon as it is created.
    PictureWindow(int width, int height, const std::function<void(HDC)>& paint)
        : canvas_(std::make_unique<Canvas>(width, height))
    {
        paint(canvas_->dc());
        RegisterRecorderClasses();
        // The outer size allows for the border and caption: a picture of 460 by 130 gets a window
        // of 468 by 157. The handler keeps this object's address, so the object must not move
        // while the window can still be painted.
        window_ = CreateRecorder(
            "fonts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, width + 8, height + 27, nullptr, 0,
            [this](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message != WM_PAINT)
                    return std::nullopt;
                PAINTSTRUCT ps;
                // BeginPaint also marks the area as painted; without it Windows would keep sending
                // WM_PAINT.
                HDC dc = BeginPaint(w, &ps);
                BitBlt(dc, 0, 0, canvas_->width(), canvas_->height(), canvas_->dc(), 0, 0, SRCCOPY);
                EndPaint(w, &ps);
                return 0;
            });
    }
    HWND window() const { return window_; }
    const Canvas& canvas() const { return *canvas_; }

private:
    std::unique_ptr<Canvas> canvas_;
    HWND window_ = nullptr;
};

class FontPictures : public DisplayFontsTest {
protected:
    void SetUp() override
    {
        DisplayFontsTest::SetUp();
        LoadEntities(kTestEntities);
    }
    void TearDown() override
    {
        // These globals outlive a test. The symbol text test points the marker entry at a DC that
        // it deletes at its end, so the entry must not reach the next test. TearDown also runs
        // after a failed assertion.
        BreakMarkHeight = 0;
        SharedBitmaps[MarkerBitmap] = SharedBitmap{};
        DisplayFontsTest::TearDown();
    }

    static void label(HDC dc, int x, int y, const char* text)
    {
        // A negative height asks for a character height of 11 pixels, not a cell height.
        HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, RGB(128, 128, 128));
        TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
        // Leaves the text colour black whatever it was before, so callers set their own colour
        // after the label.
        SetTextColor(dc, RGB(0, 0, 0));
        // A font cannot be deleted properly while it is selected into a DC, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(font);
    }

    static void display_texts(HDC dc, int x)
    {
        SetBkMode(dc, TRANSPARENT);
        // Rows start at 20, below the labels, and are 22 pixels apart, so the fifth starts at 108
        // and fits a picture 130 high.
        int y = 20;
        for (const std::string& text : kDisplayTexts) {
            DrawDisplayText(dc, x, y, text.data(), static_cast<int>(text.size()));
            y += 22;
        }
    }
};

TEST_F(FontPictures, TheSameTextsInTheOwnFontAndInTheFallbacks)
{
    if (!MakeFonts(true))
        GTEST_SKIP() << "the build made no screen font";
    Canvas own(230, 130);
    // Drawing and measuring in the own font must be finished before FreeScreenFonts. The canvas
    // keeps the pixels, which are copied into the shared picture later.
    display_texts(own.dc(), 6);
    std::vector<int> own_widths;
    for (const std::string& text : kDisplayTexts)
        own_widths.push_back(DisplayTextWidth(MeasureDisplayText(own.dc(), text.data(), -1)));
    FreeScreenFonts();
    // With the font file gone, the second MakeFonts cannot pick up the font made by the first.
    std::filesystem::remove(cwd_.path() / ScreenFontFileName);
    ASSERT_TRUE(MakeFonts(false));

    PictureWindow shown(460, 130, [&](HDC dc) {
        label(dc, 6, 2, "own screen font");
        label(dc, 236, 2, "fallback fonts");
        // SRCAND leaves the target unchanged where the source is white, so the label already drawn
        // at the top survives. SRCCOPY would overwrite it.
        BitBlt(dc, 0, 0, 230, 130, own.dc(), 0, 0, SRCAND);
        display_texts(dc, 236);
    });
    headless().pump();
    SaveScreenshot(shown.window(), "fonts-display-texts");
    // The own font was made from the fallback faces: the same texts take
    // nearly the same room either way.
    for (std::size_t i = 0; i < kDisplayTexts.size(); ++i) {
        SCOPED_TRACE(i);
        const int fallback =
            DisplayTextWidth(MeasureDisplayText(shown.canvas().dc(), kDisplayTexts[i].data(), -1));
        // The tolerance is a fifth of the width plus 4 pixels: a text 100 wide may differ by 24.
        // The constant part keeps short texts from failing over a few pixels.
        EXPECT_NEAR(fallback, own_widths[i], own_widths[i] / 5 + 4);
    }
}

TEST_F(FontPictures, TheFourShapes)
{
    ASSERT_TRUE(MakeFonts(false));
    PictureWindow shown(260, 60, [&](HDC dc) {
        HFONT font =
            CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
        HGDIOBJ old = SelectObject(dc, font);
        const char* names[] = {"because", "female", "male", "dashline"};
        for (int shape = 0; shape < 4; ++shape) {
            label(dc, 8 + 62 * shape, 2, names[shape]);
            // Set after the label, which leaves black behind. Odd shapes are dark red and even
            // ones black, so the check can tell whether a shape follows the DC's text colour.
            SetTextColor(dc, shape % 2 ? RGB(128, 0, 0) : RGB(0, 0, 0));
            DrawGlyph(dc, 14 + 62 * shape, 20, shape);
        }
        SelectObject(dc, old);
        DeleteObject(font);
    });
    headless().pump();
    SaveScreenshot(shown.window(), "fonts-shapes");
    // Each shape has ink in its own colour.
    const std::vector<COLORREF> pixels = shown.canvas().pixels();
    for (int shape = 0; shape < 4; ++shape) {
        bool ink = false;
        // Each search covers 30 pixels from the shape's left edge, and the shapes are 62 apart, so
        // it ends before the next shape begins: 14 to 43, then 76 to 105. Starting at row 20
        // leaves out the labels.
        for (int y = 20; y < 56 && !ink; ++y)
            for (int x = 14 + 62 * shape; x < 14 + 62 * shape + 30 && !ink; ++x)
                ink = pixels[static_cast<std::size_t>(y) * 260 + x] ==
                      (shape % 2 ? RGB(128, 0, 0) : RGB(0, 0, 0));
        EXPECT_TRUE(ink) << shape;
    }
}

TEST_F(FontPictures, ASymbolTextWithEntitiesBreakMarksAndBlueRuns)
{
    ASSERT_TRUE(MakeFonts(false));
    HBITMAP marker = LoadBitmap(nullptr, MAKEINTRESOURCE(6007));
    ASSERT_NE(marker, nullptr);
    HDC marker_dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_marker = SelectObject(marker_dc, marker);
    // The entry borrows the memory DC with the marker selected into it. The test still owns both
    // and must keep them until the painting is done.
    SharedBitmaps[MarkerBitmap] = SharedBitmap{nullptr, nullptr, marker_dc, 4, 27, POINT{0, 0}};
    BreakMarkHeight = 20;
    const std::string lines[] = {
        "Greek " + pair(CodeOf("alpha")) + ", a phone " + pair(CodeOf("phone")) + ", drawn " +
            pair(CodeOf("because")) + pair(CodeOf("female")) + pair(CodeOf("male")) +
            pair(CodeOf("dashline")),
        "see " + pair(8) + "www.example.org\x08 for dis-" + pair(254) + "tant co" + pair(255) + "lour",
        "no such code " + pair(230) + "here, ligature ae" + pair(253) + " kept",
    };
    std::vector<int> widths;
    PictureWindow shown(420, 130, [&](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        FontTableEntry* entry = &FontTable[StyleFontEntry(3, false, false)];
        // Holds a reference while the font is selected. The matching release comes after the old
        // font is selected back, because it may delete the font.
        HFONT font = TakeTableFont(entry);
        HGDIOBJ old = SelectObject(dc, font);
        int y = 8;
        for (const std::string& line : lines) {
            // The break mark position is a global, not an argument of DrawSymbolText, so it has to
            // follow each line down.
            BreakMarkTop = y;
            widths.push_back(MeasureSymbolText(dc, entry, line.data(), static_cast<int>(line.size())));
            DrawSymbolText(dc, entry, 8, y, line.data(), static_cast<int>(line.size()), false);
            y += 30;
        }
        // Centred on the window's middle, on its full width.
        SetTextAlign(dc, TA_CENTER);
        // With TA_CENTER the x position is the middle of the text, and 210 is half the picture's
        // width. The three lines above start at 8, 38 and 68, so this one is at 98.
        DrawSymbolText(dc, entry, 210, y, lines[2].data(), static_cast<int>(lines[2].size()), true);
        SetTextAlign(dc, TA_LEFT);
        SelectObject(dc, old);
        ReleaseTableFont(entry);
    });
    headless().pump();
    SaveScreenshot(shown.window(), "fonts-symbol-text");
    // The reference is drawn in blue, the break mark shows the marker.
    const std::vector<COLORREF> pixels = shown.canvas().pixels();
    bool blue = false;
    // The search is limited to the second line, from its top at 38 and across its measured width,
    // since that is where the reference stands.
    for (int x = 8; x < 8 + widths[1] && !blue; ++x)
        for (int y = 38; y < 60 && !blue; ++y)
            blue = pixels[static_cast<std::size_t>(y) * 420 + x] == RGB(0, 0, 255);
    EXPECT_TRUE(blue);
    // The canvas already holds the finished picture, so the marker can go. It is taken out of its
    // DC first, as a selected bitmap cannot be deleted.
    SelectObject(marker_dc, old_marker);
    DeleteDC(marker_dc);
    DeleteObject(marker);
}

TEST_F(FontPictures, ATabTextFittedAndCut)
{
    ASSERT_TRUE(MakeFonts(false));
    const std::string source = "PREDGP\tsubject,\tnoun phrase\tsingular\tproper\tthird person\tcommon gender";
    // Fitting rewrites the characters in place, so each call gets its own copy of the source.
    std::string fitted = source, cut = source;
    int widths[2] = {}, heights[2] = {}, line_height = 0, lines[2] = {};
    PictureWindow shown(420, 150, [&](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        // The limits are 200 pixels and 6 lines here, and 2 lines in the next call. Both calls
        // write the same line_height, and the later value is used for drawing both texts.
        lines[0] = FitTextWithTabs(dc, &widths[0], &heights[0], &line_height, fitted.data(),
                                   static_cast<int>(fitted.size()), 200, 6);
        lines[1] = FitTextWithTabs(dc, &widths[1], &heights[1], &line_height, cut.data(),
                                   static_cast<int>(cut.size()), 200, 2);
        label(dc, 8, 2, "fitted, 200 pixels");
        label(dc, 218, 2, "cut at 2 lines");
        HBRUSH pale = CreateSolidBrush(RGB(255, 255, 223));
        // The boxes leave 2 pixels around the text horizontally: it starts at 8 in a box from 6,
        // and the right edge is 6 + width + 4, which is 2 past the text's end.
        const RECT boxes[] = {{6, 18, 6 + widths[0] + 4, 18 + heights[0] + 4},
                              {216, 18, 216 + widths[1] + 4, 18 + heights[1] + 4}};
        for (const RECT& box : boxes) {
            FillRect(dc, &box, pale);
            FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        DeleteObject(pale);
        // Passing c_str() makes drawing end at the first zero byte, while the string object keeps
        // its original size whatever the fitting wrote.
        DrawTextSwitchingFonts(dc, 8, 20 - DisplayFontOffset, line_height, fitted.c_str());
        DrawTextSwitchingFonts(dc, 218, 20 - DisplayFontOffset, line_height, cut.c_str());
    });
    headless().pump();
    SaveScreenshot(shown.window(), "fonts-tab-text");
    // More than two lines are needed at this width, which shows that the limit of 2 in the other
    // call really cuts something.
    EXPECT_GT(lines[0], 2);
    EXPECT_EQ(lines[1], 2);
    EXPECT_NE(cut.find("..."), std::string::npos);
    EXPECT_EQ(fitted.find('\t'), std::string::npos);
    // The fitted width may exceed the 200 pixels asked for, by at most one line height.
    EXPECT_LE(widths[0], 200 + line_height);
}

} // namespace
