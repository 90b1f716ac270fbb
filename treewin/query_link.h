// query_link.h: what a spy tree window reads of the query window it follows
// (its current row, its view options) and asks of it (text options, row
// highlight). Messages carry the link protocol itself; these calls read the
// query window's state, which the query windows install for their windows.
// Until they do, a query window has no row and no options.
#pragma once

#include "corpus/sentence_position.h"
#include "platform/window.h"

#include <cstddef>

// Indexes of the query window's view options a tree window reads.
inline constexpr int QueryViewMatchOptions = 0;     // low two bits: matches highlighted
inline constexpr int QueryViewSpeakerHighlight = 2; // the rows show speaker colours
inline constexpr int QueryViewTextOptions = 7;      // the text option word

struct QueryLinkServices {
    // The current row's location text and sentence position; false when the
    // window has no current row (or is not a query window).
    bool (*currentRow)(HWND queryWindow, char* location, std::size_t size,
                       SentencePosition* position) = nullptr;
    // One word of the window's view options.
    int (*viewOption)(HWND queryWindow, int index) = nullptr;
    // The window takes the text options without passing them back.
    void (*setTextOptionFlags)(HWND queryWindow, int flags) = nullptr;
    // The window toggles its row highlight without passing it back.
    void (*toggleRowHighlight)(HWND queryWindow) = nullptr;
};

QueryLinkServices SetQueryLinkServices(const QueryLinkServices& services);
bool QueryWindowCurrentRow(HWND queryWindow, char* location, std::size_t size, SentencePosition* position);
int QueryWindowViewOption(HWND queryWindow, int index);
void QueryWindowSetTextOptions(HWND queryWindow, int flags);
void QueryWindowToggleRowHighlight(HWND queryWindow);
