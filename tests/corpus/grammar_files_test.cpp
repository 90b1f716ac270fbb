// The grammar of sample/kavdata loads cleanly, holds every term and slot
// layout the program relies on (the machine-readable block of its README),
// and keeps within the limits of ids and label codes.
#include "core/charset.h"
#include "core/charset_entities.h"
#include "core/pool.h"
#include "corpus/entities.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_links.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The macro must expand to a string literal, since it is joined to the folder name at compile
// time.
const std::string kSampleGrammar = VORLAN_SOURCE_DIR "/sample/kavdata";

// The lines of the README's block of facts, split into words.
std::vector<std::vector<std::string>> readme_facts()
{
    // If the file can't be opened, the loop never runs and the result is empty. Several tests
    // therefore count the lines they used, so that they don't pass on nothing.
    std::ifstream in(kSampleGrammar + "/README.md");
    std::vector<std::vector<std::string>> facts;
    std::string line;
    bool in_section = false;
    bool in_block = false;
    while (std::getline(in, line)) {
        // getline splits at LF only, so in a file with CR LF line ends the CR is still there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // rfind with position 0 tests whether the line starts with the text. The branches form a
        // small state machine: heading, opening fence, facts, closing fence. A fence before the
        // heading is ignored, and the fence lines themselves are never taken as facts.
        if (line.rfind("## The terms and slots", 0) == 0)
            in_section = true;
        else if (in_section && !in_block && line.rfind("```", 0) == 0)
            in_block = true;
        else if (in_block && line.rfind("```", 0) == 0)
            break;
        else if (in_block) {
            std::istringstream words(line);
            std::vector<std::string> fact;
            for (std::string word; words >> word;)
                fact.push_back(word);
            // Blank lines yield no words and are dropped, so callers may read fact[0] without a
            // check.
            if (!fact.empty())
                facts.push_back(fact);
        }
    }
    return facts;
}

// Maps the kind word of a "term" line to the head of its list. An unknown word gives null, which
// the caller asserts against before searching.
EL* list_of_kind(const std::string& kind)
{
    if (kind == "function")
        return FunctionList;
    if (kind == "category")
        return CategoryList;
    if (kind == "feature")
        return FeatureList;
    if (kind == "class")
        return ClassList;
    if (kind == "pseudo")
        return PseudoFeatureList;
    return nullptr;
}

// Each test reads the whole grammar into the global lists, arrays and counts and frees it again,
// so no test sees what another one left behind.
class SampleGrammar : public ::testing::Test {
protected:
    void SetUp() override { ReadGrammarFiles(kSampleGrammar.c_str(), kSampleGrammar.c_str()); }
    void TearDown() override { FreeGrammarData(); }

    // As a member it is built before SetUp runs, so messages shown while the files are read are
    // already collected here.
    ErrorServiceDouble errors_;
};

// The features of a category's slot, in file order.
std::vector<std::string> slot_features(const CAT* category, int slot)
{
    std::vector<std::string> names;
    // The slot number is the low seven bits of the flag, so the top bit must be masked off before
    // comparing. A slot without features gives an empty vector.
    for (const TermCell* cell = category->features().head; cell; cell = cell->next)
        if ((cell->flag & 127) == slot)
            names.push_back(cell->value->identifier);
    return names;
}

// Slot cells stand in slot order, so the cell of slot n is reached in n steps. The result is null
// when the category has fewer slots, and callers that take the number from the README check for
// that first.
const TermCell* slot_cell(const CAT* category, int slot)
{
    const TermCell* cell = category->slots().head;
    for (int i = 0; cell && i < slot; ++i)
        cell = cell->next;
    return cell;
}

} // namespace

