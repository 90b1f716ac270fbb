// The index stage on a corpus built from a few hand-written trees: a node
// bound to one leaf state whose logic is negated is answered by the index
// among the nodes of that state only. A one-word sentence whose leaf is the
// negated category must not be answered for its phrase node, nor one whose
// only phrase is the negated category for its word.
#include "query/built_corpus.h"

#include "core/charset_compare.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/index_builder.h"
#include "corpus/index_lookups.h"
#include "corpus/sentence_position.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "query/index_stage_services.h"
#include "query/matcher_state.h"
#include "support/error_double.h"
#include "support/fragment_oracle.h"
#include "support/temp_folder.h"
#include "support/tree_index_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Sentence 1 has one word, an adjective, under an adjective phrase; sentence 2
// one word under a noun phrase; the others mix phrases and words.
const char* const kTrees = "[<#1:1:A>]\n"
                           "PU,AJP \n"
                           " AJHD,ADJ(edp) {Archived}\n"
                           "\n"
                           "[<#2:1:A>]\n"
                           "PU,NP \n"
                           " NPHD,NADJ(edp) {Published}\n"
                           "\n"
                           "[<#3:1:A>]\n"
                           "PU,CL(main) \n"
                           " SU,NP \n"
                           "  NPHD,PRON(pers) {we}\n"
                           " VB,VP \n"
                           "  MVB,V(pres) {'re}\n"
                           " PUNCT,PUNC(per) {.}\n"
                           "\n"
                           "[<#4:1:A>]\n"
                           "PU,NP \n"
                           " DT,ART(def) {the}\n"
                           " NPHD,N(com,sing) {way}\n"
                           "\n";

class IndexStageLeafState : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        SetDefaultPaths();
        for (auto [slot, name] : {std::pair{&LdbFolder, "ldb"}, {&NodalFolder, "nodal"}}) {
            std::filesystem::create_directories(folder_->path() / name);
            ReplaceText(slot, (folder_->path() / name).c_str());
        }
        FillIndexFolderTable();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        ASSERT_TRUE(FunctionList) << "the sample grammar reads";
        grammarRead_ = true;
        saved_ = {SentenceShift, SentenceMask, TextMask, TotalTexts};
        SentenceShift = 14;
        SentenceMask = (1u << 14) - 1;
        TextMask = 0x3FFFF;
        TotalTexts = 1;
        std::snprintf(CorpusShortName, CorpusShortNameSize, "%s", "LFS");
        trees_ = ReadTreesText(kTrees);
        ASSERT_EQ(trees_.size(), 4u);
        CorpusIndexBuilder builder(IndexBuildOptions{false, false});
        for (std::size_t k = 0; k < trees_.size(); ++k) {
            positions_.push_back(MakeSentencePosition(0, static_cast<std::uint32_t>(k + 1)));
            ASSERT_TRUE(builder.AddTree(positions_.back(), trees_[k].get()));
        }
        ASSERT_TRUE(builder.Write());
        ASSERT_TRUE(OpenMatcherIndexes("LFS"));
        savedOptions_ = NewQueryOptionWord();
        savedComparison_ = ComparisonOptions;
    }
    void TearDown() override
    {
        SetNewQueryOptionWord(savedOptions_);
        ComparisonOptions = savedComparison_;
        CloseMatcherIndexes();
        trees_.clear();
        if (grammarRead_) {
            std::tie(SentenceShift, SentenceMask, TextMask, TotalTexts) = saved_;
            CorpusShortName[0] = '\0';
            FreeGrammarData();
            CacheWordClassIds();
        }
        FreeSettings();
        folder_.reset();
    }

    std::set<std::uint32_t> answer(TreeNode* f, int candidateMode)
    {
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = CollectFragmentCandidates(f, count, total, 1, nullptr, candidateMode);
        const std::vector<std::uint32_t> found = TreeIndexDouble::Positions(set);
        EXPECT_EQ(found.size(), count);
        DeleteHitSet(set);
        return {found.begin(), found.end()};
    }

    ErrorServiceDouble errors_;
    std::unique_ptr<TempFolder> folder_;
    std::vector<TreePtr> trees_;
    std::vector<std::uint32_t> positions_;
    std::tuple<int, std::uint32_t, std::uint32_t, int> saved_{};
    bool grammarRead_ = false;
    int savedOptions_ = 0;
    std::uint8_t savedComparison_ = 0;
};

TEST_F(IndexStageLeafState, NegatedLogicOfOneLeafStateIsAnsweredAmongItsNodes)
{
    struct Case {
        const char* fragment;
        std::uint32_t without; // a sentence whose nodes the fragment all rejects
        bool indexOnly;
    } cases[] = {
        {"~ADJ [L+]\n", 1, true},          // its one word is an adjective; its phrase is no leaf
        {"~NADJ [L+]\n", 2, true},         // the same under a noun phrase
        {"~(ADJ | NADJ) [L+]\n", 1, true}, // several alternatives negated together
        {"(~ADJ & ~N) [L+]\n", 1, true},   // negated elements of one alternative
        {"~AJP [L-]\n", 1, false},         // its one phrase is an adjective phrase; its word is a leaf
        {"~NP [L-]\n", 4, false},          // its one phrase is a noun phrase
        {"~ADJ\n", 0, false},              // no leaf state: every node counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        SetNewQueryOptionWord(1);
        ComparisonOptions = 0;
        TreePtr source = ReadTreeText(c.fragment, TreeModeFragment);
        TreePtr f(CopyFragmentForSearch(source.get()));
        std::set<std::uint32_t> hits;
        for (std::size_t i = 0; i < trees_.size(); ++i)
            if (MatchFragmentByBruteForce(f.get(), trees_[i].get(), 1).count > 0)
                hits.insert(positions_[i]);
        EXPECT_FALSE(hits.empty());
        if (c.without) {
            EXPECT_FALSE(hits.count(MakeSentencePosition(0, c.without))) << "the case shows nothing";
        }
        // One node: its lookup is the whole answer, candidates and final alike.
        EXPECT_EQ(answer(f.get(), 1), hits);
        ASSERT_EQ(FragmentIsIndexOnly(f.get()), c.indexOnly);
        if (c.indexOnly) {
            EXPECT_EQ(answer(f.get(), 0), hits);
        }
    }
}

} // namespace
