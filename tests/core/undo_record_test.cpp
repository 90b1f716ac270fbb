// Tests of undo records: group bits, group-wise application of the three
// editors' lists, reversal, trimming of old logic records and the payloads
// freed with a list, with the editors' side replaced by recording hooks.
#include "core/undo_record.h"

#include "core/abstree.h"
#include "core/pool.h"
#include "core/proposition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Installs recording hooks for one test and puts the old ones back.
struct HookGuard {
    UndoServices saved = UndoHooks;
    HookGuard() { UndoHooks = UndoServices{}; }
    ~HookGuard() { UndoHooks = saved; }
};

std::vector<std::uint8_t> op_bytes(const UndoRecord* r)
{
    std::vector<std::uint8_t> bytes;
    for (; r; r = r->link)
        bytes.push_back(r->op);
    return bytes;
}

ABSTREE* labelled(const char* label)
{
    ABSTREE* node = new ABSTREE;
    node->label = DupString(label);
    return node;
}

std::vector<std::string> calls;

} // namespace

TEST(UndoRecord, ThreeRecordsClosedMakeOneGroupThatOneUndoTakes)
{
    HookGuard hooks;
    UndoHooks.refreshLinkedWindow = [](ABSTREE* node) {
        calls.push_back(std::string(node->label) + " shown");
    };
    calls.clear();
    ABSTREE* root = labelled("r");
    ABSTREE* a = labelled("a");
    auto* b = new PROPOSITION;
    b->label = DupString("b");
    ABSTREE::AppendChild(root, a);
    ABSTREE::AppendChild(root, b);

    UndoRecord* list = nullptr;
    UndoRecord* before = PushUndoRecord(list, 33, UndoOperand(root), 0); // an earlier action
    CloseUndoGroup(list);
    EXPECT_EQ(before->op, 33 | UndoGroupEnd); // a group of one: only the end bit

    // One action: a is removed, b's connective is flipped, the window is told,
    // the tree is saved.
    ABSTREE::Unlink(a);
    PushUndoRecord(list, 32, UndoOperand(a), 0);
    b->flags ^= PropAnd;
    PushUndoRecord(list, 40, UndoOperand(b), 0);
    PushUndoRecord(list, 34, UndoOperand(b), 0);
    ABSTREE* saved = labelled("saved");
    PushUndoRecord(list, 31, UndoOperand(saved), 0);
    CloseUndoGroup(list);
    EXPECT_EQ(op_bytes(list),
              (std::vector<std::uint8_t>{31 | UndoMoreInGroup, 34 | UndoMoreInGroup, 40 | UndoMoreInGroup,
                                         32 | UndoGroupEnd, 33 | UndoGroupEnd}));
    CloseUndoGroup(list); // an already closed head changes nothing
    EXPECT_EQ(list->op, 31 | UndoMoreInGroup);

    ABSTREE* newRoot = nullptr;
    int whole = 0;
    list = ApplyLogicUndo(list, newRoot, whole);
    EXPECT_EQ(list, before); // exactly the three records were undone
    EXPECT_EQ(newRoot, saved);
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(root->childCount, 2);
    EXPECT_EQ(root->firstChild, a);
    EXPECT_EQ(b->flags, 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"b shown"}));

    FreeUndoList(list); // op 33 owns nothing: the tree stays
    ABSTREE::DeleteTree(root);
    ABSTREE::DeleteTree(saved);
}

