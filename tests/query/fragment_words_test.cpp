// Fragment words against the words of a corpus sentence: the first-word and
// last-word conditions under the skip rules, candidate lists pruned by the
// next-word links, the builder's word-link setters and letter queries.
#include "corpus/tree_test_support.h"

#include "core/charset_compare.h"
#include "core/charset_marks.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/services.h"
#include "corpus/user_options.h"
#include "query/fragment_prep.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/wild_prop.h"

#include <cctype>

namespace {

// Checks how a fragment word is compared with the words of a corpus sentence, and how its
// candidate list is filled and pruned. The matching tests chain the words of a parsed tree, make a
// search copy of a fragment with compiled word patterns, and then ask whether one word fits or
// collect candidates and prune them. The answers depend on the program-wide MatcherMask and option
// word, so the fixture saves these and ComparisonOptions before a test and puts them back after
// it. The last two tests cover the builder's link setters and letter queries, which need no corpus
// sentence.
class FragmentWords : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        saved_mask_ = MatcherMask;
        saved_options_ = NewQueryOptionWord();
        saved_comparison_ = ComparisonOptions;
        ComparisonOptions = 0;
    }
    void TearDown() override
    {
        // Restoring here rather than in the tests also covers a test that an ASSERT leaves early.
        MatcherMask = saved_mask_;
        SetNewQueryOptionWord(saved_options_);
        ComparisonOptions = saved_comparison_;
        SampleGrammarTrees::TearDown();
    }

    // A corpus sentence with its words chained; the first word.
    static WordRecord* words_of(TreeNode* root)
    {
        WordRecord* last = nullptr;
        WordRecord* first = root->LinkLeafWords(last);
        if (first)
            first->previous = nullptr;
        // Null at both ends lets the loops over next stop and leaves nothing outside the sentence
        // for the first-word and last-word conditions to find.
        if (last)
            last->next = nullptr;
        return first;
    }
    static WordRecord* word_at(WordRecord* first, const char* text)
    {
        for (WordRecord* w = first; w; w = w->next)
            if (w->text && std::strcmp(w->text, text) == 0)
                return w;
        return nullptr;
    }
    // The search copy of a fragment, with its words' patterns compiled.
    static TreePtr prepared(const std::string& text)
    {
        TreePtr source = ReadTreeText(text, TreeModeFragment);
        TreePtr copy(CopyFragmentForSearch(source.get()));
        WordRecord* last = nullptr;
        // A word without a compiled pattern fits any text, so the patterns must be made before a
        // word is compared.
        for (WordRecord* w = copy->LinkLeafWords(last); w; w = w->next)
            CompileWordPattern(w);
        return copy;
    }
    // Joins the words in list order, so one comparison checks both content and order; an empty
    // list gives an empty string.
    static std::string cell_words(const MatchCandidate* cell)
    {
        std::string text;
        for (; cell; cell = cell->next)
            text += std::string(text.empty() ? "" : " ") +
                    (cell->word && cell->word->text ? cell->word->text : "?");
        return text;
    }

    std::uint8_t saved_mask_ = 0;
    int saved_options_ = 0;
    std::uint8_t saved_comparison_ = 0;
};

// Punctuation stands at both ends, so "dogs" is the first word and "bark" the last only when
// punctuation is passed over.
const char* const kQuotedSentence = "PU,CL\n"
                                    " PUNCT,PUNC(per) {,}\n"
                                    " SU,NP\n"
                                    "  NPHD,N(com,sing) {dogs}\n"
                                    " VB,VP\n"
                                    "  MVB,V(intr,pres) {bark}\n"
                                    " PUNCT,PUNC(per) {.}\n";

