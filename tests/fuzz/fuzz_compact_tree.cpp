// Fuzz target: the compact tree file, with the sample grammar. The first
// byte's low bit picks what the rest is:
//   0  a tree file's text: its trees are found as the loader finds them (read
//      one after the other in blank-line mode), its compact tree file is made,
//      and every tree taken from that must equal, field for field, the tree
//      read from the text at the same offset (or be refused, and then the
//      tree must be one the compact file holds no record of);
//   1  the bytes of a compact tree file (outside input): opened for a tree file
//      of the size its header names, every offset up to its end looked up;
//      nothing may crash, and every tree it gives must hang together.
#include "fuzz_support.h"
#include "sample_grammar.h"
#include "tree_text_offsets.h"

#include "../corpus/tree_deep_outline.h"

#include "corpus/compact_tree_file.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parent links and child counts agree, words belong to their leaves.
void check_structure(const TreeNode* node, const TreeNode* parent)
{
    FUZZ_CHECK(node->parent == parent);
    if (node->word)
        FUZZ_CHECK(node->word->leaf == node);
    int children = 0;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        ++children;
        check_structure(child, node);
    }
    FUZZ_CHECK(node->childCount == children);
}

void check_text(const std::string& text)
{
    const std::vector<long> offsets = fuzz::TreeOffsets(text);
    const std::string compact = MakeCompactTreeText(text, offsets);
    CompactTreeFile* file = OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(compact.data()),
                                                 compact.size(), text.size());
    FUZZ_CHECK(file != nullptr);
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    FUZZ_CHECK(in != nullptr);
    std::size_t served = 0;
    for (long offset : offsets) {
        WordRecord* first = nullptr;
        TreeNode* expected = ReadTreeAtOffset(in, offset, first);
        const std::string want = expected ? DeepTreeOutline(expected, first) : "(none)";
        TreeNode::DeleteTree(expected);
        TreeNode* got = ReadCompactTree(file, offset, first);
        if (got) {
            ++served;
            check_structure(got, nullptr);
            const std::string have = DeepTreeOutline(got, first);
            if (have != want)
                std::fprintf(stderr, "from the compact file:\n%s\nfrom the text:\n%s\n", have.c_str(),
                             want.c_str());
            FUZZ_CHECK(have == want);
        }
        TreeNode::DeleteTree(got);
    }
    FUZZ_CHECK(served == CompactTreeCount(file));
    std::fclose(in);
    CloseCompactTreeFile(file);
}

void check_bytes(std::string_view bytes)
{
    std::uint64_t tree_file_size = 0;
    if (bytes.size() >= 16)
        std::memcpy(&tree_file_size, bytes.data() + 8, sizeof tree_file_size);
    CompactTreeFile* file = OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                 bytes.size(), tree_file_size);
    if (!file)
        return;
    const long last = static_cast<long>(std::min<std::uint64_t>(tree_file_size, 1 << 16));
    for (long offset = 0; offset < last; ++offset) {
        WordRecord* first = nullptr;
        TreeNode* tree = ReadCompactTree(file, offset, first);
        if (tree)
            check_structure(tree, nullptr);
        TreeNode::DeleteTree(tree);
    }
    CloseCompactTreeFile(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();
    fuzz::InputReader input(data, size);
    const std::uint8_t choice = input.byte();
    const std::string_view rest = input.rest();
    if (choice & 1)
        check_bytes(rest);
    else
        check_text(std::string(rest));
    fuzz::TakeErrorCount();
    return 0;
}
