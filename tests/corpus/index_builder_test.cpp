// The builder's indexes against the trees they were built from: every label,
// word and mark-up token of the sample corpus looked up through the index
// answers what a scan of the trees finds, and wildcard word patterns answer
// at least every sentence the scan finds.
#include "index_sample_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using IndexBuilderTest = SampleIndexTest;

TEST_F(IndexBuilderTest, EveryLabelFindsExactlyTheSentencesOfItsNodes)
{
    // Slot 0 collects nodes whose ignored value is below 1, slot 1 the rest. They correspond to
    // bits 1 and 2 of the search mask.
    std::map<std::string, Counts> scanned[2];
    ForEachNode([&](SentencePosition p, const TreeNode* node) {
        const std::string code = CodeOf(node);
        // Nodes without a label are left out. Each other node adds one to its sentence, so a label
        // standing twice in a sentence has the count 2 there.
        if (!code.empty())
            ++scanned[node->ignored >= 1 ? 1 : 0][code][p];
    });
    std::set<std::string> codes;
    for (auto& material : scanned)
        for (auto& [code, counts] : material)
            codes.insert(code);
    // A floor on the sample's size, since the loop below would pass without checking anything if
    // the scan found no labels.
    ASSERT_GT(codes.size(), 50u);
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        for (int mask : {1, 2, 3}) {
            // Mask 3 adds both slots: a sentence with two plain nodes and one ignored node of this
            // label is expected with 3. A label seen only in ignored nodes has to give an empty
            // answer for mask 1.
            Counts expected;
            for (int m = 0; m < 2; ++m)
                if (mask & (1 << m))
                    for (auto& [p, c] : scanned[m][code])
                        expected[p] += c;
            std::uint32_t count = 0, total = 0;
            int flag = 2;
            HitSetChunk* set =
                SearchIndexByKind(code.c_str(), count, total, mask, nullptr, false, nullptr, flag, 2);
            EXPECT_EQ(counts_of(set), expected) << "mask " << mask;
            DeleteHitSet(set);
        }
    }
}

TEST_F(IndexBuilderTest, EveryWordFindsExactlyTheSentencesWhereItStands)
{
    std::set<std::string> words;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        if (const char* word = WordOf(node))
            words.insert(word);
    });
    ASSERT_GT(words.size(), 200u);
    for (const std::string& word : words) {
        // Words that are patterns themselves are asked for as patterns below.
        if (word.find_first_of("*?{^~&|") != std::string::npos)
            continue;
        SCOPED_TRACE(word);
        // Both sides are compared with their counts, so a right sentence with a wrong number of
        // occurrences fails as well.
        EXPECT_EQ(IndexWords(word.c_str()), ScanWords(word.c_str()));
    }
}

TEST_F(IndexBuilderTest, WildcardWordPatternsFindEverySentenceTheScanFinds)
{
    std::set<std::string> patterns;
    std::set<std::string> words;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        // The slices below need at least three characters: for a shorter word, size() - 3 would
        // wrap round and substr would throw. The cast is needed because isalpha is undefined for
        // negative char values.
        if (const char* word = WordOf(node))
            if (std::strlen(word) >= 3 && std::isalpha(static_cast<unsigned char>(word[0])))
                words.insert(word);
    });
    for (const std::string& w : words) {
        // The limit is tested before a word adds its patterns, so the set can pass 401 by up to
        // four. Words come in sorted order, so the patterns are drawn from the start of the
        // vocabulary.
        if (patterns.size() > 400)
            break;
        // From "house" these five lines make "ho*", "*use", "h?use", "*ou*" and "h*e"; the set
        // drops patterns that several words share.
        patterns.insert(w.substr(0, 2) + "*");
        patterns.insert("*" + w.substr(w.size() - 3));
        patterns.insert(w.substr(0, 1) + "?" + w.substr(2));
        patterns.insert("*" + w.substr(1, 2) + "*");
        patterns.insert(w.substr(0, 1) + "*" + w.substr(w.size() - 1));
    }
    for (const char* extra : {"*", "?", "??", "*e*e*", "{st}*", "{~aeiou}*", "*ing", "un*", "^@*"})
        patterns.insert(extra);
    std::size_t nonEmpty = 0;
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        const Counts scanned = ScanWords(pattern.c_str());
        const Counts found = IndexWords(pattern.c_str());
        // Counts are dropped here, because the index may answer with more than the scan and only
        // missing sentences are an error.
        const std::set<SentencePosition> want = sentences_of(scanned), got = sentences_of(found);
        // std::includes needs both ranges sorted, which the sets guarantee.
        EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
            << want.size() << " scanned, " << got.size() << " found";
        nonEmpty += !want.empty();
    }
    // A pattern without scanned sentences passes the inclusion whatever the index returns, so more
    // than half of the patterns must have some.
    EXPECT_GT(nonEmpty, patterns.size() / 2);
}

