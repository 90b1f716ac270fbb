// cquery_test_support.h: the fixture of the logical query tests: the sample
// grammar, the search options and compare modes put back after each test,
// owned queries, fragments and node logic read from text.
#pragma once

#include "corpus/tree_test_support.h"

#include "core/proposition.h"
#include "corpus/user_options.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/formula_text.h"
#include "query/node_logic.h"
#include "query/wild_prop.h"

#include <memory>

struct QueryDeleter {
    void operator()(CQUERY* query) const { CQUERY::Delete(query); }
};
using QueryPtr = std::unique_ptr<CQUERY, QueryDeleter>;

// A fragment leaf made under the current search options and prepared for
// matching as the search prepares it (an empty text is one bare node); none
// when it could not be made or prepared.
inline QueryPtr MatchableFragmentLeaf(const char* text)
{
    TreeNode* source = nullptr;
    if (*text) {
        source = ReadTreeText(text, TreeModeFragment).release();
    } else {
        source = TreeNode::NewCleared();
        source->ParseFragmentLine("", true);
    }
    QueryPtr leaf(CQUERY::ConstructLeaf(QueryFragment, nullptr, source, FragmentTree));
    if (leaf && (!leaf->workingCopy || CQUERY::PrepareLeavesForMatching(leaf.get()) != 1))
        leaf.reset();
    return leaf;
}

class CQueryTest : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        savedOptions_ = NewQueryOptionWord();
        savedStrict_ = LeafCompareStrict;
        savedFragmentMode_ = FragmentCompareMode;
        savedServices_ = SetCQueryServices({});
        SetNewQueryOptionWord(1);
    }
    void TearDown() override
    {
        SetCQueryServices(savedServices_);
        SetNewQueryOptionWord(savedOptions_);
        LeafCompareStrict = savedStrict_;
        FragmentCompareMode = savedFragmentMode_;
        SampleGrammarTrees::TearDown();
    }

public:
    static QueryPtr Leaf(std::int32_t kind, const char* label, void* object, std::int32_t field)
    {
        return QueryPtr(CQUERY::ConstructLeaf(kind, label, object, field));
    }
    static TreePtr Fragment(const char* text) { return ReadTreeText(text, TreeModeFragment); }
    // A fragment leaf labelled from its own text.
    static QueryPtr FragmentLeaf(const char* text)
    {
        return QueryPtr(
            CQUERY::ConstructLeaf(QueryFragment, nullptr, Fragment(text).release(), FragmentTree));
    }
    // An operator joining the leaves in order by and or or; the second and
    // later leaves carry the connective, the first takes the second's.
    static QueryPtr Group(bool isAnd, std::initializer_list<CQUERY*> leaves)
    {
        auto* group = static_cast<CQUERY*>(CQUERY().Create());
        group->type = isAnd ? QueryAndLabelled : QueryOrLabelled;
        for (CQUERY* leaf : leaves) {
            leaf->flags = isAnd ? (leaf->flags | PropAnd) : (leaf->flags & ~PropAnd);
            ABSTREE::AppendChild(group, leaf);
        }
        return QueryPtr(group);
    }
    // A plain tree standing in for a variable's outline: a root with n values.
    static ABSTREE* MakeVariable(const char* name, int values)
    {
        ABSTREE* root = ABSTREE().Create();
        root->label = DupString(name);
        for (int i = 0; i < values; ++i) {
            ABSTREE* value = ABSTREE().Create();
            value->label = DupString("value");
            ABSTREE::AppendChild(root, value);
        }
        return root;
    }
    // Node logic read from a formula text; the caller deletes it.
    static WILD_PROP* Logic(const char* text)
    {
        WILD_PROP* logic = NewNodeLogic();
        const char* cursor = text;
        ReadWildProp(logic, &cursor, 1);
        return logic;
    }
    static bool InTree(const TreeNode* root, const TreeNode* node)
    {
        if (!root)
            return false;
        if (root == node)
            return true;
        for (const TreeNode* child = root->firstChild; child; child = child->nextSibling)
            if (InTree(child, node))
                return true;
        return false;
    }

private:
    int savedOptions_ = 1;
    std::int32_t savedStrict_ = 0;
    std::int32_t savedFragmentMode_ = 0;
    CQueryServices savedServices_;
};
