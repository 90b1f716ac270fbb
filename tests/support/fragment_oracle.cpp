// fragment_oracle.cpp: every assignment of corpus nodes and words to a
// fragment's nodes and words, tried in turn (see the header for the rules).
#include "fragment_oracle.h"

#include "core/charset_compare.h"
#include "corpus/feature_slots.h"
#include "corpus/node_label.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <algorithm>
#include <vector>

namespace {

struct Choice {
    TreeNode* node = nullptr; // t
    int depth = 0;            // d
    TreeNode* lifted = nullptr;
};

TreeNode* chain_head(TreeNode* node) { return node->link && node->link->head ? node->link->head : node; }

TreeNode* chain_last(TreeNode* node)
{
    if (node->link && node->link->head)
        if (TreeNode* last = DittoChainLastNode(node->link))
            return last;
    return node;
}

std::vector<TreeNode*> chain_parts(TreeNode* node)
{
    if (!node->link || !node->link->head)
        return {node};
    std::vector<TreeNode*> parts;
    for (TreeNode* p = node->link->head; p && parts.size() < 1000; p = p->link ? p->link->next : nullptr)
        parts.push_back(p);
    if (parts.empty())
        parts.push_back(node);
    return parts;
}

TreeNode* next_kept_sibling(const TreeNode* node)
{
    for (TreeNode* s = node->nextSibling; s; s = s->nextSibling)
        if (IsKeptNode(s))
            return s;
    return nullptr;
}

TreeNode* prev_kept_sibling(const TreeNode* node)
{
    TreeNode* found = nullptr;
    if (!node->parent)
        return nullptr;
    for (TreeNode* s = node->parent->firstChild; s && s != node; s = s->nextSibling)
        if (IsKeptNode(s))
            found = s;
    return found;
}

bool searched_sibling_after(const TreeNode* node)
{
    for (TreeNode* s = node->nextSibling; s; s = s->nextSibling)
        if (NodeMaterialSearched(s))
            return true;
    return false;
}

bool searched_sibling_before(const TreeNode* node)
{
    if (!node->parent)
        return false;
    for (TreeNode* s = node->parent->firstChild; s && s != node; s = s->nextSibling)
        if (NodeMaterialSearched(s))
            return true;
    return false;
}

bool ancestor_or_self(const TreeNode* a, const TreeNode* of)
{
    for (const TreeNode* n = of; n; n = n->parent)
        if (n == a)
            return true;
    return false;
}

bool sibling_after(const TreeNode* y, const TreeNode* x)
{
    for (const TreeNode* s = x->nextSibling; s; s = s->nextSibling)
        if (s == y)
            return true;
    return false;
}

// y related to x by next link c.
bool next_link_holds(const TreeNode* y, const TreeNode* x, int c)
{
    if (x == y)
        return false;
    switch (c) {
        case 0: return next_kept_sibling(x) == y;
        case 4: return x->parent && x->parent == y->parent && sibling_after(y, x);
        case 8: return next_kept_sibling(x) == y || next_kept_sibling(y) == x;
        case 12: return x->parent && x->parent == y->parent;
        case 16: return !ancestor_or_self(x, y) && !ancestor_or_self(y, x);
        default: return true;
    }
}

bool chain_pair_holds(TreeNode* y, TreeNode* x, int c)
{
    if (!x || x == y)
        return false;
    for (TreeNode* py : chain_parts(y))
        for (TreeNode* px : chain_parts(x))
            if (next_link_holds(py, px, c))
                return true;
    return false;
}

// The node test: t stands for N, taking the function of `from` when given.
bool node_fits(const TreeNode* n, TreeNode* t, TreeNode* from)
{
    const NodeSpec* spec = n->spec;
    if (!NodeMaterialSearched(t))
        return false;
    if (n->parent && !t->parent)
        return false;
    if (spec && t->word && n->word && n->word->text && (spec->structureByte & StructLeaf) &&
        !WordFitsFragmentWord(n->word, t->word))
        return false;
    if (spec && !t->firstChild && (spec->structureByte & StructNotLeaf))
        return false;
    if (spec && t->firstChild && (spec->structureByte & StructLeaf))
        return false;
    TreeNode* s = t;
    if (spec && spec->logic) {
        if (!t->label)
            return false;
        if (from) {
            const int length = NodeLabelLength(t->label);
            std::vector<std::uint32_t> label(t->label, t->label + length + 1);
            label[LabelFunctionField] = from->label ? from->label[LabelFunctionField] : 0;
            if (!MatchTagCodes(spec->logic, label.data()))
                return false;
            s = from;
        } else if (!MatchTagCodes(spec->logic, t->label)) {
            return false;
        }
    } else if (from) {
        s = from;
    }
    if (!spec)
        return true;
    if (n->nextSibling && !s->nextSibling && (spec->linkByte & LinkNextMask) <= LinkNextAfter)
        return false;
    const std::uint8_t b = spec->structureByte;
    if ((b & StructRoot) && s->parent)
        return false;
    if ((b & StructNotRoot) && !s->parent)
        return false;
    if (b & (StructFirst | StructNotFirst | StructLast | StructNotLast)) {
        TreeNode* head = chain_head(s);
        TreeNode* last = chain_last(s);
        if ((b & StructLast) && next_kept_sibling(last))
            return false;
        if ((b & StructNotLast) && !(last->parent && searched_sibling_after(last)))
            return false;
        if ((b & StructFirst) && prev_kept_sibling(head))
            return false;
        if ((b & StructNotFirst) && !(head->parent && searched_sibling_before(head)))
            return false;
    }
    const std::uint8_t o = spec->optionByte;
    const bool inChain = s->link && s->link->head;
    if ((o & OptionNotDitto) && inChain)
        return false;
    if ((o & OptionDitto) && !inChain)
        return false;
    if ((o & OptionNotDiscontinuous) && s->Discontinuity())
        return false;
    if ((o & OptionDiscontinuous) && !s->Discontinuity())
        return false;
    return true;
}

class Search {
public:
    Search(TreeNode* fragment, TreeNode* tree)
    {
        collect_nodes(fragment, -1);
        collect_corpus(tree);
        WordRecord* last = nullptr;
        for (WordRecord* w = fragment->LinkLeafWords(last); w; w = w->next)
            fragmentWords_.push_back(w);
        WordRecord* corpusLast = nullptr;
        WordRecord* first = tree->LinkLeafWords(corpusLast);
        if (first)
            first->previous = nullptr;
        if (corpusLast)
            corpusLast->next = nullptr;
        int index = 0;
        for (WordRecord* w = first; w; w = w->next) {
            w->index = index++;
            corpusWords_.push_back(w);
        }
        choices_.resize(nodes_.size());
        wordChoices_.resize(fragmentWords_.size());
    }

