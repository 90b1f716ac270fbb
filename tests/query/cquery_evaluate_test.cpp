// A logical query answered over its leaves' hit sets: the count rules of or
// and and, negation against the set of all sentences, counting leaves, and
// the count of one changed sentence for a whole query.
#include "query_registry_support.h"

#include <random>

namespace {

using Model = std::map<std::uint32_t, std::uint32_t>; // position, count

// Builds registered leaves with known hit sets and evaluates queries over a corpus of sentences 1
// to kAll. The sets live in the leaves' records, not in the leaves, so two leaves with the same
// label see the same hits.
class CQueryEvaluate : public QueryRegistryTest {
protected:
    void SetUp() override
    {
        QueryRegistryTest::SetUp();
        WriteUniverse(kAll);
    }
    // Gives a registered leaf's record the entries, when it has none yet.
    static void GiveSet(CQUERY* leaf, const Model& entries)
    {
        QueryResult* record = leaf->record;
        ASSERT_NE(record, nullptr);
        // A shared record may already have been filled by an earlier leaf, and appending again
        // would double its hits. An empty model leaves both fields zero, so such a record still
        // counts as unfilled.
        if (record->set || record->treeCount)
            return;
        // The map iterates by ascending position, so the hit set is appended to in sentence order.
        // With no entries the loop never runs and set stays null, which is how an empty result
        // looks to Evaluate.
        for (const auto& [position, count] : entries) {
            if (!record->set)
                record->set = NewHitSet();
            AppendToHitSet(record->set, position, count);
            record->hitCount += count;
        }
        // hitCount sums the counts while treeCount is the number of sentences: {1:2, 2:3} gives 5
        // and 2.
        record->treeCount = static_cast<std::uint32_t>(entries.size());
    }
    // A mark-up leaf named for its set; leaves of one name share one record.
    static CQUERY* PlainLeaf(const std::string& name, const Model& entries, bool negated = false)
    {
        CQUERY* leaf = CQUERY::ConstructLeaf(QueryMarkup, ("<" + name + ">").c_str(), nullptr, 0);
        if (negated)
            leaf->flags |= PropNegated;
        // Registering is what attaches a record to the leaf, so it has to come before GiveSet,
        // which requires one.
        CQUERY::RegisterLeaves(leaf, RegisterWantResult);
        GiveSet(leaf, entries);
        return leaf;
    }
    // A fragment leaf (countable) named by its word.
    static CQUERY* FragmentWithSet(const std::string& word, const Model& entries)
    {
        // The word is part of the label, so different words lead to different records.
        CQUERY* leaf = FragmentLeaf(("NP\n NPHD,N {" + word + "}\n").c_str()).release();
        CQUERY::RegisterLeaves(leaf, RegisterWantResult);
        GiveSet(leaf, entries);
        return leaf;
    }
    static Model Evaluated(CQUERY* node)
    {
        // The caller owns the set that Evaluate returns, so the entries are copied out before it
        // is deleted. The two output numbers are checked against the entries in every evaluation:
        // {1:2, 2:3} must report count 2 and total 5.
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = node->Evaluate(count, total);
        Model entries = Entries(set);
        DeleteHitSet(set);
        EXPECT_EQ(count, entries.size());
        std::uint32_t sum = 0;
        for (const auto& entry : entries)
            sum += entry.second;
        EXPECT_EQ(total, sum);
        return entries;
    }
    static constexpr std::uint32_t kAll = 8;
};

TEST_F(CQueryEvaluate, OrTakesTheCountsOfItsCountingLeaves)
{
    // Sentence 2 is the one in both sets, with 3 hits in the first and 7 in the second. When
    // neither leaf counts, the first count met stays, 3; when one counts, its own count wins; when
    // both do, they add up to 10. Sentences 1 and 3 lie in a single set and keep their count
    // whichever leaf counts.
    const Model first{{1, 2}, {2, 3}}, second{{2, 7}, {3, 1}};
    struct Case {
        bool firstCounts, secondCounts;
        Model expected;
    } cases[] = {
        {false, false, {{1, 2}, {2, 3}, {3, 1}}},
        {false, true, {{1, 2}, {2, 7}, {3, 1}}},
        {true, false, {{1, 2}, {2, 3}, {3, 1}}},
        {true, true, {{1, 2}, {2, 10}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstCounts << c.secondCounts);
        QueryPtr query = Group(false, {FragmentWithSet("a", first), FragmentWithSet("b", second)});
        static_cast<CQUERY*>(query->firstChild)->counting = c.firstCounts;
        static_cast<CQUERY*>(query->firstChild->nextSibling)->counting = c.secondCounts;
        EXPECT_EQ(Evaluated(query.get()), c.expected);
    }
}

TEST_F(CQueryEvaluate, AndKeepsTheCountingLeafsCount)
{
    const Model first{{1, 2}, {2, 3}}, second{{2, 7}, {3, 1}};
    for (bool secondCounts : {false, true}) {
        SCOPED_TRACE(secondCounts);
        QueryPtr query = Group(true, {FragmentWithSet("a", first), FragmentWithSet("b", second)});
        static_cast<CQUERY*>(query->firstChild->nextSibling)->counting = secondCounts;
        // Sentence 2 alone is in both sets. Its count is the accumulated 3, unless the second leaf
        // is the counting one and brings in its 7. Unlike or, the counts are not added here.
        EXPECT_EQ(Evaluated(query.get()), (Model{{2, secondCounts ? 7u : 3u}}));
    }
}

TEST_F(CQueryEvaluate, NegatedFirstChildOfAndGroupIsTheCorpusLessIt)
{
    // Without a the corpus is 3 to 8, and b cuts that to 3 and 4. The counts come from the first
    // child's complement, so b's 6 and 2 do not appear.
    QueryPtr query =
        Group(true, {PlainLeaf("a", {{1, 4}, {2, 1}}, true), PlainLeaf("b", {{2, 5}, {3, 6}, {4, 2}})});
    // The corpus less a gives count 1 to every sentence it keeps.
    EXPECT_EQ(Evaluated(query.get()), (Model{{3, 1}, {4, 1}}));
}

TEST_F(CQueryEvaluate, AndNotEmptyLeavesTheValueAlone)
{
    const Model a{{1, 4}, {5, 2}};
    // Taking nothing away must also leave the counts 4 and 2 as they are. Building the complement
    // of the empty leaf and intersecting would reach the same sentences.
    QueryPtr query = Group(true, {PlainLeaf("a", a), PlainLeaf("empty", {}, true)});
    EXPECT_EQ(Evaluated(query.get()), a);
}

TEST_F(CQueryEvaluate, NegatedNodeWithEmptyValueIsEveryCorpusSentence)
{
    // With no earlier value to subtract from, the negation is taken against the corpus, so an
    // empty leaf turns into sentences 1 to 8 with count 1.
    QueryPtr leaf(PlainLeaf("empty", {}, true));
    Model all;
    for (std::uint32_t p = 1; p <= kAll; ++p)
        all[p] = 1;
    EXPECT_EQ(Evaluated(leaf.get()), all);
}

TEST_F(CQueryEvaluate, NegationWithoutTheSetOfAllSentencesIsEmpty)
{
    // SetUp wrote this file, and the complement is built from it. When it is gone, a negated leaf
    // yields an empty result and not an error.
    std::filesystem::remove(std::filesystem::path(VariablesFolder) / "corpus.SSI");
    QueryPtr leaf(PlainLeaf("a", {{1, 1}}, true));
    EXPECT_TRUE(Evaluated(leaf.get()).empty());
}

TEST_F(CQueryEvaluate, AndGroupStopsAtAnEmptyValue)
{
    // a and b share no sentence, so the value is empty before the third child. The negated c would
    // match seven sentences by itself, but within an and group it must not bring any back.
    QueryPtr query =
        Group(true, {PlainLeaf("a", {{1, 1}}), PlainLeaf("b", {{2, 1}}), PlainLeaf("c", {{3, 1}}, true)});
    EXPECT_TRUE(Evaluated(query.get()).empty());
}

TEST_F(CQueryEvaluate, LeafWithoutRecordIsEmpty)
{
    // The leaf is never registered, so it has no record, and Evaluate has to cope with the null
    // pointer.
    QueryPtr leaf = Leaf(QueryMarkup, "<x>", nullptr, 0);
    EXPECT_TRUE(Evaluated(leaf.get()).empty());
}

// Random queries over leaves with random sets, against the same formula
// worked out on ordered maps: or keeps the first count met, and keeps the
// accumulated count, a negated node is every sentence (count 1) less its value.
class QueryModel {
public:
    // The sets are held by reference, so the vector must outlive the model.
    explicit QueryModel(const std::vector<Model>& sets, std::uint32_t all) : sets_(sets), all_(all) {}
    Model Value(const CQUERY* node, const std::map<const CQUERY*, int>& setOf) const
    {
        Model v = Unnegated(node, setOf);
        if (!(node->flags & PropNegated))
            return v;
        // The complement is taken after the node's own value is complete, so a negated group is
        // inverted as a whole. The counts of the value are dropped and each remaining sentence
        // gets 1.
        Model rest;
        for (std::uint32_t p = 1; p <= all_; ++p)
            if (!v.count(p))
                rest[p] = 1;
        return rest;
    }

private:
    Model Unnegated(const CQUERY* node, const std::map<const CQUERY*, int>& setOf) const
    {
        if (!node->firstChild)
            return sets_[setOf.at(node)];
        auto* child = static_cast<const CQUERY*>(node->firstChild);
        Model v = Value(child, setOf);
        // The operator is read from the second child, because the first child's bit says nothing
        // reliable about its group. A lone child has no operator to apply, so the result is its
        // value either way.
        const bool isAnd =
            child->nextSibling && (static_cast<const CQUERY*>(child->nextSibling)->flags & PropAnd);
        for (child = static_cast<const CQUERY*>(child->nextSibling); child;
             child = static_cast<const CQUERY*>(child->nextSibling)) {
            const Model s = Value(child, setOf);
            if (isAnd) {
                Model kept;
                // Intersection keeps the count already in v: {2:3} and {2:7} give {2:3}.
                for (const auto& [p, c] : v)
                    if (s.count(p))
                        kept[p] = c;
                v = kept;
            } else {
                // emplace does not overwrite an existing key, which is exactly the rule that the
                // first count met stays. Assigning with [] would let later children win.
                for (const auto& [p, c] : s)
                    v.emplace(p, c);
            }
        }
        return v;
    }

    const std::vector<Model>& sets_;
    std::uint32_t all_;
};

TEST_F(CQueryEvaluate, RandomQueriesAgreeWithAModel)
{
    constexpr std::uint32_t kPositions = 40;
    // Replaces the 8 sentences written by SetUp; the model must be given the same number, or the
    // negations would disagree.
    WriteUniverse(kPositions);
    // The seed is fixed and the numbers are reduced with %, not with a library distribution, whose
    // results may differ between implementations. A failing query number thus means the same
    // sequence on another run.
    std::mt19937 rng(20261217);
    std::vector<Model> sets(6);
    // These leaves keep the six records and their hit sets alive across all queries. Without them
    // a record could vanish with the last query that used it.
    std::vector<QueryPtr> owners;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        // Set 0 is always empty, so the empty-value branches are certain to be available; the
        // others hold up to about 99 percent of the positions.
        const int percent = k == 0 ? 0 : static_cast<int>(rng() % 100);
        for (std::uint32_t p = 1; p <= kPositions; ++p)
            if (static_cast<int>(rng() % 100) < percent)
                sets[k][p] = 1 + rng() % 5;
        owners.emplace_back(PlainLeaf("m" + std::to_string(k), sets[k]));
    }
    const QueryModel model(sets, kPositions);
    std::map<const CQUERY*, int> setOf; // each leaf's set

    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    auto make = [&](auto& self, int depth) -> CQUERY* {
        if (depth == 0 || rng() % 3 == 0) {
            const int k = static_cast<int>(rng() % sets.size());
            // The label repeats that of an owner leaf but is not registered yet. Registering the
            // finished tree later joins the leaf to the owner's record, so no hits need to be
            // given here.
            CQUERY* leaf =
                CQUERY::ConstructLeaf(QueryMarkup, ("<m" + std::to_string(k) + ">").c_str(), nullptr, 0);
            setOf[leaf] = k;
            if (rng() % 3 == 0)
                leaf->flags |= PropNegated;
            return leaf;
        }
        std::vector<CQUERY*> children;
        const int n = 2 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i)
            children.push_back(self(self, depth - 1));
        auto* group = static_cast<CQUERY*>(CQUERY().Create());
        const bool isAnd = rng() % 2 == 0;
        group->type = isAnd ? QueryAndLabelled : QueryOrLabelled;
        for (CQUERY* child : children) {
            // The bit is set or cleared on all children, so that they agree on the operator, while
            // the other flags, such as a child's negation, are kept.
            child->flags = isAnd ? (child->flags | PropAnd) : (child->flags & ~PropAnd);
            ABSTREE::AppendChild(group, child);
        }
        if (rng() % 4 == 0)
            group->flags |= PropNegated;
        return group;
    };
    int nonEmpty = 0;
    for (int q = 0; q < 300; ++q) {
        SCOPED_TRACE(q);
        // The map is keyed by node address, and a new query may get the addresses of a destroyed
        // one, so old entries must go.
        setOf.clear();
        QueryPtr query(make(make, 3));
        CQUERY::RegisterLeaves(query.get(), RegisterWantResult);
        const Model expected = model.Value(query.get(), setOf);
        ASSERT_EQ(Evaluated(query.get()), expected);
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 100) << "the queries should not mostly be empty";
    // The six owners' records are all that remain: the random leaves shared them, and the
    // destroyed queries left none behind.
    EXPECT_EQ(RegistrySize(), static_cast<int>(sets.size()));
}

