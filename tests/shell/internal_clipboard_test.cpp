// The internal clipboard: what each copy leaves in the three items, pastes
// as registered independent copies, the fragment node's text on the desktop's
// clipboard (read back by another program on a real display), and the
// frame's command 586. The tree windows' nodes and the map's columns are
// doubles here.
#include "query/cquery_test_support.h"

#include "corpus/label_text.h"
#include "platform/clipboard.h"
#include "platform/x11_clipboard.h"
#include "query/node_spec.h"
#include "query/query_registry.h"
#include "shell/clipboard_text.h"
#include "shell/frame_window.h"
#include "shell/internal_clipboard.h"
#include "shell/services.h"
#include "shell/window_kinds.h"
#include "shell_program.h"
#include "support/headless_test.h"
#include "support/xvfb_display.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The map's column record as far as the clipboard sees it: a double.
struct QueryRecord {
    // The record owns its query: copy_column gives the new record a query of its own and
    // free_column deletes the query with the record, so two records must not share one pointer.
    CQUERY* query = nullptr;
};

namespace {

std::vector<std::string> g_events; // what the doubles were asked, in order

// Hands out the column's own query, not a copy. The clipboard has to copy it before holding it,
// which the tree node test checks by comparing the two pointers.
CQUERY* column_query(const QueryRecord* column) { return column->query; }
QueryRecord* copy_column(const QueryRecord* column)
{
    // Copies and frees are logged, while column_query and new_node log nothing, so an expected
    // event list shows copying and releasing but not plain reads or new nodes.
    g_events.push_back("copy column");
    return new QueryRecord{CQUERY::CopyConstruct(column->query)};
}
void free_column(QueryRecord* column)
{
    g_events.push_back("free column");
    CQUERY::Delete(column->query);
    delete column;
}
TreeNode* new_node()
{
    TreeNode* node = TreeNode::NewCleared();
    node->Clear();
    return node;
}
void delete_node(TreeNode* node)
{
    // Logged before the node goes, so a test can tell a fragment node that was given back from one
    // that was kept and filled again.
    g_events.push_back("delete node");
    node->DestroyAndFree();
}
// The tree windows' one-node fragment leaf, made here from the label.
CQUERY* node_query(TreeNode*, const TreeNode* fragment, int element)
{
    g_events.push_back(element ? "node query (element)" : "node query");
    // The limit of 255 leaves room in the 256 bytes for the closing null. The const_cast is needed
    // because LabelText cannot be called on a const node; the fragment is otherwise just read
    // here.
    char text[256] = "";
    const_cast<TreeNode*>(fragment)->LabelText(text, sizeof text, CopyLabelMask, 255, AllSlots);
    // The label becomes a one-line tree text, so parsing it gives a tree of a single node: a label
    // "SU,NP" is read back as one node with no children. release() hands that tree on to the new
    // leaf.
    std::string line = std::string(text) + "\n";
    return CQUERY::ConstructLeaf(QueryFragment, nullptr, ReadTreeText(line, TreeModeFragment).release(),
                                 FragmentOneNode);
}

// Every registered leaf of the tree.
std::vector<CQUERY*> leaves_of(CQUERY* root)
{
    // Preorder gives copies of the same shape their leaves in the same order, so the paste test
    // can compare leaf i of a copy with leaf i of the held query. A null root gives an empty list.
    std::vector<CQUERY*> out;
    for (ABSTREE* n = root; n; n = ABSTREE::NextPreorder(n))
        if (IsLeafKind(static_cast<CQUERY*>(n)->type))
            out.push_back(static_cast<CQUERY*>(n));
    return out;
}

} // namespace

