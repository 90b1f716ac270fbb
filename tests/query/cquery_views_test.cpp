// What the query windows ask of a query's nodes: which leaves are fragments
// or selection lists, the snapshot of the selection lists' sets, the labels
// of operator rows, and the messages a linked tree window receives.
#include "query_registry_support.h"

#include "corpus/hitset.h"
#include "platform/headless.h"
#include "platform/window.h"

#include <string>
#include <vector>

namespace {

using CQueryViews = QueryRegistryTest;

// The answer depends on registration as well as on the kind of leaf: the same fragment gives 0
// before RegisterLeaves and 1 after it. The markup leaf and the operator root are the
// counterexamples, so the walk over all four nodes totals 2.
TEST_F(CQueryViews, FragmentAndSelectionLeavesAreTheRegisteredOnes)
{
    QueryPtr root =
        Group(true, {FragmentLeaf("NP\n").release(),
                     Leaf(QuerySelectionList, "Selection #1", nullptr, SelectionListField).release(),
                     Leaf(QueryMarkup, "Mark", nullptr, 0).release()});
    auto* fragment = static_cast<CQUERY*>(root->firstChild);
    auto* list = static_cast<CQUERY*>(fragment->nextSibling);
    auto* markup = static_cast<CQUERY*>(list->nextSibling);
    EXPECT_EQ(CQUERY::IsFragmentOrSelectionLeaf(fragment), 0) << "not registered yet";
    CQUERY::RegisterLeaves(root.get(), RegisterWantResult);
    EXPECT_EQ(CQUERY::IsFragmentOrSelectionLeaf(fragment), 1);
    EXPECT_EQ(CQUERY::IsFragmentOrSelectionLeaf(list), 1);
    EXPECT_EQ(CQUERY::IsFragmentOrSelectionLeaf(markup), 0);
    EXPECT_EQ(CQUERY::IsFragmentOrSelectionLeaf(root.get()), 0);
    EXPECT_EQ(ABSTREE::ForEach(root.get(), CQUERY::IsFragmentOrSelectionLeaf), 2);
    // Unregistering comes while the leaves still exist; root frees them when the test ends.
    CQUERY::UnregisterLeaves(root.get(), 0);
}

TEST_F(CQueryViews, SnapshotTakesTheCurrentSetOfNonNegatedSelectionLists)
{
    QueryPtr root = Group(false, {Leaf(QuerySelectionList, "A", nullptr, SelectionListField).release(),
                                  Leaf(QuerySelectionList, "B", nullptr, SelectionListField).release()});
    auto* a = static_cast<CQUERY*>(root->firstChild);
    auto* b = static_cast<CQUERY*>(a->nextSibling);
    // Only b is negated, and each list gets a record and a tree number of its own, so a set shown
    // for the wrong list could not pass unnoticed.
    b->flags |= PropNegated;
    CQUERY::RegisterLeaves(root.get(), RegisterWantResult);
    ASSERT_NE(a->record, b->record);
    SetTreeInResult(a->record, 5, true);
    SetTreeInResult(b->record, 6, true);
    EXPECT_EQ(a->record->shownSet, nullptr);
    EXPECT_EQ(ABSTREE::ForEach(root.get(), CQUERY::SnapshotSelection), 0);
    // The snapshot is compared with the record's set itself, not with a list of its members.
    EXPECT_EQ(a->record->shownSet, a->record->set);
    EXPECT_EQ(b->record->shownSet, nullptr) << "a negated list shows no membership";
    CQUERY::UnregisterLeaves(root.get(), 0);
}

TEST_F(CQueryViews, OperatorRowsTakeBracketsOrConnectiveGlyphs)
{
    QueryPtr root =
        Group(false, {Group(true, {FragmentLeaf("NP\n").release(), FragmentLeaf("VP\n").release()}).release(),
                      FragmentLeaf("CL\n").release()});
    auto* group = static_cast<CQUERY*>(root->firstChild);
    auto* leaf = static_cast<CQUERY*>(group->nextSibling);
    // Kept as a copy of the characters, so the later comparison is by text and holds even if
    // relabelling replaced the label's storage.
    const std::string leafLabel = leaf->label;
    // Both operators now have the same type, so the type no longer tells and from or. The
    // connective survives in the children's flags, where Group set PropAnd under group and cleared
    // it under root.
    root->type = group->type = PropOperator; // operators as the program makes them
    CQUERY::ResetLabels(root.get(), false, true);
    EXPECT_STREQ(root->label, "(");
    EXPECT_STREQ(group->label, "(");
    EXPECT_EQ(root->labelLength, 1);
    EXPECT_EQ(leaf->label, leafLabel) << "leaves keep their labels";
    group->optionField = 1;
    // With optionField set and the last argument false, the row takes the closing bracket. The
    // field goes back to 0 before the glyph pass below.
    CQUERY::ResetLabels(group, false, false);
    EXPECT_STREQ(group->label, ")");
    group->optionField = 0;

    // Asking for glyphs also changes the type: root becomes QueryOrLabelled and group
    // QueryAndLabelled, each following the connective of its own children.
    CQUERY::ResetLabels(root.get(), true, true);
    EXPECT_STREQ(root->label, "\x8D");
    EXPECT_EQ(root->type, QueryOrLabelled);
    EXPECT_STREQ(group->label, "\x8C");
    EXPECT_EQ(group->type, QueryAndLabelled);
    EXPECT_EQ(group->labelExtent, 0u);
}

// A tree window double: it logs the link messages it receives.
std::vector<std::pair<UINT, WPARAM>> g_received;
// A window procedure has no access to the fixture, so the log is a global that the test clears
// before each step it measures. Logged messages still go on to DefWindowProc, as do all others.
LRESULT tree_double(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_USER + 66 || message == WM_USER + 65)
        g_received.emplace_back(message, wparam);
    return DefWindowProc(window, message, wparam, lparam);
}

