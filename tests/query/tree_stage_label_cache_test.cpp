// The tree stage's remembered label tests and its word test on the stack:
// each answers what the full test answers, whatever changed since an answer
// was remembered (the label at the same place, the logic at the same place,
// the grammar, the case setting), and a fragment with more distinct logic
// than tables are kept still matches as the brute-force matcher says.
#include "penn_trees.h"
#include "tree_stage_support.h"

#include "core/charset_marks.h"
#include "core/pool.h"
#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "query/fragment_words.h"
#include "query/symbol_modes.h"
#include "query/tree_stage_label_cache.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <string>
#include <vector>

namespace {

class LabelTestCache : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        saved_ = NewQueryOptionWord();
        savedComparison_ = ComparisonOptions;
        SetNewQueryOptionWord(1);
        ClearLabelTestTables();
    }
    void TearDown() override
    {
        EndLabelTests();
        ClearLabelTestTables();
        SetNewQueryOptionWord(saved_);
        ComparisonOptions = savedComparison_;
        TooManyArrangements = false;
        SampleGrammarTrees::TearDown();
    }

    static void collect(TreeNode* node, std::vector<TreeNode*>& nodes)
    {
        nodes.push_back(node);
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            collect(child, nodes);
    }

    int saved_ = 0;
    std::uint8_t savedComparison_ = 0;
};

// Logic of every form the tables and the quick refusal meet: one label
// pattern, alternatives, a negation, an and-group, features, an exact
// function and category, an inherited function.
const char* const kLogicTexts[] = {
    "NP\n",       "N(prop,sing)\n", "(N | PRON)\n", "~NP\n",  "SU,NP\n",  "NP(coordn)\n",     "#SU,NP\n",
    "CL(main)\n", "N(com)\n",       "(NP | ~N)\n",  "PUNC\n", "=SU,NP\n", "(N & ~N(prop))\n",
};

// The label of every node of every sample sentence, and variants of it that
// differ in the flag word, in one feature, or by a shorter length, answer
// from the tables (cold, then warm) what MatchTagCodes answers, and leave
// the symbol mode as it leaves it.
TEST_F(LabelTestCache, RememberedAnswersAreThoseOfTheFullTest)
{
    std::vector<TreePtr> owned = ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 3);
    ASSERT_GT(owned.size(), 30u);
    std::vector<TreeNode*> nodes;
    for (const TreePtr& tree : owned)
        collect(tree.get(), nodes);
    std::vector<std::vector<std::uint32_t>> labels;
    for (TreeNode* node : nodes) {
        if (!node->label)
            continue;
        std::vector<std::uint32_t> label(node->label, node->label + NodeLabelLength(node->label) + 1);
        labels.push_back(label);
        std::vector<std::uint32_t> flags = label;
        flags[2] = ((flags[2] - 1) ^ (LabelBitWord | LabelBitDiscontinuous)) + 1;
        labels.push_back(flags);
        if (label.size() > 4) {
            std::vector<std::uint32_t> feature = label;
            feature[3] = feature[3] == NoValueId ? feature[3] + 1 : NoValueId;
            labels.push_back(feature);
            std::vector<std::uint32_t> shorter = label;
            shorter[shorter.size() - 2] = 0;
            shorter.pop_back();
            labels.push_back(shorter);
        }
    }
    for (const char* text : kLogicTexts) {
        SCOPED_TRACE(text);
        PreparedFragment f(text);
        ASSERT_NE(f.root(), nullptr);
        ASSERT_NE(f.root()->spec->logic, nullptr);
        BeginLabelTests(f.records(), f.total());
        const long before = LabelTestsWorkedOut();
        int accepted = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (const std::vector<std::uint32_t>& label : labels) {
                SetSymbolMode(true, 0);
                const bool remembered = FragmentLabelMatches(f.root(), label.data());
                const std::uint8_t modeAfter = SymbolModeLexical;
                const std::uint32_t variantAfter = TagKeyVariant;
                SetSymbolMode(true, 0);
                const bool full = MatchTagCodes(f.root()->spec->logic, label.data());
                ASSERT_EQ(remembered, full) << "label " << ::testing::PrintToString(label);
                EXPECT_EQ(modeAfter, SymbolModeLexical);
                EXPECT_EQ(variantAfter, TagKeyVariant);
                accepted += full;
            }
        EndLabelTests();
        // The warm pass found every answer: no more were worked out than the cold one did.
        EXPECT_LE(LabelTestsWorkedOut() - before, static_cast<long>(labels.size()));
        if (std::string(text) == "NP\n") {
            EXPECT_GT(accepted, 0);
        }
    }
    // Outside a gathering nothing is bound: the answer is worked out.
    PreparedFragment np("NP\n");
    const long before = LabelTestsWorkedOut();
    EXPECT_EQ(FragmentLabelMatches(np.root(), labels.front().data()),
              MatchTagCodes(np.root()->spec->logic, labels.front().data()));
    EXPECT_EQ(LabelTestsWorkedOut(), before + 1);
}

