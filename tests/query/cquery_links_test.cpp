// Query leaves linked to tree windows: the link and refresh messages, the
// replacement of linked leaves by a new version of their fragment with its
// undo records, and the logic panels' edits of a query tree (current node,
// brackets, removals and which branches may go).
#include "query_registry_support.h"

#include "core/pool.h"
#include "core/undo_record.h"
#include "platform/headless.h"
#include "platform/win_messages.h"
#include "support/message_recorder.h"

#include <string>
#include <vector>

namespace {

// In the sequences checked below, 66 with 0 tells a window that a leaf takes it, 66 with 2 that
// the leaf lets it go, and 65 with 1 asks it to check itself. The leaf travels in lparam.
constexpr UINT kLink = WM_USER + 66;
constexpr UINT kRefresh = WM_USER + 65;

class QueryLinks : public QueryRegistryTest {
protected:
    // The undo hooks are global, so they are saved before the link undo is installed. The recorder
    // classes must be registered before the window is created, and the window is visible because
    // hidden ones get no refresh.
    void SetUp() override
    {
        QueryRegistryTest::SetUp();
        platform::StartHeadless();
        RegisterRecorderClasses();
        MessageLog::instance().clear();
        savedHooks_ = UndoHooks;
        InstallQueryLinkUndo();
        window_ = CreateRecorder("editor", WS_VISIBLE, 0, 0, 100, 100);
    }
    // The hooks go back before the base class tears down, so no later test runs with the link undo
    // installed.
    void TearDown() override
    {
        UndoHooks = savedHooks_;
        platform::StartHeadless();
        MessageLog::instance().clear();
        QueryRegistryTest::TearDown();
    }

    // The link messages the window received, as "66/0", "65/1" with the leaf.
    struct Sent {
        std::string what;
        LPARAM leaf;
        bool operator==(const Sent&) const = default;
    };
    // Other messages and other windows are left out, but the order of arrival is kept, so the
    // comparisons also check the sequence.
    std::vector<Sent> LinkMessages() const
    {
        std::vector<Sent> out;
        for (const LoggedMessage& m : MessageLog::instance().entries())
            if (m.window == window_ && (m.message == kLink || m.message == kRefresh))
                out.push_back(
                    {std::to_string(m.message - WM_USER) + "/" + std::to_string(m.wparam), m.lparam});
        return out;
    }
    static LPARAM L(const CQUERY* q) { return reinterpret_cast<LPARAM>(q); }

    // (a or not b), with b linked to the window.
    QueryPtr LinkedQuery(CQUERY*& linked)
    {
        // The returned root owns both leaves; linked is a borrowed pointer, valid while the tree
        // or an undo record holds the leaf. Attaching sends no link message, so the tests start
        // with an empty list.
        CQUERY* a = FragmentLeaf("NP\n").release();
        linked = FragmentLeaf("VP\n").release();
        linked->flags |= PropNegated;
        QueryPtr root = Group(false, {a, linked});
        linked->AttachWindow(window_, "Fragment 1");
        return root;
    }

