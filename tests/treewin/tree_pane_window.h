// tree_pane_window.h: a top-level test window without a frame that shows a
// tree drawing through the tree painters, as the tree pane does: its paint
// message paints the drawing, a size change lays it out again.
#pragma once

#include "platform/gdi.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_window.h"
#include "platform/pixel_buffer.h"
#include "platform/screen_image.h"
#include "platform/window.h"
#include "treewin/tree_drawing.h"
#include "treewin/tree_layout.h"
#include "treewin/tree_paint.h"

#include <cstdint>

inline LRESULT TestTreePaneProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* drawing = reinterpret_cast<TreeDrawing*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (drawing && message == WM_PAINT)
        return PaintTreePane(drawing, window);
    return DefWindowProc(window, message, wparam, lparam);
}

inline constexpr const char* kTestTreePaneClass = "TreeTestPane";

inline void RegisterTestTreePane()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = TestTreePaneProc;
    wc.lpszClassName = kTestTreePaneClass;
    RegisterClass(&wc);
}

// A pane of the size showing the drawing, which it lays out for its client
// area; the drawing's window is the pane.
inline HWND OpenTestTreePane(TreeDrawing* drawing, int width, int height, int x = 0, int y = 0)
{
    HWND pane = CreateWindowEx(0, kTestTreePaneClass, "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                               nullptr, nullptr, nullptr);
    SetWindowLongPtr(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(drawing));
    drawing->window = pane;
    GetClientRect(pane, &drawing->clientArea);
    ComputePaneRects(drawing);
    RecomputeTreeView(drawing, drawing->autoscale != 0, false);
    InvalidateRect(pane, nullptr, TRUE);
    UpdateWindow(pane);
    return pane;
}

// The pane's pixels as the screen shows them (COLORREF order).
inline COLORREF PanePixel(const platform::PixelBuffer& image, int x, int y)
{
    return image.contains(x, y) ? platform::colorref_of(image.at(x, y)) : CLR_INVALID;
}
