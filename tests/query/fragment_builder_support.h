// fragment_builder_support.h: the fragment builders' tests: their options
// reset and put back around each test, the tree window's selection stood in
// for, and the shape of a built fragment in one line.
#pragma once

#include "corpus/tree_test_support.h"

#include "corpus/grammar_terms.h"
#include "corpus/services.h"
#include "corpus/term_cell.h"
#include "corpus/user_options.h"
#include "query/fragment_builder.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

// The nodes the tree window shows selected.
inline std::set<const TreeNode*>& SelectedNodes()
{
    static std::set<const TreeNode*> nodes;
    return nodes;
}

inline std::uint8_t selected_node_flags(const TreeNode* node)
{
    return SelectedNodes().count(node) ? EditableNodeSelected : 0;
}

class FragmentBuilderTest : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        savedFlags_ = WizardFlags;
        savedSearch_ = NewQueryOptionWord();
        WizardFlags = 260;
        SetNewQueryOptionWord(1);
        SetDefaultWizardOptions();
        SelectedNodes().clear();
        previous_ = SetEditableNodeFlagsService(selected_node_flags);
    }
    void TearDown() override
    {
        SetEditableNodeFlagsService(previous_);
        SelectedNodes().clear();
        SetDefaultWizardOptions();
        WizardFlags = savedFlags_;
        SetNewQueryOptionWord(savedSearch_);
        SampleGrammarTrees::TearDown();
    }
    static void Select(std::initializer_list<const TreeNode*> nodes)
    {
        SelectedNodes().clear();
        SelectedNodes().insert(nodes.begin(), nodes.end());
    }

private:
    std::uint32_t savedFlags_ = 0;
    int savedSearch_ = 0;
    EditableNodeFlagsService previous_ = nullptr;
};

// The n-th child (from 0).
inline TreeNode* ChildAt(TreeNode* node, int n)
{
    TreeNode* child = node ? node->firstChild : nullptr;
    while (child && n-- > 0)
        child = child->nextSibling;
    return child;
}

// "CAT(child child ...)" by the first category of each node's logic; "?"
// for a node whose logic names none.
inline std::string FragmentOutline(const TreeNode* node)
{
    std::string out = "?";
    const WILD_PROP* logic = node->spec ? node->spec->logic : nullptr;
    if (logic && logic->categories && logic->categories->value)
        out = static_cast<const NamedRecord*>(logic->categories->value)->identifier;
    if (!node->firstChild)
        return out;
    out += '(';
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        if (child != node->firstChild)
            out += ' ';
        out += FragmentOutline(child);
    }
    return out + ')';
}

// Every next link of the fragment is one the matcher knows: 0, 4, ... 20.
inline bool NextLinksAreCodes(const TreeNode* node)
{
    if (node->spec && (node->spec->linkByte & LinkNextMask) > LinkNextUnknown)
        return false;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (!NextLinksAreCodes(child))
            return false;
    return true;
}

inline bool AnyFocusMark(const TreeNode* node)
{
    if (node->spec && (node->spec->linkByte & LinkSecondFocus))
        return true;
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (AnyFocusMark(child))
            return true;
    return false;
}
