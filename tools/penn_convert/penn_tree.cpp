// penn_tree.cpp: the bracket reader of Penn-style trees (see penn_tree.h).
#include "tools/penn_convert/penn_tree.h"

#include <cctype>
#include <charconv>

namespace penn {

namespace {

// Turns bracketed text into trees, one for each successful call of Next. NextToken cuts the text
// into brackets and words, PeekToken holds one token back in peek_, and Next builds the node array
// from them with a stack of open brackets, while SplitLabel takes each label apart. Labels and
// words in the nodes are views into the reader's text. Position, line count and held token live on
// between calls, so each call goes on where the last one stopped, even after a broken tree.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The number written in `part`, or -1 when it is not all digits.
int part_number(std::string_view part)
{
    // Nine digits at most always fit an int. SplitLabel cuts at every "-", so a part never holds a
    // minus sign and -1 cannot be mistaken for a number read.
    if (part.empty() || part.size() > 9)
        return -1;
    int value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops at the first character that is no digit: "2a" gives 2 with `end` one short,
    // and is refused here, so it is kept as a tag.
    if (error != std::errc() || end != part.data() + part.size())
        return -1;
    return value;
}

} // namespace

Label SplitLabel(std::string_view text)
{
    Label label;
    // "-NONE-", "-LRB-": the dashes belong to the name.
    if (text.size() >= 2 && text.front() == '-' && text.back() == '-') {
        label.category = text;
        return label;
    }
    std::size_t cut = text.find_first_of("-=");
    // A name that begins with its separator ("-", "=") is a name as it stands.
    if (cut == 0 || cut == std::string_view::npos) {
        label.category = text;
        return label;
    }
    label.category = text.substr(0, cut);
    // Each round takes one separator and the part up to the next. "NP-SBJ-2": cut 2 gives the tag
    // SBJ, cut 6 gives the index 2, and then cut is 8, the size, which ends the loop.
    while (cut < text.size()) {
        const char separator = text[cut];
        std::size_t next = text.find_first_of("-=", cut + 1);
        if (next == std::string_view::npos)
            next = text.size();
        std::string_view part = text.substr(cut + 1, next - cut - 1);
        const int number = part_number(part);
        // After "=" only a number is kept. Where a label has several numbers of one kind the last
        // one wins, so "NP-1-2" has the index 2.
        if (separator == '=') {
            if (number >= 0)
                label.gapIndex = number;
        } else if (number >= 0) {
            label.index = number;
        } else if (!part.empty()) {
            // An empty part, as between the dashes of "NP--SBJ", makes no tag.
            label.ftags.push_back(part);
        }
        cut = next;
    }
    return label;
}

Reader::Token Reader::NextToken()
{
    // A held token goes out first; pos_ and line_ already stand behind it, so nothing is read
    // twice.
    if (havePeek_) {
        havePeek_ = false;
        return peek_;
    }
    while (pos_ < text_.size() && is_blank(text_[pos_])) {
        if (text_[pos_] == '\n')
            ++line_;
        ++pos_;
    }
    // pos_ stays at the end, so each further call gives End again.
    if (pos_ >= text_.size())
        return {TokenKind::End, {}, line_, false};
    const char c = text_[pos_];
    if (c == '(' || c == ')') {
        // Looked up before pos_ moves on. Only the start of the text or a line feed directly
        // before counts, so an indented bracket is not in the first column.
        const bool firstColumn = pos_ == 0 || text_[pos_ - 1] == '\n';
        ++pos_;
        return {c == '(' ? TokenKind::Open : TokenKind::Close, text_.substr(pos_ - 1, 1), line_, firstColumn};
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_]) && text_[pos_] != '(' && text_[pos_] != ')')
        ++pos_;
    return {TokenKind::Word, text_.substr(start, pos_ - start), line_, false};
}

Reader::Token Reader::PeekToken()
{
    if (!havePeek_) {
        // havePeek_ is still false here, so NextToken reads from the text. Set any earlier, the
        // flag would make it hand back the old peek_.
        peek_ = NextToken();
        havePeek_ = true;
    }
    return peek_;
}

void Reader::Fault(int line, std::string message) { faults_.push_back({line, std::move(message)}); }

