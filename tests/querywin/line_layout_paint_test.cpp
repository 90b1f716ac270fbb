// Painting sentence lines: boxes that span their tokens and close at the
// next token and at the end of a row, the range underline, text colours,
// backgrounds and highlights, wrapped rows, and glyph bytes drawn through
// the symbol faces rather than as Latin letters.
#include "layout_fixture.h"

#include "platform/gdi.h"
#include "shell/draw_resources.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"
#include "shell/winmain.h"
#include "support/gdi_canvas.h"

#include <memory>
#include <string>
#include <vector>

using gdi_test::Canvas;

namespace {

constexpr int kOrigin = 10;
constexpr int kTop = 10;
constexpr int kBaseline = 17;

class LineLayoutPaint : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        AppInstance = GetModuleHandle(nullptr);
        TakeStockObjects();
        CreateGdiResources();
        canvas_ = std::make_unique<Canvas>(420, 80);
        SetBkMode(canvas_->dc(), TRANSPARENT);
        SetTextAlign(canvas_->dc(), TA_BASELINE);
    }
    void TearDown() override
    {
        canvas_.reset();
        if (LayoutSettings.colourBrush)
            DeleteObject(LayoutSettings.colourBrush);
        DestroyGdiResources();
        DeleteObject(LightGreyPen);
        LightGreyPen = nullptr;
        LayoutFixture::TearDown();
    }

    void Paint(const WordRecord* from = nullptr, const WordRecord* to = nullptr)
    {
        Measure();
        PaintLineLayout(layout_, canvas_->dc(), kOrigin, 400, 0, kTop, kBaseline, 0, false, 0, from, to);
        pixels_ = canvas_->pixels();
    }
    void PaintWrapped(int width, int row)
    {
        Measure();
        PaintLineLayout(layout_, canvas_->dc(), kOrigin, width, 0, kTop, kBaseline, width, true, row, nullptr,
                        nullptr);
        pixels_ = canvas_->pixels();
    }
    // The screen x where token n's box ends (its x + width + 4, shifted).
    int BoxRight(int n) const { return kOrigin + Right(n) + 4; }
    int BoxLeft(int n) const { return n == 0 ? kOrigin + X(0) - 2 : BoxRight(n - 1); }
    // The canvas as the last painting left it.
    COLORREF At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * canvas_->width() + x]; }
    // How many pixels of the rectangle have the colour.
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        const std::vector<COLORREF>& px = pixels_;
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += px[static_cast<std::size_t>(y) * canvas_->width() + x] == colour;
        return n;
    }

    std::unique_ptr<Canvas> canvas_;
    std::vector<COLORREF> pixels_;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST_F(LineLayoutPaint, ABoxOverThreeTokensClosesAtTheFourth)
{
    for (const char* text : {"aa", "bb", "cc"})
        AddWord(Word(text), 0, 0, token_mark::Box);
    AddWord(Word("dd"));
    Paint();
    const int middle = kTop + kLineHeight / 2;
    const int edge_top = kTop + 1, edge_bottom = kTop + kLineHeight - 1;
    // The left side, then no side between the boxed tokens, then the side
    // the fourth token draws to close the box.
    EXPECT_EQ(At(BoxLeft(0) - 1, middle), kBlack);
    EXPECT_EQ(At(BoxRight(0) - 1, middle), kWhite);
    EXPECT_EQ(At(BoxRight(1) - 1, middle), kWhite);
    EXPECT_EQ(At(BoxRight(2) - 1, middle), kBlack);
    // Top and bottom run across the three boxes and stop there.
    for (int x = BoxLeft(0) - 1; x < BoxRight(2); ++x) {
        EXPECT_EQ(At(x, edge_top), kBlack) << x;
        EXPECT_EQ(At(x, edge_bottom), kBlack) << x;
    }
    EXPECT_EQ(At(BoxRight(2) + 2, edge_top), kWhite);
    EXPECT_EQ(At(BoxRight(3) - 1, middle), kWhite);
}

