// simplifier.cpp: PROPOSITION::Simplify and its rewrite rules, which bring a
// formula tree towards an or of and-groups of leaves.
//
// Every rule works in place and answers non-zero when it changed the tree. The
// rules trust that negation sits on leaves only (PushNegation runs before the
// others in every cycle) and that an operator's children disagree in connective
// with the operator's siblings (MergeNestedOperators); where that does not hold
// they leave the node alone rather than rewrite it unsoundly.
#include "core/proposition.h"

#include <cstdint>

std::int32_t SimplifyCyclesRun = 0;

namespace {

constexpr int kMaxCycles = 5;
// The most terms an and of or-groups is multiplied out into, and the most
// nodes the product may hold.
constexpr std::uint64_t kMaxProductTerms = 256;
constexpr std::uint64_t kMaxProductNodes = 4096;
// The most comparisons of equality and coverage one simplification makes.
// Ordinary formulas make far fewer.
constexpr std::uint64_t kMaxComparisons = 250000;

PROPOSITION* P(ABSTREE* node) { return static_cast<PROPOSITION*>(node); }

bool Negated(const ABSTREE* node) { return (P(const_cast<ABSTREE*>(node))->flags & PropNegated) != 0; }

bool IsLeaf(const ABSTREE* node) { return node->firstChild == nullptr; }

// True when the node's children are and-joined (read from the second child; the
// first carries the same value).
bool children_are_and(const ABSTREE* node)
{
    const ABSTREE* child = node->firstChild;
    if (!child)
        return false;
    if (child->nextSibling)
        child = child->nextSibling;
    return (static_cast<const PROPOSITION*>(child)->flags & PropAnd) != 0;
}

void free_shell(ABSTREE* node)
{
    node->DestroyMembers();
    delete node;
}

// Takes the node out of its parent's list and frees it with its descendants.
void drop(ABSTREE* node)
{
    ABSTREE::Unlink(node);
    ABSTREE::DeleteTree(node);
}

// The node becomes the constant True or False: no negation, no children.
void turn_constant(PROPOSITION* node, bool truth)
{
    PROPOSITION::SetType(node, truth ? PropTrue : PropFalse);
    node->flags &= ~PropNegated;
    ABSTREE::DeleteChildren(node);
    node->firstChild = nullptr;
    node->childCount = 0;
}

// A deep copy, unlinked; nullptr when memory ran out (nothing is left behind).
PROPOSITION* copy_tree(const PROPOSITION* node)
{
    auto* copy = P(const_cast<PROPOSITION*>(node)->Create());
    if (!copy)
        return nullptr;
    copy->CopyFrom(node);
    copy->parent = nullptr;
    copy->nextSibling = nullptr;
    copy->firstChild = nullptr;
    copy->childCount = 0;
    ABSTREE* tail = nullptr;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling) {
        PROPOSITION* child = copy_tree(static_cast<const PROPOSITION*>(c));
        if (!child) {
            ABSTREE::DeleteTree(copy);
            return nullptr;
        }
        child->parent = copy;
        if (tail)
            tail->nextSibling = child;
        else
            copy->firstChild = child;
        tail = child;
        ++copy->childCount;
    }
    return copy;
}

// The node takes the source's members and children, keeping its own place in
// its parent's list and the flag bits in `keep`; the source's shell is freed.
// This is the deep copy and delete of the source without copying its children.
void take_over(PROPOSITION* node, PROPOSITION* source, std::uint32_t keep)
{
    ABSTREE* parent = node->parent;
    ABSTREE* next = node->nextSibling;
    const std::uint32_t kept = node->flags & keep;
    node->DestroyMembers();
    ABSTREE::DeleteChildren(node);
    node->CopyFrom(source);
    node->parent = parent;
    node->nextSibling = next;
    node->flags = (node->flags & ~keep) | kept;
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        c->parent = node;
    source->firstChild = nullptr;
    source->childCount = 0;
    free_shell(source);
}

// Sets a copy's connective to the given and-bit, as SetConnective does.
void give_connective(PROPOSITION* node, bool andJoined)
{
    PROPOSITION::SetConnective(node, andJoined ? 0 : 1);
}

// The nodes of a subtree, counted up to a little past kMaxProductNodes.
std::uint64_t subtree_size(const ABSTREE* node)
{
    std::uint64_t n = 1;
    for (const ABSTREE* c = node->firstChild; c && n <= kMaxProductNodes; c = c->nextSibling)
        n += subtree_size(c);
    return n;
}

