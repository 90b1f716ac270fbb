// The text form of node formulas: what the reader makes of a text, what the
// writer writes, and that writing and reading again is stable.
#include "node_formula_support.h"

#include "core/feature_set.h"
#include "core/pseudo_features.h"
#include "core/random.h"
#include "core/token_reader.h"

#include <string>
#include <vector>

using namespace node_formula;

namespace {

// Exercises reading and writing of formulas on small texts, mostly in tables whose rows each hold
// a text and its expected outcome. Read turns a text into a tree whose lists, flags and children
// are then inspected, while Write or FormatText turns a tree back into text. Stability is tested
// by writing, reading that result and writing once more, since the first writing may differ from
// the input. A few tests touch state outside the tree: the pushed-back token and the text buffer
// that GetLabel fills.
class FormulaTextTest : public TenCategoryGrammar {};

TEST_F(FormulaTextTest, LeafFormulasFillTheirLists)
{
    struct Case {
        const char* text;
        // Compared as vectors, so the order of the names counts as well as their presence.
        std::vector<std::string> functions, categories, features;
        bool negated;
        bool exact;
    };
    // In "=SU,NP(sing)" the "=" sets the exact flag, SU before the comma is a function, NP after
    // it a category, and sing in the bracket a feature.
    const Case cases[] = {
        {"~NP", {}, {"NP"}, {}, true, false},
        {"SU", {"SU"}, {}, {}, false, false},
        {"SU,NP", {"SU"}, {"NP"}, {}, false, false},
        {",NP", {}, {"NP"}, {}, false, false},
        {"=SU,NP(sing)", {"SU"}, {"NP"}, {"sing"}, false, true},
        {"{SU OD},{NP N}", {"SU", "OD"}, {"NP", "N"}, {}, false, false},
        {",N(~sing,!nountype)", {}, {"N"}, {"~sing", "!nountype"}, false, false},
        {",N(~!number)", {}, {"N"}, {"~!number"}, false, false},
        {",N(+number)", {}, {"N"}, {}, false, false}, // "+" names a class without listing it
        {"(sing)", {}, {}, {"sing"}, false, false},   // a feature first: a feature part
        // A name both function and category goes to the functions alone,
        // and to the categories when both lists are used.
        {"CL", {"CL"}, {}, {}, false, false},
        {"{SU CL},NP", {"SU", "CL"}, {"NP"}, {}, false, false},
        {"{CL NP}", {}, {"NP", "CL"}, {}, false, false}, // settled names come after
        // A category before the comma is dropped.
        {"NP,VP", {}, {"VP"}, {}, false, false},
        // Negated names: the rest of the grammar list, kept negated and sorted.
        {",{~VP ~NP}", {}, {"~NP", "~VP"}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        // A leaf keeps its names in its own lists and has no children. A row that breaks this ends
        // the whole test, so later rows are not run.
        ASSERT_EQ(node->firstChild, nullptr);
        EXPECT_EQ(Names(node->functions), c.functions);
        EXPECT_EQ(Names(node->categories), c.categories);
        EXPECT_EQ(Names(node->features), c.features);
        EXPECT_EQ((node->flags & PropNegated) != 0, c.negated);
        EXPECT_EQ((node->formFlags & WildFormExact) != 0, c.exact);
    }
}

// The and-bit sits on the alternative after the connective: in "(NP and VP or AJP)" only VP, the
// middle child, carries PropAnd. Names with no word between them join as "or" does.
TEST_F(FormulaTextTest, ConnectivesJoinAlternatives)
{
    struct Case {
        const char* text;
        std::vector<std::uint32_t> and_bits;
    };
    const Case cases[] = {
        {"(NP and VP or AJP)", {0, PropAnd, 0}},
        {"(NP & VP)", {0, PropAnd}},
        {"(NP and VP)", {0, PropAnd}},
        {"(NP AND VP)", {0, PropAnd}},
        {"(NP VP)", {0, 0}},
        {"(NP or VP)", {0, 0}},
        {"(NP ~VP)", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        // Must stop the test on a mismatch, because the loop below indexes and_bits by childCount
        // and could run past its end.
        ASSERT_EQ(node->childCount, static_cast<int>(c.and_bits.size()));
        for (int i = 0; i < node->childCount; ++i)
            EXPECT_EQ(Child(node.get(), i)->flags & PropAnd, c.and_bits[i]) << "child " << i;
    }
    // "and" glued to the next name is no connective but a name, which is unknown.
    FormulaReadReport report;
    Tree glued = Read("(NP andVP)", &report);
    EXPECT_EQ(glued->childCount, 1);
    EXPECT_EQ(report.dropped, 1);
    EXPECT_EQ(report.names, "andVP");
}

TEST_F(FormulaTextTest, UnknownNamesLeaveNoChildAndAreReported)
{
    FormulaReadReport report;
    Tree node = Read("(NP nosuch VP)", &report);
    EXPECT_EQ(node->childCount, 2);
    EXPECT_EQ(report.dropped, 1);
    EXPECT_EQ(report.names, "nosuch");
    FormulaReadReport features;
    // An unknown feature costs only itself: the leaf survives with sing, and the lost name is
    // reported just as a lost alternative is.
    Tree leaf = Read(",N(sing,nothing)", &features);
    EXPECT_EQ(Names(leaf->features), std::vector<std::string>{"sing"});
    EXPECT_EQ(features.names, "nothing");
}

TEST_F(FormulaTextTest, TheHundredAndFirstAlternativeIsNotRead)
{
    // Builds 101 valid names, alternating VP and NP, so a count of 100 comes from the reader's
    // limit and not from an unknown name.
    std::string text = "(";
    for (int i = 0; i < 101; ++i)
        text += i % 2 ? "NP " : "VP ";
    text += ")";
    Tree node = Read(text.c_str());
    EXPECT_EQ(node->childCount, 100);
}

// The written form is not always the input: the comma is written even when no category follows, so
// "SU" gives "SU,", and names in braces are separated by commas instead of spaces.
TEST_F(FormulaTextTest, FormulasWriteBackByteForByte)
{
    struct Case {
        const char* text;
        // Mode bits select the parts to write. FormulaFunctions alone reduces "SU,NP" to "SU,",
        // and the FormulaNo... bits, or-ed onto the label mode, take the negation sign or the
        // outer brackets away.
        int mode;
        const char* written;
    };
    const Case cases[] = {
        {"=SU,NP(sing)", FormulaLabelMode, "=SU,NP(sing)"},
        {",NP", FormulaLabelMode, ",NP"},
        {"SU", FormulaLabelMode, "SU,"},
        {"SU,NP()", FormulaLabelMode, "SU,NP"}, // an empty feature bracket is never written
        {"~NP", FormulaLabelMode, "~,NP"},
        {"~NP", FormulaLabelMode | FormulaNoNegation, ",NP"},
        {"(NP and ~VP or AJP)", FormulaLabelMode, "(,NP and ~,VP or ,AJP)"},
        {"(NP)", FormulaLabelMode, "(,NP)"},
        {"(NP)", FormulaLabelMode | FormulaNoBrackets, ",NP"},
        {"{SU OD},NP", FormulaLabelMode, "{SU,OD},NP"},
        {"SU,NP", FormulaFunctions, "SU,"},
        {"SU,NP", FormulaCategories, ",NP"},
        {",N(~sing,!nountype)", FormulaLabelMode, ",N(~sing,!nountype)"},
        {",NP(ignore)", FormulaLabelMode, ",NP(ignore)"},
        {",NP(~lexical)", FormulaLabelMode, ",NP(~lexical)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        EXPECT_EQ(Write(node.get(), c.mode), c.written);
    }
}

// Looks at the raw buffer, where the negation sign is the single byte 172. The table above expects
// "~" from Write for the same formula and mode.
TEST_F(FormulaTextTest, NotSignIsByte172)
{
    Tree node = Read("~NP");
    // Has to start as an empty string, because FormatText appends to whatever text the buffer
    // already holds.
    std::vector<char> buffer(64, 0);
    node->FormatText(buffer.data(), buffer.size(), FormulaLabelMode, 300);
    EXPECT_EQ(std::string(buffer.data()), std::string(1, static_cast<char>(172)) + ",NP");
    // GetLabel writes into the shared text buffer under the label mode.
    EXPECT_STREQ(node->GetLabel(), buffer.data());
}

TEST_F(FormulaTextTest, LabelOfManyAlternativesStopsAtItsWidth)
{
    std::string text = "(";
    // Ninety stays below the reader's limit of 100, so only the label's width can shorten the
    // text. Unshortened it would take 628 characters.
    for (int i = 0; i < 90; ++i)
        text += "NP ";
    text += ")";
    Tree node = Read(text.c_str());
    const std::string label = node->GetLabel();
    // Once past 298 characters no further alternative (nor its "or") is written.
    EXPECT_GT(label.size(), 298u);
    // Each further alternative adds " or ,NP", 7 characters. The label has 298 after 43
    // alternatives and 305 after 44, so with the closing bracket it ends at 306 at the latest.
    EXPECT_LT(label.size(), 298u + 10u);
    EXPECT_EQ(label.back(), ')');
    EXPECT_EQ(label.substr(label.size() - 4), ",NP)");

    // A bracket opened past the width holds "..." and is still closed.
    Tree nested = Read("(NP (VP AJP))");
    std::vector<char> buffer(2048, 0);
    std::string prefix(298, 'x');
    // Fills the buffer up to the point where writing stops, so the nested bracket is opened with
    // no room left for its alternatives.
    std::snprintf(buffer.data(), buffer.size(), "%s", prefix.c_str());
    Child(nested.get(), 1)->FormatText(buffer.data(), buffer.size(), FormulaLabelMode, 300);
    EXPECT_EQ(std::string(buffer.data()).substr(298), "(...)");
}

TEST_F(FormulaTextTest, ConstantsWriteAndReadBack)
{
    for (const char* text :
         {"True", "False", "(NP False)", "(False)", "(~True and NP)", "(NP =,)", "(=,(!number))"}) {
        SCOPED_TRACE(text);
        Tree node = Read(text);
        const std::string written = Write(node.get());
        Tree again = Read(written.c_str());
        // Compares the two writings with each other and not with the input, which may be spelled
        // differently: NP is written as ",NP".
        EXPECT_EQ(Write(again.get()), written);
    }
    Tree f = Read("False");
    EXPECT_EQ(f->type, PropFalse);
}

TEST_F(FormulaTextTest, CombinationClassAndItsNegationAdmitNothing)
{
    // The items of a feature bracket all hold: a combination class both
    // present and absent leaves no combination, and the leaf admits no node.
    // It reads as False, which writes and reads back as itself.
    struct Case {
        const char* text;
        const char* written;
    };
    // A missing closing bracket changes nothing. Negation of the leaf stays outside the constant,
    // giving "~False", and in a list only the contradictory alternative becomes False while its
    // neighbour is kept.
    for (const Case c : {Case{"(lexical,~lexical", "False"}, Case{"(lexical,~lexical)", "False"},
                         Case{"(~lexical,lexical)", "False"}, Case{",NP(sing,ignore,~ignore)", "False"},
                         Case{"~SU,NP(lexical,~lexical)", "~False"},
                         Case{"(SU,NP(lexical,~lexical) or OD,NP)", "(False or OD,NP)"}}) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        const std::string written = Write(node.get(), FormulaStoredMode, 900);
        EXPECT_EQ(written, c.written);
        Tree again = Read(written.c_str());
        EXPECT_EQ(Write(again.get(), FormulaStoredMode, 900), written);
        // Equal text alone could hide a difference between the trees, so their structure is
        // compared too.
        EXPECT_TRUE(PROPOSITION::Equals(node.get(), again.get()));
    }
    Tree node = Read("(lexical,~lexical)");
    EXPECT_EQ(node->type, PropFalse);
    EXPECT_EQ(node->combinationSet, nullptr);
    // Tries every allowed combination code, since a leaf that admits no node must refuse them all.
    for (std::uint32_t code : AllowedCombinationCodes) {
        Tree expanded = Expanded(node.get());
        EXPECT_FALSE(Matches(expanded.get(), Label("SU", "NP", {}, code))) << code;
    }
}

TEST_F(FormulaTextTest, BracketOpeningWithANegatedFeatureIsAFeaturePart)
{
    // "~" ends the look-ahead's first token: the name after it decides.
    struct Case {
        const char* text;
        const char* written;
    };
    // The same opening leads two ways: sing or lexical after "~" makes a feature part, while NP
    // makes a list of alternatives. In "(~ignore,sing)" the combination class is written after the
    // listed feature, whatever the input order.
    for (const Case c : {Case{"(~lexical)", ",(~lexical)"}, Case{"(~sing)", ",(~sing)"},
                         Case{"(~ignore,sing)", ",(sing,~ignore)"}, Case{"(~NP or VP)", "(~,NP or ,VP)"}}) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        EXPECT_EQ(Write(node.get(), FormulaStoredMode, 900), c.written);
    }
    Tree node = Read("(~lexical)");
    Tree expanded = Expanded(node.get());
    // The negated class has to survive expansion as a condition on the combination code: code 0 is
    // admitted and code 1 refused.
    EXPECT_TRUE(Matches(expanded.get(), Label("SU", "NP", {}, 0)));
    EXPECT_FALSE(Matches(expanded.get(), Label("SU", "NP", {}, 1)));
}

TEST_F(FormulaTextTest, ReaderLeavesTheDataFilesPushedBackTokenAlone)
{
    // Sets up a token waiting to be read again. The formula reader must leave both the text and
    // the flag as they are, or the next read of a data file would lose it.
    std::snprintf(TokenBuffer, TokenBufferSize, "pending");
    TokenPending = true;
    Tree node = Read("SU,NP");
    EXPECT_EQ(Names(node->categories), std::vector<std::string>{"NP"});
    EXPECT_TRUE(TokenPending);
    EXPECT_STREQ(TokenBuffer, "pending");
    // The flag is global and would otherwise carry over into later tests.
    TokenPending = false;
}

TEST_F(FormulaTextTest, ReaderStopsAtTheDelimiterItWasNotAskedToRead)
{
    int delimiter = -1;
    const char* text = "SU,NP(sing) {rest";
    const char* cursor = text;
    Tree node = NewNode();
    // Returns the delimiter that ended the formula and moves the cursor just past it, so the
    // caller can go on with the rest of the text from " {rest".
    delimiter = ReadWildProp(node.get(), &cursor, 1);
    EXPECT_EQ(delimiter, ')');
    EXPECT_EQ(Names(node->features), std::vector<std::string>{"sing"});
    EXPECT_EQ(std::string(cursor), " {rest");
}

} // namespace

namespace {

// Expects no particular tree from these texts. Each must only pass through reading, writing,
// expansion and simplification, with a bounded written length.
TEST_F(FormulaTextTest, MalformedTextsReadWithoutHarm)
{
    std::vector<std::string> texts = {
        "(",
        ")",
        "((((",
        "))))",
        "(NP",
        "NP)",
        "{",
        "}",
        "{NP",
        "(NP and",
        "(NP and )",
        "~",
        "~~~~",
        "=",
        "+",
        ",",
        ",,,,",
        "((NP)",
        "(sing",
        ",N(",
        ",N(~",
        ",N(!",
        "(and or &)",
        "& & &",
        "{~}",
        "SU,{",
        "SU,(",
        "(~(~(~NP",
        "()",
        "(())",
        "nosuch",
        "(nosuch nosuch2)",
        "=+{~!x y}",
        std::string(10000, '('),
        std::string(10000, ')'),
        std::string(10000, '~'),
        std::string(5000, 'N') + "P",
        "(" + std::string(9998, ' ') + ")",
    };
    std::string repeated;
    for (int i = 0; i < 2000; ++i)
        repeated += "NP ";
    texts.push_back("(" + repeated);
    // The fixed seed gives the same random texts on every run, so a failure can be repeated.
    RandomGenerator random(7);
    for (int i = 0; i < 300; ++i) {
        std::string bytes;
        const int n = 1 + static_cast<int>(random.next() % 200);
        // Gives bytes from 1 to 255. Zero is left out because the text is passed as a C string and
        // would end there.
        for (int j = 0; j < n; ++j)
            bytes += static_cast<char>(1 + random.next() % 255);
        texts.push_back(bytes);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        FormulaReadReport report;
        Tree node = Read(text.c_str(), &report);
        // Whatever came out writes and simplifies.
        const std::string written = Write(node.get(), FormulaStoredMode, 900);
        EXPECT_LE(written.size(), 2047u);
        Tree again = Read(written.c_str());
        ExpandSetsToAlternatives(again.get(), 2, true);
        // Simplify takes over the tree and may return another root, so the owner lets go first and
        // the returned pointer is the one to delete.
        PROPOSITION* simplified = PROPOSITION::Simplify(again.release());
        ABSTREE::DeleteTree(simplified);
    }
}

} // namespace
