// tree_reader.cpp: the file reader of the tree text format (corpus files,
// edited trees, fragment files) and the attachment of nodes by indentation.
//
// Line ends are counted to find the end of a tree in blank-line mode: after
// a node line, and after a text line that ends in "]", the line feed is put
// back, so that an empty line that follows shows as two line feeds in a row.
#include "corpus/tree_reader.h"

#include "core/charlist.h"
#include "core/token_reader.h"
#include "corpus/text_lists.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_record.h"
#include "platform/stream_buffer.h"

#include <cstring>

namespace {

// The next byte as ReadTextByte reads it: taken straight from the stream's
// buffer when that shows a byte that reads as itself, so that a line costs
// no call per byte; a CR (perhaps the start of a line end of two bytes) and
// the buffer's end are left to ReadTextByte.
inline int read_byte(std::FILE* file)
{
    const StreamAhead ahead = BufferedAhead(file);
    if (ahead.begin < ahead.end && *ahead.begin != '\r') {
        TakeBuffered(file, ahead.begin + 1);
        return *ahead.begin;
    }
    return ReadTextByte(file);
}

// Appends the buffered bytes from the reading place up to the first line feed
// or CR to `text` and takes them; true when a line feed ended the run (it is
// taken too).
bool take_buffered_line(std::FILE* file, std::string& text)
{
    const StreamAhead ahead = BufferedAhead(file);
    if (ahead.begin >= ahead.end)
        return false;
    const std::size_t size = static_cast<std::size_t>(ahead.end - ahead.begin);
    const auto* feed = static_cast<const unsigned char*>(std::memchr(ahead.begin, '\n', size));
    const unsigned char* stop = feed ? feed : ahead.end;
    if (const void* cr = std::memchr(ahead.begin, '\r', static_cast<std::size_t>(stop - ahead.begin)))
        stop = static_cast<const unsigned char*>(cr);
    text.append(reinterpret_cast<const char*>(ahead.begin), static_cast<std::size_t>(stop - ahead.begin));
    const bool ended = stop == feed;
    TakeBuffered(file, ended ? stop + 1 : stop);
    return ended;
}

// Reads the indentation of a line (a blank counts 1, a tab 3) and returns the
// byte after it, taken (EOF at the end).
int read_indent(std::FILE* file, int& indent)
{
    for (;;) {
        const StreamAhead ahead = BufferedAhead(file);
        const unsigned char* p = ahead.begin;
        for (; p < ahead.end && (*p == ' ' || *p == '\t'); ++p)
            indent += *p == '\t' ? 3 : 1;
        if (p < ahead.end && *p != '\r') {
            TakeBuffered(file, p + 1);
            return *p;
        }
        if (p != ahead.begin)
            TakeBuffered(file, p);
        const int c = ReadTextByte(file);
        if (c != ' ' && c != '\t')
            return c;
        indent += c == '\t' ? 3 : 1;
    }
}

// Reads up to the line feed (consumed, not stored) or the end of the file
// into `text`, after what it holds; false when the end came first.
bool read_to_line_end(std::FILE* file, std::string& text)
{
    for (;;) {
        if (take_buffered_line(file, text))
            return true;
        const int c = ReadTextByte(file);
        if (c == EOF)
            return false;
        if (c == '\n')
            return true;
        text.push_back(static_cast<char>(c));
    }
}

void unread_byte(int c, std::FILE* file)
{
    if (c != EOF && !PutBackBuffered(file, c))
        std::ungetc(c, file);
}

// Control characters that separate lines (bytes 1 to 31); the blank and the
// tab are indentation and stay.
bool is_line_control(int c) { return c >= 1 && c <= 31 && c != '\t'; }

// Reads the rest of a text line after its "[": blanks and line ends after
// the "[" are skipped, then everything up to the line feed, which is consumed.
// The whole line is kept, however long, so that no part of it is read as a
// node line.
std::string read_text_line(std::FILE* file)
{
    int c;
    do
        c = read_byte(file);
    while (c != EOF && IsBlankChar(c));
    std::string text;
    if (c != EOF) {
        text.push_back(static_cast<char>(c));
        read_to_line_end(file, text);
    }
    return text;
}

// Skips to the end of the line that holds the next "#" (a "^" comment).
void skip_comment(std::FILE* file)
{
    int c;
    do
        c = read_byte(file);
    while (c != EOF && c != '#');
    while (c != EOF && c != '\n')
        c = read_byte(file);
}

int parse_node(TreeNode* node, const std::string& text, int mode)
{
    if (mode & TreeModeFragment)
        return node->ParseFragmentLine(text.c_str(), true);
    return node->ParseTreeLine(text.c_str());
}

// A new node that takes the root's label and word, so that a node read after
// a word-bearing root can be its sibling under a new "PU" root.
void split_root(TreeNode* root)
{
    TreeNode* top = TreeNode::NewCleared();
    if (!top)
        return;
    top->InitFromString("", nullptr, NodeFromTreeLine);
    top->CopyLabel(root, true);
    if (root->Discontinuity() != 0)
        top->SetDiscontinuity(1);
    top->ignored = root->ignored;
    const bool fragment = root->spec != nullptr;
    root->ClearLabel(true);
    root->CreateLabel();
    root->SetFunctionByName("PU");
    root->CheckGrammar();
    if (fragment)
        root->EnsureFragmentInfo(); // the root of a fragment stays a fragment node
    root->InsertBelow(top);
    top->number = root->number + 1;
}

} // namespace

