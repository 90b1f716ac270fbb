// shell_drawing_resources.h: the shell's shared drawing objects (colours,
// pens, brushes, the shared bitmaps) made for a test that paints with them
// and released at its end, as the program makes them at start-up.
#pragma once

void MakeShellDrawingResources();
void ReleaseShellDrawingResources();
