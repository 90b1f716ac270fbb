// Tests of the index retrieval of word patterns: positional keys, word
// lengths and letter keys looked up in a small word-form index written here.
#include "core/feature_set.h"
#include "core/pool.h"
#include "corpus/corpus_index.h"
#include "corpus/grammar_state.h"
#include "corpus/hitset.h"
#include "corpus/index_lookups.h"
#include "corpus/index_test_support.h"
#include "query/combination_counts.h"
#include "query/index_retrieval.h"
#include "query/node_logic.h"
#include "query/position_sets.h"
#include "query/symbol_modes.h"
#include "query/tag_pattern_search.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks how searches are narrowed through index keys, and how the keys and label combinations for
// them are made. The fixture's tests write a small word-form index and pass a candidate set
// holding every word through the lookups, which take out the words their keys rule out. The other
// tests need no written index: they check the letter keys drawn from a pattern, the first-letter
// keys of a word logic, and the rows into which a table of feature sets is multiplied out, with
// plain and complemented positions filled in separate steps.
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
    // Stores for each word its length, each letter's place from the front and from the back, and
    // its letters and pairs with their occurrences plus one. "cat" at 10 gives 3, 1C, 2A, 3T, -3C,
    // -2A and -1T with count 1, and C, CA, A, AT and T with count 2.
    void SetUp() override
    {
        IndexFolderTest::SetUp();
        const std::vector<std::string> words = {"cat", "cot", "cattle", "act", "tactic", "dog", "at", "tat"};
        std::map<std::string, Postings> keys;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            // Positions rise with the word's place in the list and a word adds at most one entry
            // to a key, so the postings under each key stay ascending and free of duplicates.
            const auto position = static_cast<SentencePosition>(10 * (i + 1));
            positions_[w] = position;
            const int n = static_cast<int>(w.size());
            keys[std::to_string(n)].emplace_back(position, 1);
            // Letters are totalled per word first, because a repeated one must give a single
            // entry: "cattle" adds T once, with count 3.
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
        // positions_ runs by word, "act" first, but the set must be filled by position, from 10 to
        // 80.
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
        // A logic with children is searched as a tree, which updates the candidates in place; a
        // single pattern goes to the leaf search, whose returned set replaces the one passed in.
        if (logic->firstChild)
            SearchIndexForWildTree(logic, 0, candidates, count, true, false);
        else
            candidates = SearchIndexForLeafPattern(logic, 0, candidates, count, 0);
        std::vector<std::string> out;
        for (auto& [p, c] : EntriesOf(candidates))
            for (auto& [w, q] : positions_)
                if (q == p)
                    out.push_back(w);
        // The set runs by position, "cat" first; sorting lets the expected words be listed
        // alphabetically.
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

// The stored count must exceed the key's repeat: repeat 2 needs at least 3, which the three words
// with two t have, and repeat 1 needs at least 2, which all words with a t have.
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
    // The first search changed count and replaced its set, so both are made afresh.
    count = static_cast<std::uint32_t>(all_.size());
    left = FetchLetterKeyCandidates(keys, LdbTIndex, set_of(all_), count);
    EXPECT_EQ(count, 7u) << "every word with a t but dog";
    DeleteHitSet(left);
}

// The text has the runs "ab", "b" and "ab". The pair occurs twice and gives AB2, the b standing
// alone gives B1, and the letters inside the pairs get no keys of their own.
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
    // The head is a local variable, so the literal and set it holds itself are released separately
    // from the segments after it.
    FreePatternTail(&head);
    FreeBlock(head.literal);
    FreeCodeSet(head.set);
    ClearPatternSegment(&head);
}

// The count is the product of the plain set sizes, 2 x 3 = 6, with the open position left out.
// Marking the second set complemented takes its 3 out of the product and makes it a factor of 3 +
// 1 = 4: one for naming no value and one for each member.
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
    // With the plain set of two gone, only the complemented one remains, and the plain count falls
    // to the empty product 1.
    table.ReplaceSet(nullptr);
    EXPECT_EQ(table.remaining, 1);
    EXPECT_EQ(table.CountCombinations(factor), 1u);
    table.Clear();
    FeatureSetTable open;
    open.ComputeCounts();
    EXPECT_EQ(open.CountCombinations(factor), 1u);
    EXPECT_EQ(factor, 1u);
}

// A table of the given sets (null: an open position), counts made.
struct Table {
    FeatureSetTable table;
    explicit Table(std::vector<std::vector<std::uint32_t>> members, std::vector<bool> complemented = {})
    {
        table.positionCount = static_cast<int>(members.size());
        table.sets = static_cast<FeatureSet**>(PoolAlloc(members.size() * sizeof(FeatureSet*)));
        for (std::size_t i = 0; i < members.size(); ++i) {
            table.sets[i] = nullptr;
            if (members[i].empty())
                continue;
            table.sets[i] = FeatureSet::New(false, 512);
            for (std::uint32_t id : members[i])
                table.sets[i]->SetBit(id);
            // The complemented list may be shorter than the members; positions beyond its end are
            // plain.
            if (i < complemented.size() && complemented[i])
                table.sets[i]->flags |= FeatureSetComplemented;
        }
        table.ComputeCounts();
    }
    ~Table() { table.Clear(); }
};

