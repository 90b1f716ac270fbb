// Label patterns: positions, the algebra between two patterns, the WILD_PROP
// slots that rest on it (implication, exclusion, merging, covering every
// category, the complement form), subtraction, and position-set tables.
#include "node_formula_support.h"

#include "core/feature_set.h"
#include "query/position_sets.h"
#include "query/symbol_modes.h"
#include "query/word_pattern.h"

#include <string>
#include <vector>

using namespace node_formula;

namespace {

// Builds label patterns by hand so that the tests can look into single positions. Position 0 holds
// the function, 1 the category, and feature slots start at 3. An NP has one slot, number, at 3, so
// its length is 4. An N has two, with number at 4, so its length is 5. This is why the tests read
// position 4 for N and position 3 for NP.
class LabelPatternTest : public TenCategoryGrammar {
protected:
    // A label-pattern leaf of the category with the terms placed (features
    // with PlaceFeature, functions without).
    static Tree Element(const char* categoryName, std::initializer_list<const char*> features = {},
                        std::initializer_list<const char*> functions = {})
    {
        Tree node = NewNode();
        // A null name gives an uncategorised pattern, which can still carry functions.
        CAT* c = categoryName ? category(categoryName) : nullptr;
        FromElement(node.get(), c, nullptr, 0);
        // Terms of one class share a slot and widen it: {"sing", "plu"} gives a number slot that
        // admits either, while {"sing"} admits the singular alone. With no term placed the slot
        // stays open, which PatternSetAt reports as null.
        for (const char* name : features)
            SetTermInLabelPattern(node.get(), c, feature(name), PlaceFeature);
        for (const char* name : functions)
            SetTermInLabelPattern(node.get(), c, function(name), 0);
        return node;
    }
    // Patterns and sets hold the term's number plus one, so a raw number would test the
    // neighbouring term.
    static std::uint32_t Id(EL* term) { return term->number + 1; }
    // An or of one bare alternative per named category.
    static Tree OrOf(std::initializer_list<const char*> categories)
    {
        Tree node = NewNode();
        // release() hands each leaf to the parent node, which then deletes it with the tree.
        // Keeping the Tree as well would delete the leaf twice.
        for (const char* name : categories)
            ABSTREE::AppendChild(node.get(), Element(name).release());
        return node;
    }
};

// A category position is stored as a literal and a function position as a set, so the same call
// has to write two different representations.
TEST_F(LabelPatternTest, SetPatternCodeAtReplacesLiteralOrSet)
{
    Tree node = Element("NP");
    // Position 1 is a literal, so the code itself is overwritten. The slots laid out for NP stay
    // as they are, which matters for the last check of this test.
    SetPatternCodeAt(node->pattern, 1, Id(category("N")));
    EXPECT_EQ(LabelCategoryEntry(node->pattern), category("N"));
    EXPECT_EQ(node->pattern->literal[0], Id(category("N")));
    // The function position was open. It now gets a set whose single member is SU.
    SetPatternCodeAt(node->pattern, 0, Id(function("SU")));
    ASSERT_NE(node->pattern->set, nullptr);
    EXPECT_EQ(node->pattern->set->SingleMember(), static_cast<int>(Id(function("SU"))));
    // A pattern without slots gets those of its (new) category before a slot is set.
    Tree bare = Element("AJP");
    // An AJP pattern has the three fixed positions and no feature slot.
    EXPECT_EQ(LabelPatternLength(bare->pattern), 3);
    SetPatternCodeAt(bare->pattern, 1, Id(category("N")));
    // Position 4 does not exist yet. The category was just changed to N, so the two slots of N are
    // added first, and the length goes from 3 to 5.
    SetPatternCodeAt(bare->pattern, 4, Id(feature("sing")));
    EXPECT_EQ(LabelPatternLength(bare->pattern), 3 + 2);
    EXPECT_TRUE(LabelSetHas(PatternSetAt(bare->pattern, 4), Id(feature("sing"))));
    // A slot past the end of a pattern that has its slots changes nothing.
    SetPatternCodeAt(node->pattern, 6, Id(feature("sing")));
    // The length is still the 4 of the NP it was built as, although its category is now N: slots
    // that are already there are not laid out again.
    EXPECT_EQ(LabelPatternLength(node->pattern), 4);
}

// Adding an id must not narrow a position by accident. A null set means "anything", so putting a
// lone id there would shut out what was admitted before.
TEST_F(LabelPatternTest, AddPatternFeatureAtWidensASetPosition)
{
    Tree node = Element("NP");
    const std::uint32_t su = Id(function("SU")), a = Id(function("A"));
    // An open function position admitted everything: it gets a full set.
    FeatureSet* set = AddPatternFeatureAt(node->pattern, 0, su);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(LabelSetHas(set, su));
    // A was never added. Its presence shows that the open position was filled with every function
    // and not just with SU.
    EXPECT_TRUE(LabelSetHas(set, a));
    // With a one-member set the id joins it; the others stay out.
    SetPatternCodeAt(node->pattern, 0, su);
    set = AddPatternFeatureAt(node->pattern, 0, a);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(LabelSetHas(set, su));
    EXPECT_TRUE(LabelSetHas(set, a));
    EXPECT_FALSE(LabelSetHas(set, Id(function("OD"))));
    // The category is a literal: no set to add to.
    EXPECT_EQ(AddPatternFeatureAt(node->pattern, 1, Id(category("N"))), nullptr);
    EXPECT_EQ(LabelCategoryEntry(node->pattern), category("NP"));
}

// Implication asks whether every label of the first pattern also fits the second. Exclusion asks
// whether no label fits both. Two patterns may do neither, and implication runs one way only.
TEST_F(LabelPatternTest, ImplicationAndExclusion)
{
    Tree open = Element(nullptr);
    Tree np = Element("NP");
    Tree npSing = Element("NP", {"sing"});
    Tree npPlu = Element("NP", {"plu"});
    Tree vp = Element("VP");
    // Has a function but no category, so a conflict can come only from the grammar's links between
    // functions and categories.
    Tree adverbial = Element(nullptr, {}, {"A"});
    EXPECT_TRUE(LabelPatternImplies(np->pattern, open->pattern)); // the open pattern admits everything
    EXPECT_TRUE(LabelPatternImplies(npSing->pattern, np->pattern));
    EXPECT_FALSE(LabelPatternImplies(np->pattern, npSing->pattern));
    EXPECT_FALSE(LabelPatternImplies(np->pattern, vp->pattern));
    EXPECT_TRUE(LabelCategoriesConflict(np->pattern, vp->pattern));
    EXPECT_TRUE(LabelPatternsExclude(np->pattern, vp->pattern));
    // The categories agree here, and the number slots {sing} and {plu} share no member, which is
    // enough to exclude.
    EXPECT_TRUE(LabelPatternsExclude(npSing->pattern, npPlu->pattern));
    // The open number slot of the bare NP includes the singular, so the two overlap.
    EXPECT_FALSE(LabelPatternsExclude(npSing->pattern, np->pattern));
    // The adverbial function links to no NP: no label has both.
    EXPECT_TRUE(LabelCategoriesConflict(adverbial->pattern, np->pattern));
    // The temporary PP tree lives until the end of the full expression, so its pattern is still
    // valid during the call.
    EXPECT_FALSE(
        LabelCategoriesConflict(adverbial->pattern, category("PP") ? Element("PP")->pattern : nullptr));
    // The slots of WILD_PROP answer the same for label-pattern leaves.
    EXPECT_TRUE(npSing->Implies(np.get()));
    EXPECT_TRUE(npSing->Excludes(npPlu.get()));
}

// With the third argument false the two patterns are merged as an or, and the result is written
// into the first one: {sing} with {sing, plu} becomes {sing, plu}.
TEST_F(LabelPatternTest, OrOfOneValueWithTwoGivesBoth)
{
    Tree a = Element("N", {"sing"});
    Tree b = Element("N", {"sing", "plu"});
    FeatureSet* out = nullptr;
    EXPECT_TRUE(CombineLabelPatterns(a->pattern, b->pattern, false, &out));
    EXPECT_EQ(out, nullptr);
    const FeatureSet* slot = PatternSetAt(a->pattern, 4);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(LabelSetHas(slot, Id(feature("sing"))));
    EXPECT_TRUE(LabelSetHas(slot, Id(feature("plu"))));
    // Neither operand admitted a noun without a number, so the union must not either.
    EXPECT_FALSE(LabelSetHas(slot, NoValueId));
    // A union that reaches every value of the slot and none opens the slot.
    Tree c = Element("N", {"sing", "plu"});
    // Placing the class itself adds the "no value" id, so the slot of c holds sing, plu and none.
    SetTermInLabelPattern(c.get(), category("N"), feature_class("number"), PlaceFeature | PlaceClass);
    EXPECT_TRUE(CombineLabelPatterns(a->pattern, c->pattern, false, &out));
    // The union now holds all that the slot can hold, and such a set is dropped in favour of null,
    // the form for an open position.
    EXPECT_EQ(PatternSetAt(a->pattern, 4), nullptr);
}

// An and keeps what both patterns admit, position by position, and writes it into the left one. If
// a position would end up empty the merge is refused, since no label could fit.
TEST_F(LabelPatternTest, AndMergesIntersectAndRefuseEmptyResults)
{
    Tree a = Element("N", {"sing", "plu"}, {"OD"});
    Tree b = Element("N", {"plu"}, {"OD", "CJ"});
    // Starts at 1 so that the 0 checked below must have been written by the call.
    int removeSelf = 1;
    EXPECT_TRUE(a->CombineWith(b.get(), PropAnd, &removeSelf));
    EXPECT_EQ(removeSelf, 0);
    // Number: {sing, plu} and {plu} leave {plu}. Function: {OD} and {OD, CJ} leave {OD}.
    EXPECT_TRUE(LabelSetHas(PatternSetAt(a->pattern, 4), Id(feature("plu"))));
    EXPECT_FALSE(LabelSetHas(PatternSetAt(a->pattern, 4), Id(feature("sing"))));
    EXPECT_EQ(PatternSetAt(a->pattern, 0)->SingleMember(), static_cast<int>(Id(function("OD"))));
    // When the other implies this one, the merge is left to the implication rule.
    Tree narrow = Element("N", {"plu"}, {"OD"});
    Tree wide = Element("N", {"sing", "plu"});
    // The narrow pattern fits inside the wide one in both places: {plu} lies within {sing, plu},
    // and OD within an open function position.
    EXPECT_FALSE(wide->CombineWith(narrow.get(), PropAnd, &removeSelf));
    Tree sing = Element("N", {"sing"});
    Tree plu = Element("N", {"plu"});
    EXPECT_FALSE(LabelPatternsExclude(sing->pattern, sing->pattern));
    // {sing} and {plu} have nothing in common, so the answer is false and not a pattern with an
    // empty slot.
    EXPECT_FALSE(CombineLabelPatterns(sing->pattern, plu->pattern, true, nullptr));
    // An uncategorised pattern under and takes the other's category.
    Tree open = Element(nullptr, {}, {"OD"});
    EXPECT_TRUE(CombineLabelPatterns(open->pattern, Element("N")->pattern, true, nullptr));
    EXPECT_EQ(LabelCategoryEntry(open->pattern), category("N"));
}

// The answer is 2 when the position has nothing left, 1 when something remains and 0 when nothing
// could be subtracted. A caller must tell 2 from 1, because an emptied position means that the
// whole pattern matches nothing.
TEST_F(LabelPatternTest, SubtractingAPositionToNothingAnswersTwo)
{
    Tree a = Element("N", {"sing"});
    Tree b = Element("N", {"sing"});
    EXPECT_EQ(SubtractLabelPatternAt(a->pattern, b->pattern, nullptr, -1), 2);
    Tree c = Element("N", {"sing", "plu"});
    // {sing, plu} less {sing} leaves {plu}.
    EXPECT_EQ(SubtractLabelPatternAt(c->pattern, b->pattern, nullptr, -1), 1);
    Tree open = Element(nullptr);
    EXPECT_EQ(SubtractLabelPatternAt(open->pattern, b->pattern, nullptr, -1), 0); // uncategorised: never
}

// Taking away "OD and singular" leaves "not singular, or not OD". One pattern cannot say that,
// since its positions are joined by and, so the leaf turns into an or with one copy for each
// constrained position of the subtracted pattern.
TEST_F(LabelPatternTest, SubtractingAPatternOfTwoConstrainedPlacesGivesTwoCopies)
{
    Tree leaf = Element("N");
    Tree subtracted = Element("N", {"sing"}, {"OD"});
    ASSERT_TRUE(leaf->SubtractPattern(subtracted->pattern));
    // The leaf is now an inner node, and its former pattern lives on only in the copies.
    EXPECT_EQ(leaf->pattern, nullptr);
    ASSERT_EQ(leaf->childCount, 2);
    // The copy for the last constrained position (the number slot) comes first.
    const WILD_PROP* first = Child(leaf.get(), 0);
    const WILD_PROP* second = Child(leaf.get(), 1);
    EXPECT_FALSE(LabelSetHas(PatternSetAt(first->pattern, 4), Id(feature("sing"))));
    EXPECT_TRUE(LabelSetHas(PatternSetAt(first->pattern, 4), Id(feature("plu"))));
    // Each copy is narrowed in one position and left open in the other. Narrowing both in one copy
    // would also lose the plural OD nouns.
    EXPECT_EQ(PatternSetAt(first->pattern, 0), nullptr);
    EXPECT_FALSE(LabelSetHas(PatternSetAt(second->pattern, 0), Id(function("OD"))));
    EXPECT_TRUE(LabelSetHas(PatternSetAt(second->pattern, 0), Id(function("CJ"))));
    // The copies state what remains directly, so neither is a negated node.
    EXPECT_EQ(first->flags, 0u);
    EXPECT_EQ(second->flags, 0u);
    // What it admits: N labels but OD ones in the singular.
    EXPECT_TRUE(MatchTagCodes(leaf.get(), Label("OD", "N", {"plu"}).data()));
    EXPECT_TRUE(MatchTagCodes(leaf.get(), Label("CJ", "N", {"sing"}).data()));
    EXPECT_FALSE(MatchTagCodes(leaf.get(), Label("OD", "N", {"sing"}).data()));

    Tree same = Element("N", {"sing"});
    // Subtracts an equal pattern from a separate tree, not the node's own, which the call changes.
    // Nothing remains, so the node becomes false instead of an or without children.
    ASSERT_TRUE(same->SubtractPattern(same->pattern ? Element("N", {"sing"})->pattern : nullptr));
    EXPECT_EQ(same->type, PropFalse);
}

TEST_F(LabelPatternTest, AnOrOfEveryCategoryIsTrue)
{
    // The lists below name the categories of this grammar one by one, so a change in their number
    // has to be carried over to them.
    ASSERT_EQ(CategoryCount, 10);
    Tree all = OrOf({"NP", "VP", "AJP", "AVP", "PP", "CL", "N", "V", "PUNC", "0"});
    EXPECT_TRUE(all->CoversAll());
    // Simplify takes over the tree passed to it, so the old owner lets go and the returned root
    // gets a new one.
    PROPOSITION* simplified = PROPOSITION::Simplify(all.release());
    Tree result(static_cast<WILD_PROP*>(simplified));
    // The root stays in place as a wrapper, and the true node is its only child.
    ASSERT_EQ(result->childCount, 1);
    EXPECT_EQ(Child(result.get(), 0)->type, PropTrue);

    // One alternative with a feature set does not cover its category.
    Tree almost = OrOf({"NP", "VP", "AJP", "AVP", "PP", "CL", "V", "PUNC", "0"});
    ABSTREE::AppendChild(almost.get(), Element("N", {"sing"}).release());
    // All ten categories are named, but a plural N fits none of the alternatives.
    EXPECT_FALSE(almost->CoversAll());
    Tree fewer = OrOf({"NP", "VP", "AJP", "AVP", "PP", "CL", "N", "V", "PUNC"});
    // Category "0" counts like the others, so nine out of ten is not enough.
    EXPECT_FALSE(fewer->CoversAll());
}

// An or of six of the ten categories is the same as "none of the other four", which is shorter.
// Building that form and using it are separate decisions: five of ten still yields a complement,
// but the simplifier does not take it.
TEST_F(LabelPatternTest, ALongOrOfCategoriesTakesItsComplementForm)
{
    Tree six = OrOf({"NP", "VP", "AJP", "AVP", "PP", "CL"});
    // The result is a new tree with its own owner. The six alternatives are left intact, as the
    // merge further down needs them.
    Tree complement(static_cast<WILD_PROP*>(six->SimplifyByComplement()));
    ASSERT_TRUE(complement);
    // The negation covers the whole or, so the children name the categories that are not admitted.
    EXPECT_TRUE(complement->flags & PropNegated);
    ASSERT_EQ(complement->childCount, 4);
    std::vector<CAT*> left;
    for (int i = 0; i < 4; ++i)
        left.push_back(LabelCategoryEntry(Child(complement.get(), i)->pattern));
    EXPECT_EQ(left, (std::vector<CAT*>{category("N"), category("V"), category("PUNC"), category("0")}));
    // In the simplifier the complement replaces the six.
    PROPOSITION::MergeLeafPairs(six.get());
    EXPECT_EQ(six->childCount, 4);
    EXPECT_TRUE(six->flags & PropNegated);
    // NP and CL are no longer named anywhere in the tree. They match because they are not among
    // the four excluded categories.
    for (const char* name : {"NP", "CL"})
        EXPECT_TRUE(MatchTagCodes(six.get(), Label("CJ", name).data())) << name;
    EXPECT_FALSE(MatchTagCodes(six.get(), Label("CJ", "N").data()));

    Tree five = OrOf({"NP", "VP", "AJP", "AVP", "PP"});
    Tree fiveComplement(static_cast<WILD_PROP*>(five->SimplifyByComplement()));
    ASSERT_TRUE(fiveComplement);
    EXPECT_EQ(fiveComplement->childCount, 5);
    // Five alternatives against five exclusions gains nothing, so the original form stays.
    PROPOSITION::MergeLeafPairs(five.get());
    EXPECT_EQ(five->childCount, 5);
    EXPECT_FALSE(five->flags & PropNegated);

    Tree four = OrOf({"NP", "VP", "AJP", "AVP"});
    // Four alternatives would turn into six exclusions, so no complement is built at all.
    EXPECT_EQ(four->SimplifyByComplement(), nullptr);
}

TEST_F(LabelPatternTest, ComplementFormWaitsUntilEveryChildTakesPart)
{
    // A child that is no label pattern could not be subtracted: the
    // complement form would lose it.
    Tree six = OrOf({"NP", "VP", "AJP", "AVP", "PP"});
    auto* word = static_cast<WILD_PROP*>(six->Create());
    // The word is the sixth child. Five patterns alone already give a complement in the test
    // above, so the null answer here comes from the word and not from the number of children.
    word->FromText("x");
    ABSTREE::AppendChild(six.get(), word);
    EXPECT_EQ(six->SimplifyByComplement(), nullptr);
}

TEST_F(LabelPatternTest, ComplementFormGivesUpWhenItsCopiesMultiply)
{
    // Each child constrains N at two places, so each subtraction doubles the
    // copies of the N alternative: twelve children would make thousands.
    Tree node = NewNode();
    const char* functions[] = {"OD", "CJ"};
    const char* numbers[] = {"sing", "plu"};
    // The children run through OD singular, OD plural, CJ singular, CJ plural and then repeat, so
    // i = 6 gives CJ singular. Twelve doublings would make 4096 copies.
    for (int i = 0; i < 12; ++i)
        ABSTREE::AppendChild(node.get(), Element("N", {numbers[i % 2]}, {functions[(i / 2) % 2]}).release());
    EXPECT_EQ(node->SimplifyByComplement(), nullptr);
}

// Simplifying may reshape a formula freely but must not change which labels it matches. The
// answers of the unsimplified form serve as the reference, so no expected values need to be
// written down.
TEST_F(LabelPatternTest, SimplifiedCategoryFormulasMatchAsBefore)
{
    const char* const formulas[] = {
        "(NP VP AJP AVP PP CL)", "(,N(sing) ,N(plu))",     "(,N(sing) and ~,N(plu))",
        "(~NP and ~VP and ~N)",  "(SU,NP OD,NP ,N(sing))", "(,N(~sing) or ,N(sing))",
    };
    const std::vector<std::vector<std::uint32_t>> labels = {
        Label("SU", "NP", {"sing"}),
        Label("OD", "NP", {"plu"}),
        Label("CJ", "VP"),
        Label("OD", "N", {"sing"}),
        Label("OD", "N", {"plu", "com"}),
        Label("CJ", "N"),
        Label("A", "PP"),
        Label("CJ", "V", {"past"}),
    };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        Tree read = Read(formula);
        Tree prepared = Expanded(read.get());
        std::vector<bool> before;
        for (const auto& label : labels)
            before.push_back(Matches(prepared.get(), label));
        // The formula is read a second time because Simplify consumes its tree, while the
        // reference copy must stay untouched.
        Tree expanded = Read(formula);
        ExpandSetsToAlternatives(expanded.get(), 2, true);
        Tree simplified(static_cast<WILD_PROP*>(PROPOSITION::Simplify(expanded.release())));
        // Patterns have to be prepared before they are matched, since preparation opens the
        // category position of uncategorised ones. Simplifying comes first, so the patterns it
        // creates are prepared too.
        ABSTREE::ForEach(simplified.get(), PrepareForIndexVisitor);
        std::vector<bool> after;
        for (const auto& label : labels)
            after.push_back(Matches(simplified.get(), label));
        EXPECT_EQ(after, before) << Write(simplified.get());
    }
}