// Puts the clipboard between doubles for its columns and nodes, with the sample grammar and the
// query registry in place. Each test then starts from an empty event list and an empty desktop
// text, and whatever the clipboard still holds at the end is freed here.
class InternalClipboard : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        CacheWordClassIds();
        savedOptions_ = NewQueryOptionWord();
        SetNewQueryOptionWord(1);
        // The setter returns the services it replaces, so swapping in an empty set and putting the
        // old one straight back is how the current set is learned. It has to happen before
        // InstallQueryRegistry, or TearDown would restore the wrong set.
        savedQueryServices_ = SetCQueryServices(CQueryServices{});
        SetCQueryServices(savedQueryServices_);
        InstallQueryRegistry(); // deleting a query unregisters its leaves
        // Starts from the installed services and replaces six of them, so the remaining ones keep
        // working as they were.
        ShellServices services = InstalledShellServices();
        services.columnQuery = column_query;
        services.copyColumnRecord = copy_column;
        services.freeColumnRecord = free_column;
        services.newEditableNode = new_node;
        services.deleteEditableNode = delete_node;
        services.makeNodeClipboardQuery = node_query;
        savedServices_ = SetShellServices(services);
        g_events.clear();
        platform::ResetDesktopClipboard();
        platform::SetDesktopClipboardText("");
    }
    void TearDown() override
    {
        // The clipboard's items go first, while the doubles and the registry are still installed:
        // freeing the fragment and the column calls delete_node and free_column, and deleting the
        // query unregisters its leaves. Restoring the services earlier would send these calls
        // elsewhere.
        FreeClipboardFragment();
        FreeClipboardColumn();
        FreeClipboardQuery();
        // These are the source columns the tests made. The clipboard holds its own copy of a
        // column, so freeing both does not delete a query twice.
        for (QueryRecord* column : columns_)
            free_column(column);
        SetShellServices(savedServices_);
        SetCQueryServices(savedQueryServices_);
        SetNewQueryOptionWord(savedOptions_);
        FreeGrammarData();
        // As in SetUp, the word class ids are cached again after the grammar data has changed.
        CacheWordClassIds();
        HeadlessTest::TearDown();
    }
    // A column of the map double holding the query.
    QueryRecord* column(CQUERY* query)
    {
        // columns_ takes over the record and its query until TearDown, so a test passes a released
        // pointer and does not delete it.
        columns_.push_back(new QueryRecord{query});
        return columns_.back();
    }
    static std::string desktop() { return platform::DesktopClipboardText().value_or("<none>"); }

    std::vector<QueryRecord*> columns_;

private:
    std::uint32_t savedOptions_ = 0;
    ShellServices savedServices_;
    CQueryServices savedQueryServices_;
};

TEST_F(InternalClipboard, CopyingANonFragmentElementLeavesNoFragmentAndTheDesktopAlone)
{
    // A fragment is copied first, so that the next copy has something to clear; starting from an
    // empty clipboard, a null fragment would prove nothing.
    QueryPtr fragment = CQueryTest::FragmentLeaf("NP\n NPHD,N {cats}\n");
    SetClipboardQuery(fragment.get(), true);
    ASSERT_NE(ClipboardFragment, nullptr);
    platform::SetDesktopClipboardText("the user's own text");

    QueryPtr group = CQueryTest::Group(true, {CQueryTest::Leaf(QueryMarkup, "<u>", nullptr, 0).release(),
                                              CQueryTest::Leaf(QueryMarkup, "<p>", nullptr, 0).release()});
    SetClipboardQuery(group.get(), true);
    EXPECT_EQ(ClipboardFragment, nullptr);
    EXPECT_EQ(desktop(), "the user's own text");
    ASSERT_NE(ClipboardQuery, nullptr);
    EXPECT_NE(ClipboardQuery, group.get()) << "a copy";
    EXPECT_EQ(ClipboardQuery->childCount, 2);

    // A single leaf of another kind is not a fragment either.
    SetClipboardQuery(static_cast<CQUERY*>(group->firstChild), true);
    EXPECT_EQ(ClipboardFragment, nullptr);
    EXPECT_EQ(desktop(), "the user's own text");
}

