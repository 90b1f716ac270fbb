// tree_build.h: converted trees as trees of the corpus library (TreeNode),
// so that the library's own writer puts them into tree text; and the check
// of the mapping table's names against the loaded grammar.
#pragma once

#include "tools/penn_convert/convert.h"
#include "tools/penn_convert/penn_map.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TreeNode;

namespace penn {

// The line a node is read from by the corpus library's node parser,
// "FUNC,CAT(feature,feature) {word}", into `text`.
void NodeLineText(const OutNode& node, std::string& text);

// Our tree of a converted tree, each node made by the library's node parser
// from NodeLineText; nullptr when memory ran out. Free it with
// TreeNode::DeleteTree. The pairs of function and category that the grammar
// does not link are counted in `unlinked` ("FUNC,CAT").
TreeNode* BuildTree(const OutTree& tree, std::map<std::string, std::uint64_t>& unlinked);

// The names of the table that the loaded grammar does not know: functions,
// categories, features (pseudo-features count) and entities, with the line of
// their first use.
std::vector<MapFault> CheckTableNames(const MapTable& table);

} // namespace penn
