// Pseudo-feature combination sets: the allowed codes, which pseudo-features a
// set fixes, rebuilding and fixing from a summary, the description of fixed
// ones, and sets that stay inside their bytes for tiny and large grammars.
#include "core/pseudo_features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kNames[] = {"lexical", "ignore", "partign", "multiword", "disc"};

const char* name_of(int v) { return v >= 0 && v < 5 ? kNames[v] : nullptr; }

struct SetDeleter {
    void operator()(FeatureSet* set) const { FeatureSet::Delete(set); }
};
using SetPtr = std::unique_ptr<FeatureSet, SetDeleter>;

// A grammar of five pseudo-features whose label-id sets have only `id_bits`
// bits (a tiny grammar: fewer than the combination codes need).
class CombinationSets : public ::testing::Test {
protected:
    void SetUp() override { install(9); }
    void TearDown() override { ResetFeatureSetGrammar(); }

    static void install(std::uint32_t id_bits, int count = 5)
    {
        FeatureSetGrammar grammar;
        grammar.idSetBits = id_bits;
        grammar.termIdBits = 0;
        grammar.pseudoFeatureCount = count;
        grammar.pseudoFeatureName = name_of;
        InstallFeatureSetGrammar(grammar);
    }

    // A grammar-sized set holding the combination codes.
    static SetPtr codes(std::initializer_list<std::uint32_t> list, bool combination_mode)
    {
        SetPtr set(FeatureSet::New(false, GrammarSetBits()));
        for (std::uint32_t code : list)
            set->SetBit(code + 1);
        if (combination_mode)
            set->flags |= FeatureSetCombinations;
        return set;
    }

    static std::vector<std::uint32_t> codes_of(const FeatureSet* set)
    {
        std::vector<std::uint32_t> found;
        for (std::uint32_t bit = 1; bit < set->BitCapacity(); ++bit)
            if (set->HasBit(bit))
                found.push_back(bit - 1);
        return found;
    }
};

} // namespace

TEST_F(CombinationSets, GrammarSizedSetsHaveRoomForEveryCodeUpToTwoToTheK)
{
    // 2^5 + 1 is the highest bit the loops touch: 34 bits, 5 bytes.
    EXPECT_EQ(GrammarSetBits(), 34u);
    install(132);
    EXPECT_EQ(GrammarSetBits(), 132u);
    FeatureSetGrammar grammar;
    grammar.idSetBits = 132;
    grammar.termIdBits = 177;
    grammar.pseudoFeatureCount = 5;
    InstallFeatureSetGrammar(grammar);
    EXPECT_EQ(GrammarSetBits(), 177u);
}

TEST_F(CombinationSets, AllowedCombinationSetHoldsExactlyTheSevenCodes)
{
    ASSERT_NE(AllowedCombinationSet, nullptr);
    EXPECT_EQ(AllowedCombinationSet->byteCount, (GrammarSetBits() + 7) / 8);
    EXPECT_EQ(codes_of(AllowedCombinationSet), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 9, 25}));
    EXPECT_EQ(AllowedCombinationSet->flags, 0u);
}

