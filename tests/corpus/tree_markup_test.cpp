// Mark-up inside trees: the problem comment, sentence markers and marks, the
// open tags at each word, and tag stretches over ranges of words.
#include "tree_test_support.h"

#include "core/pool.h"
#include "corpus/tree_markup.h"
#include "corpus/unit_marker.h"

namespace {

// Reads small trees with bracketed mark-up and checks how that mark-up is queried, edited and
// scanned. A text belongs to the word or node that follows it, in textBefore, while texts after
// the last word go to the root's textAfter; many expectations turn on which of the two a tag lands
// in. The tests on words first call LinkLeafWords, which chains the words and gives back the first
// and the last. Unit markers and text lists are tested further down on plain strings, without a
// grammar.
class TreeMarkup : public SampleGrammarTrees {
protected:
    // The words are direct children of the root, so nth and befores need to walk only one level.
    static TreePtr five_words()
    {
        TreePtr root = ReadTreeText("PU,CL\n A,ADV {a}\n A,ADV {b}\n A,ADV {c}\n A,ADV {d}\n A,ADV {e}\n");
        WordRecord* last = nullptr;
        root->LinkLeafWords(last);
        return root;
    }
    // Counts from 0 and does not check the end, so n must be below the number of children: at most
    // 4 for five_words.
    static TreeNode* nth(TreeNode* root, int n)
    {
        TreeNode* child = root->firstChild;
        while (n-- > 0)
            child = child->nextSibling;
        return child;
    }
    // One bracket for each child's textBefore and a last one for the root's textAfter: five words
    // give six brackets, and the third is what stands before "c".
    static std::string befores(TreeNode* root)
    {
        std::string out;
        for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
            out += "[" + TextListString(child->textBefore) + "]";
        return out + "[" + TextListString(root->textAfter) + "]";
    }
};

TEST_F(TreeMarkup, ProblemCommentStates)
{
    TreePtr root = ReadTreeText("[<#1:1:A>]\nPU,CL\n A,ADV {a}\n");
    EXPECT_EQ(GetProblemCommentState(root.get()), 0);
    EXPECT_EQ(GetProblemCommentText(root.get()), nullptr);
    // An empty comment still writes both tags, which is why state 2, a comment without text,
    // differs from state 0, no comment at all.
    SetProblemComment(root.get(), "");
    EXPECT_EQ(TextListString(root->textBefore), "<#1:1:A> <O!> </O!> ");
    EXPECT_EQ(GetProblemCommentState(root.get()), 2);
    // Setting a comment again replaces the text between the tags and does not add a second pair;
    // the sentence marker in front is kept.
    SetProblemComment(root.get(), "check this");
    EXPECT_EQ(TextListString(root->textBefore), "<#1:1:A> <O!> check this </O!> ");
    EXPECT_EQ(GetProblemCommentState(root.get()), 1);
    char* text = GetProblemCommentText(root.get());
    EXPECT_STREQ(text, "check this");
    // The text is a block of its own that the caller must free.
    FreeBlock(text);
    RemoveProblemComment(root.get());
    EXPECT_EQ(TextListString(root->textBefore), "<#1:1:A> ");
}

TEST_F(TreeMarkup, RemovingTheOnlyCommentDeletesTheList)
{
    TreePtr root = ReadTreeText("[<O!> a b </O!>]\nPU,CL\n");
    RemoveProblemComment(root.get());
    EXPECT_EQ(root->textBefore, nullptr);
}

TEST_F(TreeMarkup, CommentAtTheVeryEndOfTheListReadsNothingPastIt)
{
    // The list ends right after the opening tag, with neither text nor closing tag. This still
    // counts as an empty comment, so the text is "" and not null.
    TreePtr root = ReadTreeText("[<O!>]\nPU,CL\n");
    char* text = GetProblemCommentText(root.get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    FreeBlock(text);
    EXPECT_EQ(GetProblemCommentState(root.get()), 2);
}

TEST_F(TreeMarkup, SentenceMarkerGivesNumbersAndSpeakerCode)
{
    // The speaker is the function's result, coded as in SpeakerCode: B gives 3, c gives 30, a
    // digit gives 1 and no letter gives 0. The first case shows that the marker need not come
    // first in the list, the last that "<#a>" has no number and leaves all at 0.
    struct Case {
        const char* line;
        int unit, second, x, speaker;
    } cases[] = {
        {"[<sent> <#12:3:B>]\n", 12, 3, 0, 3},
        {"[<#X4:1:c>]\n", 4, 1, 1, 30},
        {"[<#7>]\n", 7, 0, 0, 0},
        {"[<#7:2>]\n", 7, 2, 0, 0},
        {"[<#1:1:7>]\n", 1, 1, 0, 1},
        {"[<#a> <sent>]\n", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TreePtr root = ReadTreeText(std::string(c.line) + "PU,CL\n");
        // Started at -1 so that an expected 0 must have been written by the call.
        int unit = -1, second = -1, x = -1;
        EXPECT_EQ(ParseSentenceMarker(root.get(), unit, second, x), c.speaker);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(x, c.x);
    }
}

TEST_F(TreeMarkup, SentenceMarksBeforeTheFirstAndAfterTheLastWord)
{
    TreePtr root = five_words();
    EXPECT_FALSE(root->FirstLeafTextContains("<#>"));
    root->SetSentenceStartMark(true);
    EXPECT_TRUE(root->FirstLeafTextContains("<#>"));
    root->SetSentenceStartMark(false);
    EXPECT_FALSE(root->FirstLeafTextContains("<#>"));
    EXPECT_FALSE(root->HasSentenceEndMark());
    // No word follows the root's last one, so the mark goes into the root's textAfter; the same
    // call on "b" below puts it before the next word.
    root->SetSentenceEndMark(true);
    EXPECT_EQ(TextListString(root->textAfter), "</#> ");
    EXPECT_TRUE(root->HasSentenceEndMark());
    nth(root.get(), 1)->SetSentenceEndMark(true); // after "b": before "c"
    EXPECT_EQ(TextListString(nth(root.get(), 2)->textBefore), "</#> ");
    EXPECT_TRUE(nth(root.get(), 1)->HasSentenceEndMark());
    // Removing the only text leaves a null list, not an empty one.
    root->SetSentenceEndMark(false);
    EXPECT_EQ(root->textAfter, nullptr);
}

TEST_F(TreeMarkup, TagStretchOverARangeOfWords)
{
    TreePtr root = five_words();
    TreeNode* b = nth(root.get(), 1);
    TreeNode* c = nth(root.get(), 2);
    EXPECT_FALSE(b->WordRangeHasMarker(c, "bold"));
    b->SetWordRangeMarker(c, "bold", true);
    // The closing tag stands before the first word after the range, so a stretch over b and c
    // closes in front of "d".
    EXPECT_EQ(befores(root.get()), "[][<bold> ][][</bold> ][][]");
    EXPECT_TRUE(b->WordRangeHasMarker(c, "bold"));
    // A null end asks about this one word. No tag stands at "c" itself; it is inside because the
    // stretch opened at "b" has not closed yet.
    EXPECT_TRUE(c->WordRangeHasMarker(nullptr, "bold"));
    // The range reaches "d", which is outside, and one word outside is enough to fail.
    EXPECT_FALSE(b->WordRangeHasMarker(nth(root.get(), 3), "bold"));
    // Widening to the end puts the closing tag after the last word.
    c->SetWordRangeMarker(nth(root.get(), 4), "bold", true);
    // The new range c to e overlaps the old b to c. The closing tag before "d" is gone and no
    // second opening tag appears, so one stretch from b to e remains.
    EXPECT_EQ(befores(root.get()), "[][<bold> ][][][][</bold> ]");
    b->SetWordRangeMarker(nth(root.get(), 4), "bold", false);
    EXPECT_EQ(befores(root.get()), "[][][][][][]");
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
        child->number = 7;
    b->SetWordRangeMarker(c, "it", true);
    EXPECT_EQ(nth(root.get(), 4)->number, 7); // the leaves' numbers are left alone
}

TEST_F(TreeMarkup, WordWithBothTagsIsOutsideTheStretch)
{
    // Both tags stand before "b", so the stretch closes before the word begins.
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {a}\n[<it> </it>]\n A,ADV {b}\n");
    WordRecord* last = nullptr;
    root->LinkLeafWords(last);
    EXPECT_FALSE(root->LastChild()->WordRangeHasMarker(nullptr, "it"));
}

TEST_F(TreeMarkup, TagLookUp)
{
    // The index is also the tag's bit in openTags: "<bold>" has index 2 and sets 1u << 2. A token
    // without its ">" is no tag and gives -1, like an unknown name.
    struct Case {
        const char* token;
        int index;
        bool closing;
        int digit;
    } cases[] = {
        {"<bold>", 2, false, 0},  {"</bold>", 2, true, 0},
        {"<[2>", 16, false, 2},   {"</[>", 16, true, 0},
        {"<#1:1>", 33, false, 0}, {"<$x>", 34, false, 0},
        {"<w>", 0, false, 0},     {"<nope>", -1, false, 0},
        {"<bold", -1, false, 0},  {"<EXTM(begin)>", 28, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        bool closing = false;
        int digit = -1;
        EXPECT_EQ(LookUpMarkupTag(c.token, closing, digit), c.index);
        // For a token that is not found, closing and digit are left unchecked.
        if (c.index >= 0) {
            EXPECT_EQ(closing, c.closing);
            EXPECT_EQ(digit, c.digit);
        }
    }
}

TEST_F(TreeMarkup, OpenTagsAtEachWord)
{
    // "<bold>" is open over all three words, "<[2>" over "b" alone, and "<w>" from "b" to the end.
    // The last "</bold>" comes after all words and closes the tag there.
    TreePtr root =
        ReadTreeText("[<bold>]\nPU,CL\n A,ADV {a}\n[<[2> <w>]\n A,ADV {b}\n[</[>]\n A,ADV {c}\n[</bold>]\n");
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    EXPECT_EQ(ScanMarkupTags(root.get(), first), 1); // "<w>" never closed
    WordRecord* b = first->next;
    EXPECT_EQ(first->openTags, 1u << 2);
    // Bits 2, 16 and 0 stand for the three open tags, and MarkupWordStart is added because "<w>"
    // opens right here.
    EXPECT_EQ(b->openTags, (1u << 2) | (1u << 16) | 1u | MarkupWordStart);
    // The low four bits hold the digit of "<[2>"; they are back to 0 at the last word, once "</[>"
    // has closed it.
    EXPECT_EQ(b->tagDigit & 0x0F, 2);
    EXPECT_EQ(last->openTags, (1u << 2) | 1u); // bit 31 only at the word the "<w>" opened before
    EXPECT_EQ(last->tagDigit & 0x0F, 0);
    EXPECT_EQ(first->tagNumber, 0);
}

TEST_F(TreeMarkup, TagOpenedTwiceMarksTheOverlap)
{
    // The second "<bold>" comes while the first is still open. The overlap starts at "b", so only
    // the last word gets a tagNumber and the first keeps 0.
    TreePtr root = ReadTreeText("PU,CL\n[<bold>]\n A,ADV {a}\n[<bold>]\n A,ADV {b}\n");
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    EXPECT_EQ(ScanMarkupTags(root.get(), first), 1);
    EXPECT_EQ(first->tagNumber, 0);
    EXPECT_EQ(last->tagNumber, 3);
    EXPECT_EQ(MarkupTagRepeated, 1);
    TreePtr closed = ReadTreeText("PU,CL\n[<bold>]\n A,ADV {a}\n A,ADV {b}\n[</bold>]\n");
    first = closed->LinkLeafWords(last);
    EXPECT_EQ(ScanMarkupTags(closed.get(), first), 0);
}

TEST(UnitMarkers, FindAndParse)
{
    const char* text = "<#a> <#X3:2:d> <#4>";
    // "<#a>" has no number and is passed over; with its blank it takes five characters, so the
    // marker found starts at text + 5.
    EXPECT_EQ(FindUnitMarker(text), text + 5);
    EXPECT_EQ(FindUnitMarker("<sent> <#>"), nullptr);
    UnitMarker marker;
    EXPECT_EQ(ParseUnitMarker(text + 5, marker), 1);
    EXPECT_EQ(marker.isX, 1);
    EXPECT_EQ(marker.unitNumber, 3);
    EXPECT_EQ(marker.secondNumber, 2);
    EXPECT_EQ(marker.letter, 'd');
    // A number with no ":" gives that number, 0 and a blank, and the result
    // 0; the ":" of a later marker are not read as this one's.
    for (const char* alone : {"<#7>", "<#7> <#5:6:e>"}) {
        SCOPED_TRACE(alone);
        // Filled with values that none of the texts give, so a field the parse failed to set would
        // show.
        marker = UnitMarker{1, 9, 9, 'q'};
        EXPECT_EQ(ParseUnitMarker(alone, marker), 0);
        EXPECT_EQ(marker.isX, 0);
        EXPECT_EQ(marker.unitNumber, 7);
        EXPECT_EQ(marker.secondNumber, 0);
        EXPECT_EQ(marker.letter, ' ');
    }
    // The text does not start with "<#", so nothing is read. The marker still held 7 from the
    // loop, so the 0 was written by this call.
    EXPECT_EQ(ParseUnitMarker("#4", marker), 0);
    EXPECT_EQ(marker.unitNumber, 0);
    // Capitals run from 2 to 27 and small letters from 28 to 53, so the two cases never share a
    // code; a blank gives 0 and a digit 1.
    for (auto [letter, code] :
         std::vector<std::pair<char, int>>{{'A', 2}, {'Z', 27}, {'a', 28}, {'z', 53}, {' ', 0}, {'7', 1}})
        EXPECT_EQ(SpeakerCode(letter), code) << letter;
}

} // namespace

namespace {

// A list longer than one block holds texts that cross from one block into
// the next; each is found wherever it stands.
TEST(TextLists, ContainsFindsTextsInAnyBlockAndAcrossBlocks)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "<w" + std::to_string(i) + "> ";
    DLLIST* list = nullptr;
    SetTextListString(list, text);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr); // more than one block
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // The ">" is part of the search, so "<w1>" cannot be met by "<w10>".
        EXPECT_TRUE(TextListContains(list, "<w" + std::to_string(i) + ">"));
    }
    const std::size_t boundary = static_cast<std::size_t>(list->count);
    // The count of the first block is where the text is cut. Six characters from three before it
    // lie half in one block and half in the next, so a search of each block alone would miss them.
    EXPECT_TRUE(TextListContains(list, text.substr(boundary - 3, 6)));
    EXPECT_FALSE(TextListContains(list, "<w40>"));
    EXPECT_FALSE(TextListContains(nullptr, "<w1>"));
    DLLIST::DeleteList(list);
}

} // namespace
