// bar_art.h: the pictures of the program's bars: the face strips of the
// main command bar (211), the toolbar window (202, 203 for large buttons)
// and the small shared bar (204) with the masks of their colour faces (212,
// 213, 205), the ground between buttons (200, 201, 210), the faces of the
// search button (5203 to 5209), and the busy figure with its glass (206 to
// 209).
#pragma once

#include "art_canvas.h"

namespace art {

void make_bar_art(Output& out);

} // namespace art