TEST_F(SampleGrammar, LoadsWithoutAnErrorAndWithTheDocumentedCounts)
{
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(errors_.texts().empty()) << errors_.texts().front();
    // The keys are the words used in the README's "count" lines. at() throws for an unknown word,
    // which fails the test instead of comparing with 0.
    std::map<std::string, int> counts = {{"function", FunctionCount},
                                         {"category", CategoryCount},
                                         {"feature", FeatureCount},
                                         {"class", ClassCount},
                                         {"pseudo", PseudoFeatureCount}};
    int count_lines = 0;
    for (const auto& fact : readme_facts()) {
        if (fact[0] != "count")
            continue;
        SCOPED_TRACE(fact[1]);
        ASSERT_EQ(fact.size(), 3u);
        EXPECT_EQ(counts.at(fact[1]), std::stoi(fact[2]));
        ++count_lines;
    }
    // One line for each of the five kinds; without this, a README that lost some of its lines
    // would still pass.
    EXPECT_EQ(count_lines, 5);
    // The same counts again as fixed numbers, so a change made to the grammar and the README
    // together still shows up here.
    EXPECT_EQ(FunctionCount, 63);
    EXPECT_EQ(CategoryCount, 40);
    EXPECT_EQ(FeatureCount, 128);
    EXPECT_EQ(ClassCount, 43);
    EXPECT_EQ(PseudoFeatureCount, 5);
    EXPECT_EQ(MaxSlotCount, 13);
}

TEST_F(SampleGrammar, TheLastFunctionAndCategoryAreNamedZero)
{
    ASSERT_NE(LastFunction, nullptr);
    ASSERT_NE(LastCategory, nullptr);
    EXPECT_STREQ(LastFunction->identifier, "0");
    EXPECT_STREQ(LastCategory->identifier, "0");
    // Numbers start at 0, so the last of 63 functions has number 62.
    EXPECT_EQ(LastFunction->number, static_cast<std::uint32_t>(FunctionCount - 1));
    EXPECT_EQ(LastCategory->number, static_cast<std::uint32_t>(CategoryCount - 1));
}

TEST_F(SampleGrammar, EveryNameTheProgramLooksUpExists)
{
    // The word classes the tree code caches by name, and the terms of the block.
    const char* cached_categories[] = {"PUNC", "PAUSE", "INTERJEC", "CONNEC", "CONJUNC", "N",
                                       "NADJ", "UNTAG", "ADJ",      "ART",    "ADV"};
    for (const char* name : cached_categories) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindTermByName(CategoryList, name), nullptr);
    }
    for (const char* name : {"COOR", "CJ", "DISMK"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindTermByName(FunctionList, name), nullptr);
    }
    for (const char* name : {"prop", "coordn"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindTermByName(FeatureList, name), nullptr);
    }
    int term_lines = 0;
    for (const auto& fact : readme_facts()) {
        if (fact[0] != "term")
            continue;
        SCOPED_TRACE(fact[1] + " " + fact[2]);
        ASSERT_EQ(fact.size(), 3u);
        // The kind picks the list to search, so a name that exists only in a list of another kind
        // does not satisfy the line.
        EL* list = list_of_kind(fact[1]);
        ASSERT_NE(list, nullptr);
        EL* term = FindTermByName(list, fact[2].c_str());
        ASSERT_NE(term, nullptr);
        EXPECT_STREQ(term->identifier, fact[2].c_str());
        ++term_lines;
    }
    EXPECT_GT(term_lines, 100);
    EL* comp = FindTermByName(ClassList, "comp");
    ASSERT_NE(comp, nullptr);
    // Classes are numbered after all the features. With 128 features a class has number 128 or
    // more, so this comp is the class and not a feature.
    EXPECT_GE(comp->number, static_cast<std::uint32_t>(FeatureCount));
}

TEST_F(SampleGrammar, PseudoFeaturesComeInTheirBitOrder)
{
    const char* expected[] = {"lexical", "ignore", "partign", "multiword", "disc"};
    ASSERT_NE(PseudoFeatureArray, nullptr);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(PseudoFeatureArray[i]->identifier, expected[i]);
        // Features, classes and pseudo-features share one run of numbers: with 128 features and 43
        // classes the pseudo-features have 171 to 175. Adding a feature or a class moves them all
        // up.
        EXPECT_EQ(PseudoFeatureArray[i]->number, static_cast<std::uint32_t>(FeatureCount + ClassCount + i));
    }
}