// ---- counting leaves ----

TEST_F(CQueryEvaluate, MakeCountingLeafMovesTheThirdLeafFirst)
{
    QueryPtr group =
        Group(true, {FragmentWithSet("a", {}), FragmentWithSet("b", {}), FragmentWithSet("c", {{1, 1}})});
    auto* a = static_cast<CQUERY*>(group->firstChild);
    auto* b = static_cast<CQUERY*>(a->nextSibling);
    auto* c = static_cast<CQUERY*>(b->nextSibling);
    // Clearing the bit sets up the risky case. Once a is no longer first its bit is read as the
    // group's operator, so the move has to set it again; otherwise the and group could be taken
    // for an or.
    a->flags &= ~PropAnd; // the first child as a simplified group may carry either bit
    ASSERT_EQ(c->MakeCountingLeaf(), 1);
    EXPECT_EQ(group->firstChild, c);
    EXPECT_EQ(c->nextSibling, a);
    // The other two keep their order, so moving c changes nothing but which leaf comes first.
    EXPECT_EQ(a->nextSibling, b);
    EXPECT_EQ(b->nextSibling, nullptr);
    EXPECT_TRUE(a->flags & PropAnd);
    EXPECT_EQ(c->counting, 1);
}

TEST_F(CQueryEvaluate, OnlyCountableLeavesBecomeCountingLeaves)
{
    QueryPtr negated(FragmentWithSet("a", {}));
    negated->flags |= PropNegated;
    QueryPtr deferred = FragmentLeaf("NP\n NPHD,N {deferred}\n");
    // Registering with 0 where the other leaves ask for a result is what leaves this record
    // deferred; the assertion makes sure that the refusal below is tested on such a record.
    CQUERY::RegisterLeaves(deferred.get(), 0);
    ASSERT_EQ(deferred->record->flags, ResultDeferred);
    QueryPtr mark(PlainLeaf("mark", {}));
    QueryPtr unregistered = FragmentLeaf("NP\n");
    for (CQUERY* leaf : {negated.get(), deferred.get(), mark.get()})
        EXPECT_EQ(leaf->MakeCountingLeaf(), 0);
    // Having no record at all is no obstacle, so a fragment can be chosen before it is registered.
    EXPECT_EQ(unregistered->MakeCountingLeaf(), 1);
}

