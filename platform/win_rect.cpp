// win_rect.cpp: the rectangle helpers. An empty rectangle (right <= left or
// bottom <= top) contains no point and does not widen a union.
#include "platform/win_rect.h"

#include <algorithm>

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(RECT* to, const RECT* from)
{
    if (!to || !from)
        return FALSE;
    *to = *from;
    return TRUE;
}

// Null counts as empty, so the answer is TRUE for it.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL EqualRect(const RECT* a, const RECT* b)
{
    // Compares edges only: two empty rectangles with different edges are unequal, and null equals
    // nothing, not even null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    // The edges are half-open: {0, 0, 10, 10} holds (9, 9) but not (10, 10).
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    // Negative amounts shrink and may cross the edges: {0, 0, 10, 10} by -6 becomes {6, 6, 4, 4},
    // which IsRectEmpty calls empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b)
        return FALSE;
    // Built in a local, so result may be the same object as a or b. Rectangles that only touch,
    // such as {0, 0, 10, 10} and {10, 0, 20, 10}, have left = right = 10 and count as disjoint.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *result = {0, 0, 0, 0};
        return FALSE;
    }
    *result = r;
    return TRUE;
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b)
        return FALSE;
    // Both inputs are tested before result is written, since result may be one of them.
    const bool a_empty = IsRectEmpty(a), b_empty = IsRectEmpty(b);
    if (a_empty && b_empty) {
        *result = {0, 0, 0, 0};
        return FALSE;
    }
    if (a_empty)
        *result = *b;
    else if (b_empty)
        *result = *a;
    else
        *result = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                   std::max(a->bottom, b->bottom)};
    return TRUE;
}
