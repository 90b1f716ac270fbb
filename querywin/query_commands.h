// query_commands.h: the commands and program messages of a query window
// beyond its creation, painting and search reports: the View and Logic menu
// commands, browsing the context of a row, duplicating the query, the link
// with tree windows, activation extras, cursors and the messages of its
// panels. The logic edits, saving and playback come from their own files
// through QueryWindowHooks; the playback has its own handler (speech_window.h).
#pragma once

#include "corpus/sentence_position.h"
#include "platform/window.h"

#include <cstddef>

class CQUERY;
struct QueryWindowState;

// What the logic edits and drops (built apart) install; each null until
// then, and a command whose hook is missing does nothing.
struct QueryWindowHooks {
    // The logic commands (450-461, 470, 471, 571-581, 584, 600, 619-621, 632).
    void (*logicCommand)(QueryWindowState* state, int id, LPARAM lparam) = nullptr;
    // The logic panels' edit messages (WM_USER + 61, 62, 65, 91); the answer.
    LRESULT (*logicMessage)(QueryWindowState* state, UINT message, WPARAM wparam, LPARAM lparam) = nullptr;
    // A query (or a node of one) dropped on the window or pasted into it.
    void (*acceptDroppedQuery)(QueryWindowState* state, int kind, LPARAM payload, int flags) = nullptr;
    // Save... (565).
    void (*saveResults)(QueryWindowState* state) = nullptr;
};
QueryWindowHooks& InstalledQueryWindowHooks();

// WM_COMMAND ids the window handles here; true when the id was one of them.
bool HandleQueryWindowCommand(QueryWindowState* state, HWND hwnd, WPARAM wparam, LPARAM lparam);
// The window messages and program messages handled here; true with the
// answer in *result when the message was one of them.
bool HandleQueryWindowExtraMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                   LPARAM lparam, LRESULT* result);
// The rows view's input messages (keys, scroll bars, wheel, mouse, cursor).
bool HandleResultsViewInputMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam,
                                   LPARAM lparam, LRESULT* result);

// What activation adds to the window's own handling: popups hidden, the
// toolbar window laid out for a query window (none of its fields) or for no
// document, and its buttons in line with the menu.
void OnQueryWindowActivated(bool active);

// F4 when the searches are complete: a new window for a copy of the query
// (or of the current element when the left logic panel has the focus).
void DuplicateQuery(QueryWindowState* state);
// A text-code leaf for the text of the position (with the subtext when the
// text has several); none when the corpus has no such text. The position is
// the unit the next window shows first.
CQUERY* MakeTextCodeQuery(SentencePosition position, int subtext);
// Browse context (560), Browse context + query (567), Browse corpus map (559).
void BrowseContext(QueryWindowState* state, bool withQuery);
void BrowseCorpusMap(QueryWindowState* state);
// Where a slot's row is: text code, " <#n" with the unit, ":subtext", ":speaker".
const char* FormatRowLocation(QueryWindowState* state, int slot, bool withUnit);
// Links a tree window into slot 0 or 1 (an older one there is unlinked
// first); unlinks the slot.
void LinkTreeWindow(QueryWindowState* state, int slot, HWND tree);
void UnlinkTreeWindow(QueryWindowState* state, int slot);
void ShowRowInLinkedTreeWindow(QueryWindowState* state, int slot);
// Ctrl+C and Ctrl+V in the rows view.
void CopyQueryToClipboard(QueryWindowState* state);
void AcceptQueryFromClipboard(QueryWindowState* state, CQUERY* held);
// The full label of a slot's match tree into the buffer; false without one.
bool FormatRowTreeLabel(QueryWindowState* state, int slot, char* buffer, std::size_t size);
