// text_sink.cpp: the text sink (a sink dialog's pending line or a tree
// window's text pane) and the tree, sentence and text-list writers into it.
#include "corpus/text_sink.h"

#include "core/display_coding.h"
#include "core/scratch.h"
#include "corpus/label_text.h"
#include "corpus/services.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "platform/win_messages.h"
#include "platform/window.h"
#include "query/node_logic.h"
#include "query/node_spec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Turns trees, sentences and text lists into text for one of two targets. SinkAppendText,
// SinkAppendChar and SinkLineBreak ask TextSinkDialogLine first: a non-null line is filled within
// its size, otherwise the text goes through pane_append to OutputTreeWindow. The writers further
// down use only these primitives, so they need not know the target. WriteTreeToPane recurses and
// gives a node its own line; WriteSentenceToPane stays flat and walks only the root's direct
// children.
HWND OutputTreeWindow = nullptr;

namespace {

// EM_REPLACESEL replaces the current selection, so the text lands at the caret, and text selected
// at that moment would be overwritten. Its 0 argument keeps the insertion out of the control's
// undo. Without a window the text is dropped.
void pane_append(const char* text)
{
    if (OutputTreeWindow)
        SendMessage(OutputTreeWindow, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
}

// Going through the list's words squeezes runs of blanks to one and leaves a blank after the last
// word, so the next item can follow directly.
void sink_words(const DLLIST* list)
{
    for (const std::string& word : TextListWords(list)) {
        SinkAppendText(word.c_str());
        SinkAppendChar(' ');
    }
}

} // namespace

std::size_t SinkAppendText(const char* text)
{
    if (!text)
        return 0;
    const std::size_t length = std::strlen(text);
    if (char* line = TextSinkDialogLine()) {
        // The plain copy serves only when neither coding nor lower case is wanted. One byte stays
        // reserved for the terminator: with room for 3 more characters, a text of 5 is cut to its
        // first 3.
        if (DisplayPlainOutput && !DisplayLowerCase) {
            const std::size_t used = strnlen(line, TextSinkLineSize - 1);
            const std::size_t n = std::min(length, TextSinkLineSize - 1 - used);
            std::memcpy(line + used, text, n);
            line[used + n] = '\0';
        } else {
            AppendDisplayCoded(line, TextSinkLineSize, text);
        }
        // The full length of the text is returned even when the line had room for only part of it.
        return length;
    }
    pane_append(text);
    return length;
}

void SinkAppendChar(char character)
{
    if (char* line = TextSinkDialogLine()) {
        auto c = static_cast<unsigned char>(character);
        // Lower case must come before bit 7 is set, because a coded letter no longer lies between
        // 'A' and 'Z'. 'A' (65) becomes 97 and then, coded, 225; a blank (32) stays as it is.
        if (DisplayLowerCase && c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (!DisplayPlainOutput && c >= 33 && c <= 126)
            c |= 128;
        const std::size_t used = strnlen(line, TextSinkLineSize - 1);
        // Room is needed for the character and the terminator; on a full line the character is
        // dropped.
        if (used + 1 < static_cast<std::size_t>(TextSinkLineSize)) {
            line[used] = static_cast<char>(c);
            line[used + 1] = '\0';
        }
        return;
    }
    // The pane gets the character as given, without lower case or coding.
    const char text[2] = {character, '\0'};
    pane_append(text);
}

void SinkIndent(int count)
{
    for (int i = 0; i < count; ++i)
        SinkAppendText("  ");
}

// Output longer than ScratchText is cut by vsnprintf. ScratchText is overwritten by the call, so
// no argument may point into it.
void SinkPrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(ScratchText, ScratchTextSize, format, arguments);
    va_end(arguments);
    SinkAppendText(ScratchText);
}

void SinkLineBreak()
{
    if (TextSinkDialogLine())
        FlushSinkLineToList();
    else
        pane_append("\r\n");
}

// A null or blank list has no words and writes nothing, not even a line break.
void WriteTextListToPane(const DLLIST* list, bool bracketed)
{
    for (const std::string& line : WrappedTextLines(list)) {
        if (bracketed)
            SinkAppendChar('[');
        SinkAppendText(line.c_str());
        if (bracketed)
            SinkAppendChar(']');
        SinkLineBreak();
    }
}

// Writes the node before its children, one blank of indent per level. The node's textBefore and
// textAfter lines enclose the whole subtree and are not indented themselves.
void WriteTreeToPane(TreeNode* node, int indent)
{
    if (!node)
        return;
    WriteTextListToPane(node->textBefore, true);
    for (int i = 0; i < indent; ++i)
        SinkAppendChar(' ');
    // A node with a spec shows its logic, if it has one, in place of function, category and
    // features; its codes follow at the end of the line.
    if (node->spec) {
        if (node->spec->logic) {
            char text[ScratchTextSize] = "";
            FormatNodeLogic(node->spec->logic, text, sizeof text, 900, 4607);
            SinkAppendText(text);
        }
    } else {
        if (const char* name = node->FunctionName(false)) {
            SinkAppendText(name);
            SinkAppendChar(',');
        }
        if (const char* name = node->CategoryName())
            SinkAppendText(name);
        // A leaf is asked for feature text only when it has features to show; a node with children
        // is asked regardless.
        if (node->firstChild || node->FeaturesToShow()) {
            char features[ScratchTextSize] = "";
            node->AppendFeatureText(features, sizeof features, ~(LabelBitWord | LabelBitSeveralWords),
                                    sizeof features, AllSlots);
            SinkAppendText(features);
        }
    }
    if (node->word && node->word->text) {
        SinkAppendChar(' ');
        SinkAppendChar('{');
        SinkAppendText(WordOutputText(node->word));
        SinkAppendChar('}');
    }
    if (node->spec)
        if (const char* codes = FormatNodeSpecCodes(node->spec)) {
            const std::string text = std::string(" [") + codes + "]";
            SinkAppendText(text.c_str());
        }
    // The line must end before the recursion, or the first child would continue the parent's line.
    SinkLineBreak();
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        WriteTreeToPane(child, indent + 1);
    WriteTextListToPane(node->textAfter, true);
}

void WriteSentenceToPane(TreeNode* root)
{
    if (!root)
        return;
    root->NumberDittoChains();
    sink_words(root->textBefore);
    if (const char* name = root->CategoryName()) {
        SinkAppendText(name);
        SinkAppendChar(' ');
    }
    if (const char* name = root->FunctionName(false)) {
        SinkAppendText(name);
        SinkAppendChar(' ');
    }
    // Counts the "<IGN(begin)>" marks still open. Before a child's word the count is brought to
    // the child's `ignored`, with negative values taken as 0.
    int level = 0;
    for (TreeNode* child = root->firstChild; child; child = child->nextSibling) {
        SinkLineBreak();
        SinkAppendText("  ");
        const int target = std::max(child->ignored, 0);
        if (target == level) {
            sink_words(child->textBefore);
        } else {
            // When the level changes, the marks go in front of the first "<=>" of the text. Going
            // from level 0 to 2 with "a <=> b" writes "a <IGN(begin)> <IGN(begin)> <=> b". Without
            // "<=>" the whole text comes before the marks.
            const std::string text = TextListString(child->textBefore);
            const std::size_t split = text.find("<=>");
            // SetTextListString deletes the list it is given, so the temporary must start as null;
            // it is deleted here after use.
            DLLIST* before = nullptr;
            SetTextListString(before, split == std::string::npos ? text : text.substr(0, split));
            sink_words(before);
            DLLIST::DeleteList(before);
            // At most one of the two loops runs, depending on whether the level rises or falls.
            for (; level < target; ++level)
                SinkAppendText("<IGN(begin)> ");
            for (; level > target; --level)
                SinkAppendText("<IGN(end)> ");
            if (split != std::string::npos) {
                DLLIST* after = nullptr;
                SetTextListString(after, text.substr(split));
                sink_words(after);
                DLLIST::DeleteList(after);
            }
        }
        if (child->word && child->word->text) {
            SinkAppendText(WordOutputText(child->word));
            SinkAppendChar(' ');
        }
        if (const char* category = child->CategoryName()) {
            SinkAppendText("<tag ");
            SinkAppendText(category);
            // A discontinuity alone is enough to ask for feature text, even when the child has no
            // features to show.
            if (child->FeaturesToShow() || (child->link && child->link->discontinuity != 0)) {
                char features[ScratchTextSize] = "";
                child->AppendFeatureText(features, sizeof features, WordTagMask, sizeof features, AllSlots);
                SinkAppendText(features);
            }
            // Position 0 prints nothing; position 2 with length 3 prints ":2/3".
            if (child->link && child->link->position != 0)
                SinkPrintf(":%d/%d", child->link->position, child->link->length);
            SinkAppendChar('>');
            SinkAppendChar(' ');
        }
    }
    // Closes what the last child left open, so begins and ends balance before the root's closing
    // text.
    for (; level > 0; --level)
        SinkAppendText("<IGN(end)> ");
    sink_words(root->textAfter);
    SinkLineBreak();
}
