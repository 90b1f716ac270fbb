// The column list of a map's table: building it, derived columns' titles
// and operands as columns come, go and move, widths and hit tests, the
// pending state of columns waiting for a search, the cells of every row as
// the list changes, and the one text of a cell.
#include "cmap/cell_text.h"
#include "cmap/stat_captions.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/var_v.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/settings_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

// A list of columns of the kinds, titled by a letter each ("A", "B", ...).
class Columns {
public:
    explicit Columns(std::vector<int> kinds)
    {
        // The captions are loaded before the first column is added and freed last in the
        // destructor, so they outlive the list.
        LoadStatCaptions();
        list_ = new HEADFRAME;
        for (int kind : kinds) {
            // The count before adding picks the letter: the first column is 'A' + 0, the third 'A'
            // + 2.
            const std::string title(1, static_cast<char>('A' + DLLIST::TotalCount(list_)));
            AddColumn(list_, -1, nullptr, title.c_str(), kind, 0, 0, MapTypeCorpus, nullptr, 0);
        }
        SetCurrentColumnList(list_);
    }
    ~Columns()
    {
        // Clears the current list before deleting it, so the shared setting does not keep pointing
        // at freed columns.
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(list_);
        FreeStatCaptions();
    }
    // The destructor deletes list_, so a copy would delete the same list twice.
    Columns(const Columns&) = delete;
    Columns& operator=(const Columns&) = delete;

    HEADFRAME* list() const { return list_; }
    QueryRecord* at(int i) const { return ColumnAt(list_, i); }
    // Appends a column of the kind over columns a and b and returns its index, which is the count
    // before adding. Existing indexes stay valid because nothing is inserted before them.
    int derive(int kind, int a, int b)
    {
        const int n = DLLIST::TotalCount(list_);
        AddDerivedColumn(list_, n, kind, a, b, 2, MapTypeCorpus);
        SetCurrentColumnList(list_);
        return n;
    }
    // Gives the operand pairs of the derived columns in list order, each followed by a space, as
    // in "1,3 ".
    std::string operands() const
    {
        std::string out;
        for (int i = 0; i < DLLIST::TotalCount(list_); ++i)
            if (IsDerivedKind(at(i)->kind))
                out += std::to_string(at(i)->operandA) + "," + std::to_string(at(i)->operandB) + " ";
        return out;
    }

private:
    // Owned: made in the constructor and deleted in the destructor.
    HEADFRAME* list_;
};

TEST(TableColumns, AddedColumnsHaveTheirKindsWidthsAndFlags)
{
    Columns c({ColumnTexts, ColumnQuery});
    // Two names in fields of 12 bytes: Texts is 5 letters and 7 zeros, Subtexts 8 and 4. A wrong
    // number of zeros would shift the second title.
    const char names[] = "Texts\0\0\0\0\0\0\0Subtexts\0\0\0\0";
    // The new columns go in at the front, which moves the constructor's two to indexes 2 and 3.
    AddPlainColumns(c.list(), names, 2, 12, 0, MapTypeCorpus);
    ASSERT_EQ(DLLIST::TotalCount(c.list()), 4);
    EXPECT_STREQ(c.at(0)->title, "Texts");
    EXPECT_STREQ(c.at(1)->title, "Subtexts");
    EXPECT_EQ(c.at(1)->kind, 1);
    EXPECT_EQ(c.at(2)->width, NewColumnWidth);
    // -1 marks a plain column as having no operand.
    EXPECT_EQ(c.at(3)->operandA, -1);
    // A derived column floats and is pending when an operand is.
    c.at(3)->flags |= ColumnPending;
    const int ratio = c.derive(ColumnRatio, 2, 3);
    // Compares the whole flags value, so an extra flag would fail too. The pending flag comes from
    // operand 3, marked just above.
    EXPECT_EQ(c.at(ratio)->flags, ColumnFloat | ColumnPending);
    EXPECT_EQ(c.at(ratio)->matchCount, -1);
    EXPECT_EQ(ColumnFloat, 2) << "the float flag is the value 2";
    int in_block = -1, column = -1;
    ASSERT_NE(FindColumn(c.list(), ColumnRatio, KindEqualsPredicate, in_block, column), nullptr);
    EXPECT_EQ(column, ratio);
    // The same search with another predicate: it looks for a column that uses column 3 as an
    // operand, and finds the ratio over 2 and 3.
    ASSERT_NE(FindColumn(c.list(), 3, UsesColumnPredicate, in_block, column), nullptr);
    EXPECT_EQ(column, ratio);
    // A miss must reset column to -1, not leave the index of the previous hit in it.
    EXPECT_EQ(FindColumn(c.list(), 30, KindEqualsPredicate, in_block, column), nullptr);
    EXPECT_EQ(column, -1);
}

