// The layout of a tree's sentence as text-view tokens: words with the styles
// and marks of their open tags, stretch and sentence glyphs, hidden words,
// and bracketed constituents with labels.
#include "tree_test_support.h"

#include "core/pool.h"
#include "corpus/services.h"
#include "corpus/text_layout.h"
#include "corpus/tree_markup.h"

namespace {

struct Token {
    std::string text;
    int flags, style, mark, digit, kind;
    std::uint32_t colour;
};

std::vector<Token>& recorded()
{
    static std::vector<Token> tokens;
    return tokens;
}

void record_token(const LayoutToken& token)
{
    const int length = token.length < 0 ? static_cast<int>(std::strlen(token.text)) : token.length;
    recorded().push_back({std::string(token.text, static_cast<std::size_t>(length)), token.lowFlags,
                          token.style, token.mark, token.digit, token.kind, token.colour});
    if (token.owned)
        FreeBlock(const_cast<char*>(token.text));
}

class TreeLayout : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        old_ = SetLayoutTokenService(record_token);
        recorded().clear();
        TextViewOptions = TextViewOptionSet{};
        TextViewOptions.structureMode = 4;
    }
    void TearDown() override
    {
        SetLayoutTokenService(old_);
        TextViewOptions = TextViewOptionSet{};
        SampleGrammarTrees::TearDown();
    }
    // Reads, chains and scans the tree, then lays it out.
    std::vector<Token> layout(TreePtr& root)
    {
        WordRecord* last = nullptr;
        WordRecord* first = root->LinkLeafWords(last);
        root->PushTextToLeaves();
        ScanMarkupTags(root.get(), first);
        recorded().clear();
        BeginTreeTextLayout();
        root->LayoutTreeText();
        return recorded();
    }
    static std::string texts(const std::vector<Token>& tokens)
    {
        std::string out;
        for (const Token& t : tokens)
            out += t.text + "|";
        return out;
    }

    LayoutTokenService old_ = nullptr;
};

TEST_F(TreeLayout, WordsCarryTheStylesAndMarksOfTheirTags)
{
    TreePtr root = ReadTreeText(
        "PU,CL\n A,ADV {a}\n[<bold> <it>]\n A,ADV {b}\n[</bold> <ul>]\n A,ADV {c}\n[</ul> </it>]\n");
    std::vector<Token> tokens = layout(root);
    ASSERT_EQ(texts(tokens), "a|b|c|");
    EXPECT_EQ(tokens[0].mark, 0);
    EXPECT_EQ(tokens[1].mark, 1 | 2);
    EXPECT_EQ(tokens[2].mark, 2);
    EXPECT_EQ(tokens[2].style, 8);
}

TEST_F(TreeLayout, BracketDigitShowsWhenAsked)
{
    TreePtr root = ReadTreeText("PU,CL\n[<[2>]\n A,ADV {a}\n[</[>]\n A,ADV {b}\n");
    std::vector<Token> tokens = layout(root);
    EXPECT_EQ(tokens[0].digit, 0);
    TextViewOptions.showDigits = true;
    tokens = layout(root);
    EXPECT_EQ(tokens[0].digit, 3); // (2 mod 7) + 1
    EXPECT_EQ(tokens[1].digit, 0);
}

TEST_F(TreeLayout, PlusStretchesHideUnlessShownAndOpenWithAGlyph)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {a}\n[<+>]\n A,ADV {b}\n A,ADV {c}\n[</+>]\n A,ADV {d}\n");
    EXPECT_EQ(texts(layout(root)), "a|d|");
    TextViewOptions.showPlus = true;
    std::vector<Token> tokens = layout(root);
    EXPECT_EQ(texts(tokens), "a|\xF0|b|c|d|"); // one opening glyph for the stretch
    EXPECT_EQ(tokens[2].style, 2);
}

TEST_F(TreeLayout, SentenceStartAndStopGlyphs)
{
    TreePtr root = ReadTreeText("PU,CL\n[<#> <.>]\n A,ADV {a}\n[</.>]\n A,ADV {b}\n");
    EXPECT_EQ(texts(layout(root)), "\xC4|a|\xD7\xD7\xD7|b|");
}

TEST_F(TreeLayout, IgnoredWordsAreHiddenOrDrawnAsIgnored)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV(ignore) {uh}\n A,ADV {well}\n");
    EXPECT_EQ(texts(layout(root)), "well|");
    TextViewOptions.showIgnored = true;
    std::vector<Token> tokens = layout(root);
    ASSERT_EQ(texts(tokens), "uh|well|");
    EXPECT_EQ(tokens[0].kind, 6);
    EXPECT_EQ(tokens[1].kind, 0);
}

TEST_F(TreeLayout, LabelsFollowWordsInStructureModeFour)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP {dog}\n");
    TextViewOptions.labelOptions = 2; // the category
    std::vector<Token> tokens = layout(root);
    ASSERT_EQ(texts(tokens), "dog|NP|");
    EXPECT_EQ(tokens[1].colour, 128u);
    EXPECT_EQ(tokens[1].flags, 2);
}

TEST_F(TreeLayout, BracketsAroundNumberedConstituents)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP\n  DT,ART {the}\n  NPHD,N {dog}\n VB,VP {ran}\n");
    TextViewOptions.structureMode = 0;
    TextViewOptions.labelOptions = 2;
    root->ClearNumbers();          // the reader left indentations there
    root->firstChild->number = -2; // a constituent two levels down
    std::vector<Token> tokens = layout(root);
    EXPECT_EQ(texts(tokens), "[|NP|the|dog|]|ran|");
    TextViewOptions.displayDistance = 1; // too deep to show
    EXPECT_EQ(texts(layout(root)), "the|dog|ran|");
}

TEST_F(TreeLayout, FragmentWordsWithBlanksAreBraced)
{
    TreePtr node(TreeNode::NewCleared());
    node->InitFromString("big dog", nullptr, NodeFromWordOnly);
    recorded().clear();
    DrawWord(node->word, 0, 0, 0, 0, 0);
    EXPECT_EQ(texts(recorded()), "{|big|dog|}|");
    EXPECT_EQ(recorded()[0].flags, 1);
    WordRecord* empty = NewWordRecord();
    recorded().clear();
    DrawWord(empty, 0, 0, 0, 0, 0); // no text, no flags, empty words hidden
    EXPECT_TRUE(recorded().empty());
    TextViewOptions.showEmptyWords = true;
    DrawWord(empty, 0, 0, 0, 0, 0);
    EXPECT_EQ(texts(recorded()), std::string(1, EmptyWordGlyph) + "|");
    DeleteWord(empty);
}

} // namespace
