// Feature slots of labels: filling a label from a feature list and back,
// the next set slot, value counts per label position, toggling features in
// labels and lists, and which lists a category accepts.
#include "term_grammar_fixture.h"

#include "corpus/feature_slots.h"

namespace {

using TinySlots = TinyTermGrammar;
using SampleSlots = SampleTermGrammar;

// Ids in a label are one above the term's number, so the term numbered 0 gets id 1 and the word 0
// stays free to end the label.
std::uint32_t id(const EL* term) { return term->number + 1; }

// A label with room for any category, every id 0xAAAAAAAA so stray writes show.
std::vector<std::uint32_t> blank_label()
{
    return std::vector<std::uint32_t>(LabelFirstSlot + 130, 0xAAAAAAAAu);
}

} // namespace

TEST_F(TinySlots, FillLabelFeaturesThenLabelFeaturesToListGivesOneCellPerSlot)
{
    CAT* n = category("N");
    auto label = blank_label();
    // Two values that the fill has no reason to produce, so the checks below can tell an untouched
    // word from a rewritten one.
    label[LabelFunctionField] = 7;
    label[LabelFlagField] = 3;
    TermCell* list = list_of({feature("prop"), function("SU")});
    // With false as the last argument the list is only read. SU is a function, fits no slot of N
    // and so leaves no trace in the label.
    CAT::FillLabelFeatures(n, label.data(), list, false);
    EXPECT_EQ(label[LabelFunctionField], 7u); // function and flag word untouched
    EXPECT_EQ(label[LabelCategoryField], id(n));
    EXPECT_EQ(label[LabelFlagField], 3u);
    EXPECT_EQ(label[3], id(feature("prop")));
    // The number slot got no feature. It holds NoValueId and not 0, because a 0 here would end the
    // label before its last slot.
    EXPECT_EQ(label[4], NoValueId);
    EXPECT_EQ(label[5], 0u);
    // N has two slots, at positions 3 and 4, and the closing 0 sits at 5. Position 6 still has its
    // filler, so nothing is written behind the end.
    EXPECT_EQ(label[6], 0xAAAAAAAAu);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"prop", "SU"})); // not consumed

    TermCell* rebuilt = list_of({function("OD")});
    // The result counts the slots without a feature, here only number. Such a slot still gets a
    // cell, its class, shown as "!number"; the new cells go in slot order before the OD that was
    // already in the list.
    EXPECT_EQ(LabelFeaturesToList(label.data(), rebuilt, n), 1);
    EXPECT_EQ(names_of(rebuilt), (std::vector<std::string>{"prop", "!number", "OD"}));

    // With true, each cell that finds a slot is taken out of the list. SU finds none and stays, so
    // the caller still has a list to free.
    CAT::FillLabelFeatures(n, label.data(), list, true);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"SU"})); // the placed feature was consumed
    FreeTermCells(list);
    FreeTermCells(rebuilt);
}

TEST_F(TinySlots, ALaterFeatureOfTheSameSlotWins)
{
    auto label = blank_label();
    // com and prop share the first slot, plu has the second. com is placed and then overwritten by
    // prop, yet its cell is consumed as well, so the list ends up null with nothing left to free.
    TermCell* list = list_of({feature("com"), feature("plu"), feature("prop")});
    CAT::FillLabelFeatures(category("N"), label.data(), list, true);
    EXPECT_EQ(label[3], id(feature("prop")));
    EXPECT_EQ(label[4], id(feature("plu")));
    EXPECT_EQ(list, nullptr);
}

TEST_F(TinySlots, LabelFeaturesToListWithoutACategoryTakesTheSetSlots)
{
    // Without a category the walk starts at position 3 and runs to the closing 0. The 0 in the
    // flag word at position 2 does not stop it. NoValueId is passed over, and the result is 0
    // because no slot is known to be missing.
    std::uint32_t label[] = {1, 2, 0, NoValueId, id(feature("plu")), 999, id(feature("com")), 0};
    TermCell* list = nullptr;
    EXPECT_EQ(LabelFeaturesToList(label, list, nullptr), 0);
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"plu", "com"})); // 999 names no feature
    FreeTermCells(list);

    // A label that ends before the category's last slot reads the rest as unset.
    std::uint32_t short_label[] = {1, id(category("N")), 0, id(feature("com")), 0};
    // The 0 stands where the number slot would be, and it is the array's last element. Reading
    // must stop there, and the slots not reached count as unset, which gives the 1 below.
    TermCell* cells = nullptr;
    EXPECT_EQ(LabelFeaturesToList(short_label, cells, category("N")), 1);
    EXPECT_EQ(names_of(cells), (std::vector<std::string>{"com", "!number"}));
    FreeTermCells(cells);
}