TEST_F(LabelPatternTest, PositionSetTables)
{
    // The symbol mode is global and decides which positions the table keeps, so it is set before
    // each kind of table and set to (true, 0) at the end for whatever runs next.
    SetSymbolMode(false, 0);
    Tree leaf = Element("N", {"sing"}, {"OD"});
    const PatternSegment* stop = nullptr;
    FeatureSetTable* table = BuildPositionSetTable(leaf->pattern, &stop);
    ASSERT_NE(table, nullptr);
    // A null stop means that the walk reached the end of the pattern.
    EXPECT_EQ(stop, nullptr);
    ASSERT_EQ(table->positionCount, 3 + 2);
    EXPECT_TRUE(table->sets[0]->HasBit(Id(function("OD"))));
    EXPECT_TRUE(table->sets[1]->HasBit(Id(category("N")))); // the literal's key class
    // An open position has no set in the table, so a reader must take null as "anything" and not
    // as "nothing".
    EXPECT_EQ(table->sets[2], nullptr);
    EXPECT_EQ(table->sets[3], nullptr);
    EXPECT_TRUE(table->sets[4]->HasBit(Id(feature("sing"))));
    FeatureSetTable::Delete(table);

    // A star ends the walk and is handed back.
    ABSTREE::ForEach(leaf.get(), PrepareForIndexVisitor);
    // With no category there are no feature slots to lay out, and the prepared pattern ends in a
    // star. The table covers the three positions before it.
    Tree open = Element(nullptr);
    ABSTREE::ForEach(open.get(), PrepareForIndexVisitor);
    table = BuildPositionSetTable(open->pattern, &stop);
    ASSERT_NE(stop, nullptr);
    // A count of -1 marks the segment that repeats without limit.
    EXPECT_EQ(stop->count, -1);
    EXPECT_EQ(table->positionCount, 3);
    FeatureSetTable::Delete(table);

    // Variant 1 keeps the function position and two open ones.
    SetSymbolMode(false, 1);
    table = BuildPositionSetTable(leaf->pattern, &stop);
    // The number slot still holds {sing} in the pattern, but this variant leaves it out of the
    // table, along with the category.
    ASSERT_EQ(table->positionCount, 3);
    EXPECT_NE(table->sets[0], nullptr);
    EXPECT_EQ(table->sets[1], nullptr);
    EXPECT_EQ(table->sets[2], nullptr);
    FeatureSetTable::Delete(table);
    SetSymbolMode(true, 0);
}

