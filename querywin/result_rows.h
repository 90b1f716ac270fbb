// result_rows.h: the rows of a query window and their cache. A row is one
// unit of the match set (concordance off or word wrap) or one match (left,
// centre and right concordance); it shows the unit's sentence with its
// context sentences, laid out as one line. The 128 rows around the view live
// in the window's row cache, row r in slot r & 127, each slot rebuilt only
// when the unit or match it should hold changes or the view options change.
//
// The operations work on the current query window (match_set.h).
#pragma once

#include "corpus/sentence_position.h"
#include "platform/gdi_types.h"

#include <cstdint>

class TreeNode;
struct HitSetChunk;
struct QueryWindowState;
struct WordRecord;

// Makes sure rows firstRow .. firstRow + count - 1, starting at the given
// place of the match set, are in the cache; with updateScrollBars the
// horizontal scroll range follows. True when a slot was reloaded.
bool FillResultRows(HitSetChunk* chunk, std::uint32_t index, std::uint32_t match, std::int32_t count,
                    std::int32_t firstRow, bool updateScrollBars);
// Builds the slot's line layout from its trees.
void LayoutRow(std::int32_t slot, HDC infoDc);
// The concordance anchor of a row laid out `width` wide; the content extents
// and the focus span follow.
std::int32_t ComputeRowAnchor(std::int32_t width, WordRecord* first, WordRecord* last);
// Marks the query's matches in the slot's match tree and its words.
void HighlightRow(std::int32_t slot, TreeNode* tree, WordRecord* words);
void HighlightCurrentRow();
// The sentence marker of a slot's match tree: subtext, speaker, colour, open mark-up.
void ReadRowMarker(TreeNode* tree, WordRecord* words, std::int32_t slot);
// Every cached row laid out again (re-highlighted when asked; the anchor
// column centred when asked).
void RelayoutAllRows(bool rehighlight, bool recentre);
void RewrapAllRows();
// Rows showing a replaced sentence read again (every row without a code).
void ReloadEditedRowTrees(const char* textCode);
// Context lines before (after = false) or after the match line.
// The first and last sentence a context line of the unit may show, with
// `lineCount` lines a unit: its subtext's, else the whole text's; never
// sentence 0. With one line a unit, every sentence.
void UnitContextBounds(SentencePosition unit, std::int32_t lineCount, std::int32_t& first,
                       std::int32_t& last);
void SetContextRows(std::int32_t count, bool after);
void ReadContextRows(std::int32_t firstLine, std::int32_t endLine, std::int32_t sourceLine);
void ShowSentenceOnly();

void LocateFirstVisibleEntry();
// The match-set place of a row: its chunk (none without a match set), entry
// and match; the first entry when the row is beyond the set.
HitSetChunk* LocateRow(std::uint32_t* index, std::uint32_t* match, std::int32_t row);
void SetCurrentRow(std::int32_t row);
// True when rowsInView changed.
bool CountRowsInView();
// Pixels from the top of one row to the top of another.
std::int32_t RowOffset(std::int32_t fromRow, std::int32_t toRow);

// The tree of the slot's context line, none when empty.
TreeNode* SlotTree(const QueryWindowState* state, std::int32_t slot, std::int32_t line);
// The slot's match tree.
TreeNode* SlotMatchTree(const QueryWindowState* state, std::int32_t slot);
