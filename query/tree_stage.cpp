// tree_stage.cpp: gathering and pruning the candidate lists of a fragment
// against one corpus tree.
#include "query/tree_stage.h"

#include "core/charset_compare.h"
#include "corpus/feature_slots.h"
#include "corpus/node_label.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/arrangements.h"
#include "query/fragment_order.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/tree_stage_label_cache.h"
#include "query/wild_prop.h"

#include <algorithm>
#include <vector>

// Decides whether a parsed corpus tree can hold a search fragment, and counts the ways it does.
// Gathering numbers the corpus words and fills a candidate list for each fragment node and word
// named in the order records. Pruning then drops the cells whose relatives have no fitting
// candidate, pass after pass until nothing changes, and what is left goes to the collecting of
// arrangements. An empty list at any step ends the work with 0. The relation tests take their
// list, code and depth from the globals below, so two matches cannot run at the same time.
std::uint32_t MatchMarkBit = 0;
// drop_cell raises this and nothing here resets it; PruneToFixedPoint compares its value before
// and after a pass to see whether any cell went.
std::uint64_t PrunedCellCount = 0;
// A candidate test receives just a node, so the neighbour's list and the link code reach it
// through these two globals. Both must be set before each FilterCandidates call that uses a
// sibling relation.
const MatchCandidate* RelationCandidates = nullptr;
std::uint8_t RelationCode = 0;
std::uint8_t WordRelationCode = WordNextUnknown;
std::uint8_t CandidateDepth = 0;
TreeNode* ScratchTreeNode = nullptr;

namespace {

// A chain longer than any sentence means a damaged link record; the walks stop there.
constexpr int kMostChainParts = 4096;

// A node without a spec counts as having an unknown link, which pruning takes as no demand on the
// next sibling.
std::uint8_t next_link(const TreeNode* node)
{
    return node->spec ? node->spec->linkByte & LinkNextMask : LinkNextUnknown;
}

// Zero asks for the immediate parent; with any other value pruning accepts an ancestor at any
// height.
std::uint8_t parent_link(const TreeNode* node)
{
    return node->spec ? node->spec->linkByte & LinkParentMask : 0;
}

// The head is tested as well as the record, because a link record can exist for a discontinuity
// number alone.
bool in_chain(const TreeNode* node) { return node->link && node->link->head; }

// A conjoin id of 0 means the class is not set; without that test, labels whose function is 0
// would pass as conjoins.
bool is_conjoin(const TreeNode* node)
{
    return WordClassIds.conjoin != 0 && node->label &&
           node->label[LabelFunctionField] == WordClassIds.conjoin;
}

// Calls f on every part of the node's ditto chain (the node alone outside a
// chain) until it answers true.
template <typename F>
bool any_part(TreeNode* node, F f)
{
    if (!in_chain(node))
        return f(node);
    int guard = 0;
    for (TreeNode* part = node->link->head; part && guard < kMostChainParts;
         part = part->link ? part->link->next : nullptr, ++guard)
        if (f(part))
            return true;
    return false;
}

bool searched_sibling_after(const TreeNode* node)
{
    for (const TreeNode* s = node->nextSibling; s; s = s->nextSibling)
        if (NodeMaterialSearched(s))
            return true;
    return false;
}

bool searched_sibling_before(const TreeNode* node)
{
    if (!node->parent)
        return false;
    for (const TreeNode* s = node->parent->firstChild; s && s != node; s = s->nextSibling)
        if (NodeMaterialSearched(s))
            return true;
    return false;
}

// `link` is the pointer that leads to the cell, either the list head or the previous cell's next.
// It stays where it is and afterwards leads to the following cell, which is also the result.
MatchCandidate* drop_cell(MatchCandidate** link, MatchCandidate* cell)
{
    ++PrunedCellCount;
    *link = cell->next;
    // The cell is unhooked before it is deleted, so that its deletion cannot touch the rest of the
    // list.
    cell->next = nullptr;
    delete cell;
    return *link;
}

// Keeps the cells the test accepts; repairs the tail; the remaining list.
template <typename Keep>
MatchCandidate* filter_cells(NodeSpec* spec, Keep keep)
{
    MatchCandidate** link = &spec->candidates;
    // The tail is the address of the last kept cell's next pointer, where a later append writes.
    // With A, B, C and B refused, it moves to A's next, stays there while B goes, then moves to
    // C's next. If no cell is kept it is the address of the list head.
    spec->candidatesTail = link;
    MatchCandidate* cell = *link;
    while (cell) {
        if (keep(cell)) {
            link = &cell->next;
            spec->candidatesTail = link;
            cell = *link;
        } else {
            cell = drop_cell(link, cell);
        }
    }
    return spec->candidates;
}

// Compares the position a cell stands for, after climbing its depth; node_in compares the cell's
// own node. The two differ for cells added through an inherited function.
bool lifted_in(const MatchCandidate* list, const TreeNode* node)
{
    for (; list; list = list->next)
        if (LiftedNode(list) == node)
            return true;
    return false;
}

bool node_in(const MatchCandidate* list, const TreeNode* node)
{
    for (; list; list = list->next)
        if (list->node == node)
            return true;
    return false;
}

bool word_in(const MatchCandidate* list, const WordRecord* word)
{
    for (; list; list = list->next)
        if (list->word == word)
            return true;
    return false;
}

// The words of a cell list at their sentence index (numbered by the
// gathering), so that a word is looked up by its index and then compared by
// pointer. When two cells' words share an index, or one lies outside the
// numbers a sentence can have, the list is scanned instead.
class WordsByIndex {
public:
    explicit WordsByIndex(const MatchCandidate* list) : list_(list)
    {
        // The first loop checks the indexes and finds the highest, the second fills the slots.
        // Each early return leaves the set unusable, so that lookups scan the list. Indexes 2 and
        // 5 give 6 slots; an empty list gives none, and every lookup in it then fails.
        constexpr std::int32_t kMostIndex = 1 << 20;
        std::int32_t top = -1;
        for (const MatchCandidate* cell = list; cell; cell = cell->next) {
            if (!cell->word || cell->word->index < 0 || cell->word->index >= kMostIndex)
                return;
            top = std::max(top, cell->word->index);
        }
        slots().assign(static_cast<std::size_t>(top + 1), nullptr);
        for (const MatchCandidate* cell = list; cell; cell = cell->next) {
            const WordRecord*& slot = slots()[static_cast<std::size_t>(cell->word->index)];
            // Several cells may hold the same word, which is harmless; two different words with
            // one index would hide each other.
            if (slot && slot != cell->word)
                return;
            slot = cell->word;
        }
        usable_ = true;
    }

