// tree_edit_test.cpp: the tree editors' structure edits and their undo, on a
// corpus tree editor and a fragment editor of the running program: seeded
// random edit sequences taken back one Undo at a time give back every earlier
// tree text byte for byte, and the edge cases of the single operations.
#include "tree_window_fixture.h"

#include "core/services.h"
#include "core/undo_record.h"
#include "corpus/tree_reader.h"
#include "shell/internal_clipboard.h"
#include "support/screenshots.h"
#include "treewin/tree_clipboard.h"
#include "treewin/tree_edits.h"
#include "treewin/tree_pane.h"

#include <cstdlib>
#include <functional>
#include <random>

namespace {

// Each test opens an editor window, sets its selection, and runs an edit by direct call or by menu
// command. The edits take their nodes from the window's selection, so it is set before each of
// them. Results are judged by the tree written out as text, by the window's undo list, and in the
// preview tests by the nodes' paint states. The random runs keep a stack of earlier texts that is
// popped as the undo groups are taken back.
const char* const kFragmentText = "CL [*]\n"
                                  " SU,NP\n"
                                  "  N :{dog}\n"
                                  " VP [*+]\n"
                                  "  V :{barks}\n"
                                  " A,AVP\n"
                                  "  ADV\n";

// Appends the node before its children, so the list has at least one entry and a random index
// modulo its size is valid.
void collect(EditableNode* node, std::vector<EditableNode*>& nodes)
{
    nodes.push_back(node);
    for (EditableNode* c = node->FirstChild(); c; c = c->NextSibling())
        collect(c, nodes);
}

bool groups_well_formed(const UndoRecord* head)
{
    // Every record belongs to a closed group: the oldest of each has bit 6,
    // the others bit 7, never both.
    for (const UndoRecord* r = head; r; r = r->link) {
        // As bools, both bits set compare equal and are rejected, just like neither set. Left as
        // masked integers, bits 6 and 7 would be 64 and 128 and the pair would pass as different.
        const bool more = r->op & UndoMoreInGroup, end = r->op & UndoGroupEnd;
        if (more == end)
            return false;
    }
    return true;
}

// Messages the edits showed, through the core's error service.
std::vector<std::string> g_messages;
// A null text is kept as an empty string, which random_edits then reports as an unexpected
// message.
void note_message(const char*, const char* text, bool) { g_messages.push_back(text ? text : ""); }

} // namespace

class TreeEditTest : public TreeWindowProgram {
protected:
    // An unlocked corpus-tree editor on the sentence.
    TreeWindow* corpus_editor(const char* text)
    {
        HWND window = open_spy(tree(text));
        TreeWindow* t = GetTreeWindow(window);
        // A window that did not open gives null, left for the caller's ASSERT_TRUE to report.
        if (t)
            t->locked = 0;
        return t;
    }

    TreeWindow* fragment_editor(const char* text)
    {
        TreeNode* source = nullptr;
        if (text) {
            // The fixture owns the parsed tree, so the source pointer stays valid after this
            // method returns. With null text the editor is opened without a source.
            fragments_.push_back(ReadTreeText(text, TreeModeFragment));
            source = fragments_.back().get();
        }
        HWND window = OpenTreeWindow(NewFragmentMode, nullptr, source, false);
        Pump();
        return GetTreeWindow(window);
    }

    // Closes the window without the question.
    void close(TreeWindow* t)
    {
        // The undo list and the changed flag are cleared before WM_CLOSE. FreeUndoList's result is
        // stored so that the window does not keep a pointer to freed records. Callers do not use t
        // after this.
        t->undo = FreeUndoList(t->undo);
        t->changed = 0;
        SendMessage(t->window, WM_CLOSE, 0, 0);
        Pump();
    }

    static std::string text(TreeWindow* t) { return WriteTreeString(t->root); }

    // Writes the two fields and nothing else, so no paint state changes. Without a last node the
    // range is the first node alone.
    static void select(TreeWindow* t, EditableNode* first, EditableNode* last = nullptr)
    {
        t->selectionFirst = first;
        t->selectionLast = last ? last : first;
    }

