// lexicon_items.cpp: the query of one Lexicon or Structary row: the node a
// word, tag or node row stands for; the restrictions that the rows made by a
// grammar split add to the item query on the way down (the context stack);
// the row's query, which Browse opens and whose index answer gives the
// row's units to the query columns.
#include "cmap/column_spec.h"
#include "cmap/lex_spec_box.h"
#include "cmap/lexicon_rows.h"

#include "core/feature_set.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/hitset.h"
#include "corpus/label_codes.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "query/label_pattern.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kDisplayGreater = 190; // ">" in the screen font
constexpr unsigned char kDisplayLess = 188;    // "<"

std::uint32_t id_of_value(std::uint32_t value)
{
    switch (value) {
        case 255: return NoValueId;
        case 256: return SpecialId1;
        case 257: return SpecialId2;
        default: return value;
    }
}

// The label position a grammar field restricts (the flag word has none a
// value can be put at).
int position_of_field(int field) { return field == 0 ? 0 : field == 1 ? 1 : field >= 3 ? field : -1; }

bool is_rest(const VAR_V* row) { return row->itemNumber == SplitRestMark; }

bool node_has_logic(const TreeNode* node)
{
    const WILD_PROP* logic = node && node->spec ? node->spec->logic : nullptr;
    return logic && (logic->firstChild || logic->pattern || logic->functions || logic->categories ||
                     logic->features || logic->combinationSet);
}

// The name of the value a split row stands for, as a node line writes it.
std::string value_term(int field, std::uint32_t id)
{
    EL* term = field == 0   ? GetTermById(id, TermKindFunction)
               : field == 1 ? GetTermById(id, TermKindCategory)
               : field >= 3 ? GetTermById(id, TermKindFeature)
                            : nullptr;
    return term ? term->identifier : "";
}

void restrict_patterns(ABSTREE* node, int position, std::uint32_t id,
                       const std::vector<std::uint32_t>* others)
{
    auto* leaf = static_cast<WILD_PROP*>(node);
    if (leaf->pattern) {
        if (!others) {
            SetPatternCodeAt(leaf->pattern, position, id);
        } else if (FeatureSet* set = AddPatternFeatureAt(leaf->pattern, position, NoValueId)) {
            // The rest row: every value but its siblings'.
            for (std::uint32_t other : *others)
                if (set->flags & FeatureSetComplemented)
                    set->SetBit(other);
                else
                    set->ClearBit(other);
        }
    }
    for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
        restrict_patterns(child, position, id, others);
}

} // namespace

TreeNode* AddRowRestriction(const VAR_V* row, TreeNode* node)
{
    if (!row || !node || !(row->splitFlags & SplitContextFlag))
        return node;
    const int field = row->splitField;
    const int position = position_of_field(field);
    if (position < 0)
        return node;
    const std::uint32_t id = id_of_value(row->splitFlags & SplitValueMask);
    std::vector<std::uint32_t> siblings;
    if (is_rest(row) && row->parent)
        for (const VAR_V* s = row->Parent()->FirstChild(); s; s = s->Next())
            if (s != row)
                siblings.push_back(id_of_value(s->splitFlags & SplitValueMask));
    if (node_has_logic(node)) {
        restrict_patterns(node->spec->logic, position, id, is_rest(row) ? &siblings : nullptr);
        return node;
    }
    if (is_rest(row))
        return node; // "none of the others" has no node line of its own
    // A node without logic: the value as a node line of its own.
    const std::string term = value_term(field, id);
    if (term.empty())
        return node;
    const std::string line = field == 0 ? term + ",*" : field == 1 ? term : "(" + term + ")";
    const char* word = node->word && node->word->text ? WordOutputText(node->word) : nullptr;
    TreeNode* made = BuildNodeSpecTree(line.c_str(), word);
    if (!made)
        return node;
    TreeNode::DeleteTree(node);
    return made;
}

// ---- the context stack ----

int ContextDepth(const ContextStack& stack) { return static_cast<int>(stack.levels.size()); }

