// win_geometry.h: the rectangle, point and size records shared by windows and
// drawing. Fields are 32-bit as on Windows; a RECT's right and bottom edges are
// exclusive wherever it describes pixels.
#pragma once

#include "platform/win_types.h"

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