// The option adds CJ to the function set or takes it out again, and the other members must survive
// both steps. The second function answers false only where CJ is the sole function: true for {SU,
// CJ} and {SU}, false for {CJ}.
TEST_F(LabelPatternTest, SkipCodesAddAndRemoveTheCoordinator)
{
    Tree leaf = Element("NP", {}, {"SU"});
    SetPatternMatchOptions(leaf->pattern, true, 1);
    EXPECT_TRUE(LabelSetHas(leaf->pattern->set, Id(function("CJ"))));
    EXPECT_TRUE(WildTreeLacksCoordinatorOnly(leaf.get())); // CJ, but not CJ alone
    SetPatternMatchOptions(leaf->pattern, true, 0);
    EXPECT_FALSE(LabelSetHas(leaf->pattern->set, Id(function("CJ"))));
    EXPECT_TRUE(LabelSetHas(leaf->pattern->set, Id(function("SU"))));
    Tree cj = Element("NP", {}, {"CJ"});
    EXPECT_FALSE(WildTreeLacksCoordinatorOnly(cj.get()));
    EXPECT_TRUE(WildTreeLacksCoordinatorOnly(leaf.get()));
}

TEST_F(LabelPatternTest, PlainNodePatternLeavesFunctionAndCategoryOpen)
{
    Tree open = Element(nullptr);
    // The answer is the node's own pattern and not a copy, so the caller must not free it.
    EXPECT_EQ(GetPlainNodePattern(open.get(), 0), open->pattern);
    Tree np = Element("NP");
    EXPECT_EQ(GetPlainNodePattern(np.get(), 0), nullptr);
    Tree su = Element(nullptr, {}, {"SU"});
    EXPECT_EQ(GetPlainNodePattern(su.get(), 0), nullptr);
}

