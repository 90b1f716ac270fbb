// Trees in a tree window's text pane: the tree text and the sentence text
// written through the text sink (into the pane, or into a sink dialog's
// lines) and read back with the EDIT messages.
#include "tree_test_support.h"

#include "core/display_coding.h"
#include "corpus/services.h"
#include "corpus/text_sink.h"
#include "corpus/tree_pane_reader.h"
#include "platform/win_messages.h"
#include "platform/window.h"
#include "support/headless_test.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

// The text of each fake EDIT window, with "\r\n" line ends.
std::map<HWND, std::string>& pane_texts()
{
    // A function-local static is built on first use and lives through all tests, so entries must
    // be erased by hand. The map's operator[] makes an empty text for a window it has not met, and
    // references to an entry stay valid while other windows are added.
    static std::map<HWND, std::string> texts;
    return texts;
}

// Gives the offset of each line's first character. The list starts with 0, so an empty text still
// has one line, and a closing "\r\n" opens an empty last line: "a\r\n" gives {0, 3}, where 3 is
// the text's size. Testing i + 1 < size keeps the look-ahead in range and does not underflow on an
// empty text.
std::vector<std::size_t> line_starts(const std::string& text)
{
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(i + 2);
    return starts;
}

// Offset just behind the line's last character, without its "\r\n". For the empty last line start
// equals text.size(), the search finds nothing, and the length comes out as 0.
std::size_t line_end(const std::string& text, std::size_t start)
{
    std::size_t end = text.find("\r\n", start);
    return end == std::string::npos ? text.size() : end;
}

// A window that answers the EDIT messages the pane code sends, over a text
// whose caret stays at its end.
LRESULT fake_edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    std::string& text = pane_texts()[window];
    switch (message) {
        case EM_GETLINECOUNT: return static_cast<LRESULT>(line_starts(text).size());
        // An index past the last line answers -1. WPARAM is unsigned, so an index of -1 turns into
        // a huge number and ends there too.
        case EM_LINEINDEX: {
            const auto starts = line_starts(text);
            return wparam < starts.size() ? static_cast<LRESULT>(starts[wparam]) : -1;
        }
        // This message passes a character offset, not a line number. The starts ascend, so the
        // last one not past the offset is the start of its line: in "ab\r\ncde" offset 5 belongs
        // to the line starting at 4, whose length is 3.
        case EM_LINELENGTH: {
            std::size_t start = 0;
            for (std::size_t s : line_starts(text))
                if (s <= wparam)
                    start = s;
            return static_cast<LRESULT>(line_end(text, start) - start);
        }
        case EM_GETLINE: {
            const auto starts = line_starts(text);
            if (wparam >= starts.size())
                return 0;
            // The caller puts the buffer's capacity in its first 16 bits, so it has to be read
            // before the text overwrites it. memcpy avoids assuming that the buffer is aligned for
            // a 16-bit read.
            char* buffer = reinterpret_cast<char*>(lparam);
            std::uint16_t room = 0;
            std::memcpy(&room, buffer, sizeof room);
            const std::size_t n =
                std::min<std::size_t>(room, line_end(text, starts[wparam]) - starts[wparam]);
            // No terminating zero is written; the returned count is what tells the caller where
            // the line ends.
            std::memcpy(buffer, text.data() + starts[wparam], n);
            return static_cast<LRESULT>(n);
        }
        // With the caret fixed at the end, replacing the selection is a plain append. Text
        // therefore piles up over several writes until a test clears it.
        case EM_REPLACESEL: text += reinterpret_cast<const char*>(lparam); return 0;
        default: return DefWindowProc(window, message, wparam, lparam);
    }
}

// Gives each test the sample grammar and a fake EDIT window that the global OutputTreeWindow
// points to, which is how WriteTreeToPane and WriteSentenceToPane reach it without being passed a
// window.
class TreePane : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ReadGrammarFiles(kSampleGrammarFolder.c_str(), kSampleGrammarFolder.c_str());
        // Runs after the grammar is read, and again after it is freed in TearDown, so that the
        // cached ids follow the grammar in force.
        CacheWordClassIds();
        WNDCLASS wc{};
        wc.lpfnWndProc = fake_edit_proc;
        wc.lpszClassName = "TreePaneFakeEdit";
        RegisterClass(&wc); // each test starts on a fresh window kernel
        pane_ = CreateWindow("TreePaneFakeEdit", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
        ASSERT_NE(pane_, nullptr);
        pane_texts()[pane_].clear();
        OutputTreeWindow = pane_;
    }
    void TearDown() override
    {
        // The global is reset before the window goes, so that it does not hold a dead handle.
        OutputTreeWindow = nullptr;
        DestroyWindow(pane_);
        // Comes after DestroyWindow: a message handled by fake_edit_proc during destruction would
        // make the entry anew.
        pane_texts().erase(pane_);
        FreeGrammarData();
        CacheWordClassIds();
        HeadlessTest::TearDown();
    }
    std::string& pane_text() { return pane_texts()[pane_]; }

    HWND pane_ = nullptr;
};