TEST(TableColumns, DerivedColumnsAreTitledByTheirKindsFormat)
{
    Columns c({ColumnWords, ColumnTexts});
    struct Case {
        int kind;
        std::string title;
    } cases[] = {
        // Williams' chi-square statistic: the chi-square symbol with the
        // Williams mark, then the operands in brackets, no trailing bracket.
        {33 - 10, "\x8E\x9C\x99(A, B)"}, {ColumnRatio, "A / B"},      {12, "+95% CIn(A / B)"},
        {17, "-99% CIw(A / B)"},         {19, "sig[\x8E\x9C(A, B)]"}, {30, "G\x9C df(A, B)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        // Each derived column is appended, so operands 0 and 1 remain the columns titled A and B
        // through the whole loop.
        EXPECT_EQ(c.at(c.derive(k.kind, 0, 1))->title, k.title);
    }
}

TEST(TableColumns, OperandsFollowTheirColumnsWhenTheListChanges)
{
    struct Case {
        const char* name;
        ListChange change;
        int p, q;
        // Paired by position: the operand before[i] must become after[i]. Moving 1 to 3 sends 1 to
        // 3 and pulls 2 and 3 down to 1 and 2, while 0 and 4 lie outside the range and stay. The
        // -1 of a column without operands must survive an insert at 0, which shifts real indexes.
        std::vector<int> before, after; // operands
    } cases[] = {
        {"insert at 2", ListChange::Insert, 2, -1, {0, 1, 2, 3, 4}, {0, 1, 3, 4, 5}},
        {"delete 2 of five", ListChange::Delete, 2, -1, {0, 1, 3, 4}, {0, 1, 2, 3}},
        {"move 1 to 3", ListChange::Move, 1, 3, {0, 1, 2, 3, 4}, {0, 3, 1, 2, 4}},
        {"move 3 to 1", ListChange::Move, 3, 1, {0, 1, 2, 3, 4}, {0, 2, 3, 1, 4}},
        {"swap 1 and 4", ListChange::Swap, 1, 4, {0, 1, 2, 3, 4}, {0, 4, 2, 3, 1}},
        {"no operand", ListChange::Insert, 0, -1, {-1}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.before.size(); ++i)
            EXPECT_EQ(RenumberedOperand(c.before[i], c.change, c.p, c.q), c.after[i]) << c.before[i];
    }
    // Over a list: deleting column 2 of five takes an operand 4 to 3 and
    // leaves 1 alone; derived columns only.
    Columns c({ColumnQuery, ColumnQuery, ColumnQuery, ColumnQuery, ColumnQuery});
    c.derive(ColumnRatio, 1, 4);
    c.at(0)->operandA = 3; // not derived: never renumbered
    // The column is removed first and the operands renumbered afterwards; the 2 given to both
    // calls is its index in the old list.
    DLLIST::RemoveAt(c.list(), 2, nullptr);
    RenumberOperands(c.list(), ListChange::Delete, 2);
    EXPECT_EQ(c.operands(), "1,3 ");
    EXPECT_EQ(c.at(0)->operandA, 3);
}

TEST(TableColumns, WidthsOffsetsAndNavigationPassOverHiddenColumns)
{
    Columns c({ColumnQuery, ColumnQuery, ColumnQuery, ColumnQuery});
    c.at(1)->flags |= ColumnHidden;
    c.at(3)->width = 30;
    // The hidden column 1 adds nothing: columns 0 and 2 are 64 wide each and column 3 is 30, which
    // makes 158.
    EXPECT_EQ(VisibleWidth(c.list()), 64 + 64 + 30);
    int width = 0;
    // Column 3 starts after the two visible columns before it, at 64 + 64 = 128.
    EXPECT_EQ(ColumnOffsetAndWidth(c.list(), 3, width), 128);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(ColumnOffset(c.list(), 2), 64);
    int index = 0;
    // The result tells whether the index moved: from 0 it skips hidden column 1 and lands on 2.
    EXPECT_EQ(NextVisibleColumn(c.list(), index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(PreviousVisibleColumn(c.list(), index), 1);
    EXPECT_EQ(index, 0);
    // With no visible column further on, the call returns 0 and leaves the index where it was. The
    // same is checked at the right end below.
    EXPECT_EQ(PreviousVisibleColumn(c.list(), index), 0);
    EXPECT_EQ(index, 0);
    index = 3;
    EXPECT_EQ(NextVisibleColumn(c.list(), index), 0);
    EXPECT_EQ(index, 3);
    int total = 0;
    // The return value counts visible columns, while total takes in the hidden one.
    EXPECT_EQ(CountVisibleColumns(c.list(), total), 3);
    EXPECT_EQ(total, 4);
}

TEST(TableColumns, TheColumnAndTheBorderUnderAPoint)
{
    // Columns of 64 from x 100, the second hidden: visible edges at 164, 228 and 292.
    Columns c({ColumnQuery, ColumnQuery, ColumnQuery, ColumnQuery});
    c.at(1)->flags |= ColumnHidden;
    struct Case {
        // A column of -2 means a border and -1 means nothing. A border reaches from 1 before its
        // edge to 2 after it: edge 164 covers 163 to 166. The left side of the first column has no
        // border, so 101 and 102 give -1 and column 0 begins at 103.
        int x, column;
    } cases[] = {
        {101, -1}, {102, -1}, {103, 0}, {162, 0},  {163, -2}, {166, -2}, {167, 2},
        {226, 2},  {227, -2}, {290, 3}, {291, -2}, {294, -2}, {295, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        int column = 99;
        // The last three arguments are the x where the columns start and the left and right clip.
        QueryRecord* record = ColumnAtX(c.list(), k.x, column, 100, 0, 1000);
        EXPECT_EQ(column, k.column);
        EXPECT_EQ(record, k.column >= 0 ? c.at(k.column) : nullptr);
    }
    // A column left of the clip is passed over; none beyond the right clip.
    int column = 0;
    // x 150 lies in column 0, but that column ends at 164, before the left clip at 170.
    EXPECT_EQ(ColumnAtX(c.list(), 150, column, 100, 170, 1000), nullptr);
    EXPECT_EQ(column, -1);
    // x 250 lies in column 3, but past the right clip at 200.
    EXPECT_EQ(ColumnAtX(c.list(), 250, column, 100, 0, 200), nullptr);
    // BorderAtX reaches further than the border zone of ColumnAtX: 162 and 167 are inside columns
    // there, yet count as the border here. It names the visible column to the left of the edge, so
    // the hidden column 1 is not reported.
    EXPECT_EQ(BorderAtX(c.list(), 162, 100, 0, 1000), 0);
    EXPECT_EQ(BorderAtX(c.list(), 167, 100, 0, 1000), 0);
    EXPECT_EQ(BorderAtX(c.list(), 226, 100, 0, 1000), 2);
    EXPECT_EQ(BorderAtX(c.list(), 200, 100, 0, 1000), -1);
}

TEST(TableColumns, RescaledWidthsLeaveTheRestToTheLastColumnWithinItsLimits)
{
    struct Case {
        int total;
        double factor;
        // At factor 1.5 a width of 64 becomes 96, so three columns take 288 and the last gets
        // total - 288: 112 of 400. A rest of -88 is raised to 20 and one of 712 cut to 255. At
        // factor 5 the first three would be 320 and are cut to 255 as well.
        std::vector<std::uint32_t> widths;
    } cases[] = {
        {400, 1.5, {96, 96, 96, 112}},
        {200, 1.5, {96, 96, 96, 20}},   // the rest would be negative
        {1000, 1.5, {96, 96, 96, 255}}, // the rest would pass 255
        {10000, 5.0, {255, 255, 255, 255}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.total);
        // Rescaling changes the widths in place, so each case needs a fresh list of 64s.
        Columns c({ColumnQuery, ColumnQuery, ColumnQuery, ColumnQuery});
        RescaleColumnWidths(c.list(), k.total, k.factor);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.at(i)->width, k.widths[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(TableColumns, ADerivedColumnWaitsWhileAnOperandIsSearched)
{
    // Query columns 0 and 1; derived 2 over (0, 1), derived 3 over (2, 0).
    Columns c({ColumnQuery, ColumnQuery});
    const int d2 = c.derive(ColumnRatio, 0, 1);
    // Derived from a derived column, so the pending state has to travel two steps to reach it.
    const int d3 = c.derive(ColumnRatio, d2, 0);
    VAR_V root;
    root.EnsureStatFrame();
    // Nonzero, non-empty contents let the later check show that the state changes really emptied
    // the cells.
    for (int i = 0; i < 4; ++i)
        SetCell(root.cells, i, 7);

    // The third argument is the change: 1 starts a search, 0 ends it, and 2 here stands for a
    // change that leaves the pending flags alone.
    ChangeColumnState(c.list(), 0, 1, &root); // column 0's search starts
    for (int i : {0, d2, d3})
        EXPECT_TRUE(c.at(i)->flags & ColumnPending) << i;
    EXPECT_FALSE(c.at(1)->flags & ColumnPending);
    ChangeColumnState(c.list(), 1, 1, &root); // and column 1's
    // Ending one search must not clear the dependents blindly: column 2 still has operand 1
    // pending, and column 3 waits on column 2 although its other operand, 0, is done.
    ChangeColumnState(c.list(), 0, 0, &root); // column 0's ends: 1 still runs
    EXPECT_FALSE(c.at(0)->flags & ColumnPending);
    EXPECT_TRUE(c.at(d2)->flags & ColumnPending);
    EXPECT_TRUE(c.at(d3)->flags & ColumnPending) << "its operand 2 still waits";
    ChangeColumnState(c.list(), 1, 0, &root);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(c.at(i)->flags & ColumnPending) << i;
    // Each change empties the cells of the column and its dependents.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetCell(root.cells, i), CellEmpty) << i;
    // Both cells were emptied by the changes above, so they are filled again to tell which one the
    // next change empties.
    SetCell(root.cells, 1, 5);
    SetCell(root.cells, 0, 5);
    ChangeColumnState(c.list(), 1, 2, &root); // another change: flags stay
    // Column 0 does not depend on column 1, so its cell keeps the 5.
    EXPECT_EQ(GetCell(root.cells, 0), 5u);
    EXPECT_EQ(GetCell(root.cells, 1), CellEmpty);
    EXPECT_EQ(c.at(1)->dependents, nullptr) << "the dependents' lists are freed afterwards";
    // root is a local variable, so its members are released here and the row itself is not
    // deleted.
    root.FreeMembers();
}

TEST(TableColumns, EveryRowsCellsFollowTheColumns)
{
    Columns c({ColumnQuery, ColumnQuery, ColumnQuery});
    VAR_V root;
    auto* child = new VAR_V;
    ABSTREE::AppendChild(&root, child);
    // The parent and the child start with equal cells, so either can be checked after an operation
    // on the tree.
    for (VAR_V* row : {&root, child}) {
        row->EnsureStatFrame();
        for (int i = 0; i < 3; ++i)
            SetCell(row->cells, i, static_cast<std::uint32_t>(10 + i));
    }
    auto cells = [](VAR_V* row) {
        std::string out;
        for (int i = 0; i < DLLIST::TotalCount(row->cells); ++i)
            out += std::to_string(GetCell(row->cells, i)) + " ";
        return out;
    };
    // Each step works on the result of the one before, so reordering them changes the expected
    // strings. The calls start at the root and must reach the child too.
    InsertCellInTree(&root, 1, 99);
    EXPECT_EQ(cells(child), "10 99 11 12 ");
    MoveCellInTree(&root, 1, 3);
    EXPECT_EQ(cells(child), "10 11 12 99 ");
    SwapCellsInTree(&root, 0, 2);
    EXPECT_EQ(cells(&root), "12 11 10 99 ");
    RemoveCellInTree(&root, 1);
    EXPECT_EQ(cells(child), "12 10 99 ");
    SetCellInTree(&root, 2, CellEmpty);
    EXPECT_EQ(GetCell(root.cells, 2), CellEmpty);
    EXPECT_EQ(GetCell(child->cells, 2), CellEmpty);
    // A cell past a short list reads empty; writing it grows the list.
    EXPECT_EQ(GetCell(child->cells, 9), CellEmpty);
    // Writing index 5 to a list of three makes it six long. The count also shows that reading
    // index 9 just before did not grow the list.
    EXPECT_TRUE(SetCell(child->cells, 5, 1));
    EXPECT_EQ(DLLIST::TotalCount(child->cells), 6);
    // The child was made with new and is deleted here through the tree; the root's own members
    // follow.
    ABSTREE::DeleteChildren(&root);
    root.FreeMembers();
}

TEST(TableColumns, OneTextForEveryCellWhereverItShows)
{
    // Without the float flag a cell is read as a whole number and shown with commas between
    // thousands.
    QueryRecord count{};
    QueryRecord floats{};
    floats.flags = ColumnFloat;
    floats.decimals = 3;
    // A float column with 0 decimals: 2.7 must show as 2, so the fraction is cut and not rounded.
    QueryRecord whole{};
    whole.flags = ColumnFloat;
    // A cell is 32 bits wide whatever its column holds, so a float is stored by its bit pattern. A
    // plain conversion would turn 0.2102 into 0.
    const auto f = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    struct Case {
        std::uint32_t cell;
        const QueryRecord* column;
        CellTextUse use;
        const char* text;
    } cases[] = {
        {CellEmpty, &count, CellTextUse::Export, ""},
        {CellNoTest, &floats, CellTextUse::Screen, ""},
        {CellInfinity, &floats, CellTextUse::Screen, "\x9F"},
        {CellInfinity, &floats, CellTextUse::ScreenWithoutFont, "oo"},
        {CellInfinity, &floats, CellTextUse::InfoPane, "\x1B\xA5"},
        {CellInfinity, &floats, CellTextUse::Export, "infinity"},
        {CellError, &floats, CellTextUse::Export, "error"},
        {CellNotSignificant, &floats, CellTextUse::Screen, "ns"},
        {CellSignificant05, &floats, CellTextUse::Export, "0.050"},
        {CellSignificant01, &floats, CellTextUse::Export, "0.010"},
        {12345, &count, CellTextUse::Export, "12,345"},
        {0, &count, CellTextUse::Screen, "0"},
        {1234567, &count, CellTextUse::InfoPane, "1,234,567"},
        {f(0.2102f), &floats, CellTextUse::Screen, "0.210"},
        {f(-0.2001f), &floats, CellTextUse::Export, "-0.200"},
        {f(2.7f), &whole, CellTextUse::Export, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        char buffer[32];
        // The special cell values are settled before the number format: the same infinity cell
        // gives four different texts depending on the use, though the column is unchanged.
        EXPECT_STREQ(FormatCellText(c.cell, *c.column, c.use, buffer, sizeof buffer), c.text);
    }
    // Four bytes hold three characters and the closing zero, so "infinity" is cut to "inf" and
    // stays terminated.
    char small[4];
    EXPECT_STREQ(FormatCellText(CellInfinity, floats, CellTextUse::Export, small, sizeof small), "inf");
}

} // namespace

namespace {

// Copies the positions out chunk by chunk, taking the used entries of each, then deletes the set.
// The caller must not use the set afterwards.
std::vector<SentencePosition> positions_of(HitSetChunk* set)
{
    std::vector<SentencePosition> out;
    for (HitSetChunk* c = set; c; c = c->next)
        out.insert(out.end(), c->positions, c->positions + c->used);
    DeleteHitSet(set);
    return out;
}

// A pass over many rows reads their unit sets through one window of the
// file: a set longer than the window, sets met out of order and an offset
// past the end all read as the file holds them.
TEST(TableCells, APassReadsUnitSetsThroughAWindowOfTheFile)
{
    TempFolder folder;
    std::string bytes;
    std::vector<std::vector<SentencePosition>> sets;
    std::vector<std::int32_t> offsets;
    // The 40000 positions make the second set longer than the window, while the short sets around
    // it test the reads before and after it.
    for (std::uint32_t n : {3u, 40000u, 5u, 1u}) {
        std::vector<SentencePosition> positions;
        HitSetChunk* set = NewHitSet();
        for (std::uint32_t i = 0; i < n; ++i) {
            // Odd numbers, so no two positions are neighbours. The long set runs from 1 to 79999
            // and the short ones start at 100001, so a read from the wrong offset shows up in the
            // values.
            positions.push_back(2 * i + 1 + (n == 40000 ? 0 : 100000));
            AppendToHitSet(set, positions.back(), 1);
        }
        // Taken before the set is appended, so it is the offset of the set's first byte.
        offsets.push_back(static_cast<std::int32_t>(bytes.size()));
        AppendHitSetText(bytes, set, n, n);
        DeleteHitSet(set);
        sets.push_back(positions);
    }
    ASSERT_GT(bytes.size(), 1u << 16) << "the long set passes the first window";
    // The line end takes two bytes. Without it the last set has to end at the end of the file.
    bytes.resize(bytes.size() - 2); // the last set without its line end
    folder.write("textinfo.SSI", bytes);
    SetDefaultPaths();
    // Comes after the defaults, which would otherwise replace the test folder, and before
    // MapUnitFiles is made, so that it finds textinfo.SSI there.
    ReplaceText(&VariablesFolder, folder.path().string().c_str());
    {
        // Lives in a block of its own, so it is gone before the settings are freed and the
        // temporary folder is removed.
        MapUnitFiles files;
        // Goes forward through the file, then back to the long set and the first one, so the
        // window has to move both ways.
        for (std::size_t i : {0u, 1u, 2u, 3u, 1u, 0u}) {
            SCOPED_TRACE(i);
            std::uint32_t count = 0;
            EXPECT_EQ(positions_of(files.textInfoSet(offsets[i], count)), sets[i]);
            EXPECT_EQ(count, sets[i].size());
        }
        // Starts at 7 so that the 0 expected below must have been written by the call.
        std::uint32_t count = 7;
        EXPECT_EQ(files.textInfoSet(static_cast<std::int32_t>(bytes.size()) + 10, count), nullptr);
        EXPECT_EQ(count, 0u);
    }
    FreeSettings();
}

} // namespace