TEST_F(TinySlots, NextSetSlot)
{
    CAT* n = category("N");
    std::uint32_t label[] = {1, id(n), 0, NoValueId, id(feature("sing")), 0};
    // The search starts at the given position and includes it: from 3 it passes the unset slot and
    // stops at 4, and from 4 it answers 4 at once. Position 0 belongs to the function word, so 0
    // can mean that no set slot was found.
    EXPECT_EQ(NextSetSlot(n, 3, label), 4);
    EXPECT_EQ(NextSetSlot(n, 4, label), 4);
    EXPECT_EQ(NextSetSlot(n, 5, label), 0);
    label[4] = NoValueId;
    EXPECT_EQ(NextSetSlot(n, 3, label), 0);
    EXPECT_EQ(NextSetSlot(LastCategory, 3, label), 0); // no slots
}

TEST_F(TinySlots, CountFieldValues)
{
    struct Case {
        const char* name;
        const CAT* category;
        int field;
        int expected;
    };
    CAT* n = category("N");
    CAT* np = category("NP");
    // Fields are label positions: 0 the function, 1 the category, 2 the flag word, 3 and up the
    // slots. A slot counts the features it can hold, such as com and prop for the first slot of N.
    // Without a category there are no slots to look at, so the answer is 0.
    const Case cases[] = {
        {"N functions", n, 0, static_cast<int>(n->links.count)},
        {"no category: every function", nullptr, 0, FunctionCount},
        {"category position", n, 1, 1},
        {"flag word of N", n, 2, 7},
        {"flag word of NP", np, 2, 7},
        {"flag word without a category", nullptr, 2, 7},
        {"N slot 0", n, 3, 2},
        {"N slot 1", n, 4, 2},
        {"N past its slots", n, 5, 0},
        {"NP slot 0", np, 3, 2},
        {"no category, slot", nullptr, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CAT::CountFieldValues(c.category, c.field), c.expected);
    }
}

TEST_F(TinySlots, ToggleLabelFeature)
{
    CAT* n = category("N");
    // Both slots of N start unset. The word after the closing 0 is a guard that must survive every
    // toggle.
    std::uint32_t label[] = {1, id(n), 0, NoValueId, NoValueId, 0, 0xAAAAAAAAu};
    EXPECT_TRUE(CAT::ToggleLabelFeature(n, label, feature("com")));
    EXPECT_EQ(label[3], id(feature("com")));
    // com and prop share a slot, so switching prop on replaces com. Toggling prop once more finds
    // it set and puts NoValueId back.
    EXPECT_TRUE(CAT::ToggleLabelFeature(n, label, feature("prop")));
    EXPECT_EQ(label[3], id(feature("prop")));
    EXPECT_TRUE(CAT::ToggleLabelFeature(n, label, feature("prop")));
    EXPECT_EQ(label[3], NoValueId);
    EXPECT_TRUE(CAT::ToggleLabelFeature(n, label, feature("sing")));
    EXPECT_TRUE(CAT::ToggleLabelFeature(n, label, feature_class("number"))); // a class unsets its slot
    EXPECT_EQ(label[4], NoValueId);
    // The category passed in decides, not the one stored in the label: NP has no slot for prop. A
    // pseudo-feature has no slot in N either, so both calls answer false.
    EXPECT_FALSE(CAT::ToggleLabelFeature(category("NP"), label, feature("prop")));
    EXPECT_FALSE(CAT::ToggleLabelFeature(n, label, PseudoFeatureArray[0]));
    EXPECT_EQ(label[5], 0u);
    EXPECT_EQ(label[6], 0xAAAAAAAAu);
}

