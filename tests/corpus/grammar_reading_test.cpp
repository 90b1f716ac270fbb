// The grammar readers on the small fixture grammar (tests/data/grammar/small):
// numbering, marks and aliases, links, slots and their features, nested
// classes, entities and their name tree, arrays, indexes and ids.
#include "corpus/entities.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "grammar_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the small fixture grammar and compares the global term lists, links, slots, entities and
// ids with the values its files should give. The fixture loads the grammar anew for each test, and
// the static helpers look terms up in the global lists, so a test can start from a name and follow
// cells from there. The two tests at the end load the grammar themselves, because one looks at the
// globals before and after a load and the other tries to load twice.
class SmallGrammar : public ::testing::Test {
protected:
    // Declared before the grammar, so it is built first and is still there when the grammar is
    // freed. Swapping the two would leave messages from loading outside the double.
    ErrorServiceDouble errors_;
    LoadedGrammar grammar_{kSmallGrammar};

    static EL* function(const char* name) { return FindTermByName(FunctionList, name); }
    // The cast needs every entry of CategoryList to be a CAT. An unknown name gives null, which
    // stays null through the cast.
    static CAT* category(const char* name) { return static_cast<CAT*>(FindTermByName(CategoryList, name)); }
    static EL* feature(const char* name) { return FindTermByName(FeatureList, name); }
    static FCLASS* feature_class(const char* name)
    {
        return static_cast<FCLASS*>(FindTermByName(ClassList, name));
    }
};

// Keeps the order of the cells, so comparing the result checks the order in the list as well as
// its contents. An empty list gives an empty vector.
std::vector<std::string> names_of(const TermCellList& list)
{
    std::vector<std::string> names;
    for (const TermCell* cell = list.head; cell; cell = cell->next)
        names.push_back(cell->value->identifier);
    return names;
}

} // namespace

TEST_F(SmallGrammar, LoadsWithoutMessages)
{
    // The streamed part runs only when the check fails, so front() is not called on an empty list
    // in a passing run.
    EXPECT_TRUE(errors_.boxes().empty()) << errors_.texts().front();
}

TEST_F(SmallGrammar, TermsAreNumberedInFileOrderWithClassesAfterFeatures)
{
    // The "0" terms count too: three real functions and "0" make 4, five real categories and "0"
    // make 6.
    EXPECT_EQ(FunctionCount, 4);
    EXPECT_EQ(CategoryCount, 6);
    EXPECT_EQ(FeatureCount, 7);
    EXPECT_EQ(ClassCount, 5);
    EXPECT_EQ(PseudoFeatureCount, 5);
    EXPECT_EQ(FunctionList->number, 0u);
    EXPECT_STREQ(FunctionList->identifier, "SU");
    EXPECT_STREQ(FunctionList->longName, "subject");
    EXPECT_EQ(FunctionList->aliasCount, 0);
    // Functions and categories each count from 0. Features, classes and pseudo-features share one
    // run of numbers: 0 to 6, then 7 to 11, then 12 to 16.
    EXPECT_EQ(category("CL")->number, 4u);
    EXPECT_EQ(feature("coordn")->number, 6u);
    EXPECT_EQ(ClassList->number, 7u); // after the seven features
    EXPECT_EQ(feature_class("coord")->number, 11u);
    EXPECT_EQ(PseudoFeatureList->number, 12u); // after the classes
    EXPECT_STREQ(LastFunction->identifier, "0");
    EXPECT_STREQ(LastCategory->identifier, "0");
    EXPECT_STREQ(LastCategory->longName, "no category");
}