TEST_F(CQueryEvaluate, ChooseCountingLeavesPicksEachGroupsFirstCountable)
{
    QueryPtr root = Group(
        false,
        {Group(true, {PlainLeaf("m", {}), FragmentWithSet("a", {}), FragmentWithSet("b", {})}).release(),
         Group(true, {PlainLeaf("n", {}), PlainLeaf("o", {})}).release()});
    auto* withFragments = static_cast<CQUERY*>(root->firstChild);
    auto* plain = static_cast<CQUERY*>(withFragments->nextSibling);
    // A stale mark, put there to show that choosing also clears groups that have no countable
    // leaf.
    plain->counting = 1;
    CQUERY::ChooseCountingLeaves(root.get());
    EXPECT_EQ(withFragments->counting, 1);
    // The mark-up leaf m stood first; a was the first countable one and has been moved before it.
    EXPECT_EQ(static_cast<CQUERY*>(withFragments->firstChild)->type, QueryFragment);
    EXPECT_EQ(static_cast<CQUERY*>(withFragments->firstChild)->counting, 1);
    EXPECT_EQ(plain->counting, 0);
    EXPECT_EQ(CQUERY::CountFragmentGroups(root.get()), 1);
    EXPECT_EQ(CQUERY::FirstFragmentGroup(root.get()), withFragments);
    EXPECT_EQ(CQUERY::NextFragmentGroup(withFragments), nullptr);
}

