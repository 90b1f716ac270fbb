// The geometry of a query's diagram without the shell: measures, rows with
// their closing brackets, icons by kind, the search option icons and the
// hit tests; and, with a strip double whose every icon is one flat colour,
// which icon a row draws.
#include "cquery_test_support.h"

#include "core/pool.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/headless.h"
#include "query/cquery_diagram.h"
#include "query/query_registry.h"

#include <vector>

namespace {

// Icon (column, row) of the double is filled with colour column * 8 + row.
COLORREF IconColour(int column, int row) { return RGB(column * 8, row * 100 + 20, 7); }

// Installs doubles for the diagram's services before a test and puts the caller's services and
// ShowInQueryEditor back afterwards, since both are global and would leak into other tests. The
// strip handles are function-local statics because the service lambdas capture nothing, and so
// cannot reach members of the fixture.
class QueryDiagram : public CQueryTest {
protected:
    void SetUp() override
    {
        CQueryTest::SetUp();
        platform::StartHeadless();
        savedDiagram_ = SetDiagramServices(DiagramServices{});
        savedShow_ = ShowInQueryEditor;
        ShowInQueryEditor = 1;
        // Every label measures 6 pixels a byte and 13 high.
        DiagramServices services;
        // The size comes back packed, height in the high word and width in the low word. Two bytes
        // give (13 << 16) | 12. A negative length means a zero-terminated string. The device
        // context is ignored, so widths do not depend on installed fonts.
        services.measureText = [](HDC, const char* text, int length) -> DWORD {
            const int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
            return (13u << 16) | static_cast<DWORD>(6 * n);
        };
        // Reads strip() when called, not when installed. A strip made later by MakeStrip is
        // therefore picked up, and tests that never make one hand out a null strip.
        services.resources = [](DiagramResources& out) {
            out.iconStrip = strip();
            out.iconHeight = 16;
        };
        SetDiagramServices(services);
    }
    void TearDown() override
    {
        // The services go back first, so that nothing installed can hand out the strip while it is
        // being destroyed.
        SetDiagramServices(savedDiagram_);
        ShowInQueryEditor = savedShow_;
        // GDI does not delete a bitmap that is still selected into a device context, so the
        // original bitmap is selected back before the deletions. The handle is then cleared, which
        // gives the next test no strip until it makes its own.
        if (strip()) {
            SelectObject(strip(), old_bitmap());
            DeleteObject(strip_bitmap());
            DeleteDC(strip());
            strip() = nullptr;
        }
        platform::StartHeadless();
        CQueryTest::TearDown();
    }
    // Makes the strip double: 28 columns of two rows.
    static void MakeStrip()
    {
        HDC screen = GetDC(nullptr);
        strip() = CreateCompatibleDC(screen);
        // The bitmap is made compatible with the screen. A fresh memory context holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with that would lose the colours the tests
        // compare.
        strip_bitmap() = CreateCompatibleBitmap(screen, 28 * 16, 32);
        ReleaseDC(nullptr, screen);
        old_bitmap() = static_cast<HBITMAP>(SelectObject(strip(), strip_bitmap()));
        for (int column = 0; column < 28; ++column)
            for (int row = 0; row < 2; ++row) {
                HBRUSH brush = CreateSolidBrush(IconColour(column, row));
                // FillRect leaves out the right and bottom edges, so neighbouring icons do not
                // overlap. Column 22, row 1 covers x 352 to 367 and y 16 to 31.
                const RECT r{column * 16, row * 16, column * 16 + 16, row * 16 + 16};
                FillRect(strip(), &r, brush);
                DeleteObject(brush);
            }
    }
    static HDC& strip()
    {
        static HDC dc = nullptr;
        return dc;
    }
    static HBITMAP& strip_bitmap()
    {
        static HBITMAP bitmap = nullptr;
        return bitmap;
    }
    static HBITMAP& old_bitmap()
    {
        static HBITMAP bitmap = nullptr;
        return bitmap;
    }

