// Node logic looked up through the corpus index against a scan of the sample's
// trees: the key-by-key route counts every matching node exactly, the route
// choice falls back to the positional route where keys cannot answer, and the
// combination rows and name lists the route is made of.
#include "../query/node_formula_support.h"
#include "core/feature_set.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "index_sample_fixture.h"
#include "query/combination_counts.h"
#include "query/fragment_prep.h"
#include "query/index_retrieval.h"
#include "query/position_sets.h"
#include "query/symbol_modes.h"
#include "query/tag_pattern_search.h"
#include "support/oracle_sample.h"

#include <gtest/gtest.h>

namespace {

using node_formula::Read;

struct NodeDeleter {
    void operator()(TreeNode* node) const { TreeNode::DeleteTree(node); }
};
using Fragment = std::unique_ptr<TreeNode, NodeDeleter>;

// A one-node fragment whose logic is the formula, prepared as a search
// prepares it (expanded, simplified, normalised, opened for the index).
Fragment Prepare(const std::string& text)
{
    Fragment node(TreeNode::NewCleared());
    node->spec = NewNodeSpec();
    DeleteNodeLogic(node->spec->logic);
    node->spec->logic = Read(text.c_str()).release();
    DeriveNodeLinkFlags(node.get());
    return node;
}

std::uint32_t sum_of(const Counts& counts)
{
    std::uint32_t sum = 0;
    for (auto& [p, n] : counts)
        sum += n;
    return sum;
}

class LabelIndexTest : public SampleIndexTest {
protected:
    // The nodes whose label the prepared logic admits, per sentence.
    // Mask bit 1: nodes of normal material, bit 2: ignored ones.
    static Counts Scan(const WILD_PROP* prepared, int mask = 3)
    {
        SetSymbolMode(false, 0);
        Counts out;
        ForEachNode([&](SentencePosition p, const TreeNode* node) {
            const int material = node->ignored >= 1 ? 2 : 1;
            if ((mask & material) && node->label && !CodeOf(node).empty() &&
                MatchTagCodes(prepared, node->label))
                ++out[p];
        });
        return out;
    }
    static Counts Grouped(WILD_PROP* prepared, bool candidateMode, int mask = 3)
    {
        LookupMask = mask;
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = SearchTagPatternGrouped(prepared, count, total, nullptr, candidateMode, false);
        Counts out = counts_of(set);
        EXPECT_EQ(count, out.size());
        DeleteHitSet(set);
        return out;
    }
    // The answer of the node-logic lookup for the fragment node.
    static Counts ThroughNode(TreeNode* node, bool candidateMode)
    {
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = SearchNodeWordIndex(node, count, total, 3, nullptr, candidateMode);
        Counts out = counts_of(set);
        DeleteHitSet(set);
        return out;
    }
    static const char* Name(std::uint32_t id, int kind)
    {
        const EL* term = GetTermById(id, kind);
        return term ? term->identifier : nullptr;
    }
    // Formulas naming what the sample's labels hold: categories, functions
    // with categories, features, sets and alternatives of them.
    static std::set<std::string> Formulas()
    {
        std::set<std::string> categories, pairs, functions, featured, negatedFeatures;
        ForEachNode([&](SentencePosition, const TreeNode* node) {
            if (!node->label)
                return;
            const char* f = Name(node->label[LabelFunctionField], TermKindFunction);
            const char* c = Name(node->label[LabelCategoryField], TermKindCategory);
            if (!c)
                return;
            categories.insert(c);
            if (f) {
                functions.insert(f);
                pairs.insert(std::string(f) + "," + c);
            }
            for (int i = LabelFirstSlot; node->label[i]; ++i)
                if (const char* feature = Name(node->label[i], TermKindFeature)) {
                    featured.insert(std::string(",") + c + "(" + feature + ")");
                    negatedFeatures.insert(std::string(",") + c + "(~" + feature + ")");
                }
        });
        std::set<std::string> out;
        for (const std::string& c : categories) {
            out.insert("," + c);
            out.insert("~" + c);
        }
        out.insert(pairs.begin(), pairs.end());
        out.insert(featured.begin(), featured.end());
        out.insert(negatedFeatures.begin(), negatedFeatures.end());
        std::vector<std::string> list(categories.begin(), categories.end());
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            out.insert("(" + list[i] + " " + list[i + 1] + ")");
            out.insert(",{" + list[i] + " " + list[i + 1] + "}");
        }
        std::vector<std::string> fs(functions.begin(), functions.end());
        for (std::size_t i = 0; i + 1 < fs.size(); ++i) {
            out.insert(fs[i] + ",");
            out.insert("{" + fs[i] + " " + fs[i + 1] + "}," + list[i % list.size()]);
        }
        std::vector<std::string> fe(featured.begin(), featured.end());
        for (std::size_t i = 0; i + 1 < fe.size(); ++i)
            out.insert("(" + fe[i].substr(1) + " " + fe[i + 1].substr(1) + ")");
        return out;
    }
};

