// The whole search on the benchmark corpus: the index stage's candidates,
// kept to every seventh sentence, searched by the driver one unit per step,
// against the brute-force matcher over the same trees, for every shape alone
// and for the shapes of one option set sharing one pass. A tree whose matches
// overflow the arrangement store ends its query's search there, so a query
// searched alone has found exactly the matches before that tree.
#include "query/fragment_shapes.h"
#include "query/search_manager_test_support.h"

#include <cstdlib>
#include <set>

namespace {

class SearchOnBenchmarkCorpus : public SearchOnBuiltCorpus {
protected:
    static std::string Folder()
    {
        const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
        return folder ? folder : VORLAN_BENCH_CORPUS;
    }
    static void SetUpTestSuite()
    {
        if (std::filesystem::exists(std::filesystem::path(Folder()) / "vorlan3.ini"))
            OpenCorpus(Folder(), 7);
    }
    void SetUp() override
    {
        if (!corpus_)
            GTEST_SKIP() << "no benchmark corpus in " << Folder() << " (the treebanks are absent)";
        SearchOnBuiltCorpus::SetUp();
        sampled_.insert(corpus_->positions.begin(), corpus_->positions.end());
    }

    // A record of the fragment whose candidates are the index stage's, kept
    // to the sentences whose trees the fixture holds; the number it kept.
    QueryResult* SampledRecord(const Shape& shape, std::size_t& kept)
    {
        SetNewQueryOptionWord(shape.options);
        QueryResult* full = Record(shape.fragment);
        std::vector<SentencePosition> units;
        for (const auto& [unit, count] : SetEntries(full->candidates))
            if (sampled_.count(unit))
                units.push_back(unit);
        kept = units.size();
        SetNewQueryOptionWord(shape.options);
        QueryResult* record = Record(shape.fragment, &units);
        SetNewQueryOptionWord(shape.options & 63);
        ComparisonOptions = static_cast<std::uint8_t>((shape.options >> 6) & 3);
        return record;
    }

    // What the brute-force matcher finds in the sampled trees, as the record
    // keeps it, and the first sentence in the pass's order whose matches
    // overflow the store (0 when none does).
    struct Answer {
        std::map<SentencePosition, std::uint32_t> hits;
        SentencePosition overflow = 0;
    };
    static Answer BruteForce(const QueryResult* record)
    {
        Answer answer;
        const CQUERY* leaf = record->prototype;
        const std::map<SentencePosition, std::uint32_t> candidates = SetEntries(record->candidates);
        for (std::size_t i = 0; i < corpus_->trees.size(); ++i) {
            const SentencePosition unit = corpus_->positions[i];
            const OracleResult r = MatchFragmentByBruteForce(leaf->searchCopy, corpus_->trees[i].get(),
                                                             static_cast<int>(leaf->options));
            if (r.tooMany && !answer.overflow && candidates.count(unit))
                answer.overflow = unit;
            if (r.count > 0 && !r.tooMany)
                answer.hits[unit] = static_cast<std::uint32_t>(std::min(r.count, 255));
        }
        return answer;
    }

    std::set<SentencePosition> sampled_;
};

TEST_F(SearchOnBenchmarkCorpus, EveryShapeSearchedAloneEqualsTheBruteForceAnswer)
{
    ASSERT_GT(corpus_->trees.size(), 4000u);
    int matched = 0, overflowed = 0;
    for (const Shape& shape : kShapes) {
        if (!*shape.fragment)
            continue;
        SCOPED_TRACE(shape.fragment);
        std::size_t kept = 0;
        QueryResult* record = SampledRecord(shape, kept);
        const Answer brute = BruteForce(record);
        std::map<SentencePosition, std::uint32_t> answer = brute.hits;
        // The candidates hold every sentence the fragment matches.
        for (const auto& [unit, count] : answer)
            ASSERT_TRUE(SetEntries(record->candidates).count(unit)) << "sentence " << unit;
        const SentencePosition overflow = brute.overflow;
        if (overflow) {
            ++overflowed;
            answer.erase(answer.lower_bound(overflow), answer.end());
        }
        SearchManager manager;
        InitSearchManager(&manager);
        AddQueryToManager(&manager, record);
        const std::vector<SentencePosition> stepped = RunPass(manager);
        FreeSearchManager(&manager);
        EXPECT_LE(stepped.size(), kept);
        EXPECT_EQ(SetEntries(record->set), answer);
        EXPECT_EQ(record->treeCount, answer.size());
        if (!overflow) {
            EXPECT_EQ(record->candidatesLeft, 0u);
        }
        matched += !answer.empty();
    }
    EXPECT_GE(matched, 40) << "most shapes occur in the treebanks";
    EXPECT_GE(overflowed, 1) << "some shape overflows the store on some tree";
}

TEST_F(SearchOnBenchmarkCorpus, ShapesSharingOnePassEachEqualTheBruteForceAnswer)
{
    std::vector<QueryResult*> records;
    std::vector<const Shape*> shapes;
    std::vector<std::map<SentencePosition, std::uint32_t>> answers;
    // Shapes that overflow the store on some tree end where the pass stands
    // when they reach it, which depends on where they joined: left out here.
    for (const Shape& shape : kShapes)
        if (*shape.fragment && shape.options == 1) {
            std::size_t kept = 0;
            QueryResult* record = SampledRecord(shape, kept);
            Answer brute = BruteForce(record);
            if (brute.overflow)
                continue;
            answers.push_back(std::move(brute.hits));
            records.push_back(record);
            shapes.push_back(&shape);
        }
    ASSERT_GE(records.size(), 30u);
    SearchManager manager;
    InitSearchManager(&manager);
    AddQueryToManager(&manager, records[0]);
    std::size_t joined = 1;
    // The others join a pass under way, so most go round from where it is.
    RunPass(manager, [&](int step) {
        if (step % 40 == 0 && joined < records.size())
            AddQueryToManager(&manager, records[joined++]);
    });
    while (joined < records.size())
        AddQueryToManager(&manager, records[joined++]);
    RunPass(manager);
    FreeSearchManager(&manager);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(shapes[i]->fragment);
        EXPECT_EQ(SetEntries(records[i]->set), answers[i]);
        EXPECT_EQ(records[i]->candidatesLeft, 0u);
    }
}

} // namespace
