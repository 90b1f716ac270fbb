// tree_build.cpp: converted trees into TreeNode trees (see tree_build.h).
#include "tools/penn_convert/tree_build.h"

#include "corpus/entities.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/tree_node.h"

#include <set>

namespace penn {

// Makes library trees by way of text: NodeLineText writes a converted node as one line, such as
// "F,C(a,b) {w}", and BuildTree has the library's parser fill a TreeNode from it and then links
// that node under its parent. CheckTableNames stands apart from this and looks up the mapping
// table's names in the lists of the loaded grammar.
void NodeLineText(const OutNode& node, std::string& text)
{
    text.assign(node.function);
    text += ',';
    text += node.category;
    if (!node.features.empty()) {
        text += '(';
        for (std::size_t i = 0; i < node.features.size(); ++i) {
            if (i)
                text += ',';
            text += node.features[i];
        }
        text += ')';
    }
    if (node.hasWord) {
        text += " {";
        text += node.word;
        text += '}';
    }
}

TreeNode* BuildTree(const OutTree& tree, std::map<std::string, std::uint64_t>& unlinked)
{
    if (tree.nodes.empty())
        return nullptr;
    std::vector<TreeNode*> made(tree.nodes.size(), nullptr);
    std::string line;
    std::vector<TreeNode*> lastChild(tree.nodes.size(), nullptr);
    // Nodes come before their children, so a parent is always made first.
    std::vector<int> parentOf(tree.nodes.size(), -1);
    // Turns the child lists round into one parent index per node. A node that no list names keeps
    // -1 and is linked to nothing.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i)
        for (int child : tree.nodes[i].children)
            parentOf[static_cast<std::size_t>(child)] = static_cast<int>(i);

    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        TreeNode* node = TreeNode::NewCleared();
        if (!node) {
            // The nodes made so far already hang below made[0], so deleting that one tree frees
            // them all.
            TreeNode::DeleteTree(made[0]);
            return nullptr;
        }
        const int parentIndex = parentOf[i];
        TreeNode* parent = parentIndex >= 0 ? made[static_cast<std::size_t>(parentIndex)] : nullptr;
        NodeLineText(tree.nodes[i], line);
        node->InitFromString(line.c_str(), parent, NodeFromTreeLine);
        if (parent) {
            // Remembering the last child saves a walk along the siblings. Siblings are linked in
            // the order of their indexes in tree.nodes, not in the order of the parent's child
            // list.
            TreeNode*& last = lastChild[static_cast<std::size_t>(parentIndex)];
            (last ? last->nextSibling : parent->firstChild) = node;
            last = node;
        }
        // Read only after the parser has run on the node. The count is per node, so a pair met
        // three times stands at 3.
        if (node->grammarCheck == 1)
            ++unlinked[std::string(tree.nodes[i].function) + "," + std::string(tree.nodes[i].category)];
        made[i] = node;
    }
    return made[0];
}

std::vector<MapFault> CheckTableNames(const MapTable& table)
{
    std::vector<MapFault> faults;
    std::set<std::string> reported;
    // One fault per kind and name: the kind is part of the key, so a name unknown both as function
    // and as category is reported twice, but a repeated use only once, with the line of the use
    // that comes first in the list. Known names never enter the set.
    auto check = [&](const std::vector<MapTable::NameUse>& uses, const char* what, auto known) {
        for (const MapTable::NameUse& use : uses) {
            if (known(use.name.c_str()) || !reported.insert(std::string(what) + use.name).second)
                continue;
            faults.push_back({use.line, "the grammar has no " + std::string(what) + " \"" + use.name + "\""});
        }
    };
    check(table.functionNames, "function",
          [](const char* name) { return FindTermByName(FunctionList, name); });
    check(table.categoryNames, "category",
          [](const char* name) { return FindTermByName(CategoryList, name); });
    check(table.featureNames, "feature", [](const char* name) {
        return FindTermByName(FeatureList, name) || FindTermByName(PseudoFeatureList, name);
    });
    check(table.entityNames, "entity", [](const char* name) { return FindEntityByName(name); });
    return faults;
}

} // namespace penn
