// Node lines through the label cache: whatever a line's shape, ParseTreeLine
// leaves on a fresh node exactly what the whole parse leaves, the first time a
// label is met and every time after; the cache forgets a grammar that is gone.
#include "tree_test_support.h"

#include "corpus/feature_slots.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_cell.h"
#include "corpus/tree_label_cache.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Everything a parse leaves on a node, term names included.
std::string parse_result(const TreeNode* node)
{
    std::string out = "label";
    if (node->label)
        for (int i = 0; i < NodeLabelCapacity(node->label); ++i)
            out += " " + std::to_string(node->label[i]);
    out += " | extra";
    for (const TermCell* cell = node->extraFeatures; cell; cell = cell->next)
        out += std::string(" ") + cell->value->identifier + "/" + std::to_string(cell->flag);
    out += " | disc " + std::to_string(node->Discontinuity());
    out += " | ignored " + std::to_string(node->ignored);
    out += " | check " + std::to_string(node->grammarCheck);
    out += " | word ";
    if (node->word)
        out += node->word->text ? std::string("{") + node->word->text + "}" : "(empty)";
    return out;
}

enum class Parse { Cached, Whole };

std::string parse(const std::string& line, Parse how)
{
    ResetTreeReader();
    TreePtr node(TreeNode::NewCleared());
    const int result =
        how == Parse::Cached ? node->ParseTreeLine(line.c_str()) : node->ParseTreeLineFully(line.c_str());
    std::string out = std::to_string(result) + " " + parse_result(node.get());
    // The word joins the reader's chain of words either way.
    out += ReaderLastWord == node->word ? " chained" : " unchained";
    ResetTreeReader();
    return out;
}

// The line through the cache when it is empty, again when it holds the
// label, and through the whole parse: all three alike.
void expect_same_parse(const std::string& line)
{
    SCOPED_TRACE(line);
    const std::string whole = parse(line, Parse::Whole);
    ClearLabelCache();
    EXPECT_EQ(parse(line, Parse::Cached), whole);
    EXPECT_EQ(parse(line, Parse::Cached), whole);
}

class TreeLineCache : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        ClearLabelCache();
    }
};

TEST_F(TreeLineCache, EveryShapeOfLineGivesWhatTheWholeParseGives)
{
    const char* lines[] = {
        // The plain shape and its variants.
        "NPHD,N(com,sing) {dog}",
        "NPHD,N(com,sing){dog}",
        "NPHD,N {dog}",
        "NPHD,N{dog}",
        "PU,CL(main) ",
        "PU,CL(main)",
        "SU,NP",
        "NPHD,N(com,sing) {New York}",
        "NPHD,N(com,sing) {  padded  }",
        "NPHD,N(com,sing) {}",
        "NPHD,N(com,sing) {dog",
        "NPHD,N(com,sing) {a}b} [codes]",
        "NPHD,N(com,sing) {a#b}",
        "FUNC,CAT",
        "FUNC,CAT(sing)",
        "NPHD,N(sing,com,sing)",
        "SU,NP(sing,wh)",
        "XX,YY(zz) {unknown names}",
        "NPHD,NOSUCH(com)",
        // Pseudo-features: ignored, partly ignored, discontinuous.
        "NPHD,N(com,ignore) {dog}",
        "NPHD,N(partign) {dog}",
        "CJ,NP(disc2)",
        "CJ,NP(disc)",
        "CJ,NP(disc3,ignore) {x}",
        "CJ,NP(lexical,multiword)",
        // Shapes the cache leaves to the whole parse.
        ",NP {dog}",
        "NP {dog}",
        "NPHD,N (com) {dog}",
        "NPHD,N(com, sing) {dog}",
        "NPHD,N(\xACsing) {dog}",
        "NPHD,N() {dog}",
        "NPHD,N(com {dog}",
        "NPHD,N #{dog}",
        "NPHD,N # comment",
        "NPHD,N [x] {dog}",
        "NPHD.X,N {dog}",
        "NPHD,N\t{dog}",
        "NPHD,N {dog}\r",
        "   ",
        "",
    };
    for (const char* line : lines)
        expect_same_parse(line);
}

TEST_F(TreeLineCache, ANodeThatIsNotBareTakesTheWholeParse)
{
    // A node that already carries a label is changed by the parse, not
    // given a fresh one: the cached label must not stand in for that.
    auto relabelled = [](Parse how) {
        TreePtr node(TreeNode::NewCleared());
        node->ParseTreeLineFully("SU,NP(sing,ignore)");
        if (how == Parse::Cached)
            node->ParseTreeLine("NPHD,N(com) {dog}");
        else
            node->ParseTreeLineFully("NPHD,N(com) {dog}");
        ResetTreeReader();
        return parse_result(node.get());
    };
    parse("NPHD,N(com) {dog}", Parse::Cached); // the label into the cache
    EXPECT_EQ(relabelled(Parse::Cached), relabelled(Parse::Whole));
}

TEST_F(TreeLineCache, AGrammarReadAgainIsNotAnsweredFromTheOldOne)
{
    TreePtr before(TreeNode::NewCleared());
    before->ParseTreeLine("NPHD,N(com,sing) {dog}");
    ResetTreeReader();
    FreeGrammarData();
    ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
    TreePtr after(TreeNode::NewCleared());
    after->ParseTreeLine("NPHD,N(com) {dog}");
    ResetTreeReader();
    // The label's terms are the new grammar's.
    EXPECT_EQ(after->FunctionTerm(), FindTermByName(FunctionList, "NPHD"));
    EXPECT_EQ(after->CategoryTerm(), FindTermByName(CategoryList, "N"));
    expect_same_parse("NPHD,N(com,sing) {dog}");
}

// Every node line of the sample's trees, as the reader hands it over (after
// its indentation, without its line end).
TEST_F(TreeLineCache, EveryNodeLineOfTheSampleGivesWhatTheWholeParseGives)
{
#ifndef VORLAN_SAMPLE_TREES
    GTEST_SKIP() << "the sample's trees are not built";
#else
    int lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORLAN_SAMPLE_TREES)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '[')
                continue;
            const std::string text = line.substr(start);
            const std::string whole = parse(text, Parse::Whole);
            ASSERT_EQ(parse(text, Parse::Cached), whole) << entry.path() << ": " << text;
            ++lines;
        }
    }
    EXPECT_GT(lines, 1000);
#endif
}

} // namespace
