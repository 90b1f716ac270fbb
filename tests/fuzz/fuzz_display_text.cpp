// Fuzz target: texts with escape pairs measured and drawn in a window font
// (every code, with and without a break-mark height, aligned left, centred or
// right, with a trailing blank or without), display text in the display
// fonts, and tab texts fitted into lines. The input is three option bytes,
// then the text.
//
// Promises checked besides "no crash": the walks read nothing past the
// length (the text lies in a block of exactly its size) and change nothing;
// drawing moves as far as measuring says; a fitted text keeps every byte it
// writes inside its own bytes and gives at most the lines allowed.
#include "fuzz_support.h"

#include "corpus/entities.h"
#include "corpus/grammar_terms.h"
#include "platform/gdi.h"
#include "shell/display_text.h"
#include "shell/font_table.h"
#include "shell/screen_fonts.h"
#include "shell/symbol_text.h"
#include "shell/view_resources.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kMostText = 1200;
constexpr int kBreakHeights[] = {0, 6, 12, 40};

// The fonts, one entity of each rendering kind, a canvas and a marker picture, made once.
struct World {
    HDC dc = nullptr;
    HDC marker = nullptr;
    HFONT font = nullptr;

    World()
    {
        LoadScreenFonts();
        const std::string path = fuzz::WriteFile("entities.dat", "alpha,-97, greek\n"
                                                                 "phone,W40, dingbat\n"
                                                                 "because,S0, drawn\n"
                                                                 "female,S1, drawn\n"
                                                                 "male,S2, drawn\n"
                                                                 "dashline,S3, drawn\n"
                                                                 "odd,X65, other\n");
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            int counter = 0;
            EntityList = new EL;
            EntityList->ReadList(file, counter, ',');
            std::fclose(file);
            NumberEntityList();
        }
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateBitmap(300, 60, 1, 32, nullptr));
        marker = CreateCompatibleDC(nullptr);
        SelectObject(marker, CreateBitmap(4, 27, 1, 32, nullptr));
        SharedBitmaps[MarkerBitmap] = SharedBitmap{nullptr, nullptr, marker, 4, 27, POINT{0, 0}};
        font = CreateFont(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    }
};

World& world()
{
    static World w;
    return w;
}

int blank_width(HDC dc)
{
    SIZE size{};
    GetTextExtentPoint32(dc, " ", 1, &size);
    return static_cast<int>(size.cx);
}

void symbol_text(HDC dc, const std::string& text, std::uint8_t options)
{
    const bool blank = options & 1;
    FontTableEntry* entry = (options & 32) ? &FontTable[StyleFontEntry(options >> 6, false, false)] : nullptr;
    BreakMarkHeight = kBreakHeights[(options >> 3) & 3];
    BreakMarkTop = 2;
    SelectObject(dc, world().font);

    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.data(), text.size());
    const int n = static_cast<int>(text.size());
    const int width = MeasureSymbolText(dc, entry, bytes.get(), n);
    FUZZ_CHECK(width >= 0);

    // Left-aligned from the current position: the drawing ends where the
    // measure says (the trailing blank added).
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 5, 20, nullptr);
    DrawSymbolText(dc, entry, 0, 0, bytes.get(), n, blank);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    FUZZ_CHECK(at.x - 5 == width + (blank ? blank_width(dc) : 0));
    FUZZ_CHECK(std::memcmp(bytes.get(), text.data(), text.size()) == 0);

    const UINT aligns[] = {TA_LEFT, TA_CENTER, TA_RIGHT | TA_BASELINE, TA_BOTTOM};
    SetTextAlign(dc, aligns[(options >> 1) & 3]);
    DrawSymbolText(dc, entry, 150, 30, bytes.get(), n, blank);
    FUZZ_CHECK(GetTextAlign(dc) == aligns[(options >> 1) & 3]);
    FUZZ_CHECK(std::memcmp(bytes.get(), text.data(), text.size()) == 0);
    SetTextAlign(dc, TA_LEFT);
    BreakMarkHeight = 0;
}

void display_text(HDC dc, const std::string& text, int max_width, int max_lines)
{
    auto bytes = std::make_unique<char[]>(text.size());
    std::memcpy(bytes.get(), text.data(), text.size());
    const int n = static_cast<int>(text.size());
    MeasureDisplayText(dc, bytes.get(), n);
    DrawDisplayText(dc, 3, 3, bytes.get(), n);
    FUZZ_CHECK(std::memcmp(bytes.get(), text.data(), text.size()) == 0);

    // The fitted copy holds the text and its terminator, nothing more.
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    int width = 0, height = 0, line_height = 0;
    const int lines = FitTextWithTabs(dc, &width, &height, &line_height, copy.get(), n, max_width, max_lines);
    FUZZ_CHECK(lines >= 1 && lines <= std::max(1, max_lines));
    FUZZ_CHECK(height == line_height * lines);
    FUZZ_CHECK(copy[text.size()] == '\0');
    DrawTextSwitchingFonts(dc, 3, 3, line_height, copy.get());
}

} // namespace

// The font library keeps a little of its one-time configuration where the
// leak checker cannot see it; that is not a leak of an input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    HDC dc = world().dc;
    fuzz::InputReader input(data, size);
    const std::uint8_t options = input.byte();
    const int max_width = input.byte() * 2;
    const int max_lines = input.byte() % 6;
    std::string text(input.rest());
    if (text.size() > kMostText)
        text.resize(kMostText);
    symbol_text(dc, text, options);
    display_text(dc, text, max_width, max_lines);
    return 0;
}