// Binary mode keeps the file's line ends as they are. A file that cannot be opened gives an empty
// string, which shows up as a wrong tree count in the test.
std::string fixture_text()
{
    std::ifstream in(std::string(VORLAN_TEST_DATA) + "/trees/corpus_trees.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TreePane, TreeTextWrittenToThePaneReadsBackTheSame)
{
    std::vector<TreePtr> trees = ReadTreesText(fixture_text());
    ASSERT_EQ(trees.size(), 5u);
    for (TreePtr& tree : trees) {
        // Writes append to the pane, so without this the second tree would be read back from
        // behind the first.
        pane_text().clear();
        WriteTreeToPane(tree.get(), 0);
        TreePtr again(TreeNode::NewCleared());
        ReadTreeFromEdit(again.get(), pane_);
        std::string why;
        EXPECT_TRUE(SameTree(tree.get(), again.get(), &why)) << why << "pane:\n" << pane_text();
    }
}

// XYZ is no function of the grammar, so its node is written from the category on, as "NP(wh)". The
// "\n" of the input comes out as "\r\n", which fake_edit_proc needs to tell lines apart.
TEST_F(TreePane, PaneFormHasNoCommaAfterAnInvalidFunctionAndBracketsTextLines)
{
    TreePtr root = ReadTreeText("[<s>]\nPU,CL\n XYZ,NP(wh) {who}\n");
    WriteTreeToPane(root.get(), 0);
    EXPECT_EQ(pane_text(), "[<s>]\r\nPU,CL\r\n NP(wh) {who}\r\n");
}

TEST_F(TreePane, SentenceTextWrittenAndReadBackKeepsWordsTagsAndIgnoredStretches)
{
    TreePtr root = ReadTreeText("[<#1:1:A>]\nPU,CL\n A,ADV(ge) {well}\n A,ADV(ignore) {uh}\n"
                                " NPHD,N(com,sing) {dog}\n[</#>]\n");
    root->firstChild->nextSibling->ignored = 1;
    WriteSentenceToPane(root.get());
    const std::string first = pane_text();
    // The first line has the category before the function, the reverse of the tree text's "PU,CL".
    // The ignored state is written as changes: a begin mark before "uh", and an end mark before
    // "dog", the next word that is not ignored.
    EXPECT_EQ(first, "<#1:1:A> CL PU \r\n  well <tag ADV(ge)> \r\n  <IGN(begin)> uh <tag ADV> \r\n"
                     "  <IGN(end)> dog <tag N(com,sing)> </#> \r\n");
    TreePtr again(TreeNode::NewCleared());
    ReadSentenceTextFromEdit(again.get(), pane_);
    EXPECT_STREQ(again->CategoryName(), "CL");
    EXPECT_STREQ(again->FunctionName(false), "PU");
    ASSERT_EQ(again->childCount, 3);
    EXPECT_EQ(again->firstChild->nextSibling->ignored, 1);
    EXPECT_EQ(again->LastChild()->ignored, 0);
    EXPECT_EQ(TextListString(again->textBefore), "<#1:1:A> ");
    EXPECT_EQ(TextListString(again->textAfter), "</#> ");
    // Writing the tree that was read back must give the same text again, which also catches losses
    // that the checks above do not name.
    pane_text().clear();
    WriteSentenceToPane(again.get());
    EXPECT_EQ(pane_text(), first);
}

TEST_F(TreePane, SinkDialogLinesAreDisplayCodedUnlessPlain)
{
    // Static storage lets the two lambdas use these without a capture. It also outlasts a run of
    // the test, hence the clearing below.
    static std::vector<std::string> lines;
    static char line[TextSinkLineSize];
    lines.clear();
    line[0] = '\0';
    TextSinkDialogService dialog;
    dialog.pendingLine = [] { return line; };
    // Copies the finished line out and empties the shared buffer, so that the next line starts
    // from nothing.
    dialog.flushLine = [] {
        lines.push_back(line);
        line[0] = '\0';
    };
    // Keeps the service that was in place, to be put back at the end; otherwise later tests would
    // write into this test's lines.
    TextSinkDialogService old = SetTextSinkDialogService(dialog);
    TreePtr root = ReadTreeText("PU,CL\n SU,NP {a}\n");
    DisplayPlainOutput = 1;
    DisplayLowerCase = 0;
    WriteTreeToPane(root.get(), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"PU,CL", " SU,NP {a}"}));
    lines.clear();
    DisplayPlainOutput = 0;
    // Starting from the child makes it the top of the written text, so the blank that indented it
    // above is gone.
    WriteTreeToPane(root->firstChild, 0);
    ASSERT_EQ(lines.size(), 1u);
    std::string coded = "SU,NP {a}";
    // Display coding sets the high bit of each character but leaves blanks alone: the comma, 44,
    // becomes 44 + 128 = 172.
    for (char& c : coded)
        if (c != ' ')
            c = static_cast<char>(c | 128);
    EXPECT_EQ(lines[0], coded);
    EXPECT_EQ(static_cast<unsigned char>(lines[0][2]), 172); // the comma glyph
    SetTextSinkDialogService(old);
    DisplayPlainOutput = 0;
    // OutputTreeWindow was set all along, so an empty pane shows that the dialog took the lines in
    // its place.
    EXPECT_TRUE(pane_text().empty());
}

