// layout_pictures.h: a window that shows what sentence lines can draw, one
// line a row with a caption: every mark, text colour, pale and speaker
// background, highlighted and focus words, underlay, raised, lowered and
// small words, the style faces and the glyphs of the symbol faces, a box
// over a stretch of words and a range underline. The program's drawing
// resources and font table must exist.
#pragma once

#include "core/pool.h"
#include "corpus/word_record.h"
#include "platform/gdi.h"
#include "platform/gdi_window.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "querywin/line_layout.h"
#include "querywin/text_fonts.h"
#include "shell/draw_resources.h"
#include "test_words.h"

#include <cstring>
#include <string>
#include <vector>

namespace layout_pictures {

// Builds a fixed set of sentence lines once, then paints them on demand into a plain top-level
// window. MarksPicture fills its lines through the shared LayoutSettings.current and measures them
// on construction, so painting only needs the stored layouts. OpenMarksWindow records the picture
// in ShownPicture, and the window procedure fetches it from there on WM_PAINT. Building and
// painting both rely on the global LayoutSettings and use the same font scale, so the measured
// positions fit the text drawn later.
inline constexpr int kScale = 4;
inline constexpr int kLineHeight = 21;
inline constexpr int kBaseline = 17;
// The six spare pixels, 21 + 6 = 27, leave room for the range underline, which lies just below a
// line's own height.
inline constexpr int kRowPitch = kLineHeight + 6;
inline constexpr int kCaptionWidth = 96;
inline constexpr int kWidth = 640;

// Does not free its layout; MarksPicture does that. A null rangeFrom means no underline, while a
// null rangeTo with rangeFrom set runs it to the end of the layout.
struct Line {
    const char* caption;
    LineLayout* layout = nullptr;
    bool speakers = false; // painted with speaker backgrounds on
    const WordRecord* rangeFrom = nullptr;
    const WordRecord* rangeTo = nullptr;
};

class MarksPicture {
public:
    MarksPicture() { Build(); }
    ~MarksPicture()
    {
        // Layouts go before the words, because their tokens were made with pointers to these
        // records.
        for (Line& line : lines_)
            DeleteLineLayout(line.layout);
        for (WordRecord* word : words_)
            DeleteWord(word);
    }
    // A copy would hold the same raw pointers and delete them a second time.
    MarksPicture(const MarksPicture&) = delete;
    MarksPicture& operator=(const MarksPicture&) = delete;

    // Four pixels above the first row and four after the last pitch: eight lines give 8 * 27 + 8 =
    // 224.
    int Height() const { return static_cast<int>(lines_.size()) * kRowPitch + 8; }

