// Records answered by their leaf's kind: fragments through the index stage,
// with the sentences edited since the index was built searched tree by tree;
// random samples, sentence sets and the set of all sentences; hits added by
// the search and sentences set by the selection lists.
#include "query_registry_support.h"

#include "corpus/corpus_sets.h"
#include "query/index_stage.h"
#include "support/tree_index_double.h"

namespace {

using Model = std::map<std::uint32_t, std::uint32_t>;

class QueryResultEval : public QueryRegistryTest {
protected:
    void SetUp() override
    {
        QueryRegistryTest::SetUp();
        for (const char* text :
             {"PU,CL\n SU,NP\n  NPHD,N(com,sing) {dogs}\n VB,VP\n  MVB,V(intr,pres) {bark}\n",
              "PU,CL\n SU,NP\n  NPHD,N(com,sing) {dogs}\n VB,VP\n  MVB,V(montr,pres) {chase}\n"
              " OD,NP\n  NPHD,N(com,sing) {cats}\n",
              "PU,NP\n NPHD,N(com,sing) {cats}\n"})
            trees_.push_back(ReadTreeText(text));
        // The index gets plain pointers, while trees_ keeps ownership. The trees answer by their
        // place in this list, so the sentence with two noun phrases is found at position 2.
        index_ = std::make_unique<TreeIndexDouble>(
            std::vector<TreeNode*>{trees_[0].get(), trees_[1].get(), trees_[2].get()});
    }
    void TearDown() override
    {
        // The index points into the trees, so it has to go before they do.
        index_.reset();
        trees_.clear();
        QueryRegistryTest::TearDown();
    }
    static void WriteChanged(const Model& entries) { WriteSetFile(EditFolder, "changed.ssi", entries); }
    // What the index stage answers for the leaf's fragment by itself.
    static Model IndexAnswer(CQUERY* leaf)
    {
        // The expected answer comes from the index stage itself, so the tests check what a record
        // does with that answer and not how the index finds it. The set belongs to this helper and
        // is freed once copied.
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = CollectFragmentCandidates(leaf->searchCopy, count, total,
                                                     static_cast<int>(leaf->options), nullptr, 0);
        Model entries = Entries(set);
        DeleteHitSet(set);
        return entries;
    }
    // A one-node fragment the index answers alone: a node of any label
    // (written "," for no function and no category).
    static constexpr const char* kIndexOnly = ",\n";

    std::vector<TreePtr> trees_;
    std::unique_ptr<TreeIndexDouble> index_;
};

TEST_F(QueryResultEval, IndexOnlyFragmentWithoutChangedSetIsCompleteAtOnce)
{
    QueryPtr leaf = FragmentLeaf(kIndexOnly);
    // Guards the premise: for a fragment that also needs its trees searched, the checks below
    // would test a different path.
    ASSERT_TRUE(FragmentIsIndexOnly(leaf->searchCopy));
    const Model answer = IndexAnswer(leaf.get());
    ASSERT_FALSE(answer.empty());
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult | RegisterEvaluateNow);
    QueryResult* record = leaf->record;
    // The comparison is with the whole flag word, so it also shows that the record is neither
    // deferred nor searching. No changed set was written, hence there are no candidates either.
    EXPECT_EQ(record->flags, ResultAnswered);
    EXPECT_EQ(record->progress, 100);
    EXPECT_EQ(record->candidates, nullptr);
    EXPECT_EQ(Entries(record->set), answer);
    EXPECT_EQ(record->treeCount, answer.size());
    EXPECT_TRUE(log().started.empty());
}

TEST_F(QueryResultEval, IndexOnlyFragmentSearchesItsFiveChangedSentences)
{
    WriteChanged({{1, 1}, {2, 1}, {7, 1}, {8, 1}, {9, 1}});
    QueryPtr leaf = FragmentLeaf(kIndexOnly);
    Model kept = IndexAnswer(leaf.get());
    ASSERT_TRUE(kept.count(2) && kept.count(3));
    // The index was built before sentences 1 and 2 were edited, so its answer for them no longer
    // counts, while 3 stays. All five changed sentences become candidates, including 7, 8 and 9,
    // which the index does not know.
    kept.erase(1);
    kept.erase(2);
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult | RegisterEvaluateNow);
    QueryResult* record = leaf->record;
    EXPECT_EQ(Entries(record->set), kept) << "the edited sentences leave the index's answer";
    EXPECT_EQ(record->treeCount, kept.size());
    EXPECT_EQ(Entries(record->candidates), (Model{{1, 1}, {2, 1}, {7, 1}, {8, 1}, {9, 1}}));
    EXPECT_EQ(record->candidatesLeft, 5u);
    EXPECT_EQ(record->candidateTotal, 5u);
    EXPECT_EQ(record->progress, 0);
    // Both flags stand together: the part answered by the index is there while the search of the
    // edited sentences is still to come.
    EXPECT_EQ(record->flags, ResultAnswered | ResultSearching);
    EXPECT_EQ(log().started, std::vector<QueryResult*>{record});
    EXPECT_TRUE(leaf->IsSearchPending());
}

