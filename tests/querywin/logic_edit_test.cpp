// Editing a query window's logic: each command on an element gives the query
// text, the undo records and the evaluable copy it should, and Undo gives the
// exact query back.
#include "logic_program.h"

#include "core/pool.h"
#include "core/undo_record.h"
#include "platform/modal_loop.h"
#include "query/query_registry.h"
#include "querywin/logic_edit.h"
#include "querywin/logic_panel.h"
#include "shell/internal_clipboard.h"
#include "shell/message_boxes.h"
#include "shell/window_kinds.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The op codes of the newest undo group, newest first.
std::vector<int> NewestGroup(const UndoRecord* head)
{
    // An empty list gives an empty vector, which is what the cases with no expected records
    // compare against.
    std::vector<int> ops;
    for (const UndoRecord* r = head; r; r = r->link) {
        ops.push_back(r->code());
        // The flag says the next older record belongs to the same group, so the walk stops at the
        // first record without it. It is read from the raw op, while the tables compare the value
        // of code().
        if (!(r->op & UndoMoreInGroup))
            break;
    }
    return ops;
}

// Counts records, not groups: a command that leaves a group of two raises the depth by two.
int UndoDepth(const UndoRecord* head)
{
    int n = 0;
    for (; head; head = head->link)
        ++n;
    return n;
}

// A node by child indices from the root ("" the root, "1/0" the first child
// of the second child).
CQUERY* NodeAt(CQUERY* root, const std::string& path)
{
    // Each path character other than a slash is one decimal digit, so an index is at most 9. For
    // "1/0" the walk goes down to the first child, one sibling on, then down to that node's first
    // child. A path that leaves the tree gives null.
    ABSTREE* node = root;
    for (std::size_t i = 0; node && i < path.size(); ++i) {
        if (path[i] == '/')
            continue;
        node = node->firstChild;
        for (int k = path[i] - '0'; node && k > 0; --k)
            node = node->nextSibling;
    }
    return static_cast<CQUERY*>(node);
}

// The helpers work on the window opened last, so OpenQuery has to come before Select and Command,
// which use state_ and window_ unchecked.
class LogicEdit : public LogicWindowProgram {
protected:
    HWND OpenQuery(CQUERY* query)
    {
        window_ = Open(query);
        state_ = State(window_);
        return window_;
    }
    void Select(const std::string& path)
    {
        CQUERY* node = NodeAt(state_->query, path);
        ASSERT_NE(node, nullptr) << path;
        // The old mark is cleared over the whole tree first, so exactly one node carries
        // PropCurrent. The flag and currentElement are set together because the window's state
        // holds the selection in both.
        for (ABSTREE* n = state_->query; n; n = ABSTREE::NextPreorder(n))
            static_cast<CQUERY*>(n)->flags &= ~PropCurrent;
        node->flags |= PropCurrent;
        state_->currentElement = node;
    }
    void Command(int id)
    {
        // The command is handled before SendMessage returns; the pump then lets queued messages
        // through, so the checks see the settled state.
        SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(id), 0);
        headless().pump();
    }
    HWND window_ = nullptr;
    QueryWindowState* state_ = nullptr;
};

struct EditCase {
    const char* name;
    // A function instead of a finished tree, so a query is built when its case runs and goes
    // straight to the window opened for it.
    std::function<CQUERY*()> make;
    const char* element;
    int command;
    const char* after;    // the query text after the command
    // Empty means the command must leave no record, and the loop then skips the Undo checks.
    std::vector<int> ops; // the newest undo group, newest first
    // Judged by the address of the copy, not by its text.
    bool rebuilt;         // the evaluable copy was made again
};

