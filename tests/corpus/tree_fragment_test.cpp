// Fragment nodes: fragment lines read and written (formula, word, codes and
// numbers), the logic text, fragments made from tree nodes, and fragment
// comparisons.
#include "tree_test_support.h"

#include "corpus/label_text.h"
#include "query/formula_text.h"
#include "query/node_logic.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

namespace {

// Fragment lines are parsed into nodes whose specification holds a formula, code bytes and a
// number, and these are compared with expected values. Several tests write the node as text and
// read that back, so that reader and writer are held to the same notation. logic_text turns the
// stored formula into text for these comparisons. The second fixture, further down, covers the
// normal form of formulas and the leaf mode derived from the structure byte.
class TreeFragments : public SampleGrammarTrees {
protected:
    // Reads node->spec without a check, so the node must already have a specification, for
    // instance from ParseFragmentLine.
    static std::string logic_text(const TreeNode* node)
    {
        char text[512] = "";
        FormatNodeLogic(node->spec->logic, text, sizeof text, 500, FormulaStoredMode);
        return text;
    }
};

TEST_F(TreeFragments, FragmentLineWithWordCodesAndNumber)
{
    TreePtr root(TreeNode::NewCleared());
    // The parts stand in a fixed order: formula, word in braces after a colon, codes in brackets,
    // then the number after a plus sign.
    ASSERT_EQ(root->ParseFragmentLine("NP :{dog} [#]+2", true), 1);
    ASSERT_NE(root->spec, nullptr);
    EXPECT_EQ(root->spec->optionByte, OptionInheritCJ);
    EXPECT_EQ(root->spec->number, 2);
    ASSERT_NE(root->word, nullptr);
    EXPECT_STREQ(root->word->text, "dog");
    // A lone NP is taken as the category, and the stored text shows the empty function part as a
    // leading comma.
    EXPECT_EQ(logic_text(root.get()), ",NP");
    TreePtr bare(TreeNode::NewCleared());
    ASSERT_EQ(bare->ParseFragmentLine("NP [#]+2", true), 1);
    EXPECT_EQ(bare->spec->optionByte, OptionInheritCJ);
    EXPECT_EQ(bare->spec->number, 2);
    EXPECT_EQ(bare->word, nullptr);
    EXPECT_EQ(logic_text(bare.get()), ",NP");
}

TEST_F(TreeFragments, HashBeforeTheCodesMarksInheritIfConjoin)
{
    TreePtr node(TreeNode::NewCleared());
    // A leading "#" has the same effect as the code in brackets and is not part of the formula, so
    // the logic text comes out without it.
    node->ParseFragmentLine("#SU,NP", true);
    EXPECT_EQ(node->spec->optionByte, OptionInheritCJ);
    EXPECT_EQ(logic_text(node.get()), "SU,NP");
    TreePtr word(TreeNode::NewCleared());
    word->ParseFragmentLine("NP :{#}", true); // a "#" word stays a word
    EXPECT_EQ(word->spec->optionByte, 0);
    EXPECT_STREQ(word->word->text, "#");
}

TEST_F(TreeFragments, CodesAfterAFormulaThatEndsInAnEmptyPartOrABracket)
{
    // The formula reader looks past a formula for a feature bracket; a "#"
    // code standing there must not be read as a comment.
    struct Case {
        const char* line;
        const char* logic;
    };
    // A name without a comma can fall on either side: SU is stored as a function, "SU,", while NP
    // in the tests above became a category, ",NP". The other lines end the formula in a comma, a
    // name, a brace or a parenthesis, each followed by the codes with or without a blank.
    for (const Case c :
         {Case{"SU, [#]+2", "SU,"}, Case{",  [#]+2", ","}, Case{"=SU, [#]+2", "=SU,"},
          Case{"SU,NP[#]+2", "SU,NP"}, Case{"SU[#]+2", "SU,"}, Case{"SU,{NP,AJP} [#]+2", "SU,{NP,AJP}"},
          Case{"(SU, or OD,) [#]+2", "(SU, or OD,)"}}) {
        TreePtr node(TreeNode::NewCleared());
        ASSERT_EQ(node->ParseFragmentLine(c.line, true), 1) << c.line;
        EXPECT_EQ(node->spec->optionByte, OptionInheritCJ) << c.line;
        EXPECT_EQ(node->spec->number, 2) << c.line;
        EXPECT_EQ(logic_text(node.get()), c.logic) << c.line;
    }
    // A node that names only a function is written with an empty category
    // part and reads back with its codes.
    TreePtr written = ReadTreeText("SU, [#,L+]\n", TreeModeFragment);
    const std::string text = WriteTreeString(written.get());
    TreePtr again = ReadTreeText(text, TreeModeFragment);
    EXPECT_EQ(again->spec->optionByte, OptionInheritCJ) << text;
    EXPECT_EQ(again->spec->structureByte, StructLeaf) << text;
    // Comparing the second output with the first checks the round trip without fixing the exact
    // spelling the writer chooses.
    EXPECT_EQ(WriteTreeString(again.get()), text);
}

TEST_F(TreeFragments, FragmentLeafIsWrittenWithItsWordCodesAndNumber)
{
    TreePtr node(TreeNode::NewCleared());
    node->ParseFragmentLine("NP :{dog} [L+]", true);
    // The line read above has no number, so the "+3" in the output can only come from this field
    // of the node.
    node->number = 3;
    EXPECT_EQ(WriteTreeString(node.get()), ",NP :{dog} [L+]+3\n");
}

TEST_F(TreeFragments, FragmentTreesReadWriteAndReadBack)
{
    // The children cover a plain category, alternatives with a word, codes without a word, and a
    // negated category with a number. The writer may space these differently, so its output is
    // compared with a second output and not with this text.
    const std::string text = "SU,NP \n"
                             " ,ART :{the} [W+,fw+]\n"
                             " (,N | ,PRON) :{dog*} [L+,lw+]\n"
                             " ,AJP [P,N-]\n"
                             " ~,PUNC [#,I-]+4\n";
    TreePtr root = ReadTreeText(text, TreeModeFragment);
    ExpectConsistent(root.get());
    ASSERT_EQ(root->childCount, 4);
    const std::string written = WriteTreeString(root.get());
    TreePtr again = ReadTreeText(written, TreeModeFragment);
    EXPECT_EQ(WriteTreeString(again.get()), written);
    // The loop ends with the shorter chain; a missing child would already have shown in the
    // comparison of the two texts above.
    for (TreeNode *a = root->firstChild, *b = again->firstChild; a && b;
         a = a->nextSibling, b = b->nextSibling) {
        EXPECT_TRUE(a->SameLabelOrProposition(b)) << logic_text(a);
        EXPECT_EQ(a->spec->linkByte, b->spec->linkByte);
        EXPECT_EQ(a->spec->structureByte, b->spec->structureByte);
        EXPECT_EQ(a->spec->wordByte, b->spec->wordByte);
        EXPECT_EQ(a->spec->optionByte, b->spec->optionByte);
    }
    EXPECT_EQ(root->LastChild()->spec->number, 4);
}

TEST_F(TreeFragments, LogicTextMarksOnlyInheritIfConjoin)
{
    TreePtr node(TreeNode::NewCleared());
    node->ParseFragmentLine("SU,NP", true);
    node->spec->optionByte = OptionIgnored;
    EXPECT_STREQ(NodeSpecLogicText(node->spec, 511), "SU,NP");
    // Of the two bits only the inherit bit has a sign in the text, so the ignored bit is lost on
    // the way through text, as the read back below shows.
    node->spec->optionByte = OptionIgnored | OptionInheritCJ;
    const std::string text = NodeSpecLogicText(node->spec, 511);
    EXPECT_EQ(text, "#SU,NP");
    // Read back as a fragment line, the text gives the same inherit bit and nothing else.
    TreePtr again(TreeNode::NewCleared());
    again->ParseFragmentLine(text.c_str(), true);
    EXPECT_EQ(again->spec->optionByte, OptionInheritCJ);
    TreePtr negated(TreeNode::NewCleared());
    negated->ParseFragmentLine("~NP", true);
    // The negation sign goes in front of the whole label, before the empty function part.
    EXPECT_STREQ(NodeSpecLogicText(negated->spec, 511), "~,NP");
}

TEST_F(TreeFragments, LabelCopiedAcrossNodeKindsThroughText)
{
    TreePtr corpus = ReadTreeText("SU,NP(wh) {who}\n");
    TreePtr fragment(TreeNode::NewCleared());
    // The label travels as text because the two kinds of node store it differently: true makes the
    // target a fragment node with a specification, false makes it a tree node without one.
    fragment->CopyLabelByText(corpus.get(), true);
    ASSERT_NE(fragment->spec, nullptr);
    EXPECT_EQ(logic_text(fragment.get()), "SU,NP(wh)");
    TreePtr back(TreeNode::NewCleared());
    back->CopyLabelByText(fragment.get(), false);
    EXPECT_EQ(back->spec, nullptr);
    // Read without a word, since only the labels are compared.
    TreePtr plain = ReadTreeText("SU,NP(wh)\n");
    EXPECT_TRUE(back->SameLabelOrProposition(plain.get()));
}

TEST_F(TreeFragments, WordOnlyLeafGetsADefaultSpecification)
{
    TreePtr node(TreeNode::NewCleared());
    // The whole string is taken as the word and the blanks around it are dropped. With no formula
    // or codes given, the structure and link bytes checked below come from defaults.
    node->InitFromString("  dog  ", nullptr, NodeFromWordOnly);
    ASSERT_NE(node->spec, nullptr);
    EXPECT_EQ(node->spec->structureByte, StructLeaf);
    EXPECT_EQ(node->spec->linkByte, DefaultLinkByte);
    ASSERT_NE(node->word, nullptr);
    EXPECT_STREQ(node->word->text, "dog");
    EXPECT_TRUE(TreeNode::HasWordSpec(node.get()));
}

TEST_F(TreeFragments, FragmentsMadeFromATree)
{
    TreePtr tree = ReadTreeText("PU,CL\n SU,NP\n  NPHD,N(com,sing) {dog}\n VB,VP {barked}\n");
    WordRecord* last = nullptr;
    tree->LinkLeafWords(last);
    TreePtr fragment(TreeNode::NewCleared());
    fragment->InitFragmentFromNode(tree.get(), nullptr, 0x200 | 0x400, 0);
    ExpectConsistent(fragment.get());
    ASSERT_EQ(fragment->childCount, 2);
    // Unset slots become "!" class cells: the slot must stay empty.
    EXPECT_EQ(logic_text(fragment.get()).substr(0, 20), "PU,CL(!clauselevel,!");
    TreeNode* np = fragment->firstChild;
    // SU is below the root, the first of two children, and has a child of its own, so each of the
    // four bits follows from its place in the tree.
    EXPECT_EQ(np->spec->structureByte, StructNotRoot | StructFirst | StructNotLast | StructNotLeaf);
    TreeNode* leaf = np->firstChild;
    // The leaf's two set features stay as they are, and the one slot left unset is added as a
    // negated class name.
    EXPECT_EQ(logic_text(leaf), "NPHD,N(com,sing,!coordination)");
    // "dog" is the first of the two words in the chain, with "barked" after it.
    EXPECT_EQ(leaf->spec->wordByte, WordFirst | WordNotLast);
    EXPECT_STREQ(leaf->word->text, "dog");
    // Without 0x8000, a leaf keeps its label whatever the options leave out;
    // inner nodes leave out what the options say.
    TreePtr bare(TreeNode::NewCleared());
    bare->InitFragmentFromNode(tree.get(), nullptr, 32 | 128 | 0x100, 0);
    // With these options the root loses its function and its feature cells, while the leaf below
    // it still has its full label.
    EXPECT_EQ(logic_text(bare.get()), ",CL");
    EXPECT_EQ(logic_text(bare->firstChild->firstChild), "NPHD,N(com,sing,!coordination)");
    // The leaf still gets a word record but no text in it, unlike under the options of the first
    // call.
    EXPECT_EQ(bare->firstChild->firstChild->word->text, nullptr);
}

TEST_F(TreeFragments, ScoreOfABareLogic)
{
    TreePtr node(TreeNode::NewCleared());
    node->ParseFragmentLine("", true);
    ExpandSetsToAlternatives(node->spec->logic, 2, false); // an empty leaf: one open alternative
    // Both nodes get the same structure byte, so the two scores differ through their logic alone:
    // 180 for the open alternative and 200 for a named category.
    node->spec->structureByte = StructRoot;
    EXPECT_EQ(ScoreNodeSpec(node->spec), 180);
    TreePtr named(TreeNode::NewCleared());
    named->ParseFragmentLine("NP", true);
    named->spec->structureByte = StructRoot;
    EXPECT_EQ(ScoreNodeSpec(named->spec), 200);
}

} // namespace

