// Node descriptions in words: the builder's joining, negated part, groups and
// cut, and the describers of a node's terms and features with the help ids
// they record, also as the query engine's formula descriptions use them.
#include "tree_fixture.h"

#include "core/display_coding.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "query/cquery_services.h"
#include "query/formula_text.h"
#include "query/formula_words.h"
#include "query/wild_prop.h"
#include "treewin/node_descriptions.h"

#include <string>
#include <vector>

namespace {

// The text with display coding taken off and the glyph strings named.
std::string plain(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Where char is signed, the codes from 0x80 up would be negative and match no branch, so
        // the byte is made unsigned first.
        const auto c = static_cast<unsigned char>(*p);
        // The four glyph codes lie below 160, so they never reach the masking branch. From 160 up
        // the high bit is dropped: 0xCE becomes 0x4E, 'N'. Other codes from 128 to 159 pass
        // through unchanged.
        if (c == 0x8D)
            out += "|";
        else if (c == 0x8C)
            out += "&";
        else if (c == 0x80)
            out += "~";
        else if (c == 0x86)
            out += "!=";
        else if (c >= 160)
            out += static_cast<char>(c & 0x7F);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// The caller owns the node and frees it with ABSTREE::DeleteTree. The reader moves a local cursor,
// so the caller's pointer stays where it was.
WILD_PROP* read_formula(const char* text)
{
    auto* node = new WILD_PROP;
    node->Reset();
    const char* cursor = text;
    ReadWildProp(node, &cursor, 1);
    return node;
}

class NodeDescriptionsTest : public TreeDrawingTest {};

// Appending and finishing take no buffer: the builder remembers the one given to StartDescription.
// Each case must therefore run from start to finish before the next begins.
TEST_F(NodeDescriptionsTest, TheBuilderJoinsGroupsAndCutsAtAWord)
{
    // Connective 1 joins with the "|" glyph and 0 with "&". A term marked final closes its group,
    // so the next one follows a semicolon instead.
    struct Term {
        const char* name;
        bool negated;
        int connective;
        bool final;
    };
    // With keepNegated the negated terms are held back behind a single "!=" glyph, and only the
    // first of them carries the "~"; without it a negated term stays inline.
    struct Case {
        const char* name;
        bool keepNegated;
        std::size_t bound;
        std::vector<Term> terms;
        std::string expected;
    };
    // In the last case "determiner &\tadjective" takes 22 characters and " &\tpronoun" would make
    // 32, over the bound of 30. The text is cut back to the 22 and the dots bring it to 25.
    const Case cases[] = {
        {"alternatives", false, 30, {{"NP", false, 1, false}, {"VP", false, 1, false}}, "NP |\tVP"},
        {"a negated term inline", false, 30, {{"NP", true, 1, false}}, "~NP"},
        {"groups end with a semicolon",
         true,
         30,
         {{"sing", false, 1, true}, {"past", false, 1, true}},
         "sing; past"},
        {"negated terms after the exception",
         true,
         30,
         {{"sing", false, 1, false}, {"plu", true, 1, false}, {"com", true, 1, true}},
         "sing != ~plu |\tcom"},
        {"cut at the last blank with dots",
         false,
         30,
         {{"determiner", false, 0, false}, {"adjective", false, 0, false}, {"pronoun", false, 0, false}},
         "determiner &\tadjective..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[100];
        StartDescription(text, sizeof text, c.bound, c.keepNegated);
        for (const Term& t : c.terms)
            AppendDescriptionTerm(t.name, t.negated, t.connective, t.final);
        FinishDescription();
        EXPECT_EQ(plain(text), c.expected);
    }
    // A term is refused past twice the bound.
    char text[100];
    // The limit here is 20. The first term has 15 letters and is accepted although it exceeds the
    // bound of 10; the second would bring the letters alone to 25, so the call returns 0.
    StartDescription(text, sizeof text, 10, false);
    EXPECT_EQ(AppendDescriptionTerm("abcdefghijklmno", false, 1, false), 1);
    EXPECT_EQ(AppendDescriptionTerm("abcdefghij", false, 1, false), 0);
}

TEST_F(NodeDescriptionsTest, TermsOfANodeOrOfALabelWithTheirHelpIds)
{
    WILD_PROP* formula = read_formula("{SU OD},NP");
    char buffer[200] = "";
    // The help ids are kept in a shared list outside the buffer, so it is emptied first; the count
    // of 2 is then one id for SU and one for OD.
    ResetGrammarHelpIds();
    DescribeNodeTermsInWords(formula, sizeof buffer, buffer, 0, true, nullptr);
    EXPECT_EQ(plain(buffer), "SU |\tOD");
    ASSERT_EQ(GrammarHelpIdCount(), 2);
    EXPECT_EQ(GrammarHelpIdAt(0), static_cast<int>(FindTermByName(FunctionList, "SU")->number) + 201);

    // No function at all: "< any >".
    WILD_PROP* categoryOnly = read_formula(",NP");
    buffer[0] = 0;
    DescribeNodeTermsInWords(categoryOnly, sizeof buffer, buffer, 0, false, nullptr);
    EXPECT_EQ(plain(buffer), "< any >");

    // From a corpus label.
    TreePtr tree = corpus("PU,CL\n SU,N(com,sing) {dog}\n");
    buffer[0] = 0;
    // Here the terms come from the label, so the formula is null. The part argument is 1 for the
    // category, where 0 above asked for the function.
    DescribeNodeTermsInWords(nullptr, sizeof buffer, buffer, 1, false, tree->firstChild->label);
    EXPECT_EQ(plain(buffer), "N");
    buffer[0] = 0;
    // Mind the argument order: this describer takes the label first and the formula second, while
    // the one for terms takes the formula first and the label last.
    DescribeNodeFeaturesInWords(tree->firstChild->label, nullptr, sizeof buffer, buffer, 0, true);
    EXPECT_EQ(plain(buffer), "com; sing");
    ABSTREE::DeleteTree(formula);
    ABSTREE::DeleteTree(categoryOnly);
}

TEST_F(NodeDescriptionsTest, FeaturesOfAFormulaAndTheNoneWord)
{
    WILD_PROP* formula = read_formula(",N(sing,~com)");
    char buffer[200] = "";
    DescribeNodeFeaturesInWords(nullptr, formula, sizeof buffer, buffer, 0, true);
    EXPECT_EQ(plain(buffer), "sing != ~com");
    // A missing feature list reads "< none >", whereas a missing function reads "< any >".
    WILD_PROP* bare = read_formula(",N");
    buffer[0] = 0;
    DescribeNodeFeaturesInWords(nullptr, bare, sizeof buffer, buffer, 0, true);
    EXPECT_EQ(plain(buffer), "< none >");
    ABSTREE::DeleteTree(formula);
    ABSTREE::DeleteTree(bare);
}

TEST_F(NodeDescriptionsTest, AFormulaInWordsThroughTheQueryEngine)
{
    WILD_PROP* formula = read_formula("(SU,NP or ~OD)");
    char buffer[300] = "";
    DescribeWildPropInWords(formula, sizeof buffer, buffer);
    // The query engine spells negation out as "not function =" on a new line, where the builder
    // would put its "~" glyph.
    EXPECT_EQ(plain(buffer), "(SU,\tNP or\nnot function = OD)");
    EXPECT_GE(GrammarHelpIdCount(), 2);
    ABSTREE::DeleteTree(formula);
}

} // namespace
