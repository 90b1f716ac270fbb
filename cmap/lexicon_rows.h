// lexicon_rows.h: the rows of the Lexicon and the Structary: the root that
// holds every item the item settings match, the splits that divide a row's
// items by a grammatical variable or a letter position, and the lines: groups
// of four items (match entries) read from the index into word, tag or node
// rows only when they come near the view, and dropped again when far from it.
//
// A row's value set holds the SID offsets of its index records (one entry
// each, count 1). The lines of a leaf row are its items: in the Lexicon the
// words (the records projected onto the starts of the word groups, the count
// telling how many of the row's records each word has), in the Structary the
// records sorted by their keys.
#pragma once

#include "cmap/var_v.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct CorpusIndex;
struct ColumnSpec;
struct HitSetChunk;
class TreeNode;

// Kinds of the rows (MapRowKind continues here).
inline constexpr std::uint32_t MapRowLexiconSplit = 9;    // a split row of the Lexicon
inline constexpr std::uint32_t MapRowWord = 10;           // a word
inline constexpr std::uint32_t MapRowTag = 11;            // a word with one tag
inline constexpr std::uint32_t MapRowStructarySplit = 17; // a split row of the Structary
inline constexpr std::uint32_t MapRowNode = 18;           // a node
// Split flags: the low 10 bits the value, this bit the context restriction.
inline constexpr std::uint32_t SplitContextFlag = 0x400;
inline constexpr std::uint32_t SplitValueMask = 0x3FF;
inline constexpr std::uint32_t SplitRestValue = 255;
// The item number of a split's rest row (the items without a value): its
// value 255 is also the value of "no value".
inline constexpr std::int32_t SplitRestMark = -1;
// The byte that joins a word and its single tag in a row's name.
inline constexpr char WordTagJoin = static_cast<char>(171);

// The saved open/closed states of an entry's rows: 32 bits a cell.
struct BitCell {
    std::uint32_t bits = 0;
    BitCell* next = nullptr;
};

struct MatchEntry {
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    HitSetChunk* chunk = nullptr; // the item set's chunk holding the first item
    std::uint32_t index = 0;      // the first item within it
    std::int32_t lineCount = 0;   // lines the entry takes now
    std::int32_t itemCount = 0;   // items (at most 4)
    std::int32_t lineTotal = 0;   // lines of the items: 1 each, plus the count when above 1
    std::uint8_t mode = 2;        // 0 closed, 1 a line per item, 2 lines with counts
    std::uint8_t itemsLeft = 4;
    std::uint8_t flags = 0; // 1 the find stands here, 2 pinned
    MatchEntry* next = nullptr;
    MatchEntry* previous = nullptr;
    MatchEntry* expandedNext = nullptr; // the window's list of expanded entries
    VAR_V* firstRow = nullptr;
    VAR_V* lastRow = nullptr;
    BitCell* bits = nullptr; // owned
    VAR_V* owner = nullptr;  // the row whose lines these are
};
inline constexpr int MatchEntryItems = 4;
inline constexpr std::uint8_t MatchEntryPinned = 2;

// The lines of a row: kept beside the row (the row model has no field for them).
struct RowLines {
    HitSetChunk* items = nullptr; // owned
    std::uint32_t itemCount = 0;
    MatchEntry* entries = nullptr; // owned chain
};

// What the rows of one Lexicon or Structary window read and count through.
struct LexiconState {
    bool structary = false;
    CorpusIndex* index = nullptr;       // LdbIndex or NodalIndex
    CorpusIndex* numberIndex = nullptr; // the split keys
    CorpusIndex* formIndex = nullptr;   // word lengths and letters (Lexicon)
    ColumnSpec* spec = nullptr;         // not owned
    HDC font = nullptr;
    std::uint32_t labelMask = 0; // item labels (ItemLabelMask of the first mask)
    std::uint32_t slotFilter = ~0u;
    bool caseSensitive = false;
    std::uint8_t displayMode = 3;   // entries take mode displayMode - 1
    MatchEntry* expanded = nullptr; // entries holding rows
    std::unordered_map<VAR_V*, RowLines> lines;
    // Normal and ignored occurrences of each record read so far, by offset.
    std::unordered_map<std::int32_t, std::pair<std::uint32_t, std::uint32_t>> totals;
    std::uint64_t recordsRead = 0; // SID records read (for the benchmark)
    // The index's entry and postings files, read whole into memory when
    // first needed (a few megabytes), so that reading scattered records
    // costs no system calls.
    std::string sidBytes, ssiBytes;
    bool loaded = false;
    bool filesTried = false;
};

