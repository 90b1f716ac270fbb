// node_label.cpp: node label blocks.
#include "corpus/node_label.h"

#include "core/pool.h"

#include <cstring>

// Labels are zeroed pool blocks: length is found by scanning to the first 0 id, capacity from the
// block's size. Duplicating measures the length, allocates and copies.
NodeLabel* NewNodeLabel(int words)
{
    if (words <= 0)
        return nullptr;
    auto* label = static_cast<NodeLabel*>(PoolAlloc(static_cast<std::size_t>(words) * sizeof(NodeLabel)));
    if (label)
        std::memset(label, 0, static_cast<std::size_t>(words) * sizeof(NodeLabel));
    return label;
}

void FreeNodeLabel(NodeLabel* label) { FreeBlock(label); }

int NodeLabelLength(const NodeLabel* label)
{
    if (!label)
        return 0;
    int n = 0;
    // There is no bound here, so the block must hold a 0 id.
    while (label[n])
        ++n;
    return n;
}

int NodeLabelCapacity(const NodeLabel* label)
{
    return label ? static_cast<int>(BlockSize(label) / sizeof(NodeLabel)) : 0;
}

NodeLabel* DuplicateNodeLabel(const NodeLabel* label)
{
    if (!label)
        return nullptr;
    // One more for the terminator; spare capacity is not carried over.
    int words = NodeLabelLength(label) + 1;
    NodeLabel* copy = NewNodeLabel(words);
    if (copy)
        std::memcpy(copy, label, static_cast<std::size_t>(words) * sizeof(NodeLabel));
    return copy;
}
