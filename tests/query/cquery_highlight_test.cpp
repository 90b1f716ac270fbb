// The arrangements of a fragment leaf's last match shown on the tree and
// the sentence, and a whole query matched and marked in one tree.
#include "cquery_test_support.h"
#include "tree_stage_support.h"

#include "corpus/hitset.h"
#include "query/highlight_record.h"
#include "query/query_registry.h"

#include <cstring>
#include <memory>

namespace {

// A record of the registry with its colour slot (the leaves never register).
QueryResult record_of_slot(int slot)
{
    QueryResult record{};
    record.colourSlot = slot;
    return record;
}

class CQueryHighlight : public CQueryTest {
protected:
    void SetUp() override
    {
        CQueryTest::SetUp();
        tree_ = ReadTreeText(kChasedSentence);
        firstWord_ = ChainCorpusWords(tree_.get());
    }
    void TearDown() override
    {
        FreeMatchRecords(tree_.get());
        tree_.reset();
        CQueryTest::TearDown();
    }

    // A prepared fragment leaf answered by the record; the caller owns it.
    static CQUERY* Answered(const char* fragment, QueryResult& record)
    {
        CQUERY* leaf = MatchableFragmentLeaf(fragment).release();
        EXPECT_NE(leaf, nullptr) << fragment;
        if (leaf)
            leaf->record = &record;
        return leaf;
    }
    TreeNode* NodeOfWord(const char* text) const
    {
        for (WordRecord* w = firstWord_; w; w = w->next)
            if (std::strcmp(w->text, text) == 0)
                return w->leaf;
        return nullptr;
    }

    TreePtr tree_;
    WordRecord* firstWord_ = nullptr;
};

// The noun phrases of Ann, Bob and the dog: arrangements 0, 1 and 2.
TEST_F(CQueryHighlight, CurrentArrangementTakesTheColourAndTheOthersTheTint)
{
    QueryResult record = record_of_slot(2);
    QueryPtr leaf(Answered("NP\n N\n", record));
    ASSERT_EQ(leaf->MatchTree(tree_.get(), firstWord_), 3);
    TreeNode* phrases[] = {NodeOfWord("Ann")->parent, NodeOfWord("Bob")->parent, NodeOfWord("dog")->parent};

    int index = 1;
    WordRecord* from = nullptr;
    WordRecord* to = nullptr;
    leaf->HighlightArrangements(index, true, true, &from, &to);
    EXPECT_EQ(index, -2) << "lowered by the leaf's three matches";
    ASSERT_NE(from, nullptr);
    EXPECT_STREQ(from->text, "Bob");
    EXPECT_EQ(to, from);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const HighlightRecord* h = phrases[k]->highlight;
        ASSERT_NE(h, nullptr);
        if (k == 1) {
            EXPECT_EQ(h->mask, 3u) << "the origin's entry";
            EXPECT_EQ(h->colour, SlotColour(2));
        } else {
            EXPECT_EQ(h->mask, 0u) << "a tint";
            EXPECT_EQ(h->colour, SlotTint(2));
        }
    }

    // An index past the leaf's arrangements: every one is a tint.
    FreeMatchRecords(tree_.get());
    index = 3;
    from = nullptr;
    leaf->HighlightArrangements(index, true, true, &from, &to);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(from, nullptr);
    for (TreeNode* phrase : phrases)
        EXPECT_EQ(phrase->highlight->mask, 0u);

    // Not the current row: every arrangement is marked.
    FreeMatchRecords(tree_.get());
    index = 0;
    leaf->HighlightArrangements(index, false, true, &from, &to);
    EXPECT_EQ(index, 0) << "only a counting leaf of the current row moves the index";
    for (TreeNode* phrase : phrases)
        EXPECT_NE(phrase->highlight->mask, 0u);

    // After the arrangements are freed there is nothing to mark.
    FreeMatchRecords(tree_.get());
    EXPECT_EQ(leaf->FreeMatchArrangements(), 0);
    EXPECT_EQ(leaf->matchCount, 0);
    leaf->HighlightArrangements(index, false, true, &from, &to);
    EXPECT_EQ(phrases[0]->highlight, nullptr);
}

// or(and(NP over N, VP), AVP): the groups' products summed; a group whose
// leaves all fail adds nothing and is marked only when all are asked for;
// a selection list that holds the unit sets its slot's bit.
TEST_F(CQueryHighlight, QueryCountsProductsOfMatchedGroups)
{
    QueryResult phrases = record_of_slot(0), verbs = record_of_slot(1), adverbs = record_of_slot(2),
                missing = record_of_slot(3), list = record_of_slot(5);
    struct SetDeleter {
        void operator()(HitSetChunk* set) const { DeleteHitSet(set); }
    };
    std::unique_ptr<HitSetChunk, SetDeleter> shown(NewHitSet());
    ASSERT_NE(shown, nullptr);
    list.shownSet = shown.get();
    for (SentencePosition unit : {7u, 42u, 99u})
        AppendToHitSet(list.shownSet, unit, 1);
    QueryPtr query =
        Group(false, {Group(true, {Answered("NP\n N\n", phrases), Answered("VP\n", verbs)}).release(),
                      Answered("AVP\n", adverbs)});
    CQUERY* selection = Leaf(QuerySelectionList, "list", nullptr, SelectionListField).release();
    selection->record = &list;
    QueryPtr failing = Group(
        false, {Group(true, {Answered("PP\n", missing), selection}).release(), Answered("AVP\n", adverbs)});

    int index = 0;
    std::uint32_t mask = 99;
    WordRecord* from = nullptr;
    WordRecord* to = nullptr;
    EXPECT_EQ(CQUERY::MatchAndMarkTree(query.get(), tree_.get(), firstWord_, 42, index, false, &from, &to,
                                       mask, false),
              3 * 1 + 1);
    EXPECT_EQ(mask, 0u);
    EXPECT_NE(NodeOfWord("today")->parent->highlight, nullptr);
    FreeMatchRecords(tree_.get());

    EXPECT_EQ(CQUERY::MatchAndMarkTree(failing.get(), tree_.get(), firstWord_, 42, index, false, &from, &to,
                                       mask, false),
              1);
    EXPECT_EQ(mask, 1u << 5);
    EXPECT_EQ(CQUERY::MatchAndMarkTree(failing.get(), tree_.get(), firstWord_, 41, index, false, &from, &to,
                                       mask, true),
              1);
    EXPECT_EQ(mask, 0u) << "another unit";

    // One leaf as the whole query is one group.
    auto* alone = static_cast<CQUERY*>(query->firstChild->nextSibling);
    EXPECT_EQ(
        CQUERY::MatchAndMarkTree(alone, tree_.get(), firstWord_, 42, index, false, &from, &to, mask, false),
        1);
    EXPECT_EQ(
        CQUERY::MatchAndMarkTree(nullptr, tree_.get(), firstWord_, 42, index, false, &from, &to, mask, true),
        0);
}

} // namespace