TEST_F(LineLayoutPaint, ABoxClosesAtTheEndOfItsRowAndOpensAgainOnTheNext)
{
    for (const char* text : {"aaaa", "bbbb", "cccc"})
        AddWord(Word(text), 0, 0, token_mark::RedBox);
    Measure();
    const int width = Right(1) + 2; // two words on the first row
    ASSERT_EQ(WrapLineLayout(layout_, width), 2);
    PaintWrapped(width, -1);
    const COLORREF red = RGB(255, 0, 0);
    const int first_middle = kTop + kLineHeight / 2;
    const int second_middle = first_middle + kLineHeight;
    EXPECT_EQ(At(BoxRight(1) - 1, first_middle), red); // closed at the row's end
    EXPECT_EQ(At(BoxRight(0) - 1, first_middle), kWhite);
    // The third word starts the second row at the origin, with a left side
    // of its own and a right side at the end of the layout.
    const int third_left = kOrigin - 1;
    const int third_right = kOrigin + (Right(2) - (X(2) - 2)) + 4;
    EXPECT_EQ(At(third_left, second_middle), red);
    EXPECT_EQ(At(third_right - 1, second_middle), red);
}

TEST_F(LineLayoutPaint, ARangeUnderlinesFromItsFirstWordUpToTheWordBeforeItsEnd)
{
    std::vector<WordRecord*> w;
    for (const char* text : {"aa", "bb", "cc", "dd"}) {
        w.push_back(Word(text));
        AddWord(w.back());
    }
    Paint(w[1], w[3]);
    const COLORREF bar = SelectionColour;
    const int y = kTop + kLineHeight + 1; // below the line, inside the bar
    auto under = [&](int n) { return At((BoxLeft(n) + BoxRight(n)) / 2, y) == bar; };
    EXPECT_FALSE(under(0));
    EXPECT_TRUE(under(1));
    EXPECT_TRUE(under(2));
    EXPECT_FALSE(under(3));

    canvas_->clear(kWhite);
    Paint(w[2], nullptr); // to the end of the layout
    EXPECT_FALSE(under(1));
    EXPECT_TRUE(under(2));
    EXPECT_TRUE(under(3));
}

TEST_F(LineLayoutPaint, TextColoursAndBackgroundsByIndex)
{
    for (int n = 0; n < 8; ++n)
        AddLayoutToken("MM", 2, false, nullptr, n, 0, 0, 0, 0);
    Paint();
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_GT(Count(TokenTextColours[n], BoxLeft(n), kTop, BoxRight(n), kTop + kLineHeight), 4);
    }

    DeleteLineLayout(layout_);
    layout_ = NewLineLayout();
    LayoutSettings.current = layout_;
    canvas_->clear(kWhite);
    for (int n = 1; n < 8; ++n)
        AddLayoutToken("MM", 2, false, nullptr, 0, 0, 0, 0, n);
    Paint();
    for (int n = 1; n < 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(At(BoxLeft(n - 1) + 1, kTop + 2), PaleBackgrounds[n]);
    }
}

TEST_F(LineLayoutPaint, SpeakerBackgroundsShowOnlyWhenTheOwnerAsks)
{
    const int speaker = 3; // colour 2, placed as index + 1
    AddLayoutToken("MM", 2, false, nullptr, 0, 0, (speaker + 1) << token_place::SpeakerShift, 0, 0);
    Paint();
    EXPECT_EQ(At(BoxLeft(0) + 1, kTop + 2), kWhite);
    SetLayoutOwner(reinterpret_cast<HWND>(1), true);
    Paint();
    EXPECT_EQ(At(BoxLeft(0) + 1, kTop + 2), SpeakerColours[speaker]);
    ForgetLayoutOwner(reinterpret_cast<HWND>(1));
    EXPECT_FALSE(LayoutSettings.speakerBackgrounds);
}

TEST_F(LineLayoutPaint, HighlightedWordsAreFilledAndTheFocusWordInverted)
{
    const COLORREF highlight = RGB(255, 0, 0);
    WordRecord* plain = Word("MM");
    WordRecord* marked = Word("MM", highlight);
    WordRecord* focus = Word("MM", highlight);
    focus->flags |= 0x100;
    AddWord(plain);
    AddWord(marked);
    AddWord(focus);
    Paint();
    EXPECT_EQ(At(BoxLeft(0) + 1, kTop + 2), kWhite);
    EXPECT_EQ(At(BoxLeft(1) + 1, kTop + 2), highlight);
    EXPECT_EQ(At(BoxLeft(2) + 1, kTop + 2), highlight);
    // Black text on the highlight, white (inverted) on the focus word.
    EXPECT_GT(Count(kBlack, BoxLeft(1), kTop, BoxRight(1), kTop + kLineHeight), 4);
    EXPECT_GT(Count(kWhite, BoxLeft(2), kTop + 1, BoxRight(2), kTop + kLineHeight), 4);
    EXPECT_EQ(Count(kBlack, BoxLeft(2) + 1, kTop + 2, BoxRight(2) - 1, kTop + kLineHeight - 1), 0);
}