TEST_F(SmallGrammar, MarksAndAliasesFollowTheIdentifier)
{
    EL* predicate = function("PRED");
    ASSERT_NE(predicate, nullptr);
    EXPECT_EQ(predicate->marks, TermMarkStar);
    ASSERT_EQ(predicate->aliasCount, 2);
    EXPECT_STREQ(predicate->aliases[0], "pr");
    EXPECT_STREQ(predicate->aliases[1], "pred");
    // The answer is an index into aliases, so 0 is a hit and only -1 means that there is none.
    EXPECT_EQ(predicate->FindAlias("pred"), 1);
    EXPECT_EQ(predicate->FindAlias("PRED"), -1); // FindAlias is exact
    EXPECT_EQ(function("Pr"), predicate);        // lookups ignore case and see aliases
    EXPECT_EQ(function("CJ")->marks, TermMarkQuestion);
    EXPECT_EQ(function("SU")->marks, 0);
    EXPECT_EQ(function("XX"), nullptr);
}

TEST_F(SmallGrammar, LinksCarryTheirMarks)
{
    struct Case {
        const char* function;
        const char* category;
        // In these cases 1 is a pair without a link. SU with NP and SU with CL both answer 0, so
        // the star does not show in the status, only in the linkFlag checked further down.
        int status;
    } cases[] = {
        {"SU", "NP", 0},                   // "*": flag 4 on the function's side only
        {"SU", "CL", 0},                   // plain
        {"PRED", "V", 2},                  // "!": flag 8 on both sides
        {"CJ", "CL", 2},   {"SU", "V", 1}, // never named
        {"PRED", "NP", 1}, {"0", "V", 2},  // the last function is linked to everything
        {"SU", "0", 2},    {"0", "0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.category);
        EXPECT_EQ(GetTermLinkStatus(function(c.function), category(c.category)), c.status);
    }
    // A link is kept as two cells, one in the function's list and one in the category's, each with
    // its own linkFlag. The star sets the flag on the function's cell and leaves 0 on the
    // category's, while "!" sets it on both.
    TermCell* su_np = function("SU")->links.head;
    ASSERT_EQ(su_np->value, category("NP"));
    EXPECT_EQ(su_np->linkFlag, LinkFlagStar);
    EXPECT_EQ(category("NP")->links.head->value, function("SU"));
    EXPECT_EQ(category("NP")->links.head->linkFlag, 0);
    EXPECT_EQ(function("PRED")->links.head->linkFlag, LinkFlagAll);
    EXPECT_EQ(category("V")->links.head->linkFlag, LinkFlagAll);
    // The "0" terms link once to each term of the other list.
    EXPECT_EQ(LastCategory->links.count, static_cast<std::uint32_t>(FunctionCount));
    // The counts include the other list's "0" term, which gives 6 here and 4 for the last
    // category.
    EXPECT_EQ(LastFunction->links.count, static_cast<std::uint32_t>(CategoryCount));
}

TEST_F(SmallGrammar, CategoryFrequenciesComeFromCatFreq)
{
    EXPECT_EQ(category("NP")->frequency, 120u);
    EXPECT_EQ(category("V")->frequency, 80u);
    EXPECT_EQ(category("N")->frequency, 0u);
}

TEST_F(SmallGrammar, SlotsFollowClassNamAndParsFilt)
{
    CAT* noun = category("N");
    ASSERT_EQ(noun->SlotCount(), 2);
    EXPECT_EQ(names_of(noun->slots()), (std::vector<std::string>{"number", "nountype"}));
    // For a slot cell, flag is the slot's index from 0. The parse filter mark is kept apart in
    // linkFlag, so setting it does not disturb the index.
    EXPECT_EQ(noun->slots().head->flag, 0);
    EXPECT_EQ(noun->slots().tail->flag, 1);
    EXPECT_EQ(noun->slots().head->linkFlag, 0);
    EXPECT_EQ(noun->slots().tail->linkFlag, SlotParseFilter);
    EXPECT_EQ(category("CL")->SlotCount(), 0);
    EXPECT_EQ(MaxSlotCount, 2);
    // The class knows the categories that use it.
    EXPECT_EQ(names_of(feature_class("number")->links), (std::vector<std::string>{"N"}));
    // FindCell answers the cell that sits in the list, not a copy, so the pointers can be
    // compared. A class that is no slot of the category gives null.
    EXPECT_EQ(noun->FindCell(feature_class("nountype"), 1), noun->slots().tail);
    EXPECT_EQ(noun->FindCell(feature_class("tense"), 1), nullptr);
}

TEST_F(SmallGrammar, FeaturesGoIntoTheirSlotsAndClasses)
{
    CAT* noun = category("N");
    EXPECT_EQ(names_of(noun->features()), (std::vector<std::string>{"sing", "plu", "com", "prop"}));
    std::vector<int> flags;
    std::vector<int> orders;
    for (const TermCell* cell = noun->features().head; cell; cell = cell->next) {
        flags.push_back(cell->flag);
        orders.push_back(cell->order);
    }
    // The flag holds the slot index, with FeatureGroupStart added where a new group begins inside
    // the slot. "sing" and "plu" are in slot 0 and "com" in slot 1, while "prop" is in slot 1 and
    // opens a group.
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 1 + FeatureGroupStart}));
    int number = static_cast<int>(feature_class("number")->number);
    int nountype = static_cast<int>(feature_class("nountype")->number);
    // order holds the number of the class behind the slot, not the position in the list, so
    // features of one slot share a value.
    EXPECT_EQ(orders, (std::vector<int>{number, number, nountype, nountype}));
    EXPECT_EQ(names_of(feature_class("number")->members), (std::vector<std::string>{"sing", "plu"}));
    // "sing" is allowed by both N and PRON but is a member of its class only once.
    EXPECT_EQ(feature_class("number")->members.count, 2u);
    EXPECT_EQ(names_of(feature_class("tense")->members), (std::vector<std::string>{"pres", "past"}));
    // This feature is in slot 0, so nothing but the group mark is left in the flag.
    EXPECT_EQ(category("V")->features().tail->flag, FeatureGroupStart);
    // A feature knows every category that allows it.
    EXPECT_EQ(names_of(feature("sing")->links), (std::vector<std::string>{"N", "PRON"}));
}

