// query_drag.h: dragging a node of a logical query to another window: the
// drag image drawn over the frame (its background saved and put back at
// each move), the window under the mouse resolved to a drop target, the
// drop protocol (DropMessage with 101 the place, 100 the source, the kind
// with the payload, 99 back to the source), Shift raising the window under
// the mouse and Ctrl switching between copy and move, and what a query
// window does with a dropped query (it is and-ed into its own, with undo).
#pragma once

#include "platform/gdi_types.h"
#include "platform/window.h"

class CQUERY;
struct QueryWindowState;

// Where the image's background is kept.
struct DragBackground {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    int width;
    int height;
    int x; // where it was saved from, in the draw window's window coordinates
    int y;
    bool saved;
};

inline constexpr int DragKindMask = 15;
inline constexpr int DragConfined = 16;
inline constexpr int DragKindQuery = 0;
inline constexpr int DragKindMinimisedWindow = 9;

struct QueryDrag {
    int flags;       // low four bits the payload kind; 16 confined to the source
    CQUERY* image;   // owned: the node drawn as the image
    CQUERY* payload; // handed to the target (none: the image)
    HWND source;
    HWND drawWindow;
    HWND clipWindow;
    int imageX; // the image's corner in the draw window's window coordinates
    int imageY;
    int lastX; // the mouse in the source's client coordinates
    int lastY;
    DragBackground* background; // owned
    HDC labelDc;
    HDC iconDc;
    HDC maskDc;
    HBITMAP labelBitmap;
    HBITMAP iconBitmap;
    HBITMAP maskBitmap;
    HGDIOBJ oldLabel;
    HGDIOBJ oldIcon;
    HGDIOBJ oldMask;

    static void ClearFields(QueryDrag* drag);
};

// The drag that runs, none when none.
extern QueryDrag* CurrentQueryDrag;

// Starts the drag of the image node (taken over) from the source, the mouse
// at (x, y) of the source's client area; the drag.
QueryDrag* BeginQueryDrag(QueryDrag* drag, HWND source, int flags, CQUERY* image, CQUERY* payload, int x,
                          int y);
void MoveQueryDrag(int x, int y);
// Drops at (x, y); true when a target took the payload.
bool DropQueryDrag(int x, int y);
void EraseDragImage(QueryDrag* drag);
void RedrawDragImage();
void SaveAndPaintDragImage(QueryDrag* drag, HDC dc);
void NotifyDragCopyState();
void RaiseWindowUnderDrag();
void DestroyQueryDrag(QueryDrag* drag);
// DestroyQueryDrag and the object freed; the current drag forgotten.
void DeleteQueryDrag(QueryDrag* drag);
// A new drag object (none without memory).
QueryDrag* NewQueryDrag();

// The window (a left logic panel, else the MDI child holding it, else none)
// and the point in its client coordinates; 1.
int ResolveDropTarget(HWND& window, POINT& point);
// Shift and Ctrl: 1 (their states kept; during a drag Ctrl tells the source
// whether it copies, Shift raises the window under the mouse); else 0.
int HandleDragModifierKey(UINT message, int key);

// The query a drop hands over: a clone of a node (kind 0), or the query of a
// minimised query window other than `self`, which is then closed (kind 9).
CQUERY* TakeDroppedQuery(int kind, LPARAM payload, QueryWindowState* self);
// And-s the dropped query into the window's query (one undo step); 1.
int AcceptDroppedQuery(QueryWindowState* state, int kind, LPARAM payload, bool registerLeaves);