// Generalising changes its first argument and reports whether it did. Intersecting leaves both
// operands alone and returns a new pattern that the caller frees, or null when no label fits both.
TEST_F(LabelPatternTest, GeneraliseAndIntersect)
{
    Tree a = Element("N");
    Tree b = Element("N", {"sing"});
    EXPECT_TRUE(GeneraliseLabelPattern(a->pattern, b->pattern, 0));
    // The slot was open on one side and {sing} on the other. Where the two differ, the slot is
    // reduced to the "no value" id.
    EXPECT_EQ(PatternSetAt(a->pattern, 4)->SingleMember(), static_cast<int>(NoValueId));
    EXPECT_FALSE(GeneraliseLabelPattern(a->pattern, b->pattern, 0)); // nothing further, no position-2 set
    EXPECT_FALSE(GeneraliseLabelPattern(a->pattern, Element("NP")->pattern, 0));

    Tree wide = Element("N", {"sing", "plu"});
    Tree narrow = Element("N", {"plu"});
    PatternSegment* both = IntersectLabelPatterns(wide->pattern, narrow->pattern);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(PatternSetAt(both, 4)->SingleMember(), static_cast<int>(Id(feature("plu"))));
    FreePattern(both);
    EXPECT_EQ(IntersectLabelPatterns(wide->pattern, Element("NP")->pattern), nullptr);
}