TEST_F(InternalClipboard, CopyingAFragmentMirrorsItsRootAndGivesItsLogicToTheDesktop)
{
    QueryPtr fragment = CQueryTest::FragmentLeaf("NP\n NPHD,N {cats}\n");
    SetClipboardQuery(fragment.get(), true);
    ASSERT_NE(ClipboardQuery, nullptr);
    ASSERT_NE(ClipboardFragment, nullptr);
    ASSERT_TRUE(ClipboardFragment->IsFragment());
    EXPECT_NE(ClipboardFragment, fragment->fragment) << "the clipboard's own node";
    // The source has an NPHD,N child under its NP root. The clipboard's node takes the root's
    // content without the tree below it.
    EXPECT_EQ(ClipboardFragment->firstChild, nullptr) << "only the root node";
    // The logic has an operator root, and its text is what the desktop got.
    ASSERT_NE(ClipboardFragment->spec->logic, nullptr);
    EXPECT_TRUE(IsOperatorType(ClipboardFragment->spec->logic->type));
    const std::string logic = NodeSpecLogicText(ClipboardFragment->spec, 511);
    // The root line is a bare NP, with nothing in front as in "SU,NP", so the logic text begins
    // with the comma.
    EXPECT_EQ(logic, ",NP");
    EXPECT_EQ(desktop(), logic);
    // The held query's leaf is registered with the same record as the
    // original's question.
    for (CQUERY* leaf : leaves_of(ClipboardQuery))
        EXPECT_NE(leaf->record, nullptr);
    // Deleting the source shows that the clipboard's node does not borrow the source's spec: the
    // text must still read ",NP" afterwards.
    fragment.reset();
    EXPECT_STREQ(NodeSpecLogicText(ClipboardFragment->spec, 511), ",NP") << "outlives the copied query";
}

TEST_F(InternalClipboard, TakingTheQueryOverKeepsThePointerAndRegistersIt)
{
    CQUERY* leaf = CQueryTest::Leaf(QueryMarkup, "<u>", nullptr, 0).release();
    // With false the clipboard takes this very pointer instead of copying it, so the test must not
    // delete the leaf; FreeClipboardQuery in TearDown does.
    SetClipboardQuery(leaf, false);
    EXPECT_EQ(ClipboardQuery, leaf);
    EXPECT_NE(leaf->record, nullptr);
    // Handing over the held pointer again must not first free the old query, since old and new are
    // the same object and the leaf would be left dangling.
    SetClipboardQuery(leaf, false); // the same query again changes nothing
    EXPECT_EQ(ClipboardQuery, leaf);
    EXPECT_NE(leaf->record, nullptr);
}

TEST_F(InternalClipboard, CopyingATreeNodeReplacesTheColumnAndMakesAOneNodeQuery)
{
    // One call fills both the column and the query: the column is copied through copy_column, and
    // its query is copied for ClipboardQuery.
    SetClipboardColumn(column(CQueryTest::FragmentLeaf("NP\n").release()));
    ASSERT_NE(ClipboardColumn, nullptr);
    ASSERT_NE(ClipboardQuery, nullptr);
    EXPECT_TRUE(ClipboardQuery->Equals(columns_.back()->query)) << "a copy of the column's query";
    EXPECT_NE(ClipboardQuery, columns_.back()->query);

    TreePtr tree = ReadTreeText("CL\n SU,NP\n  NPHD,N {cats}\n VB,VP\n  MVB,V(intr) {sleep}\n");
    TreeNode* subject = tree->firstChild;
    char label[256] = "";
    subject->LabelText(label, sizeof label, CopyLabelMask, 255, AllSlots);
    // Drops the "copy column" event from the set-up, so the list below holds just what copying the
    // node does.
    g_events.clear();
    SetClipboardFromNodes(subject, false);
    EXPECT_EQ(ClipboardColumn, nullptr);
    // The column is freed before the new query is made. There is no "delete node", as the fragment
    // node left by the column copy is not given back here, and the plain "node query" shows that
    // the element argument was zero.
    const std::vector<std::string> expected = {"free column", "node query"};
    EXPECT_EQ(g_events, expected);
    ASSERT_NE(ClipboardFragment, nullptr);
    char copied[256] = "";
    ClipboardFragment->LabelText(copied, sizeof copied, CopyLabelMask, 255, AllSlots);
    EXPECT_STREQ(copied, label);
    EXPECT_EQ(desktop(), label) << "the node's label goes to the desktop";
    ASSERT_NE(ClipboardQuery, nullptr);
    EXPECT_EQ(ClipboardQuery->type, QueryFragment);
    EXPECT_NE(ClipboardQuery->record, nullptr) << "registered";
}

