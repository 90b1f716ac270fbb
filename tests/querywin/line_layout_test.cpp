// Sentence lines laid out as tokens: where punctuation joins the words
// around it, the room empty and missing texts take, blocks of 32 tokens,
// wrapping that never parts a word from its punctuation, hit tests, word
// ranges, long tokens and the apostrophes of words.
#include "layout_fixture.h"

#include "core/dllist.h"
#include "core/ptrlist.h"
#include "querywin/line_layout.h"
#include "shell/font_table.h"
#include "shell/symbol_text.h"

#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

class LineLayoutTest : public LayoutFixture {};

// One token of a case: its text, whether it stands for a word (and with
// which highlight colour), and its placement.
struct Tok {
    const char* text;
    bool word = true;
    std::uint32_t colour = 0;
    int placement = 0;
};

struct JoinCase {
    const char* name;
    std::vector<Tok> tokens;
    int gapBeforeLast; // from the right edge of the last token with text before it
};

TEST_F(LineLayoutTest, PunctuationJoinsItsWordButHighlightsAndPlainTokensKeepTheGap)
{
    const JoinCase cases[] = {
        {"a comma joins the word before it", {{"dog"}, {","}}, 0},
        {"a letter keeps the gap", {{"dog"}, {"a"}}, LayoutTokenGap},
        {"a word joins an opening bracket", {{"("}, {"dog"}}, 0},
        {"a word joins an opening quotation mark", {{"\x93"}, {"dog"}}, 0},
        {"a closing quotation mark joins", {{"dog"}, {"\x94"}}, 0},
        {"a closing bracket and a full stop join as one token", {{"dog"}, {")."}}, 0},
        {"a stop before a letter is no closing punctuation", {{"dog"}, {".a"}}, LayoutTokenGap},
        {"the same highlight joins", {{"dog", true, kRed}, {",", true, kRed}}, 0},
        {"different highlights never join", {{"dog", true, kRed}, {",", true, kBlue}}, LayoutTokenGap},
        {"a highlighted word and a plain one never join", {{"dog", true, kRed}, {","}}, LayoutTokenGap},
        {"nothing joins a token without an item", {{"\xC4", false}, {","}}, LayoutTokenGap},
        {"a word after a unit number keeps the gap", {{"#12", false}, {"dog"}}, LayoutTokenGap},
        {"an attached placement joins", {{"gon"}, {"na", true, 0, token_place::Attached}}, 0},
        {"a token without text breaks the bracket rule", {{"("}, {nullptr, false}, {"dog"}}, LayoutTokenGap},
        {"but not the comma rule", {{"dog"}, {nullptr, false}, {","}}, 0},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteLineLayout(layout_);
        layout_ = NewLineLayout();
        LayoutSettings.current = layout_;
        for (const Tok& t : c.tokens) {
            if (t.word)
                AddWord(Word(t.text, t.colour), t.placement);
            else
                AddPlain(t.text);
        }
        Measure();
        const int last = static_cast<int>(c.tokens.size()) - 1;
        int before = last - 1;
        while (before > 0 && !c.tokens[static_cast<std::size_t>(before)].text)
            --before;
        EXPECT_EQ(X(last) - Right(before), c.gapBeforeLast);
        EXPECT_EQ(Width(last),
                  c.tokens.back().text ? static_cast<int>(std::strlen(c.tokens.back().text)) * w_ : 0);
    }
}

TEST_F(LineLayoutTest, EmptyTextsTakeTheGapAndMissingTextsNoRoom)
{
    // Two empty tokens indent a paragraph glyph by 12 pixels.
    AddPlain("");
    AddPlain("");
    AddPlain("\xC4", token_font::Wingdings, token_colour::Blue);
    Measure();
    EXPECT_EQ(X(0), 2);
    EXPECT_EQ(Width(0), 0);
    EXPECT_EQ(X(2), 2 + 2 * LayoutTokenGap);

    DeleteLineLayout(layout_);
    layout_ = NewLineLayout();
    LayoutSettings.current = layout_;
    AddPlain(nullptr);
    AddWord(Word("dog"));
    const int total = Measure();
    EXPECT_EQ(X(1), 2);
    EXPECT_EQ(total, 2 + 3 * w_ + LayoutTokenGap + 2);
}

TEST_F(LineLayoutTest, TheThirtyThirdTokenOpensASecondBlockAndCountsInTheWidth)
{
    for (int i = 0; i < 33; ++i)
        AddWord(Word("ab"));
    const int total = Measure();
    ASSERT_NE(layout_->next, nullptr);
    EXPECT_EQ(layout_->count, 32);
    EXPECT_EQ(layout_->next->count, 1);
    EXPECT_EQ(LayoutSettings.current, layout_->next);
    EXPECT_EQ(LayoutTokenCount(layout_), 33);
    EXPECT_EQ(total, 2 + 33 * (2 * w_ + LayoutTokenGap) + 2);
    // Each word knows its token.
    EXPECT_EQ(words_[32]->layoutBlock, layout_->next);
    EXPECT_EQ(words_[32]->layoutToken, 0);
    EXPECT_EQ(words_[31]->layoutBlock, layout_);
    EXPECT_EQ(words_[31]->layoutToken, 31);
}