TEST_F(LabelIndexTest, KeyByKeyCountsEqualTheScanWhereTheRouteIsExact)
{
    const std::set<std::string> formulas = Formulas();
    ASSERT_GT(formulas.size(), 100u);
    std::size_t exact = 0, matched = 0, ignoredMatched = 0, compared = 0, index = 0;
    for (const std::string& text : formulas) {
        if (!InOracleSample(index++))
            continue;
        ++compared;
        SCOPED_TRACE(text);
        Fragment node = Prepare(text);
        WILD_PROP* prepared = node->spec->logic;
        ASSERT_NE(prepared, nullptr);
        const Counts scanned = Scan(prepared);
        matched += !scanned.empty();
        if (!TagPatternRouteIsExact(prepared, false) || CountPatternKeys(prepared) > 64)
            continue;
        ++exact;
        EXPECT_EQ(Grouped(prepared, false), scanned);
        // Each material on its own.
        // The posting totals: the matching nodes of each material.
        PostingTotals totals{};
        LookupMask = 3;
        std::uint32_t count = 0, total = 0;
        DeleteHitSet(SearchTagPatternGrouped(prepared, count, total, &totals, false, false));
        EXPECT_EQ(totals.total[0], sum_of(Scan(prepared, 1)));
        EXPECT_EQ(totals.total[1], sum_of(Scan(prepared, 2)));
        for (int mask : {1, 2}) {
            const Counts material = Scan(prepared, mask);
            EXPECT_EQ(Grouped(prepared, false, mask), material) << "mask " << mask;
            ignoredMatched += mask == 2 && !material.empty();
        }
        // A candidate search finds the same sentences.
        const Counts candidates = Grouped(prepared, true);
        EXPECT_EQ(sentences_of(candidates), sentences_of(scanned));
    }
    EXPECT_GT(exact, compared / 2);
    EXPECT_GT(matched, compared / 2);
    // The sample has ignored material, so that the masks are told apart.
    EXPECT_GT(ignoredMatched, 0u);
}

TEST_F(LabelIndexTest, TheNodeLookupAnswersEveryMatchingSentenceAndExactlyOnTheKeyRoute)
{
    const std::set<std::string> formulas = Formulas();
    std::size_t keyed = 0;
    for (const std::string& text : formulas) {
        SCOPED_TRACE(text);
        Fragment node = Prepare(text);
        const WILD_PROP* prepared = node->spec->logic;
        const Counts scanned = Scan(prepared);
        const Counts found = ThroughNode(node.get(), false);
        const std::set<SentencePosition> want = sentences_of(scanned), got = sentences_of(found);
        EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()))
            << want.size() << " scanned, " << got.size() << " found";
        if (TagPatternRouteIsExact(prepared, false) && IsFlatLogic(prepared) &&
            !AdmitsUndefinedAnywhere(prepared) && CountPatternKeys(prepared) < 5) {
            ++keyed;
            EXPECT_EQ(found, scanned);
        }
    }
    EXPECT_GT(keyed, 20u);
}

