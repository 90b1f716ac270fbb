// query_window.h: the query window ("MdiTMap"): one logical query and the
// sentences that satisfy it, shown as rows. Everything the window knows
// lives in one QueryWindowState, which begins with the window's view
// options; the record is made on WM_CREATE and freed on WM_DESTROY.
//
// The window owns its query, the evaluable copy of it (an or of and-groups
// that the hits are counted against), its match set (the sentences with
// their counts) and a cache of the 128 rows around the view: row r lives in
// slot r & 127 with its trees (one per context line) and its line layout.
//
// The state (query_window.cpp), the search notifications and the match set
// (match_set.cpp), the rows (result_rows*.cpp), their painting
// (rows_paint.cpp, location_bar.cpp) and the layout of the window
// (query_window_layout.cpp) are split by job.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/gdi_types.h"
#include "platform/window.h"

#include <cstdint>
#include <vector>

class ABSTREE;
class CQUERY;
class TreeNode;
struct ButtonBar;
struct HitSetChunk;
struct LineLayout;
struct QueryResult;
struct UndoRecord;
struct WordRecord;

// ---- view options ----
// Concordance modes: one row per unit (off, word wrap) or one per match.
inline constexpr int ConcordanceOff = 0;
inline constexpr int ConcordanceLeft = 1;
inline constexpr int ConcordanceCentre = 2;
inline constexpr int ConcordanceRight = 3;
inline constexpr int ConcordanceWrap = 4;
inline bool RowPerMatch(int concordance)
{
    return concordance >= ConcordanceLeft && concordance <= ConcordanceRight;
}

// Show modes.
inline constexpr int ShowFromTop = 0;
inline constexpr int ShowTagsAlongText = 4;
inline constexpr int ShowAllTags = 5;

// syntaxFocus: bits 0-2 the syntax shown, bits 6-9 the focus level 1 to 15.
inline constexpr int SyntaxBits = 7;
inline constexpr int FocusShift = 6;

inline constexpr int MaxContextRows = 9;
inline constexpr int ScaleCount = 8;
inline constexpr int DefaultScale = 2;

// The first fifteen words of a query window's state; a program-wide copy is
// what new windows take while the display options say so.
struct ViewOptions {
    std::int32_t showParseUnit;  // the Parse Unit column
    std::int32_t showSpeaker;    // speaker codes
    std::int32_t showHighlight;  // speaker-colour backgrounds
    std::int32_t showSubtext;    // subtext marks
    std::int32_t showDividers;   // dividers between rows
    std::int32_t showMatches;    // each row's number of matches
    std::int32_t parseUnitWidth; // Parse Unit column width in pixels (120)
    std::int32_t textFlags;      // 1 ignored text, 2 additions, 4 overlap, bits 4-5 extra-corpus level (3)
    std::int32_t syntaxFocus;    // syntax bits and focus level (64)
    std::int32_t contextBefore;  // context rows before each match, 0 to 9
    std::int32_t contextAfter;   // and after
    std::int32_t concordance;    // 0 off, 1 left, 2 centre, 3 right, 4 off with word wrap
    std::int32_t showMode;       // Show 0 to 5 (4)
    std::int32_t scale;          // 0 to 7 (2)
    float splitFraction;         // the right logic panel's share of the width (0.5)
};

// The row cache.
inline constexpr int RowSlotCount = 128;
inline constexpr int RowSlotMask = RowSlotCount - 1;

// slotSpeaker bits beside the speaker code (bits 0-5).
inline constexpr std::uint8_t SpeakerCodeMask = 0x3F;
inline constexpr std::uint8_t SpeakerRecordingNow = 0x40; // the recording can be played now
inline constexpr std::uint8_t SpeakerHasRecording = 0x80;
// slotFlags bits beside the speaker colour index (bits 0-3).
inline constexpr std::uint8_t RowColourMask = 0x0F;
inline constexpr std::uint8_t RowMarkupOpen = 0x10; // mark-up open after the sentence
inline constexpr std::uint8_t RowNewText = 0x20;
inline constexpr std::uint8_t RowNewSubtext = 0x40;

// The focused location item when there is none, and its second index.
inline constexpr int NoLocationItem = -1;
inline constexpr int NoLocationIndex = -2;

// firstIncompleteLeaf's value from the start of a search until the next
// look-up: set, but no node (readers only test it against none).
CQUERY* const SearchStartedMarker = reinterpret_cast<CQUERY*>(1);

// Control ids of the window's children.
inline constexpr int LeftPanelId = 80;
inline constexpr int RightPanelId = 81;
inline constexpr int RowsViewId = 99;
inline constexpr int FirstComboId = 10;

inline constexpr int LocationTextSize = 14;

