// var_v.h: VAR_V, a row of a map window's outline. In the Corpus Map the rows
// mirror the current variable (its groups and values) and, under each value,
// the texts, subtexts and speakers that have it; each row counts its units
// and knows its value of every other variable.
//
// A row owns its label, its count and value arrays and (for the tables) its
// cells and statistics record; the outline owns its rows. Rows are freed
// through their class operations (ABSTREE::DeleteNode, DeleteTree).
#pragma once

#include "cmap/var.h"
#include "platform/gdi_types.h"

#include <cstdint>

class STATFRAME;
struct StatRecord;
struct MapUnitFiles;

// Row kinds (the node-kind field). The low three bits tell grouping rows
// (0 or 1) from unit and item rows (2 and up).
enum MapRowKind : std::uint32_t {
    MapRowRoot = 0,    // the Corpus Map's top row (the variable, named by the corpus)
    MapRowValue = 1,   // a variable, group or value mirrored from the variable tree
    MapRowText = 2,    // a text, named by its code
    MapRowSubtext = 3, // a subtext, named by its number (or "CODE:n")
    MapRowSpeaker = 4, // a speaker, named by its letter (or "CODE[:n]:L")
    MapRowLexicon = 8, // the Lexicon's root
    MapRowStructary = 16,
};
inline bool IsGroupingRowKind(std::uint32_t kind) { return (kind & 7) < 2; }

// The six counts of a Corpus Map row, in the order of their table columns.
enum MapCount : int {
    MapCountTexts,
    MapCountSubtexts,
    MapCountSpeakers,
    MapCountTextUnits,
    MapCountElements,
    MapCountWords,
    MapCountKinds
};

// Outline geometry: the icon is 16 pixels wide, a level indents 18.
inline constexpr int MapIconWidth = 16;
inline constexpr int MapIndentStep = 18;
// Room right of a label in its row box (beyond the 7 pixels of its frame).
inline constexpr int MapOutlineMargin = 4;

class VAR_V : public VAR {
public:
    VAR_V() { ClearDisplayFields(); }

    ABSTREE* Create() override;
    // Frees the row's arrays and records, then the VAR members.
    void DestroyMembers() override;
    void Reset() override;
    // Every field; a new label and value set. The copy has no count or value
    // arrays, cells or statistics of its own.
    void CopyFrom(const ABSTREE* other) override;

    VAR_V* Parent() const { return static_cast<VAR_V*>(parent); }
    VAR_V* FirstChild() const { return static_cast<VAR_V*>(firstChild); }
    VAR_V* Next() const { return static_cast<VAR_V*>(nextSibling); }

    // Clears the row's own fields (nothing freed), as on a fresh block.
    void ClearDisplayFields();
    void FreeMembers() { DestroyMembers(); }
    // The row's members, then the block; its children are the caller's.
    static void Delete(VAR_V* row);

    // A named row: the VAR constructor's work, then its kind, link and the
    // label measured on the display context (none: not measured).
    void InitNamed(HDC font, const char* name, VAR* parentNode, int nodeLevel, bool numeric, int kind,
                   void* link, int number, bool upper);
    // A row copied from a variable node (and its descendants, in order): the
    // labels lower-cased, each node's map-row link set to its row. None when
    // memory runs out (the pool has told the user).
    static VAR_V* MirrorVariable(VAR* variable, VAR_V* parentRow, int kind, HDC font);
    // A child found by its shown name (`lookup`), or by its exact name (with
    // `numeric`), else a new row linked at `tail`, which then names the new
    // row's next link. None only when memory runs out (nothing is linked).
    VAR_V* FindOrCreateChild(ABSTREE**& tail, HDC font, const char* name, int nodeLevel, bool numeric,
                             bool lookup, int kind, void* link, int number);
    // A new label (measured again).
    void Rename(const char* text, HDC font);
    // The label measured again on the display context.
    void MeasureLabel(HDC font);

    // Row numbering (map_row_numbers.cpp): the subtree's rows from `counter`
    // on, the row at indentation x; returns the next free number.
    int NumberRows(int counter, int x);
    // Collapsed and unsplit state of the whole subtree (0 opens it all).
    void SetCollapsedTree(std::uint8_t state);
    // Names beginning with "<" display coded (and measured again).
    void RenameSpecialRows(HDC font);

