// The text-fragment syntax of the Text Fragment box: elements, gaps, word
// sets, node tags and wildcards into a fragment tree.
#include "corpus/tree_test_support.h"

#include "query/node_logic.h"
#include "query/wild_prop.h"
#include "querywin/text_fragment_parser.h"

#include <string>
#include <vector>

namespace {

// The glyphs of the syntax as the box hands them over.
const std::string Gap = "\xAA";
const std::string Joiner = "\xAB";
const std::string TagOpen = "\xBC";
const std::string TagClose = "\xBE";
const std::string Any = "\xBF";
const std::string SetOpen = "\xFB";
const std::string SetClose = "\xFD";

// A node tag as the box shows it: every character display coded.
std::string tag(const std::string& text)
{
    // Setting the top bit moves a plain character out of the ASCII range: 'N' (0x4E) becomes 0xCE
    // and a blank (0x20) becomes 0xA0, so a coded tag holds no plain blank. The text passed must
    // not contain '>', since 0x3E would come out as 0xBE, the byte of TagClose.
    std::string coded = TagOpen;
    for (char c : text)
        coded += static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    return coded + TagClose;
}

std::string logic_text(const TreeNode* node)
{
    // The buffer starts empty, so a node without a spec or without logic gives "" and a search in
    // it fails the test instead of crashing it.
    char buffer[200] = "";
    if (node->spec && node->spec->logic)
        FormatNodeLogic(node->spec->logic, buffer, sizeof buffer, 190, 32 | 64 | 128);
    return buffer;
}

std::vector<TreeNode*> elements(TreeNode* root)
{
    std::vector<TreeNode*> nodes;
    // A fragment of one element has no root above it: the node returned is itself the element, so
    // it stands in for the missing child list.
    if (!root->firstChild)
        return {root};
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling)
        nodes.push_back(child);
    return nodes;
}

// Null means either no word record or a record without text. A test that must tell the two apart
// checks node->word first.
const char* word_of(const TreeNode* node) { return node->word ? node->word->text : nullptr; }

class TextFragmentParser : public SampleGrammarTrees {};