struct QueryWindowState : ViewOptions {
    // ---- 2. the current row ----
    std::int32_t currentRow;
    SentencePosition currentUnit;
    CQUERY* currentElement; // the node selected in the logic panels
    std::int32_t isMaximized;
    std::int32_t isMinimized;
    HitSetChunk* matchSet; // owned: the window's sentences with their counts
    std::uint32_t unitCount;
    std::uint32_t matchCount;
    std::uint32_t rowCount;      // matchCount in concordance modes 1 to 3, else unitCount
    std::int64_t shownUnitTotal; // totals last written in the location field, -1 none
    std::int64_t shownMatchTotal;
    HitSetChunk* currentChunk;
    std::uint32_t currentIndex;
    std::uint32_t currentMatchIndex;
    std::int32_t currentRowY;
    std::int32_t currentSlot;
    std::int32_t currentText;
    std::int32_t shownText; // last shown in the location field, -1 none
    std::int32_t currentSentence;
    std::int32_t shownSentence;
    std::int64_t shownRow;

    // ---- 3. the top row's place in the match set ----
    HitSetChunk* topChunk;
    std::uint32_t topIndex;
    std::uint32_t topMatchIndex;

    // ---- 4. rows view geometry ----
    std::int32_t contentRight; // widest part of a row right of its anchor
    std::int32_t contentLeft;  // widest part left of it
    std::int32_t focusSpan;
    std::int32_t scrollX;
    std::int32_t topRow;
    std::int32_t paintedBottom; // bottom of the rows painted last
    std::int32_t topRowOffset;  // pixels of the top row above the view
    std::int32_t viewWidth;
    std::int32_t viewHeight;
    std::int32_t clientHeight;
    std::int32_t clientWidth;
    std::int32_t wrapWidth;
    std::int32_t rowsInView;
    std::int32_t vscrollMax;
    std::int32_t hscrollMax;
    std::int32_t vscrollUnshifted;
    std::int32_t hscrollExtent;
    std::int32_t vscrollShift;
    std::int32_t hscrollShift;

    // ---- 5. the queries ----
    CQUERY* query;          // owned: the logical query the user edits
    CQUERY* evaluableQuery; // owned: its simplified copy
    std::int32_t focusGroupCount;
    std::vector<CQUERY*>* runningLeaves; // owned: leaves of evaluableQuery still searched; none when none

    // ---- 6. the row cache (arrays of 128, pool blocks) ----
    SentencePosition* slotPosition; // -1 for an empty slot
    std::int32_t* slotMatchIndex;
    TreeNode*** lineTrees; // contextLineCount arrays of 128 trees; line contextBefore is the match line
    LineLayout** slotLayout;
    std::int32_t* slotMatchCount;
    std::int32_t* slotAnchor;
    std::uint8_t* slotSubtext;
    std::uint8_t* slotSpeaker;
    std::uint8_t* slotFlags;
    std::uint32_t* slotSelection; // only with a selection list or edit permission
    std::int32_t* slotLines;
    WordRecord** slotFirstFocus;
    WordRecord** slotLastFocus;
    std::uint32_t selectionColourBit;
    std::int32_t slotCount;
    std::int32_t slotMask;
    std::int32_t contextLinesAllocated; // arrays in lineTrees

    // ---- 7. windows ----
    HWND hwnd;
    HWND rowsView;
    HWND logicPanels[2];
    HFONT font; // the location bar's font (a font-table reference)

    // ---- 8. scale metrics ----
    std::int32_t rowHeight;
    std::int32_t baseline;
    std::int32_t baseWidth;
    std::int32_t unitWidth;
    std::int32_t halfUnit;
    std::int32_t unitAndHalf;
    std::int32_t twoUnits;
    std::int32_t numberX;   // x of the label's sentence number
    std::int32_t sentenceX; // x of the location bar's sentence number
    std::int32_t contextLineCount;
    std::int32_t frameOffsetX;
    std::int32_t frameOffsetY;

    // ---- 9. per-text file paths ----
    char* cixPath;
    char* corPath;
    char* sixPath; // none without sound indexes
    char* cixCode; // where each path's text code is written
    char* corCode;
    char* sixCode;
    std::size_t pathCodeRoom; // bytes from a code place to the path's end

    // ---- 10. the location field ----
    char textCodeText[LocationTextSize + 2];
    char sentenceText[LocationTextSize + 2];
    char rowText[LocationTextSize + 2];
    char unitTotalText[LocationTextSize + 2];
    char matchTotalText[LocationTextSize + 2];
    std::int32_t rowDigits; // digits of the row number without separators
    std::int32_t focusedItem;
    std::int32_t focusedIndex;
    std::int32_t caretPosition; // -1 without caret
    RECT locationBar;
    RECT logicArea;
    RECT splitter;
    RECT revealEditorSpot;
    RECT revealWindowSpot;
    RECT logicBand;