// Two alternatives of one category that share nodes: each shared node is
// counted once, not twice.
TEST_F(LabelIndexTest, OverlappingAlternativesCountASharedNodeOnce)
{
    std::map<std::string, std::set<std::string>> featuresOf;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        const char* c = node->label ? Name(node->label[LabelCategoryField], TermKindCategory) : nullptr;
        std::vector<std::string> set;
        for (int i = LabelFirstSlot; c && node->label[i]; ++i)
            if (const char* feature = Name(node->label[i], TermKindFeature))
                set.push_back(feature);
        if (set.size() >= 2)
            featuresOf[c].insert(set[0] + " " + set[1]);
    });
    std::size_t tried = 0;
    for (const auto& [category, pairs] : featuresOf) {
        const std::string pair = *pairs.begin();
        const std::string a = pair.substr(0, pair.find(' ')), b = pair.substr(pair.find(' ') + 1);
        // Nodes carrying both features match both alternatives.
        const std::string text = "(" + category + "(" + a + ") " + category + "(" + b + "))";
        SCOPED_TRACE(text);
        Fragment node = Prepare(text);
        WILD_PROP* prepared = node->spec->logic;
        if (!TagPatternRouteIsExact(prepared, false) || !prepared->firstChild ||
            !prepared->firstChild->nextSibling)
            continue;
        const Counts scanned = Scan(prepared);
        ASSERT_FALSE(scanned.empty());
        EXPECT_EQ(Grouped(prepared, false), scanned);
        // Without the correction the shared nodes count twice.
        const Counts candidates = Grouped(prepared, true);
        std::uint64_t sumScanned = 0, sumCandidates = 0;
        for (auto& [p, c] : scanned)
            sumScanned += c;
        for (auto& [p, c] : candidates)
            sumCandidates += c;
        EXPECT_GT(sumCandidates, sumScanned);
        ++tried;
    }
    EXPECT_GT(tried, 0u);
}

TEST_F(LabelIndexTest, TheKeyRouteIsTakenOnlyWhereItAnswersExactly)
{
    struct Case {
        const char* text;
        bool exact;
    };
    const Case cases[] = {
        {",NP", true},         {"(NP VP)", true}, {"~VP", true}, // every node but these
        {"(SU, OD,NP)", true}, // the noun phrases give way to the function-only alternative
        {"(NP ~SU,)", false},  // a negated alternative
        {"(SU OD),", false},   // function-only alternatives in one run
        {"{SU OD},NP", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fragment node = Prepare(c.text);
        WILD_PROP* prepared = node->spec->logic;
        ASSERT_EQ(TagPatternRouteIsExact(prepared, false), c.exact);
        const Counts scanned = Scan(prepared);
        EXPECT_FALSE(scanned.empty());
        if (c.exact) {
            EXPECT_EQ(Grouped(prepared, false), scanned);
        }
        // Either route, the node lookup finds every sentence.
        const Counts found = ThroughNode(node.get(), false);
        std::size_t missing = 0;
        for (auto& [p, n] : scanned)
            missing += !found.count(p);
        EXPECT_EQ(missing, 0u) << scanned.size() << " scanned " << found.size() << " found";
    }
}

// Complemented slots: any value but the named ones, by inclusion and
// exclusion over the keys naming them (one value, then two: the label
// naming both is added back).
TEST_F(LabelIndexTest, ComplementedSlotsTakeAwayTheNodesNamingTheirValues)
{
    // A category with two set slots on some node, and those values.
    const TreeNode* sample = nullptr;
    int first = 0, second = 0;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        if (sample || !node->label || !Name(node->label[LabelCategoryField], TermKindCategory))
            return;
        std::vector<int> set;
        for (int i = LabelFirstSlot; node->label[i]; ++i)
            if (node->label[i] != NoValueId)
                set.push_back(i);
        if (set.size() >= 2) {
            sample = node;
            first = set[0];
            second = set[1];
        }
    });
    ASSERT_NE(sample, nullptr);
    const std::uint32_t category = sample->label[LabelCategoryField];
    const std::uint32_t f = sample->label[first], g = sample->label[second];
    Fragment node = Prepare(std::string(",") + Name(category, TermKindCategory));
    const WILD_PROP* logic = node->spec->logic;
    const WILD_PROP* leaf = logic->pattern ? logic : static_cast<const WILD_PROP*>(logic->firstChild);
    ASSERT_TRUE(leaf && leaf->pattern);
    for (int complemented : {1, 2}) {
        SCOPED_TRACE(complemented);
        SetSymbolMode(false, 0);
        FeatureSetTable* table = BuildPositionSetTable(leaf->pattern, nullptr);
        ASSERT_GT(table->positionCount, second);
        auto put = [&](int position, std::uint32_t id) {
            FeatureSet::Delete(table->sets[position]);
            table->sets[position] = FeatureSet::New(false, IdSetSize);
            table->sets[position]->SetBit(id);
            table->sets[position]->flags |= FeatureSetComplemented;
        };
        put(first, f);
        if (complemented == 2)
            put(second, g);
        table->ComputeCounts();
        Counts expected;
        ForEachNode([&](SentencePosition p, const TreeNode* n) {
            if (n->label && n->label[LabelCategoryField] == category && n->label[first] != f &&
                (complemented == 1 || n->label[second] != g))
                ++expected[p];
        });
        LookupMask = 3;
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = CountFeatureCombinationHits(*table, count, total, nullptr);
        EXPECT_EQ(counts_of(set), expected);
        EXPECT_EQ(count, expected.size());
        DeleteHitSet(set);
        FeatureSetTable::Delete(table);
    }
}

