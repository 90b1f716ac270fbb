// var_v.cpp: the map row's class operations, its construction (named, or
// mirrored from the variable tree), the child lookup of the outline builder,
// the icon of a row and the scratch row of the variable lists.
#include "cmap/var_v.h"

#include "cmap/table_columns.h"
#include "core/pool.h"
#include "corpus/hitset.h"
#include "shell/display_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Makes, copies, measures and frees map rows, which add display fields and owned blocks to a
// variable node. A row comes either from a name, through FindOrCreateChild and InitNamed, or from
// a variable, through MirrorVariable; both ways end by measuring the label. ClearDisplayFields and
// CopyFrom null the pointers to owned blocks without freeing them, so a row still holding such
// blocks needs DestroyMembers first. One scratch row is shared by the callers of GlobalScratchRow.
VAR_V* g_scratch_row = nullptr;

void lower_label(VAR* node)
{
    if (node->label)
        for (char* c = node->label; *c; ++c)
            *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
}

void measure(VAR_V* row, HDC font)
{
    row->labelLength = row->label ? static_cast<std::int32_t>(std::strlen(row->label)) : 0;
    row->MeasureLabel(font);
}

} // namespace

std::uint32_t MeasureRowLabel(HDC dc, const char* text, int length)
{
    if (!dc || !text || length <= 0)
        return 0;
    return MeasureDisplayText(dc, text, length);
}

ABSTREE* VAR_V::Create() { return new VAR_V; }

// The pointers are cleared after freeing so that a second call does not free the blocks again. Of
// values only the array goes, not the nodes it points to.
void VAR_V::DestroyMembers()
{
    DLLIST::DeleteList(cells);
    cells = nullptr;
    FreeBlock(statRecord);
    statRecord = nullptr;
    FreeBlock(fixedCounts);
    fixedCounts = nullptr;
    FreeBlock(values);
    values = nullptr;
    valueCount = 0;
    VAR::DestroyMembers();
}

void VAR_V::Reset()
{
    VAR::Reset();
    ClearDisplayFields();
}

void VAR_V::ClearDisplayFields()
{
    collapsed = unsplit = 0;
    itemLink = nullptr;
    itemNumber = 0;
    rowBox = {};
    cells = nullptr;
    fixedCounts = nullptr;
    values = nullptr;
    valueCount = 0;
    rowNumber = rowsBelow = labelLength = 0;
    splitFlags = 0;
    splitField = 0;
    labelExtent = 0;
    paintWords[0] = paintWords[1] = 0;
}

void VAR_V::CopyFrom(const ABSTREE* other)
{
    VAR::CopyFrom(other);
    const VAR_V* from = static_cast<const VAR_V*>(other);
    collapsed = from->collapsed;
    unsplit = from->unsplit;
    itemLink = from->itemLink;
    itemNumber = from->itemNumber;
    rowBox = from->rowBox;
    rowNumber = from->rowNumber;
    rowsBelow = from->rowsBelow;
    labelLength = from->labelLength;
    splitFlags = from->splitFlags;
    splitField = from->splitField;
    labelExtent = from->labelExtent;
    paintWords[0] = from->paintWords[0];
    paintWords[1] = from->paintWords[1];
    // What the row owns stays with it.
    cells = nullptr;
    fixedCounts = nullptr;
    values = nullptr;
    valueCount = 0;
    statRecord = nullptr;
}

void VAR_V::Delete(VAR_V* row) { ABSTREE::DeleteNode(row); }

void VAR_V::InitNamed(HDC font, const char* name, VAR* parentNode, int nodeLevel, bool numeric, int kind,
                      void* link, int number, bool upper)
{
    Construct(name, parentNode, nodeLevel, numeric, upper);
    // These fields follow Construct because it resets the node first.
    nodeKind = static_cast<std::uint32_t>(kind);
    itemLink = link;
    itemNumber = number;
    measure(this, font);
}