// The state the row walks use (the window that numbers, finds or paints).
extern LexiconState* CurrentLexicon;

// ---- the outline ----
// A new state for a Lexicon (structary false) or Structary window over the
// corpus's indexes; the caller owns it (FreeLexiconState).
LexiconState* NewLexiconState(bool structary, ColumnSpec* spec, HDC font);
void FreeLexiconState(LexiconState* state);
// The root with every item the item settings match (VAR_V::InitWithSet),
// split by the Path codes, its counts set; none when memory ran out.
VAR_V* MakeLexiconOutline(LexiconState* state, const char* name);
// Frees the outline's rows and their lines.
void DeleteLexiconOutline(LexiconState* state, VAR_V* root);

// ---- splits ----
// Splits every leaf row of the subtree by a grammar field (mode bit 1: code
// 0 function, 1 category, 2 features, 3 + k slot k) or a letter position
// (code 0 the word length, p the p-th letter); mode bit 0 makes kind 9 rows,
// else 17.
void SplitByGrammaticalVariable(LexiconState* state, VAR_V* row, int code, int mode);
// The order of items by the Path and Sort codes, then function, category,
// the slots and the flag word (the key order of record keys).
void AddSplitCodesToKeyOrder(const std::int32_t* codes, int n);
void MakeItemKeyOrder(const ColumnSpec* spec);
// One level per Path code.
void SplitOutlineBySpec(LexiconState* state, VAR_V* root);

// ---- records ----
// Opens the index's own entry and postings files for the state (once); false
// when they cannot be read.
bool OpenDittoDataFiles(LexiconState* state);
// The key and the normal and ignored occurrences of the record at the offset;
// false when it cannot be read.
bool ReadIndexRecord(LexiconState* state, std::int32_t offset, std::string& key, std::uint32_t& normal,
                     std::uint32_t& ignored);

// ---- counts ----
// One record's normal and ignored occurrences (read once, then remembered).
void RecordTotals(LexiconState* state, std::int32_t offset, std::uint32_t& normal, std::uint32_t& ignored);
// The normal and ignored occurrences of the row's records, every record
// counted (read once, then remembered): the same whatever was scrolled.
void CountRowRecords(LexiconState* state, VAR_V* row, std::uint32_t& normal, std::uint32_t& ignored);
// The Normal, Ignored and Both cells of every row of the subtree that has a
// value set.
void SetRecordCounts(LexiconState* state, VAR_V* root);

