// The tree writers: tree text byte for byte, text lists, running text with
// match marks, the sentence text with its ignore markers, and the round trip
// of the reader and the writer over a fixture set.
#include "tree_test_support.h"

#include "core/charlist.h"
#include "corpus/label_text.h"
#include "corpus/text_lists.h"
#include "query/highlight_record.h"

#include <fstream>
#include <iterator>

namespace {

// Reads small trees from text, writes them through the writer's modes and compares what comes out
// with expected strings. The base fixture loads the sample grammar before a case and frees it
// afterwards, so labels and features can be resolved only inside a test body. OutputText gathers
// the output in memory and flushes before handing it over, so a stream can be looked at while
// still open. WriteMarkupMode, ExportIdPrefix and WriteWordCounter are globals that the fixture
// does not set itself, so a case that changes them puts them back.
class TreeWriter : public SampleGrammarTrees {};

std::string fixture(const std::string& name)
{
    // Binary mode keeps the bytes as they are on disk, which the byte for byte comparison needs. A
    // file that cannot be opened gives an empty string, so the caller has to check for that.
    std::ifstream in(std::string(VORLAN_TEST_DATA) + "/trees/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string write_text_list(const std::vector<std::string>& words, bool lineMode)
{
    // The list starts as a null head, which AppendToCharList fills in; with no words the writer is
    // given null.
    DLLIST* list = nullptr;
    for (const std::string& word : words)
        AppendToCharList(list, word.c_str());
    OutputText out;
    WriteTextList(list, out.get(), lineMode);
    DLLIST::DeleteList(list);
    return out.text();
}

TEST_F(TreeWriter, LeafLineHasLabelFeaturesAndWordInBraces)
{
    TreePtr root = ReadTreeText("NPHD,N(com,sing) {dog}\n");
    EXPECT_EQ(WriteTreeString(root.get()), "NPHD,N(com,sing) {dog}\n");
    TreePtr plain = ReadTreeText("COOR,CONJUNC {and}\n");
    EXPECT_EQ(WriteTreeString(plain.get()), "COOR,CONJUNC {and}\n");
    // An inner node gets a blank after its label even without a word, so "PU,CL" comes back as
    // "PU,CL " and this text is not reproduced byte for byte.
    TreePtr inner = ReadTreeText("PU,CL\n SU,NP {a}\n");
    EXPECT_EQ(WriteTreeString(inner.get()), "PU,CL \n SU,NP {a}\n");
}

TEST_F(TreeWriter, ExtraFeaturesOfALeafAreWritten)
{
    // sing has no slot in NP: it is an extra feature, written so that a save
    // keeps it.
    TreePtr root = ReadTreeText("SU,NP(sing) {a}\n");
    EXPECT_EQ(WriteTreeString(root.get()), "SU,NP(sing) {a}\n");
}

TEST_F(TreeWriter, TextListsWrapAtSixtyCharacters)
{
    std::vector<std::string> letters(70, "x");
    // Thirty one-letter words with 29 blanks make 59 characters and a 31st would bring 61, so 70
    // words fall into lines of 30, 30 and 10.
    const std::string thirty = "x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x";
    EXPECT_EQ(write_text_list(letters, true), "[" + thirty + "]\n[" + thirty + "]\n[x x x x x x x x x x]\n");
    // Without line mode there are no brackets, and the unfinished last line ends in a blank
    // instead of a line break.
    EXPECT_EQ(write_text_list(letters, false), thirty + "\n" + thirty + "\nx x x x x x x x x x ");
    const std::string long_word(80, 'w');
    // A word longer than the limit is not split: it takes a line of its own, and its neighbours
    // wrap before and after it.
    EXPECT_EQ(write_text_list({long_word}, true), "[" + long_word + "]\n");
    EXPECT_EQ(write_text_list({"ab", long_word, "cd"}, true), "[ab]\n[" + long_word + "]\n[cd]\n");
}

TEST_F(TreeWriter, AWrappedLineNeverBeginsWithTheControlByteTheReaderSkips)
{
    // Sixty characters, then words beginning with a tab and a lone CR: each
    // would begin a line, where the reader skips such bytes after the "[".
    const std::string sixty(59, 'a');
    const std::string text = "[" + sixty + " \tb \rc d]\nPU,CL\n";
    TreePtr root = ReadTreeText(text);
    ASSERT_TRUE(root->textBefore);
    const std::vector<std::string> words = TextListWords(root->textBefore);
    EXPECT_EQ(words, (std::vector<std::string>{sixty, "\tb", "\rc", "d"}));
    const std::string written = WriteTreeString(root.get());
    // The two control-byte words stay on the full line, which grows to 59 + 3 + 3 = 65 characters,
    // and only "d" wraps. The search stops at the line feed, so the lone CR does not cut the line
    // short.
    EXPECT_EQ(written.substr(0, written.find('\n')), "[" + sixty + " \tb \rc]");
    TreePtr again = ReadTreeText(written);
    ASSERT_TRUE(again->textBefore);
    EXPECT_EQ(TextListWords(again->textBefore), words);
    EXPECT_EQ(WriteTreeString(again.get()), written);
}

TEST_F(TreeWriter, SentenceTextMarksIgnoredStretches)
{
    TreePtr root = ReadTreeText("PU,CL\n"
                                " A,ADV {one}\n"
                                " A,ADV(ignore) {two}\n"
                                " A,ADV(ignore) {three}\n"
                                " A,ADV {four}\n");
    // The tree text can only say "ignore", so the depth is set by hand. Both leaves get the same
    // depth, hence no markers between "two" and "three".
    root->firstChild->nextSibling->ignored = 2; // a stretch of depth 2
    root->firstChild->nextSibling->nextSibling->ignored = 2;
    OutputText out;
    WriteSentenceText(root.get(), out.get());
    // A marker is written for each level where the depth changes. The closing ones stand at the
    // start of the line of "four", the first word outside the stretch.
    EXPECT_EQ(out.text(), "CL PU \n"
                          " one <tag ADV> \n"
                          " <IGN(begin)> <IGN(begin)> two <tag ADV> \n"
                          " three <tag ADV> \n"
                          " <IGN(end)> <IGN(end)> four <tag ADV> \n");
    // No word follows that could carry the closing markers, so they come after the tag of the last
    // word.
    root->LastChild()->ignored = 2; // the stretch runs to the end
    OutputText open;
    WriteSentenceText(root.get(), open.get());
    const std::string tail = " four <tag ADV> <IGN(end)> <IGN(end)> \n";
    EXPECT_EQ(open.text().substr(open.text().size() - tail.size()), tail);
}

TEST_F(TreeWriter, SentenceTextSplitsTheTextBeforeAtTheMarker)
{
    TreePtr root = ReadTreeText("PU,CL\n A,ADV {one}\n[<a> <=> <b>]\n A,ADV(ignore) {two}\n");
    OutputText out;
    WriteSentenceText(root.get(), out.get());
    // The opening marker goes in front of "<=>", inside the text list, and not directly before the
    // ignored word.
    EXPECT_NE(out.text().find(" <a> <IGN(begin)> <=> <b> two <tag ADV> "), std::string::npos) << out.text();
}

TEST_F(TreeWriter, LabelTextBeyondTheLimitLeavesTheBufferAlone)
{
    TreePtr root = ReadTreeText("NPHD,N(com,sing) {dog}\n");
    char buffer[64] = "untouched";
    root->LabelText(buffer, sizeof buffer, LabelShowFunction | LabelShowCategory, 5, AllSlots);
    EXPECT_STREQ(buffer, "untouched"); // "NPHD,N" is longer than 5
    // The label is dropped again, but the word is appended to what the buffer holds, and " {dog}"
    // is itself longer than 5. A caller must therefore pass an initialised buffer.
    root->LabelText(buffer, sizeof buffer, LabelShowFunction | LabelShowCategory | LabelShowWord, 5,
                    AllSlots);
    EXPECT_STREQ(buffer, "untouched {dog}");
    root->LabelText(buffer, sizeof buffer, LabelShowFunction | LabelShowCategory | LabelShowFeatures, 100,
                    AllSlots);
    // A label that fits replaces the old content of the buffer instead of being appended to it.
    EXPECT_STREQ(buffer, "NPHD,N(com,sing)");
}

TEST_F(TreeWriter, LabelTextShortensACompoundWordPastTheLimit)
{
    TreePtr root = ReadTreeText("NPHD,N {New York City}\n");
    char buffer[64] = "";
    root->LabelText(buffer, sizeof buffer, LabelShowCategory | LabelShowWord | LabelShortenWord, 8, AllSlots);
    // The limit decides whether the word is shortened, not how long the result is: this one has 10
    // characters under a limit of 8.
    EXPECT_STREQ(buffer, "N {New...}");
    root->LabelText(buffer, sizeof buffer, LabelShowCategory | LabelShowWord | LabelShortenWord, 40,
                    AllSlots);
    EXPECT_STREQ(buffer, "N {New York City}");
}

TEST_F(TreeWriter, ItemTextOfAnEmptyNodeIsTheQuestionGlyph)
{
    TreePtr node(TreeNode::NewCleared());
    EXPECT_STREQ(node->ItemDisplayText(0xFFFF, AllSlots), "\xBF");
    TreePtr word = ReadTreeText("NPHD,N {New York}\n");
    // Only the category is asked for, yet the word is part of the result. The marks around it have
    // their high bit set, while its letters stay plain.
    std::string text = word->ItemDisplayText(LabelShowCategory, AllSlots);
    EXPECT_EQ(text, "\xFB New York \xFD\xAB\xBC\xCE\xBE");
}

TEST_F(TreeWriter, RunningTextMarksAHighlightedSubtree)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP\n  DT,ART {the}\n  NPHD,N {dog}\n VB,VP {barked}\n");
    root->firstChild->highlight = new HighlightRecord;
    OutputText out;
    WriteTree(root.get(), out.get(), 0, WriteRunningText);
    // The marks enclose all words below the highlighted node, and the blank after "dog" moves
    // behind the closing mark.
    EXPECT_EQ(out.text(), "*[the dog]* barked ");
}

TEST_F(TreeWriter, RunningTextWithTagsAndLineBreaksEveryEightWords)
{
    std::string text = "PU,CL\n";
    for (int i = 0; i < 9; ++i)
        text += " A,ADV {w" + std::to_string(i) + "}\n";
    TreePtr root = ReadTreeText(text);
    // The counter runs on from one write to the next, so it must start at zero for the break to
    // fall after the eighth word, w7.
    WriteWordCounter = 0;
    OutputText out;
    WriteTree(root.get(), out.get(), 0, WriteRunningTags);
    EXPECT_EQ(out.text(),
              "w0 <ADV> w1 <ADV> w2 <ADV> w3 <ADV> w4 <ADV> w5 <ADV> w6 <ADV> w7 <ADV>\nw8 <ADV> ");
    WriteWordCounter = 0;
}

TEST_F(TreeWriter, MarkupModeWritesElements)
{
    TreePtr root = ReadTreeText("PU,CL\n SU,NP(wh) {who}\n");
    WriteMarkupMode = true;
    ExportIdPrefix = "s1";
    std::string text = WriteTreeString(root.get());
    WriteMarkupMode = false;
    ExportIdPrefix = "";
    // The leaf is written with "lexical" beside the "wh" that the text gave it.
    EXPECT_EQ(text, "<eTree fun='PU' cat='CL'>\n"
                    " <eTree fun='SU' cat='NP' feats='(wh,lexical)'>who</eTree>\n"
                    "</eTree>\n");
}

TEST_F(TreeWriter, FixtureTreesReadWriteAndReadBackTheSame)
{
    const std::string text = fixture("corpus_trees.txt");
    ASSERT_FALSE(text.empty());
    std::vector<TreePtr> trees = ReadTreesText(text);
    ASSERT_EQ(trees.size(), 5u);
    std::string written;
    for (TreePtr& tree : trees) {
        ExpectConsistent(tree.get());
        std::string one = WriteTreeString(tree.get());
        // Each tree is read again by itself, with blank-line mode switched off once more by
        // ReadTreesText.
        TreePtr again = ReadTreeText(one);
        std::string why;
        EXPECT_TRUE(SameTree(tree.get(), again.get(), &why)) << why;
        // Writing a second time also catches differences that the outline used by SameTree does
        // not show.
        EXPECT_EQ(WriteTreeString(again.get()), one);
        // The added line feed makes the blank line that separates trees in the fixture.
        written += one + "\n";
    }
    EXPECT_EQ(written, text); // the fixture is in the writer's own form
}

} // namespace
