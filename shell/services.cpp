// services.cpp: the shell's hooks into the windows and their defaults.
#include "shell/services.h"

#include "corpus/tree_node.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "query/cquery.h"
#include "query/search_job.h"

#include <cstring>

namespace {
// Routes the shell's calls into the windows through one static table of function pointers.
// SetShellServices replaces the table as a whole, and each call below looks up its pointer at that
// moment, running the hook when it is set and a default when it is not. Calls about a particular
// query or map window also turn away a null handle before the hook sees it. Ownership matters for
// queries, clipboard nodes and column records, whose making and freeing calls go through separate
// hooks.
ShellServices g_services;
} // namespace

// The old set comes back by value, so a caller can put it back later. Members left null in the new
// set fall back to their defaults, even if the old set had them; to change one hook, copy the
// installed set first.
ShellServices SetShellServices(const ShellServices& services)
{
    ShellServices old = g_services;
    g_services = services;
    return old;
}

// A reference to the live table: a later SetShellServices shows through it, so copy it to keep a
// state.
const ShellServices& InstalledShellServices() { return g_services; }

void DeleteUnusedQuery(CQUERY* query)
{
    if (query)
        CQUERY::Delete(query);
}

// Null stands both for a cancelled dialog and for a maker not installed; the caller cannot tell
// them apart.
CQUERY* MakeCorpusTextQuery(HWND owner, const char* initial, int modify)
{
    return g_services.makeCorpusTextQuery ? g_services.makeCorpusTextQuery(owner, initial, modify) : nullptr;
}

CQUERY* MakeTextFragmentQuery(HWND owner, const char* initial, int modify)
{
    return g_services.makeTextFragmentQuery ? g_services.makeTextFragmentQuery(owner, initial, modify)
                                            : nullptr;
}

CQUERY* MakeNodalQuery(HWND owner, int inexact, const char* initial, int modify, int ask)
{
    return g_services.makeNodalQuery ? g_services.makeNodalQuery(owner, inexact, initial, modify, ask)
                                     : nullptr;
}

CQUERY* MakeMarkupQuery(HWND owner, const char* initial, int modify)
{
    return g_services.makeMarkupQuery ? g_services.makeMarkupQuery(owner, initial, modify) : nullptr;
}

CQUERY* MakeRandomSampleQuery(HWND owner, int percentage, int modify)
{
    return g_services.makeRandomSampleQuery ? g_services.makeRandomSampleQuery(owner, percentage, modify)
                                            : nullptr;
}

CQUERY* MakeVariableQuery(HWND owner, int preferThisWindow, ABSTREE* selection, float low, float high)
{
    return g_services.makeVariableQuery
               ? g_services.makeVariableQuery(owner, preferThisWindow, selection, low, high)
               : nullptr;
}

CQUERY* OpenQueryFile(HWND owner)
{
    return g_services.openQueryFile ? g_services.openQueryFile(owner) : nullptr;
}

// The query leaves the caller's hands either way: it goes to the hook, or is deleted here when
// there is none. The caller must not use or delete it afterwards.
HWND OpenQueryWindow(CQUERY* query, int saveFlag)
{
    if (!query)
        return nullptr;
    if (!g_services.openQueryWindow) {
        // No query window to take it: nothing opens, and nothing is kept.
        DeleteUnusedQuery(query);
        return nullptr;
    }
    return g_services.openQueryWindow(query, saveFlag);
}

HWND LastActiveQueryWindow()
{
    return g_services.lastActiveQueryWindow ? g_services.lastActiveQueryWindow() : nullptr;
}

CQUERY* CopyWindowQuery(HWND queryWindow)
{
    return g_services.copyWindowQuery && queryWindow ? g_services.copyWindowQuery(queryWindow) : nullptr;
}

TreeNode* CurrentRowTree(HWND queryWindow)
{
    return g_services.currentRowTree && queryWindow ? g_services.currentRowTree(queryWindow) : nullptr;
}

void UnlinkTreeWindow(HWND queryWindow, int slot)
{
    if (g_services.unlinkTreeWindow && queryWindow)
        g_services.unlinkTreeWindow(queryWindow, slot);
}

void AdoptViewOptions(HWND queryWindow)
{
    if (g_services.adoptViewOptions && queryWindow)
        g_services.adoptViewOptions(queryWindow);
}