    // Runs seeded random edits; each that answers done must add exactly one
    // closed group, each refused one nothing. Then undoes one group at a
    // time, comparing each tree text with the one before that edit.
    void random_edits(TreeWindow* t, unsigned seed, int count)
    {
        // The standard fixes the numbers mt19937 gives for a seed, and plain modulo keeps the
        // choices free of library differences, so a reported seed and step can be replayed.
        std::mt19937 random(seed);
        g_messages.clear();
        // Holds the service that was installed before and puts it back on every way out, including
        // the early return of a failed ASSERT.
        struct Restore {
            ErrorBoxService saved;
            ~Restore() { SetErrorBoxService(saved); }
        } restore{SetErrorBoxService(note_message)};
        std::vector<std::string> before;
        const std::string start = text(t);
        int done = 0;
        for (int step = 0; step < count; ++step) {
            // Gathered anew at each step, because the edit before may have added or removed nodes.
            std::vector<EditableNode*> nodes;
            collect(t->root, nodes);
            auto pick = [&]() { return nodes[random() % nodes.size()]; };
            EditableNode* first = pick();
            EditableNode* last = first;
            // Widens the range by up to two siblings and stops at the last one: a draw of 2 with
            // one sibling to the right selects two nodes.
            for (int n = static_cast<int>(random() % 3); n > 0 && last->NextSibling(); --n)
                last = last->NextSibling();
            select(t, first, last);
            const std::string was = text(t);
            UndoRecord* head = t->undo;
            const int groups = CountUndoGroups(t);
            int answer = 0;
            // Fragments draw from 0 to 10 and corpus trees from 0 to 9, so the default case is
            // reached in fragments alone. Cases 7 and 8 run a different edit for each kind.
            const int op = static_cast<int>(random() % (t->IsFragment() ? 11 : 10));
            switch (op) {
                case 0: answer = DeleteNodes(t); break;
                case 1: answer = InsertParent(t); break;
                case 2: answer = InsertChildren(t, nullptr); break;
                case 3: answer = MoveSelectionUnderNode(t, pick()); break;
                case 4: answer = AttachSelectionToNode(t, pick(), nullptr); break;
                case 5:
                    // Copies the current selection, then selects a random target to paste over.
                    // The clipboard keeps its node for later steps, where case 9 inserts it as a
                    // child.
                    CopyNodes(t);
                    select(t, pick());
                    answer = PasteOverNodes(t, TreeClipboardNode());
                    break;
                case 6: answer = PasteNewParent(t); break;
                case 7:
                    if (t->IsFragment()) {
                        answer = ShiftChild(t, random() % 2);
                    } else {
                        EditableNode* a = static_cast<EditableNode*>(first->FirstLeaf());
                        EditableNode* b = static_cast<EditableNode*>(pick()->FirstLeaf());
                        answer = TagAsDittoWord(t, a, a, b);
                    }
                    break;
                case 8:
                    if (t->IsFragment())
                        answer = InsertChildrenAfter(t, nullptr);
                    else
                        answer = UnlinkDittoRange(t, first, last, 0);
                    break;
                case 9: answer = InsertChildren(t, TreeClipboardNode()); break;
                default: answer = ShiftChild(t, true); break;
            }
            ASSERT_TRUE(t->root->CheckDittoChains()) << "seed " << seed << " step " << step;
            ExpectConsistent(t->root);
            ASSERT_TRUE(groups_well_formed(t->undo)) << "op " << op << " step " << step;
            // The edits may refuse with this one message, which must stand at the very start of
            // the text; another message fails the run.
            for (const std::string& m : g_messages)
                ASSERT_EQ(m.find("Sorry. You cannot cross"), 0u)
                    << "op " << op << " step " << step << ": " << m;
            g_messages.clear();
            // Insert Child After answers whether it added words, not whether it did anything.
            if (op == 8 && t->IsFragment())
                answer = t->undo != head;
            if (answer) {
                ASSERT_EQ(CountUndoGroups(t), groups + 1) << "op " << op << " step " << step;
                before.push_back(was);
                // The number printed equals the one in the undo failure messages, as both are the
                // size of the stack while that edit's text is on top. A failure at edit 12 is thus
                // traced to its op.
                if (std::getenv("TREE_EDIT_TRACE"))
                    std::fprintf(stderr, "seed %u edit %zu: op %d\n", seed, before.size(), op);
                ++done;
            } else {
                // The head and the text are both compared, since an edit could change the tree
                // without recording it, or record without changing it.
                ASSERT_EQ(t->undo, head) << "a refused edit recorded something: op " << op;
                ASSERT_EQ(text(t), was) << "a refused edit changed the tree: op " << op;
            }
        }
        // With 60 steps at least 16 edits must have been done. The check is not fatal, so the undo
        // half still runs.
        EXPECT_GT(done, count / 4) << "too few edits were possible to test anything";
        while (!before.empty()) {
            UndoTreeEdit(t);
            ASSERT_EQ(text(t), before.back()) << "seed " << seed << " after undoing edit " << before.size();
            ASSERT_TRUE(t->root->CheckDittoChains()) << "seed " << seed << " undoing edit " << before.size()
                                                     << (g_messages.empty() ? "" : g_messages.back());
            ExpectConsistent(t->root);
            before.pop_back();
        }
        // One Undo per stored text must use up the list exactly; a leftover record means that an
        // edit made more than its undo step took back.
        EXPECT_EQ(t->undo, nullptr);
        EXPECT_EQ(text(t), start);
    }

private:
    std::vector<TreePtr> fragments_;
};