TEST_F(LineLayoutPaint, WrappedRowsAreDrawnALineApartOrOneByOne)
{
    for (const char* text : {"MMMM", "MMMM", "MMMM", "MMMM"})
        AddWord(Word(text));
    Measure();
    const int width = Right(1) + 2;
    ASSERT_EQ(WrapLineLayout(layout_, width), 2);
    auto ink = [&](int band) {
        return canvas_->width() * kLineHeight -
               Count(kWhite, 0, kTop + band * kLineHeight, canvas_->width(), kTop + (band + 1) * kLineHeight);
    };
    PaintWrapped(width, -1);
    EXPECT_GT(ink(0), 0);
    EXPECT_GT(ink(1), 0);
    const int both = ink(0);
    canvas_->clear(kWhite);
    PaintWrapped(width, 1); // only the second row, at the top
    EXPECT_GT(ink(0), 0);
    EXPECT_EQ(ink(1), 0);
    EXPECT_EQ(ink(0), both); // two words of the same shape on each row
}

TEST_F(LineLayoutPaint, GlyphBytesAreDrawnThroughTheSymbolFaces)
{
    struct Glyph {
        const char* bytes;
        int face; // token_font::Symbol or Wingdings
        const char* faceName;
    };
    const Glyph glyphs[] = {
        {"\xC4", token_font::Wingdings, "Wingdings"}, {"\xC5", token_font::Wingdings, "Wingdings"},
        {"\xD9", token_font::Symbol, "Symbol"},       {"\xDA", token_font::Symbol, "Symbol"},
        {"\xAC", token_font::Symbol, "Symbol"},
    };
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(g.bytes[0])));
        DeleteLineLayout(layout_);
        layout_ = NewLineLayout();
        LayoutSettings.current = layout_;
        canvas_->clear(kWhite);
        AddLayoutToken(g.bytes, 1, false, nullptr, 0, g.face, 0, 0, 0);
        Paint();
        const std::vector<COLORREF> drawn = canvas_->pixels();

        // The same byte in the symbol face, and as a Latin letter of the text font.
        auto draw_in = [&](HFONT font) {
            canvas_->clear(kWhite);
            HGDIOBJ old = SelectObject(canvas_->dc(), font);
            TextOut(canvas_->dc(), kOrigin + X(0), kTop + kBaseline, g.bytes, 1);
            SelectObject(canvas_->dc(), old);
            return canvas_->pixels();
        };
        FontTableEntry* entry = &FontTable[TextFontEntry(kScale, 0)];
        HFONT symbol = CreateFontVariant(entry, g.faceName, true, false, 1.0);
        HFONT latin = CreateFontVariant(entry, "Times New Roman", false, false, 1.0);
        const std::vector<COLORREF> as_symbol = draw_in(symbol);
        const std::vector<COLORREF> as_latin = draw_in(latin);
        DeleteObject(symbol);
        DeleteObject(latin);
        EXPECT_EQ(drawn, as_symbol);
        EXPECT_NE(drawn, as_latin);
        int ink = 0;
        for (COLORREF c : drawn)
            ink += c != kWhite;
        EXPECT_GT(ink, 4);
    }
}

TEST_F(LineLayoutPaint, UnwrappedPaintingStartsAtTheTokenOfStartX)
{
    for (const char* text : {"MMMM", "MMMM", "MMMM"})
        AddWord(Word(text));
    Measure();
    // From the second token on, shifted so that it stands where startX maps.
    PaintLineLayout(layout_, canvas_->dc(), kOrigin, 400, X(1), kTop, kBaseline, 0, false, 0, nullptr,
                    nullptr);
    pixels_ = canvas_->pixels();
    auto ink = [&](int left, int right) {
        return (right - left) * kLineHeight - Count(kWhite, left, kTop, right, kTop + kLineHeight);
    };
    EXPECT_GT(ink(kOrigin, kOrigin + Width(1)), 0);
    const int third = kOrigin + X(2) - X(1);
    EXPECT_GT(ink(third, third + Width(2)), 0);
    EXPECT_EQ(ink(third + Width(2) + 4, canvas_->width()), 0); // only two tokens drawn
}

} // namespace