bool SkipTreeWhitespace(std::FILE* file, int& next)
{
    int lineFeeds = 0;
    int c = read_byte(file);
    while (is_line_control(c)) {
        if (c == '\n')
            ++lineFeeds;
        c = read_byte(file);
    }
    next = c;
    unread_byte(c, file);
    return !(BlankLineMode && lineFeeds >= 2);
}

void ReadTreeTextLines(TreeNode* node, std::FILE* file)
{
    for (;;) {
        int next = EOF;
        if (!SkipTreeWhitespace(file, next)) {
            ReaderTreeEnded = true;
            return;
        }
        if (next != '[')
            return;
        read_byte(file); // the "["
        std::string text = read_text_line(file);
        bool closed = !text.empty() && text.back() == ']';
        if (closed)
            text.pop_back();
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (!text.empty())
            AppendToCharList(node->textBefore, text.c_str());
        if (closed)
            unread_byte('\n', file);
    }
}

namespace {

// ReadTreeLine into `line`, whose memory is kept from line to line.
void read_tree_line(TreeNode* node, std::FILE* file, std::string& line)
{
    DLLIST::DeleteList(node->textBefore);
    node->textBefore = nullptr;
    ReadTreeTextLines(node, file);
    line.clear();
    while (!ReaderTreeEnded) {
        int indent = 0;
        const int c = read_indent(file, indent);
        node->number = indent;
        if (c == EOF)
            break;
        // The byte that ended the indentation begins the line.
        line.clear();
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            read_to_line_end(file, line);
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            // A line of blanks only: the next line may hold text lines again.
            ReadTreeTextLines(node, file);
            continue;
        }
        if (line[0] == '^') {
            skip_comment(file);
            ReadTreeTextLines(node, file);
            continue;
        }
        unread_byte('\n', file);
        return;
    }
    line.clear();
}

} // namespace

std::string ReadTreeLine(TreeNode* node, std::FILE* file)
{
    std::string line;
    read_tree_line(node, file, line);
    return line;
}

int AttachNodeByIndent(TreeNode* node, TreeNode* previous)
{
    int d = node->number + ReaderIndentShift;
    const int p = previous->number;
    if (d == 0) {
        d = 1;
        ReaderIndentShift = 1;
    }
    if (d > p && !previous->word) {
        previous->firstChild = node;
        previous->childCount = 1;
        node->parent = previous;
        node->number = p + 1;
        return 1;
    }
    if (d > p)
        d = p;
    node->number = d;
    if (previous->parent) {
        TreeNode* at = previous;
        while (d < at->number && at->parent->parent)
            at = at->parent;
        at->nextSibling = node;
        node->parent = at->parent;
        ++at->parent->childCount;
        return 1;
    }
    // The previous node is a root with a word.
    split_root(previous);
    if (TreeNode* top = previous->firstChild) {
        top->nextSibling = node;
        node->parent = previous;
        ++previous->childCount;
        node->number = top->number;
    }
    return 1;
}

TreeNode* ReadTree(TreeNode* root, std::FILE* file, int mode)
{
    ResetTreeReader();
    root->Clear();
    if (!file)
        return root;
    int c = read_byte(file);
    if (c == EOF)
        return root;
    unread_byte(c, file);
    std::string text;
    read_tree_line(root, file, text);
    parse_node(root, text, mode);
    if (root->number > 0)
        root->number = 0;
    TreeNode* previous = root;
    while (!ReaderTreeEnded) {
        TreeNode* node = TreeNode::NewCleared();
        if (!node)
            break;
        read_tree_line(node, file, text);
        if (text.empty() || parse_node(node, text, mode) == 0) {
            PrependTextList(root->textAfter, node->textBefore);
            node->DestroyAndFree();
            break;
        }
        AttachNodeByIndent(node, previous);
        previous = node;
    }
    return root;
}

bool IsEmptyTree(const TreeNode* root)
{
    return !root || (!root->label && !root->spec && !root->firstChild && !root->word);
}