TEST_F(SampleGrammar, SlotLayoutsAreThoseTheTidyRulesAssume)
{
    int slot_lines = 0;
    for (const auto& fact : readme_facts()) {
        if (fact[0] != "slot")
            continue;
        SCOPED_TRACE(fact[1] + " " + fact[2]);
        // A "slot" line has the category, the slot number and the slot's class, then the features
        // of the slot. There may be none, so four words are enough.
        ASSERT_GE(fact.size(), 4u);
        // A failed search gives null, and the cast keeps it null, so the check on the next line
        // still works.
        auto* category = static_cast<CAT*>(FindTermByName(CategoryList, fact[1].c_str()));
        ASSERT_NE(category, nullptr);
        int slot = std::stoi(fact[2]);
        const TermCell* cell = slot_cell(category, slot);
        ASSERT_NE(cell, nullptr);
        // The whole flag is compared here, without a mask: in a slot cell it is just the slot
        // number, and it must agree with the cell's place in the list.
        EXPECT_EQ(cell->flag, slot);
        EXPECT_STREQ(cell->value->identifier, fact[3].c_str());
        std::vector<std::string> expected(fact.begin() + 4, fact.end());
        // The order counts too: the README must name the features in the order in which the
        // category lists them.
        EXPECT_EQ(slot_features(category, slot), expected);
        // Each feature cell carries the low byte of its slot class's number.
        for (const TermCell* feature = category->features().head; feature; feature = feature->next)
            if ((feature->flag & 127) == slot) {
                // Only the low byte of the class number is compared. With 171 features and classes
                // the highest class number is 170, so nothing is cut off in this grammar.
                EXPECT_EQ(feature->order, cell->value->number & 0xFF);
            }
        ++slot_lines;
    }
    EXPECT_GT(slot_lines, 40);

    // A second pass for the lines that state only where a category has its comp slot.
    for (const auto& fact : readme_facts()) {
        if (fact[0] != "compslot")
            continue;
        SCOPED_TRACE(fact[1]);
        auto* category = static_cast<CAT*>(FindTermByName(CategoryList, fact[1].c_str()));
        ASSERT_NE(category, nullptr);
        const TermCell* cell = slot_cell(category, std::stoi(fact[2]));
        ASSERT_NE(cell, nullptr);
        EXPECT_STREQ(cell->value->identifier, "comp");
    }
    // These two are fixed here whatever the README says: comp is the first slot of ADJ but the
    // second of AJP.
    auto* adj = static_cast<CAT*>(FindTermByName(CategoryList, "ADJ"));
    auto* ajp = static_cast<CAT*>(FindTermByName(CategoryList, "AJP"));
    ASSERT_TRUE(adj && ajp);
    EXPECT_STREQ(slot_cell(adj, 0)->value->identifier, "comp");
    EXPECT_STREQ(slot_cell(ajp, 1)->value->identifier, "comp");
}

TEST_F(SampleGrammar, LinksBetweenFunctionsAndCategories)
{
    // A status of 1 means that the two are not linked; 0 and 2 are both links. Each of the three
    // values has one pair here.
    struct Case {
        const char* function;
        const char* category;
        int status;
    } cases[] = {{"SU", "NP", 0}, {"COOR", "PUNC", 2}, {"SU", "ADJ", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.category);
        EL* function = FindTermByName(FunctionList, c.function);
        EL* category = FindTermByName(CategoryList, c.category);
        ASSERT_TRUE(function && category);
        EXPECT_EQ(GetTermLinkStatus(function, category), c.status);
    }
    // Every term has a link of its own beside the one to the other list's "0".
    auto has_real_link = [](const EL* term, const EL* zero) {
        // The link to the other list's "0" is skipped, because a term that had only this one would
        // otherwise count as linked.
        for (const TermCell* cell = term->links.head; cell; cell = cell->next)
            if (cell->value != zero)
                return true;
        return false;
    };
    // The loop stops before the last function, which is "0" itself and is not held to the rule.
    for (EL* function = FunctionList; function != LastFunction; function = function->next) {
        SCOPED_TRACE(function->identifier);
        EXPECT_TRUE(has_real_link(function, LastCategory));
        EXPECT_EQ(GetTermLinkStatus(function, LastCategory), 2);
    }
    for (EL* category = CategoryList; category != LastCategory; category = category->next) {
        SCOPED_TRACE(category->identifier);
        EXPECT_TRUE(has_real_link(category, LastFunction));
        EXPECT_EQ(GetTermLinkStatus(LastFunction, category), 2);
    }
}

