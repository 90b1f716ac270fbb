// index_step.cpp: indexing the trees of the built corpus.
#include "tools/build_corpus/index_step.h"

#include "corpus/index_builder.h"
#include "corpus/sentence_position.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"

namespace build {

// The step walks the built texts in order and their sentences from 1; a text left empty adds
// nothing. A tree that does not load is reported and passed over, and only a failed write of the
// indexes makes the step false.
BuildStep MakeIndexStep(bool lexicalIndex)
{
    return [lexicalIndex](const BuiltCorpus& corpus, const FaultSink& faults) {
        CorpusIndexBuilder builder(IndexBuildOptions{lexicalIndex, true});
        CorpusFileState state;
        for (const BuiltText& text : corpus.built)
            for (int s = 1; s <= text.sentences; ++s) {
                const SentencePosition position = MakeSentencePosition(
                    static_cast<std::uint32_t>(text.number), static_cast<std::uint32_t>(s));
                WordRecord* first = nullptr;
                TreeNode* root = LoadTreeAtPosition(first, position, nullptr, 0, state);
                if (!root) {
                    // The fault's file is the text code and its line the sentence number.
                    faults(Fault{text.code, s, "the tree does not load for indexing"});
                    continue;
                }
                builder.AddTree(position, root);
                TreeNode::DeleteTree(root);
            }
        // One state serves all the loads, so its files are closed once, after the last of them.
        CloseCorpusFiles(state);
        if (!builder.Write()) {
            faults(Fault{corpus.folder, 0, "the indexes cannot be written"});
            return false;
        }
        return true;
    };
}

} // namespace build