// These passes change how a pattern is stored, not what it admits. Each check therefore compares
// the answers for the same labels before and after.
TEST_F(LabelPatternTest, TidyingPassesKeepWhatAPatternMatches)
{
    const std::vector<std::vector<std::uint32_t>> labels = {
        Label("OD", "N", {"sing"}),
        Label("OD", "N", {"plu"}),
        Label("OD", "N"),
        Label("CJ", "N", {"com"}),
    };
    auto answers = [&](const WILD_PROP* node) {
        std::vector<bool> out;
        for (const auto& label : labels)
            out.push_back(MatchTagCodes(node, label.data()));
        return out;
    };
    Tree full = Element("N", {"sing", "plu"});
    // Adds "no value" to sing and plu, which makes the slot full.
    SetTermInLabelPattern(full.get(), category("N"), feature_class("number"), PlaceFeature | PlaceClass);
    const std::vector<bool> all = answers(full.get());
    PruneFullSets(full->pattern);
    EXPECT_EQ(PatternSetAt(full->pattern, 4), nullptr); // every value and none: open
    EXPECT_EQ(answers(full.get()), all);

    Tree large = Element("N", {"sing", "plu"});
    const std::vector<bool> before = answers(large.get());
    ComplementLargeSets(large->pattern);
    const FeatureSet* slot = PatternSetAt(large->pattern, 4);
    ASSERT_NE(slot, nullptr);
    // The set held two of the three possible ids. Once this flag is set the stored bits must be
    // read the other way round, so code that looks at them directly has to check it.
    EXPECT_TRUE(slot->flags & FeatureSetComplemented);
    EXPECT_EQ(answers(large.get()), before);

    // An uncategorised pattern opens its category position for matching; the
    // reverse step closes it again.
    Tree open = Element(nullptr, {}, {"OD"});
    EXPECT_TRUE(PatternAdmitsNoValue(open->pattern));
    PrepareForIndex(open->pattern);
    // Before preparation the category position is a literal "no value", which would not fit a
    // label that has a category. Removing it lets OD,N and OD,CL match, while the function set
    // still turns SU away.
    EXPECT_EQ(open->pattern->literal, nullptr);
    EXPECT_TRUE(MatchTagCodes(open.get(), Label("OD", "N", {"sing"}).data()));
    EXPECT_TRUE(MatchTagCodes(open.get(), Label("OD", "CL").data()));
    EXPECT_FALSE(MatchTagCodes(open.get(), Label("SU", "CL").data()));
    DropLeadingCategorySegment(open.get());
    EXPECT_EQ(LabelPatternCategoryCode(open->pattern), NoValueId);
    EXPECT_EQ(LabelPatternLength(open->pattern), 4); // function, category, position 2, the star
}