TEST_F(QueryResultEval, FragmentNeedingTreesSearchesItsCandidatesAndTheChangedOnes)
{
    // A clause with two noun phrases fits the second tree alone, with its subject and object. Here
    // the index can name candidates but not settle the match.
    QueryPtr leaf = FragmentLeaf("CL\n NP\n NP\n");
    ASSERT_FALSE(FragmentIsIndexOnly(leaf->searchCopy));
    WriteChanged({{9, 1}});
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult);
    QueryResult* record = leaf->record;
    // Without RegisterEvaluateNow the record is neither deferred nor evaluated, which lets the
    // test call EvaluateQueryResult itself and see what it returns.
    EXPECT_EQ(record->flags, 0);
    EXPECT_EQ(EvaluateQueryResult(record), 0) << "a search was started";
    EXPECT_EQ(record->set, nullptr);
    const Model candidates = Entries(record->candidates);
    EXPECT_TRUE(candidates.count(2));
    // Position 9 comes from the changed set, not from the index, so the two sources are joined
    // into one candidate list.
    EXPECT_TRUE(candidates.count(9));
    EXPECT_EQ(record->candidatesLeft, candidates.size());
    EXPECT_EQ(record->candidateTotal, candidates.size());
    EXPECT_EQ(record->progress, 0);
    EXPECT_EQ(record->flags, ResultSearching);
    // A record whose search runs is not evaluated again.
    EXPECT_EQ(EvaluateQueryResult(record), 1);
    EXPECT_EQ(log().started.size(), 1u);
}

TEST_F(QueryResultEval, DeferredFragmentWaitsUntilAWindowWantsIt)
{
    QueryPtr first = FragmentLeaf(kIndexOnly);
    // Evaluation is asked for but the result is not wanted, and for a fragment that leaves the
    // record deferred, without a set.
    CQUERY::RegisterLeaves(first.get(), RegisterEvaluateNow);
    QueryResult* record = first->record;
    EXPECT_EQ(record->flags, ResultDeferred);
    EXPECT_EQ(record->set, nullptr);
    QueryPtr second = FragmentLeaf(kIndexOnly);
    // An equal leaf that wants the result reaches the same record and ends the wait, so the first
    // leaf has its answer too.
    CQUERY::RegisterLeaves(second.get(), RegisterWantResult | RegisterEvaluateNow);
    EXPECT_EQ(second->record, record);
    EXPECT_EQ(record->flags, ResultAnswered);
    EXPECT_EQ(record->treeCount, IndexAnswer(first.get()).size());
}