TEST_F(TreeEditTest, RandomCorpusEditsUndoneGiveBackEveryTreeText)
{
    for (unsigned seed : {1u, 2u, 3u, 17u, 99u}) {
        TreeWindow* t = corpus_editor(kTwoClauses);
        ASSERT_TRUE(t);
        // A fatal assertion in random_edits returns from that function alone, so the window is
        // still closed and the next seed gets a fresh editor with an empty undo list.
        random_edits(t, seed, 60);
        close(t);
    }
}

TEST_F(TreeEditTest, RandomFragmentEditsUndoneGiveBackEveryTreeText)
{
    for (unsigned seed : {4u, 5u, 6u, 23u}) {
        TreeWindow* t = fragment_editor(kFragmentText);
        ASSERT_TRUE(t);
        random_edits(t, seed, 60);
        close(t);
    }
}

TEST_F(TreeEditTest, DeletingTheRootWithOneChildMakesTheChildTheRoot)
{
    TreeWindow* t = fragment_editor("NP\n N :{dog}\n");
    ASSERT_TRUE(t);
    EditableNode* oldRoot = t->root;
    const std::string was = text(t);
    select(t, oldRoot);
    ASSERT_EQ(DeleteNodes(t), 1);
    EXPECT_NE(t->root, oldRoot);
    EXPECT_EQ(t->root->parent, nullptr);
    UndoTreeEdit(t);
    // Compares pointers: Undo has to bring back the same node object, so the deleted root must
    // stay alive while its undo record exists.
    EXPECT_EQ(t->root, oldRoot);
    EXPECT_EQ(text(t), was);
}

TEST_F(TreeEditTest, CorpusLeavesWithWordsStayAndInsertChildNeedsChildren)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    EditableNode* brown = at(t->root, {0, 0, 0}); // NPHD,N {Brown}
    ASSERT_TRUE(brown->word);
    select(t, brown);
    EXPECT_FALSE(CanDeleteNodes(t));
    EXPECT_EQ(DeleteNodes(t), 0);
    EXPECT_EQ(CutNodes(t), 0);
    EXPECT_EQ(InsertChildren(t, nullptr), 0);
    // Refused edits must leave no record behind, or a later Undo would have an empty step to take
    // back.
    EXPECT_EQ(t->undo, nullptr);
    // An attach onto a leaf with a word does nothing.
    select(t, at(t->root, {0, 1, 1}));
    EXPECT_EQ(AttachSelectionToNode(t, brown, nullptr), 0);
    EXPECT_EQ(t->undo, nullptr);
}

