// layout_fixture.h: tests of sentence lines in a fixed-metric text font
// ("Courier New" in every style entry, so each byte is as wide as any other
// and positions can be worked out by hand), with a layout made current and
// word records that live as long as the test.
#pragma once

#include "core/pool.h"
#include "corpus/word_record.h"
#include "platform/gdi.h"
#include "querywin/line_layout.h"
#include "shell/font_table.h"
#include "support/headless_test.h"
#include "test_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class LayoutFixture : public HeadlessTest {
protected:
    static constexpr int kScale = 4;
    static constexpr int kLineHeight = 21;

    void SetUp() override
    {
        HeadlessTest::SetUp();
        InitFontTable();
        for (int e = StyleEntryBase; e < FontTableSize; ++e) {
            std::memset(FontTable[e].description.lfFaceName, 0, LF_FACESIZE);
            std::strcpy(FontTable[e].description.lfFaceName, "Courier New");
            std::memcpy(FontTable[e].faceTemplate, FontTable[e].description.lfFaceName, LF_FACESIZE);
        }
        LayoutSettings = LineLayoutSettings{};
        LayoutSettings.lineHeight = kLineHeight;
        CreateTextFontSet(kScale);
        dc_ = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc_, LayoutSettings.fonts.fonts[0]);
        SIZE m{};
        GetTextExtentPoint32(dc_, "M", 1, &m);
        w_ = static_cast<int>(m.cx);
        SelectObject(dc_, old);
        layout_ = NewLineLayout();
        LayoutSettings.current = layout_;
    }
    void TearDown() override
    {
        DeleteLineLayout(layout_);
        for (WordRecord* word : words_)
            DeleteWord(word);
        DeleteTextFontSet();
        DeleteDC(dc_);
        FreeAllTableFonts();
        LayoutSettings = LineLayoutSettings{};
        HeadlessTest::TearDown();
    }

    // A word record of the text (its highlight colour given), freed at the end.
    WordRecord* Word(const char* text, std::uint32_t colour = 0)
    {
        words_.push_back(NewTestWord(text, colour));
        return words_.back();
    }
    // A word's token, in the word's own text.
    void AddWord(WordRecord* word, int placement = 0, int fontStyle = 0, int mark = 0, int textColour = 0)
    {
        AddLayoutToken(word->text, -1, false, word, textColour, fontStyle, placement, mark, 0);
    }
    // A token that stands for no word (a glyph, a unit number).
    void AddPlain(const char* text, int fontStyle = 0, int textColour = 0)
    {
        AddLayoutToken(text, text ? -1 : 0, false, nullptr, textColour, fontStyle, 0, 0, 0);
    }

    int Measure() { return MeasureLineTokens(layout_, dc_); }

    // The n-th token of the layout (across blocks).
    LineLayout* BlockOf(int& n) const
    {
        LineLayout* block = layout_;
        while (block && n >= block->count) {
            n -= block->count;
            block = block->next;
        }
        return block;
    }
    int X(int n) const
    {
        LineLayout* block = BlockOf(n);
        return block ? block->xs[n] : -1;
    }
    int Width(int n) const
    {
        LineLayout* block = BlockOf(n);
        return block ? block->widths[n] : -1;
    }
    int Right(int n) const { return X(n) + Width(n); }

    HDC dc_ = nullptr;
    int w_ = 0; // the width of every byte in the test font
    LineLayout* layout_ = nullptr;
    std::vector<WordRecord*> words_;
};