    // The query (a and b and c) with its rows placed.
    static QueryPtr AndGroupOfThree()
    {
        // release() hands the leaves over to the group, which owns them from here on; the returned
        // pointer frees the whole tree.
        return Group(true, {FragmentLeaf("NP\n").release(), FragmentLeaf("VP\n").release(),
                            FragmentLeaf("AJP\n").release()});
    }

    DiagramServices savedDiagram_;
    int savedShow_ = 0;
};

TEST_F(QueryDiagram, AndGroupOfThreeLeavesWithGapsIsFourNodesInFiveRows)
{
    QueryPtr query = AndGroupOfThree();
    // Nothing has laid the nodes out yet, so their heights are set by hand. Four nodes of 16 make
    // 64, and the closing bracket adds one more row of 16 to make 80.
    for (ABSTREE* n = query.get(); n; n = ABSTREE::NextPreorder(n))
        static_cast<CQUERY*>(n)->height = 16;
    int height = 0;
    EXPECT_EQ(CQUERY::MeasureDiagramHeight(query.get(), height, false, 16), 4);
    EXPECT_EQ(height, 64);
    // The second measure yields 80 although height still held 64, so the result is set afresh and
    // not added to what was there.
    EXPECT_EQ(CQUERY::MeasureDiagramHeight(query.get(), height, true, 16), 5);
    EXPECT_EQ(height, 80);

    // Placed, the same five rows: the group, its leaves, its closing bracket.
    CQUERY::ResetLabels(query.get(), false, true);
    CQUERY* rows[8] = {};
    CQUERY* chain = nullptr;
    int counter = 0;
    query->PlaceDiagramRows(counter, rows, 8, 18, false, chain, nullptr);
    ASSERT_EQ(counter, 5);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(rows[0], query.get());
    EXPECT_EQ(rows[4], chain);
    EXPECT_TRUE(chain->IsClosingBracket());
    EXPECT_STREQ(chain->label, ")");
    // A bracket borrows nextSibling to point back at its group. It is no member of the tree, and
    // code that follows sibling links from a bracket would land on the group again.
    EXPECT_EQ(chain->nextSibling, query.get()) << "the bracket names the group it closes";
    EXPECT_EQ(chain->rect.left, query->rect.left);
    EXPECT_EQ(chain->rect.right, query->rect.right);
    // With a step of 18 the root stands at 2 * 18 = 36 and its leaves at 3 * 18 = 54. That leaves
    // one step to the left of the root's box for its icon.
    EXPECT_EQ(query->rect.left, 36);
    EXPECT_EQ(rows[1]->rect.left, 54) << "a level further in";
    EXPECT_EQ(CQUERY::FindByRowIndex(query.get(), 2), rows[2]);
    EXPECT_EQ(CQUERY::FindByRowIndex(query.get(), 4), nullptr) << "closing rows are not found";

    // Without brackets (the evaluable form) only the nodes have rows.
    CQUERY* none = nullptr;
    // Back to 0, so that the 4 below counts this placement alone.
    counter = 0;
    query->PlaceDiagramRows(counter, rows, 8, 18, true, none, nullptr);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(none, nullptr);
    // The caller owns the bracket chain, as the tree does not link to it. Freeing takes the
    // pointer by reference and clears it, so rows[] entries that named a bracket must not be used
    // after this.
    CQUERY::FreeBracketRows(chain);
    EXPECT_EQ(chain, nullptr);
}

TEST_F(QueryDiagram, RowsNeverPassTheArrayAndBracketRowsAreFreedWhole)
{
    QueryPtr query = Group(false, {AndGroupOfThree().release(), AndGroupOfThree().release()});
    // A heap array of four, so that the sanitizers see any write past it.
    std::vector<CQUERY*> rows(4);
    const std::int64_t before = PoolBlocksInUse;
    CQUERY* chain = nullptr;
    int counter = 0;
    query->PlaceDiagramRows(counter, rows.data(), 4, 18, false, chain, nullptr);
    // An inner group takes 1 + 3 + 1 = 5 rows; two of them plus the outer group and its bracket
    // make 12. The counter goes on past the capacity of 4, so a caller can learn how large an
    // array it needs.
    EXPECT_EQ(counter, 12) << "every row is counted";
    // The last slot that fits is filled: row 0 is the outer group, 1 the first inner group, 2 and
    // 3 its first two leaves.
    EXPECT_EQ(rows[3], query->firstChild->firstChild->nextSibling);
    // Brackets are made even when their rows lie beyond the array, so the chain, and not the
    // array, is what must be used to free them.
    EXPECT_EQ(PoolBlocksInUse, before + 3 * 2) << "three bracket rows, each a node and its label";
    CQUERY::FreeBracketRows(chain);
    EXPECT_EQ(PoolBlocksInUse, before);
}

TEST_F(QueryDiagram, LabelBoxesAndWidths)
{
    QueryPtr query = AndGroupOfThree();
    query->type = PropOperator;
    CQUERY::ResetLabels(query.get(), false, true);
    EXPECT_STREQ(query->label, "(");
    // An information context is enough for measuring text and needs no window. Passing it, where
    // other tests pass null, lets the placement fill in the label lengths and box widths checked
    // below.
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    CQUERY* rows[8] = {};
    CQUERY* chain = nullptr;
    int counter = 0;
    query->PlaceDiagramRows(counter, rows, 8, 18, false, chain, dc);
    CQUERY* leaf = rows[1];
    ASSERT_NE(leaf->label, nullptr);
    EXPECT_EQ(leaf->labelLength, static_cast<std::int32_t>(std::strlen(leaf->label)));
    // The box is the text width plus 7, so a label of two bytes would get 12 + 7 = 19.
    EXPECT_EQ(leaf->boxWidth, 6 * leaf->labelLength + 7);
    EXPECT_EQ(leaf->rect.right, leaf->rect.left + leaf->boxWidth);
    leaf->AttachWindow(nullptr, "Tree");
    // The attached title makes this leaf's row the widest: its four bytes take 24 pixels, and 32
    // more are set aside between box and title.
    EXPECT_EQ(CQUERY::MeasureDiagramWidth(query.get(), dc), leaf->rect.right + 4 * 6 + 32);
    CQUERY::FreeBracketRows(chain);
    DeleteDC(dc);

    // Glyph labels: the or-glyph at the root, the and-glyph below it.
    QueryPtr nested = Group(false, {AndGroupOfThree().release(), FragmentLeaf("NP\n").release()});
    // Both groups start out with the plain operator type. Asking ResetLabels for glyphs also
    // changes that type to the labelled kind, as the type checks below show, so the call does more
    // than replace text.
    nested->type = PropOperator;
    static_cast<CQUERY*>(nested->firstChild)->type = PropOperator;
    CQUERY::ResetLabels(nested.get(), true, true);
    EXPECT_STREQ(nested->label, DiagramOrGlyph);
    EXPECT_EQ(nested->type, QueryOrLabelled);
    EXPECT_STREQ(nested->firstChild->label, DiagramAndGlyph);
    EXPECT_EQ(static_cast<CQUERY*>(nested->firstChild)->type, QueryAndLabelled);
}

TEST_F(QueryDiagram, IconsByKindAndSearchState)
{
    struct Case {
        std::int32_t type, optionField;
        int column, row, style;
    } cases[] = {
        {PropOperator, 0, 22, 1, 4},     {QueryAndLabelled, 0, 23, 1, 4}, {QueryOrLabelled, 0, 24, 1, 4},
        {QueryVariable, 0, 19, 0, 1},    {QueryMarkup, 0, 20, 0, 2},      {QueryRandom, 0, 21, 1, 8},
        {QuerySentenceSet, 2, 12, 1, 2}, {QuerySentenceSet, 1, 15, 1, 2}, {QuerySelectionList, 3, 15, 0, 2},
        {PropFalse, 0, 20, 1, 6},        {PropTrue, 0, 19, 1, 0},         {QueryFragment, 0, 16, 0, 2},
        {QueryFragment, 1, 17, 0, 2},    {QueryFragment, 2, 18, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " field " << c.optionField);
        CQUERY node;
        node.type = c.type;
        node.optionField = c.optionField;
        // Neither -1 is an expected value, so a kind that forgets to set row or style fails here.
        int row = -1, style = -1;
        EXPECT_EQ(node.GetIconIndex(row, style), c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(style, c.style);
    }
    // A fragment whose record is still searching shows row 1 and style 3.
    QueryResult record{};
    record.progress = 40;
    CQUERY searching;
    searching.type = QueryFragment;
    searching.record = &record;
    int row = 0, style = 0;
    EXPECT_EQ(searching.GetIconIndex(row, style), 16);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(style, 3);
    // The record changes without the node being told, and the next call already answers
    // differently. The icon state is worked out from the record at the time of the call.
    record.progress = 100;
    searching.GetIconIndex(row, style);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(style, 2);
    // The record is a local that no registry handed out, so it is detached before the node's
    // destructor runs.
    searching.record = nullptr;
}

TEST_F(QueryDiagram, OptionIconsOnNormalAndIgnoredMaterialCaseDisregarded)
{
    CQUERY leaf;
    leaf.type = QueryFragment;
    leaf.options = 1 | 2 | 128; // both materials; case disregarded, accents matter
    std::vector<int> on;
    for (int i = 0; i < 7; ++i)
        if (leaf.IsOptionIconOn(i))
            on.push_back(i);
    EXPECT_EQ(on, (std::vector<int>{0, 1, 5}));
    // Bit 64 is now set and icon 5 goes off, while it was on above with the bit clear. Icon 6
    // stays off in both cases, where 128 is set.
    leaf.options = 8 | 16 | 32 | 64 | 128;
    on.clear();
    for (int i = 0; i < 7; ++i)
        if (leaf.IsOptionIconOn(i))
            on.push_back(i);
    EXPECT_EQ(on, (std::vector<int>{2, 3, 4}));
    // Indexes just outside 0 to 6 answer false, so callers may pass a failed hit test's -1
    // straight in.
    EXPECT_FALSE(leaf.IsOptionIconOn(7));
    EXPECT_FALSE(leaf.IsOptionIconOn(-1));
}

TEST_F(QueryDiagram, OptionIconHitsFromTheFirstIconToTheSeventh)
{
    CQUERY leaf;
    leaf.type = QueryFragment;
    leaf.rect = RECT{50, 1, 100, 15};
    // The icons begin 16 pixels right of the box, at 116, and are 16 wide: 116 to 131 is icon 0,
    // 132 starts icon 1, and 228 is past the seventh. The case start - 15 matters because -15 / 16
    // is 0 in C++, so dividing without checking the sign first would report icon 0.
    const int start = 100 + 16;
    struct Case {
        int x, expected;
    } cases[] = {
        {start - 15, -1},         {start - 1, -1},      {start, 0},        {start + 15, 0}, {start + 16, 1},
        {start + 6 * 16 + 15, 6}, {start + 7 * 16, -1}, {start + 200, -1}, {0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(leaf.HitTestOptionIcon(c.x), c.expected);
    }
    // A result file's name stands between the box and the icons.
    QueryResult record{};
    char name[] = "np.qtf";
    record.fileName = name;
    record.fileNameLength = 6;
    // The width is deliberately not the 6 * 6 = 36 that the text double would measure. The hits
    // below therefore show that the stored width is used: icon 0 moves from 116 to 116 + 40 + 16 =
    // 172.
    record.fileNameWidth = 40;
    leaf.record = &record;
    EXPECT_EQ(leaf.HitTestOptionIcon(start), -1);
    EXPECT_EQ(leaf.HitTestOptionIcon(start + 40 + 16), 0);
    leaf.record = nullptr;
    // Without the icons shown, or on another kind, no icon is hit.
    ShowInQueryEditor = 0;
    EXPECT_EQ(leaf.HitTestOptionIcon(start), -1);
    // Switched on again first, so that the next miss is due to the node's kind alone.
    ShowInQueryEditor = 1;
    leaf.type = QueryMarkup;
    EXPECT_EQ(leaf.HitTestOptionIcon(start), -1);
}

TEST_F(QueryDiagram, NodeHitsAndFocusRectangle)
{
    CQUERY leaf;
    leaf.type = QueryFragment;
    leaf.rect = RECT{54, 17, 80, 31};
    // Expected is 2 for the box, 1 for the icon and 0 for a miss; 3, further down, is the title.
    // The box runs from 54 to 79 and the icon from 37 to 53. The icon still answers at y 33, below
    // the box's bottom of 31, and stops at 34.
    struct Case {
        int x, y, expected;
    } cases[] = {
        {54, 20, 2}, {79, 20, 2}, {80, 20, 0},      {53, 20, 1},
        {37, 20, 1}, {36, 20, 0}, {40, 17 + 16, 1}, {40, 17 + 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(leaf.HitTestNode(c.x, c.y), c.expected);
    }
    const RECT& focus = leaf.GetFocusRect();
    // The focus rectangle takes in the icon's 18 pixels and goes one pixel beyond on all four
    // sides: 54 - 18 - 1 = 35 on the left, 80 + 1 = 81 on the right.
    EXPECT_EQ(focus.left, 54 - 18 - 1);
    EXPECT_EQ(focus.top, 16);
    EXPECT_EQ(focus.right, 81);
    EXPECT_EQ(focus.bottom, 32);

    leaf.title = DupString("Tree");
    leaf.titleWidth = 30;
    // The point x = 80 missed before the title was set. The title's zone starts right at the box's
    // edge, gap included, and runs to 142.
    EXPECT_EQ(leaf.HitTestNode(80, 20), 3);
    EXPECT_EQ(leaf.HitTestNode(80 + 32 + 30, 20), 3) << "the whole title answers";
    EXPECT_EQ(leaf.HitTestNode(80 + 33 + 30, 20), 0);
    EXPECT_EQ(leaf.GetFocusRect().right, 80 + 33 + 30 + 1);
    // The title came from DupString, so it goes back through FreeBlock. Clearing the pointer keeps
    // the leaf's destructor from meeting a freed block.
    FreeBlock(leaf.title);
    leaf.title = nullptr;

    CQUERY bracket;
    // On a node of default type this field alone makes it a closing row, which drops the icon from
    // both the hit test and the focus rectangle.
    bracket.optionField = 1;
    bracket.rect = leaf.rect;
    EXPECT_EQ(bracket.HitTestNode(53, 20), 0) << "a closing row has no icon";
    EXPECT_EQ(bracket.HitTestNode(60, 20), 2);
    EXPECT_EQ(bracket.GetFocusRect().left, 53);
}

TEST_F(QueryDiagram, RowPaintsItsIconAndClosingRowNone)
{
    MakeStrip();
    QueryPtr query = Group(true, {FragmentLeaf("NP\n").release()});
    query->type = PropOperator;
    CQUERY::ResetLabels(query.get(), false, true);
    CQUERY* rows[4] = {};
    CQUERY* chain = nullptr;
    int counter = 0;
    query->PlaceDiagramRows(counter, rows, 4, 18, false, chain, nullptr);
    ASSERT_EQ(counter, 3);
    // The rows were placed without a device context, and the vertical positions are set here: 16
    // pixels a row with one pixel free above and below, so row 1 runs from 17 to 31.
    for (int r = 0; r < 3; ++r) {
        rows[r]->rect.top = r * 16 + 1;
        rows[r]->rect.bottom = r * 16 + 15;
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 48);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, 200, 48};
    // The white ground gives the closing row a known colour to compare with, as a new bitmap's
    // contents are not defined.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int r = 0; r < 3; ++r)
        rows[r]->PaintDiagramNode(dc, false, true);

    // The group's operator icon, the leaf's fragment icon, nothing on the
    // closing row's icon place.
    EXPECT_EQ(GetPixel(dc, query->rect.left - 18 + 8, 8), IconColour(22, 1));
    // Samples the middle of the icon: x is 54 - 18 + 8 = 44 and y is 16 + 8 = 24. As the icons are
    // flat, one pixel tells which column and row of the strip was drawn.
    EXPECT_EQ(GetPixel(dc, rows[1]->rect.left - 18 + 8, 16 + 8), IconColour(16, 0));
    EXPECT_EQ(GetPixel(dc, chain->rect.left - 18 + 8, 32 + 8), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Freed last, because rows[2] and chain are the same node and both the painting and the pixel
    // checks use it.
    CQUERY::FreeBracketRows(chain);
}

} // namespace
