// Term-cell lists: sorted insertion, cycling feature cells, removing and
// copying, formatting with the not-sign, resolving negated cells, the link
// filter, the feature look-up and text cells.
#include "term_grammar_fixture.h"

#include "core/feature_set.h"
#include "core/pool.h"

#include <cstring>

namespace {

using SampleLists = SampleTermGrammar;
using TinyLists = TinyTermGrammar;

// Returns the text FormatTermList makes of a list. The buffer starts as an empty string because
// FormatTermList appends to what is already there, and the default limit equals the buffer size,
// so short lists are not shortened unless a caller passes a smaller limit.
std::string formatted(const TermCell* list, bool braces, bool skip_class_cells, std::size_t limit = 200)
{
    char buffer[200] = "";
    FormatTermList(list, buffer, sizeof buffer, limit, braces, skip_class_cells);
    return buffer;
}

} // namespace

TEST_F(SampleLists, InsertTermCellSortedKeepsTermNumberOrder)
{
    // Insertion takes the head by reference, so a null list is a valid start and the head moves
    // when a smaller number arrives: 5, then 2 in front of it, then 9 at the end. A null result
    // means a new cell was made.
    TermCell* list = nullptr;
    for (int n : {5, 2, 9})
        EXPECT_EQ(InsertTermCellSorted(list, FeatureArray[n], 0), nullptr);
    std::vector<std::uint32_t> numbers;
    for (TermCell* cell = list; cell; cell = cell->next)
        numbers.push_back(cell->value->number);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{2, 5, 9}));

    TermCell* five = list->next;
    // A term already in the list gives back its existing cell. The flag 4 passed here is dropped:
    // the cell keeps 0 and the list keeps its three cells.
    EXPECT_EQ(InsertTermCellSorted(list, FeatureArray[5], 4), five);
    EXPECT_EQ(five->flag, 0);
    EXPECT_EQ(names_of(list).size(), 3u);

    // A cell without a term is passed over; smaller numbers still go in front.
    TermCell* blank = new TermCell;
    // The blank cell goes at the head, ahead of 2, 5 and 9. Inserting 7 has to walk past it to
    // land between 5 and 9, while 0 goes before the blank cell rather than between it and 2.
    blank->next = list;
    list = blank;
    InsertTermCellSorted(list, FeatureArray[7], 0);
    InsertTermCellSorted(list, FeatureArray[0], 0);
    EXPECT_EQ(names_of(list),
              (std::vector<std::string>{FeatureArray[0]->identifier, "(none)", FeatureArray[2]->identifier,
                                        FeatureArray[5]->identifier, FeatureArray[7]->identifier,
                                        FeatureArray[9]->identifier}));
    FreeTermCells(list);
}

TEST_F(SampleLists, ToggleTermCellSortedInsertsThenRemoves)
{
    TermCell* list = list_of({FeatureArray[1], FeatureArray[4]});
    // 3 is absent, so the first call puts it between 1 and 4; the same call later finds it and
    // takes it out.
    ToggleTermCellSorted(list, FeatureArray[3], 0);
    EXPECT_EQ(names_of(list),
              (std::vector<std::string>{FeatureArray[1]->identifier, FeatureArray[3]->identifier,
                                        FeatureArray[4]->identifier}));
    ToggleTermCellSorted(list, FeatureArray[3], 0);
    // This removes the head cell, so the list pointer itself has to be updated through the
    // reference.
    ToggleTermCellSorted(list, FeatureArray[1], 0);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{FeatureArray[4]->identifier}));
    FreeTermCells(list);
}