// Ops 39 and 40 put back a node's negation and connective bits; the core does
// it alone, with no editor hooks installed, and leaves the other bits as they are.
TEST(UndoRecord, NegationAndConnectiveAreUndoneWithoutHooks)
{
    HookGuard hooks; // every hook none
    struct Case {
        int op;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {
        {39, 0, PropNegated},
        {39, PropNegated | PropAnd, PropAnd},
        {40, PropNegated, PropNegated | PropAnd},
        {40, PropAnd | PropMarked, PropMarked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " on " + std::to_string(c.before));
        auto* node = new PROPOSITION;
        node->flags = c.before;
        UndoRecord* list = nullptr;
        PushUndoRecord(list, c.op, UndoOperand(node), 0);
        CloseUndoGroup(list);
        ABSTREE* root = nullptr;
        int whole = 0;
        list = ApplyLogicUndo(list, root, whole);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(node->flags, c.after);
        ABSTREE::DeleteNode(node);
    }
}

TEST(UndoRecord, ReverseUndoRecordsReversesTheFirstN)
{
    struct Case {
        int n;
        std::vector<int> order;
    } cases[] = {
        {3, {3, 2, 1, 4}}, {1, {1, 2, 3, 4}}, {0, {1, 2, 3, 4}}, {4, {4, 3, 2, 1}}, {9, {4, 3, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        UndoRecord* list = nullptr;
        for (int i = 4; i >= 1; --i) // r1 ends up the head
            PushUndoRecord(list, 19, i, 0);
        list = ReverseUndoRecords(list, c.n);
        std::vector<int> order;
        for (UndoRecord* r = list; r; r = r->link)
            order.push_back(static_cast<int>(r->operand1));
        EXPECT_EQ(order, c.order);
        FreeUndoList(list);
    }
}

TEST(UndoRecord, FreeUndoListReleasesOnlyThePayloadsTheOpsOwn)
{
    HookGuard hooks;
    static std::set<int> released;
    released.clear();
    // Every payload is a small pool block holding its op code; a hook that
    // releases one records the code.
    auto record = [](void* payload) {
        released.insert(*static_cast<int*>(payload));
        FreeBlock(payload);
    };
    UndoHooks.deleteEditableNode = record;
    UndoHooks.freeWord = [](void* word) { released.insert(*static_cast<int*>(word)); };
    UndoHooks.freeDerivedColumn = record;
    UndoHooks.unregisterLeaves = [](ABSTREE* query) { released.insert(atoi(query->label)); };

    auto payload = [](int op) {
        int* p = static_cast<int*>(PoolAlloc(sizeof(int)));
        *p = op;
        return p;
    };
    std::vector<void**> slots;
    UndoRecord* list = nullptr;
    std::vector<int> ops;
    for (int op = 0; op <= 22; ++op)
        ops.push_back(op);
    for (int op = 31; op <= 40; ++op)
        ops.push_back(op);
    for (int op = 45; op <= 50; ++op)
        ops.push_back(op);
    for (int op : ops) {
        std::intptr_t first = 0, second = 0;
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 8:
            case 9:
            case 10:
            case 13:
            case 14:
            case 17: first = UndoOperand(payload(op)); break;
            case 6:
            case 7:
            case 18: second = UndoOperand(payload(op)); break;
            case 11: {
                auto** slot = static_cast<void**>(PoolAlloc(sizeof(void*)));
                *slot = payload(op);
                slots.push_back(slot);
                second = UndoOperand(slot);
                break;
            }
            case 12:
            case 20:
                second = UndoOperand(PoolAlloc(32)); // a plain block: the sanitizer build sees a leak
                break;
            case 31:
            case 32:
            case 33:
            case 34:
            case 35:
            case 36:
            case 37:
            case 38:
            case 39:
            case 40:
            case 45: first = UndoOperand(labelled(std::to_string(op).c_str())); break;
            case 46: first = UndoOperand(payload(op)); break;
            default:
                first = op; // numbers, as positions and columns are
                break;
        }
        PushUndoRecord(list, op, first, second);
    }
    // The group node of op 35 keeps its child: the child lives on in the query.
    ABSTREE* group = nullptr;
    for (UndoRecord* r = list; r; r = r->link)
        if (r->code() == 35)
            group = r->pointer1<ABSTREE>();
    ABSTREE* child = labelled("child");
    ABSTREE::AppendChild(group, child);

    // Keep the nodes the non-owning logic ops name, to free them afterwards.
    std::vector<ABSTREE*> unowned;
    std::vector<int*> unownedPayloads;
    for (UndoRecord* r = list; r; r = r->link) {
        int op = r->code();
        if (op >= 33 && op <= 40 && op != 35)
            unowned.push_back(r->pointer1<ABSTREE>());
        if (op == 1 || op == 2 || op == 9 || op == 13 || op == 17)
            unownedPayloads.push_back(r->pointer1<int>());
    }
    EXPECT_EQ(FreeUndoList(list), nullptr);
    EXPECT_EQ(released, (std::set<int>{0, 6, 7, 8, 10, 11, 14, 18, 31, 32, 35, 45, 46}));
    EXPECT_EQ(child->parent, group); // untouched, not deleted

    ABSTREE::DeleteTree(child);
    for (ABSTREE* node : unowned)
        ABSTREE::DeleteTree(node);
    for (int* p : unownedPayloads)
        FreeBlock(p);
    for (void** slot : slots)
        FreeBlock(slot);
}

TEST(UndoRecord, TreeUndoTakesOneGroupAndSkipsOtherEditorsRecords)
{
    HookGuard hooks;
    calls.clear();
    UndoHooks.applyTreeOp = [](const UndoRecord& r, TreeUndoOutput& out) {
        calls.push_back(std::to_string(r.code()));
        if (r.code() == 4)
            out.relayout = 1;
    };
    int x = 0, y = 0;
    UndoRecord* list = nullptr;
    PushUndoRecord(list, 2, 0, 0);
    CloseUndoGroup(list);
    UndoRecord* older = list;
    PushUndoRecord(list, 4, 0, 0);
    PushUndoRecord(list, 39, 0, 0); // a logic op in a tree list: freed, not applied
    PushUndoRecord(list, 19, 0, 0);
    PushUndoRecord(list, 3, UndoOperand(&x), UndoOperand(&y));
    CloseUndoGroup(list);

    TreeUndoOutput out;
    out.relayout = 5;
    list = ApplyTreeUndo(list, out);
    EXPECT_EQ(list, older);
    EXPECT_EQ(out.first, &x);
    EXPECT_EQ(out.last, &y);
    EXPECT_EQ(out.relayout, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"4"}));

    out = TreeUndoOutput{};
    out.relayout = 5;
    EXPECT_EQ(ApplyTreeUndo(list, out), nullptr);
    EXPECT_EQ(out.relayout, 0); // cleared first
    EXPECT_EQ(calls, (std::vector<std::string>{"4", "2"}));
}