template <typename Rule>
int for_each_child(PROPOSITION* node, Rule rule)
{
    int changed = 0;
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        if (rule(P(c)))
            changed = 1;
        c = next;
    }
    return changed;
}

} // namespace

// ---- the driver ----

PROPOSITION* PROPOSITION::Simplify(PROPOSITION* root)
{
    if (!root)
        return nullptr;
    const ComparisonBudget budget(kMaxComparisons);
    AbsorbOnlyOperatorChild(root);
    NormaliseConnectives(root);
    PushNegation(root);
    MergeNestedOperators(root);

    PROPOSITION* kept = nullptr; // the tree as the previous cycle left its first half
    SimplifyCyclesRun = 0;
    for (int cycle = 0; cycle < kMaxCycles; ++cycle) {
        SimplifyCyclesRun = cycle + 1;
        int changed = 0;
        changed |= RemoveDuplicateChildren(root);
        changed |= FoldComplementaryChildren(root);
        changed |= MergeLeafPairs(root);
        changed |= FoldConstants(root);
        changed |= PushNegation(root);
        MergeNestedOperators(root);
        changed |= FoldComplementaryChildren(root);
        changed |= MergeLeafPairs(root);

        if (cycle > 0 && kept && Negated(root) == Negated(kept) && Equals(root, kept))
            break;
        ABSTREE::DeleteTree(kept);
        kept = copy_tree(root); // none when memory ran out: the next comparison is skipped

        changed |= AbsorbSubsumed(root);
        changed |= ResolveComplements(root);
        changed |= PushNegation(root);
        MergeNestedOperators(root);
        changed |= Distribute(root, 0);

        if (!changed && IsNormalForm(root))
            break;
    }
    ABSTREE::DeleteTree(kept);

    if (!root->firstChild) {
        auto* wrapper = P(root->Create());
        if (!wrapper)
            return root;
        wrapper->type = PropOperator;
        ABSTREE::AppendChild(wrapper, root);
        return wrapper;
    }
    return root;
}

// ---- the rules ----

int PROPOSITION::RemoveDuplicateChildren(PROPOSITION* node)
{
    if (!node)
        return 0;
    int changed = for_each_child(node, RemoveDuplicateChildren);
    if (!node->firstChild || !node->firstChild->nextSibling)
        return changed;
    const bool groupIsOr = !children_are_and(node);
    // The value of "x and not x" (or "x or not x") under the node's own negation.
    const bool complementValue = groupIsOr != Negated(node);

    // Equal children.
    for (ABSTREE* x = node->firstChild; x; x = x->nextSibling) {
        for (ABSTREE* y = x->nextSibling; y;) {
            ABSTREE* next = y->nextSibling;
            if (Equals(P(x), P(y))) {
                if (Negated(x) == Negated(y)) {
                    drop(y);
                    changed = 1;
                } else {
                    turn_constant(node, complementValue);
                    return 1;
                }
            }
            y = next;
        }
    }

    // Children that imply others.
    for (ABSTREE* x = node->firstChild; x;) {
        ABSTREE* nextX = nullptr;
        bool droppedX = false;
        for (ABSTREE* y = node->firstChild; y;) {
            ABSTREE* next = y->nextSibling;
            if (y != x && P(x)->Implies(P(y))) {
                const bool k = groupIsOr != Negated(y);
                if (Negated(x) == Negated(y)) {
                    changed = 1;
                    if (k) {
                        nextX = x->nextSibling;
                        drop(x);
                        droppedX = true;
                        break;
                    }
                    drop(y);
                } else if (k) {
                    turn_constant(node, complementValue);
                    return 1;
                }
            }
            y = next;
        }
        x = droppedX ? nextX : x->nextSibling;
    }
    return changed;
}

int PROPOSITION::FoldComplementaryChildren(PROPOSITION* node)
{
    if (!node)
        return 0;
    int changed = for_each_child(node, FoldComplementaryChildren);
    if (!node->firstChild || !node->firstChild->nextSibling)
        return changed;
    const bool isOr = !children_are_and(node);
    const bool constant = isOr != Negated(node);
    if (node->CoversAll()) {
        turn_constant(node, constant);
        return 1;
    }
    for (ABSTREE* x = node->firstChild; x;) {
        ABSTREE* nextX = nullptr;
        bool droppedX = false;
        for (ABSTREE* y = x->nextSibling; y;) {
            ABSTREE* next = y->nextSibling;
            if (P(x)->Excludes(P(y))) {
                const bool nx = Negated(x), ny = Negated(y);
                if (nx == isOr && ny == isOr) {
                    turn_constant(node, constant);
                    return 1;
                }
                if (nx != ny) {
                    changed = 1;
                    if (nx != isOr) {
                        nextX = x->nextSibling;
                        drop(x);
                        droppedX = true;
                        break;
                    }
                    drop(y);
                }
            }
            y = next;
        }
        x = droppedX ? nextX : x->nextSibling;
    }
    return changed;
}