    int count(int limit)
    {
        limit_ = limit;
        assign_node(0);
        return found_;
    }
    bool stopped() const { return found_ > limit_; }

private:
    void collect_nodes(TreeNode* node, int parent)
    {
        const int index = static_cast<int>(nodes_.size());
        nodes_.push_back(node);
        parents_.push_back(parent);
        previous_.push_back(-1);
        int before = -1;
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling) {
            const int at = static_cast<int>(nodes_.size());
            collect_nodes(child, index);
            previous_[at] = before;
            before = at;
        }
    }
    void collect_corpus(TreeNode* node)
    {
        corpus_.push_back(node);
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            collect_corpus(child);
    }

    std::vector<Choice> candidates(const TreeNode* n) const
    {
        std::vector<Choice> out;
        for (TreeNode* t : corpus_) {
            if (node_fits(n, t, nullptr))
                out.push_back({t, 0, t});
            if (!n->spec || !(n->spec->optionByte & OptionInheritCJ))
                continue;
            TreeNode* a = t;
            for (int k = 1; a->parent && a->label && WordClassIds.conjoin &&
                            a->label[LabelFunctionField] == WordClassIds.conjoin;
                 ++k) {
                a = a->parent;
                if (node_fits(n, t, a))
                    out.push_back({t, k, a});
            }
        }
        return out;
    }

