// node_shape.cpp: the structure byte of a node's place in its tree.
#include "query/node_shape.h"

#include "corpus/tree_node.h"
#include "query/node_spec.h"

// Derives the structure byte from a node's parent, sibling and child links, setting the yes or the
// no bit of each pair. A root gets neither first-child bit, though its last-child bit is still
// worked out.
std::uint8_t ComputeNodeShapeFlags(const TreeNode* node, bool keptOnly, bool looseLeaf)
{
    std::uint8_t flags = 0;
    if (!node->parent) {
        flags |= StructRoot;
    } else {
        bool first = node->parent->firstChild == node;
        if (keptOnly) {
            first = true;
            // Only siblings with `ignored` below 1 count: behind two ignored siblings the node is
            // still first.
            for (const TreeNode* before = node->parent->firstChild; before && before != node;
                 before = before->nextSibling)
                if (before->ignored < 1)
                    first = false;
        }
        flags |= (first ? StructFirst : StructNotFirst) | StructNotRoot;
    }
    bool later = node->nextSibling != nullptr;
    if (keptOnly) {
        later = false;
        for (const TreeNode* after = node->nextSibling; after; after = after->nextSibling)
            if (after->ignored < 1)
                later = true;
    }
    flags |= later ? StructNotLast : StructLast;
    if (node->firstChild)
        flags |= StructNotLeaf;
    else if (!looseLeaf)
        flags |= StructLeaf;
    return flags;
}
