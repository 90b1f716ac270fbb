// Feature sets over grammar terms: sets from feature lists and node
// constraints, intersections and unions over links and slots, run coverage,
// and every grammar id and combination code inside its set for the sample
// grammar and the tiny one (the sanitizer build checks every access).
#include "term_grammar_fixture.h"

#include "corpus/feature_set_terms.h"

#include "core/pseudo_features.h"

#include <algorithm>
#include <memory>

namespace {

struct SetDeleter {
    void operator()(FeatureSet* set) const { FeatureSet::Delete(set); }
};
using SetPtr = std::unique_ptr<FeatureSet, SetDeleter>;

std::uint32_t id(const EL* term) { return term->number + 1; }

std::vector<std::uint32_t> members_of(const FeatureSet* set)
{
    std::vector<std::uint32_t> members;
    for (std::uint32_t bit = 0; bit < set->BitCapacity(); ++bit)
        if (set->HasBit(bit))
            members.push_back(bit);
    return members;
}

std::vector<std::uint32_t> ids_of(std::initializer_list<const EL*> terms)
{
    std::vector<std::uint32_t> ids;
    for (const EL* term : terms)
        ids.push_back(id(term));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every term whose id may stand in a feature-context cell: features, classes, pseudo-features.
std::vector<EL*> feature_context_terms()
{
    std::vector<EL*> terms;
    for (EL* list : {FeatureList, static_cast<EL*>(ClassList), PseudoFeatureList})
        for (EL* term = list; term; term = term->next)
            terms.push_back(term);
    return terms;
}

// Builds every kind of set from the loaded grammar and checks that each id it
// names lies inside the set; a bit outside would be lost (and, were it
// written, caught by the sanitizer build).
void check_every_id_fits()
{
    const std::uint32_t bits = GrammarSetBits();
    EXPECT_GE(bits, IdSetSize);
    EXPECT_GE(bits, (1u << PseudoFeatureCount) + 2);

    for (EL* term : feature_context_terms()) {
        SCOPED_TRACE(term->identifier);
        TermCell* cell = NewTermCell(term);
        SetPtr set(new FeatureSet);
        ASSERT_TRUE(CreateFromFeatureList(set.get(), cell));
        EXPECT_EQ(members_of(set.get()), std::vector<std::uint32_t>{id(term)});
        EXPECT_EQ(ContainsAllOfList(set.get(), cell), 1);
        cell->flag = TermCellNegated | TermCellClass;
        ASSERT_TRUE(CreateFromFeatureList(set.get(), cell));
        EXPECT_FALSE(set->HasBit(id(term)));
        FreeTermCells(cell);
    }
    for (int c = 0; c < CategoryCount; ++c) {
        CAT* cat = CategoryArray[c];
        SCOPED_TRACE(cat->identifier);
        for (int mode = 0; mode <= 3 + MaxSlotCount + 1; ++mode) {
            SCOPED_TRACE(mode);
            SetPtr set(new FeatureSet);
            ASSERT_TRUE(CreateFromNodeFeatures(set.get(), cat, mode));
            // Mode 2 makes the allowed combinations but covers only a full set.
            EXPECT_EQ(CoversNodeFeatures(set.get(), cat, mode), mode == 2 ? 0 : 1);
        }
    }
    SetPtr every(FeatureSet::New(true, static_cast<std::uint32_t>(CategoryCount) + 1));
    SetPtr slots(UnionOfItemFeatures(every.get(), CategoryArray, CategoryCount, true));
    for (EL* term = ClassList; term; term = term->next) {
        bool used = false;
        for (int c = 0; c < CategoryCount && !used; ++c)
            used = FindTermCell(CategoryArray[c]->slots().head, term) != nullptr;
        EXPECT_EQ(slots->HasBit(id(term)), used) << term->identifier;
    }

    SetPtr combinations(new FeatureSet);
    ASSERT_TRUE(CreateFromNodeFeatures(combinations.get(), nullptr, 2));
    EXPECT_EQ(combinations->Equals(AllowedCombinationSet), 1);
    combinations->flags |= FeatureSetCombinations;
    for (int v = 0; v < PseudoFeatureCount; ++v) {
        combinations->ClearCombinationsWithClassValue(v, 1);
        combinations->SummariseCombinationClasses();
        combinations->RebuildFromClassSummary();
    }
    char text[80] = "";
    combinations->DescribeFixedClasses(text, sizeof text, 70, 0xFF);
    EXPECT_NE(std::string(text), "");
}

} // namespace

class SampleSets : public SampleTermGrammar {};
class TinySets : public TinyTermGrammar {};

TEST_F(SampleSets, EveryGrammarIdAndCombinationCodeFitsItsSet)
{
    // Class ids reach 171 and pseudo-feature ids 176, past the 132 label-id bits.
    EXPECT_EQ(IdSetSize, 132u);
    EXPECT_EQ(GrammarSetBits(), 177u);
    check_every_id_fits();
}

TEST_F(TinySets, EveryGrammarIdAndCombinationCodeFitsItsSet)
{
    // Label-id sets of 8 bits; the combination codes need 34.
    EXPECT_EQ(IdSetSize, 8u);
    EXPECT_EQ(GrammarSetBits(), 34u);
    check_every_id_fits();
}

TEST_F(TinySets, TheGrammarNamesItsPseudoFeaturesInDescriptions)
{
    SetPtr set(FeatureSet::New(false, GrammarSetBits()));
    set->SetBit(1 + 1);
    set->SetBit(3 + 1);
    char text[64] = "";
    set->DescribeFixedClasses(text, sizeof text, 60, (1u << 0) | (1u << 2));
    EXPECT_EQ(std::string(text), std::string("lexical,") + '\xAC' + "partign");
}

TEST_F(TinySets, CreateFromFeatureList)
{
    SetPtr set(new FeatureSet);
    ASSERT_TRUE(CreateFromFeatureList(set.get(), nullptr));
    EXPECT_EQ(set->CountBits(), static_cast<int>(set->BitCapacity()));

    TermCell* plain = list_of({feature("sing"), feature("prop")});
    ASSERT_TRUE(CreateFromFeatureList(set.get(), plain));
    EXPECT_EQ(members_of(set.get()), ids_of({feature("sing"), feature("prop")}));

    TermCell* negated = list_of({feature("sing")}, TermCellNegated);
    negated->next = NewTermCell(feature("com"));
    ASSERT_TRUE(CreateFromFeatureList(set.get(), negated));
    EXPECT_FALSE(set->HasBit(id(feature("sing"))));
    EXPECT_TRUE(set->HasBit(id(feature("com"))));
    EXPECT_EQ(set->CountBits(), static_cast<int>(set->BitCapacity()) - 1);
    FreeTermCells(plain);
    FreeTermCells(negated);
}

TEST_F(TinySets, CreateFromNodeFeaturesByMode)
{
    CAT* n = category("N");
    SetPtr set(new FeatureSet);
    ASSERT_TRUE(CreateFromNodeFeatures(set.get(), n, 0));
    EXPECT_EQ(members_of(set.get()), ids_of({function("OD"), LastFunction}));
    ASSERT_TRUE(CreateFromNodeFeatures(set.get(), nullptr, 0));
    EXPECT_EQ(members_of(set.get()), ids_of({function("SU"), function("OD"), LastFunction}));
    ASSERT_TRUE(CreateFromNodeFeatures(set.get(), n, 1));
    EXPECT_EQ(set->CountBits(), static_cast<int>(set->BitCapacity()));
    ASSERT_TRUE(CreateFromNodeFeatures(set.get(), n, 3));
    std::vector<std::uint32_t> slot0 = ids_of({feature("com"), feature("prop")});
    slot0.push_back(NoValueId);
    std::sort(slot0.begin(), slot0.end());
    EXPECT_EQ(members_of(set.get()), slot0);
    ASSERT_TRUE(CreateFromNodeFeatures(set.get(), n, 9)); // past the slots: the no-value id alone
    EXPECT_EQ(members_of(set.get()), std::vector<std::uint32_t>{NoValueId});
}

TEST_F(TinySets, CoversNodeFeatures)
{
    CAT* n = category("N");
    SetPtr set(new FeatureSet);
    ASSERT_TRUE(CreateFromNodeFeatures(set.get(), n, 4)); // sing, plu and the no-value id
    EXPECT_EQ(CoversNodeFeatures(set.get(), n, 4), 1);
    EXPECT_EQ(CoversNodeFeatures(set.get(), n, 3), 0);
    set->ClearBit(id(feature("plu")));
    EXPECT_EQ(CoversNodeFeatures(set.get(), n, 4), 0);

    // A category without slot cells: whether the no-value id is in the set.
    EXPECT_EQ(CoversNodeFeatures(set.get(), LastCategory, 4), 1);
    set->ClearBit(NoValueId);
    EXPECT_EQ(CoversNodeFeatures(set.get(), LastCategory, 4), 0);

    SetPtr full(FeatureSet::New(true, GrammarSetBits()));
    EXPECT_EQ(CoversNodeFeatures(full.get(), n, 1), 1);
    EXPECT_EQ(CoversNodeFeatures(full.get(), n, 2), 1);
    full->ClearBit(0);
    EXPECT_EQ(CoversNodeFeatures(full.get(), n, 1), 0);
    EXPECT_EQ(CoversNodeFeatures(full.get(), nullptr, 0), 1); // every function: bits 1 to 3
    full->ClearBit(id(function("OD")));
    EXPECT_EQ(CoversNodeFeatures(full.get(), nullptr, 0), 0);
    EXPECT_EQ(CoversNodeFeatures(full.get(), category("NP"), 0), 0);
}

TEST_F(TinySets, IntersectionsOverLinksAndSlots)
{
    TermCell* categories = list_of({category("NP"), category("N")});
    SetPtr links(CreateFeatureIntersection(categories, 0));
    EXPECT_EQ(members_of(links.get()), ids_of({function("OD"), LastFunction}));
    SetPtr doubtful(CreateFeatureIntersection(categories, LinkFlagAll));
    EXPECT_EQ(members_of(doubtful.get()), ids_of({LastFunction}));

    TermCell* functions = list_of({function("SU"), function("OD")});
    SetPtr slots(CreateCategoryIntersection(functions, GrammarSetBits()));
    EXPECT_EQ(members_of(slots.get()), ids_of({feature("sing"), feature("plu"), feature_class("number")}));

    SetPtr selector(FeatureSet::New(false, 8));
    selector->SetBit(2); // the second category, N
    SetPtr union_slots(UnionOfItemFeatures(selector.get(), CategoryArray, CategoryCount, true));
    EXPECT_EQ(union_slots->byteCount, static_cast<std::uint32_t>(FeatureCount + ClassCount + 1 + 7) / 8);
    EXPECT_EQ(members_of(union_slots.get()),
              ids_of({feature("com"), feature("prop"), feature("sing"), feature("plu"),
                      feature_class("number"), feature_class("nountype")}));
    selector->SetBit(1);
    SetPtr union_links(UnionOfItemFeatures(selector.get(), FunctionArray, FunctionCount, false));
    EXPECT_EQ(members_of(union_links.get()), ids_of({category("NP"), category("N"), LastCategory}));
    FreeTermCells(categories);
    FreeTermCells(functions);
}

TEST_F(TinySets, ListMembershipAndGroupRuns)
{
    SetPtr set(FeatureSet::New(false, GrammarSetBits()));
    AddGroupMembers(set.get(), category("N")->features().head, 1);
    EXPECT_EQ(members_of(set.get()), ids_of({feature("sing"), feature("plu")}));

    TermCell* list = list_of({feature("sing"), feature("com")});
    EXPECT_EQ(ContainsAllOfList(set.get(), list), 0);
    EXPECT_EQ(ContainsAllOfList(set.get(), nullptr), 1);
    list->next->flag = 2;
    EXPECT_EQ(HasListMemberWithFlag(set.get(), list, 0), 1);
    EXPECT_EQ(HasListMemberWithFlag(set.get(), list, 2), 0);

    // Category ids share their numbers with feature ids: a set of its own.
    TermCell* functions = list_of({function("SU")});
    SetPtr linked(FeatureSet::New(false, GrammarSetBits()));
    AddFeatureLists(linked.get(), functions, true);
    EXPECT_EQ(members_of(linked.get()), ids_of({category("NP"), LastCategory}));
    linked->SetBit(id(category("N")));
    AddFeatureLists(linked.get(), functions, false);
    EXPECT_EQ(members_of(linked.get()), ids_of({category("N")}));

    // The run under the cursor is read and passed; the no-value id must be a member too.
    const TermCell* cursor = category("N")->features().head;
    EXPECT_EQ(CoversGroupRun(set.get(), cursor), 0); // slot 0 (com, prop) is not in the set
    EXPECT_EQ(cursor->value, feature("sing"));
    EXPECT_EQ(CoversGroupRun(set.get(), cursor), 0); // sing and plu are, the no-value id is not
    EXPECT_EQ(cursor, nullptr);
    set->SetBit(NoValueId);
    cursor = category("N")->features().head->next->next;
    EXPECT_EQ(CoversGroupRun(set.get(), cursor), 1);
    EXPECT_EQ(CoversGroupRun(set.get(), cursor), 1); // an empty run: the no-value id alone
    FreeTermCells(list);
    FreeTermCells(functions);
}
