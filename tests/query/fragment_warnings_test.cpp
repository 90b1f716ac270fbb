// What a fragment's text asks that is left out or has no effect is told
// through the error box, naming the text, and the node is still read as the
// reader reads it.
#include "corpus/tree_test_support.h"

#include "query/formula_text.h"
#include "query/fragment_warnings.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "support/error_double.h"

#include <string>
#include <vector>

namespace {

class FragmentWarnings : public SampleGrammarTrees {
protected:
    static std::string logic_text(const TreeNode* node)
    {
        char text[512] = "";
        FormatNodeLogic(node->spec->logic, text, sizeof text, 500, FormulaStoredMode);
        return text;
    }
    ErrorServiceDouble errors_;
};

TEST_F(FragmentWarnings, NamesAndCodesTheReaderDropsAreToldWithTheirText)
{
    struct Case {
        const char* line;
        const char* logic;                  // as the reader reads it, warnings or not
        std::vector<std::string> mentioned; // in the one message, or no message when empty
    };
    const Case cases[] = {
        {"{saw}", ",", {"\"saw\"", ":{word}"}},             // a word without its colon
        {":{saw}", ",", {}},                                // the word as it is written
        {",VP(zz)", ",VP", {"\"zz\""}},                     // an unknown feature
        {"(NP nosuch VP)", "(,NP or ,VP)", {"\"nosuch\""}}, // an unknown alternative
        {"SU,{NP nope AJP}", "SU,{NP,AJP}", {"\"nope\""}},
        {"NP [N+,P]", ",NP", {}},
        {"NP [N+, P]", ",NP", {"\" P\"", "no blanks"}}, // a blank ends the codes read
        {"NP [Q,N+]", ",NP", {"\"Q,N+\""}},
        {"NP [N+,]", ",NP", {}}, // a trailing comma drops nothing
        {"NP []", ",NP", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        errors_.clear();
        TreePtr node(TreeNode::NewCleared());
        ASSERT_EQ(node->ParseFragmentLine(c.line, true), 1);
        ASSERT_NE(node->spec, nullptr);
        if (node->spec->logic) { // the query still runs on what was read
            EXPECT_EQ(logic_text(node.get()), c.logic);
        }
        const std::vector<std::string> texts = errors_.texts();
        if (c.mentioned.empty()) {
            EXPECT_TRUE(texts.empty()) << texts.front();
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        for (const std::string& part : c.mentioned)
            EXPECT_NE(texts[0].find(part), std::string::npos) << texts[0];
        EXPECT_LT(texts[0].size(), 200u);
    }
    // The codes still set what they set before the unknown one.
    TreePtr node(TreeNode::NewCleared());
    node->ParseFragmentLine("NP [N+,Q,L+]", true);
    EXPECT_EQ(node->spec->linkByte & LinkNextMask, LinkNextAfter);
    EXPECT_EQ(node->spec->structureByte, 0);
}

TEST_F(FragmentWarnings, CodesWithNothingToActOnAreToldForTheUsersFragment)
{
    struct Case {
        const char* text;
        std::vector<std::string> messages; // parts of each message, in order
    };
    const Case cases[] = {
        {"CL\n NP [N?]\n NP\n", {}},                        // on the earlier sibling: it links the two
        {"CL\n NP\n NP [N?]\n", {"\"N?\" of \",NP\""}},     // on the later one: nothing after it
        {"CL\n NP\n VP [NP]\n", {"\"NP\" of \",VP\""}},     //
        {"CL [P]\n NP [P]\n", {"\"P\" of \",CL\""}},        // the root has no parent
        {"NP [P,N-]\n", {"\"N-\" of \",NP\"", "\"P\" of"}}, // a one-node fragment
        {"NP [L+]\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TreePtr fragment = ReadTreeText(c.text, TreeModeFragment);
        errors_.clear();
        EXPECT_EQ(ReportIneffectiveNodeCodes(fragment.get()), static_cast<int>(c.messages.size()));
        const std::vector<std::string> texts = errors_.texts();
        ASSERT_EQ(texts.size(), c.messages.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_NE(texts[i].find(c.messages[i]), std::string::npos) << texts[i];
            EXPECT_NE(texts[i].find("no effect"), std::string::npos) << texts[i];
            EXPECT_LT(texts[i].size(), 200u);
        }
    }
}

TEST_F(FragmentWarnings, ManyDroppedNamesAreToldInOneCutMessage)
{
    std::string line = "(NP";
    for (int i = 0; i < 60; ++i)
        line += " unknownname" + std::to_string(i);
    line += ")";
    TreePtr node(TreeNode::NewCleared());
    node->ParseFragmentLine(line.c_str(), true);
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_NE(errors_.texts()[0].find("\"unknownname0\", \"unknownname1\""), std::string::npos)
        << errors_.texts()[0];
    EXPECT_EQ(logic_text(node.get()), ",NP");
    // A bracket whose first name is unknown is a feature part: one long item,
    // told, cut, all the same.
    errors_.clear();
    TreePtr features(TreeNode::NewCleared());
    features->ParseFragmentLine(line.substr(3).insert(0, "(").c_str(), true);
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_NE(errors_.texts()[0].find("\"unknownname0\""), std::string::npos) << errors_.texts()[0];
}

} // namespace