    void Paint(HDC dc, HWND window) const
    {
        ScopedTextFontSet fonts(kScale);
        // Copied after the font set is made and put back before that set is destroyed, so the line
        // height and other changes made here do not leak to other users of the global settings.
        const LineLayoutSettings saved = LayoutSettings;
        LayoutSettings.lineHeight = kLineHeight;
        SetBkMode(dc, TRANSPARENT);
        HFONT caption_font =
            CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            const int top = 4 + static_cast<int>(i) * kRowPitch;
            HGDIOBJ old = SelectObject(dc, caption_font);
            SetTextAlign(dc, TA_BASELINE);
            SetTextColor(dc, RGB(0, 0, 0));
            TextOut(dc, 6, top + kBaseline, line.caption, static_cast<int>(std::strlen(line.caption)));
            // Takes the caption font out of the DC, since a font must not be deleted while it is
            // still selected.
            SelectObject(dc, old);
            // Set anew for each row, so that speaker backgrounds switched on for one line are off
            // again for the next.
            SetLayoutOwner(line.speakers ? window : nullptr, line.speakers);
            PaintLineLayout(line.layout, dc, kCaptionWidth, kWidth - kCaptionWidth, 0, top, kBaseline, 0,
                            false, 0, line.rangeFrom, line.rangeTo);
        }
        DeleteObject(caption_font);
        if (LayoutSettings.colourBrush)
            DeleteObject(LayoutSettings.colourBrush);
        LayoutSettings = saved; // the font set goes with its scope
    }

private:
    // The vector holds pointers, so a returned record stays valid when later words make the vector
    // grow.
    WordRecord* Word(const char* text, std::uint32_t colour = 0, std::uint32_t flags = WordDistanceMask)
    {
        words_.push_back(NewTestWord(text, colour, flags));
        return words_.back();
    }
    // AddLayoutToken takes no layout argument and appends to LayoutSettings.current, so this must
    // run before the tokens of a line are added.
    void Begin(const char* caption)
    {
        lines_.push_back(Line{caption});
        lines_.back().layout = NewLineLayout();
        LayoutSettings.current = lines_.back().layout;
    }
    void Add(const char* text, int textColour = 0, int fontStyle = 0, int placement = 0, int mark = 0,
             int background = 0)
    {
        AddLayoutToken(text, -1, false, Word(text), textColour, fontStyle, placement, mark, background);
    }
    // Without a word record the token has no highlight, and punctuation rules do not join its
    // neighbours to it.
    void AddPlain(const char* text, int textColour, int fontStyle)
    {
        AddLayoutToken(text, -1, false, nullptr, textColour, fontStyle, 0, 0, 0);
    }