TEST_F(QueryResultEval, RandomSampleSentenceSetAndAllSentences)
{
    // The set of all sentences must exist before a sample is drawn or PropTrue is evaluated, since
    // both take their sentences from it.
    WriteUniverse(50);
    WriteSetFile(EditFolder, "red.ssi", {{4, 1}, {6, 1}});
    std::uint32_t count = 0;
    // The same percentage and seed give the same sample, so drawing it directly provides the
    // expected set for the leaf labelled "10%" with field 4711.
    HitSetChunk* sample = DrawRandomSample(count, 10, 4711);
    const Model expectedSample = Entries(sample);
    DeleteHitSet(sample);
    ASSERT_FALSE(expectedSample.empty());
    Model all;
    for (std::uint32_t p = 1; p <= 50; ++p)
        all[p] = 1;

    // Field 7 has no set file in the edit folder; its record must still be made and hold an empty
    // result.
    struct Case {
        std::int32_t kind;
        const char* label;
        std::int32_t field;
        Model expected;
    } cases[] = {
        {QueryRandom, "10%", 4711, expectedSample},
        {QuerySentenceSet, "< problems >", RedSentenceSet, {{4, 1}, {6, 1}}},
        {QuerySentenceSet, "< nowhere >", 7, {}},
        {PropTrue, nullptr, 0, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QueryPtr leaf = Leaf(c.kind, c.label, nullptr, c.field);
        QueryResult* record = RegisterQueryResult(leaf.get(), RegisterWantResult | RegisterEvaluateNow);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(Entries(record->set), c.expected);
        EXPECT_EQ(record->treeCount, c.expected.size());
        // Each sentence in these sets counts once, so the number of hits equals the number of
        // sentences.
        EXPECT_EQ(record->hitCount, c.expected.size());
        EXPECT_EQ(record->colourSlot, NoColourSlot);
    }
}

TEST_F(QueryResultEval, ReleasedResultIsMadeAgainWhenAskedFor)
{
    WriteUniverse(50);
    QueryPtr leaf = Leaf(QueryRandom, "20%", nullptr, 99);
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult | RegisterEvaluateNow);
    QueryResult* record = leaf->record;
    const Model before = Entries(record->set);
    // Imitates a result given up to save memory. The pointer must be cleared along with the set,
    // and the flag on the prototype tells GetQueryResultSet to evaluate the record again. The
    // fixed seed makes the new sample equal to the old one.
    DeleteHitSet(record->set);
    record->set = nullptr;
    record->prototype->status |= StatusReleased;
    std::uint32_t count = 0, total = 0;
    HitSetChunk* copy = GetQueryResultSet(record, count, total);
    EXPECT_EQ(Entries(copy), before);
    // The caller gets its own copy, separate from the record's set, and has to delete it.
    EXPECT_NE(copy, record->set);
    EXPECT_EQ(count, before.size());
    EXPECT_FALSE(record->prototype->status & StatusReleased);
    DeleteHitSet(copy);
}

TEST_F(QueryResultEval, TreeHitsAreAddedOrTheirCountsReplaced)
{
    QueryPtr leaf = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult);
    QueryResult* record = leaf->record;
    EXPECT_EQ(AddTreeHitsToResult(record, 5, 2), 1);
    EXPECT_EQ(AddTreeHitsToResult(record, 3, 1), 1);
    // The return value is 1 for a sentence that is new to the set and 0 for one already there. The
    // count of sentence 5 is replaced, not increased: 1 + 4 makes 5 hits, where adding would give
    // 7.
    EXPECT_EQ(AddTreeHitsToResult(record, 5, 4), 0);
    EXPECT_EQ(Entries(record->set), (Model{{3, 1}, {5, 4}}));
    EXPECT_EQ(record->treeCount, 2u);
    EXPECT_EQ(record->hitCount, 5u);
    EXPECT_EQ(record->lastUnit, 5u);
    EXPECT_EQ(record->lastCount, 4);
    std::uint32_t total = 0;
    // Counts the set afresh, to show that the totals kept along the way agree with its entries.
    EXPECT_EQ(CountHitSet(record->set, total), 2u);
    EXPECT_EQ(total, 5u);
}

TEST_F(QueryResultEval, SelectionListChangesOneSentenceAtATime)
{
    QueryPtr leaf = Leaf(QuerySelectionList, "selection", nullptr, SelectionListField);
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult);
    QueryResult* record = leaf->record;
    // The record is returned when the set changed and null when it did not, so a caller can tell
    // whether anything needs refreshing.
    EXPECT_EQ(SetTreeInResult(record, 8, true), record);
    EXPECT_EQ(record->lastCount, 1);
    EXPECT_EQ(SetTreeInResult(record, 8, true), nullptr) << "nothing changed";
    EXPECT_EQ(ToggleTreeInResult(record, 2), record);
    EXPECT_EQ(Entries(record->set), (Model{{2, 1}, {8, 1}}));
    EXPECT_EQ(record->treeCount, 2u);
    // Sentence 8 is in the set, so toggling takes it out, whereas 2 was missing and was added. The
    // last change is kept as sentence 8 with count 0, which marks a removal.
    EXPECT_EQ(ToggleTreeInResult(record, 8), record);
    EXPECT_EQ(record->lastUnit, 8u);
    EXPECT_EQ(record->lastCount, 0);
    EXPECT_EQ(Entries(record->set), (Model{{2, 1}}));
    EXPECT_EQ(record->hitCount, 1u);
}

} // namespace
