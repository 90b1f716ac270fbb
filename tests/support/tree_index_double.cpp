// tree_index_double.cpp: index-stage lookups by scanning trees.
#include "tree_index_double.h"

#include "corpus/feature_slots.h"
#include "corpus/hitset.h"
#include "corpus/node_label.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <vector>

namespace {

// The double that the lookups below answer from. They are plain functions in the service table and
// carry no object of their own, so only one double can be active at a time.
TreeIndexDouble* g_active = nullptr;

// The low two bits of the mask choose the material: 1 takes nodes whose ignored is below 1, 2
// takes the others, and 0 or 3 takes both. A node with ignored 1 thus passes mask 2 and fails mask
// 1.
bool material_in(const TreeNode* t, int mask)
{
    const int material = mask & 3;
    return material == 0 || material == 3 || (material & (t->ignored < 1 ? 1 : 2));
}

// Without logic every node passes, even one without a label; with logic a node without a label
// fails.
bool logic_accepts(const TreeNode* n, const TreeNode* t)
{
    const NodeSpec* spec = n->spec;
    if (!spec || !spec->logic)
        return true;
    if (!t->label)
        return false;
    if (MatchTagCodes(spec->logic, t->label))
        return true;
    if (!(spec->optionByte & OptionInheritCJ) || !WordClassIds.conjoin)
        return false;
    // A conjoin may take the function of the coordination above it.
    std::vector<std::uint32_t> label(t->label, t->label + NodeLabelLength(t->label) + 1);
    // Climbs for as long as the current node is itself a conjoin, trying each parent's function in
    // the copied label so that the tree stays unchanged. For a conjoin within a conjoin within a
    // subject, the first step tries conjoin again and the second tries subject. A parent without a
    // label gives function 0 and ends the climb.
    for (const TreeNode* a = t;
         a->parent && a->label && a->label[LabelFunctionField] == WordClassIds.conjoin;) {
        a = a->parent;
        label[LabelFunctionField] = a->label ? a->label[LabelFunctionField] : 0;
        if (MatchTagCodes(spec->logic, label.data()))
            return true;
    }
    return false;
}

// The node's leaf pair: leaves only, or inner nodes only, where it asks.
bool leaf_pair_holds(const TreeNode* n, const TreeNode* t)
{
    // Only one flag on its own restricts; both together ask for nothing, as does neither.
    const std::uint8_t pair = n->spec ? n->spec->structureByte & (StructLeaf | StructNotLeaf) : 0;
    if (pair == StructLeaf)
        return !t->firstChild;
    if (pair == StructNotLeaf)
        return t->firstChild != nullptr;
    return true;
}

// A node standing for a fragment node with a word: its word, or one below it.
bool holds_word(const TreeNode* t)
{
    if (t->word)
        return true;
    for (const TreeNode* c = t->firstChild; c; c = c->nextSibling)
        if (holds_word(c))
            return true;
    return false;
}

// A fragment node without word text fits any node, even one without a word, so count_in checks for
// the word itself where a kind needs one.
bool word_fits(const TreeNode* n, const TreeNode* t)
{
    const WordRecord* w = n->word;
    if (!w || !w->text)
        return true;
    if (!t->word)
        return false;
    return WordTextMatches(w, t->word);
}

// Counts the matching nodes in the whole tree under t, t included. A node that fails the material
// test adds nothing itself, but its children are still visited.
std::uint32_t count_in(TreeNode* t, TreeNode* n, int kind, int mask)
{
    std::uint32_t count = 0;
    if (material_in(t, mask)) {
        switch (kind) {
            case IndexKindWord: count = t->word && word_fits(n, t) ? 1 : 0; break;
            case IndexKindFragmentNode:
                // This kind takes leaves with a word only, and unlike IndexKindWord it also
                // applies the node's logic.
                count = t->word && !t->firstChild && word_fits(n, t) && logic_accepts(n, t);
                break;
            default:
                count = logic_accepts(n, t) && leaf_pair_holds(n, t) &&
                                (!(mask & IndexMaskWithWord) || holds_word(t))
                            ? 1
                            : 0;
                break;
        }
    }
    for (TreeNode* c = t->firstChild; c; c = c->nextSibling)
        count += count_in(c, n, kind, mask);
    return count;
}

// Scans the trees in order and appends one entry for each tree with a match. With node counts 0, 2
// and 1, the set holds positions 2 and 3, count is 2 and total is 3.
HitSetChunk* search(TreeNode* node, int kind, int mask, PostingTotals*, int, std::uint32_t& count,
                    std::uint32_t& total)
{
    count = total = 0;
    if (!g_active)
        return nullptr;
    // Recorded before the scan, so a lookup that finds nothing still shows in calls.
    g_active->calls.push_back({kind, mask, node});
    HitSetChunk* set = nullptr;
    std::uint32_t position = 0;
    for (TreeNode* tree : g_active->trees) {
        // Positions start at 1, and a tree without matches still uses up its number.
        ++position;
        const std::uint32_t n = count_in(tree, node, kind, mask);
        if (n == 0)
            continue;
        // Made at the first match, so a search without matches returns null and not an empty set.
        if (!set)
            set = NewHitSet();
        AppendToHitSet(set, position, n);
        ++count;
        total += n;
    }
    return set;
}

// Gives each tree one hit, which makes count and total equal.
HitSetChunk* all_sentences(std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    if (!g_active || g_active->trees.empty())
        return nullptr;
    HitSetChunk* set = NewHitSet();
    for (std::uint32_t p = 1; p <= g_active->trees.size(); ++p)
        AppendToHitSet(set, p, 1);
    count = total = static_cast<std::uint32_t>(g_active->trees.size());
    return set;
}

bool ldb_present() { return g_active && g_active->ldbIndex; }

bool any_key(const WordRecord*) { return true; }

} // namespace

// Puts this double's lookups in place of the current services and keeps the old ones for the
// destructor.
TreeIndexDouble::TreeIndexDouble(std::vector<TreeNode*> trees_, bool ldbIndex_)
    : ldbIndex(ldbIndex_), trees(std::move(trees_))
{
    g_active = this;
    const IndexStageServices services{search, all_sentences, ldb_present, any_key};
    saved_ = SetIndexStageServices(&services);
}

// Ending any double clears g_active, whichever one had set it, so a second must not be made while
// the first is in use.
TreeIndexDouble::~TreeIndexDouble()
{
    SetIndexStageServices(&saved_);
    g_active = nullptr;
}

// Flattens the chunks in order; entry i belongs with entry i of Counts for the same set. A null
// set gives an empty list.
std::vector<std::uint32_t> TreeIndexDouble::Positions(const HitSetChunk* set)
{
    std::vector<std::uint32_t> out;
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            out.push_back(c->positions[i]);
    return out;
}

std::vector<std::uint32_t> TreeIndexDouble::Counts(const HitSetChunk* set)
{
    std::vector<std::uint32_t> out;
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            out.push_back(c->counts[i]);
    return out;
}
