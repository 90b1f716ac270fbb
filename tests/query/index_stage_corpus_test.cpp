// The matcher's index stage on the sample corpus as the build makes it, with
// its own indexes: for fragments of every shape the candidates hold every
// sentence the brute-force matcher accepts and index-only answers equal it.
#include "query/built_corpus.h"
#include "query/fragment_shapes.h"

#include "corpus/corpus_sets.h"
#include "corpus/index_sid_reader.h"
#include "corpus/word_record.h"
#include "query/fragment_index_keys.h"
#include "query/node_spec.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// Every shape is answered soundly on the sample: no shape is set aside.
const std::set<std::string> kLookupGaps = {};

class IndexStageOnSampleCorpus : public SampleCorpusTest {};

TEST_F(IndexStageOnSampleCorpus, CandidatesHoldEveryMatchAndIndexOnlyAnswersAreExact)
{
    ASSERT_GT(corpus_->trees.size(), 100u);
    EXPECT_EQ(corpus_->trees.size(), corpus_->sentences) << "every sentence's tree loads";
    const std::vector<TreeNode*> trees = corpus_->TreeList();
    const ShapeTally tally = CheckShapesAgainstBruteForce(trees, &corpus_->positions, kLookupGaps);
    EXPECT_GE(tally.matched, 40) << "most shapes occur in the sample";
    EXPECT_GE(tally.indexOnly, 2) << "a bare node and a word leaf are answered by the index alone";
}