TEST(UndoRecord, TableUndoHandsColumnsToTheMapWindow)
{
    HookGuard hooks;
    calls.clear();
    UndoHooks.applyTableOp = [](const UndoRecord& r, void* window) {
        calls.push_back(std::to_string(r.code()) + " " + static_cast<const char*>(window) + " " +
                        std::to_string(UndoColumnPosition(r.operand2)) + "/" +
                        std::to_string(UndoColumnKind(r.operand2)));
    };
    UndoRecord* list = nullptr;
    PushUndoRecord(list, 48, 1, UndoColumnOperand(7, 3));
    PushUndoRecord(list, 47, 2, UndoColumnOperand(65535, 65535));
    CloseUndoGroup(list);
    char window[] = "map";
    int changed = 0;
    EXPECT_EQ(ApplyTableUndo(list, window, changed), nullptr);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"47 map 65535/65535", "48 map 7/3"}));
}

TEST(UndoRecord, LogicUndoOfGroupingAndUngrouping)
{
    HookGuard hooks;
    static ABSTREE* lifted;
    UndoHooks.removeNodeKeepChildren = [](ABSTREE* node) {
        lifted = node;
        return ABSTREE::RemoveKeepChildren(node);
    };
    // Op 35 on a parentless group (the removed root comes back).
    ABSTREE* oldRoot = labelled("root");
    ABSTREE* child = labelled("child");
    ABSTREE::AppendChild(oldRoot, child);
    ABSTREE* newRoot = ABSTREE::RemoveKeepChildren(oldRoot);
    ASSERT_EQ(newRoot, child);
    UndoRecord* list = nullptr;
    PushUndoRecord(list, 35, UndoOperand(oldRoot), 0);
    CloseUndoGroup(list);
    ABSTREE* root = nullptr;
    int whole = 1;
    list = ApplyLogicUndo(list, root, whole);
    EXPECT_EQ(root, oldRoot);
    EXPECT_EQ(whole, 0);
    EXPECT_EQ(child->parent, oldRoot);

    // Op 36: an inserted group is removed keeping its children.
    ABSTREE* group = labelled("group");
    ABSTREE* leaf = ABSTREE::CloneTree(child);
    ABSTREE::AppendChild(group, leaf);
    ABSTREE::RemoveKeepChildren(child); // child is a leaf: unlinked
    ABSTREE::DeleteTree(child);
    ABSTREE::AppendChild(oldRoot, group);
    PushUndoRecord(list, 36, UndoOperand(group), 0);
    CloseUndoGroup(list);
    list = ApplyLogicUndo(list, root, whole);
    EXPECT_EQ(lifted, group);
    EXPECT_EQ(root, nullptr); // a node with a parent gives no new root
    EXPECT_EQ(whole, 0);
    EXPECT_EQ(oldRoot->firstChild, leaf);
    EXPECT_EQ(list, nullptr);
    ABSTREE::DeleteNode(group);
    ABSTREE::DeleteTree(oldRoot);
}

TEST(UndoRecord, TrimKeepsTheThreeNewestGroupsAndStopsAtAReleasedOne)
{
    HookGuard hooks;
    static std::vector<std::string> treated;
    static std::string stopAt;
    UndoHooks.releaseResultSet = [](ABSTREE* node) {
        treated.push_back(node->label);
        return node->label == stopAt ? -1 : 1;
    };
    auto build = [](int groups, std::vector<ABSTREE*>& nodes) {
        UndoRecord* list = nullptr;
        for (int g = groups; g >= 1; --g) { // group 1 is the newest
            for (int k = 2; k >= 1; --k) {  // two records per group, k 1 the newer
                ABSTREE* node = labelled(("g" + std::to_string(g) + "r" + std::to_string(k)).c_str());
                nodes.push_back(node);
                PushUndoRecord(list, k == 1 ? 34 : 31, UndoOperand(node), 0);
            }
            PushUndoRecord(list, 37, 0, 0); // not looked at
            CloseUndoGroup(list);
        }
        return list;
    };
    std::vector<ABSTREE*> nodes;
    treated.clear();
    stopAt.clear();
    UndoRecord* three = build(3, nodes);
    TrimLogicUndoCache(three);
    EXPECT_TRUE(treated.empty());

    UndoRecord* five = build(5, nodes);
    TrimLogicUndoCache(five);
    // The 4th group's end record and all of the 5th group's records.
    EXPECT_EQ(treated, (std::vector<std::string>{"g4r2", "g5r1", "g5r2"}));

    treated.clear();
    stopAt = "g4r2";
    TrimLogicUndoCache(five);
    EXPECT_EQ(treated, (std::vector<std::string>{"g4r2"}));

    // The lists' saved trees (op 31) are owned by the list; the op 34 nodes
    // are the queries' own.
    for (UndoRecord* list : {three, five})
        for (UndoRecord* r = list; r; r = r->link)
            if (r->code() == 34)
                ABSTREE::DeleteTree(r->pointer1<ABSTREE>());
    FreeUndoList(three);
    FreeUndoList(five);
}