TEST_F(LabelPatternTest, FieldValuesUnderATree)
{
    // Lists the ids of a set in ascending order and deletes the set, since the caller owns what
    // CollectPropValueSet returns. A null set gives an empty list.
    auto members = [](FeatureSet* set) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t id = 1; set && id <= NoValueId; ++id)
            if (LabelSetHas(set, id))
                ids.push_back(id);
        FeatureSet::Delete(set);
        return ids;
    };
    Tree single = Read("SU,NP");
    ExpandSetsToAlternatives(single.get(), 2, true);
    EXPECT_EQ(members(CollectPropValueSet(single.get(), 1)), std::vector<std::uint32_t>{Id(category("NP"))});
    EXPECT_EQ(members(CollectPropValueSet(single.get(), 0)), std::vector<std::uint32_t>{Id(function("SU"))});
    // The formula says nothing about number, so each value of the class is listed, but "no value"
    // is not.
    EXPECT_EQ(members(CollectPropValueSet(single.get(), 3)),
              (std::vector<std::uint32_t>{Id(feature("sing")), Id(feature("plu"))}));
    Tree two = Read("(NP VP)");
    ExpandSetsToAlternatives(two.get(), 2, true);
    EXPECT_EQ(members(CollectPropValueSet(two.get(), 1)).size(), 10u); // not one alternative: every category
}

