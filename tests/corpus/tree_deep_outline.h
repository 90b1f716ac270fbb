// tree_deep_outline.h: every field of a loaded tree in text, for tests that
// compare trees loaded two ways: the tree writer's text, then per node (in
// preorder) the label block, extra features, grammar check, counts, numbers,
// ignored state, link record, word record (its chain as node numbers) and
// text lists; and the comparison of a whole corpus's trees loaded through the
// compact tree files with the trees read from text.
#pragma once

#include "corpus/cix_file.h"
#include "corpus/compact_tree_file.h"
#include "corpus/corpus_description.h"
#include "corpus/node_label.h"
#include "corpus/settings_paths.h"
#include "corpus/term_cell.h"
#include "corpus/text_lists.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/tree_records.h"
#include "corpus/tree_writer.h"
#include "corpus/word_record.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

inline std::string TreeWriterText(TreeNode* root)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    if (!out)
        return "(no memory stream)";
    WriteTree(root, out, 0, WriteTreeText);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

inline std::string DeepTreeOutline(TreeNode* root, const WordRecord* first_word)
{
    std::map<const void*, int> numbers; // nodes and words by the node's preorder number
    std::vector<TreeNode*> order;
    auto walk = [&](auto& self, TreeNode* node) -> void {
        numbers[node] = static_cast<int>(order.size());
        if (node->word)
            numbers[node->word] = static_cast<int>(order.size());
        order.push_back(node);
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            self(self, child);
    };
    walk(walk, root);
    auto number = [&](const void* p) {
        if (!p)
            return std::string("-");
        auto found = numbers.find(p);
        return found == numbers.end() ? std::string("?") : std::to_string(found->second);
    };
    std::ostringstream out;
    out << TreeWriterText(root) << "first word " << number(first_word) << "\n";
    for (TreeNode* node : order) {
        out << numbers[node] << ": parent " << number(node->parent) << " children " << node->childCount
            << " number " << node->number << " check " << int(node->grammarCheck) << " ignored "
            << node->ignored << " mask " << node->matchMask << " label";
        if (node->label)
            for (int i = 0; i < NodeLabelCapacity(node->label); ++i)
                out << ' ' << node->label[i];
        out << " extras";
        for (const TermCell* cell = node->extraFeatures; cell; cell = cell->next)
            out << ' ' << static_cast<const void*>(cell->value) << '/' << int(cell->flag);
        if (const LinkRecord* link = node->link)
            out << " link " << link->discontinuity << ' ' << link->position << '/' << link->length << " next "
                << number(link->next) << " head " << number(link->head);
        if (const WordRecord* word = node->word)
            out << " word [" << (word->text ? word->text : "(none)") << "] source ["
                << (word->sourceText ? word->sourceText : "(none)") << "] leaf " << number(word->leaf)
                << " prev " << number(word->previous) << " next " << number(word->next) << " index "
                << word->index << " flags " << word->flags << " tags " << word->openTags << " colour "
                << word->colour << " tag " << word->tagNumber << " pattern " << (word->pattern != nullptr);
        if (node->textBefore)
            out << " before [" << TextListString(node->textBefore) << "]";
        if (node->textAfter)
            out << " after [" << TextListString(node->textAfter) << "]";
        out << (node->highlight ? " highlight" : "") << (node->spec ? " spec" : "") << "\n";
    }
    return out.str();
}

// Every sentence of every text of the open corpus loaded by its position
// (LoadTreeAtPosition, through the compact tree files) beside the tree read
// from its tree file alone at the offset the offset file gives; calls
// `differ` for each sentence whose outlines are not the same. Answers the
// sentences compared; `served` counts the trees the compact files hold.
template <typename Differ>
long CompareEverySentenceWithItsText(long& served, Differ differ)
{
    long sentences = 0;
    served = 0;
    CorpusFileState state;
    for (int t = 0; t < TotalTexts; ++t) {
        std::FILE* cix = FileOpen(TextFilePath(IndexFolder, t, "CIX").c_str(), "rb");
        std::FILE* cor = FileOpen(TextFilePath(CorpusFileFolder, t, "COR").c_str(), "rb");
        for (int n = 1; cix && cor; ++n) {
            const std::int32_t offset = LookupCixOffset(cix, n);
            if (offset < 0)
                break;
            WordRecord* first = nullptr;
            TreeNode* text_tree = ReadTreeAtOffset(cor, offset, first);
            const std::string expected = text_tree ? DeepTreeOutline(text_tree, first) : "(none)";
            TreeNode::DeleteTree(text_tree);
            TreeNode* loaded = LoadTreeAtPosition(
                first, MakeSentencePosition(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(n)),
                nullptr, 0, state);
            const std::string got = loaded ? DeepTreeOutline(loaded, first) : "(none)";
            TreeNode::DeleteTree(loaded);
            if (got != expected)
                differ(t, n, got, expected);
            ++sentences;
        }
        if (HeldCompactFile(state) && HeldText(state) == t)
            served += static_cast<long>(CompactTreeCount(HeldCompactFile(state)));
        if (cix)
            std::fclose(cix);
        if (cor)
            std::fclose(cor);
    }
    CloseCorpusFiles(state);
    return sentences;
}