TEST_F(TreeEditTest, UndoOfThreeSiblingsUnderANewParentKeepsTheirOrder)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    const std::string was = text(t);
    EditableNode* vp = at(t->root, {0, 1});
    select(t, vp->FirstChild(), static_cast<EditableNode*>(vp->LastChild()));
    ASSERT_EQ(InsertParent(t), 1);
    // The new node stands alone under the VP and has taken over its three children, all recorded
    // as a single undo group.
    EXPECT_EQ(vp->childCount, 1);
    EXPECT_EQ(vp->FirstChild()->childCount, 3);
    EXPECT_EQ(CountUndoGroups(t), 1);
    UndoTreeEdit(t);
    EXPECT_EQ(text(t), was);
    EXPECT_EQ(t->undo, nullptr);
}

TEST_F(TreeEditTest, MovedBranchesComeBackInOrder)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    const std::string was = text(t);
    EditableNode* vp = at(t->root, {0, 1});
    select(t, vp->FirstChild(), static_cast<EditableNode*>(vp->LastChild()));
    ASSERT_EQ(MoveSelectionUnderNode(t, at(t->root, {2, 0})), 1);
    // With every child gone there is no sibling left to show the old places, so Undo must restore
    // the order from its records.
    EXPECT_EQ(vp->childCount, 0);
    UndoTreeEdit(t);
    EXPECT_EQ(text(t), was);
}

TEST_F(TreeEditTest, UndoCommandsThroughTheMenu)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    const std::string was = text(t);
    select(t, at(t->root, {0, 0}));
    SendMessage(t->window, WM_COMMAND, 601, 0);
    // Shows that the command did change the tree; otherwise the comparison after Undo would prove
    // nothing.
    EXPECT_NE(text(t), was);
    SendMessage(t->window, WM_COMMAND, 600, 0);
    EXPECT_EQ(text(t), was);
    // A locked window changes nothing.
    t->locked = 1;
    select(t, at(t->root, {0, 0}));
    SendMessage(t->window, WM_COMMAND, 601, 0);
    EXPECT_EQ(text(t), was);
    // Null here means both that the Undo above emptied the list and that the locked window
    // recorded nothing.
    EXPECT_EQ(t->undo, nullptr);
}

TEST_F(TreeEditTest, MarkupCommandsToggleTheirMarksAndSetChanged)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    const std::string was = text(t);
    struct Case {
        int id;
        const char* mark; // what the tree text gains
    };
    const Case cases[] = {{637, "<#>"},  {638, "<->"}, {639, "<=>"}, {643, "<@>"},
                          {672, "</#>"}, {673, "<.>"}, {674, "<?>"}};
    for (const Case& c : cases) {
        // Cleared for each case, so the flag tested below was set by this command and not by the
        // one before.
        t->changed = 0;
        select(t, at(t->root, {2, 0}));
        SendMessage(t->window, WM_COMMAND, c.id, 0);
        EXPECT_EQ(t->changed, 1) << c.id;
        EXPECT_NE(text(t).find(c.mark), std::string::npos) << c.id << "\n" << text(t);
        // Selected again by path, so the second command acts on the same node whatever the first
        // one left selected. Getting back the first text also makes it valid for the next case.
        select(t, at(t->root, {2, 0}));
        SendMessage(t->window, WM_COMMAND, c.id, 0);
        EXPECT_EQ(text(t), was) << c.id << " did not toggle back";
    }
    // Ignoring words: the range is ignored, then shown again.
    select(t, at(t->root, {0, 0}));
    SendMessage(t->window, WM_COMMAND, 636, 0);
    EXPECT_GE(at(t->root, {0, 0})->ignored, 1);
    // Sent without a new selection: it relies on the one made before the first command.
    SendMessage(t->window, WM_COMMAND, 636, 0);
    EXPECT_LT(at(t->root, {0, 0})->ignored, 1);
    // A viewer changes nothing.
    t->locked = 1;
    // The toggles above left the flag set, so it is cleared to show that the locked window does
    // not set it.
    t->changed = 0;
    SendMessage(t->window, WM_COMMAND, 639, 0);
    EXPECT_EQ(t->changed, 0);
    EXPECT_EQ(text(t), was);
}