    HWND window_ = nullptr;
    UndoServices savedHooks_;
};

// The codes are read from the head along the links, so the expected lists depend on the order in
// which records are chained.
std::vector<int> Ops(const UndoRecord* head)
{
    std::vector<int> ops;
    for (; head; head = head->link)
        ops.push_back(head->code());
    return ops;
}

TEST_F(QueryLinks, AttachKeepsACopyOfTheTitleAndDetachTellsTheWindowOnce)
{
    QueryPtr leaf = FragmentLeaf("NP\n");
    std::string title = "Fragment 7";
    leaf->AttachWindow(window_, title.c_str());
    // Changing the caller's string must not reach the leaf, which would happen if it kept the
    // pointer.
    title[0] = 'X';
    EXPECT_STREQ(leaf->title, "Fragment 7");
    EXPECT_EQ(leaf->linkWindow, window_);
    EXPECT_EQ(leaf->linkPane, 0);

    EXPECT_EQ(CQUERY::DetachWindow(leaf.get()), 1);
    EXPECT_EQ(leaf->title, nullptr);
    // The title is what marks a leaf as linked. The first call cleared it, so the second returns 0
    // and sends nothing, leaving one message for two calls.
    EXPECT_EQ(CQUERY::DetachWindow(leaf.get()), 0) << "an untitled leaf is not linked";
    EXPECT_EQ(LinkMessages(), (std::vector<Sent>{{"66/2", L(leaf.get())}}));
}

TEST_F(QueryLinks, FindByWindowAndClearTitlesMatchWindowAndPane)
{
    CQUERY* linked = nullptr;
    QueryPtr root = LinkedQuery(linked);
    auto* other = static_cast<CQUERY*>(root->firstChild);
    other->AttachWindow(window_, "Spy");
    // Both leaves now share one window and differ only in the pane, so the pane must decide which
    // is found and which is cleared.
    other->linkPane = 1;
    EXPECT_EQ(CQUERY::FindByWindow(root.get(), window_, 0), linked);
    EXPECT_EQ(CQUERY::FindByWindow(root.get(), window_, 1), other);
    EXPECT_EQ(CQUERY::FindByWindow(root.get(), nullptr, 0), nullptr);

    // Unlike DetachWindow, this drops the title without a message to the window, and the leaf in
    // pane 1 keeps its own.
    EXPECT_EQ(CQUERY::ClearWindowTitles(root.get(), window_, 0), 1);
    EXPECT_EQ(linked->title, nullptr);
    EXPECT_STREQ(other->title, "Spy");
    EXPECT_TRUE(LinkMessages().empty()) << "clearing titles tells nobody";
}

TEST_F(QueryLinks, RefreshOfAllLinksSkipsUntitledLeavesAndOneLinkSkipsTitledOnes)
{
    CQUERY* linked = nullptr;
    QueryPtr root = LinkedQuery(linked);
    auto* untitled = static_cast<CQUERY*>(root->firstChild);
    // A null title leaves a leaf that knows its window but does not count as titled, the opposite
    // case to the linked leaf.
    untitled->AttachWindow(window_, nullptr);

    CQUERY::RefreshLinkedWindows(root.get());
    EXPECT_EQ(LinkMessages(), (std::vector<Sent>{{"66/0", L(linked)}, {"65/1", L(linked)}}));

    MessageLog::instance().clear();
    // The same leaf was refreshed a moment ago through RefreshLinkedWindows. Called on its own,
    // the function takes only untitled leaves, so the outcome depends on the caller and not just
    // on the leaf.
    EXPECT_EQ(CQUERY::RefreshLinkedWindow(linked), 0) << "outside the refresh of all, titled leaves wait";
    EXPECT_EQ(CQUERY::RefreshLinkedWindow(untitled), 1);
    EXPECT_EQ(LinkMessages(), (std::vector<Sent>{{"66/0", L(untitled)}, {"65/1", L(untitled)}}));

    MessageLog::instance().clear();
    ShowWindow(window_, SW_HIDE);
    EXPECT_EQ(CQUERY::RefreshLinkedWindow(untitled), 0) << "a hidden window is not told";
    EXPECT_TRUE(LinkMessages().empty());
}

TEST_F(QueryLinks, ReplacedNegatedLeafKeepsNegationAndConnectiveAndUndoesBack)
{
    CQUERY* linked = nullptr;
    QueryPtr root = LinkedQuery(linked);
    // The new version carries neither flag, so both can reach the copy only from the leaf it
    // replaces.
    linked->flags |= PropAnd;
    QueryPtr newer = FragmentLeaf("VP\n V\n");
    newer->linkWindow = window_;

    UndoRecord* undo = nullptr;
    // The tree receives a copy and newer stays with the test. One replacement can thus serve
    // several leaves, and the return value counts those replaced.
    EXPECT_EQ(CQUERY::ReplaceLinkedLeaves(root.get(), window_, 0, newer.get(), undo), 1);
    auto* copy = static_cast<CQUERY*>(root->firstChild->nextSibling);
    ASSERT_NE(copy, linked);
    EXPECT_EQ(root->childCount, 2);
    EXPECT_EQ(copy->parent, root.get());
    EXPECT_EQ(copy->flags & (PropNegated | PropAnd), PropNegated | PropAnd);
    EXPECT_EQ(copy->fragment->firstChild != nullptr, true) << "the new version's fragment";
    EXPECT_EQ(copy->title, nullptr);
    EXPECT_EQ(linked->title, nullptr) << "the old leaf let its window go";
    // One replacement leaves three records, which have to be undone together.
    EXPECT_EQ(Ops(undo), (std::vector<int>{37, 34, 32}));
    // The window let the old leaf go, then took the copy and checked itself.
    EXPECT_EQ(LinkMessages(), (std::vector<Sent>{{"66/2", L(linked)}, {"66/0", L(copy)}, {"65/1", L(copy)}}));

    // Undone: the copy goes and the old leaf stands where it stood.
    CloseUndoGroup(undo);
    ABSTREE* newRoot = nullptr;
    int whole = 0;
    undo = ApplyLogicUndo(undo, newRoot, whole);
    EXPECT_EQ(undo, nullptr);
    EXPECT_EQ(root->childCount, 2);
    // The very same leaf returns, not a rebuilt one, so the undo list must keep the replaced leaf
    // alive until it is applied or freed.
    EXPECT_EQ(root->firstChild->nextSibling, linked);
    EXPECT_EQ(linked->nextSibling, nullptr);
}

TEST_F(QueryLinks, LeafEqualToTheNewVersionStaysWithoutUndoRecords)
{
    CQUERY* linked = nullptr;
    QueryPtr root = LinkedQuery(linked);
    QueryPtr same = FragmentLeaf("VP\n");
    UndoRecord* undo = nullptr;
    // The leaf is negated and the new version is not, yet they count as equal: negation belongs to
    // the place in the query and not to the fragment. Title and link stay untouched.
    EXPECT_EQ(CQUERY::ReplaceLinkedLeaves(root.get(), window_, 0, same.get(), undo), 0);
    EXPECT_EQ(undo, nullptr);
    EXPECT_EQ(root->firstChild->nextSibling, linked);
    EXPECT_STREQ(linked->title, "Fragment 1");
    EXPECT_TRUE(LinkMessages().empty());
}

// Whatever compare mode the last lookup left, a version searched under other
// options is another question and replaces the leaf.
TEST_F(QueryLinks, ReplacementComparesStrictlyWhateverModeWasLeft)
{
    CQUERY* linked = FragmentLeaf("NP\n NPHD,N {cats}\n").release();
    linked->AttachWindow(window_, "Fragment 1");
    QueryPtr root = Group(false, {FragmentLeaf("VP\n").release(), linked});
    // The linked leaf was made under the earlier option word, so the same fragment text now gets
    // different options, 65 with the 1 and 64 bits.
    SetNewQueryOptionWord(1 | 64);
    QueryPtr caseSensitive = FragmentLeaf("NP\n NPHD,N {cats}\n");
    ASSERT_NE(caseSensitive->options, linked->options);
    // Mode 0 imitates what an earlier lookup may leave in the global. The replacement must set
    // strict comparison for itself and then restore the 0.
    LeafCompareStrict = 0;
    UndoRecord* undo = nullptr;
    EXPECT_EQ(CQUERY::ReplaceLinkedLeaves(root.get(), window_, 0, caseSensitive.get(), undo), 1);
    EXPECT_EQ(LeafCompareStrict, 0) << "the mode is put back";
    FreeUndoList(undo);
}

TEST_F(QueryLinks, FreedUndoListReleasesTheReplacedLeaf)
{
    // The count is taken before anything is built. The replaced leaf is no longer in the tree when
    // the block ends, so only FreeUndoList can release it; otherwise the final count would be
    // higher.
    const std::int64_t before = PoolBlocksInUse;
    {
        CQUERY* linked = nullptr;
        QueryPtr root = LinkedQuery(linked);
        QueryPtr newer = FragmentLeaf("VP\n V\n");
        UndoRecord* undo = nullptr;
        ASSERT_EQ(CQUERY::ReplaceLinkedLeaves(root.get(), window_, 0, newer.get(), undo), 1);
        FreeUndoList(undo);
    }
    EXPECT_EQ(PoolBlocksInUse, before);
}

TEST_F(QueryLinks, ReplaceWithCopyStoresAStandAloneRegisteredCopy)
{
    QueryPtr group = Group(true, {Leaf(QueryMarkup, "<speaker>", nullptr, 0).release(),
                                  Leaf(QueryMarkup, "<pause>", nullptr, 0).release()});
    auto* source = static_cast<CQUERY*>(group->firstChild->nextSibling);
    // Counted after the source group but before the slot's old query, so the final equality covers
    // the old query, the copy and the copy's record.
    const std::int64_t before = PoolBlocksInUse;
    CQUERY* slot = Leaf(QueryMarkup, "<old>", nullptr, 0).release();
    // The slot is changed by the call: the query it held is freed and the pointer then leads to
    // the copy. Other pointers to the old query would be stale.
    CQUERY::ReplaceWithCopy(source, slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot, source);
    EXPECT_EQ(slot->parent, nullptr) << "no stale link to the source's parent";
    EXPECT_EQ(slot->nextSibling, nullptr);
    EXPECT_STREQ(slot->label, "<pause>");
    EXPECT_NE(slot->record, nullptr);
    CQUERY::Delete(slot);
    EXPECT_EQ(PoolBlocksInUse, before) << "the query the slot held was freed, and the copy with its record";
}

TEST_F(QueryLinks, LocateNodeChoosesMarkedThenRecordThenBracketThenRoot)
{
    QueryPtr a = FragmentLeaf("NP\n");
    QueryPtr b = FragmentLeaf("VP\n");
    CQUERY* pa = a.get();
    CQUERY* pb = b.get();
    QueryPtr root = Group(true, {a.release(), b.release()});
    QueryResult record{};
    pb->record = &record;
    CQUERY bracket;
    // The option field 1 makes this a closing bracket row, which stands outside the tree and is
    // passed separately.
    bracket.optionField = 1;

    EXPECT_EQ(CQUERY::LocateNode(root.get(), nullptr, nullptr), root.get()) << "no mark, no key: the root";
    // The fallback also marks the root, so the next call finds it as the current node and the mark
    // has to be removed before the record can decide.
    EXPECT_TRUE(root->flags & PropCurrent);

    EXPECT_EQ(CQUERY::LocateNode(root.get(), pb, nullptr), root.get()) << "the marked root wins";
    root->flags &= ~PropCurrent;
    EXPECT_EQ(CQUERY::LocateNode(root.get(), pb, nullptr), pb) << "else the node of the record";
    EXPECT_FALSE(root->flags & PropCurrent);
    pb->flags &= ~PropCurrent;

    bracket.flags |= PropCurrent;
    // The leaf passed as key was given no record here, so the search goes on to the marked
    // bracket.
    EXPECT_EQ(CQUERY::LocateNode(root.get(), pa, &bracket), &bracket) << "else the marked bracket row";
    bracket.flags &= ~PropCurrent;
    pa->flags |= PropCurrent;
    bracket.flags |= PropCurrent;
    // Leaf and bracket are both marked. The node in the tree wins and the bracket loses its mark.
    EXPECT_EQ(CQUERY::LocateNode(root.get(), nullptr, &bracket), pa);
    EXPECT_FALSE(bracket.flags & PropCurrent) << "one node alone stays current";
    // The record lives on the stack and is gone before the tree is freed, so the leaf must drop it
    // first.
    pb->record = nullptr;
}

TEST_F(QueryLinks, CanDeleteBranchLeavesNoEmptyGroup)
{
    QueryPtr single = Group(true, {FragmentLeaf("NP\n").release()});
    QueryPtr twoLeaves = Group(true, {FragmentLeaf("NP\n").release(), FragmentLeaf("VP\n").release()});
    CQUERY* pair = Group(true, {FragmentLeaf("NP\n").release(), FragmentLeaf("VP\n").release()}).release();
    QueryPtr rootOfPair(static_cast<CQUERY*>(CQUERY().Create()));
    // The pair now belongs to this root, and the raw pointer is kept only to name the nodes in the
    // cases.
    ABSTREE::AppendChild(rootOfPair.get(), pair);

    struct Case {
        const char* what;
        const CQUERY* node;
        int expected;
    } cases[] = {
        {"the only leaf of an and-group", static_cast<CQUERY*>(single->firstChild), 0},
        {"a root whose only child is a two-leaf group", rootOfPair.get(), 1},
        {"a root with two leaves", twoLeaves.get(), 0},
        {"one of two leaves", static_cast<CQUERY*>(pair->firstChild), 1},
        {"a group below the root", pair, 1},
        {"none", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CQUERY::CanDeleteBranch(c.node), c.expected);
    }
    // A closing row is judged as the node it closes.
    CQUERY closing;
    closing.optionField = 1;
    // The closing row borrows nextSibling to point at the node it closes, so it gets the answers
    // of the table: 0 for a group's only leaf, 1 for the root over the pair.
    closing.nextSibling = single->firstChild;
    EXPECT_EQ(CQUERY::CanDeleteBranch(&closing), 0);
    closing.nextSibling = rootOfPair.get();
    EXPECT_EQ(CQUERY::CanDeleteBranch(&closing), 1);
    // The borrowed link is cut before the row is destroyed, since the node belongs to its own
    // tree.
    closing.nextSibling = nullptr;
}

TEST_F(QueryLinks, AddBracketWrapsTheRootAndRemovingItPutsTheChildrenBack)
{
    QueryPtr leafA = FragmentLeaf("NP\n");
    QueryPtr leafB = FragmentLeaf("VP\n");
    CQUERY* a = leafA.get();
    // The root is a plain pointer because AddBracket may replace it through its second argument;
    // the test deletes whichever root is left at the end.
    CQUERY* root = Group(false, {leafA.release(), leafB.release()}).release();
    const std::int64_t before = PoolBlocksInUse;

    CQUERY* group = CQUERY::AddBracket(root, root);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(root, group) << "the bracket around the root is the new root";
    EXPECT_STREQ(group->label, "(");
    EXPECT_EQ(group->labelLength, 1);
    EXPECT_EQ(group->labelExtent, 0u);

    CQUERY* inner = CQUERY::AddBracket(a, root);
    EXPECT_EQ(root, group) << "a bracket further down leaves the root";
    EXPECT_EQ(inner->firstChild, a);

    // Null means that the root has not changed. Only removing the root returns a new one, which
    // the caller must take over.
    EXPECT_EQ(CQUERY::RemoveNodeKeepChildren(inner), nullptr);
    CQUERY* newRoot = CQUERY::RemoveNodeKeepChildren(group);
    EXPECT_NE(newRoot, nullptr) << "a root with one child hands it over";
    EXPECT_EQ(newRoot->parent, nullptr);
    // The leaf stands directly under the old root again, so the inner bracket is gone too. Both
    // brackets came after the block count, which must therefore return to its value.
    EXPECT_EQ(newRoot->firstChild, a);
    EXPECT_EQ(PoolBlocksInUse, before);
    CQUERY::Delete(newRoot);
}

TEST_F(QueryLinks, UnlinkAndDeleteFreesTheBranchAndLetsEveryLinkedWindowGo)
{
    CQUERY* linked = nullptr;
    QueryPtr group = LinkedQuery(linked);
    QueryPtr root = Group(true, {group.release(), FragmentLeaf("AJP\n").release()});
    CQUERY* branch = static_cast<CQUERY*>(root->firstChild);
    const std::int64_t before = PoolBlocksInUse;
    CQUERY::UnlinkAndDelete(branch);
    EXPECT_EQ(root->childCount, 1);
    EXPECT_LT(PoolBlocksInUse, before);
    // The branch had two leaves but only one was linked, hence one message. The freed leaf's
    // address is merely compared here, not followed.
    EXPECT_EQ(LinkMessages(), (std::vector<Sent>{{"66/2", L(linked)}}));
}

} // namespace