TEST_F(FragmentWords, FirstAndLastWordPassOverPunctuationOnlyWhenBothSkipSettingsSayso)
{
    TreePtr tree = ReadTreeText(kQuotedSentence);
    WordRecord* first = words_of(tree.get());
    WordRecord* dogs = word_at(first, "dogs");
    WordRecord* bark = word_at(first, "bark");
    ASSERT_TRUE(dogs && bark);
    // Skipping needs the 8 in both settings: with query 8 and program 0 the comma still counts as
    // a word before "dogs", and the full stop as one after "bark".
    struct Case {
        int querySkip, programSkip;
        bool dogsFirst, barkLast;
    } cases[] = {{8, 8, true, true}, {0, 8, false, false}, {8, 0, false, false}, {0, 0, false, false}};
    TreePtr firstFragment = prepared("NP :{dogs} [fw+]\n");
    TreePtr lastFragment = prepared("VP :{bark} [lw+]\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "query " << c.querySkip << " program " << c.programSkip);
        MatcherMask = static_cast<std::uint8_t>(1 | c.querySkip);
        SetNewQueryOptionWord(1 | c.programSkip);
        EXPECT_EQ(WordFitsFragmentWord(firstFragment->word, dogs), c.dogsFirst);
        EXPECT_EQ(WordFitsFragmentWord(lastFragment->word, bark), c.barkLast);
        // The text test comes first.
        EXPECT_FALSE(WordFitsFragmentWord(firstFragment->word, bark));
    }
}

// Splits one stored word into its spellings and requires a fragment made from each to match the
// stored word. The part after the break is no spelling by itself, so {mail} must fail.
TEST_F(FragmentWords, AWordWithBreakPointsMatchesByAnyOfItsSpellings)
{
    // "e-" then a break point then "mail", as a dash written at a line end.
    TreePtr tree = ReadTreeText("PU,NP\n NPHD,N(com,sing) {x}\n");
    WordRecord* corpus = words_of(tree.get());
    const std::string text = std::string("e\x97") + "\x1b\xfe" + "mail";
    ASSERT_EQ(SetWordText(corpus, DupString(text.c_str()), false), 1);
    int count = 0;
    char** spellings = SplitAtBreaks(corpus->text, &count);
    ASSERT_NE(spellings, nullptr);
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(spellings[i]);
        TreePtr fragment = prepared(std::string("N :{") + spellings[i] + "}\n");
        EXPECT_TRUE(WordTextMatches(fragment->word, corpus));
    }
    FreeBreakSpellings(spellings, count);
    TreePtr other = prepared("N :{mail}\n");
    EXPECT_FALSE(WordTextMatches(other->word, corpus));
    TreePtr any = prepared("N\n");
    EXPECT_TRUE(WordTextMatches(any->word, corpus)); // no pattern: any word
}

TEST_F(FragmentWords, NotFirstAndNotLastAskForWordsInSearchedMaterial)
{
    TreePtr tree = ReadTreeText(kQuotedSentence);
    WordRecord* first = words_of(tree.get());
    // With mask 1 no punctuation is skipped, so the comma counts as the word before "dogs" and fw-
    // holds there.
    MatcherMask = 1;
    TreePtr notFirst = prepared("N [fw-]\n");
    TreePtr notLast = prepared("N [lw-]\n");
    EXPECT_FALSE(WordFitsFragmentWord(notFirst->word, first));
    EXPECT_TRUE(WordFitsFragmentWord(notFirst->word, first->next));
    WordRecord* stop = word_at(first, ".");
    EXPECT_FALSE(WordFitsFragmentWord(notLast->word, stop));
    EXPECT_TRUE(WordFitsFragmentWord(notLast->word, stop->previous));
    // The comma is in ignored material and the query searches normal
    // material only: "dogs" has no earlier searched word, but is the first
    // kept word.
    first->leaf->ignored = 1;
    EXPECT_FALSE(WordFitsFragmentWord(notFirst->word, first->next));
    TreePtr isFirst = prepared("N [fw+]\n");
    EXPECT_TRUE(WordFitsFragmentWord(isFirst->word, first->next));
}

