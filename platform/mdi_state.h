// mdi_state.h: what an MDI client keeps, shared by the files that make up
// the multiple-document interface (mdi_client.cpp, mdi_menus.cpp,
// mdi_arrange.cpp, mdi_frame.cpp, mdi_chooser.cpp). Not for program code.
#pragma once

#include "platform/mdi.h"

#include <string>
#include <vector>

namespace platform {

// The window list names this many documents; "&More Windows..." the rest.
inline constexpr std::size_t kListedDocuments = 9;

struct MdiState {
    HWND client = nullptr;
    HWND frame = nullptr;
    HMENU window_menu = nullptr; // where the window list stands
    UINT first_id = 0;
    DWORD client_style = 0;
    // Documents in id order: documents[i] has the id first_id + i.
    std::vector<HWND> documents;
    HWND active = nullptr;
    // The document whose system menu and buttons stand in the frame's bar
    // (the maximised active one), and that bar.
    HWND decorated = nullptr;
    HMENU decorated_bar = nullptr;
    // The frame's own title, shown alone while no document is maximised.
    std::string frame_title;
    // What the window list added to the window menu.
    bool list_separator = false;
    std::vector<UINT> list_ids;
};

// The state of a client window (nullptr for any other window).
MdiState* FindMdiState(HWND client);
// The client of a document window.
MdiState* MdiStateOfDocument(HWND document);
bool IsMdiDocument(const MdiState& state, HWND window);

// Activation: the old document hears it is deactivated, the new one that it
// is activated; a maximised state passes to the new one. Focus follows when
// asked and the frame is the active window.
void ActivateDocument(MdiState& state, HWND document, bool focus);
// The documents in z-order, topmost first.
std::vector<HWND> DocumentsInZOrder(const MdiState& state);

// The window list in the window menu, rebuilt from the documents.
void RebuildWindowList(MdiState& state);
void RemoveWindowList(MdiState& state);
// The "Select Window" box of every shown document: the one chosen, or
// nullptr when the box was cancelled.
HWND ChooseDocument(const MdiState& state);
// The maximised document's items in the frame's bar and its title in the
// frame's caption.
void DecorateFrame(MdiState& state, HWND document);
void UndecorateFrame(MdiState& state);
void ShowFrameTitle(MdiState& state);

// Tiling, cascading and the row of minimised documents.
void TileDocuments(MdiState& state, WPARAM how);
void CascadeDocuments(MdiState& state, WPARAM how);
void ArrangeIconicDocuments(MdiState& state);
// Where the next minimised document goes.
POINT NextIconPlace(const MdiState& state, HWND document);

} // namespace platform
