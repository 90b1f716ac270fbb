// bench_corpus.h: opening a built corpus for the benchmarks that read one,
// by default the benchmark corpus the target bench_corpus builds from the
// treebanks into the build folder (VORLAN_BENCH_CORPUS names another).
#pragma once

#include "core/pool.h"
#include "corpus/cix_file.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/grammar_files.h"
#include "corpus/sentence_position.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/word_class_ids.h"
#include "platform/file_paths.h"
#include "query/index_stage_services.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace bench {

// VORLAN_BENCH_CORPUS, or the build's benchmark corpus.
inline std::string BenchCorpusFolder()
{
    const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
    return folder ? folder : VORLAN_BENCH_CORPUS_DEFAULT;
}

// Reads the settings, the corpus description and the grammar of the corpus
// built in `folder`; false, with the reason in `why`, when no corpus is built
// there or its description does not read.
inline bool ReadBuiltCorpus(const std::string& folder, std::string& why)
{
    if (access((folder + "/vorlan3.ini").c_str(), R_OK) != 0) {
        why = "no built corpus in " + folder + " (build the target bench_corpus)";
        return false;
    }
    CreatePool(); // the program reads its corpus with the pool made
    SetDefaultPaths();
    ReadSettings(("-" + folder).c_str());
    if (!ReadCorpusDefinition()) {
        why = "the corpus description of " + folder + " does not read";
        return false;
    }
    ReadGrammarFiles(DataFolder, SupportFolder);
    CacheWordClassIds();
    return true;
}

// Opens the node and word indexes of the corpus read and connects them to
// the matcher's index stage; false when the node, node-word or ldb index
// does not open.
inline bool OpenSearchIndexes()
{
    const std::string stem = CorpusShortName;
    NodalIndex = OpenIndex(stem.c_str(), 0, KeyKindCode, IndexFolderNodal);
    NodalNumberIndex = OpenIndex((stem + "n").c_str(), 2, KeyKindNumber, IndexFolderNodal);
    NodalWordIndex = OpenIndex((stem + "2").c_str(), 1, KeyKindCode, IndexFolderNodal);
    LdbIndex = OpenIndex(stem.c_str(), 0, KeyKindNodeWord, IndexFolderLdb);
    LdbNumberIndex = OpenIndex((stem + "n").c_str(), 2, KeyKindNumber, IndexFolderLdb);
    LdbTIndex = OpenIndex((stem + "t").c_str(), 2, KeyKindNumber, IndexFolderLdb);
    if (!NodalIndex || !NodalWordIndex || !LdbIndex)
        return false;
    ConnectIndexStage();
    return true;
}

// A fragment read from its tree text (the owner deletes it); none when the
// text cannot be opened or memory ran out.
inline TreeNode* ReadFragmentText(std::string_view text)
{
    std::string copy(text);
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (!file)
        return nullptr;
    TreeNode* root = TreeNode::NewCleared();
    if (root)
        ReadTree(root, file, TreeModeFragment);
    std::fclose(file);
    return root;
}

// The nodes of a tree, its root included: how the benchmarks pick large trees.
inline int CountTreeNodes(const TreeNode* node)
{
    int n = 1;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        n += CountTreeNodes(child);
    return n;
}

} // namespace bench