std::vector<std::vector<std::uint32_t>> rows_of(CombinationRows& rows)
{
    std::vector<std::vector<std::uint32_t>> out;
    for (std::uint64_t r = 0; r < rows.rows; ++r)
        out.emplace_back(rows.Row(r), rows.Row(r) + rows.width);
    return out;
}

TEST(CombinationRows, TheFirstPlainPositionChangesFastest)
{
    const std::uint32_t u = NoValueId;
    // Row r takes member r % 2 of the first set and member r / 2 of the third, so row 3 holds 9
    // and 21. The open position holds NoValueId in each row.
    Table t({{7, 9}, {}, {20, 21, 22}});
    std::uint64_t factor = 0;
    ASSERT_EQ(t.table.CountCombinations(factor), 6u);
    CombinationRows rows;
    rows.Reset(6, t.table.positionCount);
    FillCombinationRows(t.table, rows);
    // Rows are padded to a whole label (function, category, flag word) and end in 0.
    const std::vector<std::vector<std::uint32_t>> want = {{7, u, 20, 0}, {9, u, 20, 0}, {7, u, 21, 0},
                                                          {9, u, 21, 0}, {7, u, 22, 0}, {9, u, 22, 0}};
    EXPECT_EQ(rows_of(rows), want);
}

TEST(CombinationRows, ComplementedPositionsNameNoValueFirstThenEachMember)
{
    const std::uint32_t u = NoValueId;
    // Two plain members at the function, three complemented ones at the flag word.
    Table t({{7, 9}, {}, {20, 21, 22}}, {false, false, true});
    std::uint64_t factor = 0;
    ASSERT_EQ(t.table.CountCombinations(factor), 2u);
    ASSERT_EQ(factor, 4u);
    CombinationRows rows, complements;
    rows.Reset(2, t.table.positionCount);
    FillCombinationRows(t.table, rows);
    EXPECT_EQ(rows_of(rows), (std::vector<std::vector<std::uint32_t>>{{7, u, u, 0}, {9, u, u, 0}}));
    complements.Reset(factor, t.table.positionCount);
    // Row 1, with 9 in front, is repeated in each complement row, and only the complemented
    // position changes.
    FillCombinationRowsWithPrefix(t.table, rows.Row(1), complements);
    EXPECT_EQ(rows_of(complements), (std::vector<std::vector<std::uint32_t>>{
                                        {9, u, u, 0}, {9, u, 20, 0}, {9, u, 21, 0}, {9, u, 22, 0}}));
    // Two complemented positions of one member each: the row naming both
    // comes last, after the two naming one.
    Table two({{7}, {}, {20}, {30}}, {false, false, true, true});
    ASSERT_EQ(two.table.CountCombinations(factor), 1u);
    ASSERT_EQ(factor, 4u);
    rows.Reset(1, two.table.positionCount);
    FillCombinationRows(two.table, rows);
    complements.Reset(factor, two.table.positionCount);
    // The first complemented position changes fastest here too: after the row naming none come 20,
    // then 30, then both.
    FillCombinationRowsWithPrefix(two.table, rows.Row(0), complements);
    EXPECT_EQ(rows_of(complements),
              (std::vector<std::vector<std::uint32_t>>{
                  {7, u, u, u, 0}, {7, u, 20, u, 0}, {7, u, u, 30, 0}, {7, u, 20, 30, 0}}));
}

TEST(CombinationRows, ATableWithoutPositionsCountsNothing)
{
    FeatureSetTable empty;
    empty.ComputeCounts();
    // Both start at 7, so the zeros below must have been written by the call.
    std::uint32_t count = 7, total = 7;
    EXPECT_EQ(CountFeatureCombinationHits(empty, count, total, nullptr), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(total, 0u);
}

TEST(FirstLetterKeys, TheLettersAWordCanBeginWith)
{
    struct Case {
        const char* pattern;
        const char* keys;
    };
    // As "1*" shows, @ stands for a beginning that is not a letter; "*" allows it and all 26
    // letters. In the last row the second pattern leaves the first letter open, so B remains.
    const Case cases[] = {
        {"b*", "B"},       {"{ab}x*", "AB"}, {"*", "@ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"1*", "@"},       {"b* c*", "BC"}, // alternatives: either
        {"b* & ?a*", "B"},                  // both: what both allow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        WILD_PROP* logic = CompileWordLogic(c.pattern);
        ASSERT_NE(logic, nullptr);
        // The longest answer has 27 characters, which leaves room for the closing null.
        char keys[32];
        int length = -1;
        GetInitialLetterKeys(logic, keys, sizeof keys, length);
        EXPECT_STREQ(keys, c.keys);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.keys)));
        DeleteNodeLogic(logic);
    }
}

} // namespace
