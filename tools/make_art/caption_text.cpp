// caption_text.cpp: captions drawn through the platform's text drawing.
#include "caption_text.h"

#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"

#include <algorithm>
#include <cstring>
#include <string>

// Turns a caption with ampersands into a coverage image. It takes the accelerator mark out of the
// text, draws the rest black on white into a 32-bit bitmap through GDI and reads the pixels back.
// One font stays selected for measuring and for drawing, so that the width and the underline's
// place fit the letters. The underline is only returned as coordinates; blend_caption draws it.
CaptionImage RenderCaption(const char* caption, int pixel_height, int weight)
{
    static bool started = false;
    if (!started) {
        platform::StartHeadless();
        started = true;
    }
    std::string text;
    int underline = -1;
    for (const char* p = caption; *p; ++p) {
        // "&Yes" gives "Yes" with index 0; "A&&B" keeps one ampersand, and a lone one at the end
        // stays as text.
        if (*p == '&' && underline < 0 && p[1] && p[1] != '&') {
            underline = static_cast<int>(text.size());
            continue;
        }
        if (*p == '&' && p[1] == '&')
            ++p;
        text += *p;
    }
    LOGFONT lf{};
    // Negative asks GDI for the character height, without the internal leading.
    lf.lfHeight = -pixel_height;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirect(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_font = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    CaptionImage image;
    // An empty caption still gets a bitmap one pixel wide.
    image.width = std::max<int>(1, size.cx);
    image.height = tm.tmHeight + 2; // room for the underline
    HBITMAP bitmap = CreateBitmap(image.width, image.height, 1, 32, nullptr);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, image.width, image.height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    image.ink.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF p = GetPixel(dc, x, y);
            const int lum = (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3;
            image.ink[static_cast<std::size_t>(y) * image.width + x] = static_cast<std::uint8_t>(255 - lum);
        }
    if (underline >= 0) {
        SIZE before{}, letter{};
        GetTextExtentPoint32(dc, text.c_str(), underline, &before);
        GetTextExtentPoint32(dc, text.c_str() + underline, 1, &letter);
        image.underline_left = before.cx;
        image.underline_right = before.cx + letter.cx;
        image.underline_y = tm.tmAscent + 1;
    }
    // The old objects go back first, as GDI does not delete a font or bitmap that is still
    // selected.
    SelectObject(dc, old_bitmap);
    SelectObject(dc, old_font);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    return image;
}