namespace {

class NodeLogicForms : public SampleGrammarTrees {};

TEST_F(NodeLogicForms, NormalisedLogicIsRecognisedAsNormal)
{
    // The lines cover a lone category, features, alternatives, negation, a set of functions, and a
    // feature list that applies to a whole group.
    for (const char* line : {"NP", "SU,NP(wh)", "(NP | VP)", "~NP", "{SU OD},NP", "(,N | ,PRON)(sing)"}) {
        SCOPED_TRACE(line);
        TreePtr node(TreeNode::NewCleared());
        node->ParseFragmentLine(line, true);
        // The flags are updated after the sets have been rewritten, so that they describe the
        // final form. The copy read back from text goes through the same two steps, or the
        // comparison would set different states side by side.
        NormaliseNodeLogicSets(node->spec);
        UpdateNodeLogicFlags(node->spec);
        ASSERT_NE(node->spec->logic, nullptr);
        EXPECT_EQ(IsNodeLogicNormal(node->spec), 1);
        // The text of the normal form reads back to the same normal form.
        char text[1024] = "";
        FormatNodeLogic(node->spec->logic, text, sizeof text, 1000, FormulaStoredMode);
        TreePtr again(TreeNode::NewCleared());
        again->ParseFragmentLine(text, true);
        NormaliseNodeLogicSets(again->spec);
        UpdateNodeLogicFlags(again->spec);
        EXPECT_TRUE(node->SameLabelOrProposition(again.get())) << text;
    }
}

TEST_F(NodeLogicForms, AnAndOfNegatedAlternativesBecomesANegatedOr)
{
    TreePtr node(TreeNode::NewCleared());
    // "Not NP and not VP" means the same as "not (NP or VP)", and the second form is the normal
    // one. The count of 2 makes sure that both alternatives were read before the rewrite.
    node->ParseFragmentLine("(~NP & ~VP)", true);
    ASSERT_NE(node->spec->logic, nullptr);
    ASSERT_EQ(node->spec->logic->childCount, 2);
    NormaliseNodeLogic(node->spec);
    const WILD_PROP* logic = node->spec->logic;
    // The negation has moved to the top node, so the children must be plain alternatives: a flag
    // left on one of them would negate it twice or still join it by "and".
    EXPECT_NE(logic->flags & PropNegated, 0u);
    for (const ABSTREE* child = logic->firstChild; child; child = child->nextSibling) {
        EXPECT_EQ(static_cast<const WILD_PROP*>(child)->flags & PropNegated, 0u);
        EXPECT_EQ(static_cast<const WILD_PROP*>(child)->flags & PropAnd, 0u);
    }
}

TEST_F(NodeLogicForms, LeafModeOfTheStructureByte)
{
    NodeSpec spec;
    // Only the bits 4 and 8 decide: 4 alone gives 1, 8 alone gives 0, and neither or both, 0 or
    // 12, gives 2. The last pair adds an unrelated bit to 4 and must still give 1.
    for (auto [structure, mode] :
         std::vector<std::pair<int, int>>{{0, 2}, {4, 1}, {8, 0}, {12, 2}, {4 | 1, 1}}) {
        spec.structureByte = static_cast<std::uint8_t>(structure);
        EXPECT_EQ(NodeLeafMode(&spec), mode) << structure;
    }
}

} // namespace
