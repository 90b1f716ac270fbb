// Tests of the index retrieval of word patterns: positional keys, word
// lengths and letter keys looked up in a small word-form index written here.
#include "core/feature_set.h"
#include "core/pool.h"
#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/index_lookups.h"
#include "corpus/index_test_support.h"
#include "query/index_retrieval.h"
#include "query/node_logic.h"
#include "query/position_sets.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

HitSetChunk* set_of(const Postings& entries)
{
    HitSetChunk* set = NewHitSet();
    for (auto& [p, c] : entries)
        AppendToHitSet(set, p, c);
    return set;
}

// Words by their "+" offsets (here simply 10, 20, 30 ...), and the form keys
// the builder writes for them.
class WordFormIndexTest : public IndexFolderTest {
protected:
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        const std::vector<std::string> words = {"cat", "cot", "cattle", "act", "tactic", "dog", "at", "tat"};
        std::map<std::string, Postings> keys;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            const auto position = static_cast<SentencePosition>(10 * (i + 1));
            positions_[w] = position;
            const int n = static_cast<int>(w.size());
            keys[std::to_string(n)].emplace_back(position, 1);
            std::map<std::string, std::uint32_t> letters;
            for (int p = 0; p < n; ++p) {
                const char symbol = static_cast<char>(w[static_cast<std::size_t>(p)] - 'a' + 'A');
                keys[std::to_string(p + 1) + symbol].emplace_back(position, 1);
                keys["-" + std::to_string(n - p) + symbol].emplace_back(position, 1);
                ++letters[std::string(1, symbol)];
                if (p + 1 < n)
                    ++letters[std::string(1, symbol) +
                              static_cast<char>(w[static_cast<std::size_t>(p + 1)] - 'a' + 'A')];
            }
            for (auto& [key, k] : letters)
                keys[key].emplace_back(position, k + 1);
        }
        IndexWriter writer(KeyKindNumber, false);
        for (auto& [key, postings] : keys)
            ASSERT_TRUE(writer.Add(key, {{}, {}, {}}, postings));
        LdbTIndex = WriteAndOpen(writer, KeyKindNumber, 2, IndexFolderLdb);
        ASSERT_NE(LdbTIndex, nullptr);
        for (auto& [w, p] : positions_)
            all_.emplace_back(p, 1);
        std::sort(all_.begin(), all_.end());
    }
    void TearDown() override
    {
        DeleteCorpusIndex(LdbTIndex);
        LdbTIndex = nullptr;
        IndexFolderTest::TearDown();
    }
    // The words whose "+" offsets survive the pattern's keys.
    std::vector<std::string> Candidates(const char* pattern)
    {
        WILD_PROP* logic = CompileWordLogic(pattern);
        std::uint32_t count = static_cast<std::uint32_t>(all_.size());
        HitSetChunk* candidates = set_of(all_);
        if (logic->firstChild)
            SearchIndexForWildTree(logic, 0, candidates, count, true, false);
        else
            candidates = SearchIndexForLeafPattern(logic, 0, candidates, count, 0);
        std::vector<std::string> out;
        for (auto& [p, c] : EntriesOf(candidates))
            for (auto& [w, q] : positions_)
                if (q == p)
                    out.push_back(w);
        std::sort(out.begin(), out.end());
        DeleteHitSet(candidates);
        DeleteNodeLogic(logic);
        return out;
    }
    std::map<std::string, SentencePosition> positions_;
    Postings all_;
};

TEST_F(WordFormIndexTest, PatternsKeepTheWordsTheirKeysAllow)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> words;
    } cases[] = {
        {"cat", {"cat"}},        // three positions and one length
        {"c?t", {"cat", "cot"}}, // an open position
        {"*", {"act", "at", "cat", "cattle", "cot", "dog", "tactic", "tat"}}, // nothing to look up
        {"*t", {"act", "at", "cat", "cot", "tat"}},                           // from the end
        {"ca*", {"cat", "cattle"}},
        {"xyz", {}},                            // keys that are not there empty the set
        {"{cd}o?", {"cot", "dog"}},             // a set of two at level 2
        {"*t*t*", {"cattle", "tactic", "tat"}}, // a letter repeated: counts above 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Candidates(c.pattern), c.words);
    }
}

TEST_F(WordFormIndexTest, ALetterRepeatedTwiceKeepsUnitsWhoseCountIsAboveTwo)
{
    // The index holds occurrences + 1, so "tat" (two t) has count 3 for "T".
    LEXFRAME keys(1);
    keys[0].symbols[0] = 'T';
    keys[0].repeat = 2;
    std::uint32_t count = static_cast<std::uint32_t>(all_.size());
    HitSetChunk* left = FetchLetterKeyCandidates(keys, LdbTIndex, set_of(all_), count);
    std::vector<SentencePosition> got;
    for (auto& [p, c] : EntriesOf(left))
        got.push_back(p);
    EXPECT_EQ(got,
              (std::vector<SentencePosition>{positions_["cattle"], positions_["tactic"], positions_["tat"]}));
    DeleteHitSet(left);
    keys[0].repeat = 1;
    count = static_cast<std::uint32_t>(all_.size());
    left = FetchLetterKeyCandidates(keys, LdbTIndex, set_of(all_), count);
    EXPECT_EQ(count, 7u) << "every word with a t but dog";
    DeleteHitSet(left);
}

TEST(LetterKeys, PairsComeFirstThenMoreRepeats)
{
    SetSymbolMode(true, 0);
    CharCode text[] = {'a', 'b', '*', 'b', '*', 'a', 'b', 0};
    PatternSegment head{};
    CompilePattern(&head, text);
    const LEXFRAME keys = CollectLetterKeys(&head, nullptr);
    std::vector<std::string> order;
    for (const LetterKey& key : keys)
        order.push_back(std::string(reinterpret_cast<const char*>(key.symbols)) + std::to_string(key.repeat));
    EXPECT_EQ(order, (std::vector<std::string>{"AB2", "B1"}));
    FreePatternTail(&head);
    FreeBlock(head.literal);
    FreeCodeSet(head.set);
    ClearPatternSegment(&head);
}

TEST(PositionSetTable, CombinationsMultiplyPlainCountsAndComplementFactors)
{
    FeatureSetTable table;
    table.positionCount = 3;
    table.sets = static_cast<FeatureSet**>(PoolAlloc(3 * sizeof(FeatureSet*)));
    table.sets[0] = FeatureSet::New(false, 64);
    table.sets[0]->SetBit(3);
    table.sets[0]->SetBit(5);
    table.sets[1] = nullptr;
    table.sets[2] = FeatureSet::New(false, 64);
    for (int b : {1, 2, 4})
        table.sets[2]->SetBit(static_cast<std::uint32_t>(b));
    table.ComputeCounts();
    EXPECT_EQ(table.remaining, 2);
    std::uint64_t factor = 0;
    EXPECT_EQ(table.CountCombinations(factor), 6u);
    EXPECT_EQ(factor, 1u);
    table.sets[2]->flags |= FeatureSetComplemented;
    EXPECT_EQ(table.CountCombinations(factor), 2u);
    EXPECT_EQ(factor, 4u);
    table.ReplaceSet(nullptr);
    EXPECT_EQ(table.remaining, 1);
    EXPECT_EQ(table.CountCombinations(factor), 1u);
    table.Clear();
    FeatureSetTable open;
    open.ComputeCounts();
    EXPECT_EQ(open.CountCombinations(factor), 1u);
    EXPECT_EQ(factor, 1u);
}

} // namespace
