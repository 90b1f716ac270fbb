// Word records: texts and their normalisation, copies, link bits of fragment
// words, the sentence text, highlight colours and distances, and letter
// constraints.
#include "tree_test_support.h"

#include "corpus/word_chain.h"
#include "corpus/word_highlights.h"
#include "corpus/word_letters.h"

namespace {

// Tests word records both alone and as the leaves of trees read from text. For a tree,
// LinkLeafWords chains the words of the leaves and yields the first and the last; functions that
// look at neighbours or build a sentence work along that chain. Records made alone are owned by a
// WordPtr, while words reached through a tree are not released by the tests. Several cases link
// records by hand or borrow a field, and undo this before the owners run.
class WordRecords : public SampleGrammarTrees {};

struct WordDeleter {
    // Records come from NewWordRecord, so they are given back through DeleteWord and not by a
    // plain delete.
    void operator()(WordRecord* word) const { DeleteWord(word); }
};
using WordPtr = std::unique_ptr<WordRecord, WordDeleter>;

// Makes a word without neighbours. The leaf may be left out; it matters where a result depends on
// the node, as with the link bits.
WordPtr word_from(const char* text, TreeNode* leaf = nullptr)
{
    WordPtr word(NewWordRecord());
    InitWordFromText(word.get(), text, leaf, nullptr);
    return word;
}

TEST_F(WordRecords, TextIsTrimmedAndAnEmptyTextIsNone)
{
    // Nothing left after trimming means a null text, not an empty string, so code that uses the
    // text must test for null.
    EXPECT_EQ(word_from("")->text, nullptr);
    EXPECT_EQ(word_from("   ")->text, nullptr);
    EXPECT_STREQ(word_from("  dog ")->text, "dog");
    WordPtr first = word_from("a");
    WordPtr second(NewWordRecord());
    // Passing the previous word links both records, each to the other.
    InitWordFromText(second.get(), "b", nullptr, first.get());
    EXPECT_EQ(first->next, second.get());
    EXPECT_EQ(second->previous, first.get());
}

TEST_F(WordRecords, CopiesOwnTheirTextsAndKeepNoNeighbours)
{
    WordPtr source(NewWordRecord());
    InitWord(source.get(), "dog", "Dog", nullptr);
    WordPtr other = word_from("x");
    source->next = other.get();
    source->flags = 64;
    WordPtr copy(NewWordRecord());
    CopyWord(copy.get(), source.get(), nullptr);
    EXPECT_STREQ(copy->text, "dog");
    EXPECT_STREQ(copy->sourceText, "Dog");
    // Different addresses show that the copy has storage of its own; sharing it would release the
    // text twice.
    EXPECT_NE(copy->text, source->text);
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->flags, 64u);
    EXPECT_TRUE(SameWordText(copy.get(), source.get()));
    // Locals go in reverse order, so "other" is deleted before "source", which would then still
    // point to it.
    source->next = nullptr;
}

TEST_F(WordRecords, SameWordTextComparesTheSourceTexts)
{
    WordPtr normalised(NewWordRecord());
    InitWord(normalised.get(), "apple", "Apple", nullptr);
    WordPtr plain = word_from("Apple");
    // A record without a source text is compared by its text, so "Apple" matches the source of the
    // normalised word.
    EXPECT_TRUE(SameWordText(normalised.get(), plain.get()));
    EXPECT_FALSE(SameWordText(normalised.get(), word_from("apple").get()));
    WordPtr empty1 = word_from("");
    WordPtr empty2 = word_from("");
    // Two words without a text count as equal; one without and one with a text do not.
    EXPECT_TRUE(SameWordText(empty1.get(), empty2.get()));
    EXPECT_FALSE(SameWordText(empty1.get(), plain.get()));
}

TEST_F(WordRecords, LowerCasingAppliesOnlyUnderAPercentTag)
{
    struct Case {
        const char* tree;
        const char* text;
        const char* source; // nullptr: unchanged
    } cases[] = {
        {"[<%>]\nPU,CL\n A,ADV {Apple}\n", "apple", "Apple"},
        {"[<%>]\nPU,CL\n A,ADV {Bank}\n", "Bank", nullptr},          // a capital consonant stays
        {"[<%>]\nPU,CL\n A,ADV {BANK}\n", "Bank", "BANK"},           // later capitals go
        {"[<%>]\nPU,CL\n A,ADV {A}\n", "A", nullptr},                // one letter
        {"PU,CL\n A,ADV {Apple}\n", "Apple", nullptr},               // no tag
        {"[<%>]\nPU,CL\n NPHD,N(prop) {Apple}\n", "Apple", nullptr}, // a proper noun
        {"[<%>]\nPU,CL\n A,ADJ {Able}\n", "Able", nullptr},          // an adjective
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        TreePtr root = ReadTreeText(c.tree);
        WordRecord* last = nullptr;
        // Returns the first word and stores the last one in its argument.
        WordRecord* first = root->LinkLeafWords(last);
        NormaliseWords(first);
        EXPECT_STREQ(first->text, c.text);
        if (c.source) {
            EXPECT_STREQ(first->sourceText, c.source);
        } else {
            // A source text is present only when normalising changed the word, so null here means
            // that the text was left alone.
            EXPECT_EQ(first->sourceText, nullptr);
        }
    }
}

