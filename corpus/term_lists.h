// term_lists.h: operations on term-cell lists (the links of grammar terms and
// the function, category and feature lists of query nodes and tree nodes),
// the link filter, the feature look-up of the consistency marks, and text cells.
//
// A list is given by its first cell; an empty list is none. Operations that
// may replace the first cell take the list head by reference. Every cell is
// its own pool block; the values of the cells here are terms (EL).
#pragma once

#include "corpus/term_cell.h"

#include <cstddef>
#include <cstdint>

class EL;
class CAT;
struct FeatureSet;

// Flag byte of the cells of query and node lists.
inline constexpr std::uint8_t TermCellNegated = 4;
inline constexpr std::uint8_t TermCellClass = 2; // a class or pseudo-feature standing for its slot
inline constexpr std::uint8_t TermCellLookUpMark = 64;
// Order byte: a cell not yet ordered; "@", a category holding none of a set of features.
inline constexpr std::uint8_t TermOrderUnordered = 128;
inline constexpr std::uint8_t TermOrderLacking = '@';

// --- Cells and lists.

// A new cell holding the term, bytes 0; none for no term (or no memory).
TermCell* NewTermCell(EL* value);
// A new list with a cell (bytes 0) for every term of a grammar list, in list order.
TermCell* MakeTermCellList(EL* first);
// Frees the cell and every cell after it (none does nothing).
void FreeTermCells(TermCell* first);
// The first cell takes the source's first value and bytes and the other source
// cells are copied into new cells after it; cells that followed the first
// cell before are freed. A first cell of none is made. Returns the first cell
// (none when there is no source and no first cell).
TermCell* CopyTermList(TermCell* first, const TermCell* source);
// The cell n places along (0: the first), none past the end.
TermCell* NthTermCell(TermCell* list, int n);
// The first cell whose flag byte's low 7 bits are at least the rank.
TermCell* FindTermCellByRank(TermCell* list, int rank);
TermCell* LastTermCell(TermCell* list);
// The first cell holding the term, or none.
TermCell* FindTermCell(TermCell* list, const EL* value);
// The first cell whose term's long name equals the text exactly.
TermCell* FindTermCellByLongName(TermCell* list, const char* text);
// Same length, and every cell of a has a cell in b with the same term and negation.
bool SameTermLists(const TermCell* a, const TermCell* b);
// Appends a cell (bytes 0) for every term of the other list that the list lacks.
void MergeTermLists(TermCell*& list, const TermCell* other);
// Removes and frees the first cell holding the given cell's term; returns the
// new first cell (the list unchanged when no cell matches).
TermCell* RemoveTermCell(TermCell* list, const TermCell* cell);
// Unlinks the cell from the list and frees it (a cell not in the list is left alone).
void DeleteTermCell(TermCell*& list, TermCell* cell);
// The cell holding the term when there is one; else a new cell (term, flags)
// goes to the front and the answer is none.
TermCell* AddTermCellUnlessPresent(TermCell*& list, EL* value, std::uint8_t flags);
// Keeps the list in term-number order: the cell of the term when present;
// else a new cell (term, flags) after the last cell of a smaller number (at
// the front when none) and none. Cells without a term are passed over.
TermCell* InsertTermCellSorted(TermCell*& list, EL* term, std::uint8_t flags);
// Inserts the term in number order, or removes it when it was there.
void ToggleTermCellSorted(TermCell*& list, EL* term, std::uint8_t flags);
// Steps a feature through absent, plain, negated, absent (with negate:
// absent, negated, plain, absent). A new cell goes to the front, flagged as a
// class cell for a class or pseudo-feature and negated with `negate`.
void CycleFeatureCell(TermCell*& list, EL* feature, bool negate);

// Comparators take the addresses of two cell pointers.
using TermCellComparator = int (*)(const void* a, const void* b);
int CompareTermCellsByOrder(const void* a, const void* b);
// By the numbers of the cells' terms (a cell without a term first).
int CompareTermCellsByNumber(const void* a, const void* b);
// Sorts the cells with the library sort and relinks them; the new first cell.
TermCell* SortTermList(TermCell* list, TermCellComparator comparator);

// Appends the list to the buffer's text: "{" and "}" around it with braces
// when it has more than one cell or its first cell is negated; per cell
// (class cells left out with `skipClassCells`) byte 172 when negated, "!" for
// a class cell, then the term's identifier; "," between cells. When a further
// cell would take the text past limit - 2, "..." ends the list. Never writes
// past `size` bytes. Returns the buffer.
char* FormatTermList(const TermCell* list, char* buffer, std::size_t size, std::size_t limit, bool braces,
                     bool skipClassCells);
// An empty list receives a cell for the last term of the grammar list (the
// term "0"); otherwise every cell after the first is freed and the first
// cell's flag byte cleared.
void TruncateTermList(TermCell*& list, EL* grammarList);
// Removes and frees every class cell.
void RemoveClassCells(TermCell*& list);
// Every category cell whose order byte is 0 gets "@" there unless its category
// holds one of the listed features (a class cell is looked for among the
// category's slots, any other among its features). A category without
// features, or an empty feature list, always gets "@".
void MarkTermsLackingFeatures(TermCell* categories, const TermCell* features);
// A new list of every term linked to a term of the list, each once, in order
// of first appearance; none when no term has links.
TermCell* UnionOfLinkedTerms(const TermCell* list);
// Turns a list with negated cells into an explicit list, consuming it: with
// complement (and a negated first cell) the negated cells are kept, flagged
// negated and sorted; otherwise each negated cell is taken out of the grammar
// list (from the full list when nothing was collected yet). The result is
// sorted by term number; none when nothing is left.
TermCell* ResolveNegatedTerms(TermCell* list, EL* grammarList, bool complement);

// --- Link filter: a term passes when it is linked to the terms of the filter
// list: to any of them (mode 0) or to all (any other mode). Negated filter
// cells pass every term in mode 0 and are ignored in the others.
extern TermCell* LinkFilterList;
extern int LinkFilterMode;
int TestTermAgainstLinkFilter(EL* term);

// --- Feature look-up of the consistency marks.
extern int NextOrderNumber;       // the order number the next unordered cell found gets
extern TermCell* LastFeatureCell; // the cell the last look-up found
extern int LastFeatureBit;        // the feature set's bit for the last id looked up
extern int AllFeaturesMissing;    // cleared by a look-up whose id is in the feature set
// Finds the first cell whose term has the id (number + 1) and notes the
// feature set's bit for it in LastFeatureBit. A found cell with order 128
// takes NextOrderNumber (which grows by 1) and becomes LastFeatureCell; when
// the bit is set it loses flag 64. A set bit clears AllFeaturesMissing.
TermCell* LookUpFeatureCell(TermCell* list, std::uint32_t id, const FeatureSet* set);

// --- Text cells: texts the node editor keeps in lists.
inline constexpr std::uint32_t TextCellOwnsText = 16;
struct TextCell {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    char* text = nullptr;
    std::uint32_t flags = 0;
    TextCell* next = nullptr;

    // Frees every cell after this one (and the texts of cells that own them)
    // and cuts the chain here.
    void FreeRest();
    // Frees one cell and, when it owns it, its text; none does nothing.
    static void Delete(TextCell* cell);
};