// Every category a conjoin (CJ) may have can head a coordination, and the tidy
// rules then give it "coordn": it needs a coordination slot holding that feature.
TEST_F(SampleGrammar, EveryCategoryThatCanBeCoordinatedHasACoordinationSlot)
{
    EL* conjoin = FindTermByName(FunctionList, "CJ");
    ASSERT_NE(conjoin, nullptr);
    int categories = 0;
    for (const TermCell* link = conjoin->links.head; link; link = link->next) {
        // The cast gives null for a linked term that is not a category, and such a link is skipped
        // together with the one to "0".
        auto* category = dynamic_cast<CAT*>(link->value);
        if (!category || category == LastCategory)
            continue;
        SCOPED_TRACE(category->identifier);
        ++categories;
        bool found = false;
        for (const TermCell* slot = category->slots().head; slot; slot = slot->next) {
            if (std::strcmp(slot->value->identifier, "coordination") != 0)
                continue;
            found = true;
            // The slot must hold coordn and nothing else; a second feature would fail the
            // comparison as much as a missing one.
            EXPECT_EQ(slot_features(category, slot->flag), std::vector<std::string>{"coordn"});
        }
        EXPECT_TRUE(found) << "no coordination slot";
    }
    // Guards against an empty run: if CJ lost its links, the loop above would check nothing and
    // pass.
    EXPECT_GT(categories, 15);
}

// The tidy rules set features by a node's function and category; each such pair
// must be one the grammar links, or the rule could only ever fire on a tree the
// grammar check rejects.
TEST_F(SampleGrammar, EveryFunctionAndCategoryTheTidyRulesNameAreLinked)
{
    const struct {
        const char* category;
        std::vector<const char*> functions;
    } rules[] = {
        // adjective position: attrd, attru, prd; a detached one: attribute
        {"AJP", {"NPPO", "FNPPO", "AVPO", "NPPR", "PC", "CS", "CO", "DEFUNC", "ELE"}},
        {"CONJUNC", {"SBHD", "COOR"}}, // subord, coord
        // clause level, relative and subordinate clause types, reduced tags
        {"CL", {"DEFUNC", "TAGQ", "OD", "PC",   "SU",   "CS", "ELE", "CO",   "NOSU", "NPPO",
                "FNPPO",  "CF",   "PU", "AJPO", "AVPO", "A",  "CJ",  "NOOD", "CT",   "PARA"}},
    };
    for (const auto& rule : rules) {
        EL* category = FindTermByName(CategoryList, rule.category);
        ASSERT_NE(category, nullptr) << rule.category;
        for (const char* name : rule.functions) {
            SCOPED_TRACE(std::string(name) + " " + rule.category);
            EL* function = FindTermByName(FunctionList, name);
            ASSERT_NE(function, nullptr);
            // Both kinds of link, 0 and 2, are good enough here; only status 1 fails.
            EXPECT_NE(GetTermLinkStatus(function, category), 1) << "not linked";
        }
    }
}

TEST_F(SampleGrammar, GreekEntitiesSetTheExtendedLetterRanges)
{
    // Upper case takes the 24 codes 256 to 279 and lower case follows at 280 without a gap.
    EXPECT_EQ(ExtendedUpperFirst, 256);
    EXPECT_EQ(ExtendedUpperLast, 279);
    EXPECT_EQ(ExtendedLowerFirst, 280);
    // Counts only the entities whose value is "n" and a number. eacute has the plain character
    // code 233 and is not among them.
    EXPECT_EQ(EntityCount, 125);
    EXPECT_STREQ(FindEntityValue("eacute", false), "233");
    EXPECT_STREQ(FindEntityValue("Alpha", false), "n0");
    // The last argument picks the alias by position, counted from 0, so 1 asks for the second one.
    EXPECT_STREQ(FindEntityAlias("eacute", false, 0), "accent");
    EXPECT_STREQ(FindEntityAlias("oelig", false, 1), "ligature");
}

