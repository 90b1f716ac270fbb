// penn_tree.h: Penn-style bracketed trees as read from a file: one node per
// bracket, the label split into its parts, the word of a preterminal, and the
// line each bracket opened on, so that every message can name it.
//
// A file holds one tree or many, each "(LABEL ...)" or "( (LABEL ...) )" (an
// outer bracket without a label), separated by blanks, line ends or empty
// lines. A preterminal is "(TAG word)". Labels carry function tags and indexes:
// "NP-SBJ-2" is the category NP, the function tag SBJ and the index 2; "NP=3"
// has the gapping index 3. A label that begins and ends with "-" ("-NONE-",
// "-LRB-") is a category of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace penn {

// A label split into its parts.
// Its parts are views into the text the label was split from.
struct Label {
    std::string_view category;           // "NP"; empty for an outer bracket without a label
    std::vector<std::string_view> ftags; // "SBJ", "TMP", in the order written
    int index = 0;                       // "-2": 2; 0 when none
    int gapIndex = 0;                    // "=3": 3; 0 when none
};

// Splits a label as written ("NP-SBJ-2", "-NONE-", "PRP$", "NP=3"); the parts
// are views into `text`.
Label SplitLabel(std::string_view text);

// One bracket of a tree. Nodes live in their tree's array; children and the
// parent are indexes into it (-1: none). Texts are views into the text the
// Reader reads: a tree is valid while that text is.
struct Node {
    std::string_view text; // the label as written
    Label label;
    std::string_view word;    // a preterminal's word as written (UTF-8); empty for a phrase
    bool preterminal = false; // "(TAG word)": a word class and its word
    int line = 0;             // the line the bracket opened on (from 1)
    int parent = -1;
    std::vector<int> children;
};

// One tree: its nodes, the root first.
struct Tree {
    std::vector<Node> nodes;
    int line = 0;            // the line of its first bracket
    std::size_t ordinal = 0; // the tree's number in its file, from 1

    const Node& Root() const { return nodes.front(); }
    bool Empty() const { return nodes.empty(); }
};

// A fault met while reading, with the line it was met on.
struct ReadFault {
    int line = 0;
    std::string message;
};

// Reads the trees of one file's text, one at a time. Faults are collected,
// never fatal: a tree with a fault is left out (or mended, as said below) and
// reading goes on with the next tree.
//   - a ")" with no open bracket is reported and skipped;
//   - a tree still open where a "(" stands in the first column of a line (the
//     start of the next tree, as every Penn-style layout writes it) or at the
//     end of the text is reported as unbalanced and left out;
//   - text outside any bracket is reported and skipped;
//   - a word beside other children, or a second word of a preterminal, is
//     reported; the word becomes a preterminal of its own with an empty
//     label (the converter's fallback then gives it a category).
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The next tree into `tree`; false at the end of the text.
    bool Next(Tree& tree);

    // Faults met so far; the caller may clear the list between trees.
    std::vector<ReadFault>& Faults() { return faults_; }
    // The trees read so far, those left out included.
    std::size_t TreesSeen() const { return treesSeen_; }

private:
    enum class TokenKind { Open, Close, Word, End };
    struct Token {
        TokenKind kind;
        std::string_view text;
        int line;
        bool firstColumn; // an opening bracket in the first column of its line
    };
    Token NextToken();
    Token PeekToken();
    void Fault(int line, std::string message);

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool havePeek_ = false;
    Token peek_{TokenKind::End, {}, 0, false};
    std::vector<ReadFault> faults_;
    std::size_t treesSeen_ = 0;
};

} // namespace penn