class SentenceText : public SampleGrammarTrees {};

TEST_F(SentenceText, IgnoreMarkersSetTheIgnoredState)
{
    TreePtr root(TreeNode::NewCleared());
    ReadSentenceTextFromLines(root.get(), {"CL PU <IGN(begin)> uh <tag ADV>", "<IGN(end)> well <tag ADV>"});
    EXPECT_STREQ(root->CategoryName(), "CL");
    EXPECT_STREQ(root->FunctionName(false), "PU");
    ASSERT_EQ(root->childCount, 2);
    EXPECT_EQ(root->firstChild->ignored, 1);
    EXPECT_EQ(root->LastChild()->ignored, 0);
    EXPECT_STREQ(root->LastChild()->CategoryName(), "ADV");
    ExpectConsistent(root.get());
}

TEST_F(SentenceText, TagWithFeaturesAndADittoPart)
{
    TreePtr root(TreeNode::NewCleared());
    // The tag's name may be in capitals. ":2/3" makes the leaf part 2 of 3 even though the other
    // parts are not in the text.
    ReadSentenceTextFromLines(root.get(), {"CL PU York <TAG N(prop,sing):2/3>"});
    TreeNode* leaf = root->firstChild;
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(leaf->CategoryName(), "N");
    char text[64] = "";
    leaf->AppendFeatureText(text, sizeof text, 128, sizeof text, ~0u);
    EXPECT_STREQ(text, "(prop,sing)");
    ASSERT_NE(leaf->link, nullptr);
    EXPECT_EQ(leaf->link->position, 2);
    EXPECT_EQ(leaf->link->length, 3);
}

TEST_F(SentenceText, MarkupGroupsPausesJoinedWordsAndStrayMarks)
{
    TreePtr root(TreeNode::NewCleared());
    // Markup before "CL PU" goes to the root, and the words inside "<O>" do not become leaves.
    // Further on, "<,>" is a word of its own, "<*>" joins the "x" after it, and the untagged
    // groups wait for the next word, "done".
    ReadSentenceTextFromLines(root.get(),
                              {"<#1> <O> a note </O> CL PU",
                               "<,> <tag PAUSE> <*> x <tag ADV> ) <tag PUNC> <b> </b> <&> in </&>",
                               "# a comment line", "<IGN(end)> done"});
    EXPECT_EQ(TextListString(root->textBefore), "<#1> <O> a note </O> ");
    std::vector<std::string> words;
    for (TreeNode* leaf = root->firstChild; leaf; leaf = leaf->nextSibling)
        words.push_back(leaf->word->text);
    EXPECT_EQ(words, (std::vector<std::string>{"<,>", "<*>x", ")", "done"}));
    EXPECT_STREQ(root->firstChild->CategoryName(), "PAUSE");
    EXPECT_EQ(TextListString(root->LastChild()->textBefore), "<b> </b> <&> in </&> ");
    EXPECT_EQ(root->LastChild()->ignored, 0); // more ends than begins: held at 0
}

TEST_F(SentenceText, TokensOfTheSentenceText)
{
    BeginEditTextLines({"  <tag N(sing)> word\t\"a quoted\" (x)", "<open", "# gone", "last"});
    std::vector<std::string> tokens;
    // BeginEditTextLines sets the lines that ReadEditTextToken then takes one token at a time; an
    // empty token means the end.
    for (std::string t = ReadEditTextToken(); !t.empty(); t = ReadEditTextToken())
        tokens.push_back(t);
    // Blanks inside a tag or quotes do not split a token. A closing bracket stands alone while an
    // opening one stays with its word, an unclosed "<open" gets its ">" at the line's end, and the
    // "#" line gives nothing.
    EXPECT_EQ(tokens, (std::vector<std::string>{"<tag N(sing)>", "word", "\"a quoted\"", "(x", ")", "<open>",
                                                "last"}));
}

} // namespace