// Two fragment words, the first with the link of the row, against the
// corpus words "the , big dog": the first word's candidates after pruning
// by the second's, and the second's after pruning by the first's.
TEST_F(FragmentWords, NextWordLinksPruneBothWaysAndPassOverSkippedWords)
{
    TreePtr tree = ReadTreeText("PU,NP\n"
                                " DT,ART(def) {the}\n"
                                " PUNCT,PUNC(per) {,}\n"
                                " NPPR,ADJ(ge) {big}\n"
                                " NPHD,N(com,sing) {dog}\n");
    WordRecord* first = words_of(tree.get());
    // W and WP want the neighbouring word, W+ and W- only the right side: "the" W+ "dog" holds at
    // skip 0 across two words, while "big" WP "the" fails there because of the comma. Each word
    // occurs once in the sentence, so a list has one cell before pruning and that cell or none
    // after it.
    struct Case {
        const char* a; // first fragment word
        const char* b; // second
        const char* link;
        int skip;
        const char* keptA;
        const char* keptB;
    } cases[] = {
        {"the", "big", "W", 8, "the", "big"}, // the comma is skipped
        {"the", "big", "W", 0, "", ""},       // the comma stands between
        {"the", "dog", "W+", 0, "the", "dog"}, {"big", ",", "W+", 0, "", ""},
        {"dog", "the", "W-", 0, "dog", "the"}, {"big", "the", "WP", 8, "big", "the"},
        {"big", "the", "WP", 0, "", ""},       {"dog", "the", "W?", 0, "dog", "the"}, // no test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.link << " " << c.b << " skip " << c.skip);
        MatcherMask = static_cast<std::uint8_t>(1 | c.skip);
        SetNewQueryOptionWord(1 | c.skip);
        TreePtr fragment =
            prepared(std::string("NP\n N :{") + c.a + "} [" + c.link + "]\n N :{" + c.b + "}\n");
        WordRecord* fa = fragment->firstChild->word;
        WordRecord* fb = fa->next;
        ASSERT_NE(fb, nullptr);
        CollectWordCandidates(first, fa);
        CollectWordCandidates(first, fb);
        EXPECT_EQ(cell_words(fa->candidates), c.a);
        EXPECT_EQ(cell_words(fb->candidates), c.b);
        // The second list is pruned against the still full first one, then the first against what
        // is left of the second. For "the" W "big" at skip 0, "big" goes because the comma
        // precedes it, and "the" then has no partner and goes too.
        PruneCandidatesByPreviousWord(fb);
        PruneCandidatesByNextWord(fa);
        EXPECT_EQ(cell_words(fa->candidates), c.keptA);
        EXPECT_EQ(cell_words(fb->candidates), c.keptB);
        // The tails stay usable after pruning.
        AddWordCandidate(fa, first);
        // The added word is checked neither against the link nor for duplicates: the first row
        // ends with "the the", the second, emptied by pruning, with "the" alone.
        EXPECT_EQ(cell_words(fa->candidates), std::string(c.keptA) + (*c.keptA ? " " : "") + "the");
        ClearWordCandidates(fa);
        ClearWordCandidates(fb);
    }
}

TEST_F(FragmentWords, CandidatesOfARequiredLeafComeFromItsNodeCandidates)
{
    TreePtr tree =
        ReadTreeText("PU,NP\n DT,ART(def) {the}\n NPHD,N(com,sing) {dog}\n NPHD,N(com,sing) {cat}\n");
    WordRecord* first = words_of(tree.get());
    TreePtr fragment = prepared("N [L+]\n");
    WordRecord* fw = fragment->word;
    // Node candidates in the order cat, dog: the word cells follow them.
    AddMatchCandidate(fragment->spec, word_at(first, "cat")->leaf, 0);
    AddMatchCandidate(fragment->spec, word_at(first, "dog")->leaf, 0);
    CollectWordCandidates(first, fw);
    EXPECT_EQ(cell_words(fw->candidates), "cat dog");
    ClearWordCandidates(fw);
    // Without node candidates every fitting word of the sentence, in order.
    ClearMatchCandidates(fragment->spec);
    CollectWordCandidates(first, fw);
    // "the" is collected although its leaf is an ART and the fragment asks for N: collecting looks
    // at the word, and the node's condition comes in through the node candidates.
    EXPECT_EQ(cell_words(fw->candidates), "the dog cat");
    // Pruned to the node candidates of the leaf.
    AddMatchCandidate(fragment->spec, word_at(first, "dog")->leaf, 0);
    EXPECT_EQ(cell_words(PruneWordCandidates(fw)), "dog");
    ClearWordCandidates(fw);
    // A node that may have children keeps the words below a candidate.
    TreePtr open = prepared("NP\n");
    ClearMatchCandidates(open->spec);
    // Clearing the structure bits drops any leaf requirement from the copy, so the root can stand
    // as candidate with all three words below it.
    open->spec->structureByte = 0;
    AddMatchCandidate(open->spec, tree.get(), 0);
    CollectWordCandidates(first, open->word);
    EXPECT_EQ(cell_words(PruneWordCandidates(open->word)), "the dog cat");
    ClearWordCandidates(open->word);
}

