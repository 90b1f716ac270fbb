// var_ordering.cpp: the order of the values of numeric variables: numbers
// grouped under the ranges that hold them, then ranges, numbers, text and
// special names, each in their own order.
#include "cmap/var.h"

#include "corpus/hitset_algebra.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Sorts the node's children when its class allows it, keeping equal ones
// (overlapping ranges) in their order.
void sort_children(VAR* node)
{
    if (node->childCount < 2 || !node->MaySortChildren())
        return;
    std::vector<VAR*> children;
    for (VAR* child = node->FirstChild(); child; child = child->Next())
        children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](const VAR* a, const VAR* b) { return VAR::CompareValues(a, b) < 0; });
    node->firstChild = children.front();
    for (std::size_t i = 0; i + 1 < children.size(); ++i)
        children[i]->nextSibling = children[i + 1];
    // Without this, turning A, B into B, A would leave A still pointing to B, and a walk over the
    // list would never end.
    children.back()->nextSibling = nullptr;
}

void sort_subtree(VAR* top)
{
    // A node's children are sorted before the walk steps down to them, so it follows the new order
    // and misses none.
    for (VAR* n = top; n; n = NextWithin(n, top))
        sort_children(n);
}

int compare_bytes(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : ""); // strcmp compares as unsigned char
}

} // namespace

int VAR::CompareValues(const VAR* a, const VAR* b)
{
    const int ca = static_cast<int>(a->NameClass());
    const int cb = static_cast<int>(b->NameClass());
    if (ca != cb)
        return cb - ca;
    switch (ca) {
        case VarNameNumber: return a->lowBound < b->lowBound ? -1 : a->lowBound > b->lowBound ? 1 : 0;
        case VarNameRange:
            // Touching ranges count as apart: 0 to 10 comes before 10 to 20, because the low bound
            // 10 reaches the high bound 10.
            if (b->lowBound >= a->highBound)
                return -1;
            if (a->lowBound >= b->highBound)
                return 1;
            return 0;
        default: return compare_bytes(a->label, b->label);
    }
}

// Moves each number under the first range, in the present sibling order, that holds it, both ends
// included: with 0 to 10 listed before 10 to 20, the number 10 goes under 0 to 10. A number that
// fits no range stays where it is.
void VAR::GroupNumbersIntoRanges()
{
    bool has_range = false, has_number = false;
    for (VAR* child = FirstChild(); child; child = child->Next()) {
        has_range |= child->NameClass() == VarNameRange;
        has_number |= child->NameClass() == VarNameNumber;
    }
    if (!has_range || !has_number)
        return;
    VAR* child = FirstChild();
    while (child) {
        // Taken now, because moving the child clears its sibling link.
        VAR* next = child->Next();
        if (child->NameClass() == VarNameNumber) {
            VAR* range = FirstChild();
            while (range && !(range->NameClass() == VarNameRange && range->lowBound <= child->lowBound &&
                              range->highBound >= child->lowBound))
                range = range->Next();
            if (range) {
                ABSTREE::Unlink(child);
                child->nextSibling = nullptr;
                ABSTREE::AppendChild(range, child);
                // When both sets are in memory, the range's set also takes in the units of the
                // number now below it.
                if (range->valueSet && child->valueSet) {
                    std::uint32_t count = 0;
                    range->valueSet = MergeHitPairSets(range->valueSet, child->valueSet, count);
                    range->valueSetCount = count;
                }
            }
        }
        child = next;
    }
}

void VAR::SortNumericVariable()
{
    if (!MaySortChildren())
        return;
    // Grouping comes first so that numbers moved under a range are sorted there too.
    GroupNumbersIntoRanges();
    sort_subtree(this);
}

void VAR::SortNumericValues()
{
    // This node's own children keep their order; each child is grouped and sorted before the
    // recursion enters it, so moved numbers are reached as well.
    for (VAR* child = FirstChild(); child; child = child->Next()) {
        child->SortNumericVariable();
        child->SortNumericValues();
    }
}
