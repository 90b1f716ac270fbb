// The index stage's narrowed lookups on the benchmark corpus: for the
// benchmark's queries and fragments of every shape, the stage that looks
// words up first and reads later postings only where the candidates lie gives
// the candidates, counts and totals of the plain stage (every posting read
// whole, lookups in fragment order), as final answers and as candidates.
#include "query/built_corpus.h"
#include "query/fragment_shapes.h"

#include "query/fragment_prep.h"
#include "query/index_stage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// Each of these runs with option word 1; the shared shapes added after them bring their own
// options.
const char* const kQueries[] = {
    "VP\n NP [P]\n",
    "CL\n SU,NP\n VP\n",
    "NP\n ART\n N\n",
    "NP\n ADJ [NP]\n N\n",
    "CL\n NP [NN,P]\n  N\n VP [P]\n  V\n",
    "NP\n NP [N-]\n NP\n",
    "NP\n ART :{the}\n",
    "N :{*ing} [L+]\n",
    "CL\n VP\n  V :{'s}\n",
    "CONJUNC :{and}\n",
    "(ADV | ADJ) [L+]\n",
    "~NP\n",
    "#CJ,NP\n N\n",
    "N [D+]\n",
    "CL\n NP :{*} [N-,W+]\n VP :{*}\n",
    "N :{protein}\n",
    "VP\n V :{said}\n",
    "CL\n VP\n  V :{zzyzxqv}\n",
    "CL\n NP\n  PRON :{she}\n VP\n   V :{*ed}\n",
    "CL\n FOREIGN [P]\n",
};

using Entry = std::tuple<std::uint32_t, std::uint32_t, bool>;

// One run of the stage, flattened for comparison. An entry holds the position, the count and
// whether its chunk carries offsets.
struct Answer {
    std::vector<Entry> entries;
    std::uint32_t count = 0;
    std::uint32_t total = 0;
    bool operator==(const Answer&) const = default;
};

// Runs the stage once with narrowing on or off. Entries keep the order of the chain, but chunk
// borders vanish: chunks of 2 and 1 entries compare equal to one chunk of 3.
Answer collect(TreeNode* fragment, int options, int candidateMode, bool narrow)
{
    const bool saved = NarrowIndexLookups;
    NarrowIndexLookups = narrow;
    Answer a;
    HitSetChunk* set = CollectFragmentCandidates(fragment, a.count, a.total, options, nullptr, candidateMode);
    // Restored straight after the call, so the switch does not leak into the next run.
    NarrowIndexLookups = saved;
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            a.entries.emplace_back(c->positions[i], c->counts[i], c->offsets != nullptr);
    DeleteHitSet(set);
    return a;
}

// Both answers come from the index stage, with the plain one as the reference; no tree is matched
// here.
TEST(IndexStageNarrowingOnBenchmarkCorpus, NarrowedStageGivesThePlainCandidates)
{
    const char* folder = std::getenv("VORLAN_BENCH_CORPUS");
    const std::string path = folder ? folder : VORLAN_BENCH_CORPUS;
    if (!std::filesystem::exists(std::filesystem::path(path) / "vorlan3.ini"))
        GTEST_SKIP() << "no benchmark corpus in " << path << " (the treebanks are absent)";
    const int savedOptions = NewQueryOptionWord();
    BuiltCorpus corpus;
    std::string why;
    ASSERT_TRUE(corpus.Open(path, 5000, why)) << why;
    std::vector<Shape> fragments;
    for (const char* query : kQueries)
        fragments.push_back({query, 1});
    fragments.insert(fragments.end(), std::begin(kShapes), std::end(kShapes));
    int anchored = 0;
    for (const Shape& shape : fragments) {
        SCOPED_TRACE(shape.fragment);
        if (!*shape.fragment)
            continue;
        // The low six bits go to the option word and the next two to ComparisonOptions: 65 gives 1
        // and 1. The stage itself is handed the whole value.
        SetNewQueryOptionWord(shape.options & 63);
        ComparisonOptions = static_cast<std::uint8_t>((shape.options >> 6) & 3);
        TreePtr source = ReadTreeText(shape.fragment, TreeModeFragment);
        TreePtr f(CopyFragmentForSearch(source.get()));
        ASSERT_TRUE(f);
        // The same prepared copy serves all four runs, so the two answers of a mode differ only in
        // the switch.
        for (int mode = 0; mode < 2; ++mode) {
            const Answer plain = collect(f.get(), shape.options, mode, false);
            const Answer narrowed = collect(f.get(), shape.options, mode, true);
            EXPECT_EQ(narrowed.count, plain.count) << "mode " << mode;
            EXPECT_EQ(narrowed.total, plain.total) << "mode " << mode;
            EXPECT_TRUE(narrowed.entries == plain.entries) << "mode " << mode;
            // Counts fragments whose candidates are some but under a third of the corpus: of
            // 30,000 sentences, 9,999 qualify and 10,000 do not. Without enough of these, equal
            // answers would say little about narrowing.
            anchored += mode == 1 && plain.count > 0 && plain.count * 3 < corpus.sentences;
        }
    }
    EXPECT_GE(anchored, 8) << "enough fragments have few candidates to be narrowed";
    SetNewQueryOptionWord(savedOptions);
    ComparisonOptions = 0;
}

} // namespace