// The same label block given another category between two matches, and the
// logic changed in place between two matches: each match answers for what
// is there now.
TEST_F(LabelTestCache, ALabelOrLogicChangedInPlaceIsNotAnsweredFromBefore)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    PreparedFragment f("NP\n");
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 4);
    // The object noun phrase becomes a clause, its label block kept.
    TreeNode* od = tree->firstChild->nextSibling->nextSibling;
    ASSERT_NE(od->label, nullptr);
    const std::uint32_t* before = od->label;
    od->label[LabelCategoryField] = tree->label[LabelCategoryField];
    ASSERT_EQ(od->label, before);
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 3);
    EXPECT_EQ(MatchFragmentByBruteForce(f.root(), tree.get(), 1).count, 3);
    // And back: the remembered refusal of the changed label is not the answer for this one.
    const std::uint32_t clause = od->label[LabelCategoryField];
    od->label[LabelCategoryField] = tree->firstChild->label[LabelCategoryField];
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 4);
    // One id shorter, in the same block: the category still passes the quick
    // refusal, the pattern of fixed length does not.
    const int length = NodeLabelLength(od->label);
    const std::uint32_t dropped = od->label[length - 1];
    od->label[length - 1] = 0;
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 3);
    EXPECT_EQ(MatchFragmentByBruteForce(f.root(), tree.get(), 1).count, 3);
    od->label[length - 1] = dropped;
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 4);
    od->label[LabelCategoryField] = clause;

    // The fragment's pattern names another category, in the same logic block, and then NP again.
    PatternSegment* head = nullptr;
    for (const ABSTREE* node = f.root()->spec->logic; node; node = node->firstChild)
        if (static_cast<const WILD_PROP*>(node)->pattern)
            head = static_cast<const WILD_PROP*>(node)->pattern;
    ASSERT_NE(head, nullptr);
    ASSERT_GT(head->literalLength, 0);
    const int tables = LabelTestTableCount();
    const std::uint32_t np = head->literal[0];
    head->literal[0] = 0xFFFF; // a category nobody has
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 0);
    EXPECT_EQ(MatchFragmentByBruteForce(f.root(), tree.get(), 1).count, 0);
    EXPECT_EQ(LabelTestTableCount(), tables + 1);
    head->literal[0] = np;
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 3);
}

// Tables are kept by the content of the logic, so a grammar read again (its
// ids given anew) and a fragment prepared again match as before.
TEST_F(LabelTestCache, AGrammarReadAgainMatchesAsBefore)
{
    std::vector<TreePtr> first = ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 5);
    ASSERT_FALSE(first.empty());
    const char* const fragments[] = {"CL\n NP\n VP\n", "NP\n ART :{the}\n", "(N | PRON)\n"};
    std::vector<int> counts;
    for (const char* text : fragments) {
        PreparedFragment f(text);
        for (const TreePtr& tree : first)
            counts.push_back(CountArrangements(f, tree.get(), 1));
    }
    first.clear();
    FreeGrammarData();
    ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
    CacheWordClassIds();
    std::vector<TreePtr> again = ConvertPennFiles(VORLAN_SOURCE_DIR "/sample/source/trees", ".ptb", 5);
    std::size_t i = 0;
    for (const char* text : fragments) {
        SCOPED_TRACE(text);
        PreparedFragment f(text);
        for (const TreePtr& tree : again) {
            const int count = CountArrangements(f, tree.get(), 1);
            EXPECT_EQ(count, counts[i++]);
            EXPECT_EQ(count, MatchFragmentByBruteForce(f.root(), tree.get(), 1).count);
        }
    }
}