VAR_V* VAR_V::MirrorVariable(VAR* variable, VAR_V* parentRow, int kind, HDC font)
{
    auto* row = new VAR_V;
    if (!row)
        return nullptr;
    // The base copy is named outright because the source may be a plain VAR, without the fields
    // that VAR_V::CopyFrom reads.
    row->VAR::CopyFrom(variable);
    row->parent = parentRow;
    row->firstChild = row->nextSibling = nullptr;
    row->childCount = 0;
    row->mapRow = nullptr;
    row->statRecord = nullptr;
    row->nodeKind = static_cast<std::uint32_t>(kind);
    lower_label(row);
    measure(row, font);
    variable->mapRow = row;
    // Holds the address of the link to fill next, firstChild and then each new row's nextSibling,
    // which keeps the order without searching for the end.
    ABSTREE** tail = &row->firstChild;
    for (VAR* child = variable->FirstChild(); child; child = child->Next()) {
        VAR_V* mirrored = MirrorVariable(child, row, kind, font);
        if (!mirrored)
            break; // out of memory: the outline keeps what was made
        *tail = mirrored;
        tail = &mirrored->nextSibling;
        ++row->childCount;
    }
    return row;
}

VAR_V* VAR_V::FindOrCreateChild(ABSTREE**& tail, HDC font, const char* name, int nodeLevel, bool numeric,
                                bool lookup, int kind, void* link, int number)
{
    // With neither lookup nor numeric set, a new row is made even if the name is already there.
    VAR* found = lookup ? FindChildByDisplayName(name) : numeric ? FindChildByName(name, true) : nullptr;
    if (found)
        return static_cast<VAR_V*>(found);
    auto* row = new VAR_V;
    if (!row)
        return nullptr; // the pool has shown the out-of-memory error
    row->InitNamed(font, name, this, nodeLevel, numeric, kind, link, number, false);
    *tail = row;
    // The caller's tail must start at the empty link that ends this row's children; it moves on
    // only when a row is added.
    tail = &row->nextSibling;
    ++childCount;
    return row;
}

void VAR_V::Rename(const char* text, HDC font)
{
    // Copied before the old label is freed, so text may be the label itself and a failed copy
    // leaves the row unchanged.
    char* copy = DupString(text ? text : "");
    if (!copy)
        return;
    FreeBlock(label);
    label = copy;
    measure(this, font);
}

void VAR_V::MeasureLabel(HDC font)
{
    if (font)
        labelExtent = MeasureRowLabel(font, label, labelLength);
}

VAR* VAR_V::ValueOf(int variable) const
{
    return values && variable >= 0 && variable < valueCount ? values[variable] : nullptr;
}

int GetNodeIconIndex(const char* label, std::uint32_t kind, int flag, int& group, int& variant)
{
    if ((kind & 63) == MapRowSpeaker) {
        const std::size_t n = label ? std::strlen(label) : 0;
        int c = n ? static_cast<signed char>(label[n - 1]) : 0;
        // Adding 4 carries the cycle of ten on from Z to a: Z gives 25 % 10 = 5 and a gives 36 %
        // 10 = 6, which makes index 7 and variant 0.
        if (c >= 'a')
            c += 4;
        const int r = (c - 65) % 10;
        variant = r & 1;
        group = 2;
        // A code nine below "A" (or a high byte) would ask for column -1.
        const int index = (r >> 1) + 4;
        return index < 0 ? 0 : index;
    }
    int i = static_cast<int>(kind & 31);
    // Bits 16 and 8 shift the index: kind 8 gives 9, 16 gives 13 and 24 gives 27, while 18 and 26
    // have results of their own, 18 and 16.
    const bool b16 = (kind & 16) != 0, b8 = (kind & 8) != 0;
    if (b16 && b8)
        i = kind == 26 ? 16 : i + 3;
    else if (b16)
        i = kind == 18 ? 18 : i - 3;
    else if (b8)
        i = i + 1;
    variant = flag;
    group = static_cast<int>(kind & 7);
    return i;
}

VAR_V* GlobalScratchRow()
{
    if (!g_scratch_row) {
        g_scratch_row = new VAR_V;
        RegisterGlobalVarVDestructor();
    }
    return g_scratch_row;
}

void RegisterGlobalVarVDestructor()
{
    // Stops a row made again after a destroy from registering twice; if atexit fails it stays
    // false, so the next creation tries again.
    static bool registered = false;
    if (!registered)
        registered = std::atexit(DestroyGlobalVarV) == 0;
}

void DestroyGlobalVarV()
{
    if (!g_scratch_row)
        return;
    ABSTREE::DeleteNode(g_scratch_row);
    // Cleared so that a later GlobalScratchRow call makes a new row instead of returning the
    // deleted one.
    g_scratch_row = nullptr;
}