TEST_F(LogicEdit, EveryCommandGivesItsTextUndoRecordsAndRowsAndUndoRestoresTheQuery)
{
    // The record codes follow the kind of change: 40 for a connective, 39 for a negation, 36 for a
    // bracket, 35 for one node removed, 32 for a branch removed and 31 for the whole query saved.
    const std::vector<EditCase> cases = {
        {"and on an and element records nothing",
         [] {
             return And({L("a"), L("b")});
         },
         "1",
         571,
         "(a and b)",
         {},
         false},
        {"and on an or element",
         [] {
             return Or({L("a"), L("b")});
         },
         "1",
         571,
         "(a and b)",
         {40},
         true},
        {"toggle",
         [] {
             return And({L("a"), L("b")});
         },
         "1",
         573,
         "(a or b)",
         {40},
         true},
        {"negate",
         [] {
             return And({L("a"), L("b")});
         },
         "0",
         574,
         "(not a and b)",
         {39},
         true},
        {"bracketing the root makes the group root",
         [] {
             return Or({L("a"), L("b")});
         },
         "",
         575,
         "((a or b))",
         {36},
         false},
        {"a bracket that keeps the evaluable copy rebuilds no rows",
         [] {
             // Brackets round the single leaf b change the query text but not its meaning, so the
             // evaluable copy stays.
             return Or({L("a"), L("b"), L("c")});
         },
         "1",
         576,
         "(a or (b) or c)",
         {36},
         false},
        {"removing the root with one child that has children",
         [] {
             return And({Or({L("a"), L("b")})});
         },
         "",
         578,
         "(a or b)",
         {35},
         false},
        {"removing an only child is refused",
         [] {
             // The path "0/0" is a, the sole child of the inner group; taking it out would leave
             // that group empty.
             return Or({And({L("a")}), L("b")});
         },
         "0/0",
         578,
         "((a) or b)",
         {},
         false},
        {"removing a group keeps its children (and binds first: the same evaluable copy)",
         [] {
             return Or({And({L("a"), L("b")}), L("c")});
         },
         "0",
         578,
         "(a and b or c)",
         {35},
         false},
        {"removing a leaf",
         [] {
             return Or({L("a"), L("b"), L("c")});
         },
         "1",
         578,
         "(a or c)",
         {35},
         true},
        {"removing a branch",
         [] {
             // The same query as in the group case above, but 579 takes the children along: "(c)"
             // is left where 578 gives "(a and b or c)".
             return Or({And({L("a"), L("b")}), L("c")});
         },
         "0",
         579,
         "(c)",
         {32},
         true},
        {"removing an only branch is refused",
         [] {
             return Or({And({L("a")}), L("b")});
         },
         "0/0",
         579,
         "((a) or b)",
         {},
         false},
        {"simplify",
         [] {
             // Simplifying distributes the and over the or: (a or b) and c becomes one and-group
             // for a and one for b, each with c.
             return And({Or({L("a"), L("b")}), L("c")});
         },
         "",
         580,
         "((c and a) or (c and b))",
         {31},
         false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenQuery(c.make());
        ASSERT_NE(state_, nullptr);
        Select(c.element);
        const std::string before = Text(state_->query);
        const std::string evaluableBefore = Text(state_->evaluableQuery);
        // Kept for its address alone; after a rebuild the old copy must not be read through it.
        const CQUERY* evaluable = state_->evaluableQuery;
        const int depth = UndoDepth(state_->logicUndo);
        Command(c.command);
        EXPECT_EQ(Text(state_->query), c.after);
        EXPECT_EQ(NewestGroup(state_->logicUndo), c.ops);
        // The growth must equal the size of the newest group, so a command that left a second
        // group would fail here.
        EXPECT_EQ(UndoDepth(state_->logicUndo) - depth, static_cast<int>(c.ops.size()));
        EXPECT_EQ(state_->evaluableQuery != evaluable, c.rebuilt);
        if (!c.ops.empty()) {
            // One Undo has to take back the whole group. The window is new for this case, so its
            // undo list must then be empty.
            Command(600);
            EXPECT_EQ(Text(state_->query), before) << "after Undo";
            EXPECT_EQ(Text(state_->evaluableQuery), evaluableBefore) << "after Undo";
            EXPECT_EQ(state_->logicUndo, nullptr);
        }
        // From here state_ is stale until the next case opens its own window.
        SendMessage(window_, WM_CLOSE, 0, 0);
        headless().pump();
    }
}

TEST_F(LogicEdit, UndoAfterSimplifyRestoresTheExactQueryAndManyEditsUndoOneByOne)
{
    OpenQuery(And({Or({L("a"), L("b")}), L("c")}));
    const std::string start = Text(state_->query);
    std::vector<std::string> texts;
    // The text is stored before the command runs, so texts holds what each Undo must bring back,
    // oldest first.
    auto step = [&](const std::string& path, int command) {
        texts.push_back(Text(state_->query));
        Select(path);
        Command(command);
    };
    step("1", 574);   // not c
    step("0/1", 573); // a and b
    step("0", 575);   // bracket the group
    step("", 580);    // simplify
    ASSERT_EQ(texts.size(), 4u);
    // Makes sure simplify changed the text; otherwise the first Undo check below could pass
    // without anything being restored.
    EXPECT_NE(Text(state_->query), texts.back());
    SaveScreenshot(FrameWindow, "logic-edited");
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        Command(600);
        EXPECT_EQ(Text(state_->query), *it);
    }
    EXPECT_EQ(Text(state_->query), start);
    EXPECT_EQ(state_->logicUndo, nullptr);
    SaveScreenshot(FrameWindow, "logic-undo");
    // Nothing left to undo: the command does nothing.
    Command(600);
    EXPECT_EQ(Text(state_->query), start);
}