TEST_F(LineLayoutTest, BoldIsOnePixelWider)
{
    AddWord(Word("dogs"), 0, token_font::Bold);
    AddWord(Word("dogs"), 0, 0);
    Measure();
    EXPECT_EQ(Width(0), Width(1) + 1);
}

// Widths summed from the fonts' byte advances are the platform's own
// measure of each token, in every variant and style face and at every scale
// (advances are kept by font, so a set made at another scale gets its own).
TEST_F(LineLayoutTest, WidthsAreThoseThePlatformMeasuresInEveryFont)
{
    InitFontTable(); // the program's own faces rather than the fixed-metric one
    struct Token {
        const char* text;
        int fontStyle;
        int placement;
    };
    const Token tokens[] = {
        {"Dog", 0, 0},
        {"ran,", token_font::Bold, 0},
        {"\xFC"
         "ber",
         token_font::Italic, 0},
        {"\x93quoted\x94", token_font::Bold | token_font::Italic, 0},
        {"SMALL", token_font::TextFace, token_place::Small},
        {"Heading", token_font::Arial | token_font::Bold, 0},
        {"\xD9\xDA\xAC", token_font::Symbol, 0},
        {"\xC4\xC5", token_font::Wingdings, token_place::Top},
    };
    for (int scale : {4, 1, 7}) {
        SCOPED_TRACE(scale);
        CreateTextFontSet(scale);
        DeleteLineLayout(layout_);
        layout_ = NewLineLayout();
        LayoutSettings.current = layout_;
        for (const Token& t : tokens)
            AddLayoutToken(t.text, -1, false, nullptr, 0, t.fontStyle, t.placement, 0, 0);
        Measure();
        for (int n = 0; n < static_cast<int>(std::size(tokens)); ++n) {
            const Token& t = tokens[n];
            SCOPED_TRACE(t.text);
            HFONT made = nullptr;
            HFONT font = LayoutSettings.fonts.fonts[t.fontStyle & 3];
            if (t.fontStyle & ~3) {
                StyleSizeIndex = scale;
                FontTableEntry* entry = nullptr;
                // Raised and lowered style faces are 0.65 high, small ones 0.8.
                const double height = t.placement == token_place::Small ? 0.8 : t.placement ? 0.65 : 1.0;
                made = CreateStyleFont(t.fontStyle, &entry, height);
                font = made;
            }
            HGDIOBJ old = SelectObject(dc_, font);
            SIZE size{};
            GetTextExtentPoint32(dc_, t.text, static_cast<int>(std::strlen(t.text)), &size);
            SelectObject(dc_, old);
            if (made)
                DeleteObject(made);
            EXPECT_EQ(Width(n), static_cast<int>(size.cx) + ((t.fontStyle & token_font::Bold) ? 1 : 0));
        }
    }
}

TEST_F(LineLayoutTest, ALongTokenKeepsItsLength)
{
    const std::string text(300, 'x');
    AddWord(Word(text.c_str()));
    Measure();
    EXPECT_EQ(layout_->lengths[0], 300);
    EXPECT_EQ(Width(0), 300 * w_);
}

TEST_F(LineLayoutTest, ApostrophesOfWordsBecomeTypographicInACopyTheLayoutOwns)
{
    WordRecord* word = Word("don't");
    AddWord(word);
    AddPlain("it's");
    ASSERT_EQ(layout_->count, 2);
    EXPECT_STREQ(layout_->texts[0], "don\x92t");
    EXPECT_NE(layout_->texts[0], word->text);
    EXPECT_TRUE(layout_->flags[0] & TokenOwnsText);
    EXPECT_STREQ(word->text, "don't"); // the word itself is left alone
    EXPECT_STREQ(layout_->texts[1], "it's");
    EXPECT_FALSE(layout_->flags[1] & TokenOwnsText);
}

TEST_F(LineLayoutTest, TokenFieldsAndTheCurrentPlacementLandInTheirArrays)
{
    LayoutSettings.placementBits = 3 << token_place::SpeakerShift;
    AddLayoutToken("x", 1, false, nullptr, token_colour::Red, token_font::Symbol, token_place::Underlay,
                   token_mark::Slash, 5);
    ASSERT_EQ(layout_->count, 1);
    EXPECT_EQ(TokenTextColour(layout_->flags[0]), token_colour::Red);
    EXPECT_EQ(TokenBackground(layout_->flags[0]), 5);
    EXPECT_EQ(layout_->fontStyles[0], token_font::Symbol);
    EXPECT_EQ(layout_->placements[0], (3 << token_place::SpeakerShift) | token_place::Underlay);
    EXPECT_EQ(layout_->marks[0], token_mark::Slash);
}

