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
    int textColour, fontStyle, placement, mark, background;
};

std::vector<Token>& recorded()
{
    static std::vector<Token> tokens;
    return tokens;
}

void record_token(const LayoutToken& token)
{
    const int length = token.length < 0 ? static_cast<int>(std::strlen(token.text)) : token.length;
    recorded().push_back({std::string(token.text, static_cast<std::size_t>(length)), token.textColour,
                          token.fontStyle, token.placement, token.mark, token.background});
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
    // Bold and italic are font styles, "ul" an underline drawn under the word.
    EXPECT_EQ(tokens[0].fontStyle, 0);
    EXPECT_EQ(tokens[1].fontStyle, token_font::Bold | token_font::Italic);
    EXPECT_EQ(tokens[2].fontStyle, token_font::Italic);
    EXPECT_EQ(tokens[2].mark, token_mark::Underline);
}

// The open tags' values land in the token fields that draw them: raised,
// lowered and small words are placed and scaled in the text face, a heading
// is bold Arial, a foreign word navy and italic, and the words of a "<w>"
// stretch after its first join it without a gap under one overline.
TEST_F(TreeLayout, TagValuesBecomeTheTokenFieldsThatDrawThem)
{
    TreePtr root = ReadTreeText("PU,CL\n[<sp>]\n A,ADV {a}\n[</sp> <sb>]\n A,ADV {b}\n[</sb> <smallcaps>]\n"
                                " A,ADV {c}\n[</smallcaps> <h>]\n A,ADV {d}\n[</h> <foreign>]\n A,ADV {e}\n"
                                "[</foreign> <w>]\n A,ADV {f}\n A,ADV {g}\n[</w>]\n");
    std::vector<Token> tokens = layout(root);
    ASSERT_EQ(texts(tokens), "a|b|c|d|e|f|g|");
    struct Row {
        int textColour, fontStyle, placement, mark;
    };
    const Row expected[] = {
        {0, token_font::TextFace, token_place::Top, 0},
        {0, token_font::TextFace, token_place::Bottom, 0},
        {0, token_font::TextFace, token_place::Small, 0},
        {0, token_font::Arial | token_font::Bold, 0, 0},
        {token_colour::Navy, token_font::Italic, 0, 0},
        {0, 0, 0, token_mark::Overline},
        {0, 0, token_place::Attached, token_mark::Overline},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(tokens[i].text);
        EXPECT_EQ(tokens[i].textColour, expected[i].textColour);
        EXPECT_EQ(tokens[i].fontStyle, expected[i].fontStyle);
        EXPECT_EQ(tokens[i].placement, expected[i].placement);
        EXPECT_EQ(tokens[i].mark, expected[i].mark);
    }
}

TEST_F(TreeLayout, BracketDigitShowsWhenAsked)
{
    TreePtr root = ReadTreeText("PU,CL\n[<[2>]\n A,ADV {a}\n[</[>]\n A,ADV {b}\n");
    std::vector<Token> tokens = layout(root);
    EXPECT_EQ(tokens[0].background, 0);
    TextViewOptions.showDigits = true;
    tokens = layout(root);
    EXPECT_EQ(tokens[0].background, 3); // (2 mod 7) + 1: the pale background of the overlap
    EXPECT_EQ(tokens[1].background, 0);
}

TEST_F(TreeLayout, PlusStretchesHideUnlessShownAndOpenWithAGlyph)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {a}\n[<+>]\n A,ADV {b}\n A,ADV {c}\n[</+>]\n A,ADV {d}\n");
    EXPECT_EQ(texts(layout(root)), "a|d|");
    TextViewOptions.showPlus = true;
    std::vector<Token> tokens = layout(root);
    EXPECT_EQ(texts(tokens), "a|\xF0|b|c|d|"); // one opening glyph for the stretch
    EXPECT_EQ(tokens[1].fontStyle, token_font::Wingdings);
    EXPECT_EQ(tokens[1].textColour, token_colour::Red);
    EXPECT_EQ(tokens[2].mark, token_mark::RedBox);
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
    EXPECT_EQ(tokens[0].textColour, token_colour::Red);
    EXPECT_EQ(tokens[1].textColour, token_colour::Black);
}

TEST_F(TreeLayout, LabelsFollowWordsInStructureModeFour)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP {dog}\n");
    TextViewOptions.labelOptions = 2; // the category
    std::vector<Token> tokens = layout(root);
    ASSERT_EQ(texts(tokens), "dog|NP|");
    EXPECT_EQ(tokens[1].fontStyle, token_font::NotWord);
    EXPECT_EQ(tokens[1].textColour, token_colour::Blue);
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

// A whole sentence without brackets or text lists is laid out along its
// word chain; the tokens are those the walk through every node gives.
TEST_F(TreeLayout, ASentenceAlongItsWordChainGivesTheTokensOfTheWalk)
{
    TreePtr root = ReadTreeText("PU,CL\n[<#> <bold>]\n SU,NP\n  DT,ART {the}\n  NPHD,N(ignore) {uh}\n"
                                "[</bold> <+>]\n  NPHD,N {dog}\n[</+> <.>]\n VB,VP {ran}\n[</.> <sp>]\n"
                                " A,ADV {off}\n[</sp>]\n");
    for (int labels : {0, 2, 7}) {
        for (bool ignored : {false, true}) {
            SCOPED_TRACE(testing::Message() << "labels " << labels << " ignored " << ignored);
            TextViewOptions.labelOptions = labels;
            TextViewOptions.showIgnored = ignored;
            TextViewOptions.showPlus = true;
            const std::vector<Token> along = layout(root);
            recorded().clear();
            BeginTreeTextLayout();
            for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
                child->LayoutTreeText();
            const std::vector<Token> walked = recorded();
            ASSERT_EQ(texts(along), texts(walked));
            for (std::size_t i = 0; i < along.size(); ++i) {
                EXPECT_EQ(along[i].textColour, walked[i].textColour) << i;
                EXPECT_EQ(along[i].fontStyle, walked[i].fontStyle) << i;
                EXPECT_EQ(along[i].placement, walked[i].placement) << i;
                EXPECT_EQ(along[i].mark, walked[i].mark) << i;
                EXPECT_EQ(along[i].background, walked[i].background) << i;
            }
        }
    }
}

TEST_F(TreeLayout, FragmentWordsWithBlanksAreBraced)
{
    TreePtr node(TreeNode::NewCleared());
    node->InitFromString("big dog", nullptr, NodeFromWordOnly);
    recorded().clear();
    DrawWord(node->word, 0, 0, 0, 0);
    EXPECT_EQ(texts(recorded()), "{|big|dog|}|");
    EXPECT_EQ(recorded()[0].textColour, token_colour::Grey);
    WordRecord* empty = NewWordRecord();
    recorded().clear();
    DrawWord(empty, 0, 0, 0, 0); // no text, no flags, empty words hidden
    EXPECT_TRUE(recorded().empty());
    TextViewOptions.showEmptyWords = true;
    DrawWord(empty, 0, 0, 0, 0);
    EXPECT_EQ(texts(recorded()), std::string(1, EmptyWordGlyph) + "|");
    DeleteWord(empty);
}

} // namespace
