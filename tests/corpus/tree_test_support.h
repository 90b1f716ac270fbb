// tree_test_support.h: reading and writing tree text in memory, owning trees,
// checking their structure and comparing them, for the syntax-tree tests.
#pragma once

#include "core/pool.h"
#include "corpus/grammar_files.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_writer.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline const std::string kSampleGrammarFolder = VORLAN_SOURCE_DIR "/sample/kavdata";

struct TreeDeleter {
    void operator()(TreeNode* root) const { TreeNode::DeleteTree(root); }
};
using TreePtr = std::unique_ptr<TreeNode, TreeDeleter>;

// A FILE over a copy of the text (read only).
class TextFile {
public:
    explicit TextFile(const std::string& text)
    {
        file_ = std::tmpfile();
        if (file_) {
            std::fwrite(text.data(), 1, text.size(), file_);
            std::rewind(file_);
        }
    }
    ~TextFile()
    {
        if (file_)
            std::fclose(file_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

// Collects what a writer writes into a FILE.
class OutputText {
public:
    OutputText() { file_ = open_memstream(&data_, &size_); }
    ~OutputText()
    {
        if (file_)
            std::fclose(file_);
        std::free(data_);
    }
    OutputText(const OutputText&) = delete;
    OutputText& operator=(const OutputText&) = delete;
    std::FILE* get() const { return file_; }
    std::string text()
    {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_ = nullptr;
};

// One tree read from text.
inline TreePtr ReadTreeText(const std::string& text, int mode = 0)
{
    TextFile file(text);
    TreePtr root(TreeNode::NewCleared());
    ReadTree(root.get(), file.get(), mode);
    return root;
}

// Every tree of a text, in blank-line mode.
inline std::vector<TreePtr> ReadTreesText(const std::string& text, int mode = 0)
{
    TextFile file(text);
    const bool old = BlankLineMode;
    BlankLineMode = true;
    std::vector<TreePtr> trees;
    for (int guard = 0; guard < 100000; ++guard) {
        TreePtr root(TreeNode::NewCleared());
        ReadTree(root.get(), file.get(), mode);
        if (IsEmptyTree(root.get()) && std::feof(file.get()))
            break;
        trees.push_back(std::move(root));
    }
    BlankLineMode = old;
    return trees;
}

inline std::string WriteTreeString(TreeNode* root, int mode = WriteTreeText)
{
    OutputText out;
    WriteTree(root, out.get(), 0, mode);
    return out.text();
}

// Parent links, sibling chains and child counts agree throughout.
inline void ExpectConsistent(const TreeNode* node, const TreeNode* parent = nullptr)
{
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent, parent);
    int n = 0;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        ++n;
        ASSERT_LT(n, 100000) << "the child chain loops";
        ExpectConsistent(child, node);
    }
    EXPECT_EQ(node->childCount, n);
    if (node->word) {
        EXPECT_EQ(node->word->leaf, node);
    }
}

// A readable outline of a tree: one line per node, labels and words.
inline std::string TreeOutline(TreeNode* node, int depth = 0)
{
    std::ostringstream out;
    out << std::string(static_cast<std::size_t>(depth), ' ');
    if (const char* f = node->FunctionName(false))
        out << f;
    out << ',';
    if (const char* c = node->CategoryName())
        out << c;
    char features[512] = "";
    node->AppendFeatureText(features, sizeof features, 0xFFFF & ~0x100u, sizeof features, ~0u);
    out << features;
    if (node->word && node->word->text)
        out << " {" << WordOutputText(node->word) << "}";
    if (node->ignored)
        out << " ign=" << node->ignored;
    if (node->link)
        out << " link=" << node->link->discontinuity << ":" << node->link->position << "/"
            << node->link->length;
    if (node->textBefore)
        out << " before=[" << TextListString(node->textBefore) << "]";
    if (node->textAfter)
        out << " after=[" << TextListString(node->textAfter) << "]";
    out << "\n";
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        out << TreeOutline(child, depth + 1);
    return out.str();
}

// Two trees hold the same labels, features, words, text lists, ignored states
// and link numbers, node for node.
inline bool SameTree(TreeNode* a, TreeNode* b, std::string* why = nullptr)
{
    std::string left = TreeOutline(a);
    std::string right = TreeOutline(b);
    if (left == right)
        return true;
    if (why)
        *why = "first:\n" + left + "second:\n" + right;
    return false;
}

// The sample grammar, loaded once per test, with the cached word-class ids.
class SampleGrammarTrees : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        BlankLineMode = false;
    }
    void TearDown() override
    {
        FreeGrammarData();
        CacheWordClassIds();
        BlankLineMode = false;
    }
};