TEST_F(LogicEdit, WithConnectViewsOffTheRightPanelWaitsAndTurningItOnRebuilds)
{
    OpenQuery(And({L("a"), L("b")}));
    const CQUERY* evaluable = state_->evaluableQuery;
    Command(581);
    EXPECT_EQ(state_->connectViews, 0);
    Select("1");
    Command(573);
    EXPECT_EQ(Text(state_->query), "(a or b)");
    EXPECT_EQ(state_->evaluableQuery, evaluable);
    // The evaluable text is an or of and-groups: a and b is one alternative here, while a or b
    // gives two after the rebuild below.
    EXPECT_EQ(Text(state_->evaluableQuery), "((a and b))");
    // Switching the views together again rebuilds the copy at once, with no further edit.
    Command(581);
    EXPECT_EQ(state_->connectViews, 1);
    EXPECT_NE(state_->evaluableQuery, evaluable);
    EXPECT_EQ(Text(state_->evaluableQuery), "((a) or (b))");
}

TEST_F(LogicEdit, ColoursStepAroundTwelveSlotsAndReachEveryWindow)
{
    OpenQuery(And({L("a"), L("b")}));
    Select("1");
    QueryResult* record = NodeAt(state_->query, "1")->record;
    ASSERT_NE(record, nullptr);
    // Both direct choices in this test give the command number less 450: 461 gives slot 11, 452
    // gives slot 2. 471 steps on from 11 and wraps to 0, and 470 steps back from 0 to 11.
    Command(461);
    EXPECT_EQ(record->colourSlot, 11);
    Command(471);
    EXPECT_EQ(record->colourSlot, 0);
    Command(470);
    EXPECT_EQ(record->colourSlot, 11);
    // On a group the first leaf under it takes the colour.
    Select("");
    Command(452);
    EXPECT_EQ(NodeAt(state_->query, "0")->record->colourSlot, 2);
}

TEST_F(LogicEdit, CopyCutAndPasteGoThroughTheInternalClipboard)
{
    OpenQuery(Or({L("a"), L("b"), L("c")}));
    Select("0");
    Command(621);
    ASSERT_NE(ClipboardQuery, nullptr);
    EXPECT_EQ(Text(ClipboardQuery), "a");
    Select("2");
    // The pasted leaf goes in after the selected one and joins with and, although the copied a
    // stood in an or group.
    Command(619);
    EXPECT_EQ(Text(state_->query), "(a or b or c and a)");
    Command(600);
    EXPECT_EQ(Text(state_->query), "(a or b or c)");
    Select("1");
    Command(620);
    EXPECT_EQ(Text(state_->query), "(a or c)");
    EXPECT_EQ(Text(ClipboardQuery), "b");
    // An only child cannot be cut.
    OpenQuery(Or({And({L("x")}), L("y")}));
    Select("0/0");
    Command(620);
    EXPECT_EQ(Text(state_->query), "((x) or y)");
    EXPECT_EQ(Text(ClipboardQuery), "b");
}