// ---- lines ----
// The row's items and entries, made when it is first opened (ExpandNode);
// whether it has lines.
bool BuildMatchEntries(LexiconState* state, VAR_V* row);
RowLines* LinesOf(LexiconState* state, VAR_V* row);
// Reads the entry's records into rows; true when the numbering changed.
bool ExpandMatchEntry(LexiconState* state, VAR_V* row, MatchEntry* entry);
// Keeps the open states of the entry's rows, deletes them and sets its line count.
void CollapseMatchEntry(LexiconState* state, MatchEntry* entry);
// Collapses every expanded entry that is not pinned whose rows lie outside
// [first, last] and do not hold the current row.
void CollapseFarEntries(LexiconState* state, int first, int last, const VAR_V* current);
// Item and line counts from the entry's rows; true when they changed.
bool RecountMatchEntry(MatchEntry* entry);
// A word row with exactly one tag row becomes "word", 171, "tag"; the tag
// row goes. Rows without tag children are searched below.
void MergeSingleTagRows(VAR_V* row, HDC font);
// The row's name up to the byte 171 against a word (case by the option).
int CompareWordRow(const VAR_V* row, const char* word, bool caseSensitive);
// Opens a row: its split (when unsplit) and its lines.
void ExpandLexiconRow(LexiconState* state, VAR_V* row);
// The display mode of lines (2 a line per item, 3 lines with counts): every
// entry not read takes it (mode = display mode - 1) and drops its saved bits.
void SetLineDisplayMode(LexiconState* state, std::uint8_t mode);
// Whether the row's items are lines (a Lexicon or Structary row with items
// and no split below it), read or not.
bool HasItemLines(LexiconState* state, const VAR_V* row);
// Calls `visit` on every item row of a row with lines, in order: the rows of
// entries already read (second argument true), and for the others rows read
// for the call, with the open states they get when read, and freed after it
// (false), so that the outline and its numbering stay as they were. False
// when the row has no lines or the index cannot be read.
bool ForEachItemRow(LexiconState* state, VAR_V* row, const std::function<void(VAR_V*, bool)>& visit);
// Every entry of the subtree expanded (the export and the tests).
void ExpandAllLines(LexiconState* state, VAR_V* root);

// ---- the query of a row (lexicon_items.cpp) ----
// The context: a stack of item queries, each the one below it with one more
// split row's restriction; `base` (not owned) is the settings' query.
struct ContextStack {
    TreeNode* base = nullptr;
    std::vector<TreeNode*> levels; // owned
};
// The restriction of a row made by a grammar split (context flag) put on the
// node: its field takes the row's value, or for the rest row every value but
// its siblings'. Answers the node, or a new one that replaced it (a node
// without logic gets the value as its node line).
TreeNode* AddRowRestriction(const VAR_V* row, TreeNode* node);
// Pushes a copy of the top with the row's restriction (only for rows with the
// context flag when `onlyFlagged`); PopContext removes it again.
void PushContext(const VAR_V* row, ContextStack& stack, bool onlyFlagged);
void PopContext(const VAR_V* row, ContextStack& stack, bool onlyFlagged);
void PushAncestorContexts(const VAR_V* row, ContextStack& stack, bool onlyFlagged);
void FreeContextStack(ContextStack& stack);
int ContextDepth(const ContextStack& stack);
// The row and its ancestors up to the root, the row first.
std::vector<const VAR_V*> AncestorArray(const VAR_V* row);
// The node a word, tag or node row stands for (its label made a node line,
// with the word); none for other rows.
TreeNode* MakeItemNode(const LexiconState* state, const VAR_V* row);
// The row's query, a new fragment node the caller owns: the item node, or
// the settings' item query with the restrictions from the root down.
TreeNode* MakeItemQuery(const LexiconState* state, const VAR_V* row);
// The row's units through the index stage of its query (for the query
// columns), read through CurrentLexicon; none with count 0 when none.
HitSetChunk* LexiconRowPositionSet(const VAR_V* row, std::uint32_t& count, std::uint32_t& total,
                                   std::uint32_t& second);

// ---- bit lists ----
BitCell* NewBitList();
void AppendBit(BitCell*& list, int& used, bool bit);
void SaveCollapsedBits(VAR_V* row, BitCell*& list, int& used);
void RestoreCollapsedBits(VAR_V* row, const BitCell*& cell, int& used);
void FreeBitList(BitCell* list);

// ---- rows with lines in the numbering ----
// Numbers the subtree as VAR_V::NumberRows does, counting the lines of
// unexpanded entries; the next free number.
int NumberLexiconRows(LexiconState* state, VAR_V* row, int counter, int x);
// The row at a number, reading the entries it falls in.
VAR_V* FindLexiconRow(LexiconState* state, VAR_V* root, int number);
// Reads every entry within the range of rows; true when the numbering changed.
bool ExpandEntriesInRange(LexiconState* state, VAR_V* root, int first, int last);
