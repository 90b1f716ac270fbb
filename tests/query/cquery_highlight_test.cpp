// The arrangements of a fragment leaf's last match shown on the tree and
// the sentence, and a whole query matched and marked in one tree.
#include "cquery_test_support.h"
#include "tree_stage_support.h"

#include "query/highlight_record.h"

#include <cstring>

namespace {

// The registry's colour slots and shown sets, as a test sets them.
struct RecordDouble {
    int slot = -1;
    std::uint32_t shownUnit = 0;
};

QueryResult* as_record(RecordDouble& record) { return reinterpret_cast<QueryResult*>(&record); }

class CQueryHighlight : public CQueryTest {
protected:
    void SetUp() override
    {
        CQueryTest::SetUp();
        CQueryServices services;
        services.colourSlot = [](const QueryResult* r) {
            return reinterpret_cast<const RecordDouble*>(r)->slot;
        };
        services.showsUnit = [](QueryResult* r, std::uint32_t unit) {
            return reinterpret_cast<RecordDouble*>(r)->shownUnit == unit;
        };
        SetCQueryServices(services);
        tree_ = ReadTreeText(kChasedSentence);
        firstWord_ = ChainCorpusWords(tree_.get());
    }
    void TearDown() override
    {
        FreeMatchRecords(tree_.get());
        tree_.reset();
        CQueryTest::TearDown();
    }

    // A prepared fragment leaf answered by the record double (which the
    // leaf never follows itself); the caller owns it.
    static CQUERY* Answered(const char* fragment, RecordDouble& record)
    {
        CQUERY* leaf = MatchableFragmentLeaf(fragment).release();
        EXPECT_NE(leaf, nullptr) << fragment;
        if (leaf)
            leaf->record = as_record(record);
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
    RecordDouble record{2, 0};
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
    RecordDouble phrases{0, 0}, verbs{1, 0}, adverbs{2, 0}, missing{3, 0}, list{5, 42};
    QueryPtr query =
        Group(false, {Group(true, {Answered("NP\n N\n", phrases), Answered("VP\n", verbs)}).release(),
                      Answered("AVP\n", adverbs)});
    CQUERY* selection = Leaf(QuerySelectionList, "list", nullptr, SelectionListField).release();
    selection->record = as_record(list);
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