TEST_F(InternalClipboard, TwoPastesGiveTwoIndependentRegisteredCopies)
{
    // An or of two fragment leaves, as copied from a logic panel.
    QueryPtr group = CQueryTest::Group(
        false, {CQueryTest::FragmentLeaf("NP\n").release(), CQueryTest::FragmentLeaf("VP\n").release()});
    SetClipboardQuery(group.get(), true);
    const std::vector<CQUERY*> held = leaves_of(ClipboardQuery);
    ASSERT_EQ(held.size(), 2u);
    // The record counts the leaves that share it. Each paste registers one more leaf for this
    // question, so two pastes must add 2 and deleting one paste must take 1 off again.
    const int usersBefore = held[0]->record->refCount;

    // A plain window is enough here: it does nothing but receive the messages that the pastes post
    // to their owner.
    HWND panel = CreateWindow("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CQUERY* current = CQueryTest::Leaf(QueryMarkup, "<u>", nullptr, 0).release();
    current->flags |= PropCurrent;
    QueryPtr first(PasteClipboardQuery(panel, current));
    // The first paste is passed as the current element, so the mark has to move twice: from
    // current to first, then from first to second.
    QueryPtr second(PasteClipboardQuery(panel, first.get()));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), ClipboardQuery);
    EXPECT_EQ(current->flags & PropCurrent, 0u) << "the old current element lost its mark";
    EXPECT_EQ(first->flags & PropCurrent, 0u) << "and so did the first paste";
    EXPECT_NE(second->flags & PropCurrent, 0u);
    // Joined by and, down the first-child chain; the inner or stays.
    EXPECT_NE(second->flags & PropAnd, 0u);
    // The pasted root and its first child carry PropAnd, but the second child does not. That clear
    // flag is what keeps the two leaves joined by or inside the paste.
    EXPECT_NE(static_cast<CQUERY*>(second->firstChild)->flags & PropAnd, 0u);
    EXPECT_EQ(static_cast<CQUERY*>(second->firstChild->nextSibling)->flags & PropAnd, 0u);

    for (CQUERY* copy : {first.get(), second.get()}) {
        const std::vector<CQUERY*> leaves = leaves_of(copy);
        ASSERT_EQ(leaves.size(), 2u);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            EXPECT_NE(leaves[i], held[i]);
            EXPECT_EQ(leaves[i]->record, held[i]->record) << "the same question shares its record";
        }
    }
    EXPECT_EQ(held[0]->record->refCount, usersBefore + 2);
    first.reset();
    EXPECT_EQ(held[0]->record->refCount, usersBefore + 1) << "independent: one goes, the other stays";
    for (CQUERY* leaf : leaves_of(second.get()))
        EXPECT_NE(leaf->record, nullptr);

    MSG message{};
    int told = 0;
    // Empties the panel's queue and counts the notices whose wParam is 2, one for each paste. This
    // must come before DestroyWindow, while the panel can still be asked for its messages.
    while (PeekMessage(&message, panel, 0, 0, PM_REMOVE))
        told += message.message == NotifyOwnerMessage && message.wParam == 2;
    EXPECT_EQ(told, 2);
    // Pasting did not take the old current element into the new tree, so it is still the test's to
    // delete.
    CQUERY::Delete(current);
    DestroyWindow(panel);
}