    bool has(const WordRecord* word) const
    {
        if (!usable_)
            return word_in(list_, word);
        const std::vector<const WordRecord*>& s = slots();
        // The slot may be empty or hold another word, so the pointer decides and the index only
        // finds the place. The word must not be null.
        return word->index >= 0 && static_cast<std::size_t>(word->index) < s.size() && s[word->index] == word;
    }

    // ListHoldsWordUnder by this set.
    bool holds_word_under(const TreeNode* node) const
    {
        if (node->word)
            return has(node->word);
        for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
            if (holds_word_under(child))
                return true;
        return false;
    }

private:
    // One array for every set: a set lives only within one pruning test.
    static std::vector<const WordRecord*>& slots()
    {
        static std::vector<const WordRecord*> array;
        return array;
    }
    const MatchCandidate* list_;
    bool usable_ = false;
};

int count_cells(const MatchCandidate* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

void gather_pass_end()
{
    // Past bit 30 it becomes 0: the next pass clears the marks (bit 31 is the pruning's).
    MatchMarkBit = MatchMarkBit >= (1u << 30) ? 0 : MatchMarkBit << 1;
}

void test_unmarked(TreeNode* fragmentNode, TreeNode* node)
{
    // The node may be null, since callers pass the parent of a node that can be the root. The mark
    // keeps a node reached from several cells from being added more than once in a pass.
    if (!node || (node->matchMask & MatchMarkBit))
        return;
    node->matchMask |= MatchMarkBit;
    TestAndAddCandidate(fragmentNode, node);
}

void test_every_node(TreeNode* fragmentNode, TreeNode* node)
{
    TestAndAddCandidate(fragmentNode, node);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        test_every_node(fragmentNode, child);
}

void clear_marks(TreeNode* node)
{
    node->matchMask = 0;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        clear_marks(child);
}

bool same_parent(const TreeNode* a, const TreeNode* b) { return a->parent && a->parent == b->parent; }

// Walking back from p's word, the first word that is q's or kept: for even
// codes it must be q's; for odd codes it must not lie before q's.
bool word_precedes(TreeNode* p, TreeNode* q)
{
    // True when q's word stands before p's. The target itself stops the walk even if it is a word
    // that would be skipped.
    const WordRecord* from = p->word;
    const WordRecord* target = q->word;
    if (!from || !target || !from->previous)
        return false;
    for (const WordRecord* w = from->previous; w; w = w->previous) {
        if (w == target || IsKeptWord(w)) {
            // With p at index 5, q at 2 and a kept word at 4, the walk stops at 4: an even code
            // fails, since 4 is not the target, and an odd code holds, since 4 >= 2. With q at 7,
            // behind p, the odd code fails because 4 < 7.
            if (WordRelationCode % 2 == 0)
                return w == target;
            return w->index >= target->index;
        }
    }
    return false;
}

} // namespace

// Depth 0 gives the node itself; climbing past the root gives null, which callers must expect.
TreeNode* LiftNode(TreeNode* node, int depth)
{
    for (int i = 0; node && i < depth; ++i)
        node = node->parent;
    return node;
}

// A cell of depth k holds the conjoin itself but stands in the place of its k-th ancestor, so
// parent and sibling relations are tested from there.
TreeNode* LiftedNode(const MatchCandidate* cell) { return LiftNode(cell->node, cell->depth); }

TreeNode* ChainHead(TreeNode* node) { return in_chain(node) ? node->link->head : node; }

// Falls back to the node when the chain yields no last part, so a non-null node never gives null.
TreeNode* ChainLast(TreeNode* node)
{
    if (in_chain(node))
        if (TreeNode* last = DittoChainLastNode(node->link))
            return last;
    return node;
}

// ---------------------------------------------------------------------------
// Kept siblings and the cell-list tests

TreeNode* PrevKeptSibling(const TreeNode* node, const TreeNode* stop, bool noSkipping, bool anyPart)
{
    // The scan runs forward from the first child and remembers the latest hit, so the result is
    // the nearest one before the node. `stop` counts as kept even where the skipping rules would
    // pass over it, which lets a caller ask whether one particular sibling is next in line.
    TreeNode* found = nullptr;
    if (!node->parent)
        return nullptr;
    for (TreeNode* s = node->parent->firstChild; s && s != node; s = s->nextSibling)
        if (s == stop || IsKeptNode(s, noSkipping, anyPart))
            found = s;
    return found;
}

TreeNode* NextKeptSibling(const TreeNode* node, const TreeNode* stop, bool noSkipping, bool anyPart)
{
    for (TreeNode* s = node->nextSibling; s; s = s->nextSibling)
        if (s == stop || IsKeptNode(s, noSkipping, anyPart))
            return s;
    return nullptr;
}

// Frees the cells after the first and leaves the first alive with no successor; it does not free
// the whole list.
void FreeCellList(MatchCandidate* first)
{
    if (!first)
        return;
    FreeMatchCandidates(first->next);
    first->next = nullptr;
}

bool ListHoldsLifted(const MatchCandidate* list, const TreeNode* node) { return lifted_in(list, node); }

bool ListHoldsNodeOrPart(const MatchCandidate* list, const TreeNode* node)
{
    // The cast only serves any_part, which takes a mutable node; the test changes nothing.
    return any_part(const_cast<TreeNode*>(node), [list](TreeNode* part) { return lifted_in(list, part); });
}

bool ListHoldsChildOf(const TreeNode* node)
{
    if (!node)
        return false;
    for (const MatchCandidate* cell = RelationCandidates; cell; cell = cell->next) {
        const TreeNode* lifted = LiftedNode(cell);
        if (lifted && lifted->parent == node)
            return true;
    }
    return false;
}

// One cell that does not dominate the node is enough, and an empty list gives false.
// ListHasOutsider asks the reverse, for a cell that is not below the node.
bool ListHasNonAncestor(const TreeNode* node)
{
    for (const MatchCandidate* cell = RelationCandidates; cell; cell = cell->next)
        if (!node->IsDescendantOf(cell->node))
            return true;
    return false;
}

bool ListHoldsChild(const MatchCandidate* list, const TreeNode* node)
{
    for (; list; list = list->next) {
        const TreeNode* lifted = LiftedNode(list);
        if (lifted && lifted->parent == node)
            return true;
    }
    return false;
}

bool ListHoldsDescendant(const MatchCandidate* list, const TreeNode* node)
{
    // The comparison with the node itself keeps a candidate from counting as its own descendant.
    for (; list; list = list->next)
        if (list->node != node && list->node->IsDescendantOf(node))
            return true;
    return false;
}

bool ListHoldsWordUnder(const MatchCandidate* list, const TreeNode* node)
{
    if (node->word)
        return word_in(list, node->word);
    for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (ListHoldsWordUnder(list, child))
            return true;
    return false;
}

bool ListHasOutsider(const TreeNode* node)
{
    for (const MatchCandidate* cell = RelationCandidates; cell; cell = cell->next)
        if (!cell->node || !cell->node->IsDescendantOf(node))
            return true;
    return false;
}

bool NextKeptSiblingInList(const TreeNode* node)
{
    // The walk begins at the node given, so callers pass the sibling after the one they test. The
    // list is asked before the kept test: a skippable sibling counts if it is a candidate, while
    // the first kept sibling that is none ends the search. A candidate behind it is not reached.
    for (; node; node = node->nextSibling) {
        if (lifted_in(RelationCandidates, node))
            return true;
        if (IsKeptNode(node))
            return false;
    }
    return false;
}

bool PrevKeptSiblingInList(const TreeNode* node)
{
    for (; node; node = node->PrevSibling()) {
        if (lifted_in(RelationCandidates, node))
            return true;
        if (IsKeptNode(node))
            return false;
    }
    return false;
}

bool OtherSiblingInList(const TreeNode* node)
{
    if (!node->parent)
        return false;
    for (const TreeNode* s = node->parent->firstChild; s; s = s->nextSibling)
        if (s != node && lifted_in(RelationCandidates, s))
            return true;
    return false;
}

bool LaterSiblingInList(const TreeNode* node)
{
    for (; node; node = node->nextSibling)
        if (lifted_in(RelationCandidates, node))
            return true;
    return false;
}

// Both ends belong to the range. If `last` does not follow `first`, the walk goes on to the end of
// the siblings.
bool SiblingRangeInList(const TreeNode* first, const TreeNode* last)
{
    for (const TreeNode* s = first; s; s = s->nextSibling) {
        if (lifted_in(RelationCandidates, s))
            return true;
        if (s == last)
            break;
    }
    return false;
}

bool CellListHasCommonAncestor(const MatchCandidate* list, const TreeNode* a, const TreeNode* b)
{
    // The same cell must dominate both nodes; two cells with one each do not count.
    for (; list; list = list->next)
        if (a->IsDescendantOf(list->node) && b->IsDescendantOf(list->node))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Pairwise relations

bool NextLinkHolds(TreeNode* y, TreeNode* x)
{
    // x is the candidate for the earlier fragment node and y for the one after it. x is passed as
    // the stop, so it can be y's neighbour even if it would otherwise be skipped. A code without a
    // case of its own asks that x come directly before y.
    switch (RelationCode) {
        case LinkNextAfter: {
            if (!same_parent(x, y))
                return false;
            const TreeNode* before = PrevKeptSibling(y, x);
            return before && before->SiblingPrecedes(x);
        }
        case LinkNextAdjacent: return PrevKeptSibling(y, x) == x || NextKeptSibling(y, x) == x;
        case LinkNextEither: return same_parent(x, y);
        case LinkNextBranches: return !x->IsDescendantOf(y) && !y->IsDescendantOf(x);
        case LinkNextUnknown: return true;
        default: return PrevKeptSibling(y, x) == x;
    }
}

bool WordOrderHolds(TreeNode* y, TreeNode* x)
{
    TreeNode* fy = y->FirstLeaf();
    TreeNode* lx = x->LastLeaf();
    // Asks whether the last word of x comes before the first word of y, for any pair of parts if
    // either leaf is in a ditto chain.
    if (AnyChainPairHolds(fy, lx, word_precedes))
        return true;
    // Codes 2 and 3 accept either order, so the test is repeated with the roles exchanged: y may
    // end before x begins.
    if (WordRelationCode == 2 || WordRelationCode == 3)
        return AnyChainPairHolds(x->FirstLeaf(), y->LastLeaf(), word_precedes);
    return false;
}

bool AnyChainPairHolds(TreeNode* a, TreeNode* b, NodePairTest test)
{
    // A node stands in no order to itself, and a null b fails; a must not be null.
    if (!b || b == a)
        return false;
    return any_part(a, [b, test](TreeNode* pa) {
        return any_part(b, [pa, test](TreeNode* pb) { return test(pa, pb); });
    });
}

// ---------------------------------------------------------------------------
// The node test and gathering

int FragmentNodeMatches(const TreeNode* fragmentNode, TreeNode* t, TreeNode* inheritFrom)
{
    // The tests draw on two nodes: t supplies the word, the children and the label, s the place in
    // the tree, its siblings, chain and discontinuity. They are one node unless t is a conjoin
    // tested with the function of an ancestor, when s becomes that ancestor.
    const NodeSpec* spec = fragmentNode->spec;
    if (!NodeMaterialSearched(t))
        return 0;
    // A fragment node with a parent can never be matched by the root of the tree.
    if (fragmentNode->parent && !t->parent)
        return 0;
    const std::uint8_t shape = spec ? spec->structureByte : 0;
    // The word is tested here only if the fragment node must be a leaf; for other nodes
    // PruneCandidatesByWord makes the connection later.
    if (t->word && fragmentNode->word && fragmentNode->word->text && (shape & StructLeaf) &&
        !WordFitsFragmentWord(fragmentNode->word, t->word))
        return 0;
    if (!t->firstChild && (shape & StructNotLeaf))
        return 0;
    if (t->firstChild && (shape & StructLeaf))
        return 0;
    TreeNode* s = t;
    if (inheritFrom) {
        // The scratch node is made once and kept for later calls. It takes a copy of t's label, so
        // that the function can be replaced without changing the corpus tree.
        if (!ScratchTreeNode)
            ScratchTreeNode = TreeNode::NewCleared();
        if (!ScratchTreeNode || !t->label)
            return 0;
        ScratchTreeNode->SetLabelCodes(t->label);
        if (!ScratchTreeNode->label)
            return 0;
        ScratchTreeNode->label[LabelFunctionField] =
            inheritFrom->label ? inheritFrom->label[LabelFunctionField] : 0;
        if (spec && spec->logic && !FragmentLabelMatches(fragmentNode, ScratchTreeNode->label))
            return 0;
        s = inheritFrom;
    } else if (spec && spec->logic && (!t->label || !FragmentLabelMatches(fragmentNode, t->label))) {
        return 0;
    }
    if (!spec)
        return 1;
    // The comparison relies on the numeric order of the link codes: those up to LinkNextAfter need
    // something to the right, so a node without a next sibling fails at once.
    if (fragmentNode->nextSibling && !s->nextSibling && (spec->linkByte & LinkNextMask) <= LinkNextAfter)
        return 0;
    if ((shape & StructRoot) && s->parent)
        return 0;
    if ((shape & StructNotRoot) && !s->parent)
        return 0;
    // A ditto chain counts as one unit here: what comes before is looked for from its head, what
    // comes after from its last part. Otherwise the first part of a chain could never be last.
    if (shape & (StructFirst | StructNotFirst | StructLast | StructNotLast)) {
        TreeNode* head = ChainHead(s);
        TreeNode* last = ChainLast(s);
        if ((shape & StructLast) && NextKeptSibling(last, nullptr))
            return 0;
        // This is not the plain opposite of the test above. Last means that no kept sibling
        // follows, not last asks for a following sibling whose material is searched, and for a
        // parent; a root can therefore pass as last but not as not last.
        if ((shape & StructNotLast) && !(last->parent && searched_sibling_after(last)))
            return 0;
        if ((shape & StructFirst) && PrevKeptSibling(head, nullptr))
            return 0;
        if ((shape & StructNotFirst) && !(head->parent && searched_sibling_before(head)))
            return 0;
    }
    const std::uint8_t option = spec->optionByte;
    if (option) {
        if ((option & OptionNotDitto) && in_chain(s))
            return 0;
        if ((option & OptionDitto) && !in_chain(s))
            return 0;
        if ((option & OptionNotDiscontinuous) && s->Discontinuity())
            return 0;
        if ((option & OptionDiscontinuous) && !s->Discontinuity())
            return 0;
    }
    return 1;
}

void TestAndAddCandidate(TreeNode* fragmentNode, TreeNode* t)
{
    NodeSpec* spec = fragmentNode->spec;
    if (!spec)
        return;
    // The node is first tried as itself, at depth 0. Inheritance can add further cells for the
    // same node, so one node may appear several times in a list with different depths.
    if (FragmentNodeMatches(fragmentNode, t, nullptr))
        AddMatchCandidate(spec, t, 0);
    if (!(spec->optionByte & OptionInheritCJ))
        return;
    TreeNode* a = t;
    // The climb goes on while the node just left is a conjoin. If t is a conjoin in c1, and c1 is
    // a conjoin in c2, t is tried with c1's function at depth 1 and with c2's at depth 2. The
    // limit keeps the depth at 127 or less, within its byte.
    for (int k = 1; is_conjoin(a) && a->parent && k < 128; ++k) {
        a = a->parent;
        if (FragmentNodeMatches(fragmentNode, t, a))
            AddMatchCandidate(spec, t, static_cast<std::uint8_t>(k));
    }
}

void ResetMatchMarks(TreeNode* tree)
{
    // To be called before each marking pass. Clearing the tree is needed only when the bit is 0,
    // so one clearing serves 31 passes, bits 0 to 30. With a bit of 0 nothing would ever be marked
    // and duplicates would enter the list.
    if (MatchMarkBit != 0)
        return;
    clear_marks(tree);
    MatchMarkBit = 1;
}

// Takes the narrowest source at hand: the root alone, the leaves of the words, the parents of a
// child's candidates, the children of the parent's candidates, and failing these the whole tree.
// Which neighbours already have a list depends on the order of the records.
void GatherNodeCandidates(TreeNode* tree, TreeNode* fragmentNode, WordRecord* firstCorpusWord)
{
    NodeSpec* spec = fragmentNode->spec;
    if (!spec)
        return;
    const std::uint8_t shape = spec->structureByte;
    if (shape & StructRoot) {
        TestAndAddCandidate(fragmentNode, tree);
        return;
    }
    if (shape & StructLeaf) {
        for (WordRecord* word = firstCorpusWord; word; word = word->next)
            if (word->leaf)
                TestAndAddCandidate(fragmentNode, word->leaf);
        return;
    }
    // The parents of the candidates of the child with the most of them.
    const TreeNode* best = nullptr;
    int most = 0;
    for (const TreeNode* child = fragmentNode->firstChild; child; child = child->nextSibling) {
        // A child that may lie deeper than one level is no use here, since its candidates'
        // immediate parents would miss the higher ancestors.
        if (!child->spec || !child->spec->candidates || parent_link(child) != 0)
            continue;
        const int n = count_cells(child->spec->candidates);
        // On a tie the earlier child stays.
        if (n > most) {
            most = n;
            best = child;
        }
    }
    if (best) {
        ResetMatchMarks(tree);
        for (const MatchCandidate* cell = best->spec->candidates; cell; cell = cell->next)
            if (TreeNode* lifted = LiftedNode(cell))
                test_unmarked(fragmentNode, lifted->parent);
        gather_pass_end();
        return;
    }
    const TreeNode* parent = fragmentNode->parent;
    // A node that may inherit is left out, because it can be a grandchild of the parent's
    // candidate: at depth 1 the coordination is the child and the conjoin lies below it. Such a
    // node goes on to the walk through the whole tree.
    if (!(spec->optionByte & OptionInheritCJ) && parent && parent->spec && parent->spec->candidates &&
        parent_link(fragmentNode) == 0) {
        ResetMatchMarks(tree);
        for (const MatchCandidate* cell = parent->spec->candidates; cell; cell = cell->next)
            for (TreeNode* child = cell->node->firstChild; child; child = child->nextSibling)
                test_unmarked(fragmentNode, child);
        gather_pass_end();
        return;
    }
    test_every_node(fragmentNode, tree);
}

// ---------------------------------------------------------------------------
// Pruning

MatchCandidate* PruneCandidatesByParent(NodeSpec* spec, const NodeSpec* parentSpec)
{
    const MatchCandidate* parents = parentSpec->candidates;
    // For an immediate parent the cell is lifted first, so a conjoin is judged by the parent of
    // its coordination. For a looser link every ancestor of the cell's own node is tried.
    if ((spec->linkByte & LinkParentMask) == 0)
        return filter_cells(spec, [parents](const MatchCandidate* cell) {
            const TreeNode* lifted = LiftedNode(cell);
            return lifted && lifted->parent && node_in(parents, lifted->parent);
        });
    return filter_cells(spec, [parents](const MatchCandidate* cell) {
        for (const TreeNode* up = cell->node->parent; up; up = up->parent)
            if (node_in(parents, up))
                return true;
        return false;
    });
}

MatchCandidate* PruneCandidatesByChild(NodeSpec* spec, const NodeSpec* childSpec)
{
    const MatchCandidate* children = childSpec->candidates;
    if ((childSpec->linkByte & LinkParentMask) == 0)
        return filter_cells(
            spec, [children](const MatchCandidate* cell) { return ListHoldsChild(children, cell->node); });
    return filter_cells(
        spec, [children](const MatchCandidate* cell) { return ListHoldsDescendant(children, cell->node); });
}

// A candidate that has a word needs that very word among the fragment word's candidates; one
// without a word passes if some word below it is there, unless the fragment node must be a leaf.
// The set is built once for all cells, which spares a scan of the word list for each.
MatchCandidate* PruneCandidatesByWord(NodeSpec* spec, const WordRecord* fragmentWord)
{
    const WordsByIndex words(fragmentWord->candidates);
    const bool leafRequired = spec->structureByte & StructLeaf;
    return filter_cells(spec, [&words, leafRequired](const MatchCandidate* cell) {
        if (leafRequired || cell->node->word)
            return cell->node->word && words.has(cell->node->word);
        return words.holds_word_under(cell->node);
    });
}

MatchCandidate* FilterCandidates(TreeNode* fragmentNode, CandidateTest test)
{
    // A cell stays if any part of its ditto chain passes. An emptied list comes back as null,
    // which callers take as no match.
    return filter_cells(fragmentNode->spec, [test](const MatchCandidate* cell) {
        // The relation tests lift the node by this depth, so it must be set anew for each cell.
        CandidateDepth = cell->depth;
        // A link record that only carries a discontinuity number puts the
        // node in no chain: it is tested alone.
        return any_part(cell->node, test);
    });
}

bool RelatesToPreviousSibling(TreeNode* y)
{
    // The two conditions may be met by different cells, so this can keep a node that forms no
    // valid pair. It drops a node only when one condition fails for the whole list; NextLinkHolds
    // judges single pairs.
    if (RelationCode == LinkNextBranches)
        return ListHasNonAncestor(y) && ListHasOutsider(y);
    TreeNode* l = LiftNode(y, CandidateDepth);
    // A quick refusal before siblings are walked: unless some candidate has the same parent, no
    // sibling relation can hold.
    if (!l || !l->parent || !ListHoldsChildOf(l->parent))
        return false;
    switch (RelationCode) {
        case LinkNextEither: return OtherSiblingInList(l);
        case LinkNextAfter: {
            TreeNode* before = l->PrevSibling();
            return before && SiblingRangeInList(l->parent->firstChild, before);
        }
        case LinkNextAdjacent:
            return NextKeptSiblingInList(l->nextSibling) || PrevKeptSiblingInList(l->PrevSibling());
        default: return PrevKeptSiblingInList(l->PrevSibling());
    }
}

bool RelatesToNextSibling(TreeNode* x)
{
    // The relation is symmetric, so the test is the same as for the previous sibling; in what
    // follows the directions are exchanged.
    if (RelationCode == LinkNextBranches)
        return ListHasNonAncestor(x) && ListHasOutsider(x);
    TreeNode* l = LiftNode(x, CandidateDepth);
    if (!l || !l->parent || !ListHoldsChildOf(l->parent))
        return false;
    switch (RelationCode) {
        case LinkNextAfter: return LaterSiblingInList(l->nextSibling);
        case LinkNextAdjacent:
            return NextKeptSiblingInList(l->nextSibling) || PrevKeptSiblingInList(l->PrevSibling());
        case LinkNextEither: return OtherSiblingInList(l);
        default: return NextKeptSiblingInList(l->nextSibling);
    }
}

// Returns 0 once a list runs empty, else 1. An inner node with a spec handles its children twice,
// before and after its own list is narrowed, so that the narrowing reaches them in the same pass.
// A leaf three levels down is thus visited up to 8 times in a pass.
int PruneByRelations(TreeNode* node)
{
    if (!node->firstChild) {
        WordRecord* word = node->word;
        if (!word)
            return 1;
        // The word's own list is narrowed before the node is compared with it, so the node is held
        // against the smaller list.
        if (!PruneWordCandidates(word))
            return 0;
        if (word->previous && !PruneCandidatesByPreviousWord(word))
            return 0;
        if (word->next && !PruneCandidatesByNextWord(word))
            return 0;
        return node->spec && !PruneCandidatesByWord(node->spec, word) ? 0 : 1;
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (!PruneByRelations(child))
            return 0;
    if (!node->spec)
        return 1;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        // A child without a spec ends the match here, which is why the next loop can use each
        // child's spec unchecked.
        if (!child->spec || !PruneCandidatesByParent(child->spec, node->spec))
            return 0;
        TreeNode* previous = node->ChildBefore(child);
        if (previous && previous->spec && next_link(previous) != LinkNextUnknown) {
            RelationCode = next_link(previous);
            RelationCandidates = previous->spec->candidates;
            if (!FilterCandidates(child, RelatesToPreviousSibling))
                return 0;
        }
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (!PruneCandidatesByChild(node->spec, child->spec))
            return 0;
    TreeNode* last = node->LastChild();
    // Goes from right to left, against the direction of the first loop. With children A, B and C,
    // B is narrowed by C and then A by the narrowed B, so a loss at the right end reaches the left
    // in one sweep.
    for (TreeNode* x = last ? node->ChildBefore(last) : nullptr; x; x = node->ChildBefore(x)) {
        if (next_link(x) == LinkNextUnknown || !x->nextSibling->spec)
            continue;
        RelationCode = next_link(x);
        RelationCandidates = x->nextSibling->spec->candidates;
        if (!FilterCandidates(x, RelatesToNextSibling))
            return 0;
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (!PruneByRelations(child))
            return 0;
    return 1;
}

int PruneToFixedPoint(TreeNode* fragment)
{
    // Until a pass leaves every list as it was: one that drops no cell.
    for (;;) {
        // Each further pass needs at least one dropped cell, so the loop must end. A change to a
        // list that does not raise the counter would go unnoticed and could stop it too early.
        const std::uint64_t before = PrunedCellCount;
        if (!PruneByRelations(fragment))
            return 0;
        if (PrunedCellCount == before)
            return 1;
    }
}

// ---------------------------------------------------------------------------
// The stage

int GatherFragmentCandidates(TreeNode* tree, const OrderRecord* records, int recordCount,
                             WordRecord* firstCorpusWord, int options)
{
    // The low six bits are the matcher mask, the eight above them the comparison options: 200
    // gives comparison options 3 and mask 8.
    ComparisonOptions = static_cast<std::uint8_t>(options >> 6);
    MatcherMask = static_cast<std::uint8_t>(options & 63);
    int index = 0;
    // word_precedes compares these numbers and WordsByIndex uses them as slots, so they must be
    // set before any list is gathered or pruned.
    for (WordRecord* word = firstCorpusWord; word; word = word->next)
        word->index = index++;
    // Forces the first marking pass to clear the tree, whose nodes may still carry marks from
    // earlier work.
    MatchMarkBit = 0;
    if (!tree || !records)
        return 0;
    // The label tests of this gathering answer from the tables of the
    // fragment nodes' logic until it ends, however it ends.
    struct LabelTestScope {
        LabelTestScope(const OrderRecord* r, int n) { BeginLabelTests(r, n); }
        ~LabelTestScope() { EndLabelTests(); }
    } labelTests(records, recordCount);
    // All lists are emptied before the first is filled, because gathering a node reads the lists
    // of its parent and children. A list left over from the previous tree would be taken for a
    // finished one and lead to nodes of that tree.
    for (int i = 0; i < recordCount; ++i) {
        if (TreeNode* node = records[i].node()) {
            if (node->spec)
                ClearMatchCandidates(node->spec);
        } else if (WordRecord* word = records[i].word()) {
            ClearWordCandidates(word);
        }
    }
    for (int i = 0; i < recordCount; ++i) {
        if (TreeNode* node = records[i].node()) {
            GatherNodeCandidates(tree, node, firstCorpusWord);
            if (!node->spec || !node->spec->candidates)
                return 0;
        } else if (WordRecord* word = records[i].word()) {
            if (!CollectWordCandidates(firstCorpusWord, word))
                return 0;
        }
    }
    return 1;
}

int PruneFragmentCandidates(TreeNode* fragment, WordRecord* firstFragmentWord, int recordCount)
{
    // A single record has no neighbour to be checked against, so its candidates stand as gathered.
    if (recordCount < 2)
        return 1;
    if (!PruneToFixedPoint(fragment))
        return 0;
    // A last sweep over the words in sentence order, forward and then back. The forward loop notes
    // the final word, where the backward one begins.
    WordRecord* lastWord = firstFragmentWord;
    for (WordRecord* word = firstFragmentWord ? firstFragmentWord->next : nullptr; word; word = word->next) {
        if (!PruneCandidatesByPreviousWord(word))
            return 0;
        lastWord = word;
    }
    for (WordRecord* word = lastWord ? lastWord->previous : nullptr; word; word = word->previous)
        if (!PruneCandidatesByNextWord(word))
            return 0;
    return 1;
}

int MatchFragmentInTree(TreeNode* tree, TreeNode* fragment, WordRecord* firstFragmentWord,
                        const OrderRecord* records, int recordCount, WordRecord* firstCorpusWord, int options)
{
    // Without a fragment nothing is gathered, but the options and the word
    // numbers are set all the same.
    return GatherFragmentCandidates(fragment ? tree : nullptr, records, recordCount, firstCorpusWord,
                                    options) &&
           PruneFragmentCandidates(fragment, firstFragmentWord, recordCount);
}

int MatchTreeStage(TreeNode* fragment, WordRecord* firstFragmentWord, const OrderRecord* records,
                   int recordCount, int nodeCount, TreeNode* tree, WordRecord* firstCorpusWord, int options,
                   const ArrangementOwner* owner, ArrangementBlock** arrangements)
{
    // Cleared before anything can fail, so the caller never finds an old pointer after a result of
    // 0.
    if (arrangements)
        *arrangements = nullptr;
    if (!MatchFragmentInTree(tree, fragment, firstFragmentWord, records, recordCount, firstCorpusWord,
                             options))
        return 0;
    int count = 0;
    ArrangementBlock* blocks =
        CollectArrangements(fragment, firstFragmentWord, count, recordCount, nodeCount, owner);
    // Blocks may have been allocated although no arrangement was completed; they are freed here,
    // so that a count of 0 goes with a null list.
    if (count == 0) {
        FreeArrangementBlocks(blocks);
        blocks = nullptr;
    }
    // A caller that passes a pointer takes over the blocks and must free them; without one they
    // are freed here and only the count is returned.
    if (arrangements)
        *arrangements = blocks;
    else
        FreeArrangementBlocks(blocks);
    return count;
}