void PushContext(const VAR_V* row, ContextStack& stack, bool onlyFlagged)
{
    if (onlyFlagged && !(row->splitFlags & SplitContextFlag))
        return;
    TreeNode* top = stack.levels.empty() ? stack.base : stack.levels.back();
    TreeNode* copy = TreeNode::NewCleared();
    if (!copy)
        return;
    if (top)
        copy->CopySubtree(top, nullptr);
    stack.levels.push_back(AddRowRestriction(row, copy));
}

void PopContext(const VAR_V* row, ContextStack& stack, bool onlyFlagged)
{
    if ((onlyFlagged && !(row->splitFlags & SplitContextFlag)) || stack.levels.empty())
        return;
    TreeNode::DeleteTree(stack.levels.back());
    stack.levels.pop_back();
}

std::vector<const VAR_V*> AncestorArray(const VAR_V* row)
{
    std::vector<const VAR_V*> rows;
    for (const VAR_V* r = row; r; r = r->Parent())
        rows.push_back(r);
    return rows;
}

void PushAncestorContexts(const VAR_V* row, ContextStack& stack, bool onlyFlagged)
{
    std::vector<const VAR_V*> rows = AncestorArray(row);
    for (auto at = rows.rbegin(); at != rows.rend(); ++at)
        PushContext(*at, stack, onlyFlagged);
}

void FreeContextStack(ContextStack& stack)
{
    for (TreeNode* level : stack.levels)
        TreeNode::DeleteTree(level);
    stack.levels.clear();
}

// ---- the query of a row ----

TreeNode* MakeItemNode(const LexiconState* state, const VAR_V* row)
{
    if (!state || !row || !row->label)
        return nullptr;
    const std::string label = row->label;
    if (state->structary)
        return row->nodeKind == MapRowNode ? BuildNodeSpecTree(label.c_str(), nullptr) : nullptr;
    if (row->nodeKind != MapRowWord && row->nodeKind != MapRowTag)
        return nullptr;
    // A tag: the text between the display-coded brackets; the word: the
    // label up to the join byte, or the parent's for a tag row.
    std::string tag, word;
    const std::size_t join = label.find(WordTagJoin);
    if (row->nodeKind == MapRowTag) {
        tag = label;
        word = row->parent && row->Parent()->label ? row->Parent()->label : "";
    } else {
        word = label.substr(0, join);
        if (join != std::string::npos)
            tag = label.substr(join + 1);
    }
    if (!tag.empty() && static_cast<unsigned char>(tag.front()) == ' ')
        tag.erase(0, 1);
    if (!tag.empty() && static_cast<unsigned char>(tag.front()) == kDisplayLess)
        tag.erase(0, 1);
    if (!tag.empty() && static_cast<unsigned char>(tag.back()) == kDisplayGreater)
        tag.pop_back();
    return BuildNodeSpecTree(tag.c_str(), word.c_str());
}

TreeNode* MakeItemQuery(const LexiconState* state, const VAR_V* row)
{
    if (!state || !row)
        return nullptr;
    if (TreeNode* item = MakeItemNode(state, row))
        return item;
    // A root or split row: the item query with the restrictions of the rows
    // above it, from the root down.
    ContextStack stack;
    stack.base = state->spec ? state->spec->itemQuery : nullptr;
    PushAncestorContexts(row, stack, false);
    TreeNode* query = nullptr;
    if (!stack.levels.empty()) {
        query = stack.levels.back();
        stack.levels.pop_back();
    }
    FreeContextStack(stack);
    return query;
}

HitSetChunk* LexiconRowPositionSet(const VAR_V* row, std::uint32_t& count, std::uint32_t& total,
                                   std::uint32_t& second)
{
    count = total = second = 0;
    TreeNode* query = MakeItemQuery(CurrentLexicon, row);
    if (!query)
        return nullptr;
    TreeNode* prepared = CopyFragmentForSearch(query);
    TreeNode::DeleteTree(query);
    if (!prepared)
        return nullptr;
    DeriveNodeLinkFlags(prepared);
    HitSetChunk* set = CollectFragmentCandidates(prepared, count, total, IgnoreOptions, nullptr, 0);
    TreeNode::DeleteTree(prepared);
    if (!set)
        count = total = 0;
    return set;
}
