// Tests of fonts made from descriptions: which free face stands in for a
// Windows face, the character set each reports, the sizes the heights ask
// for, the byte tables, and the cache.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp1252.h"
#include "platform/font_cache.h"
#include "platform/font_face_map.h"
#include "platform/symbol_charsets.h"
#include "text_canvas.h"

using namespace platform;

namespace {

using text_test::make_font;

// The face and metrics are copied out, so they stay usable after the context and font they came
// from are gone.
struct FaceFound {
    std::string face;
    TEXTMETRIC metrics{};
};

// What a display information context reports for a font, as the program's
// start-up asks it.
FaceFound ask_display(HFONT font)
{
    // This function takes over the font it is given and deletes it, so a caller must pass a fresh
    // one and not use it afterwards. An information context is enough because nothing is drawn.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ old = SelectObject(ic, font);
    FaceFound out;
    char face[LF_FACESIZE] = {};
    GetTextFace(ic, sizeof face, face);
    out.face = face;
    GetTextMetrics(ic, &out.metrics);
    // The old object goes back first: a font should not be deleted while it is still selected into
    // a context.
    SelectObject(ic, old);
    DeleteDC(ic);
    DeleteObject(font);
    return out;
}

TEST(FontFaceTest, WindowsFacesResolveToTheirFreeFacesWithTheirCharacterSets)
{
    // The character set reported may differ from the one asked for, since it belongs to the face
    // that was found. The last row asks for the symbol set and gets ANSI.
    struct Case {
        const char* asked;
        BYTE charset_asked;
        const char* found;
        BYTE charset_reported;
    };
    const Case cases[] = {
        {"MS Sans Serif", ANSI_CHARSET, "Liberation Sans", ANSI_CHARSET},
        {"ms sans serif", ANSI_CHARSET, "Liberation Sans", ANSI_CHARSET},
        {"Arial", ANSI_CHARSET, "Liberation Sans", ANSI_CHARSET},
        {"Times New Roman", ANSI_CHARSET, "Liberation Serif", ANSI_CHARSET},
        {"Courier New", ANSI_CHARSET, "Liberation Mono", ANSI_CHARSET},
        {"Symbol", SYMBOL_CHARSET, "DejaVu Sans", SYMBOL_CHARSET},
        {"Wingdings", SYMBOL_CHARSET, "DejaVu Sans", SYMBOL_CHARSET},
        // The program's own font before it is loaded: a plain face, so the
        // start-up's check for the symbol character set says it is missing.
        {"TREL32", SYMBOL_CHARSET, "Liberation Sans", ANSI_CHARSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // The height is the same for every row, so that only the face name and the character set
        // vary.
        const FaceFound f = ask_display(make_font(c.asked, -13, FW_NORMAL, c.charset_asked));
        EXPECT_EQ(f.face, c.found);
        EXPECT_EQ(f.metrics.tmCharSet, c.charset_reported);
    }
}

TEST(FontFaceTest, UnknownFacesFollowPitchAndFamily)
{
    // Pitch wins over family: FIXED_PITCH with FF_SWISS gives the monospaced face although
    // FF_SWISS alone gives the sans one. FF_MODERN leads to the monospaced face even without the
    // pitch bit.
    struct Case {
        BYTE pitch_and_family;
        const char* family;
    };
    const Case cases[] = {{FF_ROMAN, "Liberation Serif"},
                          {FIXED_PITCH | FF_SWISS, "Liberation Mono"},
                          {FF_MODERN, "Liberation Mono"},
                          {FF_SWISS, "Liberation Sans"},
                          {FF_DONTCARE, "Liberation Sans"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        LOGFONT d{};
        d.lfPitchAndFamily = c.pitch_and_family;
        // The name must match neither a mapped nor an installed face, otherwise the pitch and
        // family would not be consulted.
        std::strcpy(d.lfFaceName, "No Such Face Anywhere");
        EXPECT_EQ(MapFaceName(d).family, c.family);
    }
}

TEST(FontFaceTest, AFaceNameFillingAllThirtyTwoBytesIsReadWithinThem)
{
    LOGFONT d{};
    // Windows face names sit in a fixed array, and a string function run on this one would read on
    // into whatever follows the structure.
    std::memset(d.lfFaceName, 'x', sizeof d.lfFaceName); // no terminator at all
    EXPECT_EQ(MapFaceName(d).family, "Liberation Sans");
    // The same description goes through the whole path of making and selecting a font, since the
    // mapping is not the only place that handles the name.
    HFONT font = CreateFontIndirect(&d);
    EXPECT_EQ(ask_display(font).metrics.tmCharSet, ANSI_CHARSET);
}

TEST(FontFaceTest, PositiveHeightsAreCellHeightsAndNegativeOnesCharacterHeights)
{
    // A positive height asks for the whole cell, ascent plus descent with the internal leading
    // included. Height 22 must therefore give a tmHeight of exactly 22.
    for (LONG h : {12, 15, 19, 22, 28, 35}) {
        SCOPED_TRACE(h);
        const TEXTMETRIC tm = ask_display(make_font("Arial", h)).metrics;
        EXPECT_EQ(tm.tmHeight, h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    }
    // A negative height asks for the cell without its internal leading. For -13, a face with 3
    // pixels of leading would report a tmHeight of 16.
    for (LONG h : {-13, -15, -20}) {
        SCOPED_TRACE(h);
        const TEXTMETRIC tm = ask_display(make_font("Times New Roman", h)).metrics;
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
        // If the leading were zero, cell height and character height would be equal and the check
        // above could not tell the two rules apart.
        EXPECT_GT(tm.tmInternalLeading, 0);
    }
}

TEST(FontFaceTest, MetricsMatchWindowsWhereLayoutsUseThem)
{
    // tmAveCharWidth weighs the lower-case letters as Windows does; "MS Sans
    // Serif" takes the sizes of Windows' raster face: a height picks the
    // largest size not above it.
    struct Case {
        const char* face;
        // For the raster sizes, a negative height is compared with cell minus leading, which is
        // 11, 13 or 16 in these rows, and a positive one with the cell, 13, 16 or 20. So -15 takes
        // 13 and its 16-pixel cell, -16 takes the 20-pixel cell, and 19 stops at 16.
        LONG height;
        // These three are checked together or not at all; the cell value alone decides.
        LONG cell, ascent, internal_leading; // -1: not checked
        // Has its own -1 test, so a row can check the average width without the cell, as the Arial
        // rows do.
        LONG average;
    } cases[] = {
        {"Arial", -13, -1, -1, -1, 6},
        {"Arial", -20, -1, -1, -1, 9},
        {"Times New Roman", -13, -1, -1, -1, 5},
        {"MS Sans Serif", -11, 13, 11, 2, 5}, // the dialog font, 8 point at 96 dots an inch
        {"MS Sans Serif", -13, 16, 13, 3, -1},
        {"MS Sans Serif", -15, 16, 13, 3, -1},
        {"MS Sans Serif", -16, 20, 16, 4, -1},
        {"MS Sans Serif", 13, 13, 11, 2, -1},
        {"MS Sans Serif", 19, 16, 13, 3, -1},
        {"MS Sans Serif", 8, 13, 11, 2, -1}, // below the smallest: the smallest
    };
    for (const Case& c : cases) {
        // The height is part of the trace because the same face appears in several rows.
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        const TEXTMETRIC tm = ask_display(make_font(c.face, c.height)).metrics;
        if (c.cell >= 0) {
            EXPECT_EQ(tm.tmHeight, c.cell);
            EXPECT_EQ(tm.tmAscent, c.ascent);
            EXPECT_EQ(tm.tmInternalLeading, c.internal_leading);
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        }
        if (c.average >= 0) {
            EXPECT_EQ(tm.tmAveCharWidth, c.average);
        }
    }
}

TEST(FontFaceTest, DialogFontGivesDialogBaseUnitsOfSixByThirteen)
{
    HFONT dialog = make_font("MS Sans Serif", -11); // 8 point at 96 dots an inch
    // The width unit is not tmAveCharWidth, which is 5 for this same font in the table above.
    // Using that value would make dialogs laid out in these units too narrow.
    const SIZE units = DialogBaseUnits(dialog);
    EXPECT_EQ(units.cx, 6);
    EXPECT_EQ(units.cy, 13);
    DeleteObject(dialog);
}

TEST(FontFaceTest, BoldAndItalicReachTheFaceAndTheMetrics)
{
    LOGFONT d{};
    d.lfHeight = -20;
    d.lfWeight = FW_BOLD;
    d.lfItalic = 1;
    std::strcpy(d.lfFaceName, "Arial");
    // Made directly from the description because the italic flag is needed as well as the weight;
    // ask_display deletes the font.
    const FaceFound bold = ask_display(CreateFontIndirect(&d));
    EXPECT_EQ(bold.metrics.tmWeight, FW_BOLD);
    EXPECT_EQ(bold.metrics.tmItalic, 1);
    // The metrics could be right while the wrong file was drawn, so the file chosen is checked
    // too.
    const auto file = FindFaceFile("Liberation Sans", FW_BOLD, true);
    ASSERT_TRUE(file);
    EXPECT_NE(file->path.find("BoldItalic"), std::string::npos) << file->path;
    // The file already has both styles in its outlines. Thickening or slanting it again would
    // apply them twice.
    EXPECT_FALSE(file->embolden);
    EXPECT_FALSE(file->oblique);

    // Bold text is wider than regular text of the same face and size.
    gdi_test::Canvas canvas(10, 10);
    // The text, height and canvas are the same in both measurements, so a difference in width can
    // come only from the weight.
    SIZE regular{}, heavy{};
    {
        gdi_test::Selected s(canvas.dc(), make_font("Arial", -20));
        GetTextExtentPoint32(canvas.dc(), "Hello world", 11, &regular);
    }
    {
        gdi_test::Selected s(canvas.dc(), make_font("Arial", -20, FW_BOLD));
        GetTextExtentPoint32(canvas.dc(), "Hello world", 11, &heavy);
    }
    EXPECT_GT(heavy.cx, regular.cx);
}

TEST(FontFaceTest, MakingTheSameFontAgainReusesIt)
{
    LOGFONT d{};
    d.lfHeight = -17;
    std::strcpy(d.lfFaceName, "Times New Roman");
    // The result is held for the rest of the test, so its address cannot be reused by another font
    // and comparing pointers stays meaningful.
    const auto first = RealizeFont(d);
    // Read after the first font is made, since fonts cached by earlier tests may already be
    // counted.
    const int size = FontCacheSize();
    std::strcpy(d.lfFaceName, "TIMES NEW ROMAN"); // face names ignore case
    EXPECT_EQ(RealizeFont(d).get(), first.get());
    EXPECT_EQ(FontCacheSize(), size);
    // One pixel of height is enough to need a font of its own; reusing the old one would give text
    // of the wrong size.
    d.lfHeight = -18;
    EXPECT_NE(RealizeFont(d).get(), first.get());
}

TEST(FontFaceTest, StockFontsMeasureAndDraw)
{
    gdi_test::Canvas canvas(80, 30);
    // Stock objects belong to the system, so they are selected and put back but not deleted.
    for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_FIXED_FONT}) {
        SCOPED_TRACE(stock);
        HGDIOBJ old = SelectObject(canvas.dc(), GetStockObject(stock));
        SIZE s{};
        EXPECT_TRUE(GetTextExtentPoint32(canvas.dc(), "Abc", 3, &s));
        EXPECT_GT(s.cx, 0);
        EXPECT_GT(s.cy, 0);
        SelectObject(canvas.dc(), old);
    }
}

TEST(FontFaceTest, FontsAreDrawingObjects)
{
    // The count is compared with its value at the start, because other objects may be alive in the
    // process.
    const int before = GdiLiveObjectCount();
    HFONT font = make_font("Arial", -12);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    LOGFONT back{};
    // The description returned is the one asked for, so the face is still "Arial" and not the free
    // face that stands in for it.
    EXPECT_TRUE(GetFontDescription(font, &back));
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_STREQ(back.lfFaceName, "Arial");
    EXPECT_EQ(GdiLiveObjectCount(), before + 1);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST(FontCharsetTest, Windows1252BytesMapToUnicode)
{
    // The rows cover the ASCII range, the block 0x80 to 0x9F where Windows-1252 departs from
    // Latin-1, and the edges around it. Byte 0x81 has no character assigned and maps to the code
    // of the same value, which keeps the round trip whole.
    const std::pair<unsigned char, char32_t> cases[] = {
        {'A', U'A'},       {0xE9, U'\u00E9'}, {0x80, U'\u20AC'}, {0x92, U'\u2019'},
        {0x9F, U'\u0178'}, {0xA0, U'\u00A0'}, {0x81, 0x81},      {0xFF, U'\u00FF'},
    };
    for (auto [byte, code] : cases) {
        SCOPED_TRACE(static_cast<int>(byte));
        EXPECT_EQ(Cp1252ToUnicode(byte), code);
        EXPECT_EQ(UnicodeToCp1252(code), byte);
    }
    // Greek alpha is not in the code page. The answer -1 lies outside 0 to 255, so it cannot be
    // taken for a byte.
    EXPECT_EQ(UnicodeToCp1252(U'\u03B1'), -1);
}

TEST(FontCharsetTest, SymbolAndWingdingsTablesGiveTheirCharacters)
{
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Symbol, 0x61), U'\u03B1'); // alpha
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Symbol, 0x57), U'\u03A9'); // Omega
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Symbol, 0xD9), U'\u2227'); // logical and
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Symbol, 0xDA), U'\u2228'); // logical or
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Symbol, 0xA5), U'\u221E'); // infinity
    // A byte without a character in the table gives 0, so callers have to test for it before
    // looking up a glyph.
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Symbol, 0x10), 0U);
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Wingdings, 0xFC), U'\u2714'); // tick
    EXPECT_EQ(SymbolByteToUnicode(SymbolTable::Wingdings, 0x6C), U'\u25CF'); // black circle
}

} // namespace
