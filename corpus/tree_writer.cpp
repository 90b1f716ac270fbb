// tree_writer.cpp: the file writers of trees: tree text, running text, mark-up
// elements, the sentence text, and wrapped text lists.
#include "corpus/tree_writer.h"

#include "core/scratch.h"
#include "corpus/label_text.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_export.h"
#include "corpus/word_record.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <algorithm>
#include <cstring>
#include <string>

// Writes a tree to an open file by one recursion, WriteTree, which puts out a node's text before
// it, its head, its word and tag, its children, and then the closing marks. The mode and the
// switches below decide which of these parts appear and whether a node has its own line or runs
// on. Those switches are globals read at every node, so they must stay unchanged during a write.
// The word counter runs on across calls. WriteSentenceText does not use that recursion: it goes
// once over the root's direct children and carries the open ignore level from one to the next.
bool WriteMarkupMode = false;
bool WriteTextLists = true;
bool WriteMatchMarks = false;
bool WriteConcordance = false;
WordRecord* ConcordanceAnchors[2] = {nullptr, nullptr};
int WriteWordCounter = 0;

namespace {

constexpr int kFragmentFormatMode = 4607;
constexpr unsigned kFragmentFormatWidth = 900;

void write_indent(std::FILE* file, int indent)
{
    for (int i = 0; i < indent; ++i)
        std::fputc(' ', file);
}

// The head of a tree-text line: the label of a corpus node, or the formula of
// a fragment node, and a blank.
void write_tree_head(TreeNode* node, std::FILE* file)
{
    if (node->spec) {
        if (node->spec->logic) {
            char text[ScratchTextSize] = "";
            FormatNodeLogic(node->spec->logic, text, sizeof text, kFragmentFormatWidth, kFragmentFormatMode);
            std::fputs(text, file);
        }
    } else {
        if (const char* name = node->FunctionName(false))
            std::fputs(name, file);
        std::fputc(',', file);
        if (const char* name = node->CategoryName())
            std::fputs(name, file);
        // A node with children gets its feature text even when FeaturesToShow gives zero; a leaf
        // gets it only when that is non-zero.
        if (node->firstChild || node->FeaturesToShow()) {
            char features[ScratchTextSize] = "";
            node->AppendFeatureText(features, sizeof features, TreeFileFeatureMask, 100, AllSlots);
            std::fputs(features, file);
        }
    }
    std::fputc(' ', file);
}

// Tells whether a tab goes before the word: it does before the word after the first anchor and
// before the second anchor itself. With words A B C D and the anchors A and D, the tabs stand
// before B and D, so B C is the middle column.
bool is_anchor(const WordRecord* word)
{
    if (!ConcordanceAnchors[0] && !ConcordanceAnchors[1])
        return false;
    return word == ConcordanceAnchors[1] || (ConcordanceAnchors[0] && word == ConcordanceAnchors[0]->next);
}

// Steps back over the blank written after the last word (running text).
void step_back(std::FILE* file)
{
    // The next write overwrites the byte stepped over. A position of 0, or the -1 of a failed
    // ftell, leaves the stream where it is.
    long at = std::ftell(file);
    if (at > 0)
        std::fseek(file, at - 1, SEEK_SET);
}

} // namespace

void WriteTextList(const DLLIST* list, std::FILE* file, bool lineMode)
{
    const std::vector<std::string> lines = WrappedTextLines(list);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lineMode) {
            if (!WriteMarkupMode)
                std::fputc('[', file);
            std::fputs(lines[i].c_str(), file);
            if (!WriteMarkupMode)
                std::fputc(']', file);
            std::fputc('\n', file);
        } else {
            std::fputs(lines[i].c_str(), file);
            std::fputc(i + 1 < lines.size() ? '\n' : ' ', file);
        }
    }
}