namespace {
// Counts the node itself and everything below it.
int count_marked(EditableNode* node, int state)
{
    int n = node->paintState == state ? 1 : 0;
    for (EditableNode* c = node->FirstChild(); c; c = c->NextSibling())
        n += count_marked(c, state);
    return n;
}
} // namespace

TEST_F(TreeEditTest, PreviewMoveMarksTheLegalTargetsAndTakesThemAway)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(t->window), 0);
    // An editor as unlocking makes it: no longer a spy, the editor's bar and buttons.
    t->Unlink();
    UpdateTreeWindowTitle(t);
    // WM_MDIACTIVATE carries the window being activated in lParam and the one losing activation in
    // wParam, here none.
    SendMessage(t->window, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(t->window));
    Pump();
    // The object NP of the first clause: its neighbours "plays" and "forward".
    EditableNode* od = at(t->root, {0, 1, 1});
    // Goes through ChangeTreeSelection rather than the fixture's select, which would leave the
    // paint states alone; the last check expects the branch painted as selected again.
    ChangeTreeSelection(t, od, od);
    SendMessage(t->window, WM_COMMAND, 715, 0);
    Pump();
    EXPECT_EQ(t->previewMove, 1);
    EXPECT_GT(count_marked(t->root, PaintPathMark), 0);
    // The VP is already the parent of this branch and is marked all the same.
    EXPECT_EQ(at(t->root, {0, 1})->paintState, PaintPathMark) << "the VP holds both neighbours";
    EXPECT_NE(od->FirstChild()->paintState, PaintPathMark) << "never under itself";
    EXPECT_EQ(at(t->root, {2})->paintState, PaintNormal) << "the other clause is out of word order";
    SaveScreenshot(::FrameWindow, "tree-edit-preview-move");
    // The same command switches the preview off again.
    SendMessage(t->window, WM_COMMAND, 715, 0);
    // Neither count can be negative, so a sum of 0 means that both kinds of mark are gone.
    EXPECT_EQ(count_marked(t->root, PaintPathMark) + count_marked(t->root, PaintPathCross), 0);
    EXPECT_EQ(od->paintState, PaintSelected);
}

TEST_F(TreeEditTest, PreviewMoveInAFragmentMarksEveryNodeButTheBranch)
{
    TreeWindow* t = fragment_editor(kFragmentText);
    ASSERT_TRUE(t);
    EditableNode* vp = at(t->root, {1});
    ChangeTreeSelection(t, vp, vp);
    SetPreviewMove(t, true);
    EXPECT_EQ(t->root->paintState, PaintPathMark);
    EXPECT_EQ(at(t->root, {0})->paintState, PaintPathMark);
    // A node inside the moved branch is no target, while the root is marked although it already
    // holds the branch.
    EXPECT_EQ(vp->FirstChild()->paintState, PaintNormal);
    SetPreviewMove(t, false);
}

TEST_F(TreeEditTest, CopyingANodeFillsTheProgramsClipboard)
{
    TreeWindow* t = corpus_editor(kTwoClauses);
    ASSERT_TRUE(t);
    select(t, at(t->root, {0, 0}));
    SendMessage(t->window, WM_COMMAND, 621, 0);
    ASSERT_TRUE(TreeClipboardNode());
    EXPECT_TRUE(TreeClipboardNode()->SameLabel(at(t->root, {0, 0})));
    EXPECT_NE(ClipboardQuery, nullptr) << "a one-node fragment query made from it";
    EXPECT_EQ(ClipboardColumn, nullptr);
    // Pasted over another node, that node takes the label; Undo gives it back.
    const std::string was = text(t);
    select(t, at(t->root, {2, 0}));
    SendMessage(t->window, WM_COMMAND, 624, 0);
    EXPECT_TRUE(at(t->root, {2, 0})->SameLabel(at(t->root, {0, 0})));
    SendMessage(t->window, WM_COMMAND, 600, 0);
    EXPECT_EQ(text(t), was);
}
