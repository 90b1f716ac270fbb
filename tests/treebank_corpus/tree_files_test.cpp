// The benchmark corpus's per-text files: every sentence of every text loads
// through its offset and equals the tree read in order, and the set of all
// sentences and the text information agree with the offset files.
#include "treebank_corpus_support.h"

#include "corpus/cix_file.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset_encoding.h"
#include "corpus/node_label.h"
#include "corpus/term_cell.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_records.h"
#include "corpus/word_record.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A fingerprint of a tree: labels, words, text lists and links, node by node.
void fingerprint(TreeNode* node, std::string& out)
{
    // A node prints as one line: its label, the word in braces when it has text, the ignored
    // state, the child count and, for a linked node, the position and length of its link. The
    // children follow in order, so two trees compare as two strings.
    char label[600] = "";
    node->LabelText(label, sizeof label, 0xFFFF, sizeof label, ~0u);
    out += label;
    if (node->word && node->word->text)
        out += std::string("{") + node->word->text + "}";
    // The child count fixes the shape. Without it, a node with two children and a chain of three
    // nodes would print the same labels in the same order.
    out += "|" + std::to_string(node->ignored) + "|" + std::to_string(node->childCount);
    if (node->link)
        out += "L" + std::to_string(node->link->position) + "/" + std::to_string(node->link->length);
    out += "\n";
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        fingerprint(child, out);
}

using TreebankTreeFiles = TreebankCorpusTest;

TEST_F(TreebankTreeFiles, EverySentenceLoadsThroughItsOffsetAndEqualsTheTreeReadInOrder)
{
    long sentences = 0;
    CorpusFileState state;
    BlankLineMode = true;
    for (int t = 0; t < TotalTexts; ++t) {
        std::FILE* in_order = FileOpen(TextFilePath(CorpusFileFolder, t, "COR").c_str(), "rb");
        ASSERT_NE(in_order, nullptr) << t;
        // The loop has no upper bound: sentence numbers start at 1 and run until the reader in
        // order returns an empty tree. For a text of three sentences, n = 4 reads the empty tree,
        // and the loader must return null for that number as well.
        for (int n = 1;; ++n) {
            TreeNode* expected = TreeNode::NewCleared();
            ReadTree(expected, in_order, 0);
            WordRecord* first = nullptr;
            TreeNode* loaded = LoadTreeAtPosition(
                first, MakeSentencePosition(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(n)),
                nullptr, 0, state);
            const bool end = IsEmptyTree(expected);
            if (end) {
                EXPECT_EQ(loaded, nullptr) << "text " << t << " sentence " << n;
            } else {
                // ReadTree leaves the tree as read, while the loaded one is compared just as the
                // loader returned it, so the finishing step is done here by hand before the two
                // are compared.
                FinishLoadedTree(expected, true);
                std::string a, b;
                fingerprint(expected, a);
                // A sentence the loader missed leaves b empty. Since a holds at least one line,
                // this shows as a mismatch with its text and sentence number, not as a null
                // dereference.
                if (loaded)
                    fingerprint(loaded, b);
                EXPECT_EQ(a, b) << "text " << t << " sentence " << n;
                ++sentences;
            }
            // Both trees go before the end check, so the empty tree that ends a text is freed too.
            TreeNode::DeleteTree(expected);
            TreeNode::DeleteTree(loaded);
            if (end)
                break;
        }
        std::fclose(in_order);
    }
    CloseCorpusFiles(state);
    BlankLineMode = false;
    // The lower bound keeps the test from passing on a corpus with few or no sentences, where the
    // loops above would compare next to nothing.
    EXPECT_GT(sentences, 30000);

    std::uint32_t count = 0, total = 0;
    HitSetChunk* all = LoadHitSetFile((std::string(VariablesFolder) + "\\corpus.SSI").c_str(), count, total);
    EXPECT_EQ(static_cast<long>(count), sentences);
    DeleteHitSet(all);

    std::FILE* file = FileOpen((std::string(VariablesFolder) + "\\TEXTINFO.TIO").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TextInfoTable table{};
    ReadTextInfoFile(&table, file);
    std::fclose(file);
    long units = 0;
    // The sets themselves are dropped at once; the number of units each text reports through n is
    // what counts. The sum over the texts must give the sentences counted above.
    for (int t = 0; t < TotalTexts; ++t) {
        std::uint32_t n = 0;
        DeleteHitSet(MakeTextUnitSet(&table, t, n));
        units += n;
    }
    EXPECT_EQ(units, sentences);
    FreeTextInfoTable(&table);
    EXPECT_TRUE(errors_.boxes().empty());
}

// What a parse leaves on a fresh node: the label block, the extra features,
// the link, the ignored state, the grammar check and the word.
std::string parse_result(const std::string& line, bool whole)
{
    // The reader is reset before and after the parse, so state left by one line cannot colour the
    // result of the next, whichever of the two parses runs first.
    ResetTreeReader();
    TreeNode* node = TreeNode::NewCleared();
    const int result = whole ? node->ParseTreeLineFully(line.c_str()) : node->ParseTreeLine(line.c_str());
    std::string out = std::to_string(result);
    // The label is printed up to its capacity, so the two parses must agree on the whole block.
    if (node->label)
        for (int i = 0; i < NodeLabelCapacity(node->label); ++i)
            out += " " + std::to_string(node->label[i]);
    for (const TermCell* cell = node->extraFeatures; cell; cell = cell->next)
        out += std::string(" +") + cell->value->identifier + "/" + std::to_string(cell->flag);
    out += " " + std::to_string(node->Discontinuity()) + " " + std::to_string(node->ignored) + " " +
           std::to_string(node->grammarCheck);
    if (node->word && node->word->text)
        out += std::string(" {") + node->word->text + "}";
    TreeNode::DeleteTree(node);
    ResetTreeReader();
    return out;
}

// Node lines go through the label cache: every node line of every tree file
// gives what the whole parse gives.
TEST_F(TreebankTreeFiles, EveryNodeLineParsesThroughTheLabelCacheAsInWhole)
{
    long lines = 0;
    for (int t = 0; t < TotalTexts; ++t) {
        std::FILE* file = FileOpen(TextFilePath(CorpusFileFolder, t, "COR").c_str(), "rb");
        ASSERT_NE(file, nullptr) << t;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, file)) {
            std::string line = buffer;
            // The file is opened in binary mode, so a carriage return before the newline is still
            // in the buffer and has to be stripped here.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            // Blank lines and lines opening with a bracket, such as a sentence header, are no node
            // lines. From the others the indentation is cut, so the parsers get the text from the
            // label on.
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '[')
                continue;
            line.erase(0, start);
            const std::string whole = parse_result(line, true);
            ASSERT_EQ(parse_result(line, false), whole) << "text " << t << ": " << line;
            ++lines;
        }
        std::fclose(file);
    }
    EXPECT_GT(lines, 500000);
}

} // namespace