TEST_F(SmallGrammar, NestedClassesRelateBothWays)
{
    FCLASS* number = feature_class("number");     // {sing, plu}
    FCLASS* singular = feature_class("singular"); // {sing}
    // A class whose members all lie in another gets a cell for it with flag 0, and the larger
    // class gets a cell back with flag 1. Here {sing} lies within {sing, plu}; "tense" shares no
    // member with either and has no cells.
    ASSERT_EQ(singular->related.count, 1u);
    EXPECT_EQ(singular->related.head->value, number);
    EXPECT_EQ(singular->related.head->flag, 0);
    ASSERT_EQ(number->related.count, 1u);
    EXPECT_EQ(number->related.head->value, singular);
    EXPECT_EQ(number->related.head->flag, 1);
    // The argument 1 is not the flag to look for: the cell it finds here has flag 0.
    EXPECT_EQ(singular->FindCell(number, 1), singular->related.head);
    EXPECT_EQ(feature_class("tense")->related.count, 0u);
}

TEST_F(SmallGrammar, ExtendedEntitiesAreNumberedAndNamed)
{
    // Only the extended entities, n0 to n3, are counted. "eacute" keeps its character code 233 as
    // identifier and takes no number from this run.
    EXPECT_EQ(EntityCount, 4);
    EL* eacute = FindEntityByName("eacute");
    ASSERT_NE(eacute, nullptr);
    EXPECT_STREQ(eacute->identifier, "233");
    EXPECT_EQ(FindEntityByName("Eacute"), nullptr); // exact only
    // The second argument chooses whether case is ignored. FindEntityByName has no such choice and
    // matches exactly.
    EXPECT_STREQ(FindEntityValue("EACUTE", true), "233");
    EXPECT_EQ(FindEntityValue("EACUTE", false), nullptr);

    EL* upper_alpha = FindEntityByName("Alpha");
    ASSERT_NE(upper_alpha, nullptr);
    EXPECT_STREQ(upper_alpha->identifier, "n0");
    // The three aliases are the old value at index 0, followed by the path of names that places
    // the entity in the name tree.
    ASSERT_EQ(upper_alpha->aliasCount, 3);
    EXPECT_STREQ(upper_alpha->aliases[0], "-A"); // its old value: "-" and byte 65
    EXPECT_STREQ(upper_alpha->aliases[1], "greek");
    EXPECT_EQ(EntityArray[0], upper_alpha);
    EXPECT_STREQ(EntityArray[1]->longName, "Zeta");
    EXPECT_STREQ(EntityArray[2]->identifier, "n2");

    EL* square = FindEntityByName("square");
    EXPECT_STREQ(square->identifier, "n3");
    EXPECT_STREQ(square->aliases[0], "S"); // "S" and byte 0
    // The index and the count leave out the old value: index 0 answers "shape" although aliases[0]
    // is "S".
    EXPECT_STREQ(FindEntityAlias("square", false, 0), "shape");
    EXPECT_EQ(FindEntityAliasCount("square", false), 1);
    EXPECT_EQ(FindEntityAliasCount("oelig", false), 2);
    EXPECT_STREQ(FindEntityAlias("oelig", false, 1), "ligature");

    // Extended characters begin at 256, right after the byte values. The upper-case letters n0 and
    // n1 become 256 and 257, so n2, the first lower-case one, is 258.
    EXPECT_EQ(ExtendedUpperFirst, 256);
    EXPECT_EQ(ExtendedUpperLast, 257);
    EXPECT_EQ(ExtendedLowerFirst, 258);
}

