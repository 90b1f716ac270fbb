// The whole search (index stage, then the driver's pass over the candidates)
// against the brute-force matcher over every tree of the sample corpus, for
// fragments of every shape: one at a time, and all in one shared pass.
#include "query/fragment_shapes.h"
#include "query/search_manager_test_support.h"

#include <set>

namespace {

#ifdef VORLAN_SAMPLE_CORPUS

// Shapes searched as fragments in their own right (the bare node has no text).
std::vector<const Shape*> searched_shapes(int options)
{
    std::vector<const Shape*> shapes;
    for (const Shape& shape : kShapes)
        if (*shape.fragment && (options < 0 || shape.options == options))
            shapes.push_back(&shape);
    return shapes;
}

TEST_F(SearchOnSampleCorpus, EveryShapeSearchedAloneEqualsTheBruteForceAnswer)
{
    const std::vector<const Shape*> shapes = searched_shapes(-1);
    ASSERT_GE(shapes.size(), 40u);
    int matched = 0;
    for (const Shape* shape : shapes) {
        SCOPED_TRACE(shape->fragment);
        SetNewQueryOptionWord(shape->options);
        QueryResult* record = Record(shape->fragment);
        SetNewQueryOptionWord(shape->options & 63);
        ComparisonOptions = static_cast<std::uint8_t>((shape->options >> 6) & 3);
        const std::map<SentencePosition, std::uint32_t> answer = BruteForceAnswer(record);
        SearchManager manager;
        InitSearchManager(&manager);
        AddQueryToManager(&manager, record);
        RunPass(manager);
        FreeSearchManager(&manager);
        EXPECT_EQ(SetEntries(record->set), answer);
        EXPECT_EQ(record->treeCount, answer.size());
        matched += !answer.empty();
    }
    EXPECT_GE(matched, 35) << "most shapes occur in the sample";
}

TEST_F(SearchOnSampleCorpus, ShapesSharingOnePassEachEqualTheBruteForceAnswer)
{
    const std::vector<const Shape*> shapes = searched_shapes(1);
    ASSERT_GE(shapes.size(), 30u);
    std::vector<QueryResult*> records;
    std::set<SentencePosition> all_candidates;
    std::uint32_t candidates = 0;
    for (const Shape* shape : shapes) {
        QueryResult* record = Record(shape->fragment);
        for (const auto& [unit, count] : SetEntries(record->candidates))
            all_candidates.insert(unit);
        candidates += record->candidatesLeft;
        records.push_back(record);
    }
    SearchManager manager;
    InitSearchManager(&manager);
    // Queries join at intervals, so most join a pass under way.
    AddQueryToManager(&manager, records[0]);
    std::size_t joined = 1;
    RunPass(manager, [&](int step) {
        if (step % 5 == 0 && joined < records.size())
            AddQueryToManager(&manager, records[joined++]);
    });
    while (joined < records.size())
        AddQueryToManager(&manager, records[joined++]);
    RunPass(manager);
    FreeSearchManager(&manager);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(shapes[i]->fragment);
        EXPECT_EQ(SetEntries(records[i]->set), BruteForceAnswer(records[i]));
        EXPECT_EQ(records[i]->candidatesLeft, 0u);
    }
    // A unit is read once for all the queries waiting for it when it comes
    // round; only a query joining after the pass went by reads it again.
    EXPECT_GE(manager.treesLoaded + manager.recordMatched, all_candidates.size());
    EXPECT_LT(manager.treesLoaded + manager.recordMatched, candidates / 4);
}

#endif

} // namespace
