// Fuzz target: the Penn-style tree converter (tools/penn_convert) on
// bracketed text from outside. The first byte picks the mapping table: with
// its top bit clear the sample's table and the whole rest is bracketed text;
// with it set, the rest up to the first NUL is a table of its own (used only
// when it reads without a fault and names only terms of the sample grammar,
// as the program demands) and the text after it the brackets. Whatever the
// brackets hold, the converter must write only what the corpus library's
// reader reads back whole: as many trees, nodes and words as it counted, and
// no error box.
#include "fuzz_support.h"
#include "sample_grammar.h"

#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "tools/penn_convert/convert_files.h"
#include "tools/penn_convert/penn_map.h"
#include "tools/penn_convert/tree_build.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const penn::MapTable& sample_table()
{
    static const penn::MapTable table = [] {
        penn::MapTable t;
        std::string text;
        FUZZ_CHECK(penn::ReadWholeFile(fuzz::SourcePath("sample/kavdata/pennmap.dat"), text));
        t.Read(text);
        FUZZ_CHECK(t.Faults().empty());
        return t;
    }();
    return table;
}

struct Counts {
    std::uint64_t trees = 0, nodes = 0, words = 0;
};

void count_nodes(const TreeNode* node, Counts& counts)
{
    for (; node; node = node->nextSibling) {
        ++counts.nodes;
        if (node->word)
            ++counts.words;
        count_nodes(node->firstChild, counts);
    }
}

// Reads the converted text back tree by tree with the library's reader.
Counts read_back(const char* data, std::size_t size)
{
    Counts counts;
    std::FILE* file = fmemopen(const_cast<char*>(data), size, "rb");
    FUZZ_CHECK(file != nullptr);
    const bool old = BlankLineMode;
    BlankLineMode = true;
    for (;;) {
        TreeNode* root = TreeNode::NewCleared();
        ReadTree(root, file, 0);
        const bool done = IsEmptyTree(root) && std::feof(file);
        if (!done) {
            ++counts.trees;
            count_nodes(root, counts);
        }
        TreeNode::DeleteTree(root);
        if (done)
            break;
        FUZZ_CHECK(counts.trees <= size);
    }
    BlankLineMode = old;
    std::fclose(file);
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();
    fuzz::TakeErrorCount();

    fuzz::InputReader input(data, size);
    const bool own_table = (input.byte() & 0x80) != 0;
    penn::MapTable table;
    const penn::MapTable* use = &sample_table();
    if (own_table) {
        table.Read(input.part('\0'));
        if (!table.Faults().empty() || !penn::CheckTableNames(table).empty())
            return 0;
        use = &table;
    }
    const std::string_view brackets = input.rest();

    char* out = nullptr;
    std::size_t out_size = 0;
    std::FILE* stream = open_memstream(&out, &out_size);
    FUZZ_CHECK(stream != nullptr);
    penn::FileConverter converter(*use, [](penn::MessageKind, const std::string&, int line,
                                           const std::string&) { FUZZ_CHECK(line >= 0); });
    FUZZ_CHECK(converter.ConvertText(brackets, "fuzz", stream));
    std::fclose(stream);

    const Counts back = read_back(out, out_size);
    const penn::ConvertStats& stats = converter.Stats();
    FUZZ_CHECK(back.trees == stats.trees);
    FUZZ_CHECK(back.nodes == stats.nodes);
    FUZZ_CHECK(back.words == stats.words);
    FUZZ_CHECK(converter.TreesRead() >= stats.trees);
    FUZZ_CHECK(fuzz::TakeErrorCount() == 0);
    std::free(out);
    return 0;
}
