// caption_text.h: captions for the pictures, drawn with the program's own
// text drawing (the platform's fonts), so that the faces of the dialogs'
// buttons carry the same letters as the rest of the program.
#pragma once

#include <cstdint>
#include <vector>

struct CaptionImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink; // coverage a pixel, 0 (none) to 255, rows top to bottom
    int underline_left = -1;       // the accelerator's letter, -1 for none
    int underline_right = -1;
    int underline_y = -1;
};

// The caption without its first "&" in "MS Sans Serif" of the given pixel
// height and weight; the letter after the "&" is marked for underlining.
CaptionImage RenderCaption(const char* caption, int pixel_height, int weight);