TEST_F(SampleLists, CycleFeatureCellStepsThroughPlainNegatedAndAbsent)
{
    struct Case {
        const char* name;
        EL* term;
        bool negate;
        std::vector<std::string> steps;
    };
    EL* prop = feature("prop");
    EL* number_class = feature_class("number");
    // Each row gives the names expected after the first, second and third call. The negate
    // argument only swaps the first two states; the third call removes the cell either way. In
    // these names "~" marks a negated cell and "!" a class.
    const Case cases[] = {
        {"feature", prop, false, {"prop", "~prop", ""}},
        {"feature, negate", prop, true, {"~prop", "prop", ""}},
        {"class", number_class, false, {"!number", "~!number", ""}},
        {"pseudo-feature", PseudoFeatureArray[4], true, {"~!disc", "!disc", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell for "sing" must survive all the steps. The cycled cell appears in front of it,
        // so the third step also covers removal of the head.
        TermCell* list = list_of({feature("sing")});
        for (const std::string& step : c.steps) {
            CycleFeatureCell(list, c.term, c.negate);
            std::vector<std::string> expected;
            // An empty step stands for the absent state, where only "sing" is left.
            if (!step.empty())
                expected.push_back(step);
            expected.push_back("sing");
            EXPECT_EQ(names_of(list), expected);
        }
        FreeTermCells(list);
    }
}

TEST_F(SampleLists, RemovingAndDeletingCells)
{
    TermCell* list = list_of({FeatureArray[0], FeatureArray[1], FeatureArray[2]});
    TermCell* second = list->next;
    // The probe lives on the stack and is never linked into the list, so RemoveTermCell must match
    // by term and not by cell address. It returns the head, which changes when the first cell is
    // the one removed.
    TermCell probe;
    probe.value = FeatureArray[0];
    list = RemoveTermCell(list, &probe);
    EXPECT_EQ(list, second);
    // No cell holds this term, so the same head comes back and both cells remain.
    probe.value = FeatureArray[9];
    EXPECT_EQ(RemoveTermCell(list, &probe), second);
    EXPECT_EQ(names_of(list).size(), 2u);

    // DeleteTermCell, in contrast, is given the cell itself to delete.
    TermCell foreign;
    DeleteTermCell(list, &foreign); // not in the list: nothing happens
    DeleteTermCell(list, list->next);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{FeatureArray[1]->identifier}));
    // The list is both the reference to update and the cell to delete. Deleting the last cell
    // leaves the head null, so nothing remains to free at the end.
    DeleteTermCell(list, list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(SampleLists, FindingCells)
{
    TermCell* list = list_of({feature("sing"), feature("plu"), feature("prop")});
    // The ranks asked for below, 1 and 4, differ from the stored 3 and 5, so the look-up by rank
    // is not a test for equality. The second value is 133 as a whole byte but 5 in its low seven
    // bits.
    list->next->flag = 3;
    list->next->next->flag = 128 + 5;
    // Positions count from 0, so index 3 is already past the end of a three-cell list and gives
    // null.
    EXPECT_EQ(NthTermCell(list, 0), list);
    EXPECT_EQ(NthTermCell(list, 2), list->next->next);
    EXPECT_EQ(NthTermCell(list, 3), nullptr);
    EXPECT_EQ(FindTermCellByRank(list, 1), list->next);
    EXPECT_EQ(FindTermCellByRank(list, 4), list->next->next); // low 7 bits only
    EXPECT_EQ(FindTermCellByRank(list, 6), nullptr);
    EXPECT_EQ(LastTermCell(list), list->next->next);
    EXPECT_EQ(LastTermCell(nullptr), nullptr);
    EXPECT_EQ(FindTermCell(list, feature("plu")), list->next);
    EXPECT_EQ(FindTermCell(list, feature("com")), nullptr);
    EXPECT_EQ(FindTermCellByLongName(list, feature("prop")->longName), list->next->next);
    EXPECT_EQ(FindTermCellByLongName(list, "PROPER"), nullptr);
    FreeTermCells(list);
}

TEST_F(SampleLists, SameMergeAddAndCopy)
{
    EL* a = FeatureArray[0];
    EL* b = FeatureArray[1];
    EL* c = FeatureArray[2];
    TermCell* x = list_of({a, b});
    TermCell* y = list_of({b, a});
    // The two lists hold the same terms in opposite order and still count as the same. The flags
    // do count: negating one cell of y is enough to make them differ.
    EXPECT_TRUE(SameTermLists(x, y));
    y->flag = TermCellNegated;
    EXPECT_FALSE(SameTermLists(x, y));
    TermCell* z = list_of({a, b, c});
    EXPECT_FALSE(SameTermLists(x, z));
    EXPECT_TRUE(SameTermLists(nullptr, nullptr));

    // Only c is new to x, so a and b are not doubled. The source keeps its own cells: z is used
    // again below and freed separately.
    MergeTermLists(x, z);
    EXPECT_EQ(names_of(x), (std::vector<std::string>{a->identifier, b->identifier, c->identifier}));
    TermCell* empty = nullptr;
    // Merging into a null list builds new cells in the order of y. The first cell of y is negated
    // at this point, yet its merged counterpart shows no "~", so the flag is not carried over.
    MergeTermLists(empty, y);
    EXPECT_EQ(names_of(empty), (std::vector<std::string>{b->identifier, a->identifier}));

    // The term a is already the second cell, so that cell is returned and stays plain despite the
    // flag 4. The term c is absent, so null is returned and a new cell goes to the front, with the
    // flag showing as "~".
    EXPECT_EQ(AddTermCellUnlessPresent(empty, a, 4), empty->next);
    EXPECT_EQ(AddTermCellUnlessPresent(empty, c, 4), nullptr);
    EXPECT_EQ(names_of(empty),
              (std::vector<std::string>{"~" + std::string(c->identifier), b->identifier, a->identifier}));

    // The first cell takes the source's first cell; its old followers go.
    z->order = 9;
    // The cell y points to is reused, so copy and y are one list and only y is freed below. Its
    // term, flag and order are overwritten, while the cells after it are new ones, not shared with
    // z, so both lists can be freed.
    TermCell* copy = CopyTermList(y, z);
    EXPECT_EQ(copy, y);
    EXPECT_EQ(names_of(copy), (std::vector<std::string>{a->identifier, b->identifier, c->identifier}));
    EXPECT_EQ(copy->order, 9);
    EXPECT_NE(copy->next, z->next);
    // With no target cell to reuse, the whole list is allocated anew and has to be freed on its
    // own.
    TermCell* fresh = CopyTermList(nullptr, z);
    EXPECT_EQ(names_of(fresh), names_of(z));
    FreeTermCells(x);
    FreeTermCells(y);
    FreeTermCells(z);
    FreeTermCells(empty);
    FreeTermCells(fresh);
}

TEST_F(SampleLists, SortTermListByNumberAndByOrder)
{
    TermCell* list = list_of({FeatureArray[8], FeatureArray[3], FeatureArray[5]});
    // The orders run exactly against the term numbers: 8 has order 1, 5 has 2 and 3 has 3. The
    // second sort must therefore reverse the result of the first.
    list->order = 1;
    list->next->order = 3;
    list->next->next->order = 2;
    // Sorting relinks the cells and can change the head, so the result has to be assigned back.
    list = SortTermList(list, CompareTermCellsByNumber);
    EXPECT_EQ(names_of(list),
              (std::vector<std::string>{FeatureArray[3]->identifier, FeatureArray[5]->identifier,
                                        FeatureArray[8]->identifier}));
    list = SortTermList(list, CompareTermCellsByOrder);
    EXPECT_EQ(names_of(list),
              (std::vector<std::string>{FeatureArray[8]->identifier, FeatureArray[5]->identifier,
                                        FeatureArray[3]->identifier}));
    EXPECT_EQ(SortTermList(nullptr, CompareTermCellsByNumber), nullptr);
    FreeTermCells(list);
}

TEST_F(SampleLists, FormatTermListWritesNotSignsClassMarksAndBraces)
{
    EL* prop = feature("prop");
    EL* sing = feature("sing");
    TermCell* negated = list_of({prop}, TermCellNegated);
    TermCell* plain = list_of({prop});
    TermCell* two = list_of({prop, sing});
    TermCell* with_class = list_of({prop, feature_class("number")});
    // The class flag is set by hand because list_of was given no flag here.
    with_class->next->flag = TermCellClass;
    struct Case {
        const char* name;
        const TermCell* list;
        bool braces;
        bool skip;
        std::string expected;
    };
    // A single plain cell gets no braces even when they are asked for; a negated one does.
    // Skipping the class cell still leaves "{prop}", so the braces do not depend on how many cells
    // are finally written. The byte 0xAC is the not-sign in Latin-1.
    const Case cases[] = {
        {"one negated cell", negated, true, false, std::string("{\xAC") + "prop}"},
        {"one plain cell", plain, true, false, "prop"},
        {"two cells", two, true, false, "{prop,sing}"},
        {"two cells, no braces", two, false, false, "prop,sing"},
        {"class cell", with_class, true, false, "{prop,!number}"},
        {"class cell skipped", with_class, true, true, "{prop}"},
        {"empty list", nullptr, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatted(c.list, c.braces, c.skip), c.expected);
    }
    // "prop" is 4 characters; ",sing" would take the text to 9 > 8 - 2.
    EXPECT_EQ(formatted(two, true, false, 8), "{prop...}");
    // Here "prop,sing" is 9 characters and 12 - 2 = 10, so both terms fit. The limit does not
    // count everything: the finished text has 11 characters, and "{prop...}" above has 9 under a
    // limit of 8.
    EXPECT_EQ(formatted(two, true, false, 12), "{prop,sing}");

    // Appends to the buffer's text and never writes past its size.
    for (std::size_t size : {1u, 2u, 5u, 8u, 12u}) {
        SCOPED_TRACE(size);
        // Sixteen extra "#" bytes follow the size that FormatTermList is told about, so a write
        // past the end shows up as a changed byte.
        std::vector<char> guarded(size + 16, '#');
        // The terminator in byte 0 is needed because the text is appended; without it the "#"
        // filling would be taken for existing text.
        std::strcpy(guarded.data(), "");
        FormatTermList(two, guarded.data(), size, 200, true, false);
        // One byte is kept for the terminator: size 5 gives "{pro", size 1 gives the empty string,
        // and size 12 just holds all 11 characters.
        EXPECT_EQ(std::string(guarded.data()), std::string("{prop,sing}").substr(0, size - 1));
        for (std::size_t i = size; i < guarded.size(); ++i)
            ASSERT_EQ(guarded[i], '#');
    }
    char buffer[40] = "N(";
    FormatTermList(plain, buffer, sizeof buffer, 200, true, false);
    EXPECT_STREQ(buffer, "N(prop");
    FreeTermCells(negated);
    FreeTermCells(plain);
    FreeTermCells(two);
    FreeTermCells(with_class);
}

TEST_F(SampleLists, ResolveNegatedTermsMakesExplicitLists)
{
    CAT* np = category("NP");
    CAT* cl = category("CL");
    CAT* vp = category("VP");
    {
        SCOPED_TRACE("a plain first cell keeps itself; nothing comes from the grammar list");
        // ResolveNegatedTerms takes over the list it is given. Each block below frees only the
        // returned list and does not touch the old pointer again.
        TermCell* list = list_of({np, cl});
        list->next->flag = TermCellNegated;
        TermCell* resolved = ResolveNegatedTerms(list, CategoryList, false);
        EXPECT_EQ(names_of(resolved), (std::vector<std::string>{"NP"}));
        FreeTermCells(resolved);
    }
    {
        SCOPED_TRACE("negated cells only, without complement: every other category, in number order");
        TermCell* list = list_of({vp, np}, TermCellNegated);
        TermCell* resolved = ResolveNegatedTerms(list, CategoryList, false);
        // The expected names are gathered by walking the grammar's own list, so the check does not
        // depend on which categories the sample grammar has.
        std::vector<std::string> expected;
        for (EL* term = CategoryList; term; term = term->next)
            if (term != np && term != vp)
                expected.push_back(term->identifier);
        EXPECT_EQ(names_of(resolved), expected);
        FreeTermCells(resolved);
    }
    {
        SCOPED_TRACE("negated cells only, with complement: the negated cells, sorted");
        // The cells go in as VP, CL, NP and come out as CL, VP, NP. That is term-number order and
        // not alphabetical order, and each cell stays negated.
        TermCell* list = list_of({vp, cl, np}, TermCellNegated);
        TermCell* resolved = ResolveNegatedTerms(list, CategoryList, true);
        EXPECT_EQ(names_of(resolved), (std::vector<std::string>{"~CL", "~VP", "~NP"}));
        FreeTermCells(resolved);
    }
    {
        SCOPED_TRACE("cells without a term are dropped");
        TermCell* list = list_of({np});
        list->next = new TermCell;
        TermCell* resolved = ResolveNegatedTerms(list, CategoryList, false);
        EXPECT_EQ(names_of(resolved), (std::vector<std::string>{"NP"}));
        FreeTermCells(resolved);
    }
    // A null list stays null even when the complement is asked for; it is not taken to mean every
    // category.
    EXPECT_EQ(ResolveNegatedTerms(nullptr, CategoryList, true), nullptr);
}

TEST_F(TinyLists, TruncateAndRemoveClassCells)
{
    TermCell* empty = nullptr;
    // A null list does not stay empty: it ends up with one cell, for the term "0" of the category
    // list.
    TruncateTermList(empty, CategoryList);
    EXPECT_EQ(names_of(empty), (std::vector<std::string>{"0"}));
    TermCell* list = list_of({feature("sing"), feature("plu")}, TermCellNegated);
    // Two negated cells become a single plain one, so the negation is dropped along with the
    // second cell.
    TruncateTermList(list, FeatureList);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"sing"}));

    TermCell* mixed =
        list_of({feature("sing"), feature_class("number"), feature("com"), feature_class("nountype")});
    mixed->next->flag = TermCellClass;
    // This cell carries a second flag besides the class flag, so RemoveClassCells has to test the
    // bit and not compare the whole byte. It is also the last cell, while the other class cell
    // sits in the middle.
    mixed->next->next->next->flag = TermCellClass | TermCellNegated;
    RemoveClassCells(mixed);
    EXPECT_EQ(names_of(mixed), (std::vector<std::string>{"sing", "com"}));
    FreeTermCells(empty);
    FreeTermCells(list);
    FreeTermCells(mixed);
}

