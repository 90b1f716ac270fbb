// var_namesakes.cpp: the numbering of values that share a name within one
// variable, the lookup of a value by name, and the reading and release of
// the whole variable tree.
#include "cmap/var.h"

#include "core/text_util.h"
#include "core/token_reader.h"

#include "corpus/services.h"
#include <string>

namespace {

// The variable (child of the root) whose values the walk is in.
VAR* g_current_variable = nullptr;

int depth_of(const ABSTREE* node)
{
    int depth = 0;
    for (; node->parent; node = node->parent)
        ++depth;
    return depth;
}

} // namespace

VAR* NextWithin(VAR* node, const VAR* top)
{
    if (node->firstChild)
        return node->FirstChild();
    for (; node && node != top; node = node->Parent())
        if (node->nextSibling)
            return node->Next();
    return nullptr;
}

int MarkNamesakesVisitor(ABSTREE* tree_node)
{
    VAR* node = static_cast<VAR*>(tree_node);
    const int depth = depth_of(node);
    if (depth == 0)
        return 0;
    if (depth == 1) {
        g_current_variable = node;
        return 0;
    }
    if (node->namesake != 0 || !g_current_variable || !node->label)
        return 0;
    std::uint32_t k = 0;
    for (VAR* other = g_current_variable; other; other = NextWithin(other, g_current_variable))
        if (other == node || (other->label && SameTextIgnoringCase(other->label, node->label)))
            other->namesake = ++k;
    if (k == 1)
        node->namesake = 0;
    return 0;
}

VAR* FindVariableValue(VAR* root, VAR*& variable, const char* reference)
{
    variable = nullptr;
    if (!root || !reference)
        return nullptr;
    // The "=" with one separator on each side; the name before, the value after.
    const std::string text(reference);
    std::size_t equals = text.find('=');
    while (equals != std::string::npos && (equals < 1 || equals + 1 >= text.size()))
        equals = text.find('=', equals + 1);
    if (equals == std::string::npos)
        return nullptr;
    const std::string name = text.substr(0, equals - 1);
    const std::string value = text.substr(equals + 2);
    variable = root->FindChildByName(name.c_str(), true);
    if (!variable)
        variable = root->FindChildByName(name.c_str(), false);
    if (!variable)
        return nullptr;
    for (VAR* node = variable->FirstChild(); node; node = NextWithin(node, variable))
        if (node->label && value == node->label)
            return node;
    return nullptr;
}

VAR* CurrentVariables() { return static_cast<VAR*>(VariablesTree); }

VAR* ReadVariablesFile(std::FILE* file)
{
    VAR* root = new VAR;
    if (!root)
        return nullptr;
    root->ClearFields();
    SetTokenStream(file);
    root->ReadVariableTree(file);
    g_current_variable = nullptr;
    ABSTREE::ForEach(root, MarkNamesakesVisitor);
    g_current_variable = nullptr;
    return root;
}

void FreeVariableTree(VAR* root)
{
    if (!root)
        return;
    ABSTREE::DeleteChildren(root);
    root->FreeMembers();
    root->firstChild = nullptr;
    root->childCount = 0;
    ABSTREE::DeleteNode(root);
}