TEST_F(CQueryViews, LinkedWindowsHearOfTheirLeaves)
{
    platform::StartHeadless();
    WNDCLASS wc{};
    wc.lpfnWndProc = tree_double;
    wc.lpszClassName = "TreeDouble";
    RegisterClass(&wc);
    HWND window = CreateWindowEx(0, "TreeDouble", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    QueryPtr root = Group(true, {FragmentLeaf("NP\n").release(), FragmentLeaf("VP\n").release()});
    auto* titled = static_cast<CQUERY*>(root->firstChild);
    auto* untitled = static_cast<CQUERY*>(titled->nextSibling);
    // Both leaves link to the same window, so the log cannot tell which leaf sent a message. One
    // pair of messages after the walk, instead of two, is what shows that the untitled leaf was
    // passed over.
    titled->AttachWindow(window, "Tree 1");
    untitled->AttachWindow(window, nullptr);
    // Drops anything logged while the windows were being attached, so the exact comparison below
    // covers the refresh alone.
    g_received.clear();
    CQUERY::RefreshLinkedWindows(root.get());
    using Sent = std::vector<std::pair<UINT, WPARAM>>;
    EXPECT_EQ(g_received, (Sent{{WM_USER + 66, 0}, {WM_USER + 65, 1}})) << "only the titled leaf";
    g_received.clear();
    EXPECT_EQ(CQUERY::RefreshLinkedWindow(untitled), 1) << "outside the walk the untitled one";
    EXPECT_EQ(CQUERY::DetachWindow(untitled), 0);
    // The titled leaf is detached last, so the final log entry belongs to it: the same message as
    // in the refresh, but with wparam 2 instead of 0.
    EXPECT_EQ(CQUERY::DetachWindow(titled), 1);
    EXPECT_EQ(titled->title, nullptr);
    EXPECT_EQ(g_received.back(), (std::pair<UINT, WPARAM>{WM_USER + 66, 2}));
    DestroyWindow(window);
}

} // namespace
