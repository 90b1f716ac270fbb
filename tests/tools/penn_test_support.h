// penn_test_support.h: converting Penn-style text in tests: the sample's
// mapping table and grammar, and each tree converted, built and written by
// the corpus library's writer.
#pragma once

#include "corpus/grammar_test_support.h"
#include "corpus/tree_test_support.h"
#include "support/error_double.h"
#include "tools/penn_convert/convert.h"
#include "tools/penn_convert/convert_files.h"
#include "tools/penn_convert/penn_map.h"
#include "tools/penn_convert/tree_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const std::string kPennMapPath = VORLAN_SOURCE_DIR "/sample/kavdata/pennmap.dat";

// The sample's mapping table, read once.
inline const penn::MapTable& SampleTable()
{
    static const penn::MapTable table = [] {
        penn::MapTable t;
        std::string text;
        penn::ReadWholeFile(kPennMapPath, text);
        t.Read(text);
        return t;
    }();
    return table;
}

// A table from its text.
inline penn::MapTable TableOf(const std::string& text)
{
    penn::MapTable table;
    table.Read(text);
    return table;
}

// The converted trees of a text, in our tree text as the library writes it.
// Messages are collected as "LINE: text".
struct Converted {
    std::string text;
    std::vector<std::string> messages;
    std::map<std::string, std::uint64_t> unlinked;
    penn::ConvertStats stats;
};

inline Converted ConvertPenn(const penn::MapTable& table, const std::string& penn)
{
    Converted result;
    penn::FileConverter converter(
        table, [&](penn::MessageKind, const std::string&, int line, const std::string& message) {
            result.messages.push_back(std::to_string(line) + ": " + message);
        });
    OutputText out;
    converter.ConvertText(penn, "test", out.get());
    result.text = out.text();
    result.unlinked = converter.Unlinked();
    result.stats = converter.Stats();
    return result;
}

// Loads the sample grammar with the error box recorded, for a fixture's life.
class SampleGrammarTest : public ::testing::Test {
protected:
    ErrorServiceDouble errors_;
    LoadedGrammar grammar_{kSampleGrammarFolder};
};

// A small Penn-style tree and the tree text the sample's table must give it.
struct SampleTableCase {
    const char* name;
    const char* penn;
    const char* expected;
};

// The tree text without the blanks the writer leaves at line ends.
inline std::string WithoutLineEndBlanks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        out += c;
    }
    return out;
}

// Converts each case with the sample's table: the text expected, no message,
// every function the table chose linked with its category, no error box.
class SampleTableCases : public SampleGrammarTest {
protected:
    template <std::size_t N>
    void Check(const SampleTableCase (&cases)[N])
    {
        for (const SampleTableCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Converted converted = ConvertPenn(SampleTable(), c.penn);
            EXPECT_EQ(WithoutLineEndBlanks(converted.text), c.expected);
            EXPECT_TRUE(converted.messages.empty()) << converted.messages.front();
            EXPECT_TRUE(converted.unlinked.empty()) << converted.unlinked.begin()->first;
        }
        EXPECT_TRUE(errors_.boxes().empty());
    }
};

// What a Penn-style file should give, worked out from its brackets alone:
// per tree that keeps anything, the number of nodes (constituents and
// preterminals, less empty elements, the constituents left empty by their
// removal, and an outer bracket that stands for its only constituent) and
// its words in order (as the table writes them).
struct ExpectedTree {
    std::size_t nodes = 0;
    std::vector<std::string> words;
};

inline std::vector<ExpectedTree> ExpectedTrees(const std::string& text, const penn::MapTable& table)
{
    std::vector<ExpectedTree> expected;
    penn::WordEncoder encoder(table);
    penn::Reader reader(text);
    penn::Tree tree;
    while (reader.Next(tree)) {
        const std::size_t n = tree.nodes.size();
        std::vector<bool> empty(n, false);
        for (std::size_t i = n; i-- > 0;) {
            const penn::Node& node = tree.nodes[i];
            if (node.preterminal) {
                empty[i] = node.label.category == "-NONE-";
                continue;
            }
            bool all = true;
            for (int child : node.children)
                all = all && empty[static_cast<std::size_t>(child)];
            empty[i] = all;
        }
        if (empty[0])
            continue;
        ExpectedTree one;
        for (std::size_t i = 0; i < n; ++i) {
            if (empty[i])
                continue;
            ++one.nodes;
            if (tree.nodes[i].preterminal)
                one.words.push_back(encoder.Encode(tree.nodes[i].word));
        }
        const penn::Node& top = tree.nodes[0];
        if (!top.preterminal && (top.label.category.empty() || top.label.category == "ROOT")) {
            std::vector<int> kept;
            for (int child : top.children)
                if (!empty[static_cast<std::size_t>(child)])
                    kept.push_back(child);
            if (kept.size() == 1 && !tree.nodes[static_cast<std::size_t>(kept[0])].preterminal)
                --one.nodes;
        }
        expected.push_back(std::move(one));
    }
    return expected;
}

// Converts a file, reads our text back with the corpus library's reader and
// compares each tree with what its brackets say; faults go to `problems`.
struct RoundTripTotals {
    std::size_t trees = 0;
    std::size_t nodes = 0;
    std::size_t words = 0;
    std::uint64_t messages = 0;
    std::map<std::string, std::uint64_t> unlinked;
};

inline void CheckFileRoundTrip(const std::string& path, const penn::MapTable& table, RoundTripTotals& totals,
                               std::vector<std::string>& problems)
{
    std::string text;
    if (!penn::ReadWholeFile(path, text)) {
        problems.push_back(path + ": cannot be read");
        return;
    }
    const std::vector<ExpectedTree> expected = ExpectedTrees(text, table);
    const Converted converted = ConvertPenn(table, text);
    totals.messages += converted.messages.size();
    for (const std::string& message : converted.messages)
        problems.push_back(path + ":" + message);
    for (const auto& [pair, count] : converted.unlinked)
        totals.unlinked[pair] += count;

    const std::vector<TreePtr> trees = ReadTreesText(converted.text);
    if (trees.size() != expected.size()) {
        problems.push_back(path + ": " + std::to_string(trees.size()) + " trees read back, " +
                           std::to_string(expected.size()) + " expected");
        return;
    }
    for (std::size_t t = 0; t < trees.size(); ++t) {
        std::size_t nodes = 0;
        std::vector<std::string> words;
        std::vector<const TreeNode*> stack{trees[t].get()};
        while (!stack.empty()) {
            const TreeNode* node = stack.back();
            stack.pop_back();
            ++nodes;
            if (node->word)
                words.emplace_back(WordOutputText(node->word));
            std::vector<const TreeNode*> children;
            for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
                children.push_back(child);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        if (nodes != expected[t].nodes)
            problems.push_back(path + ": tree " + std::to_string(t + 1) + " has " + std::to_string(nodes) +
                               " nodes, " + std::to_string(expected[t].nodes) + " expected");
        if (words != expected[t].words)
            problems.push_back(path + ": tree " + std::to_string(t + 1) +
                               " has other words than its brackets");
        totals.nodes += nodes;
        totals.words += words.size();
    }
    totals.trees += trees.size();
}