int PROPOSITION::MergeLeafPairs(PROPOSITION* node)
{
    if (!node)
        return 0;
    int changed = for_each_child(node, MergeLeafPairs);
    if (!node->firstChild || !node->firstChild->nextSibling)
        return changed;
    const int connective = children_are_and(node) ? static_cast<int>(PropAnd) : 0;
    for (ABSTREE* x = node->firstChild; x;) {
        ABSTREE* nextX = nullptr;
        bool moved = false;
        if (IsLeaf(x)) {
            for (ABSTREE* y = node->firstChild; y;) {
                ABSTREE* next = y->nextSibling;
                if (y != x && IsLeaf(y)) {
                    int removeSelf = 0;
                    if (P(x)->CombineWith(P(y), connective, &removeSelf)) {
                        changed = 1;
                        if (removeSelf) {
                            nextX = x->nextSibling;
                            drop(x);
                            moved = true;
                            break;
                        }
                        drop(y);
                        if (!IsLeaf(x))
                            break;
                    }
                }
                y = next;
            }
        }
        x = moved ? nextX : x->nextSibling;
    }

    PROPOSITION* t = node->SimplifyByComplement();
    if (t) {
        if (t->childCount < node->childCount) {
            // The tree stands for the node's group; the node keeps its place
            // among its siblings and any negation of its own.
            const std::uint32_t negation = node->flags & PropNegated;
            take_over(node, t, PropAnd);
            node->flags ^= negation;
            changed = 1;
        } else {
            ABSTREE::DeleteTree(t);
        }
    }
    return changed;
}

int PROPOSITION::FoldConstants(PROPOSITION* node)
{
    if (!node)
        return 0;
    int changed = for_each_child(node, FoldConstants);
    if (!node->firstChild)
        return changed;
    if (!node->firstChild->nextSibling) {
        PROPOSITION* child = P(node->firstChild);
        if (IsConstantType(child->type) && Negated(child)) {
            child->flags &= ~PropNegated;
            SetType(child, IsTrueType(child->type) ? PropFalse : PropTrue);
            changed = 1;
        }
        return changed;
    }
    const bool absorbing = !children_are_and(node); // True absorbs an or, False an and
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        PROPOSITION* child = P(c);
        if (IsConstantType(child->type)) {
            changed = 1;
            const bool t = IsTrueType(child->type) != Negated(child);
            if (t == absorbing) {
                ABSTREE::DeleteChildren(node);
                node->firstChild = nullptr;
                node->childCount = 0;
                if (!node->parent) {
                    if (auto* only = P(node->Create())) {
                        SetType(only, t ? PropTrue : PropFalse);
                        ABSTREE::AppendChild(node, only);
                    } else {
                        // Out of memory: the root itself becomes the constant.
                        turn_constant(node, t != Negated(node));
                    }
                } else {
                    // The node keeps its negation: a negated constant reads as
                    // the opposite value.
                    SetType(node, t ? PropTrue : PropFalse);
                }
                return changed;
            }
            if (node->childCount == 1) {
                turn_constant(node, Negated(node) != t);
                return changed;
            }
            drop(child);
        }
        c = next;
    }
    return changed;
}

int PROPOSITION::PushNegation(PROPOSITION* node)
{
    if (!node)
        return 0;
    int changed = 0;
    if (Negated(node) && node->firstChild) {
        for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
            P(c)->flags ^= PropNegated | PropAnd;
        node->flags &= ~PropNegated;
        changed = 1;
    }
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (PushNegation(P(c)))
            changed = 1;
    return changed;
}

void PROPOSITION::MergeNestedOperators(PROPOSITION* node)
{
    if (!node)
        return;
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        MergeNestedOperators(P(c));
        c = next;
    }
    for (ABSTREE* c = node->firstChild; c;) {
        ABSTREE* next = c->nextSibling;
        if (c->firstChild) {
            const bool nodeHasSecond = node->firstChild && node->firstChild->nextSibling;
            const bool childHasSecond = c->firstChild->nextSibling != nullptr;
            const bool differs = children_are_and(c) != children_are_and(node);
            // A negated group of two or more cannot be spread over its parent's list.
            const bool negatedGroup = Negated(c) && childHasSecond;
            if (!(nodeHasSecond && childHasSecond && differs) && !negatedGroup) {
                PROPOSITION* first = P(c->firstChild);
                first->flags = ((first->flags ^ P(c)->flags) & PropNegated) | (P(c)->flags & PropAnd);
                ABSTREE::RemoveKeepChildren(c);
                free_shell(c);
            }
        }
        c = next;
    }
}

