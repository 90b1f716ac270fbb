// index_sample_fixture.h: the sample's trees read once per suite and their
// indexes built and opened as the program opens them, with scans of the trees
// to check the index answers against.
#pragma once

#include "core/charset_compare.h"
#include "core/charset_entities.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/index_builder.h"
#include "corpus/index_entry.h"
#include "corpus/index_hash.h"
#include "corpus/index_lookups.h"
#include "corpus/label_codes.h"
#include "corpus/sentence_position.h"
#include "corpus/text_lists.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "index_test_support.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"
#include "support/word_pattern_scan.h"
#include "tree_test_support.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

using Counts = std::map<SentencePosition, std::uint32_t>;

// A position that occurs twice in the set keeps its last count only, so the map can be smaller
// than the set. IndexWords relies on that to notice repeated sentences. A null set gives an empty
// map.
inline Counts counts_of(const HitSetChunk* set)
{
    Counts out;
    for (auto& [p, c] : EntriesOf(set))
        out[p] = c;
    return out;
}

inline std::set<SentencePosition> sentences_of(const Counts& counts)
{
    std::set<SentencePosition> out;
    for (auto& [p, c] : counts)
        out.insert(p);
    return out;
}

// One corpus built from the sample's trees for the whole suite.
class SampleIndexTest : public ::testing::Test {
protected:
    // Runs once, before a fixture object exists, so it works on the static members alone. The
    // order matters: folders first, then the grammar, the position layout, the trees, the indexes
    // and last the word table for the scans. An early return leaves built_ false, and SetUp then
    // fails the test.
    static void SetUpTestSuite()
    {
#ifdef VORLAN_SAMPLE_TREES
        // Collects what is reported while building and opening. The errors_ member belongs to a
        // single test and does not exist yet.
        ErrorServiceDouble errors;
        folder_ = std::make_unique<TempFolder>();
        SetDefaultPaths();
        for (auto [slot, name] : {std::pair{&LdbFolder, "ldb"},
                                  {&NodalFolder, "nodal"},
                                  {&MarkupFolder, "markup"},
                                  {&LexicalFolder, "lexical"},
                                  {&VariablesFolder, "vars"},
                                  { &DataFolder,
                                    "data" }}) {
            std::filesystem::create_directories(folder_->path() / name);
            ReplaceText(slot, (folder_->path() / name).c_str());
        }
        FillIndexFolderTable();
        const std::string grammar = VORLAN_SOURCE_DIR "/sample/kavdata";
        ReadGrammarFiles(grammar.c_str(), grammar.c_str());
        if (!FunctionList)
            return;
        // Saved only after the grammar has loaded. TearDownTestSuite tests FunctionList in the
        // same way, so it never restores values that were not saved.
        saved_ = {SentenceShift, SentenceMask, TextMask, TotalTexts};
        // The sentence gets 14 bits, numbers up to 16383, and the text mask covers 18 bits,
        // together 32.
        SentenceShift = 14;
        SentenceMask = (1u << 14) - 1;
        TextMask = 0x3FFFF;
        std::snprintf(CorpusShortName, CorpusShortNameSize, "%s", "SMP");
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(VORLAN_SAMPLE_TREES))
            if (entry.path().extension() == ".trees")
                files.push_back(entry.path());
        // A directory is listed in no fixed order. Sorting makes the text numbers, which are
        // places in this list, the same on each run.
        std::sort(files.begin(), files.end());
        TotalTexts = static_cast<int>(files.size());
        for (std::size_t t = 0; t < files.size(); ++t) {
            std::ifstream in(files[t], std::ios::binary);
            std::vector<TreePtr> read = ReadTreesText(std::string(std::istreambuf_iterator<char>(in), {}));
            for (std::size_t k = 0; k < read.size(); ++k) {
                // Texts count from 0 and sentences from 1: the first tree of the second file is
                // text 1, sentence 1. positions_ and trees_ grow together, so one subscript serves
                // both.
                positions_.push_back(
                    MakeSentencePosition(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(k + 1)));
                trees_.push_back(std::move(read[k]));
            }
        }
        CorpusIndexBuilder builder(IndexBuildOptions{true, true});
        // AddTree stands first so that a tree is still added after an earlier one failed. The
        // first tree starts the flag afresh and a failure sticks: results true, false, true leave
        // built_ true, false, false.
        for (std::size_t k = 0; k < trees_.size(); ++k)
            built_ = builder.AddTree(positions_[k], trees_[k].get()) && (k == 0 || built_);
        // Write also runs when a tree has failed. Fewer than eleven files count as a failed build,
        // so the scans cannot pass on a nearly empty sample.
        built_ = builder.Write() && built_ && files.size() > 10;
        // The indexes can be opened only once Write has made their files. Several share the stem
        // "SMP" and are told apart by their folder.
        NodalIndex = OpenIndex("SMP", 0, KeyKindCode, IndexFolderNodal);
        NodalNumberIndex = OpenIndex("SMPn", 2, KeyKindNumber, IndexFolderNodal);
        NodalWordIndex = OpenIndex("SMP2", 1, KeyKindCode, IndexFolderNodal);
        MarkupIndex = OpenIndex("SMP", 0, KeyKindText, IndexFolderMarkup);
        LdbIndex = OpenIndex("SMP", 0, KeyKindNodeWord, IndexFolderLdb);
        LdbNumberIndex = OpenIndex("SMPn", 2, KeyKindNumber, IndexFolderLdb);
        LdbTIndex = OpenIndex("SMPt", 2, KeyKindNumber, IndexFolderLdb);
        LexicalIndex = OpenIndex("SMP", 0, KeyKindWord, IndexFolderLexical);
        built_ = built_ && errors.texts().empty();
        // The words of the leaves and where they stand, for the scans.
        for (std::size_t k = 0; k < trees_.size(); ++k)
            ForEachNodeOf(trees_[k].get(), [&](const TreeNode* node) {
                // Inner nodes give no word and are passed over. A word standing twice in one
                // sentence gets the count 2 there.
                if (const char* word = WordOf(node))
                    ++leafWords_[word][positions_[k]];
            });
#endif
    }
    static void TearDownTestSuite()
    {
        trees_.clear();
        positions_.clear();
        leafWords_.clear();
        FreeBaseSelections();
        CloseIndexDataFiles();
        // The list holds the addresses of the globals, so each is also set to null and no later
        // suite finds a deleted index.
        for (CorpusIndex** index : {&NodalIndex, &NodalNumberIndex, &NodalWordIndex, &MarkupIndex, &LdbIndex,
                                    &LdbNumberIndex, &LdbTIndex, &LexicalIndex}) {
            DeleteCorpusIndex(*index);
            *index = nullptr;
        }
        if (FunctionList) {
            std::tie(SentenceShift, SentenceMask, TextMask, TotalTexts) = saved_;
            CorpusShortName[0] = '\0';
            FreeGrammarData();
        }
        FreeSettings();
        // The folder goes last, after the index data files in it have been closed.
        folder_.reset();
    }
    void SetUp() override
    {
#ifndef VORLAN_SAMPLE_TREES
        GTEST_SKIP() << "the build makes no sample tree text here";
#else
        ASSERT_TRUE(built_) << "the sample corpus was not built";
        ASSERT_TRUE(NodalIndex && NodalNumberIndex && NodalWordIndex && MarkupIndex && LdbIndex &&
                    LdbNumberIndex && LdbTIndex && LexicalIndex);
#endif
    }

    // Visits each node once, a parent before its children and siblings from last to first: a root
    // A with children B and C gives A, C, B. The root must not be null.
    template <class Visit>
    static void ForEachNodeOf(const TreeNode* root, Visit visit)
    {
        std::vector<const TreeNode*> stack{root};
        while (!stack.empty()) {
            const TreeNode* node = stack.back();
            stack.pop_back();
            for (const TreeNode* c = node->firstChild; c; c = c->nextSibling)
                stack.push_back(c);
            visit(node);
        }
    }
    template <class Visit>
    static void ForEachNode(Visit visit)
    {
        for (std::size_t i = 0; i < trees_.size(); ++i)
            ForEachNodeOf(trees_[i].get(), [&](const TreeNode* node) { visit(positions_[i], node); });
    }
    // The code has the form of the label part of an index key, before the "!", so tests can
    // compare the two directly.
    static std::string CodeOf(const TreeNode* node)
    {
        char code[300];
        TreeNode::EncodeLabel(node->label, code, 511, true);
        return code;
    }
    // Gives null for a node with children or without a word record. The text as it stood in the
    // source is preferred to the record's own text. The pointer belongs to the tree and ends with
    // it.
    static const char* WordOf(const TreeNode* node)
    {
        if (node->firstChild || !node->word)
            return nullptr;
        return node->word->sourceText ? node->word->sourceText : node->word->text;
    }
    // The sentences whose leaves match a word pattern, by the matcher itself.
    static Counts ScanWords(const char* pattern) { return ScanWordPattern(leafWords_, pattern); }
    // The counterpart of ScanWords: both give counts by sentence, so a test can compare them for
    // the same pattern.
    static Counts IndexWords(const char* pattern)
    {
        std::uint32_t count = 0, total = 0;
        int flag = 2;
        HitSetChunk* set = SearchIndexByKind(pattern, count, total, 3, nullptr, false, nullptr, flag, 0);
        Counts out = counts_of(set);
        // The reported count must equal the number of different sentences; a position returned
        // twice would make the map smaller and fail here.
        EXPECT_EQ(count, out.size());
        DeleteHitSet(set);
        return out;
    }

    // Static because the test framework makes a new fixture object for each test, while the corpus
    // is built once.
    static inline std::unique_ptr<TempFolder> folder_;
    static inline std::vector<TreePtr> trees_;
    static inline std::vector<SentencePosition> positions_;
    static inline std::map<std::string, Counts> leafWords_;
    static inline std::tuple<int, std::uint32_t, std::uint32_t, int> saved_{};
    static inline bool built_ = false;
    ErrorServiceDouble errors_;
};