TEST_F(WordRecords, NormalisingDecodesEntitiesOnce)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {caf&eacute;}\n");
    WordRecord* word = root->firstChild->word;
    NormaliseWord(word);
    // The text as read moves to sourceText, and the decoded form takes its place in text.
    EXPECT_STREQ(word->sourceText, "caf&eacute;");
    EXPECT_NE(std::string(word->text), "caf&eacute;");
    // A copy of the characters is kept, because the pointer alone would not reveal a change made
    // in place by the second call.
    const std::string decoded = word->text;
    NormaliseWord(word); // a source text already: nothing happens
    EXPECT_EQ(std::string(word->text), decoded);
}

TEST_F(WordRecords, LinkBitsOfLoneWords)
{
    TreePtr fragment(TreeNode::NewCleared());
    fragment->EnsureFragmentInfo();
    ASSERT_NE(fragment->spec, nullptr);
    // The fragment's word byte is what adds 1 here: 81 against the 80 of a word whose node has no
    // fragment information.
    fragment->spec->wordByte = 2;
    WordPtr lone = word_from("x", fragment.get());
    // 80 is 64 + 16, the bits of a word with no neighbour on either side.
    EXPECT_EQ(GetWordLinkBits(lone.get(), 0), 81);
    TreePtr corpus(TreeNode::NewCleared());
    WordPtr corpusWord = word_from("x", corpus.get());
    EXPECT_EQ(GetWordLinkBits(corpusWord.get(), 0), 80);
}

TEST_F(WordRecords, LinkBitsCountOnlyNormalMaterialWhenAsked)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV(ignore) {uh}\n A,ADV {well}\n A,ADV(ignore) {um}\n");
    WordRecord* last = nullptr;
    root->LinkLeafWords(last);
    WordRecord* well = root->firstChild->nextSibling->word;
    // With 0 the ignored words on both sides count as neighbours. With 1 they are passed over, so
    // "well" gets the same 64 + 16 as a lone word.
    EXPECT_EQ(GetWordLinkBits(well, 0), 128 + 32);
    EXPECT_EQ(GetWordLinkBits(well, 1), 64 + 16);
}

TEST_F(WordRecords, SentenceTextStopsAtTheLimit)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {abc}\n A,ADV {def}\n");
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    EXPECT_STREQ(WordsToText(first, 100, nullptr, 0, false, false), "abc def");
    // Only whole words are taken: "abc def" needs 7 characters, so under a limit of 5 the text
    // ends after "abc".
    EXPECT_STREQ(WordsToText(first, 5, nullptr, 0, false, false), "abc");
    // The dots are added on top of the limit, giving 6 characters here.
    EXPECT_STREQ(WordsToText(first, 5, nullptr, 0, false, true), "abc...");
    // The third argument is a word to stop at, and it is left out itself. Stopping at the first
    // word gives an empty text, not null.
    EXPECT_STREQ(WordsToText(first, 100, last, 0, false, false), "abc");
    EXPECT_STREQ(WordsToText(first, 100, first, 0, false, false), "");
    // Ignored words pass only in mode 2.
    TreePtr ignored = ReadTreeText("PU,CL\n A,ADV(ignore) {uh}\n A,ADV {def}\n");
    first = ignored->LinkLeafWords(last);
    // Mode 0 takes the normal words, 2 the ignored ones, and 3 both.
    EXPECT_STREQ(WordsToText(first, 100, nullptr, 0, false, false), "def");
    EXPECT_STREQ(WordsToText(first, 100, nullptr, 2, false, false), "uh");
    EXPECT_STREQ(WordsToText(first, 100, nullptr, 3, false, false), "uh def");
}

TEST_F(WordRecords, SentenceTextWithTagsIsDisplayCoded)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV(ge) {abc}\n");
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    std::string text = WordsToText(first, 100, nullptr, 0, true, false);
    std::string plain;
    // Takes the high bit off each byte. The cast to unsigned char comes first because char may be
    // signed.
    for (char c : text)
        plain += static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
    EXPECT_EQ(plain, "abc+<ADV(ge)>");
    EXPECT_EQ(text.substr(0, 3), "abc");
    // The marks and the tag carry the high bit and the letters of the word do not, so the two can
    // be told apart in one string.
    EXPECT_EQ(static_cast<unsigned char>(text[3]), '+' | 128);
}