// ---- the count of one changed sentence ----

TEST_F(CQueryEvaluate, SingleLeafCountsNothing)
{
    QueryPtr leaf(FragmentWithSet("a", {{1, 3}}));
    leaf->record->lastUnit = 1;
    leaf->record->lastCount = 3;
    // The record announces 3 hits, yet a query that is just a leaf has no groups to combine and
    // answers 0.
    EXPECT_EQ(CQUERY::CountHitsInTree(leaf.get(), leaf->record), 0u);
}

TEST_F(CQueryEvaluate, CountOfAChangedSentenceByGroup)
{
    // Query: (a counting, and b, and not c) or (d). Sentence 1 is in b and
    // d, not in c; the changed record is a's, announcing its count.
    struct Case {
        const char* name;
        // Zero announces that the sentence is no longer a hit. Case two gives 4 and not 5, since
        // d's group adds nothing once a counting leaf has supplied a number. In case three a's
        // group fails, and d's group, having no counting leaf, is worth 1. In the last case the
        // absence of a makes its negation true, so the group holds and counts 1.
        std::uint8_t announced;
        bool inC, inD, aNegated;
        std::uint32_t expected;
    } cases[] = {
        {"counted", 4, false, false, false, 4},
        {"counted plus the other group's", 4, false, true, false, 4},
        {"removed: the group fails, the other counts once", 0, false, true, false, 1},
        {"removed and nothing else", 0, false, false, false, 0},
        {"excluded by c", 4, true, false, false, 0},
        {"a negated and absent", 0, false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set stays empty on purpose: what is known of a comes from the announcement in
        // lastUnit and lastCount below.
        CQUERY* a = FragmentWithSet("a", {});
        if (c.aNegated)
            a->flags |= PropNegated;
        else
            a->counting = 1;
        CQUERY* notC = PlainLeaf("c", c.inC ? Model{{1, 1}} : Model{});
        notC->flags |= PropNegated;
        QueryPtr root =
            Group(false, {Group(true, {a, PlainLeaf("b", {{1, 2}}), notC}).release(),
                          Group(true, {PlainLeaf("d", c.inD ? Model{{1, 1}} : Model{})}).release()});
        a->record->lastUnit = 1;
        a->record->lastCount = c.announced;
        EXPECT_EQ(CQUERY::CountHitsInTree(root.get(), a->record), c.expected);
    }
}

TEST_F(CQueryEvaluate, CountsAbove255AreNotLostInTheAnnouncement)
{
    CQUERY* a = FragmentWithSet("a", {});
    a->counting = 1;
    QueryPtr root = Group(false, {Group(true, {a}).release()});
    // 256 is the first count that does not fit the announcing byte. Wrapped round it would become
    // 0, which reads as a removal, so it is held at 255. The query still answers 256, which means
    // that an announced 255 cannot be taken as the exact count.
    EXPECT_EQ(AddTreeHitsToResult(a->record, 7, 256), 1);
    EXPECT_EQ(a->record->lastCount, 255);
    EXPECT_EQ(CQUERY::CountHitsInTree(root.get(), a->record), 256u);
}

TEST_F(CQueryEvaluate, FindLeafByRecordAndPendingSearch)
{
    QueryPtr root = Group(true, {PlainLeaf("m", {}), FragmentWithSet("a", {})});
    auto* fragment = static_cast<CQUERY*>(root->firstChild->nextSibling);
    EXPECT_EQ(CQUERY::FindLeafByRecord(root.get(), fragment->record), fragment);
    EXPECT_FALSE(fragment->IsSearchPending());
    // A record part of the way through its search makes the leaf pending; straight after
    // registration it was not.
    fragment->record->progress = 40;
    EXPECT_TRUE(fragment->IsSearchPending());
}

} // namespace