TEST_F(LineLayoutTest, AFittingLayoutHasOneRowAndNoRowStarts)
{
    for (const char* w : {"the", "dog", "barked"})
        AddWord(Word(w));
    const int total = Measure();
    EXPECT_EQ(WrapLineLayout(layout_, total), 1);
    EXPECT_EQ(layout_->rowStarts, nullptr);
    EXPECT_EQ(WrapLineLayout(layout_, 1000), 1);
    EXPECT_EQ(layout_->rowStarts, nullptr);
}

TEST_F(LineLayoutTest, WrappingNeverPartsAWordFromItsPunctuation)
{
    // "aaaa bbbb, cc": a width that ends between "bbbb" and its comma moves
    // both to the second row.
    AddWord(Word("aaaa"));
    AddWord(Word("bbbb"));
    AddWord(Word(","));
    AddWord(Word("cc"));
    Measure();
    ASSERT_EQ(X(2), Right(1));
    const int width = Right(1) + 1; // "bbbb" fits, "bbbb," does not
    EXPECT_EQ(WrapLineLayout(layout_, width), 2);
    ASSERT_NE(layout_->rowStarts, nullptr);
    EXPECT_EQ(DLLIST::TotalCount(layout_->rowStarts), 2);
    PtrPos second{};
    DLLIST::CopyOutAt(layout_->rowStarts, &second, 1);
    EXPECT_EQ(second.pointer, layout_);
    EXPECT_EQ(second.position, 1);

    // A row start is never put before the comma, however narrow the width.
    for (int narrow = 1; narrow < Right(2); ++narrow) {
        WrapLineLayout(layout_, narrow);
        for (int r = 0, n = DLLIST::TotalCount(layout_->rowStarts); r < n; ++r) {
            PtrPos start{};
            DLLIST::CopyOutAt(layout_->rowStarts, &start, r);
            EXPECT_NE(start.position, 2) << "width " << narrow;
        }
    }
}

TEST_F(LineLayoutTest, TokensAreFoundByXAndByRow)
{
    for (const char* w : {"aaaa", "bbbb", "cccc", "dddd"})
        AddWord(Word(w));
    Measure();
    // Unwrapped: the first token reaching past x - 6.
    int index = -1;
    RECT rect{};
    EXPECT_EQ(FindTokenAtX(layout_, &index, 0, &rect), layout_);
    EXPECT_EQ(index, 0);
    FindTokenAtX(layout_, &index, Right(0) + LayoutTokenGap, &rect);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(rect.left, X(1) - 2);
    EXPECT_EQ(rect.right, Right(1) + 2);
    EXPECT_EQ(rect.bottom, kLineHeight);
    EXPECT_EQ(FindTokenAtX(layout_, &index, Right(3) + LayoutTokenGap + 1, &rect), nullptr);

    // Two tokens a row.
    const int width = Right(1) + 2;
    ASSERT_EQ(WrapLineLayout(layout_, width), 2);
    struct Probe {
        int x, row, token; // -1: nothing there
    };
    const int second_origin = X(2) - 2;
    const Probe probes[] = {
        {X(0) + 1, 0, 0},
        {X(1) + 1, 0, 1},
        {Right(0) + 1, 0, -1}, // between two tokens
        {X(2) - second_origin + 1, 1, 2},
        {X(3) - second_origin + 1, 1, 3},
        {X(0) + 1, 2, -1}, // no third row
        {X(0) + 1, -1, -1},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "x " << p.x << " row " << p.row);
        index = -1;
        LineLayout* block = FindTokenInRow(layout_, &index, p.x, p.row, width, &rect);
        if (p.token < 0) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_EQ(block, layout_);
        EXPECT_EQ(index, p.token);
        EXPECT_EQ(rect.top, p.row * kLineHeight);
    }
}

TEST_F(LineLayoutTest, RangeRowsAreTheRowsOfTheirFirstWordAndOfTheWordAfter)
{
    std::vector<WordRecord*> w;
    for (const char* t : {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"}) {
        w.push_back(Word(t));
        AddWord(w.back());
    }
    Measure();
    const int width = Right(1) + 2; // two words a row
    int first = 0;
    EXPECT_EQ(FindRangeRows(layout_, &first, width, w[1], w[4]), 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(FindRangeRows(layout_, &first, width, w[2], nullptr), 3); // to the end: the row count
    EXPECT_EQ(first, 1);
    EXPECT_EQ(FindRangeRows(layout_, &first, width, nullptr, w[4]), -1);
    EXPECT_EQ(first, -1);
}

} // namespace
