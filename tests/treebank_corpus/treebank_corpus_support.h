// treebank_corpus_support.h: the benchmark corpus built from the real
// treebanks (once per test run, by the fixture test treebank_corpus_build),
// opened as the program opens it: its settings, description and grammar.
// Tests skip with a message when it was not built (no treebanks).
#pragma once

#include "corpus/cix_file.h"
#include "corpus/compact_tree_file.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_files.h"
#include "corpus/sentence_position.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_test_support.h"
#include "corpus/word_class_ids.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TreebankCorpusTest : public ::testing::Test {
protected:
    static std::string Folder()
    {
        const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
        return folder ? folder : VORLAN_BENCH_CORPUS;
    }

    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(Folder()) / "vorlan3.ini"))
            GTEST_SKIP() << "no benchmark corpus in " << Folder() << " (the treebanks are absent)";
        previous_ = std::filesystem::current_path();
        opened_ = true;
        SetDefaultPaths();
        ReadSettings(("-" + Folder()).c_str());
        ASSERT_TRUE(ReadCorpusDefinition());
        ReadGrammarFiles(DataFolder, SupportFolder);
        CacheWordClassIds();
    }
    void TearDown() override
    {
        if (!opened_)
            return;
        FreeGrammarData();
        CacheWordClassIds();
        FreeCorpusDefinition();
        FreeSettings();
        std::filesystem::current_path(previous_);
    }

    ErrorServiceDouble errors_;
    std::filesystem::path previous_;
    bool opened_ = false;
};

// Loads every sentence of the open corpus in order; for each one `take`
// accepts (by its place in that order) whose compact record reads, calls
// visit(tree, file, nodes). The number of sentences loaded; `visited` the
// number visited.
template <typename Take, typename Visit>
int ForEachCorpusTreeRecord(Take take, Visit visit, int& visited)
{
    CorpusFileState loading, records;
    std::vector<CompactNodeView> nodes;
    int seen = 0;
    visited = 0;
    for (int t = 0; t < TotalTexts; ++t) {
        for (std::uint32_t n = 1;; ++n) {
            const SentencePosition unit = MakeSentencePosition(static_cast<std::uint32_t>(t), n);
            WordRecord* first = nullptr;
            TreePtr tree(LoadTreeAtPosition(first, unit, nullptr, 0, loading));
            if (!tree)
                break;
            if (!take(seen++))
                continue;
            CompactTreeFile* file = nullptr;
            long offset = -1;
            if (!FindCompactTreeRecord(unit, records, file, offset) ||
                !ReadCompactRecordNodes(file, offset, nodes))
                continue;
            ++visited;
            visit(tree.get(), file, nodes);
        }
    }
    CloseCorpusFiles(loading);
    CloseCorpusFiles(records);
    return seen;
}