TEST_F(CombinationSets, WhichPseudoFeaturesASetFixes)
{
    struct Expect {
        int fixed;
        int off;
    };
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> codes;
        Expect per_class[5];
    };
    const Case cases[] = {
        {"every allowed code", {0, 1, 4, 2, 3, 9, 25}, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        // 1 and 3: pseudo-feature 0 on in both, 1 on in one only, the rest off.
        {"codes 1 and 3", {1, 3}, {{1, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"code 0 only", {0}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
        {"no code", {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        for (bool mode : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " (combination mode)" : " (plain)"));
            SetPtr set = codes(c.codes, mode);
            for (int v = 0; v < 5; ++v) {
                SCOPED_TRACE(v);
                int off = -1;
                EXPECT_EQ(set->IsClassFixed(v, off), c.per_class[v].fixed);
                EXPECT_EQ(off, c.per_class[v].off);
            }
            set->SummariseCombinationClasses();
            for (int v = 0; v < 5; ++v) {
                EXPECT_EQ(PseudoFeatureFixed[v], c.per_class[v].fixed);
                EXPECT_EQ(PseudoFeatureOff[v], c.per_class[v].off);
            }
        }
    }
}

TEST_F(CombinationSets, DescribeFixedClassesNamesTheSelectedFixedOnes)
{
    SetPtr set = codes({1, 3}, true);
    char buffer[64] = "";
    set->DescribeFixedClasses(buffer, sizeof buffer, 60, (1u << 0) | (1u << 2));
    EXPECT_EQ(std::string(buffer), std::string("lexical,") + '\xAC' + "partign");

    // It appends to the text there, and pseudo-feature 1 (open) is never named.
    std::strcpy(buffer, "N(");
    set->DescribeFixedClasses(buffer, sizeof buffer, 60, 0x1F);
    EXPECT_EQ(std::string(buffer),
              std::string("N(lexical,") + '\xAC' + "partign," + '\xAC' + "multiword," + '\xAC' + "disc");
}

TEST_F(CombinationSets, DescribeFixedClassesStopsAtTheLimitAndNeverPassesTheBuffer)
{
    SetPtr set = codes({1, 3}, true);
    struct Case {
        std::size_t size;
        std::size_t limit;
        const char* expected;
    };
    const Case cases[] = {
        {64, 10, "lexical,\xACpartign..."}, // 16 characters > 10 - 3 before the third entry
        {64, 2, "..."},
        {12, 60, "lexical..."}, // ",\xACpartign" does not fit 12 bytes
        {9, 60, "lexical."},    // as much of "..." as fits
        {1, 60, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size * 100 + c.limit);
        std::vector<char> guarded(c.size + 16, '#');
        guarded[0] = '\0';
        set->DescribeFixedClasses(guarded.data(), c.size, c.limit, 0x1F);
        EXPECT_EQ(std::string(guarded.data()), c.expected);
        for (std::size_t i = c.size; i < guarded.size(); ++i)
            ASSERT_EQ(guarded[i], '#') << "byte " << i << " past the buffer was written";
    }
}

TEST_F(CombinationSets, ClearAndHasCombinationsWithClassValue)
{
    SetPtr set(FeatureSet::New(true, GrammarSetBits()));
    EXPECT_EQ(set->HasCombinationWithClassValue(4, 1), 1);
    set->ClearCombinationsWithClassValue(4, 1); // every code with disc on
    EXPECT_EQ(set->HasCombinationWithClassValue(4, 1), 0);
    EXPECT_EQ(set->HasCombinationWithClassValue(4, 0), 1);
    EXPECT_FALSE(set->HasBit(25 + 1));
    EXPECT_TRUE(set->HasBit(9 + 1));
    set->ClearCombinationsWithClassValue(4, 0);
    EXPECT_EQ(set->HasCombinationWithClassValue(4, 0), 0);
    EXPECT_EQ(set->CountBits(), static_cast<int>(set->BitCapacity()) - 33); // bits 1 to 33 cleared
}

TEST_F(CombinationSets, LoopsStayInsideSetsSmallerThanTheCodesNeed)
{
    // A set made elsewhere with the grammar's 9 label-id bits: the loops to
    // 2^K must not touch bits past its two bytes (the sanitizer build checks).
    SetPtr small(FeatureSet::New(true, 9));
    small->ClearCombinationsWithClassValue(0, 1);
    EXPECT_EQ(small->HasCombinationWithClassValue(0, 1), 0);
    EXPECT_EQ(small->HasCombinationWithClassValue(0, 0), 1);
    int off = 0;
    EXPECT_EQ(small->IsClassFixed(0, off), 1);
    EXPECT_EQ(off, 1);
    small->flags |= FeatureSetCombinations;
    EXPECT_EQ(small->IsClassFixed(3, off), 1); // code 9 was cleared, 25 lies past it: 3 only seen off
    EXPECT_EQ(off, 1);
}

TEST_F(CombinationSets, RebuildFromClassSummaryKeepsOnlyCombinationsOfTheFixedValues)
{
    SetPtr set = codes({1, 3}, true);
    set->SummariseCombinationClasses();
    SetPtr rebuilt = codes({}, true);
    rebuilt->RebuildFromClassSummary();
    // From the allowed codes, those with 0 on and 2, 3, 4 off.
    EXPECT_EQ(codes_of(rebuilt.get()), (std::vector<std::uint32_t>{1, 3}));

    SetPtr plain(FeatureSet::New(false, GrammarSetBits()));
    plain->RebuildFromClassSummary();
    for (std::uint32_t code = 0; code < 32; ++code) {
        bool expected = (code & 1) && !(code & (4 | 8 | 16));
        EXPECT_EQ(plain->HasBit(code + 1), expected) << code;
    }
}

TEST_F(CombinationSets, FixClassesFromMakesTheSetDifferInOnePseudoFeature)
{
    SetPtr other = codes({1, 3}, true); // fixes 0 on, 2 to 4 off
    SetPtr set = codes({0, 1, 4, 2, 3, 9, 25}, true);

    EXPECT_EQ(set->FixClassesFrom(nullptr, 0x1F), 0);
    EXPECT_EQ(set->FixClassesFrom(other.get(), 1u << 1), 0); // the other leaves 1 open
    ASSERT_EQ(set->FixClassesFrom(other.get(), 0x1F), 1);
    // Pseudo-feature 0 is now fixed off, the opposite of the other's.
    EXPECT_EQ(codes_of(set.get()), (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_EQ(set->FixClassesFrom(other.get(), 1u << 0), 1); // already opposite: unchanged
    EXPECT_EQ(codes_of(set.get()), (std::vector<std::uint32_t>{0, 2, 4}));

    SetPtr same = codes({1}, true); // fixes 0 on and 1 to 4 off, like the other in 0, 2, 3, 4
    EXPECT_EQ(same->FixClassesFrom(other.get(), (1u << 0) | (1u << 2)), 0);
}

TEST_F(CombinationSets, AreClassesFixedLooksAtTheMaskOnly)
{
    SetPtr set = codes({1, 3}, true);
    EXPECT_EQ(set->AreClassesFixed(1u << 1), 0);
    EXPECT_EQ(set->AreClassesFixed((1u << 1) | (1u << 4)), 1);
    EXPECT_EQ(set->AreClassesFixed(0), 0);
    SetPtr open = codes({0, 1, 4, 2, 3, 9, 25}, true);
    EXPECT_EQ(open->AreClassesFixed(0xFF), 0);
}

TEST_F(CombinationSets, ChooseCombinationForClassReleasesTheFewestConflicts)
{
    std::memset(PseudoFeatureFixed, 0, sizeof PseudoFeatureFixed);
    std::memset(PseudoFeatureOff, 0, sizeof PseudoFeatureOff);
    // Want 1 on; 0 fixed on and 3 fixed on. Code 2 conflicts in 0 and 3, code 3 in 3 only.
    PseudoFeatureFixed[1] = 1;
    PseudoFeatureFixed[0] = 1;
    PseudoFeatureFixed[3] = 1;
    ChooseCombinationForClass(1);
    EXPECT_EQ(PseudoFeatureFixed[0], 1);
    EXPECT_EQ(PseudoFeatureFixed[1], 1);
    EXPECT_EQ(PseudoFeatureFixed[3], 0);

    // Code 3 now has no conflict: nothing changes.
    ChooseCombinationForClass(1);
    EXPECT_EQ(PseudoFeatureFixed[0], 1);
    EXPECT_EQ(PseudoFeatureFixed[1], 1);
}

TEST(CombinationGrammar, MoreThanTenPseudoFeaturesAreCutToTheSummarySize)
{
    FeatureSetGrammar grammar;
    grammar.idSetBits = 20;
    grammar.pseudoFeatureCount = 12;
    EXPECT_FALSE(InstallFeatureSetGrammar(grammar));
    EXPECT_EQ(CombinationClassCount(), MaxSummaryPseudoFeatures);
    EXPECT_EQ(GrammarSetBits(), (1u << 10) + 2);
    SetPtr set(FeatureSet::New(true, GrammarSetBits()));
    set->SummariseCombinationClasses();
    for (int v = 0; v < MaxSummaryPseudoFeatures; ++v)
        EXPECT_EQ(PseudoFeatureFixed[v], 0);
    ResetFeatureSetGrammar();
    EXPECT_EQ(AllowedCombinationSet, nullptr);
    EXPECT_EQ(CombinationClassCount(), 0);
}