    // ---- 11. GDI objects of the rows view ----
    HRGN textClip;
    HRGN parseUnitClip;

    // ---- 12. row columns ----
    std::int32_t subtextX;
    std::int32_t speakerX;
    std::int32_t matchesX;
    std::int32_t parseUnitX;
    std::int32_t textX;

    // ---- 13. ----
    std::uint8_t rowsViewFocused;
    std::uint8_t isSimplified;
    std::uint8_t connectViews;
    std::int32_t firstLayoutPending;

    // ---- 14. ----
    std::int32_t logicHeightWanted;
    std::int32_t logicHeight;
    std::int32_t logicHeightSaved;
    std::int32_t bothPanels;
    HWND linkedTreeWindows[2];
    ButtonBar* toolbar;
    HWND* variableCombos;
    std::int32_t* comboCounts;
    std::int32_t variableComboCount;
    std::int32_t panelCount;
    CQUERY* firstIncompleteLeaf;
    UndoRecord* logicUndo; // owned: the logic editor's undo list
    std::int32_t continuousPlay;

    // Beside the record: the fill's files and the trees read by the rows.
    std::uint64_t treesRead;
    // When the location bar's totals were drawn last (steady clock, ns).
    std::int64_t totalsDrawnAt;
};

// ---- program-wide state ----
// The view options new windows take (flag 8 of the display options).
extern ViewOptions SavedViewOptions;
// The root the next query window takes on creation (OpenQueryWindow).
extern CQUERY* NextQueryRoot;
// The active query window, none when another kind of window is active; the
// query window that was active last.
extern HWND ActiveQueryWindow;
extern HWND LastQueryWindow;
// The active query window has leaves whose searches run.
extern bool QuerySearching;
// The query window that last finished a search (owner of the toolbar's
// search button state).
extern HWND SearchOwnerWindow;
// The evaluable query of the window made last.
extern CQUERY* LatestEvaluableQuery;
// A unit the next window shows first (the command that opened it), or -1.
extern SentencePosition UnitToShowFirst;

// Display option bits read here.
inline constexpr int ShowLogicAreaOption = 4;
inline constexpr int KeepViewOptionsOption = 8;
inline constexpr int TooltipsOption = 16;

// ---- the window ----
// What the shell's OpenQueryWindow (shell/services.h) runs once the windows
// are installed: a query window for the query, which it takes over; none for
// a null query or when the window cannot be made (the query is then deleted).
HWND CreateQueryWindow(CQUERY* query, int saveFlag);
LRESULT MdiTMapWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Every message MdiTMapWndProc does not answer itself, with the window's state.
LRESULT HandleQueryWindowMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                 LPARAM lparam);
// The rows view ("TMapV") and its handler, with its query window's state.
LRESULT TMapVWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT HandleResultsViewMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                 LPARAM lparam);
// The state of a query window (its window word 0), none for another window.
QueryWindowState* QueryWindowStateOf(HWND window);

void SetDefaultViewOptions(ViewOptions* options);
// Pointer fields to none (the record's other words are left).
void ClearQueryWindowState(QueryWindowState* state);
// Creation in its order; false when the window cannot stand (its state is
// then released by DeleteQueryWindowState).
bool CreateQueryWindowState(QueryWindowState* state, HWND hwnd);
void DestroyQueryWindowState(QueryWindowState* state);
// DestroyQueryWindowState and the record freed.
void DeleteQueryWindowState(QueryWindowState* state);

// The simplified copy of the query, relabelled, its counting leaves chosen
// and focusGroupCount set; the options that need focus groups reset when
// there are none.
CQUERY* BuildEvaluableQuery(QueryWindowState* state);
void SetQueryWindowTitle(QueryWindowState* state);

void CreateVariableCombos(QueryWindowState* state);
void DestroyVariableCombos(QueryWindowState* state);
void RebuildVariableCombos(QueryWindowState* state);
void UpdateSelectionMarks(QueryWindowState* state);
void UpdateSelectionColourBit(QueryWindowState* state);

void UpdateVerticalScrollRange(QueryWindowState* state);
void UpdateHorizontalScrollRange(QueryWindowState* state);
void FreeContextLineTrees(QueryWindowState* state, int line);
HWND FindMdiChildAncestor(HWND hwnd);
// Visits every node of the tree in pre-order with a walk of its own: a
// visitor may send messages whose handlers walk trees with the shared slots.
void VisitQueryTree(ABSTREE* root, int (*visit)(ABSTREE*));

// The unit of a row's context line in the slot.
inline SentencePosition ContextLineUnit(const QueryWindowState* state, int slot, int line)
{
    return state->slotPosition[slot] - static_cast<SentencePosition>(state->contextBefore) +
           static_cast<SentencePosition>(line);
}
