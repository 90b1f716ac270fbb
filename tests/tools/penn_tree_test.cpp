// The Penn-style bracket reader: labels split into their parts, trees of the
// usual layouts, and malformed input reported with its line while reading
// goes on with the next tree.
#include "tools/penn_convert/penn_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using penn::Reader;
using penn::Tree;

// The trees hold views into `text`, which must outlive them.
std::vector<Tree> read_all(const std::string& text, std::vector<penn::ReadFault>* faults = nullptr)
{
    Reader reader(text);
    std::vector<Tree> trees;
    // One Tree serves all calls to Next, so each result is copied into the list before the next
    // call fills the object again.
    Tree tree;
    while (reader.Next(tree))
        trees.push_back(tree);
    // The faults are fetched after the loop has run to the end, so a tree left open at the end of
    // the text is among them.
    if (faults)
        *faults = reader.Faults();
    return trees;
}

// The tree in brackets again, labels as written: a check of the structure.
std::string bracketed(const Tree& tree, int node = 0)
{
    // Works by recursion, one call per level, so it suits the small trees here but not the deep
    // one of the nesting test.
    const penn::Node& n = tree.nodes[static_cast<std::size_t>(node)];
    std::string text = "(" + std::string(n.text);
    // A word that has no label prints without a blank: a bare c becomes "(c)", while label B with
    // word b becomes "(B b)".
    if (n.preterminal)
        text += (n.text.empty() ? "" : " ") + std::string(n.word);
    for (int child : n.children)
        text += " " + bracketed(tree, child);
    return text + ")";
}

TEST(PennLabel, SplitsCategoryFunctionTagsAndIndexes)
{
    struct Row {
        const char* text;
        const char* category;
        std::vector<std::string> ftags;
        int index;
        int gap;
    };
    // In "NP-SBJ-1=4" the part after "=" is the gap index 4, the number after the last dash is the
    // index 1, and SBJ is left as the only function tag. An absent index reads as 0. The dash at
    // the end of "S-" must not produce an empty tag, and a number of eleven digits stays a
    // function tag instead of overflowing an int.
    const Row rows[] = {
        {"NP", "NP", {}, 0, 0},
        {"NP-SBJ", "NP", {"SBJ"}, 0, 0},
        {"NP-SBJ-2", "NP", {"SBJ"}, 2, 0},
        {"PP-LOC-CLR", "PP", {"LOC", "CLR"}, 0, 0},
        {"NP=3", "NP", {}, 0, 3},
        {"NP-SBJ-1=4", "NP", {"SBJ"}, 1, 4},
        {"-NONE-", "-NONE-", {}, 0, 0},
        {"-LRB-", "-LRB-", {}, 0, 0},
        {"PRP$", "PRP$", {}, 0, 0},
        {"-FRM", "-FRM", {}, 0, 0}, // no category before the dash: a name as it stands
        {"S-", "S", {}, 0, 0},
        {"NP-12345678901", "NP", {"12345678901"}, 0, 0}, // too long for an index
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const penn::Label label = penn::SplitLabel(row.text);
        EXPECT_EQ(label.category, row.category);
        std::vector<std::string> ftags(label.ftags.begin(), label.ftags.end());
        EXPECT_EQ(ftags, row.ftags);
        EXPECT_EQ(label.index, row.index);
        EXPECT_EQ(label.gapIndex, row.gap);
    }
}

TEST(PennReader, ReadsTheUsualLayouts)
{
    const std::string text = "(ROOT\n  (S\n    (NP (PRP I))\n    (VP (VBD slept))))\n\n"
                             "( (S (NP-SBJ (-NONE- *PRO*)) (VP (VB go))) )\n"
                             "(S (INTJ (UH Oh)) (. .))";
    std::vector<penn::ReadFault> faults;
    const std::vector<Tree> trees = read_all(text, &faults);
    // An assertion that ends the test here, because the lines below index the three trees.
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(bracketed(trees[0]), "(ROOT (S (NP (PRP I)) (VP (VBD slept))))");
    // The outer bracket without a label stays a node of its own with an empty text, which is why a
    // blank follows the first bracket.
    EXPECT_EQ(bracketed(trees[1]), "( (S (NP-SBJ (-NONE- *PRO*)) (VP (VB go))))");
    EXPECT_EQ(bracketed(trees[2]), "(S (INTJ (UH Oh)) (. .))");
    EXPECT_EQ(trees[0].line, 1);
    EXPECT_EQ(trees[1].line, 6);
    EXPECT_EQ(trees[2].line, 7);
    // Ordinals count from 1. Nodes are stored in the order their brackets open, so in the first
    // tree ROOT is 0, S is 1, NP is 2 and PRP is 3.
    EXPECT_EQ(trees[2].ordinal, 3u);
    // The line of each bracket, for messages.
    EXPECT_EQ(trees[0].nodes[3].line, 3); // (PRP I)
}

TEST(PennReader, MalformedInputIsReportedWithItsLineAndReadingGoesOn)
{
    struct Row {
        const char* name;
        const char* text;
        std::vector<std::string> trees;
        std::vector<int> faultLines;
    };
    const Row rows[] = {
        {"a closing bracket too many", "(A (B b)))\n(C c)", {"(A (B b))", "(C c)"}, {1}},
        {"a tree not closed before the next tree", "(A (B b)\n(C c)", {"(C c)"}, {1}},
        {"a tree not closed at the end", "(A (B b))\n\n(C (D d)\n  (E e)", {"(A (B b))"}, {3}},
        {"text outside a tree", "stray (A a)", {"(A a)"}, {1}},
        {"a word beside children", "(A\n (B b)\n c)", {"(A (B b) (c))"}, {3}},
        {"two words in one preterminal", "(NN Xpd TTD)", {"(NN (Xpd) (TTD))"}, {1}},
        {"a bracket after a word", "(NN x (B b))", {"(NN (x) (B b))"}, {1}},
        {"an empty bracket", "(A () (B b))", {"(A () (B b))"}, {1}},
        {"nothing at all", "", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<penn::ReadFault> faults;
        // The string must be a named local: row.text passed straight to read_all would make a
        // temporary that dies with the call, and the views in the trees would dangle before
        // bracketed() reads them.
        const std::string text = row.text;
        const std::vector<Tree> trees = read_all(text, &faults);
        std::vector<std::string> got;
        for (const Tree& tree : trees)
            got.push_back(bracketed(tree));
        EXPECT_EQ(got, row.trees);
        std::vector<int> lines;
        for (const penn::ReadFault& fault : faults) {
            lines.push_back(fault.line);
            EXPECT_FALSE(fault.message.empty());
        }
        EXPECT_EQ(lines, row.faultLines);
    }
}

TEST(PennReader, DeepNestingIsReadWithoutRecursion)
{
    // 100000 nested A brackets around one preterminal make 100001 nodes. Only the node count is
    // compared, since printing the tree would itself recurse to that depth.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "(A ";
    text += "(B b)";
    for (int i = 0; i < 100000; ++i)
        text += ")";
    const std::vector<Tree> trees = read_all(text);
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0].nodes.size(), 100001u);
}

} // namespace