TEST_F(SmallGrammar, TheNameTreeOffersEntitiesByTheirPaths)
{
    ASSERT_NE(EntityNameTree, nullptr);
    EXPECT_STREQ(EntityNameTree->name, "any-character");
    EXPECT_EQ(EntityNameTree->number, -1);
    std::vector<std::string> top;
    for (NameTreeNode* child = EntityNameTree->firstChild; child; child = child->nextSibling)
        top.push_back(child->name);
    EXPECT_EQ(top, (std::vector<std::string>{"accent", "greek", "shape"}));
    EXPECT_EQ(EntityNameTree->childCount, 3);

    // FindDescendant searches below the children too. "upper" is found from the root although it
    // hangs under "greek".
    NameTreeNode* upper = EntityNameTree->FindDescendant("upper");
    ASSERT_NE(upper, nullptr);
    EXPECT_STREQ(upper->parent->name, "greek");
    EXPECT_EQ(names_of(upper->terms), (std::vector<std::string>{"n0", "n1"}));
    // The path "accent", "e" of an entity becomes one node per step, and the entity itself is
    // listed at the last node.
    NameTreeNode* e = EntityNameTree->FindChild("accent")->FindChild("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->terms.head->value, FindEntityByName("eacute"));
    EXPECT_EQ(EntityNameTree->FindChild("shape")->terms.head->value, FindEntityByName("square"));
    EXPECT_EQ(EntityNameTree->FindDescendant("nothing"), nullptr);
    EXPECT_EQ(EntityNameTree->FindChild("upper"), nullptr); // children only
}

TEST_F(SmallGrammar, TheNameTreeFillsTheSpecialCharacterList)
{
    // Static, so that the lambda can reach it without a capture. It outlives the test, hence the
    // clearing, which matters when tests are repeated in one process.
    static std::vector<std::string> items;
    items.clear();
    NameTreeCombo = [](const char* text, NameTreeNode* node) {
        items.push_back(std::string(text) + " " + node->name);
    };
    // The counter supplies the letter in front of each entry: 0 gives "!a", 1 gives "!b". Without
    // the reset the letters would go on from an earlier filling.
    NameTreeComboCounter = 0;
    AddNameTreeToCombo(EntityNameTree->FindChild("greek"));
    NameTreeCombo = nullptr;
    // A node comes before its children, so "greek" takes the first letter and its two children the
    // next ones.
    EXPECT_EQ(items, (std::vector<std::string>{"!a greek", "!b upper", "!c lower"}));
    EXPECT_EQ(NameTreeComboCounter, 3);
}

TEST_F(SmallGrammar, ArraysIndexesAndIdsCoverEveryList)
{
    ASSERT_NE(FunctionArray, nullptr);
    // A function's number is also its index in the array. This does not hold for classes:
    // ClassArray[1] has number 8, since classes start at 7.
    for (int i = 0; i < FunctionCount; ++i)
        EXPECT_EQ(FunctionArray[i]->number, static_cast<std::uint32_t>(i));
    EXPECT_EQ(CategoryArray[CategoryCount - 1], LastCategory);
    EXPECT_STREQ(ClassArray[1]->identifier, "singular");
    EXPECT_STREQ(PseudoFeatureArray[4]->identifier, "disc");
    EXPECT_EQ(FindTerm<EL>(FunctionIndex, "PRED"), function("PRED"));
    EXPECT_EQ(FindTerm<EL>(CategoryIndex, "PRON"), category("PRON"));
    EXPECT_EQ(FindTerm<EL>(FeatureIndex, "past"), feature("past"));
    EXPECT_EQ(FindTerm<EL>(ClassIndex, "tense"), feature_class("tense"));
    EXPECT_EQ(FindTerm<EL>(ClassIndex, "nothing"), nullptr);

    // An id is the place in the list counted from 1, so number 0 has id 1 and the last of four
    // functions has id 4. Id 0 and ids past the end give null.
    EXPECT_EQ(GetFunctionById(1), FunctionList);
    EXPECT_EQ(GetFunctionById(4), LastFunction);
    EXPECT_EQ(GetFunctionById(5), nullptr);
    EXPECT_EQ(GetFunctionById(0), nullptr);
    EXPECT_EQ(GetCategoryById(2), category("N"));
    EXPECT_EQ(GetTermById(7, TermKindFeature), feature("coordn"));
    EXPECT_EQ(GetTermById(8, TermKindFeature), nullptr); // a class number is no feature id
    EXPECT_EQ(GetTermById(1, TermKindNone), nullptr);

    // The largest list has 7 terms.
    EXPECT_EQ(NoValueId, 8u);
    EXPECT_EQ(SpecialId1, 9u);
    EXPECT_EQ(SpecialId2, 10u);
    EXPECT_EQ(IdSetSize, 11u);
}

TEST(GrammarLoading, IdsHaveTheirDefaultsBeforeAndAfterAGrammar)
{
    // These values hold only while no grammar is loaded, so earlier tests must have freed theirs.
    // The fixture class would load one before this line.
    EXPECT_EQ(NoValueId, 255u);
    EXPECT_EQ(SpecialId1, 256u);
    EXPECT_EQ(SpecialId2, 257u);
    EXPECT_EQ(IdSetSize, 258u);
    {
        // The block ends the grammar's life, which frees the lists and puts the default ids back
        // before the checks below.
        ErrorServiceDouble errors;
        LoadedGrammar grammar(kSmallGrammar);
        EXPECT_EQ(NoValueId, 8u);
    }
    EXPECT_EQ(NoValueId, 255u);
    EXPECT_EQ(IdSetSize, 258u);
    EXPECT_EQ(FunctionList, nullptr);
    EXPECT_EQ(EntityNameTree, nullptr);
}

TEST(GrammarLoading, ASecondLoadChangesNothing)
{
    ErrorServiceDouble errors;
    LoadedGrammar grammar(kSmallGrammar);
    EL* first = FunctionList;
    // Names a different folder, so that an actual second read could show in the list head or the
    // count. With a grammar loaded the call leaves both alone.
    ReadGrammarFiles(VORLAN_SOURCE_DIR "/sample/kavdata", VORLAN_SOURCE_DIR "/sample/kavdata");
    EXPECT_EQ(FunctionList, first);
    EXPECT_EQ(FunctionCount, 4);
}
