// The Corpus Map of the built sample corpus against an oracle read from its
// sources (sample/source): for each of its seven variables, every row's six
// counts, its unit set and its values of the other variables.
//
// The oracle knows nothing of the program: it reads the texts, the speakers'
// values and the bracketed trees, and splits each subtext into its speakers
// (or keeps it whole when it has none). A row stands for such parts: a value
// for those whose value lies at or below it, a text, subtext or speaker row
// for the parts its name gives. Its texts and subtexts are counted once each,
// its speakers as parts, its units, elements (leaves) and words (leaves that
// are neither punctuation nor pauses) summed.
#include "cmap/map_rows.h"
#include "map_test_support.h"

#include "corpus/hitset.h"
#include "sample_oracle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#ifdef VORLAN_SAMPLE_CORPUS

namespace {

using sampleoracle::Part;
using sampleoracle::SampleOracle;

void check_rows(const SampleOracle& oracle, VAR_V* root, const std::string& variable, int& rows)
{
    const std::vector<std::string> names = oracle.variable_names();
    for (VAR* n = root; n; n = NextWithin(n, root)) {
        auto* row = static_cast<VAR_V*>(n);
        ++rows;
        const std::vector<const Part*> parts = sampleoracle::PartsOf(oracle, row, variable);
        SCOPED_TRACE(PlainShownName(row->label) + " (kind " + std::to_string(row->nodeKind) + ")");
        std::set<std::string> texts;
        std::set<std::pair<std::string, int>> subtexts;
        std::uint32_t expected[MapCountKinds] = {};
        for (const Part* p : parts) {
            texts.insert(p->code);
            subtexts.insert({p->code, p->subtext});
            ++expected[MapCountSpeakers];
            expected[MapCountTextUnits] += p->units;
            expected[MapCountElements] += p->elements;
            expected[MapCountWords] += p->words;
        }
        expected[MapCountTexts] = static_cast<std::uint32_t>(texts.size());
        expected[MapCountSubtexts] = static_cast<std::uint32_t>(subtexts.size());
        for (int k = 0; k < MapCountKinds; ++k)
            EXPECT_EQ(row->Count(static_cast<MapCount>(k)), expected[k]) << "count " << k;

        // A unit row stands under the value its parts have.
        if (!IsGroupingRowKind(row->nodeKind)) {
            const VAR_V* value = row->Parent();
            while (!IsGroupingRowKind(value->nodeKind))
                value = value->Parent();
            for (const Part* p : parts)
                EXPECT_TRUE(oracle.under(*p, variable, PlainShownName(value->label)))
                    << p->code << ":" << p->subtext << ":" << p->letter;
        }

        // Its units, as the query columns read them.
        std::uint32_t count = 0, total = 0, second = 0;
        HitSetChunk* set = row->GetPositionSet(count, total, second);
        DeleteHitSet(set);
        EXPECT_EQ(count, expected[MapCountTextUnits]);

        // Its values of the other variables.
        int position = 0;
        for (VAR* v = CurrentVariables()->FirstChild(); v; v = v->Next(), ++position) {
            const std::string other = v->label;
            if (other == variable)
                continue;
            VAR* value = row->ValueOf(position);
            EXPECT_EQ(value ? std::string(value->label) : "", oracle.cover(parts, other)) << other;
        }
    }
}

TEST(MapRowsSample, EveryRowOfEveryVariableMatchesTheSources)
{
    maptest::LoadedVariables variables;
    ASSERT_TRUE(variables.Load(VORLAN_SAMPLE_CORPUS));
    const SampleOracle oracle;
    ASSERT_FALSE(oracle.parts().empty());
    const std::vector<std::string> names = oracle.variable_names();
    ASSERT_EQ(names.size(), 7u);
    ASSERT_EQ(CurrentVariables()->childCount, 7);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        VAR* variable = maptest::LoadedVariables::Variable(name.c_str());
        ASSERT_NE(variable, nullptr);
        VAR_V* root = MakeCorpusMapOutline(variable, "VORLAN Sample", nullptr);
        ASSERT_NE(root, nullptr);
        int rows = 0;
        check_rows(oracle, root, name, rows);
        // Each text of the sample stands in the outline at least once.
        EXPECT_GT(rows, variable->childCount);
        DeleteMapOutline(root);
    }
}

} // namespace

#endif
