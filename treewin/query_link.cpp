// query_link.cpp: the query windows' side of the spy link, with empty defaults.
#include "treewin/query_link.h"

namespace {
// One set serves all query windows; its members start as null, which the calls below take as no
// row, option 0 or nothing to do.
QueryLinkServices installed;
}

// Hands back the set it replaces, so a caller can put it back later.
QueryLinkServices SetQueryLinkServices(const QueryLinkServices& services)
{
    QueryLinkServices previous = installed;
    installed = services;
    return previous;
}

// On an early false neither location nor position has been written, so the caller must not read
// them.
bool QueryWindowCurrentRow(HWND queryWindow, char* location, std::size_t size, SentencePosition* position)
{
    if (!installed.currentRow || !IsWindow(queryWindow))
        return false;
    return installed.currentRow(queryWindow, location, size, position);
}

int QueryWindowViewOption(HWND queryWindow, int index)
{
    if (!installed.viewOption || !IsWindow(queryWindow))
        return 0;
    return installed.viewOption(queryWindow, index);
}

void QueryWindowSetTextOptions(HWND queryWindow, int flags)
{
    if (installed.setTextOptionFlags && IsWindow(queryWindow))
        installed.setTextOptionFlags(queryWindow, flags);
}

void QueryWindowToggleRowHighlight(HWND queryWindow)
{
    if (installed.toggleRowHighlight && IsWindow(queryWindow))
        installed.toggleRowHighlight(queryWindow);
}
