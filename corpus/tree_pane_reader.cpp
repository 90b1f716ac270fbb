// tree_pane_reader.cpp: the tree text and the sentence text read back from
// the lines of a text pane.
#include "corpus/tree_pane_reader.h"

#include "core/charlist.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_record.h"
#include "platform/win_messages.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The state of the sentence-text token reader.
struct TokenCursor {
    std::vector<std::string> lines;
    std::size_t line = 0;
    // Index of the next unread character in lines[line]. It goes back to 0 whenever the reader
    // steps to another line.
    std::size_t column = 0;
    std::string pushed;
    bool hasPushed = false;
};
// One cursor serves the whole module, so one text is read at a time, and BeginEditTextLines must
// run before the first token is asked for.
TokenCursor g_cursor;

std::string without_cr(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool is_blank(unsigned char c) { return c >= 1 && c <= 32; }

bool starts_with_ignoring_case(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && SameTextIgnoringCase(text.substr(0, n).c_str(), prefix);
}

// The node text of the next node line of the pane; text lines before it go
// to the node's text before, and its count of leading blanks to its number.
std::string next_node_line(TreeNode* node, const std::vector<std::string>& lines, std::size_t& at)
{
    DLLIST::DeleteList(node->textBefore);
    node->textBefore = nullptr;
    while (at < lines.size()) {
        const std::string line = without_cr(lines[at++]);
        std::size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ')
            ++blanks;
        // Each line overwrites the count, so the node ends up with the indent of the line that is
        // returned, not of a text line skipped before it. Tabs do not count.
        node->number = static_cast<int>(blanks);
        const std::string rest = line.substr(blanks);
        if (rest.find_first_not_of(" \t") == std::string::npos)
            continue;
        // The text runs from the first bracket to the last "]" of the line: "[a] b] c" is kept as
        // "a] b", and what follows is dropped.
        if (rest[0] == '[' && rest.find(']') != std::string::npos) {
            const std::string text = rest.substr(1, rest.rfind(']') - 1);
            AppendToCharList(node->textBefore, text.c_str());
            continue;
        }
        // A "^" line opens a stretch that is skipped up to and including the next line holding a
        // "#". The search starts on the line after the "^", and without a "#" it uses up all
        // remaining lines.
        if (rest[0] == '^') {
            while (at < lines.size() && lines[at++].find('#') == std::string::npos) {}
            continue;
        }
        return rest;
    }
    // Blank lines are never returned, so an empty string can only mean that the lines ran out.
    // Text lines gathered on the way stay in the node's textBefore for the caller to move.
    return std::string();
}

// A whole mark-up group, from its opening marker to the matching closing one.
void read_group(const std::string& opening, DLLIST*& list)
{
    AppendToCharList(list, opening.c_str());
    // The three marker kinds share one count: "<&> <O> x </O> </&>" goes 1, 2, 2, 1, 0. A group
    // left open takes every token to the end of the text.
    int depth = 1;
    while (depth > 0) {
        const std::string token = ReadEditTextToken();
        if (token.empty())
            break;
        if (IsOpeningMarker(token))
            ++depth;
        else if (IsClosingMarker(token))
            --depth;
        AppendToCharList(list, token.c_str());
    }
}

// Is the token after a word its tag? Markers that have a meaning of their
// own (ignored stretches, groups, pauses) are not tags, even untagged words
// may be followed by them.
bool is_word_tag(const std::string& token)
{
    if (token.size() < 2 || token[0] != '<' || token[1] == '/')
        return false;
    if (SameTextIgnoringCase(token.c_str(), "<IGN(begin)>") ||
        SameTextIgnoringCase(token.c_str(), "<IGN(end)>"))
        return false;
    return !IsOpeningMarker(token) && token != "<,>" && token != "<,,>" && token.compare(0, 3, "<*>") != 0;
}

// The tag after a word: "<tag CAT(features):position/length>".
void read_word_tag(TreeNode* leaf, std::string tag)
{
    // For "<tag N(com):1/2>" the steps below leave "N(com):1/2", read length 2 after the slash and
    // position 1 before it, then cut at the colon, so "N(com)" is parsed as the label.
    tag.erase(0, 1); // "<"
    if (starts_with_ignoring_case(tag, "tag") && tag.size() > 3 &&
        is_blank(static_cast<unsigned char>(tag[3])))
        tag.erase(0, 4);
    if (!tag.empty())
        tag.pop_back(); // ">"
    const std::size_t slash = tag.rfind('/');
    // Both a final digit and a slash are required, so a slash inside the feature brackets, as in
    // "N(a/b)", is not taken for a ditto number.
    if (!tag.empty() && tag.back() >= '0' && tag.back() <= '9' && slash != std::string::npos) {
        const int length = std::atoi(tag.c_str() + slash + 1);
        std::size_t digits = slash;
        while (digits > 0 && tag[digits - 1] >= '0' && tag[digits - 1] <= '9')
            --digits;
        const int position = std::atoi(tag.substr(digits, slash - digits).c_str());
        leaf->SetDittoPart(position, length);
        if (digits > 0 && tag[digits - 1] == ':')
            --digits;
        tag.erase(digits);
    }
    leaf->ParseCategoryLabel(tag.c_str());
}

} // namespace

