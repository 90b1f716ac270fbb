// A query window's match set, built hit by hit by the program's own loop with
// the real search driver and frame, against the same search run headless
// (index stage and driver pass, as bench/search_bench runs it): the same
// sentences with the same numbers of matches, for fragments of every shape.
#include "query_window_program.h"

#include "support/headless_search.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Common and rare nodes, siblings, word links, words and wildcards,
// alternatives, negation, conjoins and ditto parts.
const char* const kQueries[] = {
    "VP\n NP [P]\n",
    "CL\n SU,NP\n VP\n",
    "NP\n ART\n N\n",
    "NP\n ADJ [NP]\n N\n",
    "CL\n NP [NN,P]\n  N\n VP [P]\n  V\n",
    "NP\n ART :{the}\n",
    "N :{*ing} [L+]\n",
    "CONJUNC :{and}\n",
    "(ADV | ADJ) [L+]\n",
    "~NP\n",
    "#CJ,NP\n N\n",
    "CL\n NP :{*} [N-,W+]\n VP :{*}\n",
};

class QueryWindowSearch : public QueryWindowProgram {};

TEST_F(QueryWindowSearch, TheWindowsMatchSetIsTheHeadlessSearchsForEveryShapeOfFragment)
{
    int matching = 0;
    for (const char* text : kQueries) {
        SCOPED_TRACE(text);
        const UnitHits expected = SearchFragmentHeadless(FragmentLeaf(text));
        HWND window = Open(FragmentLeaf(text));
        QueryWindowState* state = State(window);
        ASSERT_NE(state, nullptr);
        RunSearches();
        EXPECT_EQ(state->runningLeaves, nullptr);
        const UnitHits shown = SetEntries(state->matchSet);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(state->unitCount, expected.size());
        std::uint64_t hits = 0;
        for (const auto& [unit, count] : expected)
            hits += count;
        EXPECT_EQ(state->matchCount, hits);
        EXPECT_EQ(state->shownUnitTotal, static_cast<std::int64_t>(state->unitCount));
        if (!expected.empty())
            ++matching;
        SendMessage(window, WM_CLOSE, 0, 0);
        headless().pump();
    }
    // The set says something only when most of its fragments find sentences.
    EXPECT_GE(matching, 9);
}

} // namespace