TEST_F(WordRecords, HighlightColoursMix)
{
    WordPtr a = word_from("a");
    ResetWordHighlights(a.get());
    // 63 fills the distance bits and stands for a word that no highlight has reached yet.
    EXPECT_EQ(a->flags, 63u);
    // The first colour is taken whole, as there is nothing to mix it with.
    MixWordHighlight(a.get(), a.get(), 0x0000FF);
    EXPECT_EQ(a->colour, 0x0000FFu);
    EXPECT_EQ(a->mixCount, 1);
    MixWordHighlight(a.get(), a.get(), 0x00FF00);
    EXPECT_EQ(a->mixCount, 2);
    // The old colour counts twice and the new one once: red is 510 / 3 = 170 and green 255 / 3 =
    // 85, together 0x0055AA.
    EXPECT_EQ(a->colour, ((0xFFu * 2 + 0) / 3) | (((0u * 2 + 0xFF) / 3) << 8));
    EXPECT_NE(a->flags & WordTouched, 0u);
    WordPtr b = word_from("b");
    ResetWordHighlights(b.get());
    MixWordHighlightWeighted(b.get(), b.get(), 0x202020);
    MixWordHighlightWeighted(b.get(), b.get(), 0x404040);
    EXPECT_NE(b->flags & WordMarked, 0u);
    // The same two to one weighting in each channel: (64 + 64) / 3 is 42 in whole numbers, or
    // 0x2A.
    EXPECT_EQ(b->colour, ((0x20u * 2 + 0x40) / 3) * 0x010101u);
    // MixColours by itself weighs both sides equally: the middle of 0x10 and 0x20 is 0x18.
    EXPECT_EQ(MixColours(0x000010, 0x000020), 0x000018u);
}

TEST_F(WordRecords, HighlightDistancesNeverPassFifteenNorRise)
{
    std::vector<WordPtr> words;
    for (int i = 0; i < 40; ++i) {
        words.push_back(word_from("w"));
        if (i > 0) {
            words[static_cast<std::size_t>(i) - 1]->next = words.back().get();
            words.back()->previous = words[static_cast<std::size_t>(i) - 1].get();
        }
    }
    ResetWordHighlights(words[0].get());
    words[20]->flags |= WordHighlighted;
    // Gives word 3 a smaller distance beforehand, as if another highlight stood near it.
    words[3]->flags = (words[3]->flags & ~WordDistanceMask) | 2;
    MarkHighlightDistances(words[0].get(), WordHighlighted);
    EXPECT_EQ(words[20]->flags & WordDistanceMask, 0u);
    EXPECT_EQ(words[21]->flags & WordDistanceMask, 1u);
    EXPECT_EQ(words[35]->flags & WordDistanceMask, 15u);
    // Word 35 is 15 steps from word 20 and still gets its distance; word 36 would need 16 and
    // keeps the 63 from the reset.
    EXPECT_EQ(words[36]->flags & WordDistanceMask, 63u);
    EXPECT_EQ(words[5]->flags & WordDistanceMask, 15u);
    EXPECT_EQ(words[3]->flags & WordDistanceMask, 2u); // not raised to 17 or 3
    // The vector releases every record by itself, so the next links made by hand are taken out
    // first.
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        words[i]->next = nullptr;
}

TEST_F(WordRecords, LetterPatterns)
{
    struct Case {
        int length;
        std::vector<std::pair<int, int>> letters; // position, value
        const char* pattern;
    } cases[] = {
        {4, {{1, 2}, {-1, 20}}, "A??S"}, {0, {{2, 2}}, "?A*"}, {0, {{1, 2}, {-2, 3}}, "A* & *B?"},
        {0, {{-1, 1}}, "*^@"},           {0, {}, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        WordPtr word(NewWordRecord());
        // Position 0 sets the length of the word; a length of 0 leaves it open.
        SetLetterConstraint(word.get(), 0, c.length);
        for (auto [position, value] : c.letters)
            SetLetterConstraint(word.get(), position, value);
        BuildLetterPattern(word.get());
        EXPECT_STREQ(word->text, c.pattern);
        // Clears the constraints and the marks that say they exist, which is checked before the
        // record is deleted.
        FreeWordConstraints(word.get());
        EXPECT_EQ(word->hasLetters, 0);
        EXPECT_EQ(word->index, 0);
    }
    WordPtr far(NewWordRecord());
    SetLetterConstraint(far.get(), MaxWordLength + 5, 2); // past the arrays: ignored
    EXPECT_EQ(far->hasLetters, 0);
}

TEST_F(WordRecords, FreeingLeavesTheTagSetOfACorpusWordAlone)
{
    WordPtr word = word_from("x");
    // The field shares its place with the letter arrays, and hasLetters tells which of the two it
    // holds. Freeing it without that test would treat 0x5 as a pointer.
    word->openTags = 0x5;
    FreeWord(word.get()); // hasLetters is 0: the slot is not an array
    EXPECT_EQ(word->openTags, 0x5u);
    // Emptied again before the deleter handles the record.
    word->openTags = 0;
}

TEST_F(WordRecords, LexicalNeighboursPassOverPausesAndJust)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {well}\n A,PAUSE {<,>}\n A,ADV {Just}\n A,ADV {go}\n");
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    // From "well" the search steps over the pause and over "Just", which is skipped in its
    // capitalised form too.
    EXPECT_STREQ(NextLexicalWord(first, false)->text, "go");
    // True searches backwards, over the same two words.
    EXPECT_STREQ(NextLexicalWord(last, true)->text, "well");
    // At the end of the chain the result is null, so a caller must test it before using the word.
    EXPECT_EQ(NextLexicalWord(last, false), nullptr);
}

} // namespace
