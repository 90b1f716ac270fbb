// map_row_numbers.cpp: the numbers of an outline's rows, the row at a
// number, the rows a view shows, and the outline's open and collapsed state.
//
// Each row knows its number and how many rows its open descendants take
// (rows below), so the row at a number is found by one descent: at each
// level the last child whose number is not past it.
#include "cmap/map_rows.h"

#include "cmap/lexicon_rows.h"

#include "cmap/table_cells.h"
#include "cmap/table_statistics.h"
#include "core/display_coding.h"
#include "core/pool.h"

#include <cstring>
#include <string>

std::uint8_t MapCollapsedState = 0;

namespace {

// How far around the view rows are made ready.
constexpr int kPrepareMargin = 30;

int label_width(const VAR_V* row) { return static_cast<int>(row->labelExtent & 0xFFFF); }

VAR_V* top_of(VAR_V* row)
{
    while (row->parent)
        row = row->Parent();
    return row;
}

struct Preparation {
    Preparation(MapRowView& v, int from, int to) : view(v), low(from), high(to) {}
    MapRowView& view;
    int low, high; // rows prepared
    int stored = 0;
    MapUnitFiles files;
};

void prepare(VAR_V* row, Preparation& p)
{
    if (row->rowNumber + row->rowsBelow < p.low || row->rowNumber > p.high)
        return;
    if (row->cells) {
        FillQueryCells(row->cells, row, nullptr, 0, 0, nullptr, &p.files);
        if (p.view.derivedCells)
            ComputeDerivedCells(row, &p.files);
    }
    const int slot = row->rowNumber - p.view.firstRow;
    if (slot >= 0 && slot <= p.view.visibleRows && slot < p.view.capacity) {
        p.view.rows[slot] = row;
        if (slot + 1 > p.stored)
            p.stored = slot + 1;
    }
    if (row->collapsed)
        return;
    for (VAR_V* child = row->FirstChild(); child; child = child->Next())
        prepare(child, p);
}

} // namespace

namespace {

// The Lexicon's and the Structary's roots number, find and prepare their
// rows with the lines read lazily from the index.
bool lexicon_root(const VAR_V* row)
{
    return CurrentLexicon && row && (row->nodeKind == MapRowLexicon || row->nodeKind == MapRowStructary);
}

} // namespace

int VAR_V::NumberRows(int counter, int x)
{
    if (lexicon_root(this))
        return NumberLexiconRows(CurrentLexicon, this, counter, x);
    rowBox.left = x;
    rowBox.right = x + label_width(this) + 7 + MapOutlineMargin;
    rowNumber = counter++;
    if (!collapsed)
        for (VAR_V* child = FirstChild(); child; child = child->Next())
            counter = child->NumberRows(counter, x + MapIndentStep);
    rowsBelow = counter - rowNumber - 1;
    return counter;
}

void RenumberFrom(VAR_V* row)
{
    if (!row)
        return;
    // The rows before `row` keep their numbers; numbering the whole outline
    // again gives them the same ones and every later row its new one.
    VAR_V* root = top_of(row);
    root->NumberRows(root->rowNumber, root->rowBox.left);
}

VAR_V* FindRowNode(VAR_V* root, int row, bool /*whole*/, HDC /*font*/)
{
    if (lexicon_root(root))
        return FindLexiconRow(CurrentLexicon, root, row);
    if (!root || row < root->rowNumber || row > root->rowNumber + root->rowsBelow)
        return nullptr;
    VAR_V* node = root;
    while (node->rowNumber != row) {
        if (node->collapsed)
            return nullptr;
        VAR_V* next = nullptr;
        for (VAR_V* child = node->FirstChild(); child && child->rowNumber <= row; child = child->Next())
            next = child;
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

int PrepareVisibleRows(VAR_V* root, MapRowView& view, HDC /*font*/)
{
    if (!root || !view.rows || view.capacity <= 0)
        return 0;
    for (int i = 0; i < view.capacity; ++i)
        view.rows[i] = nullptr;
    if (lexicon_root(root)) {
        // Lines come within the margin of the view; those far from it go.
        const int first = view.firstRow - kPrepareMargin,
                  last = view.firstRow + view.visibleRows + 1 + kPrepareMargin;
        ExpandEntriesInRange(CurrentLexicon, root, first, last);
        CollapseFarEntries(CurrentLexicon, first, last, view.current);
        NumberLexiconRows(CurrentLexicon, root, root->rowNumber, root->rowBox.left);
    }
    Preparation p(view, view.firstRow - kPrepareMargin,
                  view.firstRow + view.visibleRows + 1 + kPrepareMargin);
    prepare(root, p);
    return p.stored;
}

int ScrollRowsIntoView(VAR_V* root, int target, int offset, HDC font)
{
    // Rows that are filled lazily (the Lexicon's lines) come into being
    // here; the Corpus Map's rows all exist, so the target keeps its number.
    VAR_V* found = FindRowNode(root, target, false, font);
    if (lexicon_root(root) && found) {
        ExpandEntriesInRange(CurrentLexicon, root, target - offset - kPrepareMargin, target + kPrepareMargin);
        target = found->rowNumber;
    }
    return target - offset;
}

void VAR_V::SetCollapsedTree(std::uint8_t state)
{
    for (VAR* n = this; n; n = NextWithin(n, this)) {
        auto* row = static_cast<VAR_V*>(n);
        row->collapsed = row->unsplit = state;
    }
}

void VAR_V::RenameSpecialRows(HDC font)
{
    for (VAR* n = this; n; n = NextWithin(n, this)) {
        auto* row = static_cast<VAR_V*>(n);
        if (!row->label || row->label[0] != '<')
            continue;
        const std::size_t size = std::strlen(row->label) + 1;
        std::string coded(size, '\0');
        AppendDisplayCoded(coded.data(), size, row->label);
        row->Rename(coded.c_str(), font);
    }
}

int CollapseIfChildrenVisitor(ABSTREE* node)
{
    if (node->firstChild)
        static_cast<VAR_V*>(node)->collapsed = 1;
    return 0;
}

int SetCollapsedVisitor(ABSTREE* node)
{
    auto* row = static_cast<VAR_V*>(node);
    row->collapsed = row->unsplit = MapCollapsedState;
    return 0;
}