TEST_F(SampleGrammar, ReservedClassesHoldTheSpecialIds)
{
    // These ids depend on the counts: 128 features have ids 1 to 128, and the first three classes
    // take 129 to 131. One more feature would shift all of them. IdSetSize is one above the last,
    // so a set of that size can be indexed by each of these ids.
    EXPECT_EQ(NoValueId, 129u);
    EXPECT_EQ(SpecialId1, 130u);
    EXPECT_EQ(SpecialId2, 131u);
    EXPECT_EQ(IdSetSize, 132u);
    const char* reserved[] = {"novalue", "special1", "special2"};
    const std::uint32_t ids[] = {NoValueId, SpecialId1, SpecialId2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(reserved[i]);
        // The reserved classes must be the first three in the array, as their ids follow from
        // their place: number 128 plus 1 gives 129.
        FCLASS* reserved_class = ClassArray[i];
        EXPECT_STREQ(reserved_class->identifier, reserved[i]);
        EXPECT_EQ(reserved_class->number + 1, ids[i]);
        EXPECT_EQ(reserved_class->members.count, 0u);
        EXPECT_EQ(reserved_class->related.count, 0u);
        EXPECT_EQ(reserved_class->links.count, 0u);
        // No category may use a reserved class for a slot, or an id that serves as a marker in
        // labels would also stand for a real slot class.
        for (EL* category = CategoryList; category; category = category->next)
            for (const TermCell* cell = static_cast<CAT*>(category)->slots().head; cell; cell = cell->next)
                EXPECT_NE(cell->value, reserved_class) << category->identifier;
    }
    for (const auto& fact : readme_facts()) {
        if (fact[0] != "id")
            continue;
        SCOPED_TRACE(fact[1]);
        std::uint32_t value = static_cast<std::uint32_t>(std::stoul(fact[2]));
        std::map<std::string, std::uint32_t> known = {{"NoValueId", NoValueId},
                                                      {"SpecialId1", SpecialId1},
                                                      {"SpecialId2", SpecialId2},
                                                      {"IdSetSize", IdSetSize}};
        EXPECT_EQ(known.at(fact[1]), value);
        // The fourth word is optional. Where given, it names the class whose number plus one must
        // be this id.
        if (fact.size() > 3) {
            EL* term = FindTermByName(ClassList, fact[3].c_str());
            ASSERT_NE(term, nullptr);
            EXPECT_EQ(term->number + 1, value);
        }
    }
}

