// The benchmark corpus's per-text files: every sentence of every text loads
// through its offset and equals the tree read in order, and the set of all
// sentences and the text information agree with the offset files.
#include "treebank_corpus_support.h"

#include "corpus/cix_file.h"
#include "corpus/hitset_encoding.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_records.h"
#include "corpus/word_record.h"
#include "platform/file_system.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A fingerprint of a tree: labels, words, text lists and links, node by node.
void fingerprint(TreeNode* node, std::string& out)
{
    char label[600] = "";
    node->LabelText(label, sizeof label, 0xFFFF, sizeof label, ~0u);
    out += label;
    if (node->word && node->word->text)
        out += std::string("{") + node->word->text + "}";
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
                FinishLoadedTree(expected, true);
                std::string a, b;
                fingerprint(expected, a);
                if (loaded)
                    fingerprint(loaded, b);
                EXPECT_EQ(a, b) << "text " << t << " sentence " << n;
                ++sentences;
            }
            TreeNode::DeleteTree(expected);
            TreeNode::DeleteTree(loaded);
            if (end)
                break;
        }
        std::fclose(in_order);
    }
    CloseCorpusFiles(state);
    BlankLineMode = false;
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
    for (int t = 0; t < TotalTexts; ++t) {
        std::uint32_t n = 0;
        DeleteHitSet(MakeTextUnitSet(&table, t, n));
        units += n;
    }
    EXPECT_EQ(units, sentences);
    FreeTextInfoTable(&table);
    EXPECT_TRUE(errors_.boxes().empty());
}

} // namespace