std::vector<std::string> ReadPaneLines(HWND pane)
{
    std::vector<std::string> lines;
    if (!pane)
        return lines;
    const auto count = static_cast<int>(SendMessage(pane, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const LRESULT start = SendMessage(pane, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        // EM_LINELENGTH wants a character index, not a line number, which is why EM_LINEINDEX is
        // asked first.
        const auto length = static_cast<std::size_t>(std::max<LRESULT>(
            0, SendMessage(pane, EM_LINELENGTH, static_cast<WPARAM>(start < 0 ? 0 : start), 0)));
        // EM_GETLINE reads the buffer's size from its first two bytes.
        std::vector<char> buffer(std::max<std::size_t>(length + 1, 4), '\0');
        // The size field is 16 bits wide, hence the cap. The minimum of 4 bytes leaves room for
        // the field even when the line is empty.
        const auto room = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), 0xFFFF));
        std::memcpy(buffer.data(), &room, sizeof room);
        const LRESULT copied =
            SendMessage(pane, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer.data()));
        // EM_GETLINE writes no terminating zero, so the returned count sets the string's length.
        // For an empty line it is 0, which keeps the size bytes out of the text.
        lines.emplace_back(buffer.data(), static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    }
    return lines;
}

TreeNode* ReadTreeFromLines(TreeNode* root, const std::vector<std::string>& lines)
{
    ResetTreeReader();
    // Clear frees nothing, so the root passed in must not own any parts or children at this point.
    root->Clear();
    std::size_t at = 0;
    root->ParseTreeLine(next_node_line(root, lines, at).c_str());
    root->number = 0;
    TreeNode* previous = root;
    for (;;) {
        TreeNode* node = TreeNode::NewCleared();
        if (!node)
            break;
        const std::string text = next_node_line(node, lines, at);
        // The tree ends at the first line that does not parse, or at the end of the lines. Text
        // lines collected for this node then belong after the tree, and they are handed to the
        // root before the node that owns them is destroyed.
        if (text.empty() || node->ParseTreeLine(text.c_str()) == 0) {
            PrependTextList(root->textAfter, node->textBefore);
            node->DestroyAndFree();
            break;
        }
        AttachNodeByIndent(node, previous);
        previous = node;
    }
    return root;
}

TreeNode* ReadTreeFromEdit(TreeNode* root, HWND pane) { return ReadTreeFromLines(root, ReadPaneLines(pane)); }

void BeginEditTextLines(const std::vector<std::string>& lines)
{
    // Replacing the whole cursor also drops a token pushed back while an earlier text was being
    // read.
    g_cursor = TokenCursor{};
    for (const std::string& line : lines)
        g_cursor.lines.push_back(without_cr(line));
}

void BeginEditText(HWND pane) { BeginEditTextLines(ReadPaneLines(pane)); }

void PushBackEditTextToken(const std::string& token)
{
    // There is room for one token, and a second push before the next read would overwrite the
    // first. The line and column stay where they are.
    g_cursor.pushed = token;
    g_cursor.hasPushed = true;
}

// An empty result means the end of the text, since every branch below takes at least one
// character.
std::string ReadEditTextToken()
{
    TokenCursor& c = g_cursor;
    if (c.hasPushed) {
        c.hasPushed = false;
        return c.pushed;
    }
    // Blanks, control characters, line ends and "#" comments before the token.
    while (c.line < c.lines.size()) {
        const std::string& line = c.lines[c.line];
        while (c.column < line.size() && is_blank(static_cast<unsigned char>(line[c.column])))
            ++c.column;
        // A "#" starts a comment only where a token could begin; in "a#b" it is part of the word.
        if (c.column >= line.size() || line[c.column] == '#') {
            ++c.line;
            c.column = 0;
            continue;
        }
        break;
    }
    if (c.line >= c.lines.size())
        return std::string();
    const std::string& line = c.lines[c.line];
    const std::size_t start = c.column;
    std::string token;
    if (line[start] == '<') {
        // Mark-up runs to the first ">" and may contain blanks, so "<tag N(com)>" is one token.
        const std::size_t close = line.find('>', start);
        if (close == std::string::npos) {
            // The missing ">" is added because read_word_tag removes the last character of a tag
            // as its bracket.
            token = line.substr(start) + ">";
            c.column = line.size();
        } else {
            token = line.substr(start, close + 1 - start);
            c.column = close + 1;
        }
    } else if (line[start] == '"') {
        // The token keeps its quotes and may hold blanks, but it does not run past the end of the
        // line.
        const std::size_t close = line.find('"', start + 1);
        c.column = close == std::string::npos ? line.size() : close + 1;
        token = line.substr(start, c.column - start);
    } else if (IsClosingBracket(static_cast<unsigned char>(line[start]))) {
        // A closing bracket at the start of a token is a word of its own, not
        // the end of the text.
        token = line.substr(start, 1);
        c.column = start + 1;
    } else {
        std::size_t end = start;
        while (end < line.size() && !is_blank(static_cast<unsigned char>(line[end])) &&
               !IsClosingBracket(static_cast<unsigned char>(line[end])))
            ++end;
        token = line.substr(start, end - start);
        c.column = end;
    }
    return token;
}