// The entries of a one-node pattern: exactly the entries whose stored label
// the node's logic accepts (and whose word its pattern accepts).
TEST_F(IndexStageOnSampleCorpus, SingleNodePatternsAnswerExactlyTheMatchingEntries)
{
    struct Case {
        const char* fragment;
        bool withWord;
    } cases[] = {
        {"N\n", false},      {"NP\n", false},        {"(ADV | ADJ)\n", false}, {"CL\n", false},
        {"V(past)\n", true}, {"ART :{the}\n", true}, {"N :{*s}\n", true},      {"PRON :{she}\n", true},
        {"~N\n", false},     {"~N :{the}\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        TreePtr source = ReadTreeText(c.fragment, TreeModeFragment);
        TreePtr f(CopyFragmentForSearch(source.get()));
        CorpusIndex* index = c.withWord ? LdbIndex : NodalIndex;
        std::uint32_t baseCount = 0, baseTotal = 0;
        HitSetChunk* base = GetBaseSelection(c.withWord ? 2 : 3, baseCount, baseTotal, true);
        ASSERT_GT(baseCount, 0u);
        // The entries by their stored keys, tested with the program's matchers.
        std::set<std::uint32_t> expected;
        std::FILE* sid = OpenIndexDataFile(index, IndexFileSid);
        ASSERT_NE(sid, nullptr);
        WILD_PROP* pattern = nullptr;
        if (f->word && f->word->text && *f->word->text && CompileWordPattern(f->word))
            pattern = f->word->pattern;
        for (std::uint32_t offset : TreeIndexDouble::Positions(base)) {
            ASSERT_EQ(std::fseek(sid, static_cast<long>(offset), SEEK_SET), 0);
            char key[1024];
            ReadSidKey(sid, key, sizeof key);
            TreePtr stored(TreeNode::NewCleared());
            TreeNode::DecodeLabel(stored.get(), key, true);
            if (!stored->label || !MatchTagCodes(f->spec->logic, stored->label))
                continue;
            if (pattern) {
                if (!stored->word || !stored->word->text)
                    continue;
                NormaliseWord(stored->word);
                if (!MatchWordText(pattern, stored->word->text))
                    continue;
            }
            expected.insert(offset);
        }
        DeleteHitSet(base);
        ASSERT_FALSE(expected.empty());
        std::uint32_t count = 0;
        HitSetChunk* answer = EvaluateSingleNodeQuery(f.get(), count, c.withWord);
        const std::vector<std::uint32_t> found = TreeIndexDouble::Positions(answer);
        DeleteHitSet(answer);
        EXPECT_EQ(found.size(), count);
        const std::set<std::uint32_t> got(found.begin(), found.end());
        EXPECT_EQ(got, expected);
    }
    // A node without logic stands for every entry.
    TreePtr bareSource(TreeNode::NewCleared());
    bareSource->ParseFragmentLine("", true);
    TreePtr bare(CopyFragmentForSearch(bareSource.get()));
    for (bool withWord : {false, true}) {
        std::uint32_t baseCount = 0, baseTotal = 0;
        GetBaseSelection(withWord ? 2 : 3, baseCount, baseTotal, false);
        std::uint32_t count = 0;
        HitSetChunk* all = EvaluateSingleNodeQuery(bare.get(), count, withWord);
        EXPECT_EQ(count, baseCount);
        EXPECT_EQ(TreeIndexDouble::Positions(all).size(), baseCount);
        DeleteHitSet(all);
    }
    // A word no entry holds leaves nothing.
    TreePtr source = ReadTreeText("N :{qqqzz}\n", TreeModeFragment);
    TreePtr none(CopyFragmentForSearch(source.get()));
    std::uint32_t count = 7;
    EXPECT_EQ(EvaluateSingleNodeQuery(none.get(), count, true), nullptr);
    EXPECT_EQ(count, 0u);
}

// The stored labels of the map's keys merged into a pattern: only keys whose
// label falls under one of the pattern's elements make the merged copy.
TEST_F(IndexStageOnSampleCorpus, StoredLabelsMergeIntoThePatternsThatCoverThem)
{
    struct Case {
        const char* pattern;
        const char* keys; // category of the stored labels merged
        bool merged;
    } cases[] = {
        {"N", "N", true}, {"N", "ADJ", false}, {"ADJ", "ADJ", true}, {"ADJ", "N", false}, {"NP", "N", false},
    };
    const std::uint32_t savedOptions = MapGroupingOptions;
    MapGroupingOptions = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " with " + c.keys);
        // The pattern as the map holds it: an or of the node's alternatives.
        TreePtr node(TreeNode::NewCleared());
        node->InitFromString(c.pattern, nullptr, NodeFromFragmentLinePlain);
        ASSERT_TRUE(node->spec && node->spec->logic);
        WILD_PROP* logic = node->spec->logic;
        node->spec->logic = nullptr;
        ExpandSetsToAlternatives(logic, 2, false);
        auto* target = static_cast<WILD_PROP*>(logic->Create());
        ABSTREE::AppendChild(target, logic);
        // The nodal entries whose label has the category.
        TreePtr categorySource = ReadTreeText(std::string(c.keys) + "\n", TreeModeFragment);
        TreePtr category(CopyFragmentForSearch(categorySource.get()));
        ASSERT_TRUE(category->spec && category->spec->logic);
        std::uint32_t count = 0, total = 0;
        HitSetChunk* keys = GetBaseSelection(3, count, total, true);
        // Taken after the selection, whose reading may reuse the cache's files.
        std::FILE* sid = OpenIndexDataFile(NodalIndex, IndexFileSid);
        ASSERT_NE(sid, nullptr);
        int kept = 0;
        for (HitSetChunk* chunk = keys; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i) {
                ASSERT_EQ(std::fseek(sid, static_cast<long>(chunk->positions[i]), SEEK_SET), 0);
                char key[1024];
                ReadSidKey(sid, key, sizeof key);
                TreePtr stored(TreeNode::NewCleared());
                TreeNode::DecodeLabel(stored.get(), key, true);
                const bool keep = stored->label && MatchTagCodes(category->spec->logic, stored->label);
                chunk->counts[i] = keep;
                kept += keep;
            }
        CompactHitSet(keys);
        ASSERT_GT(kept, 0);
        WILD_PROP* out = nullptr;
        MergeStoredKeyPatterns(keys, sid, target, &out);
        EXPECT_EQ(out != nullptr, c.merged);
        if (out)
            ABSTREE::DeleteTree(out);
        DeleteHitSet(keys);
        ABSTREE::DeleteTree(target);
    }
    MapGroupingOptions = savedOptions;
}

#endif

} // namespace