// Blanks inside a tag or a word set belong to the element. TagOpen, "N P" and TagClose take 5
// bytes, so the ending blank is at offset 5; the set with "new york" takes 10. A set left open
// runs to the end of the text, and a leading blank ends an empty element at offset 0.
TEST_F(TextFragmentParser, ScanEndsAnElementAtATopLevelBlankOnly)
{
    struct Case {
        std::string text;
        int end; // offset of the blank that ends the first element, -1 none
    };
    const std::vector<Case> cases = {
        {"dog cat", 3},
        {"dog", -1},
        {TagOpen + "N P" + TagClose + " x", 5},
        {SetOpen + "new york" + SetClose + " x", 10},
        {SetOpen + "new york", -1},
        {"a" + Joiner + TagOpen + "A B" + TagClose, -1},
        {" x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The scanner takes a writable char pointer, so it gets a copy and not the const case
        // text.
        std::string text = c.text;
        char* end = ScanTextFragmentElement(text.data());
        EXPECT_EQ(end ? end - text.data() : -1, c.end);
    }
}

TEST_F(TextFragmentParser, OneWordIsTheWholeFragment)
{
    TreePtr root(ParseTextFragmentQuery("dog"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->firstChild, nullptr);
    ASSERT_NE(root->word, nullptr);
    EXPECT_STREQ(root->word->text, "dog");
    // The word record and its node must point at each other; the leaf link is how code holding
    // only a word finds the node.
    EXPECT_EQ(root->word->leaf, root.get());
    EXPECT_EQ(root->word->next, nullptr);
    EXPECT_EQ(root->word->previous, nullptr);
    ASSERT_NE(root->spec, nullptr);
    EXPECT_EQ(root->spec->linkByte, 213);
    EXPECT_EQ(root->spec->structureByte, StructLeaf);
    EXPECT_EQ(root->spec->wordByte, 0);
}

TEST_F(TextFragmentParser, ElementsBecomeChildrenInWordOrderWithChainedWords)
{
    struct Case {
        std::string text;
        std::vector<std::string> words; // "-" a word record without text
        std::vector<int> wordBytes;
    };
    // A gap makes no child. It is noted in the wordByte of the element before it, so "the", gap,
    // "dog" gives {1, 0}; a gap at the start has no element before it and leaves no mark. The
    // wildcard does make a child, with a word record whose text is null.
    const std::vector<Case> cases = {
        {"the dog", {"the", "dog"}, {0, 0}},
        {"the " + Gap + " dog", {"the", "dog"}, {1, 0}},
        {Gap + " the dog " + Gap, {"the", "dog"}, {0, 1}},
        {"a " + SetOpen + "new york" + SetClose + " b", {"a", "new york", "b"}, {0, 0, 0}},
        {"a " + Any + " b", {"a", "-", "b"}, {0, 0, 0}},
        {"a b  c", {"a", "b"}, {0, 0}}, // two blanks end the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TreePtr root(ParseTextFragmentQuery(c.text.c_str()));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->spec->structureByte, StructRoot);
        std::vector<TreeNode*> nodes = elements(root.get());
        ASSERT_EQ(nodes.size(), c.words.size());
        EXPECT_EQ(root->childCount, static_cast<int>(nodes.size()));
        // Starting from null also checks that the first word has no predecessor. Each later step
        // checks the link in both directions.
        WordRecord* previous = nullptr;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(nodes[i]->parent, root.get());
            EXPECT_EQ(nodes[i]->spec->linkByte, 213);
            EXPECT_EQ(nodes[i]->spec->structureByte, StructLeaf);
            EXPECT_EQ(nodes[i]->spec->wordByte, c.wordBytes[i]);
            ASSERT_NE(nodes[i]->word, nullptr);
            EXPECT_EQ(nodes[i]->word->leaf, nodes[i]);
            if (c.words[i] == "-")
                EXPECT_EQ(word_of(nodes[i]), nullptr);
            else
                EXPECT_STREQ(word_of(nodes[i]), c.words[i].c_str());
            EXPECT_EQ(nodes[i]->word->previous, previous);
            if (previous) {
                EXPECT_EQ(previous->next, nodes[i]->word);
            }
            previous = nodes[i]->word;
        }
        // The loop leaves the last word here, and its null next closes the chain. Each case has at
        // least one word, so the pointer is set.
        EXPECT_EQ(previous->next, nullptr);
    }
}

TEST_F(TextFragmentParser, NodeTagsMakeTheElementsNode)
{
    // The joiner puts a word and a tag into one element, so the text gives two nodes, not three:
    // the first has both text and logic, the second logic alone.
    TreePtr root(ParseTextFragmentQuery(("dog" + Joiner + tag("NP") + " " + tag("VP")).c_str()));
    ASSERT_TRUE(root);
    std::vector<TreeNode*> nodes = elements(root.get());
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NE(logic_text(nodes[0]).find("NP"), std::string::npos) << logic_text(nodes[0]);
    EXPECT_STREQ(word_of(nodes[0]), "dog"); // the joiner is not part of the word
    EXPECT_NE(logic_text(nodes[1]).find("VP"), std::string::npos) << logic_text(nodes[1]);
    EXPECT_EQ(word_of(nodes[1]), nullptr);
    EXPECT_EQ(nodes[1]->spec->linkByte, 213);

    // A tag of its own, parented by hand.
    TreePtr parent(TreeNode::NewCleared());
    std::string text = tag("NP") + " rest";
    // The call links the new node itself, which the checks confirm from both ends: the node's
    // parent, and the parent's count and first child.
    TreeNode* node = ParseNodeTagElement(text.data(), parent.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent, parent.get());
    EXPECT_EQ(parent->childCount, 1);
    EXPECT_EQ(parent->firstChild, node);
    EXPECT_NE(logic_text(node).find("NP"), std::string::npos);
}

TEST_F(TextFragmentParser, TextsWithoutElementsGiveNothing)
{
    // The last text does hold a word, but its leading blank ends the first element at once, so
    // parsing stops before "dog" is reached.
    for (const std::string& text : {std::string(), Gap, Gap + " " + Gap, std::string(" dog")}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseTextFragmentQuery(text.c_str()), nullptr);
    }
    EXPECT_EQ(ParseTextFragmentQuery(nullptr), nullptr);
}

} // namespace
