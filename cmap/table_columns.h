// table_columns.h: the table beside a map's outline: its columns (a
// HEADFRAME of QueryRecords) and each row's cells (a STATFRAME), with the
// column kinds, the cell words and the operations on the column list.
//
// Cell n of a row belongs to column n of the list, hidden columns included.
// A cell is a 32-bit word: an integer in a count column, a float's bits in a
// float column, or one of the special words below.
#pragma once

#include "core/dllist.h"

#include <cstdint>

class ABSTREE;
class CQUERY;
class VAR_V;
struct HitSetChunk;

// Special cell words.
inline constexpr std::uint32_t CellEmpty = 0x7fffffff;          // to be computed
inline constexpr std::uint32_t CellInfinity = 0x7ffffffe;       // a ratio over zero, an unbounded statistic
inline constexpr std::uint32_t CellNotSignificant = 0x7ffffffd; // a test below the 0.05 level
inline constexpr std::uint32_t CellError = 0x7ffffffc;          // cannot be computed
inline constexpr std::uint32_t CellNoTest = 0x80000000;         // no units or no children: nothing to show
// The significance levels, the floats 0.05 and 0.01.
inline constexpr std::uint32_t CellSignificant05 = 0x3d4ccccd;
inline constexpr std::uint32_t CellSignificant01 = 0x3c23d70a;
// Whether a word is one of the special words (never a count or a number).
inline bool IsSpecialCell(std::uint32_t cell) { return cell >= CellError && cell <= CellNoTest; }

// Column kinds.
enum ColumnKind : int {
    ColumnTexts = 0, // Corpus Map counts, 0 to 5 in the order of MapCount
    ColumnWords = 5,
    ColumnNormal = 6, // Lexicon and Structary counts
    ColumnIgnored = 7,
    ColumnBoth = 8,
    ColumnQuery = 9,          // units of the row the column's query finds
    ColumnRatio = 10,         // a / b
    ColumnIntervalFirst = 11, // interval bounds 11 to 18
    ColumnTestFirst = 19,     // tests 19 to 33
    ColumnKindLast = 33,
};
inline constexpr int FixedColumnKinds = 9; // kinds 0 to 8
inline bool IsDerivedKind(int kind) { return kind >= ColumnRatio; }

// Column flags.
inline constexpr std::uint8_t ColumnHidden = 1;
inline constexpr std::uint8_t ColumnFloat = 2;   // the cells hold floats
inline constexpr std::uint8_t ColumnPending = 8; // the column or an operand waits for a search

// The map kinds a column is made in (a copy goes only to a map of its kind).
inline constexpr std::uint8_t MapTypeCorpus = 0;
inline constexpr std::uint8_t MapTypeLexicon = 2;
inline constexpr std::uint8_t MapTypeStructary = 3;

inline constexpr std::uint32_t NewColumnWidth = 64;
inline constexpr std::uint32_t MinColumnWidth = 20;
inline constexpr std::uint32_t MaxRescaledWidth = 255;

// One column.
struct QueryRecord {
    CQUERY* query;           // owned; none for fixed and derived columns
    char* title;             // owned
    std::int8_t kind;        // ColumnKind
    std::uint32_t width;     // pixels
    std::uint8_t flags;      // ColumnHidden, ColumnFloat, ColumnPending
    std::uint8_t decimals;   // digits after the point of a float cell
    std::uint8_t mapType;    // MapType...
    HitSetChunk* matchSet;   // owned: the query's result
    std::int32_t matchCount; // entries of matchSet; -1 for derived columns
    DLLIST* dependents;      // PTRPOSLIST of the derived columns using this one, while built
    std::int32_t operandA;   // column index of operand a, -1 none
    std::int32_t operandB;
};

// The column list: QueryRecords, 8 to a block, owned.
class HEADFRAME : public DLLIST {
public:
    HEADFRAME();
    DLLIST* NewBlock() const override;
    void FreeItem(void* element) override;
    void CopyItem(void* element) override;
};

// A row's cells, 8 to a block.
class STATFRAME : public DLLIST {
public:
    STATFRAME();
    DLLIST* NewBlock() const override;
};