TEST_F(FragmentWords, WordLinkSettersOfTheBuilder)
{
    TreePtr fragment = prepared("NP\n N :{a} [*+]\n N :{b} [*+]\n N :{c}\n");
    WordRecord* first = fragment->firstChild->word;
    // Gives each word's next-word link as one digit, so "014" means the values 0, 1 and 4 from
    // left to right.
    auto links = [&] {
        std::string text;
        for (WordRecord* w = first; w; w = w->next)
            text += static_cast<char>('0' + (w->leaf->spec->wordByte & WordNextMask));
        return text;
    };
    SetWordLinkKindsFromOptions(first, 0);
    EXPECT_EQ(links(), "444");
    SetWordLinkKindsFromOptions(first, WordLinksInOrderOption);
    EXPECT_EQ(links(), "014"); // a and b both carry the second focus mark
    // The node starts as not a leaf to show that setting a link also changes this: of the two
    // structure bits only StructLeaf is left afterwards.
    fragment->firstChild->spec->structureByte = StructNotLeaf;
    SetWordLinkKinds(first, 2);
    EXPECT_EQ(links(), "222");
    EXPECT_EQ(fragment->firstChild->spec->structureByte & (StructLeaf | StructNotLeaf), StructLeaf);
}

TEST_F(FragmentWords, LetterQueriesCollectTheTermsBeginningWithTheLetter)
{
    // The long name is compared with the letter as given, the identifier with its lower-case form;
    // a term that meets both counts once.
    auto begins = [](const EL* term, char letter) {
        return (term->longName && term->longName[0] == letter) ||
               term->identifier[0] == static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    };
    auto expected = [&](char letter) {
        int n = 0;
        for (int i = 0; i < FunctionCount; ++i)
            n += begins(FunctionArray[i], letter);
        for (int i = 0; i < CategoryCount; ++i)
            n += begins(CategoryArray[i], letter);
        return n;
    };
    int withTerms = 0;
    for (char letter : std::string("ABCNPVaciknpsv9")) {
        SCOPED_TRACE(letter);
        TreeNode* node = MakeLetterQuery(letter, LetterKindFunctions | LetterKindCategories);
        const int want = expected(letter);
        if (want == 0) {
            EXPECT_EQ(node, nullptr);
            continue;
        }
        // Counts the letters that gave a query, so the loop cannot pass by meeting only letters
        // without terms.
        ++withTerms;
        ASSERT_NE(node, nullptr);
        int alternatives = 0;
        for (ABSTREE* a = node->spec->logic->firstChild; a; a = a->nextSibling)
            ++alternatives;
        EXPECT_EQ(alternatives, want);
        TreeNode::DeleteTree(node);
    }
    EXPECT_GT(withTerms, 0) << "the sample grammar has terms for some of these letters";
    EXPECT_EQ(MakeLetterQuery('9', LetterKindFunctions | LetterKindCategories), nullptr);
    // With Shift held, the features instead.
    ShiftKeyDownService old = SetShiftKeyDownService([] { return true; });
    int features = 0;
    for (int i = 0; i < FeatureCount; ++i)
        features += begins(FeatureArray[i], 'S');
    // The kinds still ask for functions and categories; the held key overrides them and gives
    // features.
    TreeNode* node = MakeLetterQuery('S', LetterKindFunctions | LetterKindCategories);
    // Restored before the ASSERT below, which could otherwise leave the test with the replaced
    // service still in place.
    SetShiftKeyDownService(old);
    if (features == 0) {
        EXPECT_EQ(node, nullptr);
    } else {
        ASSERT_NE(node, nullptr);
        int alternatives = 0;
        for (ABSTREE* a = node->spec->logic->firstChild; a; a = a->nextSibling)
            ++alternatives;
        EXPECT_EQ(alternatives, features);
        TreeNode::DeleteTree(node);
    }
}

} // namespace