    void assign_node(std::size_t i)
    {
        if (found_ > limit_)
            return;
        if (i == nodes_.size()) {
            if (assign_word(0))
                ++found_;
            return;
        }
        const TreeNode* n = nodes_[i];
        for (const Choice& c : candidates(n)) {
            if (parents_[i] >= 0) {
                TreeNode* p = choices_[static_cast<std::size_t>(parents_[i])].node;
                const int link = n->spec ? n->spec->linkByte & LinkParentMask : 0;
                if (link == 0 ? c.lifted->parent != p : (c.lifted == p || !ancestor_or_self(p, c.lifted)))
                    continue;
            }
            if (previous_[i] >= 0) {
                const TreeNode* x = nodes_[static_cast<std::size_t>(previous_[i])];
                const int link = x->spec ? x->spec->linkByte & LinkNextMask : LinkNextUnknown;
                TreeNode* lx = choices_[static_cast<std::size_t>(previous_[i])].lifted;
                if (link != LinkNextUnknown && !chain_pair_holds(c.lifted, lx, link))
                    continue;
            }
            choices_[i] = c;
            assign_node(i + 1);
        }
    }

    TreeNode* node_of_leaf(const TreeNode* leaf) const
    {
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            if (nodes_[i] == leaf)
                return choices_[i].node;
        return nullptr;
    }

    bool word_allowed(std::size_t j, WordRecord* q) const
    {
        WordRecord* w = fragmentWords_[j];
        if (!WordFitsFragmentWord(w, q))
            return false;
        TreeNode* t = node_of_leaf(w->leaf);
        if (!t || !q->leaf || !ancestor_or_self(t, q->leaf))
            return false;
        const NodeSpec* spec = w->leaf->spec;
        if (spec && (spec->structureByte & StructLeaf) && q->leaf != t)
            return false;
        if (j == 0)
            return true;
        const WordRecord* v = fragmentWords_[j - 1];
        const WordRecord* qv = wordChoices_[j - 1];
        const int c = v->leaf && v->leaf->spec ? v->leaf->spec->wordByte & WordNextMask : WordNextUnknown;
        switch (c) {
            case 0: return PrevKeptWord(q, qv) == qv;
            case 1: {
                const WordRecord* before = PrevKeptWord(q, qv);
                return before && before->index >= qv->index;
            }
            case 2: return PrevKeptWord(q, qv) == qv || NextKeptWord(q, qv) == qv;
            case 3: return q != qv;
            default: return true;
        }
    }

    bool assign_word(std::size_t j)
    {
        if (j == fragmentWords_.size())
            return true;
        for (WordRecord* q : corpusWords_) {
            if (!word_allowed(j, q))
                continue;
            wordChoices_[j] = q;
            if (assign_word(j + 1))
                return true;
        }
        return false;
    }

    std::vector<TreeNode*> nodes_;
    std::vector<int> parents_;
    std::vector<int> previous_;
    std::vector<TreeNode*> corpus_;
    std::vector<WordRecord*> fragmentWords_;
    std::vector<WordRecord*> corpusWords_;
    std::vector<Choice> choices_;
    std::vector<WordRecord*> wordChoices_;
    int found_ = 0;
    int limit_ = 0;
};

} // namespace

int MostArrangements(int entries)
{
    if (entries <= 0)
        return 0;
    return 33 * (std::max(128, entries) / entries);
}

OracleResult MatchFragmentByBruteForce(TreeNode* fragment, TreeNode* tree, int searchOptions)
{
    OracleResult result;
    if (!fragment || !tree)
        return result;
    const std::uint8_t savedMask = MatcherMask;
    const std::uint8_t savedComparison = ComparisonOptions;
    MatcherMask = static_cast<std::uint8_t>(searchOptions & 63);
    ComparisonOptions = static_cast<std::uint8_t>((searchOptions >> 6) & 3);
    WordRecord* last = nullptr;
    int words = 0;
    for (WordRecord* w = fragment->LinkLeafWords(last); w; w = w->next, ++words)
        CompileWordPattern(w);
    int nodes = 0;
    std::vector<TreeNode*> stack{fragment};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        ++nodes;
        for (TreeNode* c = n->firstChild; c; c = c->nextSibling)
            stack.push_back(c);
    }
    const int limit = MostArrangements(nodes + words);
    Search search(fragment, tree);
    result.count = search.count(limit);
    if (search.stopped()) {
        result.tooMany = true;
        result.count = 0;
    }
    MatcherMask = savedMask;
    ComparisonOptions = savedComparison;
    return result;
}
