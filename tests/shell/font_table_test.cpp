// The font table: made and freed by the store's start-up and release,
// reference-counted fonts, measurement slots in chained blocks, font
// variants, the painters' size fonts and the windows' font sets.
#include "display_fonts_fixture.h"

#include "shell/font_table.h"
#include "shell/symbol_text.h"
#include "support/gdi_canvas.h"

#include <array>
#include <cstring>
#include <string>

using gdi_test::Canvas;

namespace {

// Checks how the entries of the shared font table are described, borrowed, measured and freed. The
// fixture builds the table before each test, which then works on the global entries directly.
// Taking a font raises its entry's reference count, and giving back the last reference deletes the
// GDI font, so several tests compare a snapshot of the counts before and after. Measurement slots
// are numbered per entry and are filled without making the entry's own font. The last test drives
// the same table through application start-up and shutdown instead.
class FontTableTest : public DisplayFontsTest {
protected:
    void SetUp() override
    {
        DisplayFontsTest::SetUp();
        // A failure here keeps the test body from running, so the tests can use the entries
        // without checking that the table was made. False selects the fallback faces instead of
        // the program's own screen font.
        ASSERT_TRUE(MakeFonts(false));
    }

    static std::array<int, FontTableSize> references()
    {
        // Returned by value, so the snapshot stays fixed while the table changes and two snapshots
        // compare with ==.
        std::array<int, FontTableSize> counts{};
        for (int i = 0; i < FontTableSize; ++i)
            counts[i] = FontTable[i].references;
        return counts;
    }
};

TEST_F(FontTableTest, TheTableHoldsSixDisplaySizesAndThirtyTwoStyleFonts)
{
    const int display[] = {12, 15, 19, 22, 28, 35};
    for (int i = 0; i < DisplaySizeEntries; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(FontTable[i].description.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(FontTable[i].description.lfHeight, display[i]);
        EXPECT_EQ(FontTable[i].description.lfWeight, FW_NORMAL);
        EXPECT_EQ(FontTable[i].font, nullptr) << "made on first use";
    }
    const int style[] = {13, 16, 18, 19, 20, 22, 24, 28};
    for (int size = 0; size < StyleFontSizes; ++size)
        for (int italic = 0; italic < 2; ++italic)
            for (int semibold = 0; semibold < 2; ++semibold) {
                // Style entries follow the display sizes, with the size varying fastest, then
                // italic, then weight. Size 3 in italic and normal weight is 3 + 8 = 11 places
                // after the last display entry's successor; semibold adds another 16.
                const FontTableEntry& e = FontTable[DisplaySizeEntries + size + 8 * italic + 16 * semibold];
                EXPECT_STREQ(e.description.lfFaceName, "Times New Roman");
                EXPECT_EQ(e.description.lfHeight, style[size]);
                EXPECT_EQ(e.description.lfItalic, italic);
                EXPECT_EQ(e.description.lfWeight, semibold ? FW_SEMIBOLD : FW_NORMAL);
            }
}

TEST_F(FontTableTest, SizeSevenIsTwentyEightPixelsAndSizeEightThirtyOne)
{
    Canvas canvas(10, 10);
    HGDIOBJ before = GetCurrentObject(canvas.dc(), OBJ_FONT);
    const auto counts = references();
    // Size 0 gives the first style height, 13, and size 7 the last, 28. Size 8 goes past the eight
    // style sizes and gives 31, a height that none of the table's style entries has.
    for (const auto& [size, height] : {std::pair{7, 28}, std::pair{8, 31}, std::pair{0, 13}}) {
        SCOPED_TRACE(size);
        SelectFontBySize(canvas.dc(), size);
        TEXTMETRIC tm{};
        GetTextMetrics(canvas.dc(), &tm);
        // Positive heights in a font description are cell heights, so tmHeight can be compared
        // with them directly.
        EXPECT_EQ(tm.tmHeight, height);
        ReleaseSizeFont(canvas.dc());
        EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), before) << "the replaced font is back";
    }
    EXPECT_EQ(references(), counts);
    // Measuring selects a font as well, so the font in the DC and the counts are checked again
    // afterwards.
    EXPECT_GT(MeasureTextBySize(canvas.dc(), 7, "caption", 7),
              MeasureTextBySize(canvas.dc(), 0, "caption", 7));
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), before);
    EXPECT_EQ(references(), counts);
}