int PROPOSITION::AbsorbSubsumed(PROPOSITION* node)
{
    if (!node)
        return 0;
    FragmentCompareMode = 0;
    int changed = for_each_child(node, AbsorbSubsumed);
    if (!node->firstChild || !node->firstChild->nextSibling)
        return changed;
    const bool nodeAnd = children_are_and(node);
    for (ABSTREE* x = node->firstChild; x;) {
        ABSTREE* next = x->nextSibling;
        // Only a group of the other connective (or of one term) absorbs: y or
        // (y and z) is y, y and (y or z) is y.
        const bool absorbable =
            x->firstChild && !Negated(x) && (!x->firstChild->nextSibling || children_are_and(x) != nodeAnd);
        if (absorbable) {
            for (ABSTREE* y = node->firstChild; y; y = y->nextSibling) {
                if (y == x)
                    continue;
                bool counterpart = false;
                for (ABSTREE* g = x->firstChild; g && !counterpart; g = g->nextSibling)
                    counterpart = Negated(g) == Negated(y) && Equals(P(g), P(y));
                if (counterpart && P(x)->MayAbsorb(P(y))) {
                    drop(x);
                    changed = 1;
                    break;
                }
            }
        }
        x = next;
    }
    return changed;
}

int PROPOSITION::ResolveComplements(PROPOSITION* node)
{
    if (!node)
        return 0;
    int changed = for_each_child(node, ResolveComplements);
    if (!node->firstChild || !node->firstChild->nextSibling)
        return changed;
    const bool c = children_are_and(node);
    for (ABSTREE* l = node->firstChild; l; l = l->nextSibling) {
        if (!IsLeaf(l))
            continue;
        PROPOSITION* leaf = P(l);
        const bool nL = Negated(l);
        for (ABSTREE* o = node->firstChild; o; o = o->nextSibling) {
            if (o == l || IsLeaf(o))
                continue;
            PROPOSITION* group = P(o);
            for (ABSTREE* g = o->firstChild; g;) {
                ABSTREE* next = g->nextSibling;
                PROPOSITION* term = P(g);
                const bool nG = Negated(g);
                bool remove = false;
                if (nG == nL) {
                    remove = nL != c && leaf->Excludes(term);
                } else if (IsLeaf(g) && leaf->SameContent(term)) {
                    remove = true; // the term is the complement of the leaf
                } else if (nL == c) {
                    if (term->Implies(leaf)) {
                        remove = true;
                    } else if (!leaf->Excludes(term)) {
                        int removeSelf = 0;
                        term->CombineWith(leaf, c ? 1 : 0, &removeSelf);
                        changed = 1;
                    }
                } else {
                    // Under the leaf the term is the identity of its group. When
                    // only the term implies the leaf nothing sound can be
                    // removed: l and (not g or r) with g inside l keeps both.
                    remove = leaf->Implies(term) != 0;
                }
                if (remove) {
                    changed = 1;
                    if (o->childCount == 1) {
                        turn_constant(group, !c != Negated(o));
                        break;
                    }
                    drop(g);
                }
                g = next;
            }
        }
    }
    return changed;
}

PROPOSITION* PROPOSITION::CloneLeadingChildren(PROPOSITION* node, int n)
{
    if (!node || n <= 0)
        return nullptr;
    ABSTREE* lastOriginal = ABSTREE::LastChild(node);
    PROPOSITION* first = nullptr;
    int copied = 0;
    for (ABSTREE* c = node->firstChild; c && copied < n; c = c->nextSibling) {
        PROPOSITION* copy = copy_tree(P(c));
        if (!copy) {
            // Out of memory: take back the copies made so far.
            while (first) {
                ABSTREE* next = first->nextSibling;
                drop(first);
                first = P(next);
            }
            return nullptr;
        }
        ABSTREE::AppendChild(node, copy);
        if (!first)
            first = copy;
        ++copied;
        if (c == lastOriginal)
            break; // never copy the copies
    }
    return first;
}

