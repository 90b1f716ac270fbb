// built_corpus.h: a built corpus opened for the matcher's tests as the
// program opens it (its settings, description and grammar, then every index
// under the corpus short name), with the matcher's index stage connected to
// those indexes and the trees of every `step`-th sentence loaded through the
// per-text files. One open corpus at a time: it lives in the globals.
#pragma once

#include "corpus/tree_test_support.h"

#include "core/charset_compare.h"
#include "corpus/compact_tree_file.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/grammar_files.h"
#include "corpus/hitset.h"
#include "corpus/index_hash.h"
#include "corpus/index_lookups.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_loader.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "query/index_stage.h"
#include "query/index_stage_services.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Opens the node and word indexes the matcher reads, under the stem of a
// corpus built in the current index folders, and connects the index stage
// to them; false when the nodal or ldb indexes do not open.
inline bool OpenMatcherIndexes(const std::string& stem)
{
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

// Disconnects the index stage and closes what OpenMatcherIndexes opened.
inline void CloseMatcherIndexes()
{
    SetIndexStageServices(nullptr);
    ReadIndexEntriesMatching = nullptr;
    FreeBaseSelections();
    CloseIndexDataFiles();
    for (CorpusIndex** index :
         {&NodalIndex, &NodalNumberIndex, &NodalWordIndex, &LdbIndex, &LdbNumberIndex, &LdbTIndex}) {
        DeleteCorpusIndex(*index);
        *index = nullptr;
    }
}

class BuiltCorpus {
public:
    // Opens the corpus in `folder`; false with the reason when it does not.
    bool Open(const std::string& folder, int step, std::string& why)
    {
        if (!std::filesystem::exists(std::filesystem::path(folder) / "vorlan3.ini")) {
            why = "no built corpus in " + folder;
            return false;
        }
        errors_ = std::make_unique<ErrorServiceDouble>();
        previous_ = std::filesystem::current_path();
        open_ = true;
        SetDefaultPaths();
        ReadSettings(("-" + folder).c_str());
        if (!ReadCorpusDefinition()) {
            why = "the corpus description does not read";
            return false;
        }
        ReadGrammarFiles(DataFolder, SupportFolder);
        CacheWordClassIds();
        if (!OpenMatcherIndexes(CorpusShortName)) {
            why = "the corpus's node indexes do not open";
            return false;
        }
        std::uint32_t count = 0;
        HitSetChunk* all = ReadCorpusUniverseSet(count);
        std::uint32_t seen = 0;
        for (const HitSetChunk* chunk = all; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i) {
                if (seen++ % static_cast<std::uint32_t>(step) != 0)
                    continue;
                WordRecord* first = nullptr;
                TreeNode* root = LoadTreeAtPosition(first, chunk->positions[i], nullptr, 0, state_);
                if (!root)
                    continue;
                positions.push_back(chunk->positions[i]);
                trees.emplace_back(root);
            }
        DeleteHitSet(all);
        sentences = count;
        if (trees.empty()) {
            why = "no tree of the corpus loads";
            return false;
        }
        return true;
    }
    ~BuiltCorpus() { Close(); }

    void Close()
    {
        if (!open_)
            return;
        open_ = false;
        trees.clear();
        positions.clear();
        CloseMatcherIndexes();
        CloseCorpusFiles(state_);
        FreeGrammarData();
        CacheWordClassIds();
        FreeCorpusDefinition();
        FreeSettings();
        std::filesystem::current_path(previous_);
        errors_.reset();
    }

    // Raw tree pointers in position order, as the matcher's checks take them.
    std::vector<TreeNode*> TreeList() const
    {
        std::vector<TreeNode*> out;
        for (const TreePtr& tree : trees)
            out.push_back(tree.get());
        return out;
    }

    // Calls visit(tree, file, nodes) for each loaded tree whose compact
    // record reads; the number visited.
    template <typename Visit>
    int ForEachTreeRecord(Visit visit) const
    {
        CorpusFileState state;
        std::vector<CompactNodeView> nodes;
        int records = 0;
        for (std::size_t i = 0; i < trees.size(); ++i) {
            CompactTreeFile* file = nullptr;
            long offset = -1;
            if (!FindCompactTreeRecord(positions[i], state, file, offset) ||
                !ReadCompactRecordNodes(file, offset, nodes))
                continue;
            ++records;
            visit(trees[i].get(), file, nodes);
        }
        CloseCorpusFiles(state);
        return records;
    }

    std::vector<TreePtr> trees;
    std::vector<std::uint32_t> positions; // one per tree
    std::uint32_t sentences = 0;          // every sentence of the corpus

private:
    std::unique_ptr<ErrorServiceDouble> errors_;
    CorpusFileState state_;
    std::filesystem::path previous_;
    bool open_ = false;
};

#ifdef VORLAN_SAMPLE_CORPUS
// A suite over the sample corpus, opened once for the suite. A test stops at
// once when it did not open; the search option words are put back after
// each test. A test may close the corpus and call Reopen at its end.
class SampleCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Reopen(); }
    static void TearDownTestSuite() { corpus_.reset(); }
    static void Reopen()
    {
        corpus_ = std::make_unique<BuiltCorpus>();
        opened_ = corpus_->Open(VORLAN_SAMPLE_CORPUS, 1, why_);
    }
    void SetUp() override
    {
        ASSERT_TRUE(opened_) << why_;
        savedOptions_ = NewQueryOptionWord();
        savedComparison_ = ComparisonOptions;
    }
    void TearDown() override
    {
        SetNewQueryOptionWord(savedOptions_);
        ComparisonOptions = savedComparison_;
    }

    static inline std::unique_ptr<BuiltCorpus> corpus_;
    static inline bool opened_ = false;
    static inline std::string why_;

private:
    int savedOptions_ = 0;
    std::uint8_t savedComparison_ = 0;
};
#endif