    void Build()
    {
        Begin("Marks");
        const char* marks[8] = {"box", "red box", "overline", "underline",
                                "red", "navy",    "struck",   "slashed"};
        // The captions follow the bit order of the marks: bit 2 gives mark 4, shown as "overline".
        for (int bit = 0; bit < 8; ++bit)
            Add(marks[bit], 0, 0, 0, 1 << bit);

        Begin("Boxes");
        Add("an");
        // Neighbouring tokens with the same box mark share one box, which the next token without
        // it closes; hence the unboxed words at both ends of the line.
        for (const char* t : {"equal", "stretch", "here,"})
            Add(t, 0, 0, 0, token_mark::Box);
        for (const char* t : {"added", "words"})
            Add(t, token_colour::Red, 0, 0, token_mark::RedBox);
        Add("and", 0, 0, 0, token_mark::Box | token_mark::Underline);
        Add("free");

        Begin("Colours");
        const char* colours[8] = {"black", "grey", "blue", "teal", "navy", "green", "red", "maroon"};
        for (int n = 0; n < 8; ++n)
            Add(colours[n], n);

        Begin("Backgrounds");
        // All strings are stored before any c_str() is taken, because growth of the vector can
        // move short strings and leave earlier pointers dangling. The layout keeps such pointers,
        // so the strings must outlive it.
        for (int n = 1; n < 8; ++n) {
            const std::string text = "pale" + std::to_string(n);
            texts_.push_back(text);
        }
        for (int n = 1; n < 8; ++n)
            Add(texts_[static_cast<std::size_t>(n - 1)].c_str(), 0, 0, 0, 0, n);

        Begin("Speakers");
        lines_.back().speakers = true;
        // The placement holds the speaker colour index plus one: n = 3 is captioned "sp2" and
        // selects SpeakerColours[2], while n = 1 selects entry 0.
        for (int n = 1; n <= 11; ++n) {
            speakerTexts_.push_back(n == 1 ? "none" : "sp" + std::to_string(n - 1));
        }
        for (int n = 1; n <= 11; ++n)
            Add(speakerTexts_[static_cast<std::size_t>(n - 1)].c_str(), 0, 0, n << token_place::SpeakerShift);

        Begin("Words");
        AddLayoutToken("plain", -1, false, Word("plain"), 0, 0, 0, 0, 0);
        AddLayoutToken("matched", -1, false, Word("matched", PaletteColours[PaletteTintFirst + 1]), 0, 0, 0,
                       0, 0);
        // Flag 0x100 marks the focus word, whose text is inverted to white on its highlight
        // colour.
        AddLayoutToken("focus", -1, false, Word("focus", PaletteColours[1], 0x100), 0, 0, 0,
                       token_mark::Strike, 0);
        Add("underlay", 0, 0, token_place::Underlay);
        Add("x", 0, 0);
        Add("2", 0, token_font::TextFace, token_place::Top);
        Add("H", 0, 0);
        Add("2", 0, token_font::TextFace, token_place::Bottom);
        // Attached closes the gap to the lowered "2" before it.
        Add("O", 0, 0, token_place::Attached);
        Add("SMALL", 0, token_font::TextFace, token_place::Small);
        Add("bold", 0, token_font::Bold);
        Add("italic", 0, token_font::Italic);
        Add("Heading", 0, token_font::Arial | token_font::Bold);

        Begin("Glyphs");
        // These bytes are glyph codes that mean something only in the symbol faces; in a text font
        // they would come out as Latin letters.
        AddPlain("\xC4", token_colour::Blue, token_font::Wingdings);
        Add("so");
        AddPlain("\xF0", token_colour::Red, token_font::Wingdings);
        Add("on");
        AddPlain("\xD7\xD7\xD7", token_colour::Red, token_font::Symbol);
        Add("A");
        AddPlain("\xD9", 0, token_font::Symbol);
        Add("B");
        AddPlain("\xDA", 0, token_font::Symbol);
        AddPlain("\xAC", 0, token_font::Symbol);
        Add("C");
        AddPlain("\xC5", token_colour::Blue, token_font::Wingdings);
        AddPlain("[", token_colour::Blue, token_font::NotWord);
        AddPlain("NP", token_colour::Blue, token_font::NotWord);
        AddPlain("]", token_colour::Blue, token_font::NotWord);

        Begin("Range");
        std::vector<WordRecord*> range;
        for (const char* t : {"the", "dog", "barked", "at", "the", "postman", "."}) {
            range.push_back(Word(t));
            AddLayoutToken(t, -1, false, range.back(), 0, 0, 0, 0, 0);
        }
        lines_.back().rangeFrom = range[1];
        // The end word is excluded, so the underline covers "dog barked at the" and stops before
        // "postman". Ends are matched by record, not text.
        lines_.back().rangeTo = range[5];

        // Keeps the global from pointing at a layout this picture will later delete.
        LayoutSettings.current = nullptr;
        ScopedTextFontSet fonts(kScale);
        // An information context is enough to measure text without a window to draw on.
        HDC info = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        for (Line& line : lines_)
            MeasureLineTokens(line.layout, info);
        DeleteDC(info);
    }

    std::vector<Line> lines_;
    std::vector<WordRecord*> words_;
    std::vector<std::string> texts_;
    std::vector<std::string> speakerTexts_;
};

// Whoever destroys the picture must first set this to null or destroy the window; with null, only
// the white background is painted.
inline MarksPicture*& ShownPicture()
{
    static MarksPicture* picture = nullptr;
    return picture;
}

inline LRESULT picture_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (ShownPicture())
            ShownPicture()->Paint(dc, window);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A top-level window showing the picture (which it does not own).
inline HWND OpenMarksWindow(MarksPicture* picture, HINSTANCE instance)
{
    // Must be set before the window is shown, as UpdateWindow below sends WM_PAINT at once.
    ShownPicture() = picture;
    WNDCLASS wc{};
    wc.lpfnWndProc = picture_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "VorlanTestLayoutMarks";
    RegisterClass(&wc);
    RECT frame{0, 0, kWidth, picture->Height()};
    // Grows the client size to the outer size; left and top turn negative, so the window size is
    // taken from differences.
    AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION, FALSE);
    HWND window =
        CreateWindow("VorlanTestLayoutMarks", "Sentence lines", WS_OVERLAPPED | WS_CAPTION, 30, 30,
                     frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

} // namespace layout_pictures