TEST_F(IndexBuilderTest, MarkupTokensFindTheSentencesThatCarryThem)
{
    std::map<std::string, Counts> scanned;
    ForEachNode([&](SentencePosition p, const TreeNode* node) {
        // Text on both sides of a node is scanned, and a token occurring in both adds to the same
        // sentence's count.
        for (const DLLIST* list : {node->textBefore, node->textAfter})
            if (list)
                for (const std::string& token : TextListWords(list))
                    if (token.size() >= 2 && token.front() == '<' && token.back() == '>' &&
                        !(token.size() > 3 && token[1] == '#'))
                        ++scanned[token][p];
    });
    // The per-sentence markers are not indexed.
    std::uint32_t count = 0, total = 0;
    int flag = 2;
    // The marker must give no set at all, so there is nothing to free.
    EXPECT_EQ(SearchIndexByKind("<#1:1:A>", count, total, 3, nullptr, false, nullptr, flag, 1), nullptr);
    for (const auto& [token, counts] : scanned) {
        SCOPED_TRACE(token);
        HitSetChunk* set =
            SearchIndexByKind(token.c_str(), count, total, 3, nullptr, false, nullptr, flag, 1);
        // The scan does not separate ignored nodes from the others, which is why the lookup uses
        // mask 3.
        EXPECT_EQ(counts_of(set), counts);
        DeleteHitSet(set);
    }
}

TEST_F(IndexBuilderTest, BaseSelectionsCountEntriesAndWords)
{
    // Distinct pairs of word and label: a word seen under two labels makes two records, however
    // often each occurs.
    std::set<std::pair<std::string, std::string>> records;
    std::set<std::string> words, folded;
    std::set<std::string> labels;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        // Labels are taken from every node, with or without a word, and an empty label counts as
        // one more value here.
        labels.insert(CodeOf(node));
        if (const char* word = WordOf(node)) {
            records.emplace(word, CodeOf(node));
            words.insert(word);
            std::string f = word;
            for (char& c : f)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            folded.insert(f);
        }
    });
    std::uint32_t count = 0, total = 0;
    // With false as the last argument the set returned is the shared one, so these calls leave
    // nothing to delete.
    GetBaseSelection(2, count, total, false);
    EXPECT_EQ(count, records.size());
    GetBaseSelection(1, count, total, false);
    EXPECT_EQ(count, words.size());
    GetBaseSelection(0, count, total, false);
    EXPECT_EQ(count, folded.size());
    GetBaseSelection(3, count, total, false);
    EXPECT_EQ(count, labels.size());
    // Cached: the same set twice; copies are the caller's own.
    HitSetChunk* a = GetBaseSelection(2, count, total, false);
    EXPECT_EQ(GetBaseSelection(2, count, total, false), a);
    HitSetChunk* c1 = GetBaseSelection(2, count, total, true);
    HitSetChunk* c2 = GetBaseSelection(2, count, total, true);
    EXPECT_NE(c1, c2);
    // The copies are separate sets with the same entries as the cached one, and each is freed by
    // the test.
    EXPECT_EQ(EntriesOf(c1), EntriesOf(a));
    DeleteHitSet(c1);
    DeleteHitSet(c2);
    // Projecting every entry onto the word starts gives one position per word.
    HitSetChunk* all = GetBaseSelection(2, count, total, true);
    // This works on a copy because the projection and the expansion change the set they are given,
    // and the cached one must stay whole for later calls.
    ProjectOntoBaseSelection(all, count, 1);
    EXPECT_EQ(count, words.size());
    // The expansion undoes the projection: a word with three records shrinks to one position and
    // grows back to three.
    ExpandHitsToMarkedUnits(all, count);
    EXPECT_EQ(count, records.size());
    DeleteHitSet(all);
    // The default word key holds every node.
    HitSetChunk* every = LookupWordIndexHits(nullptr, count, total, 3, nullptr);
    std::uint32_t nodes = 0;
    ForEachNode([&](SentencePosition, const TreeNode*) { ++nodes; });
    // The total counts occurrences, so it has to equal the number of nodes, including those
    // without a word.
    EXPECT_EQ(total, nodes);
    DeleteHitSet(every);
    EXPECT_FALSE(ProbeCodedWordKey());
}

TEST_F(IndexBuilderTest, SortOrderHoldsEverySentenceKeyedByItsOrdinal)
{
    std::vector<SentencePosition> sentences;
    ForEachNode([&](SentencePosition p, const TreeNode*) {
        // Comparing with the last position alone is enough because the nodes of a sentence are
        // visited together; the list keeps the order of the walk.
        if (sentences.empty() || sentences.back() != p)
            sentences.push_back(p);
    });
    ASSERT_GT(sentences.size(), 1u);
    std::uint32_t count = 0, total = 0;
    HitSetChunk* order = GetBaseSelection(5, count, total, true);
    ASSERT_EQ(count, sentences.size());
    std::size_t i = 0;
    for (const HitSetChunk* chunk = order; chunk; chunk = chunk->next)
        for (std::uint32_t k = 0; k < chunk->used; ++k, ++i) {
            // The index i runs on across chunks, so it is checked before use in case the chain
            // holds more entries than the reported count.
            ASSERT_LT(i, sentences.size());
            EXPECT_EQ(chunk->positions[k], sentences[i]);
            ASSERT_NE(chunk->keys, nullptr);
            // Keys start at 1: the first sentence has key 1 although its index in the list is 0.
            EXPECT_EQ(chunk->keys[k], static_cast<std::int32_t>(i + 1));
        }
    // The reported count was checked above; this confirms that the chain itself holds as many
    // entries.
    EXPECT_EQ(i, sentences.size());
    DeleteHitSet(order);
}

} // namespace
