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
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Counts the ways a fragment can be laid over a corpus tree by backtracking, and tells when the
// program's own list would overflow. MatchFragmentByBruteForce installs the query's options,
// compiles the word patterns and hands both trees to Search. Search numbers the nodes, tries
// candidates node by node, and keeps a full node assignment once some word assignment fits it. The
// kept embeddings are reduced to cells, counted as distinct tuples, and grown again to see whether
// the limit holds. The options must be in place before patterns are compiled and nodes tested.
struct Choice {
    TreeNode* node = nullptr; // t
    int depth = 0;            // d
    // The node reached from `node` by `depth` steps to the parent. Links to the parent and to
    // siblings are tested on it, while the fragment node's children are tested against `node`.
    TreeNode* lifted = nullptr;
};

TreeNode* chain_head(TreeNode* node) { return node->link && node->link->head ? node->link->head : node; }

// Falls back to the node itself when it has no chain or the chain yields no last node, so callers
// get a non-null result.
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
    // The cap of 1000 parts ends the walk even if the links form a ring.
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

// Walks from the parent's first child and remembers the latest kept sibling before the node; a
// root has no parent to walk from and gives null.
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

// A node counts as its own ancestor here, so callers that need a proper ancestor compare the two
// for equality first.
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

// b follows a with no kept sibling between them (b itself need not be kept:
// a fragment may name a node the skip rules pass over).
bool nothing_kept_between(const TreeNode* a, const TreeNode* b)
{
    for (const TreeNode* s = a->nextSibling; s; s = s->nextSibling) {
        // Tested before the kept check: b may be kept itself, and would otherwise count as
        // standing in its own way.
        if (s == b)
            return true;
        if (IsKeptNode(s))
            return false;
    }
    return false;
}

// y related to x by next link c.
bool next_link_holds(const TreeNode* y, const TreeNode* x, int c)
{
    if (x == y)
        return false;
    switch (c) {
        case 0: return nothing_kept_between(x, y);
        // The parent must be non-null, or two parentless nodes would pass as siblings.
        case 4: return x->parent && x->parent == y->parent && sibling_after(y, x);
        case 8: return nothing_kept_between(x, y) || nothing_kept_between(y, x);
        case 12: return x->parent && x->parent == y->parent;
        case 16: return !ancestor_or_self(x, y) && !ancestor_or_self(y, x);
        default: return true;
    }
}

// One fitting pair of parts is enough, whichever parts they are. The two lifted nodes must differ,
// but they may be parts of the same chain.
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

// Leaf p's word comes after leaf q's: for even codes q is the first leaf met
// walking back from p's word that is q or kept; for odd codes that word
// stands at or after q's word.
bool word_precedes(TreeNode* p, TreeNode* q, int code)
{
    // The first word of the sentence has no previous word and so follows nothing; the Search
    // constructor clears that link for the corpus tree.
    if (!p->word || !q->word || !p->word->previous)
        return false;
    const WordRecord* before = PrevKeptWord(p->word, q->word);
    // Say q's word has index 2, p's has 5, and the word at 4 is kept. The walk back stops at 4, so
    // an even code fails, while an odd code holds because 4 is not below 2. If 3 and 4 are both
    // skipped, the walk reaches 2 and either code holds.
    if (code % 2 == 0)
        return before == q->word;
    return before && before->index >= q->word->index;
}

bool chain_words_precede(TreeNode* p, TreeNode* q, int code)
{
    if (!q || p == q)
        return false;
    for (TreeNode* pp : chain_parts(p))
        for (TreeNode* pq : chain_parts(q))
            if (word_precedes(pp, pq, code))
                return true;
    return false;
}

// The words of y follow those of x by the next-word link of x's fragment
// node (codes 2 and 3 also allow the other order).
bool word_order_holds(TreeNode* y, TreeNode* x, int code)
{
    if (chain_words_precede(y->FirstLeaf(), x->LastLeaf(), code))
        return true;
    // The other order swaps both the nodes and the leaves used: x's first leaf must now follow y's
    // last leaf.
    return (code == 2 || code == 3) && chain_words_precede(x->FirstLeaf(), y->LastLeaf(), code);
}