    // The row's units (map_unit_counts.cpp): a new set the caller owns, with
    // its entry count and posting total; none (count 0) for a row without.
    // A pass over many rows gives the unit-set files it holds open.
    HitSetChunk* GetPositionSet(std::uint32_t& count, std::uint32_t& total, std::uint32_t& second,
                                MapUnitFiles* files = nullptr);
    // The six counts and the values of the other variables of every row of
    // the outline below this row (the Corpus Map's root).
    void ComputeUnitCounts(VAR* variableRoot);
    // The row's cells (table_cells.cpp): made again for the current columns,
    // every cell empty and the counts written into the fixed columns; or,
    // only when it has none and there are columns, made with every cell empty.
    void ResetStatFrame();
    void EnsureStatFrame();
    StatRecord* Stats() const { return static_cast<StatRecord*>(statRecord); }
    // Painting (map_row_paint.cpp), in the row's box (rowBox: left is the
    // label's x; the view sets top and bottom): the background (selected or
    // not), the label, the icon (crossed out when the flag 64 is set) and the
    // tree lines to the parent and past the ancestors whose lines go on.
    // `ownLinks`: whether a line goes on is read from the next-sibling link
    // alone.
    void PaintRow(HDC dc, bool selected, bool ownLinks);
    // 1 over the icon (the 18 pixels left of the label), 2 over the label, else 0.
    int HitZone(int x) const;
    // Whether the row's line goes on below it: a next sibling.
    bool HasNextLine() const;
    // The scratch row's label for a node of a variable tree: the "all" label
    // for the variable itself (`top`), else the value's name in lower case,
    // a special name in the screen font's upper half; the node's next-sibling
    // link is taken with it.
    void SetRowLabel(const VAR* node, bool top);
    // A row of a variable list (the Variable dialog's owner-drawn list):
    // painted through the scratch row in the item's rectangle, indented by
    // the node's depth; MeasureListRow gives the rectangle it takes at y.
    static void PaintListRow(const VAR* node, HDC dc, const RECT& item, bool selected);
    static RECT MeasureListRow(const VAR* node, HDC dc, int left, int y);
    // A count of the row, 0 before they are computed.
    std::uint32_t Count(MapCount which) const { return fixedCounts ? fixedCounts[which] : 0; }
    // The row's value of the variable at that position among the root's
    // children: a value, a group or the variable (the row's units have
    // several values), or none.
    VAR* ValueOf(int variable) const;

    std::uint8_t collapsed = 0;
    std::uint8_t unsplit = 0;
    void* itemLink = nullptr;             // text, subtext and speaker rows: the table or record
    std::int32_t itemNumber = 0;          // text rows: the text number
    RECT rowBox{};                        // label box: left = indentation, top/bottom from the view
    STATFRAME* cells = nullptr;           // one per column of the map's list, owned
    std::uint32_t* fixedCounts = nullptr; // MapCountKinds counts, owned
    VAR** values = nullptr;               // one per variable, owned (see ValueOf)
    std::int32_t valueCount = 0;          // entries of `values`
    std::int32_t rowNumber = 0;
    std::int32_t rowsBelow = 0;
    std::int32_t labelLength = 0;
    std::uint32_t splitFlags = 0;
    std::uint8_t splitField = 0;
    std::uint32_t labelExtent = 0; // height << 16 | width
    std::int32_t paintWords[2] = {0, 0};
};

// The scratch row the variable lists paint through, made on first use and
// freed at exit (its release is registered with the first use).
VAR_V* GlobalScratchRow();
void RegisterGlobalVarVDestructor();
void DestroyGlobalVarV();

// The bitmap of a row's (or a query leaf's) icon in the 16-pixel icon strip:
// the strip column, with its group and variant row through the outs.
int GetNodeIconIndex(const char* label, std::uint32_t kind, int flag, int& group, int& variant);

// The height of an outline row: one icon of the shared icon strip.
int MapRowHeight();

// The pixel extent (height << 16 | width) of a label as the outline shows it
// (display text); 0 without a display context.
std::uint32_t MeasureRowLabel(HDC dc, const char* text, int length);