// Unlike the ignored-stretch markers, these are compared with case. Each one needs its partner in
// IsClosingMarker, or read_group would not find the end of the group.
bool IsOpeningMarker(const std::string& token)
{
    return token == "<EXTM(begin)>" || token == "<&>" || token == "<O>";
}

bool IsClosingMarker(const std::string& token)
{
    return token == "<EXTM(end)>" || token == "</&>" || token == "</O>";
}

// The result is a flat tree: every word becomes a leaf directly under the root, in reading order.
TreeNode* ReadSentenceTextFromLines(TreeNode* root, const std::vector<std::string>& lines)
{
    ResetTreeReader();
    root->Clear();
    BeginEditTextLines(lines);
    std::string token = ReadEditTextToken();
    while (!token.empty() && token[0] == '<') {
        if (IsOpeningMarker(token))
            read_group(token, root->textBefore);
        else
            AppendToCharList(root->textBefore, token.c_str());
        token = ReadEditTextToken();
    }
    // The first two tokens after the leading mark-up are the root's category and function, in that
    // order; words start with the third.
    if (!token.empty()) {
        root->SetCategoryByName(token.c_str());
        token = ReadEditTextToken();
        if (!token.empty())
            root->SetFunctionByName(token.c_str());
    }
    // Mark-up met since the last word, waiting for the next leaf to take it as its text before.
    DLLIST* pending = nullptr;
    int depth = 0;
    TreeNode* last = nullptr;
    for (token = ReadEditTextToken(); !token.empty(); token = ReadEditTextToken()) {
        std::string wordText;
        if (IsOpeningMarker(token)) {
            read_group(token, pending);
            continue;
        }
        if (SameTextIgnoringCase(token.c_str(), "<IGN(begin)>")) {
            ++depth;
            continue;
        }
        if (SameTextIgnoringCase(token.c_str(), "<IGN(end)>")) {
            // A stray end marker leaves the depth at 0, so it cannot cancel a stretch that begins
            // later.
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (token.compare(0, 3, "<*>") == 0) {
            // The marker and the token after it form one word without a blank between them: "<*>"
            // and "abc" give "<*>abc", cut to 299 characters.
            wordText = token + ReadEditTextToken();
            if (wordText.size() > 299)
                wordText.resize(299);
        } else if (token == "<,>" || token == "<,,>") {
            // Pauses become leaves of their own, while other mark-up is kept as text.
            wordText = token;
        } else if (token[0] == '<') {
            AppendToCharList(pending, token.c_str());
            continue;
        } else {
            wordText = token;
        }
        TreeNode* leaf = TreeNode::NewCleared();
        if (!leaf)
            break;
        // The leaf takes over the list, so pending must be emptied or the next leaf would share
        // it.
        leaf->textBefore = pending;
        pending = nullptr;
        leaf->ignored = depth;
        if (WordRecord* word = NewWordRecord()) {
            InitWordFromText(word, wordText.c_str(), leaf, nullptr);
            leaf->word = word;
            AppendReaderWord(word);
        }
        // A tag can only be recognised by reading one token ahead. In "walk <,>" the pause is no
        // tag, so it is pushed back and the loop makes it the next leaf.
        const std::string tag = ReadEditTextToken();
        if (is_word_tag(tag))
            read_word_tag(leaf, tag);
        else if (!tag.empty())
            PushBackEditTextToken(tag);
        leaf->parent = root;
        // Keeping the last leaf at hand lets each new one be appended without walking the chain,
        // and childCount grows with it.
        if (last)
            last->nextSibling = leaf;
        else
            root->firstChild = leaf;
        last = leaf;
        ++root->childCount;
    }
    // Mark-up after the last word has no leaf to go to, so it becomes the root's text after the
    // tree.
    PrependTextList(root->textAfter, pending);
    return root;
}

TreeNode* ReadSentenceTextFromEdit(TreeNode* root, HWND pane)
{
    return ReadSentenceTextFromLines(root, ReadPaneLines(pane));
}