TEST_F(TinySlots, ToggleListFeatureRebuildsTheListSlotBySlot)
{
    CAT* n = category("N");
    TermCell* list = list_of({feature("sing"), feature_class("nountype"), function("SU")});
    // Marks the second cell as a class cell, the form an unset slot has in a list.
    list->next->flag = TermCellClass;
    // The cells start out of slot order. Afterwards prop fills the first slot in place of its
    // class, sing follows in the second, and the function SU is gone because it belongs to no
    // slot.
    EXPECT_TRUE(CAT::ToggleListFeature(n, list, feature("prop")));
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"prop", "sing"}));
    // sing is already in the list, so this switches it off, and the class of its slot takes its
    // place.
    EXPECT_TRUE(CAT::ToggleListFeature(n, list, feature("sing")));
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"prop", "!number"}));
    EXPECT_FALSE(CAT::ToggleListFeature(n, list, nullptr)); // normalised only
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"prop", "!number"}));

    EXPECT_FALSE(CAT::ToggleListFeature(LastCategory, list, feature("prop"))); // no slots: the list goes
    EXPECT_EQ(list, nullptr);
}

TEST_F(TinySlots, AcceptsFeatureList)
{
    CAT* n = category("N");
    struct Case {
        const char* name;
        const CAT* category;
        std::vector<std::pair<EL*, std::uint8_t>> cells;
        bool expected;
    };
    // For a category with slots, a list passes when it has one cell per slot and at least one of
    // them is a class cell: prop with !number passes, prop with sing does not. Without slots only
    // the empty list passes.
    const Case cases[] = {
        {"a cell per slot, one slot unset",
         n,
         {{feature("prop"), 0}, {feature_class("number"), TermCellClass}},
         true},
        {"a cell per slot, every slot set", n, {{feature("prop"), 0}, {feature("sing"), 0}}, false},
        {"fewer cells than slots", n, {{feature("prop"), 0}}, false},
        {"no slots, empty list", LastCategory, {}, true},
        {"no slots, a cell", LastCategory, {{feature("prop"), 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TermCell* list = nullptr;
        for (auto it = c.cells.rbegin(); it != c.cells.rend(); ++it)
            AddTermCellUnlessPresent(list, it->first, it->second);
        // The names are copied out before the call, so the comparison afterwards shows a change of
        // content or of order.
        std::vector<std::string> before = names_of(list);
        EXPECT_EQ(CAT::AcceptsFeatureList(c.category, list), c.expected);
        EXPECT_EQ(names_of(list), before); // the list is left as it was
        FreeTermCells(list);
    }
}

TEST_F(SampleSlots, EveryCategoryRoundTripsItsFullestLabel)
{
    // Each category's label with the first feature of every slot, and with none.
    for (CAT** at = CategoryArray; at < CategoryArray + CategoryCount; ++at) {
        CAT* cat = *at;
        SCOPED_TRACE(cat->identifier);
        TermCell* list = nullptr;
        // One entry per slot plus a spare; slot numbers beyond it are ignored by the size test
        // below.
        std::vector<bool> slot_taken(static_cast<std::size_t>(cat->SlotCount()) + 1, false);
        for (const TermCell* cell = cat->features().head; cell; cell = cell->next) {
            // The low seven bits of the flag are the slot number; the top bit is masked off. Only
            // the first feature met for a slot is added to the list.
            std::size_t slot = cell->flag & 127;
            if (slot < slot_taken.size() && !slot_taken[slot]) {
                slot_taken[slot] = true;
                AddTermCellUnlessPresent(list, cell->value, 0);
            }
        }
        // Counted now, because the fill below consumes the list. This number is also the number of
        // slots that end up filled.
        const int with_features = static_cast<int>(names_of(list).size());
        auto label = blank_label();
        CAT::FillLabelFeatures(cat, label.data(), list, true);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(label[LabelFirstSlot + cat->SlotCount()], 0u);
        TermCell* rebuilt = nullptr;
        // Filled and unset slots must add up to the slot count: with 5 slots and 3 features the
        // result is 2, and the rebuilt list still has 5 cells.
        EXPECT_EQ(LabelFeaturesToList(label.data(), rebuilt, cat), cat->SlotCount() - with_features);
        EXPECT_EQ(static_cast<int>(names_of(rebuilt).size()), cat->SlotCount());
        // A category without slots accepts the empty list; one with slots a full list with a gap.
        EXPECT_EQ(CAT::AcceptsFeatureList(cat, rebuilt),
                  cat->SlotCount() == 0 || cat->SlotCount() > with_features);
        FreeTermCells(rebuilt);
    }
}