CQUERY* BuildQueryFromSelection(HWND mapWindow)
{
    return g_services.buildQueryFromSelection && mapWindow ? g_services.buildQueryFromSelection(mapWindow)
                                                           : nullptr;
}

bool SelectionText(HWND mapWindow, char* buffer, std::size_t size)
{
    // Turned away here, the buffer is not written, so the caller must test the answer before
    // reading it.
    if (!g_services.selectionText || !mapWindow || !buffer || size == 0)
        return false;
    return g_services.selectionText(mapWindow, buffer, size);
}

void ClearVariableSelection()
{
    if (g_services.clearVariableSelection)
        g_services.clearVariableSelection();
}

void RescanAudio()
{
    if (g_services.rescanAudio)
        g_services.rescanAudio();
}

void DrawNodeComboItem(const DRAWITEMSTRUCT* item)
{
    if (!item)
        return;
    // The hook may decline with false, and the plain text is then drawn as if no hook were set.
    if (g_services.drawNodeComboItem && g_services.drawNodeComboItem(item))
        return;
    // Without the tree windows' painter the item shows its text.
    char text[256] = {};
    // An itemID of -1 is what an empty combo box sends; there is no text to ask for, and the empty
    // string is drawn.
    if (item->hwndItem && item->itemID != static_cast<UINT>(-1)) {
        const LRESULT length = SendMessage(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
        // CB_GETLBTEXT takes no buffer size, hence the length test first: 255 characters fit with
        // their null, 256 are left out. CB_ERR is negative and fails the test too.
        if (length >= 0 && length < static_cast<LRESULT>(sizeof text))
            SendMessage(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
    }
    const int mode = SetBkMode(item->hDC, TRANSPARENT);
    TextOut(item->hDC, item->rcItem.left + 2, item->rcItem.top + 1, text,
            static_cast<int>(std::strlen(text)));
    // The DC belongs to whoever sent the item, so its background mode is put back.
    SetBkMode(item->hDC, mode);
}

int NextHighlightedItem() { return g_services.nextHighlightedItem ? g_services.nextHighlightedItem() : 0; }

bool ActiveWindowSearching()
{
    // The default is wider than the hook's question: a running search counts whichever window it
    // belongs to.
    return g_services.activeWindowSearching ? g_services.activeWindowSearching()
                                            : SearchJobPointer != nullptr;
}

void FreeStatCaptionsService()
{
    if (g_services.freeStatCaptions)
        g_services.freeStatCaptions();
}

void FreeAudioTables()
{
    if (g_services.freeAudioTables)
        g_services.freeAudioTables();
}

void FreeCopiedBranch()
{
    if (g_services.freeCopiedBranch)
        g_services.freeCopiedBranch();
}

// A null from the hook is passed on, with no plain node in its place, since DeleteClipboardNode
// would hand that node to the other side's release.
TreeNode* NewClipboardNode()
{
    if (g_services.newEditableNode)
        return g_services.newEditableNode();
    TreeNode* node = TreeNode::NewCleared();
    if (node)
        node->Clear();
    return node;
}

void DeleteClipboardNode(TreeNode* node)
{
    if (!node)
        return;
    // Chosen by the table as it is now, not by how the node was made. Install the making and the
    // deleting hook together, and do not swap them while a node is held.
    if (g_services.deleteEditableNode)
        g_services.deleteEditableNode(node);
    else
        node->DestroyAndFree();
}

void RefreshClipboardNodeView(TreeNode* node)
{
    if (node && g_services.attachNodeViewRecord)
        g_services.attachNodeViewRecord(node);
}

CQUERY* MakeNodeClipboardQuery(TreeNode* node, const TreeNode* fragment, int element)
{
    // Only the hook is tested: node and fragment go through as they are, null included.
    return g_services.makeNodeClipboardQuery ? g_services.makeNodeClipboardQuery(node, fragment, element)
                                             : nullptr;
}

CQUERY* ClipboardColumnQuery(const QueryRecord* column)
{
    return column && g_services.columnQuery ? g_services.columnQuery(column) : nullptr;
}

QueryRecord* CopyColumnRecord(const QueryRecord* column)
{
    return column && g_services.copyColumnRecord ? g_services.copyColumnRecord(column) : nullptr;
}

// Without the hook nothing is freed, which suits the default of CopyColumnRecord, as that makes no
// record.
void FreeColumnRecord(QueryRecord* column)
{
    if (column && g_services.freeColumnRecord)
        g_services.freeColumnRecord(column);
}