TEST_F(FontTableTest, AFontSetMadeAndReleasedLeavesEveryCountAsItWas)
{
    const auto counts = references();
    const int objects = GdiLiveObjectCount();
    // With a null set the function allocates one, which DeleteFontSet takes back below. A set
    // given by the caller, such as preview, goes to ReleaseFontSet instead.
    FontSet* frame = CreateFontSet(nullptr, 0, 6, 2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->fonts[0], FontTable[0].font);
    EXPECT_EQ(frame->fonts[1], FontTable[0].font);
    EXPECT_EQ(frame->fonts[2], FontTable[1].font);
    // The set's first two fonts both come from the entry asked for and each counts as a reference,
    // hence 2. The third comes from entry 1.
    EXPECT_EQ(FontTable[0].references, 2);
    EXPECT_EQ(FontTable[1].references, 1);
    EXPECT_EQ(frame->first, 6);
    EXPECT_EQ(frame->second, 2);
    FontSet preview{};
    CreateFontSet(&preview, 4, 10, 3);
    EXPECT_EQ(FontTable[4].references, 2);
    // Both sets borrow entry 1 for their third font, so its count rises to 2 although the sets ask
    // for different entries.
    EXPECT_EQ(FontTable[1].references, 2);
    ReleaseFontSet(&preview);
    DeleteFontSet(frame);
    EXPECT_EQ(references(), counts);
    EXPECT_EQ(FontTable[0].font, nullptr) << "deleted at its last reference";
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(FontTableTest, AFontStillInUseAtTheEndIsReportedAndDeleted)
{
    errors_.set_string(296, "Deleting font, referrals = %d.");
    // Two takes share one font, so the end produces a single report carrying the count 2, not one
    // report per reference.
    TakeTableFont(&FontTable[3]);
    TakeTableFont(&FontTable[3]);
    FreeScreenFonts();
    EXPECT_EQ(errors_.texts(), std::vector<std::string>{"Deleting font, referrals = 2."});
    EXPECT_EQ(FontTable[3].font, nullptr);
}

TEST_F(FontTableTest, SlotsChainBlocksOfSixteenAndFreedSlotsComeBack)
{
    FontTableEntry* entry = &FontTable[2];
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(AllocFontSlot(entry), i);
    ASSERT_NE(entry->next, nullptr);
    ASSERT_NE(entry->next->next, nullptr);
    // Forty slots fill two blocks of 16 and leave 40 - 32 = 8 in the third.
    EXPECT_EQ(entry->next->next->slotsUsed, 8);
    EXPECT_EQ(FontSlotWidths(entry, 40), nullptr) << "not handed out";
    // The third block still has room, yet nothing is found: the search covers slots that were
    // handed out and freed, not those never used. The index pointer may be null.
    EXPECT_EQ(FindFreeFontSlot(entry, nullptr), nullptr);

    FreeFontSlot(entry, 21);
    int index = -1;
    // The result is the block, and the index counts within it: slot 21 is 21 - 16 = 5 in the
    // second block.
    EXPECT_EQ(FindFreeFontSlot(entry, &index), entry->next);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(AllocFontSlot(entry), 21);
    // A freed slot is reused before the numbering grows, so 21 comes back first and then 40
    // follows.
    EXPECT_EQ(AllocFontSlot(entry), 40);

    // A slot measured only in item 3 stays taken.
    FreeFontSlot(entry, 3);
    EXPECT_EQ(AllocFontSlot(entry), 3);
    EXPECT_EQ(AllocFontSlot(entry), 41);
}

TEST_F(FontTableTest, SlotsHoldTheMeasuredSizes)
{
    Canvas canvas(10, 10);
    FontTableEntry* entry = &FontTable[1];
    const int slot = AllocFontSlot(entry);
    // The number before the slot picks the item within it, which is also the index into the arrays
    // that FontSlotWidths and FontSlotHeights return.
    MeasureTextWithFont(entry, canvas.dc(), "PREDGP", 0, slot);
    MeasureTextWithFont(entry, canvas.dc(), "INTERJEC", 1, slot);
    // The expected extents come from a separate font made from the same description, so they do
    // not depend on the entry's own font.
    HFONT font = CreateFontIndirect(&entry->description);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SIZE predgp{}, a{}, longest{};
    GetTextExtentPoint32(canvas.dc(), "PREDGP", 6, &predgp);
    GetTextExtentPoint32(canvas.dc(), "A", 1, &a);
    GetTextExtentPoint32(canvas.dc(), "supersede", 9, &longest);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    EXPECT_EQ(FontSlotWidths(entry, slot)[0], predgp.cx);
    EXPECT_EQ(FontSlotHeights(entry, slot)[0], predgp.cy);
    EXPECT_GT(FontSlotWidths(entry, slot)[1], 0);

    const char* words[] = {"a", "supersede", "tree"};
    MeasureSlotTexts(entry, canvas.dc(), words, slot);
    // Item 3 keeps the width of the widest word. Its height is the font's, the same for any single
    // line, so the extent of "A" serves for comparison.
    EXPECT_EQ(FontSlotWidths(entry, slot)[3], longest.cx);
    EXPECT_EQ(FontSlotHeights(entry, slot)[3], a.cy);
    EXPECT_EQ(entry->font, nullptr) << "measured with a temporary font";
}

TEST_F(FontTableTest, VariantsChangeOnlyWhatTheyAskAndLeaveTheEntryAsItWas)
{
    FontTableEntry* entry = &FontTable[StyleFontEntry(3, true, false)];
    const LOGFONT before = entry->description;
    struct Case {
        const char* face;
        bool symbol, bold;
        double scale;
        // Null means the requested face is too long and its first 31 characters are expected:
        // lfFaceName holds 32, including the terminator.
        const char* face_made;
        int height, weight;
        BYTE charset;
    };
    const std::string long_face(40, 'F');
    const Case cases[] = {
        {nullptr, false, false, 1.0, "Times New Roman", 19, FW_NORMAL, ANSI_CHARSET},
        {"Arial", false, true, 1.5, "Arial", 28, FW_BOLD, ANSI_CHARSET},
        {"Symbol", true, false, 0.5, "Symbol", 9, FW_NORMAL, SYMBOL_CHARSET},
        {long_face.c_str(), false, false, 1.0, nullptr, 19, FW_NORMAL, ANSI_CHARSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face ? c.face : "(entry's face)");
        // Scaled heights drop the fraction: 19 * 1.5 = 28.5 gives 28, and 19 * 0.5 = 9.5 gives 9.
        // The caller owns the returned font and deletes it.
        HFONT font = CreateFontVariant(entry, c.face, c.symbol, c.bold, c.scale);
        LOGFONT made{};
        ASSERT_TRUE(GetFontDescription(font, &made));
        EXPECT_EQ(std::string(made.lfFaceName), c.face_made ? c.face_made : std::string(31, 'F'));
        EXPECT_EQ(made.lfHeight, c.height);
        EXPECT_EQ(made.lfWeight, c.weight);
        EXPECT_EQ(made.lfCharSet, c.charset);
        EXPECT_EQ(made.lfItalic, 1);
        DeleteObject(font);
        // Comparing bytes also covers the part of the face name after its terminator, so leftovers
        // of a longer name would show.
        EXPECT_EQ(std::memcmp(&entry->description, &before, sizeof before), 0);
    }
}

TEST_F(FontTableTest, TheStoreStartUpMakesTheTableAndItsReleaseFreesIt)
{
    // Frees what SetUp made, so that the table checked below comes from InitApplication.
    FreeScreenFonts();
    RemoveScreenFontService();
    InstallScreenFontService();
    InitApplication("");
    EXPECT_EQ(DisplayFontCount, 3);
    EXPECT_STREQ(FontTable[StyleFontEntry(7, false, true)].description.lfFaceName, "Times New Roman");
    FontSet set{};
    // Deliberately not released before shutdown: entry 5 is left with two references and entry 1
    // with one.
    CreateFontSet(&set, 5, 0, 0);
    ShutdownApplication();
    RemoveScreenFontService();
    EXPECT_EQ(DisplayFontCount, 0);
    EXPECT_EQ(DisplayFonts[1], nullptr);
    // Stops the test if the number of reports differs, before they are indexed. They come in table
    // order, entry 1 ahead of entry 5.
    ASSERT_EQ(errors_.texts().size(), 2u) << "the set's two fonts were still in use";
    EXPECT_EQ(errors_.texts()[0], "Deleting font, referrals = 1.");
    EXPECT_EQ(errors_.texts()[1], "Deleting font, referrals = 2.");
    // Shutdown has already deleted the fonts themselves, so just the array that held their handles
    // is freed.
    FreeBlock(set.fonts);
}

} // namespace
