// tree_records.cpp: tree records of the per-text files and edited trees, and
// the finishing pass after reading.
#include "corpus/tree_records.h"

#include "corpus/cix_file.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/word_chain.h"
#include "corpus/word_record.h"

#include <string>

namespace {

// Tree files hold many trees, each ended by an empty line: they are read in
// blank-line mode whatever the caller had set.
class BlankLineScope {
public:
    BlankLineScope() : saved_(BlankLineMode) { BlankLineMode = true; }
    ~BlankLineScope() { BlankLineMode = saved_; }
    BlankLineScope(const BlankLineScope&) = delete;
    BlankLineScope& operator=(const BlankLineScope&) = delete;

private:
    bool saved_;
};

// Reads one tree from the current position into a fresh node; none when
// memory ran out or nothing stood there.
TreeNode* read_one_tree(std::FILE* file)
{
    TreeNode* root = TreeNode::NewCleared();
    if (!root)
        return nullptr;
    ReadTree(root, file, 0);
    if (IsEmptyTree(root)) {
        TreeNode::DeleteTree(root);
        return nullptr;
    }
    return root;
}

// The link flags of the finishing pass: whether any node has a link record,
// and whether any such record has a discontinuity number.
void collect_link_flags(const TreeNode* node)
{
    if (node->link) {
        DittoLoadFlags |= DittoLoadLinked;
        if (node->link->discontinuity != 0)
            DittoLoadFlags |= DittoLoadDiscontinuous;
    }
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        collect_link_flags(child);
}

// True when the file has nothing in it; otherwise the file is back at its
// start.
bool file_is_empty(std::FILE* file)
{
    const int c = std::fgetc(file);
    if (c == EOF)
        return true;
    std::ungetc(c, file);
    return false;
}

void take_later_time(std::FILE* file, FILETIME& latest)
{
    FILETIME written{};
    if (GetFileTime(file, nullptr, nullptr, &written) && CompareFileTime(&written, &latest) > 0)
        latest = written;
}

} // namespace

WordRecord* FinishLoadedTree(TreeNode* root, bool normalise)
{
    if (!root)
        return nullptr;
    root->UpdateIgnoredState();
    root->PushTextToLeaves();
    DittoLoadFlags = 0;
    root->SplitIntoDittoChain();
    collect_link_flags(root);
    const std::uint32_t flags = DittoLoadFlags;
    WordRecord* last = nullptr;
    WordRecord* first = root->LinkLeafWords(last);
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    if (flags & DittoLoadLinked)
        root->RebuildDittoChains();
    if (flags & DittoLoadDiscontinuous) {
        std::int32_t index = 0;
        for (WordRecord* word = first; word; word = word->next)
            word->index = index++;
        LinkWordsByDiscontinuity(first);
        if (UpdateDittoLinkGroups(first))
            NumberLinkGroups(first);
        ChainLinkedWords(first);
    }
    if (normalise)
        NormaliseWords(first);
    return first;
}

TreeNode* ReadTreeAtOffset(std::FILE* tree_file, long offset, WordRecord*& first_word)
{
    first_word = nullptr;
    if (!tree_file || offset < 0)
        return nullptr;
    // Sentences are mostly read in order: the next record often begins where
    // the last one ended, and a seek there would only throw the buffer away.
    if (std::ftell(tree_file) != offset && std::fseek(tree_file, offset, SEEK_SET) != 0)
        return nullptr;
    BlankLineScope blank_lines;
    TreeNode* root = read_one_tree(tree_file);
    first_word = FinishLoadedTree(root, true);
    return root;
}

int SkipTreeRecord(std::FILE* tree_file)
{
    BlankLineScope blank_lines;
    TreeNode* root = TreeNode::NewCleared();
    if (root) {
        ReadTree(root, tree_file, 0);
        TreeNode::DeleteTree(root);
    }
    return 1;
}

long SeekTreeRecord(std::FILE* cix_file, int n, std::FILE* tree_file)
{
    int k = n;
    const std::int32_t start = LookupCixOffsetBackward(cix_file, k);
    if (start < 0 || !tree_file || std::fseek(tree_file, start, SEEK_SET) != 0)
        return -1;
    for (int i = k; i < n; ++i)
        SkipTreeRecord(tree_file);
    return std::ftell(tree_file);
}

TreeNode* ReadTreeAfterNearestOffset(std::FILE* tree_file, std::FILE* cix_file, int n,
                                     WordRecord*& first_word, std::int32_t& offset)
{
    first_word = nullptr;
    const long position = SeekTreeRecord(cix_file, n, tree_file);
    offset = static_cast<std::int32_t>(position);
    if (position < 0)
        return nullptr;
    return ReadTreeAtOffset(tree_file, position, first_word);
}

std::string EditedTreePath(int text_number, int n)
{
    char code[64];
    if (!FormatTextCode(code, sizeof code, text_number, false))
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "\\f%04d.int", n);
    return std::string(EditFolder ? EditFolder : "") + "\\" + code + name;
}

TreeNode* ReadEditedTree(int text_number, int n, WordRecord*& first_word, FILETIME& latest)
{
    first_word = nullptr;
    const std::string path = EditedTreePath(text_number, n);
    if (path.empty())
        return nullptr;
    std::FILE* file = FileOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    if (file_is_empty(file)) {
        std::fclose(file);
        return nullptr;
    }
    TreeNode* root = read_one_tree(file);
    if (root)
        take_later_time(file, latest);
    first_word = FinishLoadedTree(root, true);
    std::fclose(file);
    return root;
}

int ReadEditedTreeForView(TreeNode*& slot, int text_number, int n, WordRecord*& first_word, FILETIME& latest,
                          const FILETIME& known)
{
    const std::string path = EditedTreePath(text_number, n);
    if (path.empty())
        return 0;
    // One opening serves both the time and the read, so that a file another
    // copy replaces in between is never read with the old file's time.
    std::FILE* file = FileOpen(path.c_str(), "rb");
    if (!file)
        return 0;
    FILETIME written{};
    if (file_is_empty(file) || !GetFileTime(file, nullptr, nullptr, &written) ||
        CompareFileTime(&written, &known) <= 0) {
        std::fclose(file);
        return 0;
    }
    TreeNode* root = read_one_tree(file);
    std::fclose(file);
    if (!root)
        return 0;
    if (CompareFileTime(&written, &latest) > 0)
        latest = written;
    TreeNode::DeleteTree(slot);
    slot = root;
    first_word = FinishLoadedTree(root, true);
    return 1;
}

TreeNode* LoadTreeViaCix(std::FILE* tree_file, std::FILE* cix_file, int text_number, int n,
                         WordRecord*& first_word, std::int32_t& offset, FILETIME& latest)
{
    first_word = nullptr;
    offset = LookupCixOffset(cix_file, n);
    if (offset == CixBeyondCount)
        return nullptr;
    if (offset == CixReplaced) {
        if (TreeNode* edited = ReadEditedTree(text_number, n, first_word, latest))
            return edited;
        // The offset reported stays the mark, so that a later load looks for
        // an edited file again before it takes the old record.
        std::int32_t reached = 0;
        return ReadTreeAfterNearestOffset(tree_file, cix_file, n, first_word, reached);
    }
    return ReadTreeAtOffset(tree_file, offset, first_word);
}
