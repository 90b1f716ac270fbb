// display_text_bench.cpp: display text and symbol text measured against
// GetTextExtentPoint32 on the same bytes, and a keystroke in a full TrelEd
// control against the same keystroke in the platform's EDIT control.
//
//   MeasureDisplayText with the own screen font: the same bytes measured in
//     the same font (target: within 1.2x).
//   MeasureDisplayText without it, in runs by byte class: the same bytes in
//     the bold fallback font (target: within 3x).
//   MeasureSymbolText of text without escape pairs: the same bytes (within 1.2x).
//   A keystroke (a character typed, then Backspace) in a multi-line TrelEd
//     holding 998 characters, normalised, measured and painted, against the
//     EDIT control taking the same two keys (target: under 2 ms a key).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "corpus/corpus_loading.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/display_text.h"
#include "shell/screen_fonts.h"
#include "shell/symbol_text.h"
#include "shell/treled.h"
#include "shell/window_classes.h"

namespace {

// Display texts as labels, node tags and fragments hold them.
const char* const kDisplayTexts[] = {
    "Text fragment search in the whole corpus",
    "the\xAB\xBC\xCE\xD0\xA8\xF3\xE7\xA9\xBE dog \xBF barked \xAA loudly",
    "\xFB big large huge \xFD \xBC\xC1\xC4\xCA\xBE words of a fragment",
    "\xD1\xF5\xE5\xF2\xF9 \xEF\xE6 \xE1 \xF4\xF2\xE5\xE5 \xE6\xF2\xE1\xE7\xED\xE5\xEE\xF4",
};
const char* const kSentences[] = {
    "The corpus map shows texts, subtexts and speakers by variable value.",
    "A query window holds a logical query of tree fragments and words.",
    "Each sentence carries a syntax tree with functions and categories.",
};

// The folder of this program: "..\" from there holds the screen font the
// build makes, where the program's search for it looks.
std::filesystem::path program_folder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Makes the display fonts with the own screen font (when the build made it)
// or without it, from a folder where the search finds it or not.
bool make_fonts(bool own)
{
    FreeScreenFonts();
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(own ? program_folder() : std::filesystem::temp_directory_path());
    const bool present = LoadScreenFonts();
    std::filesystem::current_path(old);
    return present == own;
}

struct Surface {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(640, 200, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void measure_display(benchmark::State& state, bool own)
{
    if (!make_fonts(own)) {
        state.SkipWithError("the screen font is not beside the build");
        return;
    }
    Surface s;
    long total = 0;
    bench::RunBesideBaseline(
        state, "texts/s", std::size(kDisplayTexts),
        [&] {
            for (const char* t : kDisplayTexts)
                total += DisplayTextWidth(MeasureDisplayText(s.dc, t, static_cast<int>(std::strlen(t))));
            benchmark::DoNotOptimize(total);
        },
        [&] {
            SelectObject(s.dc, DisplayFonts[1]);
            for (const char* t : kDisplayTexts) {
                SIZE size{};
                GetTextExtentPoint32(s.dc, t, static_cast<int>(std::strlen(t)), &size);
                total += size.cx;
            }
            benchmark::DoNotOptimize(total);
        });
}

void BM_MeasureDisplayTextOwnFont(benchmark::State& state) { measure_display(state, true); }
BENCHMARK(BM_MeasureDisplayTextOwnFont);

void BM_MeasureDisplayTextFallback(benchmark::State& state) { measure_display(state, false); }
BENCHMARK(BM_MeasureDisplayTextFallback);

void BM_MeasureSymbolTextWithoutEscapes(benchmark::State& state)
{
    make_fonts(false);
    Surface s;
    HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    SelectObject(s.dc, font);
    long total = 0;
    bench::RunBesideBaseline(
        state, "texts/s", std::size(kSentences),
        [&] {
            for (const char* t : kSentences)
                total += MeasureSymbolText(s.dc, nullptr, t, static_cast<int>(std::strlen(t)));
            benchmark::DoNotOptimize(total);
        },
        [&] {
            for (const char* t : kSentences) {
                SIZE size{};
                GetTextExtentPoint32(s.dc, t, static_cast<int>(std::strlen(t)), &size);
                total += size.cx;
            }
            benchmark::DoNotOptimize(total);
        });
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
BENCHMARK(BM_MeasureSymbolTextWithoutEscapes);

// 998 characters of fragment text: words, node tags, missing words, sets.
std::string full_fragment()
{
    const std::string piece = "the\xAB\xBC\xCE\xD0\xBE dog \xBF barked \xFB at by \xFD loudly ";
    std::string text;
    while (text.size() + piece.size() <= 998)
        text += piece;
    text.append(998 - text.size(), 'x');
    return text;
}

void BM_KeystrokeInAFullTrelEd(benchmark::State& state)
{
    platform::StartHeadless();
    make_fonts(false);
    RegisterWindowClasses();
    const std::string text = full_fragment();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | WS_VSCROLL;
    HWND parent = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr,
                               nullptr, nullptr, nullptr);
    HWND trel = CreateWindow(TextEntryClass, "", style, 10, 10, 420, 600, parent, nullptr, nullptr, nullptr);
    HWND edit = CreateWindow("EDIT", "", style, 450, 10, 420, 600, parent, nullptr, nullptr, nullptr);
    SendMessage(trel, EM_LIMITTEXT, 0, 3);
    SendMessage(trel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The caret in the middle of the text, in both.
    for (int i = 0; i < 500; ++i)
        SendMessage(trel, WM_KEYDOWN, VK_LEFT, 0);
    SendMessage(edit, EM_SETSEL, 498, 498);
    UpdateWindow(trel);
    UpdateWindow(edit);
    if (SendMessage(trel, WM_GETTEXTLENGTH, 0, 0) != 998)
        state.SkipWithError("the fragment did not keep its length");

    bench::Comparison c;
    for (auto _ : state) {
        c.Round(
            [&] {
                SendMessage(trel, WM_CHAR, 'x', 1);
                UpdateWindow(trel);
                SendMessage(trel, WM_KEYDOWN, VK_BACK, 0);
                UpdateWindow(trel);
            },
            [&] {
                SendMessage(edit, WM_CHAR, 'x', 1);
                UpdateWindow(edit);
                SendMessage(edit, WM_CHAR, 8, 1);
                UpdateWindow(edit);
            });
    }
    bench::Report(state, c, "keys/s", 2);
    if (c.Measured()) {
        // The benchmark runs this several times; the summary keeps the last.
        static std::size_t line_at = bench::SummaryLines().size();
        char line[160];
        std::snprintf(line, sizeof line, "a key in a TrelEd of 998 characters: %.3f ms (target under 2 ms)",
                      c.OursNs() / 2 / 1e6);
        bench::SummaryLines().resize(line_at);
        bench::SummaryLines().push_back(line);
    }
    if (SendMessage(trel, WM_GETTEXTLENGTH, 0, 0) != 998)
        state.SkipWithError("the keys changed the fragment's length");
    DestroyWindow(parent);
}
BENCHMARK(BM_KeystrokeInAFullTrelEd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::Main(argc, argv); }
