// Fuzz target: the tree text readers on text from outside, with the sample
// grammar. The first byte picks the reader (its low two bits: 0 the file
// reader, corpus syntax, as corpus trees and edited trees are read; 1 the
// file reader, fragment syntax, as fragment files are read; 2 the text-pane
// reader of tree text; 3 the text-pane reader of the flat sentence text) and,
// with bit 2, blank-line mode for the file reader; the rest is the text (for
// the pane readers, its lines).
//
// Whatever the text holds, every tree read must hang together (parent links,
// child counts, words owned by their leaves, a word chain without loops).
// What the writer makes of a tree (tree text; not the sentence text, see
// check_tree) must read back to the same words and to a tree the writer
// writes the same way again. Corpus trees also go through the finishing pass
// of the loader, which must leave them whole.
#include "fuzz_support.h"
#include "sample_grammar.h"

#include "corpus/tree_node.h"
#include "corpus/tree_pane_reader.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/tree_records.h"
#include "corpus/tree_writer.h"
#include "corpus/word_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class Reader { CorpusFile, FragmentFile, TreePane, SentencePane };

// Whether the round trip is checked: not for a text with control characters
// other than tab and line ends, which the readers take for line ends where
// they skip them and keep where they do not.
bool g_round_trip = true;

struct TreeDeleter {
    void operator()(TreeNode* root) const { TreeNode::DeleteTree(root); }
};
using TreePtr = std::unique_ptr<TreeNode, TreeDeleter>;

// Parent links, sibling chains, child counts and word owners agree; the
// number of nodes, which no reader makes more of than the text has bytes.
std::size_t check_structure(const TreeNode* node, const TreeNode* parent, std::size_t limit)
{
    FUZZ_CHECK(node->parent == parent);
    if (node->word)
        FUZZ_CHECK(node->word->leaf == node);
    std::size_t nodes = 1;
    int children = 0;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        ++children;
        nodes += check_structure(child, node, limit);
        FUZZ_CHECK(nodes <= limit);
    }
    FUZZ_CHECK(node->childCount == children);
    return nodes;
}

// The chain of words from the first ends within as many steps as the tree
// has nodes, and its links agree both ways.
void check_word_chain(const WordRecord* first, std::size_t nodes)
{
    std::size_t steps = 0;
    for (const WordRecord* word = first; word; word = word->next) {
        FUZZ_CHECK(++steps <= nodes);
        if (word->next)
            FUZZ_CHECK(word->next->previous == word);
    }
}

std::string written(TreeNode* root, Reader reader)
{
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    FUZZ_CHECK(out != nullptr);
    if (reader == Reader::SentencePane)
        WriteSentenceText(root, out);
    else
        WriteTree(root, out, 0, WriteTreeText);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A pane hands its lines out as C strings: a NUL ends one.
        line.resize(std::min(line.size(), line.find('\0')));
        lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// One tree read from the text by the reader (the file readers: the first tree).
TreePtr read_one(std::string_view text, Reader reader)
{
    TreePtr root(TreeNode::NewCleared());
    FUZZ_CHECK(root != nullptr);
    switch (reader) {
        case Reader::CorpusFile:
        case Reader::FragmentFile: {
            std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
            if (!file) // an empty text
                break;
            ReadTree(root.get(), file, reader == Reader::FragmentFile ? TreeModeFragment : 0);
            std::fclose(file);
            break;
        }
        case Reader::TreePane: ReadTreeFromLines(root.get(), lines_of(text)); break;
        case Reader::SentencePane: ReadSentenceTextFromLines(root.get(), lines_of(text)); break;
    }
    return root;
}

// A corpus node whose line named no function or no category, or that has no
// line at all (a tree of text lines only): the writer leaves the name out,
// and the empty name reads as the term "0" (a function: or the category's one
// linked function), the format having no text for "none".
bool has_unset_name(const TreeNode* node)
{
    for (; node; node = node->nextSibling)
        if ((!node->spec && (!node->label || !node->FunctionTerm() || !node->CategoryTerm())) ||
            has_unset_name(node->firstChild))
            return true;
    return false;
}

// The texts of the tree's words, left to right.
void collect_words(const TreeNode* node, std::vector<std::string>& words)
{
    for (; node; node = node->nextSibling) {
        if (node->word && node->word->text)
            words.emplace_back(node->word->text);
        collect_words(node->firstChild, words);
    }
}

std::vector<std::string> words_of(const TreeNode* root)
{
    std::vector<std::string> words;
    collect_words(root, words);
    return words;
}

// What the writer makes of the tree reads back to the same words, and to a
// tree that the writer writes the same way; from the second writing on when a
// node had no function or category.
void check_round_trip(TreeNode* root, Reader reader, std::size_t limit)
{
    std::string first = written(root, reader);
    TreePtr again = read_one(first, reader);
    check_structure(again.get(), nullptr, limit + first.size() + 1);
    FUZZ_CHECK(words_of(again.get()) == words_of(root));
    std::string second = written(again.get(), reader);
    if (has_unset_name(root)) {
        first = second;
        again = read_one(first, reader);
        second = written(again.get(), reader);
    }
    if (first != second) {
        std::fprintf(stderr, "written:\n%s\nread back and written again:\n%s\n", first.c_str(),
                     second.c_str());
        FUZZ_CHECK(first == second);
    }
}

void check_tree(TreeNode* root, Reader reader, std::size_t limit)
{
    const std::size_t nodes = check_structure(root, nullptr, limit);
    check_word_chain(ReaderFirstWord, nodes);
    // The sentence text is a display form: the root's names stand by
    // position, a word without a tag takes the mark-up after it as its tag,
    // and mark-up is cut into tokens anew on reading, so what is written of
    // any text need not read back the same. Its round trip is tested on the
    // texts the writer makes of tagged trees.
    if (reader != Reader::SentencePane && g_round_trip)
        check_round_trip(root, reader, limit);
    if (reader == Reader::CorpusFile) {
        // The loader's pass splits compounds into more leaves: at most one a byte.
        const WordRecord* first = FinishLoadedTree(root, true);
        const std::size_t finished = check_structure(root, nullptr, 2 * limit);
        check_word_chain(first, finished);
    }
}

void read_files(std::string_view text, Reader reader)
{
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (!file)
        return;
    const int mode = reader == Reader::FragmentFile ? TreeModeFragment : 0;
    const std::size_t limit = text.size() + 2;
    // Every call reads at least a line, or ends at the end of the file.
    for (std::size_t trees = 0; trees <= text.size(); ++trees) {
        TreePtr root(TreeNode::NewCleared());
        ReadTree(root.get(), file, mode);
        if (IsEmptyTree(root.get()) && std::feof(file))
            break;
        check_tree(root.get(), reader, limit);
    }
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();

    fuzz::InputReader input(data, size);
    const std::uint8_t choice = input.byte();
    const auto reader = static_cast<Reader>(choice & 3);
    const std::string_view text = input.rest();
    g_round_trip = std::none_of(text.begin(), text.end(), [](char c) {
        return c > 0 && c < 32 && c != '\t' && c != '\n' && c != '\r';
    });

    BlankLineMode = reader <= Reader::FragmentFile && (choice & 4) != 0;
    if (reader <= Reader::FragmentFile) {
        read_files(text, reader);
    } else {
        TreePtr root = read_one(text, reader);
        check_tree(root.get(), reader, text.size() + 2);
    }
    BlankLineMode = false;
    fuzz::TakeErrorCount();
    return 0;
}
