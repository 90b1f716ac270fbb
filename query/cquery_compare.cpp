// cquery_compare.cpp: when two query leaves ask the same question, so that
// the registry can let them share one result, and the kind tests built on it.
//
// In the strict mode (the registry's own) the search options count and a
// fragment leaf is judged by its fragment alone, whatever its label; in the
// loose mode options and fragment labels do not count, and of all kinds only
// a random sample compares its option field (the seed).
#include "query/cquery.h"

#include "query/cquery_services.h"
#include "query/fragment_compare.h"

namespace {

bool same_text_ignoring_case(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (;; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// Kind 10 is no leaf kind; the strict mode's exception for it is kept as the
// registry has always compared.
constexpr std::int32_t kKindWithoutFieldCompare = 10;

} // namespace

int CQUERY::Equals(const CQUERY* other) const
{
    if (!other)
        return 0;
    if (type != other->type)
        return 0;
    if (record && other->record && record != other->record)
        return 0;
    const bool strict = LeafCompareStrict != 0;
    if (strict && options != other->options)
        return 0;
    if (!(strict && type == QueryFragment)) {
        if (type == QueryRandom || (strict && type != kKindWithoutFieldCompare))
            if (optionField != other->optionField)
                return 0;
        if (type != QueryFragment && type >= 1 && !same_text_ignoring_case(label, other->label))
            return 0;
    }
    if (other->searchCopy) {
        if (!searchCopy || !FragmentsEqual(searchCopy, other->searchCopy, FragmentCompareMode != 0))
            return 0;
    } else if (searchCopy) {
        return 0;
    }
    if (other->variable) {
        if (!variable || !VariablesHaveSameSelection(variable, other->variable))
            return 0;
    } else if (variable) {
        return 0;
    }
    return 1;
}

int CQUERY::HasNoOtherFragmentLeaf(const CQUERY* leaf) const
{
    if (!firstChild)
        return this == leaf || !IsFragmentLikeKind(type);
    for (const ABSTREE* child = firstChild; child; child = child->nextSibling)
        if (!static_cast<const CQUERY*>(child)->HasNoOtherFragmentLeaf(leaf))
            return 0;
    return 1;
}

// A record answers leaves equal to the one it was made for, and equal leaves
// are of one kind, so the leaf's kind is its record's.
bool CQUERY::HasSavableResult() const
{
    return record && (type == QueryFragment || type == QuerySelectionList || type == QueryRandom);
}
