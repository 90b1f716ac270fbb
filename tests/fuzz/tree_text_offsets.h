// tree_text_offsets.h: where each tree of a tree text begins, as the builder
// records it, for the fuzz targets that make compact tree files from input.
#pragma once

#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"

#include <cstdio>
#include <string>
#include <vector>

namespace fuzz {

// The offsets at which ReadTree begins each tree of the text.
inline std::vector<long> TreeOffsets(const std::string& text)
{
    std::vector<long> offsets;
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!file)
        return offsets;
    BlankLineMode = true;
    for (std::size_t trees = 0; trees <= text.size(); ++trees) {
        // The reader skips what stands before a tree; its record begins where
        // the skipped bytes end, as the builder's offsets do.
        int c = std::fgetc(file);
        while (c == '\n' || c == '\r')
            c = std::fgetc(file);
        if (c == EOF)
            break;
        std::ungetc(c, file);
        const long at = std::ftell(file);
        TreeNode* root = TreeNode::NewCleared();
        ReadTree(root, file, 0);
        const bool empty = IsEmptyTree(root);
        TreeNode::DeleteTree(root);
        if (empty)
            break;
        offsets.push_back(at);
    }
    BlankLineMode = false;
    std::fclose(file);
    return offsets;
}

} // namespace fuzz