// Seventeen fragment nodes of seventeen distinct logics, met after the
// tables are full of other logic: none of this gathering's tables may make
// room for another, and the one arrangement is still found.
TEST_F(LabelTestCache, MoreDistinctLogicThanTablesStillMatches)
{
    for (const char* text : kLogicTexts) {
        PreparedFragment other(text);
        TreePtr tree = ReadTreeText(kChasedSentence);
        CountArrangements(other, tree.get(), 1);
    }
    const char* const alternatives[] = {"N",         "(N | ADJ)",  "(N | PRON)",  "(N | ART)", "(N | V)",
                                        "(N | ADV)", "(N | PREP)", "(N | NUM)",   "(N | AUX)", "(N | PUNC)",
                                        "N(com)",    "N(sing)",    "N(com,sing)", "(N | CL)",  "(N | NP)",
                                        "(N | VP)",  "(N | PP)"};
    std::string fragment = "NP\n";
    for (const char* a : alternatives)
        fragment += std::string(" ") + a + " [N+]\n";
    TreePtr tree = ReadTreeText(FlatNounPhrase(17));
    PreparedFragment f(fragment);
    ASSERT_NE(f.root(), nullptr);
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 1);
    EXPECT_EQ(CountArrangements(f, tree.get(), 1), 1);
    EXPECT_EQ(MatchFragmentByBruteForce(f.root(), tree.get(), 1).count, 1);
}

// The word test on the stack answers what the general path answers (every
// spelling of the text through MatchWordText) for plain and non-plain
// words, with case and accents mattering or not, and leaves lexical mode.
TEST_F(LabelTestCache, WordsOnTheStackMatchAsThroughTheGeneralPath)
{
    TreePtr tree = ReadTreeText("PU,NP\n NPHD,N(com,sing) {x}\n");
    WordRecord* last = nullptr;
    WordRecord* corpus = tree->LinkLeafWords(last);
    ASSERT_NE(corpus, nullptr);
    const std::string long64(63, 'a'), long65(65, 'A');
    const std::string words[] = {"the",
                                 "The",
                                 "THE",
                                 "thE",
                                 "",
                                 "a1-b_c",
                                 "\xC9t\xE9",
                                 "na\xEFve",
                                 "NA\xCFVE",
                                 "e\x97\x1b\xfemail",
                                 "x\x1b"
                                 "7y",
                                 long64,
                                 long65,
                                 "[the]",
                                 "the*"};
    const char* const patterns[] = {"the",   "The", "*e", "th*",   "?he",   "\xE9t\xE9",
                                    "na*ve", "*",   "a*", "email", "e-mail"};
    for (int comparison = 0; comparison < 4; ++comparison)
        for (const char* pattern : patterns) {
            PreparedFragment f(std::string("N :{") + pattern + "}\n", comparison << 6);
            ASSERT_NE(f.firstWord(), nullptr);
            ASSERT_NE(f.firstWord()->pattern, nullptr);
            for (const std::string& word : words) {
                SCOPED_TRACE(::testing::Message()
                             << "pattern " << pattern << " word " << word << " comparison " << comparison);
                ASSERT_EQ(SetWordText(corpus, DupString(word.c_str()), false), 1);
                ComparisonOptions = static_cast<std::uint8_t>(comparison);
                SetSymbolMode(false, 2);
                const bool ours = WordTextMatches(f.firstWord(), corpus);
                EXPECT_EQ(SymbolModeLexical, 1);
                int count = 0;
                char** spellings = SplitAtBreaks(corpus->text, &count);
                bool general = false;
                if (!spellings)
                    general = MatchWordText(f.firstWord()->pattern, corpus->text);
                for (int i = 0; i < count; ++i)
                    general = general || MatchWordText(f.firstWord()->pattern, spellings[i]);
                FreeBreakSpellings(spellings, count);
                EXPECT_EQ(ours, general);
            }
        }
}

} // namespace