// The node test: t stands for N, taking the function of `from` when given.
bool node_fits(const TreeNode* n, TreeNode* t, TreeNode* from)
{
    const NodeSpec* spec = n->spec;
    if (!NodeMaterialSearched(t))
        return false;
    if (n->parent && !t->parent)
        return false;
    // A word mismatch rejects the node here only when the fragment node must be a leaf. Otherwise
    // the word may lie anywhere below t, and word_allowed decides.
    if (spec && t->word && n->word && n->word->text && (spec->structureByte & StructLeaf) &&
        !WordFitsFragmentWord(n->word, t->word))
        return false;
    if (spec && !t->firstChild && (spec->structureByte & StructNotLeaf))
        return false;
    if (spec && t->firstChild && (spec->structureByte & StructLeaf))
        return false;
    // s is the node whose place in the tree is judged below: t itself, or `from` when a function
    // is inherited.
    TreeNode* s = t;
    if (spec && spec->logic) {
        if (!t->label)
            return false;
        if (from) {
            const int length = NodeLabelLength(t->label);
            // The function is swapped in a copy because t's own label must stay as it is. The copy
            // takes one entry beyond the counted length as well.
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
    // Link codes up to LinkNextAfter need something to the right, so a node with no next sibling
    // at all is dropped early. Whether that sibling is the right one is left to
    // sibling_relations_hold.
    if (n->nextSibling && !s->nextSibling && (spec->linkByte & LinkNextMask) <= LinkNextAfter)
        return false;
    const std::uint8_t b = spec->structureByte;
    if ((b & StructRoot) && s->parent)
        return false;
    if ((b & StructNotRoot) && !s->parent)
        return false;
    // A ditto chain is judged as one unit: "first" looks to the left of its first part and "last"
    // to the right of its last part. The positive bits look for kept siblings, the negative ones
    // for siblings in searched material, so the two are not exact opposites.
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

// Vectors indexed by fragment node number run in parallel: nodes_, parents_, previous_, choices_,
// candidateLists_, cells_ and cellOf_. The embeddings pile up and are not cleared, so one Search
// serves one count().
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
        // Cutting the list at both ends keeps walks over previous and next words inside this tree.
        // The links and the indexes set below are written into the corpus records themselves.
        if (first)
            first->previous = nullptr;
        if (corpusLast)
            corpusLast->next = nullptr;
        int index = 0;
        for (WordRecord* w = first; w; w = w->next) {
            // Consecutive numbers from 0 in sentence order; the odd next-word codes compare them.
            w->index = index++;
            corpusWords_.push_back(w);
        }
        choices_.resize(nodes_.size());
        wordChoices_.resize(fragmentWords_.size());
    }

    // Counts the arrangements under the block limit; false when the program
    // would run out of blocks on the way.
    bool count(int limit, int& found)
    {
        found = 0;
        limit_ = limit;
        assign_node(0);
        // The same test stops assign_node, so a list longer than this may be incomplete and cannot
        // be counted.
        if (embeddings_.size() > (hasChains_ ? kMostEmbeddings : static_cast<std::size_t>(limit)))
            return false;
        build_cell_lists();
        std::set<std::vector<std::pair<const TreeNode*, int>>> distinct;
        for (const std::vector<Choice>& e : embeddings_) {
            std::vector<std::pair<const TreeNode*, int>> key;
            for (std::size_t i = 0; i < e.size(); ++i) {
                // Replacing choices by their cells makes embeddings equal when they differ only in
                // which part of a collapsed ditto run they use; the set then counts them once.
                const Choice& cell = cell_of(i, e[i]);
                key.emplace_back(cell.node, cell.depth);
            }
            distinct.insert(std::move(key));
        }
        found = static_cast<int>(distinct.size());
        return found <= limit && expansion_fits(limit);
    }

private:
    // Numbers the fragment depth first, so a node's parent and previous sibling have lower numbers
    // than the node and are already placed when assign_node reaches it.
    void collect_nodes(TreeNode* node, int parent)
    {
        const int index = static_cast<int>(nodes_.size());
        nodes_.push_back(node);
        parents_.push_back(parent);
        previous_.push_back(-1);
        int before = -1;
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling) {
            // The child's number is taken before the recursion, which adds the child and then its
            // whole subtree.
            const int at = static_cast<int>(nodes_.size());
            collect_nodes(child, index);
            previous_[at] = before;
            before = at;
        }
    }
    void collect_corpus(TreeNode* node)
    {
        corpus_.push_back(node);
        hasChains_ = hasChains_ || (node->link && node->link->head);
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            collect_corpus(child);
    }

    // The node test's answers do not depend on the other nodes' choices.
    const std::vector<Choice>& candidates_of(std::size_t i)
    {
        if (tested_.size() != nodes_.size()) {
            tested_.assign(nodes_.size(), false);
            candidateLists_.assign(nodes_.size(), {});
        }
        // A separate flag marks the work as done, since an empty list is a valid answer too.
        if (!tested_[i]) {
            candidateLists_[i] = candidates(nodes_[i]);
            tested_[i] = true;
        }
        return candidateLists_[i];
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
            // Climbs while the node reached is itself a conjoin. If t is a conjoin in A, and A a
            // conjoin in B whose function is something else, A is tried at depth 1 and B at depth
            // 2, and the climb ends there. A conjoin id of zero turns the climb off, as it would
            // otherwise match a label whose function field is zero.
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

    // The next link and the next-word link of the fragment node x relate
    // the lifted corpus nodes of x (lx) and of its next sibling (ly).
    bool sibling_relations_hold(std::size_t x, TreeNode* ly, TreeNode* lx) const
    {
        // Both links belong to the earlier sibling x and describe what follows it. Without a spec
        // they count as unknown and nothing is tested.
        const NodeSpec* spec = nodes_[x]->spec;
        const int link = spec ? spec->linkByte & LinkNextMask : LinkNextUnknown;
        if (link != LinkNextUnknown && !chain_pair_holds(ly, lx, link))
            return false;
        const int wordLink = spec ? spec->wordByte & WordNextMask : WordNextUnknown;
        if (wordLink != WordNextUnknown && (!lx || !word_order_holds(ly, lx, wordLink)))
            return false;
        return true;
    }

    // Places fragment node i and recurses to i + 1. A later candidate simply overwrites
    // choices_[i], so nothing has to be undone on the way back.
    void assign_node(std::size_t i)
    {
        // Without ditto chains every embedding is its own arrangement, so
        // one past the limit decides; with them runs of parts may merge.
        if (embeddings_.size() > (hasChains_ ? kMostEmbeddings : static_cast<std::size_t>(limit_)))
            return;
        if (i == nodes_.size()) {
            // Asks only whether the words can be placed, so an embedding is stored once even if
            // several word assignments would do.
            if (assign_word(0))
                embeddings_.push_back(choices_);
            return;
        }
        const TreeNode* n = nodes_[i];
        for (const Choice& c : candidates_of(i)) {
            if (parents_[i] >= 0) {
                TreeNode* p = choices_[static_cast<std::size_t>(parents_[i])].node;
                const int link = n->spec ? n->spec->linkByte & LinkParentMask : 0;
                // Compares with the parent's own node, not its lifted one. Link 0 wants p directly
                // above the lifted candidate; otherwise p may be any proper ancestor.
                if (link == 0 ? c.lifted->parent != p : (c.lifted == p || !ancestor_or_self(p, c.lifted)))
                    continue;
            }
            if (previous_[i] >= 0 &&
                !sibling_relations_hold(static_cast<std::size_t>(previous_[i]), c.lifted,
                                        choices_[static_cast<std::size_t>(previous_[i])].lifted))
                continue;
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

    // Tests corpus word q for fragment word j against the placed nodes and the word chosen for j -
    // 1, so words must be assigned from left to right.
    bool word_allowed(std::size_t j, WordRecord* q) const
    {
        WordRecord* w = fragmentWords_[j];
        if (!WordFitsFragmentWord(w, q))
            return false;
        TreeNode* t = node_of_leaf(w->leaf);
        // A fragment word without a leaf finds no node and is refused here, which is why the spec
        // can be read through w->leaf below.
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
        // The link is that of the previous word's leaf. With qv at index 3, q at 5 and a kept word
        // at 4, code 0 fails because the walk stops at 4, while code 1 holds as 4 is not before 3.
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

    // Stops at the first full assignment. A fragment with no words succeeds at once.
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
    // Number of the parent node, -1 for the root.
    std::vector<int> parents_;
    // Number of the sibling just before, -1 for the root and for first children.
    std::vector<int> previous_;
    std::vector<TreeNode*> corpus_;
    std::vector<WordRecord*> fragmentWords_;
    std::vector<WordRecord*> corpusWords_;
    // The candidate cells of each fragment node: the choices some embedding
    // makes for it, in tree order (a node before its descendants, shallower
    // inheritance first). For a leaf whose word has no text a run of ditto
    // parts, each the next part of the one before, is one cell standing for
    // the first part (`cellOf_` maps every part's choice to it).
    void build_cell_lists()
    {
        // Position of each corpus node in the depth-first walk, used as the sort key for tree
        // order.
        std::map<const TreeNode*, int> order;
        for (std::size_t k = 0; k < corpus_.size(); ++k)
            order[corpus_[k]] = static_cast<int>(k);
        cells_.assign(nodes_.size(), {});
        cellOf_.assign(nodes_.size(), {});
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            // Many embeddings share a choice for this node; only its first appearance enters the
            // list.
            std::set<std::pair<int, int>> seen;
            std::vector<Choice> list;
            for (const std::vector<Choice>& e : embeddings_)
                if (seen.insert({order[e[i].node], e[i].depth}).second)
                    list.push_back(e[i]);
            std::sort(list.begin(), list.end(), [&](const Choice& a, const Choice& b) {
                return std::pair(order[a.node], a.depth) < std::pair(order[b.node], b.depth);
            });
            const TreeNode* n = nodes_[i];
            // A null and an empty word text count alike as no text.
            const bool collapse = !n->firstChild && !(n->word && n->word->text && *n->word->text);
            std::vector<Choice>& cells = cells_[i];
            TreeNode* lastPart = nullptr;
            for (const Choice& c : list) {
                // lastPart moves along the run, so parts p1, p2 and p3 in a row all map to the
                // cell of p1. A part missing from the list breaks the run, and the next one starts
                // a new cell.
                if (collapse && !cells.empty() && lastPart && lastPart->link &&
                    lastPart->link->next == c.node) {
                    cellOf_[i][{c.node, c.depth}] = cells.size() - 1;
                    lastPart = c.node;
                    continue;
                }
                // Recorded before the push, when the size equals the index the new cell will get.
                cellOf_[i][{c.node, c.depth}] = cells.size();
                cells.push_back(c);
                lastPart = c.node;
            }
        }
    }
    // Valid after build_cell_lists and for choices taken from an embedding; at() throws for a pair
    // it has not recorded.
    const Choice& cell_of(std::size_t i, const Choice& c) const
    {
        return cells_[i][cellOf_[i].at({c.node, c.depth})];
    }

    // The arrangements grown as the program grows them: one per root cell,
    // then node by node in number order (each parent's children in turn, then
    // the children's own children), every arrangement copied for each further
    // cell that fits beside its parent and previous sibling. False when a copy
    // would take the list past `limit`.
    bool expansion_fits(int limit) const
    {
        // Sibling groups: a parent's children are numbered together, then
        // each child's own children in turn.
        std::vector<std::size_t> order{0};
        // A root 0 with children 1 and 3, where 1 has child 2, is numbered 0, 1, 2, 3 depth first
        // but grown in the order 0, 1, 3, 2.
        std::function<void(std::size_t)> expand = [&](std::size_t p) {
            std::vector<std::size_t> children;
            for (std::size_t j = 0; j < nodes_.size(); ++j)
                if (parents_[j] == static_cast<int>(p))
                    children.push_back(j);
            for (std::size_t k : children)
                order.push_back(k);
            for (std::size_t k : children)
                expand(k);
        };
        expand(0);
        std::vector<std::vector<const Choice*>> list;
        // With no embeddings the root has no cells, the list stays empty, and the result is true
        // with a count of zero.
        for (const Choice& c : cells_[0])
            list.push_back({&c});
        if (static_cast<int>(list.size()) > limit)
            return false;
        // Maps a node's number to its slot in a grown arrangement, since the slots follow the
        // growth order and not the numbering.
        std::vector<std::size_t> position(nodes_.size(), 0);
        for (std::size_t k = 0; k < order.size(); ++k)
            position[order[k]] = k;
        for (std::size_t k = 1; k < order.size() && !list.empty(); ++k) {
            const std::size_t node = order[k];
            const std::size_t parent = static_cast<std::size_t>(parents_[node]);
            const int link = nodes_[node]->spec ? nodes_[node]->spec->linkByte & LinkParentMask : 0;
            std::size_t total = list.size();
            std::vector<std::vector<const Choice*>> grown;
            for (const std::vector<const Choice*>& a : list) {
                TreeNode* p = a[position[parent]]->node;
                int fitting = 0;
                for (const Choice& c : cells_[node]) {
                    if (link == 0 ? c.lifted->parent != p : (c.lifted == p || !ancestor_or_self(p, c.lifted)))
                        continue;
                    if (previous_[node] >= 0) {
                        const std::size_t x = static_cast<std::size_t>(previous_[node]);
                        if (!sibling_relations_hold(x, c.lifted, a[position[x]]->lifted))
                            continue;
                    }
                    // The first fitting cell takes over the arrangement's own place; each further
                    // one needs a new place. With a limit of 33 and 33 arrangements held, a second
                    // fit makes 34 and ends the search.
                    if (fitting++ > 0 && ++total > static_cast<std::size_t>(limit))
                        return false;
                    grown.push_back(a);
                    grown.back().push_back(&c);
                }
                // A dead arrangement gives its place back at once, so the order matters: 33 with a
                // dead one first drop to 32, and a later copy then fits, while the same copy made
                // before it would not.
                if (fitting == 0)
                    --total;
            }
            list = std::move(grown);
        }
        return true;
    }

    // Beyond this many embeddings the sentence is far past any block limit.
    static constexpr std::size_t kMostEmbeddings = 200000;

    std::vector<Choice> choices_;
    // Corpus word picked for each fragment word; entries below the word being tried are the
    // current ones.
    std::vector<WordRecord*> wordChoices_;
    std::vector<std::vector<Choice>> embeddings_;
    std::vector<std::vector<Choice>> candidateLists_;
    std::vector<bool> tested_;
    // Set when a corpus node belongs to a ditto chain. Embeddings may then merge into fewer
    // arrangements, so the raw count cannot be held to the block limit.
    bool hasChains_ = false;
    int limit_ = 0;
    std::vector<std::vector<Choice>> cells_;
    std::vector<std::map<std::pair<const TreeNode*, int>, std::size_t>> cellOf_;
};

} // namespace

int MostArrangements(int entries)
{
    if (entries <= 0)
        return 0;
    // The division drops the remainder: 5 entries give 33 * 25 = 825, 50 give 33 * 2 = 66, and 128
    // or more give 33. Zero is turned away above, before it could become the divisor.
    return 33 * (std::max(128, entries) / entries);
}

OracleResult MatchFragmentByBruteForce(TreeNode* fragment, TreeNode* tree, int searchOptions)
{
    OracleResult result;
    if (!fragment || !tree)
        return result;
    const std::uint8_t savedMask = MatcherMask;
    const std::uint8_t savedComparison = ComparisonOptions;
    // The low six bits go to the mask and the next two to the comparison options: 69, which is 64
    // + 5, gives mask 5 and comparison 1.
    MatcherMask = static_cast<std::uint8_t>(searchOptions & 63);
    ComparisonOptions = static_cast<std::uint8_t>((searchOptions >> 6) & 3);
    WordRecord* last = nullptr;
    int words = 0;
    for (WordRecord* w = fragment->LinkLeafWords(last); w; w = w->next, ++words)
        CompileWordPattern(w);
    // Counts the fragment's nodes with an explicit stack; the order of the visits does not matter.
    int nodes = 0;
    std::vector<TreeNode*> stack{fragment};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        ++nodes;
        for (TreeNode* c = n->firstChild; c; c = c->nextSibling)
            stack.push_back(c);
    }
    // An arrangement has one entry per node and one per word, so 3 nodes and 2 words make 5
    // entries.
    const int limit = MostArrangements(nodes + words);
    Search search(fragment, tree);
    int found = 0;
    if (!search.count(limit, found)) {
        result.tooMany = true;
        // A partial count is of no use, so tooMany goes with a count of zero.
        found = 0;
    }
    result.count = found;
    MatcherMask = savedMask;
    ComparisonOptions = savedComparison;
    return result;
}