TEST_F(TinyLists, MarkTermsLackingFeatures)
{
    struct Case {
        const char* name;
        std::vector<std::pair<EL*, std::uint8_t>> features; // term and flag
        std::string marks;                                  // per category NP, N, 0: "@" lacking, "." not
    };
    // The marks read in list order, so "@.@" says that NP and 0 lack the feature and N has it. The
    // flag, not the term, decides where the look-up goes: the same class with flag 0 is sought
    // among the features and found nowhere.
    const Case cases[] = {
        {"a feature of N only", {{feature("prop"), 0}}, "@.@"},
        {"a feature of both", {{feature("sing"), 0}}, "..@"},
        {"a class cell of N's slots", {{feature_class("nountype"), TermCellClass}}, "@.@"},
        {"a class looked for among features is not found", {{feature_class("nountype"), 0}}, "@@@"},
        {"no features", {}, "@@@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermCell* categories = list_of({category("NP"), category("N"), LastCategory});
        TermCell* features = nullptr;
        for (auto [term, flag] : c.features)
            AddTermCellUnlessPresent(features, term, flag);
        MarkTermsLackingFeatures(categories, features);
        std::string marks;
        for (TermCell* cell = categories; cell; cell = cell->next)
            marks += cell->order == TermOrderLacking ? '@' : '.';
        EXPECT_EQ(marks, c.marks);
        FreeTermCells(categories);
        FreeTermCells(features);
    }
    // An order byte already set is left alone.
    TermCell* categories = list_of({category("NP")});
    // Without features NP would be marked as lacking, as in the last case above, so an unchanged 5
    // shows that the preset value is respected.
    categories->order = 5;
    MarkTermsLackingFeatures(categories, nullptr);
    EXPECT_EQ(categories->order, 5);
    FreeTermCells(categories);
}

TEST_F(TinyLists, UnionOfLinkedTermsKeepsFirstAppearanceOrder)
{
    TermCell* functions = list_of({function("SU"), function("OD")});
    // NP is linked to both functions but gets one cell, at its first appearance. The result is a
    // list of its own, freed apart from the functions.
    TermCell* linked = UnionOfLinkedTerms(functions);
    EXPECT_EQ(names_of(linked), (std::vector<std::string>{"NP", "0", "N"}));
    TermCell* unlinked = list_of({PseudoFeatureArray[0]}); // pseudo-features have no links
    EXPECT_EQ(UnionOfLinkedTerms(unlinked), nullptr);
    FreeTermCells(functions);
    FreeTermCells(linked);
    FreeTermCells(unlinked);
}

TEST_F(TinyLists, LinkFilterAnyAndAll)
{
    struct Case {
        const char* name;
        std::vector<std::pair<EL*, std::uint8_t>> filter;
        int mode;
        EL* term;
        int expected;
    };
    // Mode 0 asks for a link to at least one cell and mode 1 for links to all. An empty filter
    // therefore fails every term in mode 0 and passes every term in mode 1. A negated cell lets N
    // through in mode 0 though N is not linked to SU; in mode 1 only OD counts.
    const Case cases[] = {
        {"any: linked to SU", {{function("SU"), 0}}, 0, category("NP"), 1},
        {"any: not linked to SU", {{function("SU"), 0}}, 0, category("N"), 0},
        {"any: linked to the second", {{function("SU"), 0}, {function("OD"), 0}}, 0, category("N"), 1},
        {"all: linked to both", {{function("SU"), 0}, {function("OD"), 0}}, 1, category("NP"), 1},
        {"all: linked to one only", {{function("SU"), 0}, {function("OD"), 0}}, 1, category("N"), 0},
        {"any: a negated cell passes everything", {{function("SU"), TermCellNegated}}, 0, category("N"), 1},
        {"all: a negated cell is ignored",
         {{function("SU"), TermCellNegated}, {function("OD"), 0}},
         1,
         category("N"),
         1},
        {"any: empty filter", {}, 0, category("N"), 0},
        {"all: empty filter", {}, 1, category("N"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermCell* filter = nullptr;
        // AddTermCellUnlessPresent puts new cells at the front, so going through the case
        // backwards gives the filter the order written in the table.
        for (auto it = c.filter.rbegin(); it != c.filter.rend(); ++it)
            AddTermCellUnlessPresent(filter, it->first, it->second);
        LinkFilterList = filter;
        LinkFilterMode = c.mode;
        EXPECT_EQ(TestTermAgainstLinkFilter(c.term), c.expected);
        // The global must let go of the list before its cells are freed, or it would point at
        // freed memory.
        LinkFilterList = nullptr;
        FreeTermCells(filter);
    }
}

TEST_F(TinyLists, LookUpFeatureCellNumbersAndUnmarksFoundCells)
{
    // Both cells start marked and without an order, so the checks below can tell what each look-up
    // changes. Only "sing" goes into the set; its bit, like the ids passed to the look-up, is the
    // term number plus one.
    TermCell* list = list_of({feature("sing"), feature("com")}, TermCellLookUpMark);
    list->order = TermOrderUnordered;
    list->next->order = TermOrderUnordered;
    FeatureSet* set = FeatureSet::New(false, IdSetSize);
    set->SetBit(feature("sing")->number + 1);
    // The look-up keeps its state in globals, so they are set to known values first.
    // AllFeaturesMissing starts at 1 and drops to 0 once an id is found in the set.
    NextOrderNumber = 0;
    AllFeaturesMissing = 1;
    LastFeatureCell = nullptr;

    // "com" has a cell but is not in the set. It still takes order 0 and moves the counter on,
    // which is why "sing" gets 1 next and the counter ends at 2.
    EXPECT_EQ(LookUpFeatureCell(list, feature("com")->number + 1, set), list->next);
    EXPECT_EQ(list->next->order, 0);
    EXPECT_EQ(list->next->flag, TermCellLookUpMark); // not in the set: keeps the mark
    EXPECT_EQ(LastFeatureBit, 0);
    EXPECT_EQ(AllFeaturesMissing, 1);

    EXPECT_EQ(LookUpFeatureCell(list, feature("sing")->number + 1, set), list);
    EXPECT_EQ(list->order, 1);
    EXPECT_EQ(list->flag, 0);
    EXPECT_EQ(LastFeatureCell, list);
    EXPECT_EQ(LastFeatureBit, 1);
    EXPECT_EQ(AllFeaturesMissing, 0);
    EXPECT_EQ(NextOrderNumber, 2);

    // Found again: the order stays; an id no cell has still reads the set.
    EXPECT_EQ(LookUpFeatureCell(list, feature("sing")->number + 1, set), list);
    EXPECT_EQ(list->order, 1);
    // Put back to 1, because the earlier hit left it at 0 and the next check has to show that an
    // id outside the set does not clear it.
    AllFeaturesMissing = 1;
    EXPECT_EQ(LookUpFeatureCell(list, feature("sing")->number + 1 + 1000, set), nullptr);
    EXPECT_EQ(LastFeatureBit, 0);
    EXPECT_EQ(AllFeaturesMissing, 1);
    // "plu" is in the set but has no cell: the result is null, yet AllFeaturesMissing is cleared.
    // A null result therefore does not mean that the feature is missing from the set.
    set->SetBit(feature("plu")->number + 1);
    EXPECT_EQ(LookUpFeatureCell(list, feature("plu")->number + 1, set), nullptr);
    EXPECT_EQ(AllFeaturesMissing, 0);
    FeatureSet::Delete(set);
    FreeTermCells(list);
}

TEST(TextCells, FreeRestFreesOwnedTextsAndCutsTheChain)
{
    auto* first = new TextCell;
    auto* owned = new TextCell;
    auto* borrowed = new TextCell;
    // This text is static storage and its cell lacks the ownership flag, so FreeRest must free the
    // cell and leave the text alone.
    static char kept[] = "kept";
    first->next = owned;
    owned->text = DupString("owned");
    owned->flags = TextCellOwnsText;
    owned->next = borrowed;
    borrowed->text = kept;
    // Frees the two cells after the first, with the text of the owning one, and keeps the first
    // cell, which is used again below.
    first->FreeRest();
    EXPECT_EQ(first->next, nullptr);
    EXPECT_STREQ(kept, "kept");
    // The first cell gets a text of its own only now, so that Delete is seen to release an owned
    // text as well as the cell.
    first->text = DupString("mine");
    first->flags = TextCellOwnsText;
    TextCell::Delete(first); // the leak checker of the sanitizer build sees what is not freed
    TextCell::Delete(nullptr);
}