// The column list of the map whose cells are being computed, and its
// number of columns (the cell code reads both).
extern HEADFRAME* CurrentColumnList;
extern int CurrentColumnCount;
// Makes a list current: CurrentColumnList and CurrentColumnCount, and the
// fixed-column order table.
void SetCurrentColumnList(HEADFRAME* list);

// Records.
void CopyQueryRecord(QueryRecord* destination, const QueryRecord* source);
void FreeQueryRecord(QueryRecord* record);
void CopyQueryRecordContents(QueryRecord* record);
// The column at an index; none out of range.
QueryRecord* ColumnAt(HEADFRAME* list, int index);

// Building the list. Each answers the new column's record (none when memory ran out).
QueryRecord* AddColumn(HEADFRAME* list, int position, CQUERY* query, const char* title, int kind,
                       std::uint8_t flags, std::uint8_t decimals, std::uint8_t mapType, HitSetChunk* matchSet,
                       std::int32_t matchCount);
// Columns of kinds base .. base + count - 1 titled by the names (stride bytes apart).
void AddPlainColumns(HEADFRAME* list, const char* names, int count, int stride, int baseKind,
                     std::uint8_t mapType);
// A derived column over operands a and b, titled by its kind's format.
QueryRecord* AddDerivedColumn(HEADFRAME* list, int position, int kind, int a, int b, std::uint8_t decimals,
                              std::uint8_t mapType);
// The title of a derived column of the kind over two titles (pool text).
char* DerivedColumnTitle(int kind, const char* a, const char* b);

// Widths, offsets and navigation over the visible columns.
void ForEachColumn(HEADFRAME* list, void (*function)(QueryRecord* record, int index));
int VisibleWidth(HEADFRAME* list);
int ColumnOffset(HEADFRAME* list, int index);
int ColumnOffsetAndWidth(HEADFRAME* list, int index, int& width);
int NextVisibleColumn(HEADFRAME* list, int& index);
int PreviousVisibleColumn(HEADFRAME* list, int& index);
int CountVisibleColumns(HEADFRAME* list, int& total);

// The first column the predicate accepts with the value in ColumnSearchValue:
// its block, with the index within the block and the column index through the outs.
extern int ColumnSearchValue;
int KindEqualsPredicate(const QueryRecord* record);
int UsesColumnPredicate(const QueryRecord* record);
DLLIST* FindColumn(HEADFRAME* list, int value, int (*predicate)(const QueryRecord*), int& indexInBlock,
                   int& column);

// Operand renumbering after a change of the list at p (and q).
enum class ListChange { Insert, Delete, Move, Swap };
void RenumberOperands(HEADFRAME* list, ListChange change, int p, int q = -1);
// The operand index after the change (the rule RenumberOperands applies).
int RenumberedOperand(int operand, ListChange change, int p, int q);

// Widths scaled by the factor (at most 255), the last visible column taking
// what is left of the total (within 20 .. 255).
void RescaleColumnWidths(HEADFRAME* list, int total, double factor);

// Hit tests over the visible columns from `left` (the table's left edge
// less the scroll offset) between the clip edges. ColumnAtX: the column
// under x (its record), or none with column -2 on a border, -1 elsewhere.
QueryRecord* ColumnAtX(HEADFRAME* list, int x, int& column, int left, int clipLeft, int clipRight);
// BorderAtX: the column whose right edge x is on (r - 2 <= x <= r + 3), or -1.
int BorderAtX(HEADFRAME* list, int x, int left, int clipLeft, int clipRight);

// Dependents and the pending state.
void BuildDependents(HEADFRAME* list, int index, QueryRecord* record);
void FreeDependents(QueryRecord* record);
// Modes of ChangeColumnState: 1 a search started, 0 it ended, 2 its result
// changed otherwise.
void ChangeColumnState(HEADFRAME* list, int index, int mode, VAR_V* root);
// Empties the column's cells (and its dependents') in every row of the tree.
void RecomputeColumn(HEADFRAME* list, int index, VAR_V* root);

// The fixed-column order table: per fixed kind 0 to 8 the column index of
// its column, -1 when it is hidden or absent.
extern std::int8_t FixedColumnOrder[FixedColumnKinds];
void BuildFixedColumnOrder(HEADFRAME* list);