TEST_F(InternalClipboard, PastingFromAnEmptyClipboardAnswersNoneAndPostsNothing)
{
    HWND panel = CreateWindow("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CQUERY* current = CQueryTest::Leaf(QueryMarkup, "<u>", nullptr, 0).release();
    current->flags |= PropCurrent;
    EXPECT_EQ(PasteClipboardQuery(panel, current), nullptr);
    EXPECT_NE(current->flags & PropCurrent, 0u) << "the current element keeps its mark";
    MSG message{};
    // The two zeros set no message filter, so this fails on whatever message is waiting for the
    // panel, not just on the owner notice.
    EXPECT_FALSE(PeekMessage(&message, panel, 0, 0, PM_REMOVE));
    CQUERY::Delete(current);
    DestroyWindow(panel);
}

TEST_F(InternalClipboard, ANullQueryClearsTheFragmentButNotTheColumn)
{
    SetClipboardColumn(column(CQueryTest::FragmentLeaf("NP\n").release()));
    ASSERT_NE(ClipboardFragment, nullptr);
    ASSERT_NE(ClipboardColumn, nullptr);
    CQUERY* held = ClipboardQuery;
    QueryResult* record = held->record;
    ASSERT_NE(record, nullptr);
    g_events.clear();
    SetClipboardQuery(nullptr, false);
    EXPECT_EQ(ClipboardQuery, nullptr);
    EXPECT_EQ(ClipboardFragment, nullptr);
    EXPECT_NE(ClipboardColumn, nullptr);
    // The node is given back but no "free column" appears, so the column stays held after its
    // query has gone. TearDown frees it.
    EXPECT_EQ(g_events, std::vector<std::string>{"delete node"});
}

TEST_F(InternalClipboard, TheFrameOpensAQueryWindowForACopyOfTheClipboardQuery)
{
    // Static, so the lambda below can reach it without a capture. It outlives one run of the test
    // and is therefore cleared first.
    static std::vector<CQUERY*> opened;
    opened.clear();
    ShellServices services = InstalledShellServices();
    services.openQueryWindow = [](CQUERY* query, int) -> HWND {
        opened.push_back(query);
        // No window is made, so nothing takes the query over; the test deletes the opened copy
        // itself.
        return nullptr;
    };
    SetShellServices(services);
    HWND frame = CreateWindow("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The command counts as handled even when the clipboard is empty; what shows that nothing
    // happened is the empty list.
    EXPECT_TRUE(HandleFrameCommand(frame, 586, 0));
    EXPECT_TRUE(opened.empty()) << "nothing to open from an empty clipboard";

    SetClipboardQuery(CQueryTest::FragmentLeaf("NP\n").release(), false);
    EXPECT_TRUE(HandleFrameCommand(frame, 586, 0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0], ClipboardQuery);
    EXPECT_TRUE(opened[0]->Equals(ClipboardQuery));
    CQUERY::Delete(opened[0]);
    DestroyWindow(frame);
}

// Another program (xclip) reads what the program copied, as UTF-8.
class InternalClipboardOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without xclip or a display the test is skipped, but once the display runs, failing to
        // open its clipboard is a real failure.
        if (std::system("command -v xclip > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "xclip is not installed";
        std::string error;
        if (!xvfb_.start(&error))
            GTEST_SKIP() << "no X display: " << error;
        x11_ = platform::X11Clipboard::Open(xvfb_.name().c_str(), &error);
        ASSERT_TRUE(x11_) << error;
        // The two functions below keep this raw pointer while x11_ stays the owner, so they must
        // be uninstalled before x11_ is reset.
        platform::X11Clipboard* x11 = x11_.get();
        platform::SetDesktopClipboard(
            platform::DesktopClipboard{[x11](const std::optional<std::string>& text,
                                             const std::optional<std::vector<std::uint8_t>>& png) {
                                           x11->offer(platform::ClipboardOffer{text, png});
                                       },
                                       [x11] { return x11->text(2000); }});
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: first the functions that point at the X clipboard, then the
        // clipboard, and last the display it is connected to. This also runs after a skipped
        // SetUp, when x11_ may still be null.
        platform::ResetDesktopClipboard();
        platform::ResetClipboard();
        x11_.reset();
        xvfb_.stop();
    }
    XvfbDisplay xvfb_;
    std::unique_ptr<platform::X11Clipboard> x11_;
};

// What xclip prints of the clipboard's UTF-8 text, or none when it fails.
std::optional<std::string> xclip_text()
{
    std::FILE* pipe = popen("xclip -selection clipboard -t UTF8_STRING -o 2>/dev/null", "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = pclose(pipe);
    // A failed xclip gives none, while a successful one that prints nothing gives an empty string,
    // so the caller can tell the two apart.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

TEST_F(InternalClipboardOnDisplay, AnotherProgramReadsTheCopiedTextAsUtf8)
{
    // Display bytes: e acute, the euro sign and a CR LF line end.
    CopyTextToClipboard("caf\xE9 \x80 5\r\nNP");
    std::optional<std::string> got;
    // Another process may see the new text late, so it is asked up to 100 times with 50 ms between
    // tries, about five seconds plus xclip's own time. The loop ends at the first match.
    for (int tick = 0; tick < 100 && got != "caf\xC3\xA9 \xE2\x82\xAC 5\nNP"; ++tick) {
        got = xclip_text();
        if (got != "caf\xC3\xA9 \xE2\x82\xAC 5\nNP")
            usleep(50000);
    }
    EXPECT_EQ(got, std::optional<std::string>("caf\xC3\xA9 \xE2\x82\xAC 5\nNP"));
}

// The program's shut-down frees the fragment, then the column, then the
// query, while the registry still exists.
class InternalClipboardAtShutDown : public ShellProgram {};

TEST_F(InternalClipboardAtShutDown, FreesTheFragmentThenTheColumnThenTheQuery)
{
    static std::vector<std::string> freed;
    freed.clear();
    // Lists what the clipboard still holds at the moment of a call. It is static so that the
    // captureless callbacks below can use it.
    static const auto holding = [] {
        return std::string(ClipboardColumn ? " column" : "") + (ClipboardQuery ? " query" : "");
    };
    ShellServices services;
    services.newEditableNode = new_node;
    services.deleteEditableNode = [](TreeNode* node) {
        // Noted before the node is freed, so the entry shows the clipboard's state while the
        // release is under way.
        freed.push_back("fragment, holding" + holding());
        node->DestroyAndFree();
    };
    services.columnQuery = column_query;
    services.copyColumnRecord = copy_column;
    services.freeColumnRecord = [](QueryRecord* column) {
        freed.push_back("column, holding" + holding());
        CQUERY::Delete(column->query);
        delete column;
    };
    const ShellServices saved = SetShellServices(services);
    if (!Start()) {
        SetShellServices(saved);
        GTEST_SKIP() << "the sample corpus is not built";
    }
    // The source record lives on the stack and the clipboard's copy is what gets freed, so its
    // query is deleted by hand at the end.
    QueryRecord source{CQUERY::ConstructLeaf(QueryMarkup, "<u>", nullptr, 0)};
    SetClipboardColumn(&source);
    TreeNode* node = TreeNode::NewCleared();
    node->Clear();
    // A markup query leaves no fragment, so one is put in directly; otherwise the shut-down would
    // have just two items to free. The clipboard fills its own node, and this one remains the
    // test's.
    UpdateClipboardFragment(node);
    QueryResult* record = ClipboardQuery ? ClipboardQuery->record : nullptr;
    ASSERT_NE(record, nullptr);
    // One user: the held query's leaf. Neither the source's leaf nor the one in the column's copy
    // is counted.
    EXPECT_EQ(record->refCount, 1);
    Stop();
    SetShellServices(saved);
    // The second entry does not name the column, so ClipboardColumn is already null when its
    // record is freed, while the query is still held.
    const std::vector<std::string> expected = {"fragment, holding column query", "column, holding query"};
    EXPECT_EQ(freed, expected);
    EXPECT_EQ(ClipboardQuery, nullptr);
    EXPECT_EQ(ClipboardFragment, nullptr);
    EXPECT_EQ(ClipboardColumn, nullptr);
    CQUERY::Delete(source.query);
    node->DestroyAndFree();
}
