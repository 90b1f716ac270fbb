// The finders and collectors over a query's leaves, a fragment editor's test
// for a linked leaf that no longer holds its fragment, and the counting
// chooser's combo boxes.
#include "query_registry_support.h"

#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/window.h"

namespace {

using CQueryLeafLists = QueryRegistryTest;

// Two equal NP leaves, a VP and a CL are registered. Only the NP search is started, through the
// first leaf's record, yet both NP leaves count as pending.
TEST_F(CQueryLeafLists, PendingLeavesAndUnsearchedRecordsAreCollectedOnce)
{
    QueryPtr root = Group(false, {FragmentLeaf("NP\n").release(), FragmentLeaf("NP\n").release(),
                                  FragmentLeaf("VP\n").release(), FragmentLeaf("CL\n").release()});
    CQUERY::RegisterLeaves(root.get(), RegisterWantResult);
    auto* first = static_cast<CQUERY*>(root->firstChild);
    auto* second = static_cast<CQUERY*>(first->nextSibling);
    auto* verb = static_cast<CQUERY*>(second->nextSibling);
    auto* clause = static_cast<CQUERY*>(verb->nextSibling);
    StartFragmentSearchJob(first->record);
    first->record->progress = 0;
    // Half progress with no running job keeps the VP leaf out of the pending list, and the CL leaf
    // was never started.
    verb->record->progress = 50; // stopped half way

    std::vector<CQUERY*> pending;
    CQUERY::CollectPendingLeaves(root.get(), pending);
    EXPECT_EQ(pending, (std::vector<CQUERY*>{first, second}));
    // The list already holds the VP record before the call, so a collector that appended without
    // looking would leave it there twice.
    std::vector<QueryResult*> unsearched{verb->record};
    CQUERY::CollectUnsearchedRecords(root.get(), unsearched);
    EXPECT_EQ(unsearched, std::vector<QueryResult*>{verb->record}) << "each record once";
    EXPECT_TRUE(verb->UsesRecord(verb->record));
    EXPECT_FALSE(clause->UsesRecord(verb->record));

    // Stopping works leaf by leaf. Both pending leaves take the one NP record off, so it is logged
    // twice, while the VP and CL leaves log nothing.
    ABSTREE::ForEach(root.get(), CQUERY::StopLeafSearch);
    EXPECT_EQ(log().removed, (std::vector<QueryResult*>{first->record, first->record}));
}

TEST_F(CQueryLeafLists, LinkedLeafWithAnotherFragmentDiffers)
{
    // Handles here are only numbers to compare; no window is created for them.
    HWND window = reinterpret_cast<HWND>(0x1234);
    QueryPtr leaf = FragmentLeaf("NP\n NPHD,N {cats}\n");
    CQUERY::RegisterLeaves(leaf.get(), RegisterWantResult);
    TreePtr same = Fragment("NP\n NPHD,N {cats}\n");
    TreePtr other = Fragment("NP\n NPHD,N {dogs}\n");
    EXPECT_EQ(LinkedFragmentDiffers(window, other.get()), 0) << "not linked";
    leaf->linkWindow = window;
    leaf->title = DupString("Tree 1");
    EXPECT_EQ(LinkedFragmentDiffers(window, same.get()), 0);
    EXPECT_EQ(LinkedFragmentDiffers(window, other.get()), 1);
    // The answer 1 needs both conditions: the leaf is linked to the window asked about, and the
    // fragment differs from the leaf's own.
    EXPECT_EQ(LinkedFragmentDiffers(reinterpret_cast<HWND>(0x5678), other.get()), 0);
}

TEST_F(CQueryLeafLists, ComboListsTheGroupsCountableLeaves)
{
    platform::StartHeadless();
    HWND combo = CreateWindowEx(0, WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // The first group mixes a markup leaf with two fragments; the markup leaf must not be offered,
    // so that group counts 2 and not 3.
    QueryPtr root =
        Group(false, {Group(true, {Leaf(QueryMarkup, "<#>", nullptr, 0).release(),
                                   FragmentLeaf("NP\n").release(), FragmentLeaf("VP\n").release()})
                          .release(),
                      Group(true, {FragmentLeaf("CL\n").release()}).release()});
    CQUERY::RegisterLeaves(root.get(), RegisterWantResult);
    auto* twoFragments = static_cast<CQUERY*>(root->firstChild);
    auto* oneFragment = static_cast<CQUERY*>(twoFragments->nextSibling);

    EXPECT_EQ(CQUERY::FillFragmentCombo(twoFragments, combo), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    // Each entry carries its leaf as item data. Entry 1 is the VP leaf, the group's third child,
    // because the markup leaf takes no entry.
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0),
              reinterpret_cast<LRESULT>(twoFragments->firstChild->nextSibling->nextSibling));
    EXPECT_TRUE(IsWindowEnabled(combo));

    // Filling the same combo again replaces its entries: the count is 1, not 2 + 1.
    EXPECT_EQ(CQUERY::FillFragmentCombo(oneFragment, combo), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_FALSE(IsWindowEnabled(combo)) << "one leaf leaves nothing to choose";

    // Both groups share one combo, so the second fill overwrites the first and only the counts can
    // be checked. The starting value -1 shows that both were written.
    HWND combos[2] = {combo, combo};
    int counts[2] = {-1, -1};
    CQUERY::FillFragmentCombos(root.get(), combos, counts, 2);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    DestroyWindow(combo);
}

} // namespace
