// Set-form leaves: their expansion into label-pattern alternatives, the
// operations of the node editor on their lists, and the reverse conversion.
#include "node_formula_support.h"

#include "core/feature_set.h"
#include "query/word_pattern.h"

#include <string>
#include <vector>

using namespace node_formula;

namespace {

// Checks how a leaf that holds lists of functions, categories and features is turned into
// label-pattern alternatives, and how those lists are edited, marked, merged and rebuilt from
// patterns or labels. A test reads formula text into a tree, runs one operation on it, and then
// inspects the child patterns, the remaining lists or the text written back. SetAt and Ids render
// a position's set in one common text form, so that a failure shows ids. Expected results rest on
// the links and slots of the ten-category grammar, so changing that grammar changes the answers
// here.
class SetFormTest : public TenCategoryGrammar {
protected:
    static std::uint32_t Id(EL* term) { return term->number + 1; }
    // The members of a position's set as ids; "open" for no set.
    static std::string SetAt(const WILD_PROP* alternative, int position)
    {
        // Two results can come with a null set: a position that holds no set at all, and a set
        // position that admits anything. The flag tells them apart, so it must be tested before
        // the pointer.
        bool found = false;
        const FeatureSet* set = PatternSetAt(alternative->pattern, position, &found);
        if (!found)
            return "literal";
        if (!set)
            return "open";
        std::string text;
        // Ids are visited in ascending order and NoValueId last, so an empty slot always shows as
        // a trailing "none". For example, a set of ids 4 and NoValueId gives "4 none".
        for (std::uint32_t id = 1; id <= NoValueId; ++id)
            if (LabelSetHas(set, id))
                text +=
                    (text.empty() ? "" : " ") + (id == NoValueId ? std::string("none") : std::to_string(id));
        return text;
    }
    static std::string Ids(std::initializer_list<EL*> terms, bool none = false)
    {
        std::vector<std::uint32_t> ids;
        for (EL* t : terms)
            ids.push_back(Id(t));
        // Callers may name terms in any order, while SetAt prints ascending ids; without the sort,
        // equal sets could compare as different texts.
        std::sort(ids.begin(), ids.end());
        std::string text;
        for (std::uint32_t id : ids)
            text += (text.empty() ? "" : " ") + std::to_string(id);
        if (none)
            text += (text.empty() ? "" : " ") + std::string("none");
        return text;
    }
    // Stops after the expansion, so tests can look at the alternatives as direct children of the
    // node.
    static Tree ExpandedOnly(const char* text, bool linkFilter = true)
    {
        Tree node = Read(text);
        ExpandSetsToAlternatives(node.get(), 2, linkFilter);
        return node;
    }
};

TEST_F(SetFormTest, FeaturesGoOnlyWhereTheCategoryHasTheSlot)
{
    // The text before the comma is the function part, left empty here; braces list categories and
    // parentheses list features.
    Tree node = ExpandedOnly(",{NP AJP}(sing)");
    ASSERT_EQ(node->childCount, 2);
    const WILD_PROP* np = Child(node.get(), 0);
    const WILD_PROP* ajp = Child(node.get(), 1);
    EXPECT_EQ(LabelCategoryEntry(np->pattern), category("NP"));
    EXPECT_EQ(LabelCategoryEntry(ajp->pattern), category("AJP"));
    // Position 0 holds the function and the feature slots start at 3, after the three fixed
    // positions. A category without slots therefore has a pattern of length 3.
    EXPECT_EQ(SetAt(np, 3), Ids({feature("sing")}));
    EXPECT_EQ(LabelPatternLength(ajp->pattern), 3); // AJP has no slots: nothing to constrain
    EXPECT_EQ(np->formFlags & WildFormLabelPattern, WildFormLabelPattern);

    // Without categories named, only categories with a listed feature stay.
    Tree guessed = ExpandedOnly("(sing)");
    ASSERT_EQ(guessed->childCount, 2);
    EXPECT_EQ(LabelCategoryEntry(Child(guessed.get(), 0)->pattern), category("NP"));
    EXPECT_EQ(LabelCategoryEntry(Child(guessed.get(), 1)->pattern), category("N"));
    EXPECT_EQ(SetAt(Child(guessed.get(), 1), 4), Ids({feature("sing")})); // N's number is its second slot
}

TEST_F(SetFormTest, FunctionsOnlyGiveOneUncategorisedAlternative)
{
    Tree node = ExpandedOnly("{SU OD}");
    ASSERT_EQ(node->childCount, 1);
    const WILD_PROP* alternative = Child(node.get(), 0);
    // NoValueId stands here for "no category named", so the single alternative is constrained by
    // its function set alone.
    EXPECT_EQ(LabelPatternCategoryCode(alternative->pattern), NoValueId);
    EXPECT_EQ(SetAt(alternative, 0), Ids({function("SU"), function("OD")}));
}

TEST_F(SetFormTest, LinkFilterDropsCategoriesNoFunctionLinksTo)
{
    // The adverbial function links to none of NP and N: nothing can match.
    Tree none = ExpandedOnly("A,{NP N}");
    // When the filter drops the last alternative, the node itself turns false. A childless node
    // left as it was could be taken for one without constraints.
    EXPECT_EQ(none->type, PropFalse);
    EXPECT_EQ(none->childCount, 0);
    // Without the filter the alternatives stay, unconstrained by the function.
    Tree unfiltered = ExpandedOnly("A,{NP N}", false);
    EXPECT_EQ(unfiltered->childCount, 2);
    // OD links to both; SU only to NP.
    Tree some = ExpandedOnly("SU,{NP N}");
    ASSERT_EQ(some->childCount, 1);
    EXPECT_EQ(LabelCategoryEntry(Child(some.get(), 0)->pattern), category("NP"));
}

TEST_F(SetFormTest, NegatedFeaturesAndClassesConstrainTheSlot)
{
    struct Case {
        const char* text;
        std::string slot; // the number slot of N (label position 4)
    };
    // The table writes sing before plu, and SetAt prints ascending ids, so the expectations need
    // sing to have the lower id.
    const std::string sing = std::to_string(Id(feature("sing"))), plu = std::to_string(Id(feature("plu")));
    // Listed features join, and negated ones are taken away. The number slot allows sing, plu and
    // none: "~sing" leaves plu and none, "~!number" leaves sing and plu, and "sing,~sing" leaves
    // nothing.
    const Case cases[] = {
        {",N(sing)", sing},
        {",N(~sing)", plu + " none"}, // from every value the slot allows
        {",N(!number)", "none"},      // the slot must be empty
        {",N(~!number)", sing + " " + plu},
        {",N(sing,plu)", sing + " " + plu},
        {",N(sing,~sing)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        ExpandSetsToAlternatives(node.get(), 2, true);
        if (c.slot.empty()) {
            // There is no child to inspect in this case, hence the early continue.
            EXPECT_EQ(node->type, PropFalse); // an empty slot set admits nothing
            continue;
        }
        ASSERT_EQ(node->childCount, 1);
        EXPECT_EQ(SetAt(Child(node.get(), 0), 4), c.slot);
        // N's other slot must stay open: a constraint on number may not spill over to its
        // neighbour.
        EXPECT_EQ(SetAt(Child(node.get(), 0), 3), "open");
    }
}

TEST_F(SetFormTest, ExpandedFormulasMatchTheLabelsTheyName)
{
    struct Case {
        const char* formula;
        std::vector<std::uint32_t> label;
        bool matches;
    };
    // A label without a number value fails "sing" but passes "~sing", because the negated set
    // includes none. In an and-group both parts must hold of the same label, so SU with CL fails
    // "(SU and ,NP)".
    const std::vector<Case> cases = {
        {"SU,NP(sing)", Label("SU", "NP", {"sing"}), true},
        {"SU,NP(sing)", Label("SU", "NP", {"plu"}), false},
        {"SU,NP(sing)", Label("SU", "NP"), false},
        {"SU,NP(sing)", Label("OD", "NP", {"sing"}), false},
        {"SU", Label("SU", "CL"), true},
        {"SU", Label("OD", "NP"), false},
        {",N(~sing)", Label("OD", "N", {"plu", "com"}), true},
        {",N(~sing)", Label("OD", "N"), true},
        {",N(~sing)", Label("OD", "N", {"sing"}), false},
        {",N(!number)", Label("OD", "N", {"com"}), true},
        {",N(!number)", Label("OD", "N", {"plu"}), false},
        {",N(~!number)", Label("OD", "N", {"plu"}), true},
        {"~NP", Label("OD", "N"), true},
        {"~NP", Label("OD", "NP"), false},
        {"(NP VP)", Label("CJ", "VP"), true},
        {"(SU and ,NP)", Label("SU", "NP"), true},
        {"(SU and ,NP)", Label("SU", "CL"), false},
        {",NP(ignore)", Label("SU", "NP", {}, 2), true},
        {",NP(ignore)", Label("SU", "NP", {}, 0), false},
        {",NP(~ignore)", Label("SU", "NP", {}, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Tree formula = Read(c.formula);
        Tree prepared = Expanded(formula.get());
        EXPECT_EQ(Matches(prepared.get(), c.label), c.matches);
    }
}

TEST_F(SetFormTest, ExactNeedsOneFunctionAndOneCategory)
{
    struct Case {
        const char* text;
        bool exact;
    };
    const Case cases[] = {
        // The category must accept the list: a cell per slot, one slot left unset.
        {"OD,N(sing,!nountype)", true},       {"OD,NP(!number)", true},      {"SU,NP(sing)", false},
        {"{SU OD},N(sing,!nountype)", false}, {"OD,{NP N}(!number)", false}, {",NP(!number)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tree node = Read(c.text);
        // The flag is set by hand first, so the false cases prove that the call clears it where
        // the lists do not allow an exact leaf.
        node->formFlags |= WildFormExact;
        SetExactWhenPossible(node.get());
        EXPECT_EQ((node->formFlags & WildFormExact) != 0, c.exact);
    }
}

TEST_F(SetFormTest, BareElementConvertsBackToItsCategory)
{
    Tree node = NewNode();
    FromElement(node.get(), category("N"), nullptr, 0);
    ASSERT_NE(node->pattern, nullptr);
    // Three fixed positions plus two slots make five, even though no function or feature was
    // given.
    EXPECT_EQ(LabelPatternLength(node->pattern), 3 + 2); // N has two slots
    ConvertLeafPatternToTerms(node.get());
    EXPECT_EQ(node->pattern, nullptr);
    EXPECT_EQ(Names(node->categories), std::vector<std::string>{"N"});
    // Positions left open in the pattern come back as null lists, not as lists of every term.
    EXPECT_EQ(node->functions, nullptr);
    EXPECT_EQ(node->features, nullptr);

    // A placed function and feature come back as lists.
    Tree placed = NewNode();
    FromElement(placed.get(), category("N"), feature("plu"), PlaceFeature);
    SetTermInLabelPattern(placed.get(), category("N"), function("OD"), 0);
    // The leaf still holds its pattern here, with no conversion called first, so this also covers
    // writing straight from a pattern.
    EXPECT_EQ(Write(placed.get()), "OD,N(plu)");
}

TEST_F(SetFormTest, RemoveNonWordCategories)
{
    Tree only = Read(",PUNC");
    // The result reports that no category was left. The caller needs it, because a null category
    // list otherwise reads as "any category".
    EXPECT_TRUE(RemoveNonWordCategories(only.get()));
    EXPECT_EQ(only->categories, nullptr);
    Tree mixed = Read(",{PUNC NP}");
    EXPECT_FALSE(RemoveNonWordCategories(mixed.get()));
    EXPECT_EQ(Names(mixed->categories), std::vector<std::string>{"NP"});
}

TEST_F(SetFormTest, IncompatibleFunctionsAreMarked)
{
    Tree node = Read("{SU A},NP");
    MarkIncompatibleTerms(node.get());
    // Marking changes only the order field; the marked term stays in the list until it is removed
    // explicitly.
    ASSERT_EQ(Names(node->functions), (std::vector<std::string>{"SU", "A"}));
    EXPECT_EQ(node->functions->order, 0);         // SU links to NP
    EXPECT_EQ(node->functions->next->order, 128); // A links to no listed category
    EXPECT_EQ(node->categories->order, 0);        // SU allows NP
    EXPECT_EQ(GetSetMarkFlags(node.get()) & 1, 1);
    // Removal relies on the marks set above, so marking has to come first. Called with 0, it takes
    // the marked A out of the function list.
    RemoveMarkedTermCells(node.get(), 0);
    EXPECT_EQ(Names(node->functions), std::vector<std::string>{"SU"});

    Tree lacking = Read(",{NP AJP}(sing)");
    MarkIncompatibleTerms(lacking.get());
    EXPECT_EQ(lacking->categories->next->order, TermOrderLacking); // AJP has no listed feature
}

TEST_F(SetFormTest, AlternativesDifferingOnlyInCategoryMerge)
{
    Tree pair = Read("(SU,NP SU,CL OD,NP)");
    // The first leaf takes over the second's categories. The second stays in the tree, which is
    // why OD,NP is still found at index 2 below.
    EXPECT_TRUE(MergeIfOnlyCategoriesDiffer(Child(pair.get(), 0), Child(pair.get(), 1)));
    EXPECT_EQ(Names(Child(pair.get(), 0)->categories), (std::vector<std::string>{"NP", "CL"}));
    EXPECT_FALSE(MergeIfOnlyCategoriesDiffer(Child(pair.get(), 0), Child(pair.get(), 2)));

    // Read afresh, because the direct merge above has already changed the first leaf of the other
    // tree.
    Tree node = Read("(SU,NP SU,CL OD,NP)");
    MergeDuplicateAlternatives(node.get());
    ASSERT_EQ(node->childCount, 2);
    // NP and CL are all SU allows besides "0": the list takes its complement form.
    EXPECT_EQ(Names(Child(node.get(), 0)->categories), (std::vector<std::string>{"~0"}));
    // An and-group's alternatives are not pooled.
    Tree conjunction = Read("(SU,NP and SU,CL)");
    MergeDuplicateAlternatives(conjunction.get());
    // Pooling would turn "both must hold" into "either may hold": a label SU,NP would then pass,
    // though it fails the SU,CL part.
    EXPECT_EQ(conjunction->childCount, 2);
    // A leaf without categories admits every one: merging keeps it so.
    Tree open = Read("(SU SU,NP)");
    MergeDuplicateAlternatives(open.get());
    ASSERT_EQ(open->childCount, 1);
    EXPECT_EQ(Child(open.get(), 0)->categories, nullptr);
}

TEST_F(SetFormTest, LongCategoryListTakesItsComplement)
{
    // Without functions every category is allowed: seven of ten become the other three.
    Tree node = Read(",{NP VP AJP AVP PP CL N}");
    ComplementLongCategoryList(node.get());
    // The ten categories less the seven listed leave V, PUNC and 0, each written with a tilde.
    EXPECT_EQ(Names(node->categories), (std::vector<std::string>{"~V", "~PUNC", "~0"}));
    EXPECT_TRUE(node->formFlags & WildFormCategoryNegated);
    Tree shortList = Read(",{NP VP}");
    ComplementLongCategoryList(shortList.get());
    // Two of ten stay as they are, since the complement would need eight entries.
    EXPECT_EQ(Names(shortList->categories), (std::vector<std::string>{"NP", "VP"}));
}

TEST_F(SetFormTest, CombinationClassesStepThroughTheirStates)
{
    Tree node = Read(",NP");
    int off = 0;
    SetCombinationClass(node.get(), 1, 1);
    ASSERT_NE(node->combinationSet, nullptr);
    // The return value says whether the class is constrained at all; the out argument then says
    // which way, 0 for present and 1 for absent. When the class is free, only the return value
    // counts.
    EXPECT_TRUE(node->combinationSet->IsClassFixed(1, off));
    EXPECT_EQ(off, 0);
    ToggleCombinationClass(node.get(), 1, 1); // present becomes free
    EXPECT_FALSE(node->combinationSet->IsClassFixed(1, off));
    ToggleCombinationClass(node.get(), 1, 1); // free becomes absent
    EXPECT_TRUE(node->combinationSet->IsClassFixed(1, off));
    EXPECT_EQ(off, 1);
    EXPECT_EQ(Write(node.get()), ",NP(~ignore)");
}

TEST_F(SetFormTest, LabelFillsTheLists)
{
    const std::vector<std::uint32_t> label = Label("OD", "N", {"plu"});
    Tree node = NewNode();
    SetWildPropFromLabel(node.get(), label.data(), false, 0, 0);
    EXPECT_EQ(Names(node->functions), std::vector<std::string>{"OD"});
    EXPECT_EQ(Names(node->categories), std::vector<std::string>{"N"});
    // The label gives N no nountype, and that empty slot comes back as an explicit "!nountype",
    // ahead of plu because the list follows slot order.
    EXPECT_EQ(Names(node->features), (std::vector<std::string>{"!nountype", "plu"}));
    Tree kept = NewNode();
    // The keep flags leave those lists untouched, and on a new node that means still null.
    SetWildPropFromLabel(kept.get(), label.data(), false, FromLabelKeepFunctions | FromLabelKeepFeatures, 0);
    EXPECT_EQ(kept->functions, nullptr);
    EXPECT_EQ(kept->features, nullptr);
}

TEST_F(SetFormTest, EmptyLeafBecomesTrueAndLogicFunctionFreedom)
{
    Tree node = Read("(NP VP)");
    auto* empty = static_cast<WILD_PROP*>(node->Create());
    ABSTREE::AppendChild(node.get(), empty);
    // The visitor must change only leaves without content: the appended one becomes true, while
    // the NP leaf keeps its type.
    ABSTREE::ForEach(node.get(), EmptyLeafToTrueVisitor);
    EXPECT_EQ(empty->type, PropTrue);
    EXPECT_EQ(Child(node.get(), 0)->type, PropOperator);

    Tree free = ExpandedOnly(",{NP VP}");
    EXPECT_TRUE(LogicLeavesFunctionFree(free.get()));
    Tree bound = ExpandedOnly("SU,NP");
    // The function position holds a set with SU here, whereas in the tree above no function was
    // named and any function would do.
    EXPECT_FALSE(LogicLeavesFunctionFree(bound.get()));
}

} // namespace
