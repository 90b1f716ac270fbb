// var_lookups.cpp: variable nodes built in memory, the lookups of a node by
// its shown name or by its namesake in another copy, and the test that two
// copies of a variable select the same values.
#include "cmap/var.h"

#include "core/display_coding.h"
#include "core/pool.h"
#include "core/text_util.h"

#include <cctype>
#include <cfloat>
#include <cstring>
#include <string>

// Builds variable nodes and finds or compares them by label, ignoring case except in
// NameEqualsExactVisitor. Names as shown on screen go through PlainShownName before they are
// compared with labels. The visitors receive nothing but the node, so VarVisitorName or
// VarVisitorNode must be set before a walk starts; while the one they read is null they answer 0.
const char* VarVisitorName = nullptr;
const VAR* VarVisitorNode = nullptr;

namespace {

bool name_is(const ABSTREE* node, const char* name)
{
    return node->label && SameTextIgnoringCase(node->label, name);
}

VAR* find_in_subtree(VAR* top, const char* name)
{
    for (VAR* n = top; n; n = NextWithin(n, top))
        if (name_is(n, name))
            return n;
    return nullptr;
}

} // namespace

// The buffer has room for the escape pairs the conversion may add.
std::string PlainShownName(const char* text)
{
    if (!text)
        return {};
    const std::size_t size = std::strlen(text) * 2 + 2;
    std::string buffer(text);
    buffer.resize(size, '\0');
    DisplayToPlainText(buffer.data(), size);
    return TrimBlanks(buffer.data());
}

// The parent is only pointed to: its child list and child count do not change here, so linking the
// node in is left to the caller.
void VAR::Construct(const char* name, VAR* parent_node, int node_level, bool numeric, bool upper)
{
    InitFields(node_level, parent_node);
    std::string text(name ? name : "");
    text.push_back('\0');
    std::string trimmed = TrimBlanks(text.data());
    if (upper)
        for (char& c : trimmed)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label = DupString(trimmed.c_str());
    ParseValueRange();
    // A child whose name class has bit 2 replaces the parent's whole kind, while the numeric
    // argument only adds a bit to this node.
    if (parent_node && (NameClass() & 2))
        parent_node->kind = VarNumericKind;
    if (numeric)
        kind |= VarNumericBit;
}

void VAR::InitFields(int node_level, VAR* parent_node)
{
    Reset();
    parent = parent_node;
    const auto given = static_cast<std::uint32_t>(node_level < 0 ? 0 : node_level);
    // Level 0 under a parent means the parent's construction level: with a parent at 2, both
    // levels become 2.
    level = constructionLevel = given == 0 && parent_node ? parent_node->constructionLevel : given;
}

VAR* VAR::FindChildByDisplayName(const char* text) const
{
    const std::string name = PlainShownName(text);
    return FindChildByName(name.c_str(), false);
}

VAR* VAR::FindByDisplayName(const char* text)
{
    const std::string name = PlainShownName(text);
    return find_in_subtree(this, name.c_str());
}

// The name alone is not enough, because values sharing a name within a variable are numbered 1, 2
// and so on: a node numbered 2 matches only a node numbered 2 here.
VAR* VAR::FindNamesake(const VAR* node)
{
    if (!node || !node->label)
        return nullptr;
    for (VAR* n = this; n; n = NextWithin(n, this))
        if (name_is(n, node->label) && n->namesake == node->namesake)
            return n;
    return nullptr;
}

int VAR::HasSameSelection(const VAR* other) const
{
    if (other == this)
        return 1;
    if (!other)
        return 0;
    return textSetOffset == other->textSetOffset && sentenceSetOffset == other->sentenceSetOffset && label &&
           other->label && SameTextIgnoringCase(label, other->label) && SameSelectionShape(other);
}

// Labels below the top node are not compared; children are paired by position, so a marked child
// followed by an unmarked one differs from the reverse.
int VAR::SameSelectionShape(const VAR* other) const
{
    if (IsSelected() != other->IsSelected() || childCount != other->childCount)
        return 0;
    const VAR* b = other->FirstChild();
    for (const VAR* a = FirstChild(); a || b; a = a->Next(), b = b->Next())
        if (!a || !b || !a->SameSelectionShape(b))
            return 0;
    return 1;
}

// A variable is a direct child of the level 0 root. A node without a parent counts when its level
// is not 0, but its children then do not.
bool IsVariableNode(const VAR* node)
{
    if (!node)
        return false;
    if (!node->parent)
        return node->level != 0;
    const VAR* up = node->Parent();
    return !up->parent && up->level == 0;
}

int NameEqualsExactVisitor(ABSTREE* node)
{
    return node->label && VarVisitorName && std::strcmp(node->label, VarVisitorName) == 0;
}

int NameEqualsVisitor(ABSTREE* node) { return VarVisitorName && name_is(node, VarVisitorName); }

// The label must be a prefix of the wanted name, not the reverse: with "Age group" wanted, "age"
// matches and "age groups" is too long.
int NamePrefixVisitor(ABSTREE* node)
{
    if (!node->label || !VarVisitorName)
        return 0;
    const std::size_t n = std::strlen(node->label);
    if (std::strlen(VarVisitorName) < n)
        return 0;
    const std::string prefix(VarVisitorName, n);
    return SameTextIgnoringCase(prefix.c_str(), node->label);
}

int SameNamesakeVisitor(ABSTREE* node)
{
    const VAR* v = static_cast<const VAR*>(node);
    return VarVisitorNode && VarVisitorNode->label && name_is(node, VarVisitorNode->label) &&
           v->namesake == VarVisitorNode->namesake;
}