TEST_F(LabelIndexTest, NameListsOfSetsAndKeyCountsOfLogic)
{
    const EL* su = FindTermByName(FunctionList, "SU");
    const EL* od = FindTermByName(FunctionList, "OD");
    ASSERT_TRUE(su && od);
    FeatureSet* set = FeatureSet::New(false, IdSetSize);
    set->SetBit(static_cast<std::uint32_t>(od->number + 1));
    set->SetBit(static_cast<std::uint32_t>(su->number + 1));
    set->SetBit(0); // names no term
    for (bool complemented : {false, true}) {
        SCOPED_TRACE(complemented);
        set->flags = complemented ? FeatureSetComplemented : 0;
        TermCell* list = BuildNameList(set, false);
        std::vector<std::pair<const EL*, int>> cells;
        for (const TermCell* c = list; c; c = c->next)
            cells.emplace_back(c->value, c->flag);
        const int flag = complemented ? TermCellNegated : 0;
        const auto low = su->number < od->number ? su : od, high = su->number < od->number ? od : su;
        EXPECT_EQ(cells, (std::vector<std::pair<const EL*, int>>{{low, flag}, {high, flag}}));
        FreeTermCells(list);
    }
    FeatureSet::Delete(set);

    struct Case {
        const char* text;
        std::uint64_t keys;
    };
    for (const Case& c :
         {Case{",NP", 1}, Case{",{NP VP}", 2}, Case{"{SU OD},NP", 2}, Case{"(NP VP AJP)", 3}}) {
        SCOPED_TRACE(c.text);
        Fragment node = Prepare(c.text);
        EXPECT_EQ(CountPatternKeys(node->spec->logic), c.keys);
    }
}

// Logic that expands to many keys goes the positional route over the base
// selection; negated, the base minus the leaf's hits. Either way no sentence
// the trees hold is lost (a negated logic lost them all when the route asked
// for the inherited-label variant too, whose entries are more than the
// logic's own).
TEST_F(LabelIndexTest, ManyKeysGoThePositionalRouteAndLoseNoSentence)
{
    std::set<std::string> categories;
    ForEachNode([&](SentencePosition, const TreeNode* node) {
        if (node->label)
            if (const char* c = Name(node->label[LabelCategoryField], TermKindCategory))
                categories.insert(c);
    });
    ASSERT_GE(categories.size(), 12u);
    std::string set;
    for (const std::string& c : categories) {
        if (std::count(set.begin(), set.end(), ' ') >= 11)
            break;
        set += (set.empty() ? "" : " ") + c;
    }
    for (const std::string& text : {",{" + set + "}", "~,{" + set + "}"}) {
        SCOPED_TRACE(text);
        Fragment node = Prepare(text);
        const WILD_PROP* prepared = node->spec->logic;
        EXPECT_GE(CountPatternKeys(prepared), TagPatternKeyLimit);
        const Counts scanned = Scan(prepared);
        ASSERT_FALSE(scanned.empty());
        const Counts found = ThroughNode(node.get(), false);
        std::size_t missing = 0;
        for (auto& [p, n] : scanned)
            missing += !found.count(p);
        EXPECT_EQ(missing, 0u) << scanned.size() << " scanned " << found.size() << " found";
        // Categories alone are told apart by their position keys: the
        // matching entries, or the others, are exactly the labels admitted.
        EXPECT_EQ(found, scanned);
    }
}

} // namespace