// The label's own category is set aside and others are tried in its place. OD,NP(sing) succeeds
// because OD,N(sing) fits the formula, and the plural fails whichever category is tried.
TEST_F(LabelPatternTest, AnyCategoryOfTheGrammarMayAnswer)
{
    Tree formula = Read(",N(sing)");
    Tree prepared = Expanded(formula.get());
    // The formula reaches MatchAnyCategory through this global, which only borrows the tree.
    CurrentMapProposition = prepared.get();
    // An NP label in the singular would match as an N in the singular.
    EXPECT_TRUE(MatchAnyCategory(Label("OD", "NP", {"sing"}).data()));
    EXPECT_FALSE(MatchAnyCategory(Label("OD", "NP", {"plu"}).data()));
    // Cleared before the tree goes out of scope, so that the global does not point to a deleted
    // one. Without a formula the answer is false even for a label that would have matched.
    CurrentMapProposition = nullptr;
    EXPECT_FALSE(MatchAnyCategory(Label("OD", "N", {"sing"}).data()));
}

// The accumulator starts as null, and the first merge fills it with a copy of the target, so the
// target can serve again for later merges. The caller deletes the accumulator.
TEST_F(LabelPatternTest, MapMergeGeneralisesACopyOfTheTarget)
{
    Tree target = Element("N");
    // A plain pointer, because the merge deletes this tree. A Tree here would delete it a second
    // time.
    auto* x = new WILD_PROP;
    x->Reset();
    ABSTREE::AppendChild(x, Element("N", {"sing"}).release());
    WILD_PROP* accumulator = nullptr;
    MergeFirstAlternativePattern(x, target.get(), &accumulator, 0); // x is consumed
    ASSERT_NE(accumulator, nullptr);
    // The target's number slot is open and the alternative has {sing}, so the copy ends with "no
    // value", as in the generalising test above.
    EXPECT_EQ(PatternSetAt(accumulator->pattern, 4)->SingleMember(), static_cast<int>(NoValueId));
    EXPECT_EQ(PatternSetAt(target->pattern, 4), nullptr); // the target itself is untouched
    ABSTREE::DeleteTree(accumulator);

    // Stored alternatives: the matching grandchild of the copy is generalised.
    Tree stored = NewNode();
    auto* group = static_cast<WILD_PROP*>(stored->Create());
    ABSTREE::AppendChild(group, Element("NP").release());
    ABSTREE::AppendChild(group, Element("N").release());
    ABSTREE::AppendChild(stored.get(), group);
    auto* y = new WILD_PROP;
    y->Reset();
    ABSTREE::AppendChild(y, Element("N", {"plu"}).release());
    // The earlier accumulator has been deleted, so the pointer must be null again for the merge to
    // start from a new copy.
    accumulator = nullptr;
    MergeAlternativePatterns(y, stored.get(), &accumulator, 0);
    ASSERT_NE(accumulator, nullptr);
    const WILD_PROP* n = Child(Child(accumulator, 0), 1);
    EXPECT_EQ(PatternSetAt(n->pattern, 4)->SingleMember(), static_cast<int>(NoValueId));
    // The NP alternative has another category than the merged pattern, so its number slot, at
    // position 3, stays open.
    EXPECT_EQ(PatternSetAt(Child(Child(accumulator, 0), 0)->pattern, 3), nullptr);
    ABSTREE::DeleteTree(accumulator);
}

} // namespace
