// metafile.h: memory metafiles. A metafile device context records what is
// drawn into it; closing it gives a metafile handle that plays the recording
// back into any device context. Our recording is the picture itself: the
// context draws on a white canvas as large as the screen, and the window
// extent set on it (as a picture's size is set on Windows) is the part kept.
// The clipboard offers a CF_METAFILEPICT to the desktop as a PNG of that
// picture, as it does a CF_BITMAP.
#pragma once

#include "platform/gdi_types.h"

struct GdiMetaFileTag;
using HMETAFILE = GdiMetaFileTag*;

// What the clipboard holds for CF_METAFILEPICT, in a movable memory block.
struct METAFILEPICT {
    LONG mm;   // mapping mode of the picture
    LONG xExt; // its size in that mode's units (pixels for MM_TEXT)
    LONG yExt;
    HMETAFILE hMF;
};

// A context recording a memory metafile; only memory metafiles (a null file
// name) are made: a file name gives nullptr.
HDC CreateMetaFile(LPCSTR file);
// Ends the recording: the context is deleted and the metafile answered
// (nullptr for a context that is not recording).
HMETAFILE CloseMetaFile(HDC dc);
BOOL DeleteMetaFile(HMETAFILE metafile);
// Draws the recording into the context with its top left at logical (0, 0).
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);

namespace platform {

// True, with the extent recorded, when the context records a metafile (the
// window extent is then the picture's size, whatever the mapping mode).
bool RecordMetaFileExtent(HDC dc, int width, int height, SIZE* old);
// The recorded picture's size; false for a handle that is not a metafile.
bool MetaFileSize(HMETAFILE metafile, SIZE* size);
// A new 32-bit bitmap holding the recording (the caller deletes it), or nullptr.
HBITMAP MetaFileBitmap(HMETAFILE metafile);
// Live metafiles and recording contexts (for leak checks in tests).
int LiveMetaFileCount();

} // namespace platform
