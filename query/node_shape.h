// node_shape.h: the structure byte a fragment node made from a tree node
// gets: root, first child, last child and leaf, counted over every sibling
// or over the kept (not ignored) ones only.
#pragma once

#include <cstdint>

class TreeNode;

std::uint8_t ComputeNodeShapeFlags(const TreeNode* node, bool keptOnly, bool looseLeaf);