TEST_F(SampleGrammar, CountsAndIdsStayWithinTheLabelCodes)
{
    EXPECT_LE(FunctionCount, 73); // menu ids 202 + n
    EXPECT_LE(CategoryCount, 44); // 277 + n
    EXPECT_LE(FeatureCount, 150);
    // 150 to 198 is 49 ids. The sample has 43 classes and 5 pseudo-features, 48 together, so only
    // one more fits.
    EXPECT_LE(ClassCount + PseudoFeatureCount, 49); // menu ids 150 to 198
    EXPECT_EQ(PseudoFeatureCount, 5);
    EXPECT_GE(std::max({FunctionCount, CategoryCount, FeatureCount}), 30);
    // The highest class number is 170, so the highest id here is 171, well under the bound.
    for (EL* term = ClassList; term; term = term->next)
        EXPECT_LE(term->number + 1, 219u) << term->identifier; // one-byte label codes

    std::set<std::string> function_and_category_names;
    for (EL* list : {FunctionList, static_cast<EL*>(CategoryList)})
        for (EL* term = list; term; term = term->next) {
            // insert reports false for a name already in the set, so this finds a repeat within
            // one list as well as between the two. Only "0" may repeat, since both lists end with
            // it.
            EXPECT_TRUE(function_and_category_names.insert(term->identifier).second ||
                        std::strcmp(term->identifier, "0") == 0)
                << "function and category share " << term->identifier;
        }
    for (EL* list : {FunctionList, static_cast<EL*>(CategoryList), FeatureList, static_cast<EL*>(ClassList),
                     PseudoFeatureList})
        for (EL* term = list; term; term = term->next) {
            SCOPED_TRACE(term->identifier);
            EXPECT_GT(std::strlen(term->identifier), 0u);
            EXPECT_LE(std::strlen(term->identifier), 14u);
        }
    // A feature, class or pseudo-feature may not have the name of a function or category. Names
    // shared among these three lists are not checked here.
    for (EL* list : {FeatureList, static_cast<EL*>(ClassList), PseudoFeatureList})
        for (EL* term = list; term; term = term->next)
            EXPECT_EQ(function_and_category_names.count(term->identifier), 0u) << term->identifier;
    // Only the first four characters are compared, so a longer name that begins with those of the
    // pseudo-feature disc is rejected too.
    for (EL* term = FeatureList; term; term = term->next)
        EXPECT_NE(std::strncmp(term->identifier, "disc", 4), 0) << term->identifier;
    for (const auto& fact : readme_facts()) {
        if (fact[0] != "limit")
            continue;
        SCOPED_TRACE(fact[1]);
        // A "limit" line has a name, a comparison and a bound. An operator other than <= is taken
        // as equality. The value for class-id is 128 + 43 = 171, the id of the last class.
        int bound = std::stoi(fact[3]);
        std::map<std::string, int> values = {{"function", FunctionCount},
                                             {"category", CategoryCount},
                                             {"feature", FeatureCount},
                                             {"class+pseudo", ClassCount + PseudoFeatureCount},
                                             {"class-id", FeatureCount + ClassCount},
                                             {"pseudo", PseudoFeatureCount}};
        if (fact[2] == "<=")
            EXPECT_LE(values.at(fact[1]), bound);
        else
            EXPECT_EQ(values.at(fact[1]), bound);
    }
}

TEST_F(SampleGrammar, EveryExtendedEntityEncodesToAnUnreservedCodeAndBack)
{
    // An assertion that ends the test, because the loop below uses the count to index the array.
    ASSERT_EQ(EntityCount, 125);
    for (int k = 0; k < EntityCount; ++k) {
        EL* entity = EntityArray[k];
        SCOPED_TRACE(entity->longName);
        // An entity's value repeats its place in the array: the one at index 5 is "n5".
        EXPECT_EQ(std::string(entity->identifier), "n" + std::to_string(k));
        // Four zeroed bytes for a code of two, so the text is terminated for the string comparison
        // below whether or not the encoder adds a 0.
        char written[4] = {};
        char* end = EncodeEntityCode(written, entity->identifier, false);
        ASSERT_EQ(end - written, 2);
        // Byte 27, the escape character, leads the code, and the byte after it tells which entity
        // is meant.
        EXPECT_EQ(written[0], 27);
        // Made unsigned before use, because a code byte above 127 would be negative where char is
        // signed.
        auto code_byte = static_cast<unsigned char>(written[1]);
        EXPECT_FALSE(IsReservedCodeByte(code_byte));
        // Turning the code byte back into a number must give k again, so no two entities can share
        // a code byte.
        EXPECT_EQ(EntityNumberOfCodeByte(code_byte), k);
        char* decoded = nullptr;
        // Decoding the entity written by name, such as "&Alpha;", must give the same two bytes as
        // encoding its value. The result is a block of its own, which the test has to free with
        // FreeBlock.
        DecodeEntities(("&" + std::string(entity->longName) + ";").c_str(), &decoded, 0);
        ASSERT_NE(decoded, nullptr);
        EXPECT_STREQ(decoded, written);
        FreeBlock(decoded);
    }
}

TEST_F(SampleGrammar, AccentEntitiesReduceToTheirLetters)
{
    bool changed = false;
    // The accented letter is reduced to its base letter, and a ligature becomes two letters, so
    // the result can have more than one character. The flag is checked after the first call only,
    // since it is not reset before the second.
    EXPECT_STREQ(ResolveAccentEntities("&eacute;", &changed), "e");
    EXPECT_TRUE(changed);
    EXPECT_STREQ(ResolveAccentEntities("&oelig;", &changed), "oe");
}
