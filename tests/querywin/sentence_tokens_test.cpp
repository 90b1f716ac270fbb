// Sentences from the store's display code into a line layout: the layout
// settings set the store's view options bit for bit, the store's tokens keep
// their fields, the paragraph and sentence-end glyphs, and the words of text
// lists in grey.
#include "layout_fixture.h"

#include "corpus/services.h"
#include "corpus/tree_markup.h"
#include "corpus/tree_records.h"
#include "corpus/tree_test_support.h"

#include <string>
#include <vector>

namespace {

class SentenceTokens : public LayoutFixture {
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        BlankLineMode = false;
    }
    void TearDown() override
    {
        TextViewOptions = TextViewOptionSet{};
        FreeGrammarData();
        CacheWordClassIds();
        LayoutFixture::TearDown();
    }

    // A tree read from text and finished as the loader finishes it (the
    // reader leaves indentations in the node numbers).
    TreePtr Sentence(const std::string& text)
    {
        TreePtr root = ReadTreeText(text);
        WordRecord* first = FinishLoadedTree(root.get(), true);
        ScanMarkupTags(root.get(), first);
        return root;
    }

    struct Token {
        std::string text;
        bool hasItem;
        int textColour, fontStyle, placement, mark;
    };
    std::vector<Token> Tokens() const
    {
        std::vector<Token> out;
        for (LineLayout* b = layout_; b; b = b->next)
            for (int i = 0; i < b->count; ++i)
                out.push_back(
                    {b->texts[i] ? std::string(b->texts[i], static_cast<std::size_t>(b->lengths[i])) : "",
                     b->items[i] != nullptr, TokenTextColour(b->flags[i]), b->fontStyles[i], b->placements[i],
                     b->marks[i]});
        return out;
    }
    static std::string Texts(const std::vector<Token>& tokens)
    {
        std::string out;
        for (const Token& t : tokens)
            out += t.text + "|";
        return out;
    }
};

TEST_F(SentenceTokens, LayoutSettingsSetTheStoreViewOptionsBitForBit)
{
    struct Case {
        int textFlags, show, focus, syntax;
        TextViewOptionSet expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {false, false, false, false, 0, 0, 0, 0}},
        {TextFlagIgnored, 4, 15, 7, {true, false, false, false, 0, 4, 15, 7}},
        {TextFlagAdditions, 1, 3, 2, {false, true, false, false, 0, 1, 3, 2}},
        {TextFlagOverlap, 2, 1, 4, {false, false, true, false, 0, 2, 1, 4}},
        {TextFlagFragment, 3, 9, 6, {false, false, false, true, 0, 3, 9, 6}},
        {0x10, 0, 0, 0, {false, false, false, false, 1, 0, 0, 0}},
        {0x30 | 0x0F, 4, 15, 1, {true, true, true, true, 3, 4, 15, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textFlags);
        SetLayoutTextOptions(c.textFlags, c.show, c.focus, c.syntax);
        const TextViewOptionSet& v = TextViewOptions;
        EXPECT_EQ(v.showIgnored, c.expected.showIgnored);
        EXPECT_EQ(v.showPlus, c.expected.showPlus);
        EXPECT_EQ(v.showDigits, c.expected.showDigits);
        EXPECT_EQ(v.showEmptyWords, c.expected.showEmptyWords);
        EXPECT_EQ(v.textListLevels, c.expected.textListLevels);
        EXPECT_EQ(v.structureMode, c.expected.structureMode);
        EXPECT_EQ(v.displayDistance, c.expected.displayDistance);
        EXPECT_EQ(v.labelOptions, c.expected.labelOptions);
        EXPECT_EQ(LayoutSettings.textFlags, c.textFlags);
    }
}

TEST_F(SentenceTokens, AParagraphOpensWithAnIndentedGlyphAndTheSentenceEndsWithOne)
{
    TreePtr root = Sentence("PU,CL\n[<p> <#>]\n A,ADV {so}\n[<it>]\n A,ADV {be}\n[</it> </#>]\n");
    int width = 0;
    LayoutSentenceText(layout_, root.get(), TextFlagIgnored | TextFlagAdditions, dc_, &width);
    const std::vector<Token> tokens = Tokens();
    // Plain text: the numbers the reader left on the nodes bring no brackets.
    ASSERT_NE(root->firstChild->number, 0);
    ASSERT_EQ(Texts(tokens), "||\xC4|\xC4|so|be|\xC5|");
    // The paragraph glyph stands 12 pixels in, blue in Wingdings, like the
    // sentence's start and end glyphs.
    EXPECT_EQ(X(2), 2 + 2 * LayoutTokenGap);
    for (int i : {2, 3, 6}) {
        EXPECT_EQ(tokens[static_cast<std::size_t>(i)].fontStyle, token_font::Wingdings) << i;
        EXPECT_EQ(tokens[static_cast<std::size_t>(i)].textColour, token_colour::Blue) << i;
        EXPECT_FALSE(tokens[static_cast<std::size_t>(i)].hasItem) << i;
    }
    // The words stand for their records; "be" is italic.
    EXPECT_TRUE(tokens[4].hasItem);
    EXPECT_EQ(tokens[5].fontStyle, token_font::Italic);
    EXPECT_EQ(width, Right(6) + LayoutTokenGap + 2);
    EXPECT_EQ(LayoutSettings.current, nullptr); // nothing further lands in it by chance
}

TEST_F(SentenceTokens, IgnoredWordsAreRedAndTextListWordsGreyWithoutAnItem)
{
    TreePtr root = Sentence("PU,CL\n[<laugh>]\n A,ADV(ignore) {uh}\n A,ADV {well}\n");
    LayoutSentenceText(layout_, root.get(), TextFlagIgnored | (1 << TextFlagExtraCorpusShift), dc_, nullptr);
    const std::vector<Token> tokens = Tokens();
    ASSERT_EQ(Texts(tokens), "<laugh>|uh|well|");
    EXPECT_EQ(tokens[0].textColour, token_colour::Grey);
    EXPECT_FALSE(tokens[0].hasItem);
    EXPECT_EQ(tokens[1].textColour, token_colour::Red);
    EXPECT_EQ(tokens[2].textColour, token_colour::Black);

    // Without the ignored text and the extra-corpus level, only the word.
    LayoutSentenceText(layout_, root.get(), 0, dc_, nullptr);
    EXPECT_EQ(Texts(Tokens()), "well|");
}

} // namespace
