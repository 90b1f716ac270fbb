// window_kinds.h: the messages the program's windows send each other (all
// from WM_USER + 51 up) and the kind every window answers to
// KindQueryMessage, by which the frame relays messages to its documents.
//
// A number may carry a private meaning between a control and its own parent;
// those uses are named beside the shared one.
#pragma once

#include "platform/win_messages.h"
#include "query/search_messages.h"

// ---- window kinds (the answer to KindQueryMessage) ----
inline constexpr int NoProgramWindowKind = 0; // any other class
inline constexpr int CorpusTreeKind = 1;      // tree window showing a corpus tree (viewer or editor)
inline constexpr int FragmentEditorKind = 2;  // tree window in any other mode
inline constexpr int QueryWindowKind = 3;
inline constexpr int MapWindowKindBase = 4; // + map kind: 4 Corpus Map, 5 Project, 6 Lexicon, 7 Structary
inline constexpr int CorpusMapKind = 4;
inline constexpr int ProjectKind = 5;
inline constexpr int LexiconKind = 6;
inline constexpr int StructaryKind = 7;
inline constexpr int LogicPanelKindBase = 9; // + panel mode (the panel's control id & 3)
inline constexpr int DialogKind = 16;
inline constexpr int OwnButtonKind = 32; // the program's push buttons; 33 check boxes, 34 radio buttons
inline constexpr int OwnCheckBoxKind = 33;
inline constexpr int OwnRadioKind = 34;

// The relay filters: search windows (the query window and the map windows,
// kinds with bit 2) and editor windows (kinds 1 to 3).
inline constexpr bool IsSearchWindowKind(int kind) { return kind == QueryWindowKind || (kind & 4) != 0; }
inline constexpr bool IsEditorWindowKind(int kind) { return kind != 0 && (kind & 4) == 0; }

// ---- messages ----
// Asks a window for its kind (both parameters 0); the reply is the kind.
inline constexpr UINT KindQueryMessage = WM_USER + 51;
// To the frame from its close handler: close every document, then go. Also
// the refresh a display change asks of documents (wParam 30), and the
// notifications of controls and panes to their owners (wParam the code).
inline constexpr UINT CloseAllMessage = WM_USER + 52;
inline constexpr UINT NotifyOwnerMessage = WM_USER + 52;
inline constexpr WPARAM DisplayChangedCode = 30;
// From the search driver to the frame: a search changed state, and one hit
// (SearchStateMessage and SearchHitMessage, query/search_messages.h); the
// frame relays the hits to the search windows. From a logic panel to its
// owner, WM_USER + 53 says its selection changed.
inline constexpr UINT PanelSelectionMessage = WM_USER + 53;
// The frame to the search windows: search progress or end (wParam 7, lParam the cell).
inline constexpr UINT SearchProgressMessage = WM_USER + 55;
inline constexpr WPARAM SearchProgressCode = 7;
// The search options changed.
inline constexpr UINT SearchOptionsMessage = WM_USER + 56;
// The drop protocol of query drags: +57 at the target (wParam 101 the point,
// 100 the source, 0 the payload, 99 back to the source), +58 drag over,
// +60 the copy state to the source, +72 redraw the drag image (posted).
inline constexpr UINT DropMessage = WM_USER + 57;
inline constexpr UINT DragOverMessage = WM_USER + 58;
inline constexpr UINT DragCopyStateMessage = WM_USER + 60;
inline constexpr UINT DragRedrawMessage = WM_USER + 72;
// A logic panel to its owner before it handles a key: hide the popups.
inline constexpr UINT HidePopupsMessage = WM_USER + 59;
// A logic panel to its owner after a drop or move changed its query.
inline constexpr UINT PanelQueryChangedMessage = WM_USER + 61;
// Edits with undo between a logic panel and its query window (wParam the code).
inline constexpr UINT PanelEditMessage = WM_USER + 62;
// A query window (or the Edit Node dialog) to its logic panel: attach.
inline constexpr UINT AttachPanelMessage = WM_USER + 63;
// A query's result file was written (lParam the query); relayed to every document.
inline constexpr UINT ResultFileWrittenMessage = WM_USER + 64;
// A map selection changed or a query link must be refreshed; relayed to
// kinds 3 and 5. Privately, a button bar to its drop-down: slide it open.
inline constexpr UINT SelectionChangedMessage = WM_USER + 65;
// The link protocol of tree windows and query windows.
inline constexpr UINT LinkMessage = WM_USER + 66;
// The speech state changed (wParam 0 CDs rescanned, 1 playback, 2 title).
inline constexpr UINT SpeechStateMessage = WM_USER + 67;
// A tree window to the frame: a sentence joins or leaves a sentence set
// (wParam the set number in the low 7 bits, + 128 when added; lParam the
// sentence position).
inline constexpr UINT SentenceSetMessage = WM_USER + 69;
inline constexpr WPARAM SentenceSetAdded = 128;
// A selection list changed (lParam the record); relayed to the search windows.
inline constexpr UINT SelectionListMessage = WM_USER + 70;
// A query window to the Corpus Map: show a value; a tree window to its
// query window: next (1) or previous (0) row.
inline constexpr UINT ShowValueMessage = WM_USER + 74;
// To the tooltip: does it show a help link; the disabled look of a tip.
inline constexpr UINT TipHelpLinkMessage = WM_USER + 75;
inline constexpr UINT TipDisabledMessage = WM_USER + 76;
// The text-entry dialog to its control; the control to a window.
inline constexpr UINT TextEntryMessage = WM_USER + 77;
inline constexpr UINT TextEntryStateMessage = WM_USER + 78;
// Zoom of a logic panel (to the panel: the operation; to the owner: the level).
inline constexpr UINT PanelZoomMessage = WM_USER + 79;
// The frame (command 591) to a fragment editor: a copy of its query, or 0.
inline constexpr UINT FragmentQueryMessage = WM_USER + 81;
// The rows view (or the map pane) after a focus change: recompute the scroll bars.
inline constexpr UINT UpdateScrollBarsMessage = WM_USER + 82;
// A result record's colour changed (lParam the record); relayed to kinds 1 and 3.
inline constexpr UINT RecordColourMessage = WM_USER + 91;
// A spin edit field to its dialog.
inline constexpr UINT SpinMessage = WM_USER + 93;