TEST_F(LogicEdit, PanelEditMessagesInsertAndRemoveWithUndo)
{
    OpenQuery(And({L("a"), L("b")}));
    Select("0");
    CQUERY* node = L("n");
    // The leaf arrives joined by or. Placed first, it passes that or to a, while b keeps its and:
    // "(n or a and b)".
    node->flags &= ~PropAnd;
    // A new first child of a group hands its connective to the one it displaced.
    Select("");
    // The edit message changes the tree, and the changed message follows it, in that order for
    // both the insertion and the removal.
    EXPECT_EQ(SendMessage(window_, PanelEditMessage, 2, reinterpret_cast<LPARAM>(node)), 0);
    SendMessage(window_, PanelQueryChangedMessage, 0, 0);
    EXPECT_EQ(Text(state_->query), "(n or a and b)");
    Select("2");
    SendMessage(window_, PanelEditMessage, 4, reinterpret_cast<LPARAM>(NodeAt(state_->query, "2")));
    SendMessage(window_, PanelQueryChangedMessage, 0, 0);
    EXPECT_EQ(Text(state_->query), "(n or a)");
    Command(600);
    EXPECT_EQ(Text(state_->query), "(n or a and b)");
    Command(600);
    EXPECT_EQ(Text(state_->query), "(a and b)");
}

TEST_F(LogicEdit, ALeafHandedToTheFragmentEditorIsConnectedToItAndTheQueryKept)
{
    CQUERY* nodal = FragmentLeaf("NP\n");
    ASSERT_NE(nodal, nullptr);
    nodal->optionField = FragmentOneNode;
    OpenQuery(Or({nodal, L("b")}));
    const std::string before = Text(state_->query);
    Select("0");
    CQUERY* leaf = NodeAt(state_->query, "0");
    // The box opens with the leaf's text; the user presses Edit.
    constexpr int kEditButton = 178;
    HWND box = nullptr;
    // The callback just notes the dialog; the button is pressed later, once the dialog's modal
    // loop is running.
    headless().expect_modal({TreeNodeInputTemplate, {}}, [&](HWND dialog) { box = dialog; });
    headless().set_idle_handler([&] {
        if (box && IsWindow(box) && platform::InModalLoop(box)) {
            HWND pressed = box;
            // Cleared before the press, so an idle call made while the message is handled cannot
            // press the button again.
            box = nullptr;
            SendMessage(pressed, WM_COMMAND, kEditButton, 0);
        }
    });
    Command(577);
    // The handler refers to box in this test's frame, so it is taken out before the test ends.
    headless().set_idle_handler(nullptr);
    HWND editor = reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, window_);
    EXPECT_EQ(Text(state_->query), before);
    // The same node must stay in place, since the link to the editor is stored in the leaf itself.
    EXPECT_EQ(NodeAt(state_->query, "0"), leaf);
    EXPECT_EQ(leaf->spare, 4);
    EXPECT_EQ(leaf->linkWindow, editor);
    EXPECT_NE(leaf->optionField, FragmentOneNode);
    EXPECT_EQ(state_->logicUndo, nullptr);
}

TEST_F(LogicEdit, NodesTheEditsTookOutGoBackToThePoolWithTheWindow)
{
    // A first window makes the records the leaves share (they outlive it).
    OpenQuery(Or({And({L("a"), L("b")}), L("c"), L("d")}));
    SendMessage(window_, WM_CLOSE, 0, 0);
    headless().pump();
    // Taken after the first window has closed, so the shared records are already in the count and
    // a difference at the end comes from the second window.
    const auto before = PoolBlocksInUse;
    OpenQuery(Or({And({L("a"), L("b")}), L("c"), L("d")}));
    // Leaf d goes first, which leaves the group at index 0 for the next step.
    Select("2");
    Command(578); // removed node (35)
    Select("0");
    Command(579); // removed branch (32)
    Select("");
    Command(575); // bracket (36)
    Command(580); // the whole query saved (31)
    // The window closes with undo records still held, so closing must free the nodes they keep as
    // well as the query.
    ASSERT_NE(state_->logicUndo, nullptr);
    SendMessage(window_, WM_CLOSE, 0, 0);
    headless().pump();
    EXPECT_EQ(PoolBlocksInUse, before);
}

} // namespace