// Returns true only when the outermost bracket closes. After a broken tree the outer loop starts
// again with the nodes cleared, so one call may pass over several trees, and on false `tree` has
// no nodes.
bool Reader::Next(Tree& tree)
{
    for (;;) {
        tree.nodes.clear();
        Token token = NextToken();
        if (token.kind == TokenKind::End)
            return false;
        if (token.kind == TokenKind::Close) {
            Fault(token.line, "a closing bracket without an opening one (skipped)");
            continue;
        }
        if (token.kind == TokenKind::Word) {
            Fault(token.line, "text outside a tree: \"" + std::string(token.text) + "\" (skipped)");
            continue;
        }

        // Counted before it is known whether the tree closes, so a tree left out uses up a number
        // and the ordinals handed out may have gaps.
        ++treesSeen_;
        tree.ordinal = treesSeen_;
        tree.line = token.line;
        // Holds indexes, not pointers, because nodes may move whenever one is added.
        std::vector<int> open; // the brackets not yet closed, innermost last
        bool broken = false;
        Token opening = token;
        for (;;) {
            // A new bracket. Inside "(TAG word (X ...))" the word first becomes a
            // word of its own.
            if (!open.empty() && tree.nodes[open.back()].preterminal) {
                const int parentIndex = open.back();
                Node& parent = tree.nodes[parentIndex];
                Fault(opening.line, "a bracket after the word of \"(" + std::string(parent.text) + " " +
                                        std::string(parent.word) +
                                        ")\" (the word is kept without a word class)");
                Node word;
                word.word = parent.word;
                word.preterminal = true;
                word.line = parent.line;
                word.parent = parentIndex;
                parent.word = {};
                parent.preterminal = false;
                // The size before the push is the index the word will get. `parent` must not be
                // used after the push, which may move the array. For "(NP dog (PP ...))" NP is 0,
                // "dog" becomes 1 and PP gets 2.
                parent.children.push_back(static_cast<int>(tree.nodes.size()));
                tree.nodes.push_back(std::move(word));
            }
            const int index = static_cast<int>(tree.nodes.size());
            Node& node = tree.nodes.emplace_back();
            node.line = opening.line;
            // A word straight after the bracket is its label. In "( (S ...) )" another bracket
            // follows instead, so the outer node keeps an empty label.
            if (PeekToken().kind == TokenKind::Word) {
                node.text = NextToken().text;
                node.label = SplitLabel(node.text);
            }
            if (!open.empty()) {
                node.parent = open.back();
                tree.nodes[open.back()].children.push_back(index);
            }
            open.push_back(index);

            // Words and closing brackets up to the next opening bracket.
            for (;;) {
                // Only looked at, not taken: an opening bracket must stay held, either for the
                // next node or, when this tree is broken, for the outer loop to begin the next
                // tree with.
                Token next = PeekToken();
                if (next.kind == TokenKind::End) {
                    Fault(tree.line, "unbalanced brackets: " + std::to_string(open.size()) +
                                         " still open at the end of the file (tree left out)");
                    broken = true;
                    break;
                }
                if (next.kind == TokenKind::Open) {
                    if (next.firstColumn) {
                        Fault(tree.line, "unbalanced brackets: " + std::to_string(open.size()) +
                                             " still open where the next tree begins, line " +
                                             std::to_string(next.line) + " (tree left out)");
                        broken = true;
                    }
                    break;
                }
                NextToken();
                if (next.kind == TokenKind::Close) {
                    const int closed = open.back();
                    open.pop_back();
                    Node& done = tree.nodes[closed];
                    if (done.children.empty() && done.word.empty() && !done.preterminal)
                        Fault(done.line, "an empty bracket \"(" + std::string(done.text) + ")\" (left out)");
                    // The rest of the text is left unread for the next call.
                    if (open.empty())
                        return true;
                    continue;
                }
                // A word: the word of a preterminal, or a stray word.
                Node& top = tree.nodes[open.back()];
                if (top.children.empty() && !top.preterminal) {
                    top.word = next.text;
                    top.preterminal = true;
                    continue;
                }
                // The message is put together before `top` is changed below, since it quotes the
                // word that moves away.
                Fault(next.line, "the word \"" + std::string(next.text) + "\" stands beside " +
                                     (top.preterminal
                                          ? "the word of \"(" + std::string(top.text) + " " +
                                                std::string(top.word) + ")\""
                                          : "bracketed children in \"(" + std::string(top.text) + " ...)\"") +
                                     " (kept as a word without a word class)");
                const int topIndex = open.back();
                if (top.preterminal) {
                    // The first word moves into a word of its own as well.
                    Node first;
                    first.word = top.word;
                    first.preterminal = true;
                    first.line = top.line;
                    first.parent = topIndex;
                    top.word = {};
                    top.preterminal = false;
                    // The first word is added before the stray one to keep the order of the text:
                    // "(NN big dog)" becomes NN with the children "big" and "dog". From here on
                    // the parent is reached by index, as the push may move the node `top` refers
                    // to.
                    tree.nodes[topIndex].children.push_back(static_cast<int>(tree.nodes.size()));
                    tree.nodes.push_back(std::move(first));
                }
                Node stray;
                stray.word = next.text;
                stray.preterminal = true;
                stray.line = next.line;
                stray.parent = topIndex;
                tree.nodes[topIndex].children.push_back(static_cast<int>(tree.nodes.size()));
                tree.nodes.push_back(std::move(stray));
            }
            if (broken)
                break;
            // Takes the bracket that was only looked at above; its line becomes the line of the
            // new node.
            opening = NextToken(); // the opening bracket of the next node
        }
        // The broken tree is left out; reading goes on where the next one begins.
    }
}

} // namespace penn
