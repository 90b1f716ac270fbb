// wild_prop_merge.cpp: merging stored alternatives into a pattern tree, as
// the map windows and the stored index records of fragments need it: each
// alternative that a target implies adds one constraint to a copy of it.
#include "query/label_pattern.h"
#include "query/wild_prop.h"

namespace {

WILD_PROP* W(ABSTREE* node) { return static_cast<WILD_PROP*>(node); }

// The n-th child, or the first when n is not below the count.
WILD_PROP* child_or_first(const WILD_PROP* node, int n)
{
    ABSTREE* c = node->firstChild;
    if (n > 0 && n < node->childCount)
        for (int i = 0; i < n && c; ++i)
            c = c->nextSibling;
    return W(c);
}

void generalise(WILD_PROP* target, const WILD_PROP* source, std::uint32_t classMask)
{
    if (target && target->pattern && source->pattern)
        GeneraliseLabelPattern(target->pattern, source->pattern, classMask);
}

} // namespace

void MergeFirstAlternativePattern(WILD_PROP* x, WILD_PROP* y, WILD_PROP** accumulator,
                                  std::uint32_t classMask)
{
    WILD_PROP* first = x ? W(x->firstChild) : nullptr;
    if (first && y && first->Implies(y)) {
        if (!*accumulator) {
            *accumulator = W(y->Create());
            if (*accumulator) {
                (*accumulator)->CopyFrom(y);
                (*accumulator)->parent = (*accumulator)->firstChild = (*accumulator)->nextSibling = nullptr;
                (*accumulator)->childCount = 0;
            }
        }
        generalise(*accumulator, first, classMask);
    }
    ABSTREE::DeleteTree(x);
}

void MergeAlternativePatterns(WILD_PROP* x, WILD_PROP* y, WILD_PROP** accumulator, std::uint32_t classMask)
{
    WILD_PROP* first = x ? W(x->firstChild) : nullptr;
    if (first && y) {
        int i = 0;
        for (ABSTREE* child = y->firstChild; child; child = child->nextSibling, ++i) {
            int j = 0;
            for (ABSTREE* grandchild = child->firstChild; grandchild;
                 grandchild = grandchild->nextSibling, ++j) {
                if (!first->Implies(W(grandchild)))
                    continue;
                if (!*accumulator) {
                    *accumulator = W(ABSTREE::CloneTree(y));
                    if (*accumulator)
                        (*accumulator)->parent = (*accumulator)->nextSibling = nullptr;
                }
                if (!*accumulator)
                    continue;
                WILD_PROP* target = child_or_first(*accumulator, i);
                generalise(target ? child_or_first(target, j) : nullptr, first, classMask);
            }
        }
    }
    ABSTREE::DeleteTree(x);
}
