// The tree text reader: node lines, features, words, text lines, comments,
// the silent mending of structural faults, and blank-line mode.
#include "tree_test_support.h"

#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "support/error_double.h"

namespace {

class TreeReader : public SampleGrammarTrees {};

// Lists the features that found no slot in the label, each followed by a blank and with "~" before
// a negated one, as in "~sing ". A node without such features gives an empty string.
std::string feature_names(const TreeNode* node)
{
    std::string names;
    for (const TermCell* cell = node->extraFeatures; cell; cell = cell->next)
        names += std::string(cell->flag & TermCellNegated ? "~" : "") + cell->value->identifier + " ";
    return names;
}

TEST_F(TreeReader, LineWithFunctionCategoryFeaturesAndWordFillsTheLabel)
{
    TreePtr root = ReadTreeText("NPHD,N(com,sing) {dog}\n");
    TreeNode* node = root.get();
    EXPECT_STREQ(node->FunctionName(false), "NPHD");
    EXPECT_STREQ(node->CategoryName(), "N");
    // A slot belongs to a category: N has one for number, so "sing" leaves extraFeatures empty
    // here, while the same feature on an NP ends up in that list.
    EXPECT_TRUE(node->FeatureSlotIsSet(FindTermByName(FeatureList, "com")));
    EXPECT_TRUE(node->FeatureSlotIsSet(FindTermByName(FeatureList, "sing")));
    EXPECT_EQ(node->extraFeatures, nullptr);
    EXPECT_EQ(node->label[LabelFlagField], 2u); // the word in braces, plus 1
    ASSERT_NE(node->word, nullptr);
    EXPECT_STREQ(node->word->text, "dog");
    EXPECT_EQ(node->grammarCheck, 0); // NPHD takes an N
}

TEST_F(TreeReader, FeaturesWithoutASlotStayExtraFeatures)
{
    TreePtr root = ReadTreeText("SU,NP(sing,wh)\n");
    // NP has a slot for wh-marking but none for number.
    EXPECT_TRUE(root->FeatureSlotIsSet(FindTermByName(FeatureList, "wh")));
    EXPECT_EQ(feature_names(root.get()), "sing ");
}

TEST_F(TreeReader, PlaceholderOrEmptyFunctionGivesTheTermsNamedZero)
{
    // The placeholder names, a bare comma, and placeholders with a feature behind them must all
    // lead to the same two terms.
    for (const char* line : {"FUNC,CAT\n", ",\n", "FUNC,CAT(sing)\n"}) {
        SCOPED_TRACE(line);
        TreePtr root = ReadTreeText(line);
        EXPECT_EQ(root->FunctionTerm(), LastFunction);
        // The cast to the base type gives both sides of the comparison the same pointer type.
        EXPECT_EQ(root->CategoryTerm(), static_cast<EL*>(LastCategory));
    }
}

// With nothing before the comma, the reader can fill in the function if the category leaves no
// choice. The test searches the loaded grammar for such a category, so it does not depend on a
// particular name.
TEST_F(TreeReader, LeadingCommaTakesTheOnlyLinkedFunctionOfTheCategory)
{
    // VB links only VP, but VP is linked from several functions; DISMK is
    // the one function of the sample that links to REACT alone? Find one.
    CAT* only = nullptr;
    EL* function = nullptr;
    for (CAT* category = CategoryList; category && !only; category = static_cast<CAT*>(category->next)) {
        EL* found = nullptr;
        int n = 0;
        // LastFunction is the fallback for "no function", so a link to it does not count as a
        // choice. A category linked to it and to one other function still has n == 1.
        for (const TermCell* cell = category->links.head; cell; cell = cell->next)
            if (cell->value != LastFunction) {
                ++n;
                found = cell->value;
            }
        if (n == 1) {
            only = category;
            function = found;
        }
    }
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(only, nullptr) << "the sample grammar has a category with one linked function";
    TreePtr root = ReadTreeText(std::string(",") + only->identifier + "\n");
    EXPECT_EQ(root->FunctionTerm(), function);
    // NP has several functions to choose from, so the reader does not pick one and falls back to
    // LastFunction.
    TreePtr several = ReadTreeText(",NP\n");
    EXPECT_EQ(several->FunctionTerm(), LastFunction);
}

// The pseudo-features change the node's state instead of filling slots. "ignore" wins over "disc"
// in either order and clears the number, and "DISC12" shows that case does not matter.
TEST_F(TreeReader, DiscontinuityAndIgnoredPseudoFeatures)
{
    struct Case {
        const char* line;
        // 0 stands for no discontinuity, -1 for one without a number, and a positive value is the
        // number itself.
        int discontinuity;
        // The field holds the flags plus 1. A discontinuous word gives 1 | 8 | 16 = 25, stored as
        // 26; an ignored one gives 1 | 2 = 3, stored as 4; a partly ignored one gives 4 | 1 = 5,
        // stored as 6. The second 1 in the first sum changes nothing.
        std::uint32_t flagWord;
        // 1 is ignored, 0 is not ignored, and -1 is partly ignored.
        int ignored;
    } cases[] = {
        {"NPHD,N(disc3) {a}\n", 3, (1 | 8 | 16 | 1) + 1, 0},
        {"NPHD,N(disc) {a}\n", -1, (1 | 8 | 16 | 1) + 1, 0},
        {"NPHD,N(disc3,ignore) {a}\n", 0, (1 | 2) + 1, 1},
        {"NPHD,N(ignore,disc3) {a}\n", 0, (1 | 2) + 1, 1},
        {"NPHD,N(partign) {a}\n", 0, (4 | 1) + 1, -1},
        {"NPHD,N(DISC12) {a}\n", 12, (1 | 8 | 16 | 1) + 1, 0},
        // A number 0 numbers nothing: "disc0" reads as "disc", and the
        // ignored state drops it as any other.
        {"NPHD,N(disc0) {a}\n", -1, (1 | 8 | 16 | 1) + 1, 0},
        {"NPHD,N(disc0,ignore) {a}\n", 0, (1 | 2) + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TreePtr root = ReadTreeText(c.line);
        EXPECT_EQ(root->Discontinuity(), c.discontinuity);
        EXPECT_EQ(root->label[LabelFlagField], c.flagWord);
        EXPECT_EQ(root->ignored, c.ignored);
    }
}

TEST_F(TreeReader, ADiscontinuityNumberTooLargeForAnIntIsADamagedFile)
{
    // Has to exist before the reads, since it collects the messages that they raise.
    ErrorServiceDouble errors;
    // Wrapped, 4000000000 would have been another number and 4294967297 the
    // same as "disc1", joining two discontinuities.
    for (const char* number : {"4000000000", "4294967297", "99999999999999999999"}) {
        SCOPED_TRACE(number);
        // Drops the messages of the number before, so that the comparison below also proves that
        // each read gives exactly one.
        errors.clear();
        TreePtr root = ReadTreeText(std::string("NPHD,N(disc") + number + ") {a}\n");
        // The damaged number is dropped but the discontinuity is kept: the flags are the same 25 +
        // 1 as for a plain "disc".
        EXPECT_EQ(root->Discontinuity(), -1);
        EXPECT_EQ(root->label[LabelFlagField], (1u | 8 | 16 | 1) + 1);
        EXPECT_EQ(errors.texts(),
                  std::vector<std::string>{std::string("Damaged tree text: the discontinuity "
                                                       "number of \"disc") +
                                           number + "\" is out of range; it was read as unnumbered."});
    }
    errors.clear();
    // 2147483647 is the largest 32-bit int, so the limit itself must still be accepted, and
    // without a message.
    TreePtr largest = ReadTreeText("NPHD,N(disc2147483647) {a}\n");
    EXPECT_EQ(largest->Discontinuity(), 2147483647);
    EXPECT_TRUE(errors.texts().empty());
}

TEST_F(TreeReader, NegatedFeatureNeedsACategoryWithSlots)
{
    // This byte in front of a feature's name negates it.
    const std::string negated = "\xAC";
    TreePtr with = ReadTreeText("SU,NP(" + negated + "sing)\n");
    EXPECT_EQ(feature_names(with.get()), "~sing ");
    // A negated feature never lands in a slot, where it would read as the feature itself.
    TreePtr slotted = ReadTreeText("NPHD,N(" + negated + "sing)\n");
    EXPECT_EQ(feature_names(slotted.get()), "~sing ");
    EXPECT_FALSE(slotted->FeatureSlotIsSet(FindTermByName(FeatureList, "sing")));
    // Nothing follows the comma, so there is no category with slots, and the negated feature is
    // dropped instead of being kept as an extra one.
    TreePtr without = ReadTreeText("SU,(" + negated + "sing)\n");
    EXPECT_EQ(feature_names(without.get()), "");
}

TEST_F(TreeReader, WordRunsToTheLastBraceAndMarksSeveralWords)
{
    // The word is what stands between the first "{" and the last "}", so the inner brace stays in
    // it. Outer blanks are cut and a run of blanks becomes one, which turns " New  York } " into
    // "New York }".
    TreePtr root = ReadTreeText("NPHD,N { New  York } }\n");
    ASSERT_NE(root->word, nullptr);
    EXPECT_STREQ(root->word->text, "New York }");
    // Bit 8 joins bit 1 because the word contains a blank; the field then holds 9 + 1 = 10.
    EXPECT_EQ(root->label[LabelFlagField], (1u | 8u) + 1);
    TreePtr open = ReadTreeText("NPHD,N {open\n");
    ASSERT_NE(open->word, nullptr);
    EXPECT_STREQ(open->word->text, "open");
    // Without a closing brace the text is still taken as the word, but bit 1 is not set, so the
    // field holds 0 + 1.
    EXPECT_EQ(open->label[LabelFlagField], 1u);
}

TEST_F(TreeReader, ChildrenHangByIndentation)
{
    TreePtr root = ReadTreeText("PU,CL\n"
                                " SU,NP\n"
                                "  NPHD,PRON {I}\n"
                                " VB,VP\n"
                                "  MVB,V {sleep}\n"
                                " PUNC,PUNC {.}\n");
    ExpectConsistent(root.get());
    EXPECT_EQ(root->childCount, 3);
    EXPECT_STREQ(root->firstChild->firstChild->word->text, "I");
    EXPECT_STREQ(root->LastChild()->word->text, ".");
}

// Whatever the indentation claims, the result must be a consistent tree with one root. A second
// line at column 0 becomes a child and takes the lines after it one level down, while a root that
// has a word is put under a new "PU,0" beside its would-be child.
TEST_F(TreeReader, StructuralFaultsAreMendedSilently)
{
    struct Case {
        const char* name;
        const char* text;
        // One blank for each level, then label and word, without the features and details that
        // TreeOutline adds.
        const char* outline;
    } cases[] = {
        {"indented root", "  PU,CL\n   SU,NP {a}\n", "PU,CL\n SU,NP {a}\n"},
        {"child at indentation 0 shifts the rest", "PU,CL\nSU,NP\n NPHD,N {a}\n VB,VP {b}\n",
         "PU,CL\n SU,NP\n  NPHD,N {a}\n  VB,VP {b}\n"},
        {"two levels deeper hangs one below", "PU,CL\n   SU,NP {a}\n", "PU,CL\n SU,NP {a}\n"},
        {"a child of a word-bearing leaf becomes its sibling", "PU,CL\n SU,NP {a}\n  OD,NP {b}\n",
         "PU,CL\n SU,NP {a}\n OD,NP {b}\n"},
        {"a child of a word-bearing root splits the root", "SU,NP {a}\n OD,NP {b}\n",
         "PU,0\n SU,NP {a}\n OD,NP {b}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreePtr root = ReadTreeText(c.text);
        ExpectConsistent(root.get());
        std::string outline = TreeOutline(root.get());
        // Compare the labels and words only.
        std::string plain;
        for (std::size_t i = 0; i < outline.size();) {
            // Relies on each outline line having a line end. Without one, end would be npos, end +
            // 1 would wrap to 0, and the loop would start over.
            std::size_t end = outline.find('\n', i);
            std::string line = outline.substr(i, end - i);
            std::size_t paren = line.find('(');
            // Searching for the blank together with the brace keeps that blank when the rest is
            // joined on again.
            std::size_t brace = line.find(" {");
            // Cuts the bracketed part out but keeps the word: " SU,NP(sing) {a}" becomes " SU,NP
            // {a}". A bracket behind the brace belongs to the word and is left alone.
            if (paren != std::string::npos && (brace == std::string::npos || paren < brace))
                line = line.substr(0, paren) + (brace == std::string::npos ? "" : line.substr(brace));
            // Looked up after the cut above, which moves the positions. It drops whatever follows
            // the word, and works because no word in these cases contains a brace.
            std::size_t brace_end = line.find('}');
            if (brace_end != std::string::npos)
                line = line.substr(0, brace_end + 1);
            plain += line + "\n";
            i = end + 1;
        }
        EXPECT_EQ(plain, c.outline);
    }
}

TEST_F(TreeReader, TextLinesGoBeforeTheNextNodeAndAfterTheLast)
{
    TreePtr root = ReadTreeText("[<#1:1:A> <sent>]\n"
                                "PU,CL\n"
                                "[<,>]\n"
                                " SU,NP {a}\n"
                                "[</sent>]\n");
    // TextListString puts a blank after each piece, hence the blank at the end of these strings.
    EXPECT_EQ(TextListString(root->textBefore), "<#1:1:A> <sent> ");
    EXPECT_EQ(TextListString(root->firstChild->textBefore), "<,> ");
    // No node follows the last text line, so it goes to the root's textAfter and not to the leaf
    // read just before it.
    EXPECT_EQ(TextListString(root->textAfter), "</sent> ");
}

TEST_F(TreeReader, LongTextLinesStayWhole)
{
    // Ten marks of 8 characters and twenty of 9, less the last blank, make a line of 259
    // characters between the brackets.
    std::string marks;
    for (int i = 0; i < 30; ++i)
        marks += "<mark" + std::to_string(i) + "> ";
    marks.pop_back();
    TreePtr root = ReadTreeText("[" + marks + "]\nPU,CL\n SU,NP {a}\n");
    ExpectConsistent(root.get());
    // Had the line been cut, its rest could have been read as another node.
    EXPECT_EQ(root->childCount, 1);
    EXPECT_EQ(TextListString(root->textBefore), marks + " ");
}

TEST_F(TreeReader, CommentsRunToTheLineHoldingAHash)
{
    // The line with the "#" belongs to the comment as a whole, so the text behind the mark is
    // dropped as well.
    TreePtr root = ReadTreeText("PU,CL\n"
                                " ^ a comment\n"
                                "still the comment # here it ends\n"
                                " SU,NP {a}\n");
    EXPECT_EQ(root->childCount, 1);
    EXPECT_STREQ(root->firstChild->word->text, "a");
    // The "^" line itself is not searched for the "#".
    TreePtr same = ReadTreeText("PU,CL\n ^ # not the end\n more\n#\n SU,NP {b}\n");
    ASSERT_EQ(same->childCount, 1);
    EXPECT_STREQ(same->firstChild->word->text, "b");
}

TEST_F(TreeReader, BlankLineModeReadsTreesOneByOne)
{
    // The empty line is the border: the text line before it closes the first tree, and the one
    // after it opens the second.
    std::vector<TreePtr> trees = ReadTreesText("PU,CL\n SU,NP {a}\n[</sent>]\n\n"
                                               "[<#2>]\nPU,CL\n SU,NP {b}\n\n");
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(TextListString(trees[0]->textAfter), "</sent> ");
    EXPECT_EQ(TextListString(trees[1]->textBefore), "<#2> ");
    EXPECT_STREQ(trees[1]->firstChild->word->text, "b");
}

TEST_F(TreeReader, BlankLinesThatDoNotEndATree)
{
    // A line of blanks, and an empty line after a text line without "]".
    std::vector<TreePtr> trees = ReadTreesText("PU,CL\n   \n SU,NP {a}\n[open\n\n VB,VP {b}\n\n");
    ASSERT_EQ(trees.size(), 1u);
    // "VB,VP {b}" is still read as a node of the same tree, so neither the line of blanks nor the
    // unclosed text line swallowed it.
    EXPECT_EQ(trees[0]->childCount, 2);
}

TEST_F(TreeReader, CrLfLinesReadLikeLf)
{
    TreePtr lf = ReadTreeText("[<s>]\nPU,CL\n SU,NP(sing) {a}\n");
    TreePtr crlf = ReadTreeText("[<s>]\r\nPU,CL\r\n SU,NP(sing) {a}\r\n");
    std::string why;
    // SameTree puts the difference it found into why, which then appears in the failure message.
    EXPECT_TRUE(SameTree(lf.get(), crlf.get(), &why)) << why;
}

TEST_F(TreeReader, EndOfFileGivesAnEmptyRoot)
{
    // Both an empty file and one with nothing but line ends must leave the cleared root as it was.
    for (const char* text : {"", "\n\n"}) {
        TreePtr root = ReadTreeText(text);
        EXPECT_TRUE(IsEmptyTree(root.get()));
    }
}

} // namespace