int PROPOSITION::Distribute(PROPOSITION* node, int early)
{
    // Only and-joined nodes are multiplied out, whatever `early` and the class
    // allow. An or-joined node with factors is an or of and-groups already;
    // regrouping it into an and of or-groups only hands the next cycle a
    // product to multiply back, and each such flip grows the tree
    // exponentially (five leaves could run for minutes). So the or of
    // and-groups, once reached, is a fixed point of this rule.
    static_cast<void>(early);
    if (!node)
        return 0;
    int changed = 0;
    if (node->firstChild && node->firstChild->nextSibling) {
        const bool childrenAnd = children_are_and(node);
        if (childrenAnd) {
            // Factors: groups of the other connective. Every other child (a leaf,
            // in the shape the earlier rules leave) is carried into every term.
            auto isFactor = [&](const ABSTREE* o) {
                return o->firstChild && o->firstChild->nextSibling && !Negated(o) &&
                       children_are_and(o) != childrenAnd;
            };
            // The product has one term for each choice of a child from every
            // factor, each term about the size of the node. Past
            // kMaxProductTerms terms, or kMaxProductNodes nodes in all, the
            // node stays as it is: it means the same, and multiplying it out
            // (with the pairwise passes over the terms that follow) would take
            // longer than any reader waits.
            bool anyFactor = false;
            std::uint64_t terms = 1;
            for (ABSTREE* o = node->firstChild; o && terms <= kMaxProductTerms; o = o->nextSibling)
                if (isFactor(o)) {
                    anyFactor = true;
                    terms *= static_cast<std::uint64_t>(o->childCount);
                }
            if (anyFactor && terms <= kMaxProductTerms && terms * subtree_size(node) <= kMaxProductNodes) {
                PROPOSITION* product = P(node->Create());
                bool ok = product != nullptr;
                if (ok)
                    product->type = PropOperator;
                bool firstFactor = true;
                for (ABSTREE* o = node->firstChild; o && ok; o = o->nextSibling) {
                    if (!isFactor(o))
                        continue;
                    if (firstFactor) {
                        firstFactor = false;
                        for (ABSTREE* g = o->firstChild; g && ok; g = g->nextSibling) {
                            auto* term = P(node->Create());
                            ok = term != nullptr;
                            if (!ok)
                                break;
                            term->type = PropOperator;
                            give_connective(term, !childrenAnd);
                            ABSTREE::AppendChild(product, term);
                            for (ABSTREE* k = node->firstChild; k && ok; k = k->nextSibling) {
                                if (isFactor(k))
                                    continue;
                                PROPOSITION* carried = copy_tree(P(k));
                                ok = carried != nullptr;
                                if (ok) {
                                    give_connective(carried, childrenAnd);
                                    ABSTREE::AppendChild(term, carried);
                                }
                            }
                            if (!ok)
                                break;
                            PROPOSITION* copy = copy_tree(P(g));
                            ok = copy != nullptr;
                            if (ok) {
                                give_connective(copy, childrenAnd);
                                ABSTREE::AppendChild(term, copy);
                            }
                        }
                        continue;
                    }
                    // A later factor: its first child joins every term; each
                    // further child joins copies of the terms made before it.
                    const int n = product->childCount;
                    for (ABSTREE* term = product->firstChild; term && ok; term = term->nextSibling) {
                        PROPOSITION* copy = copy_tree(P(o->firstChild));
                        ok = copy != nullptr;
                        if (ok) {
                            give_connective(copy, childrenAnd);
                            ABSTREE::AppendChild(term, copy);
                        }
                    }
                    for (ABSTREE* g = o->firstChild->nextSibling; g && ok; g = g->nextSibling) {
                        ABSTREE* copies = CloneLeadingChildren(product, n);
                        ok = copies != nullptr;
                        for (ABSTREE* term = copies; term && ok; term = term->nextSibling) {
                            PROPOSITION* copy = copy_tree(P(g));
                            ok = copy != nullptr;
                            if (!ok)
                                break;
                            give_connective(copy, childrenAnd);
                            drop(ABSTREE::LastChild(term));
                            ABSTREE::AppendChild(term, copy);
                        }
                    }
                }
                if (ok) {
                    // The node keeps its own negation and its connective to its
                    // siblings; the rest it takes from the product.
                    take_over(node, product, PropNegated | PropAnd);
                    changed = 1;
                } else {
                    ABSTREE::DeleteTree(product); // out of memory: the node stays as it was
                }
            }
        }
    }
    for (ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (Distribute(P(c), 0))
            changed = 1;
    return changed;
}