void WriteTree(TreeNode* node, std::FILE* file, int indent, int mode)
{
    if (!node || !file)
        return;
    const bool treeForm = mode == WriteTreeText;
    // In line mode each node ends its own line. Otherwise nodes share a line and the blank written
    // after each word keeps them apart.
    const bool lineMode = treeForm || (WriteMarkupMode && mode == WriteRunningTags);
    if (WriteTextLists)
        WriteTextList(node->textBefore, file, lineMode);

    bool wroteHead = false;
    // The index into ElementNames is kept, and not the head's text, because the children's heads
    // go through ScratchText before this node's closing tag is written. It stays -1 when no
    // element was opened, and then none is closed.
    int element = -1;
    if (WriteMarkupMode) {
        // In mark-up, tree text gives every node an element, running text with tags gives one to
        // word nodes and highlighted nodes, and plain running text to highlighted nodes only.
        if (node->highlight || treeForm || (node->word && mode == WriteRunningTags)) {
            write_indent(file, indent);
            // The head's text is left in ScratchText and must be written at once, before another
            // call fills that buffer.
            element = node->WriteElementHead();
            std::fputs(ScratchText, file);
            wroteHead = true;
        }
    } else if (treeForm) {
        // The mark comes before the indentation, so it stands in the first column at every depth,
        // and a blank there keeps unmarked lines aligned.
        if (WriteMatchMarks)
            std::fputc(node->highlight ? '*' : ' ', file);
        write_indent(file, indent);
        write_tree_head(node, file);
        wroteHead = true;
    } else if (node->highlight && !WriteConcordance) {
        // Opens a highlighted stretch; the "]* " near the end of this function closes it, after
        // the whole subtree.
        std::fputs("*[", file);
    }

    WordRecord* word = node->word;
    const bool hasText = word && word->text;
    if (hasText) {
        if (node->spec)
            std::fputc(':', file);
        if (WriteConcordance && is_anchor(word))
            std::fputc('\t', file);
        WriteWordMarkup(word, file, !treeForm || WriteMarkupMode);
    }

    if (!WriteMarkupMode) {
        if (mode == WriteRunningTags && node->word) {
            if (const char* category = node->CategoryName()) {
                std::fputs(" <", file);
                std::fputs(category, file);
                if (node->FeaturesToShow()) {
                    char features[ScratchTextSize] = "";
                    node->AppendFeatureText(features, sizeof features, WordTagMask, sizeof features,
                                            AllSlots);
                    std::fputs(features, file);
                }
                if (node->link)
                    std::fputs(FormatDittoPart(node->link), file);
                std::fputc('>', file);
            }
        } else if (treeForm && node->spec) {
            if (const char* codes = FormatNodeSpecCodes(node->spec)) {
                std::fputs(" [", file);
                std::fputs(codes, file);
                std::fputc(']', file);
            }
        }
    }
    // The number keeps its sign: 3 is written as "+3" and -2 as "+-2". Zero counts as no number.
    if (treeForm && wroteHead && node->spec && node->number != 0)
        std::fprintf(file, "+%d", node->number);

    // A leaf's closing tag follows its word on the same line. A node with children closes after
    // them, on a line indented like its head.
    if (!node->firstChild) {
        if (element >= 0)
            std::fprintf(file, "</%s>", ElementNames[element]);
        if (wroteHead && lineMode)
            std::fputc('\n', file);
    } else {
        if (wroteHead && lineMode)
            std::fputc('\n', file);
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            WriteTree(child, file, indent + 1, mode);
        if (WriteMarkupMode && element >= 0) {
            write_indent(file, indent);
            std::fprintf(file, "</%s>", ElementNames[element]);
            if (treeForm || (!node->word && node->highlight))
                std::fputc('\n', file);
        }
    }

    if (!lineMode) {
        // A highlighted phrase finds the blank of its last word already written, so it steps back
        // over it: "*[the cat " becomes "*[the cat]* ". A highlighted word node comes here before
        // any blank was written, so it has nothing to step over, and it is not counted as a word
        // below.
        if (!WriteMarkupMode && node->highlight) {
            if (!node->word)
                step_back(file);
            std::fputs(WriteConcordance ? " " : "]* ", file);
        } else if (node->word) {
            if (!WriteConcordance)
                ++WriteWordCounter;
            // Running text breaks after every eighth counted word, but not after the last word,
            // which has no next. Concordance lines neither count nor break, so a hit stays on one
            // line.
            const bool breakLine = !WriteConcordance && WriteWordCounter % 8 == 0 && word->next;
            std::fputc(breakLine ? '\n' : ' ', file);
        }
    }
    if (WriteTextLists)
        WriteTextList(node->textAfter, file, lineMode);
}

void WriteSentenceText(TreeNode* root, std::FILE* file)
{
    if (!root || !file)
        return;
    // Done before the loop, which prints the position and length held in each child's link.
    root->NumberDittoChains();
    WriteTextList(root->textBefore, file, false);
    if (const char* name = root->CategoryName())
        std::fprintf(file, "%s ", name);
    if (const char* name = root->FunctionName(false))
        std::fprintf(file, "%s ", name);
    // The number of "<IGN(begin)>" marks still open. With children whose ignored values are 0, 2
    // and 1, two begin marks precede the second, one end mark precedes the third, and the last end
    // mark follows the loop. Negative values count as 0.
    int level = 0;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling) {
        std::fputs("\n ", file);
        const int target = std::max(child->ignored, 0);
        if (target == level) {
            WriteTextList(child->textBefore, file, false);
        } else {
            const std::string text = TextListString(child->textBefore);
            // Where the level changes, text up to "<=>" stays outside the new marks and the rest
            // goes after them: "a <=> b" on entering one level gives "a <IGN(begin)> <=> b ".
            // Without "<=>" the whole text goes before the marks. Trailing blanks are cut because
            // each piece is written with one of its own.
            const std::size_t split = text.find("<=>");
            std::string before = split == std::string::npos ? text : text.substr(0, split);
            while (!before.empty() && before.back() == ' ')
                before.pop_back();
            if (!before.empty())
                std::fprintf(file, "%s ", before.c_str());
            // At most one of these two loops runs, since the level is either below or above the
            // target.
            for (; level < target; ++level)
                std::fputs("<IGN(begin)> ", file);
            for (; level > target; --level)
                std::fputs("<IGN(end)> ", file);
            if (split != std::string::npos) {
                std::string after = text.substr(split);
                while (!after.empty() && after.back() == ' ')
                    after.pop_back();
                std::fprintf(file, "%s ", after.c_str());
            }
        }
        if (child->word && child->word->text)
            std::fprintf(file, "%s ", WordOutputText(child->word));
        if (const char* category = child->CategoryName()) {
            std::fprintf(file, "<tag %s", category);
            // The slot features are written too, not only with extra features
            // or a discontinuity: left out, they would be lost when the text is read back.
            if (child->FeaturesToShow() || (child->link && child->link->discontinuity != 0)) {
                char features[ScratchTextSize] = "";
                child->AppendFeatureText(features, sizeof features, WordTagMask, sizeof features, AllSlots);
                std::fputs(features, file);
            }
            // Position 2 in a chain of 3 is written as ":2/3"; position 0 writes nothing.
            if (child->link && child->link->position != 0)
                std::fprintf(file, ":%d/%d", child->link->position, child->link->length);
            std::fputs("> ", file);
        }
    }
    // Closes what the last child left open, so begin and end marks balance in every sentence.
    for (; level > 0; --level)
        std::fputs("<IGN(end)> ", file);
    WriteTextList(root->textAfter, file, false);
    std::fputc('\n', file);
}
