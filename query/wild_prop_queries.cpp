// wild_prop_queries.cpp: the small questions the matcher, the index lookups
// and the map windows ask of a WILD_PROP tree, and the order of alternatives.
#include "core/feature_set.h"
#include "core/pool.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "query/label_pattern.h"
#include "query/pattern_queries.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

namespace {

// Answers questions about a WILD_PROP tree by reading node flags, types and pattern segments. The
// tree-wide tests share one pre-order search, find_node, and differ in the test they hand it;
// several negate its result, so a null tree or a tree without a matching node gives true there.
// Nodes returned by a search, and the segment GetPlainNodePattern returns, still belong to the
// tree. DropLeadingCategorySegment is the one function here that changes a pattern.
const WILD_PROP* W(const ABSTREE* node) { return static_cast<const WILD_PROP*>(node); }

bool is_false(const WILD_PROP* node) { return IsConstantType(node->type) && !IsTrueType(node->type); }

// True when some node of the tree (pre-order) satisfies the test.
template <typename Test>
const WILD_PROP* find_node(const WILD_PROP* node, Test test)
{
    if (!node)
        return nullptr;
    if (test(node))
        return node;
    for (const ABSTREE* c = node->firstChild; c; c = c->nextSibling)
        if (const WILD_PROP* found = find_node(W(c), test))
            return found;
    return nullptr;
}

std::uint32_t coordinator_id()
{
    // Ids in label sets are term numbers plus one, so a term numbered 0 has id 1 and 0 is free to
    // mean that the term was not found.
    const EL* cj = FunctionList ? FindTermByName(FunctionList, "CJ") : nullptr;
    return cj ? cj->number + 1 : 0;
}

} // namespace

bool WildPropIsCompound(const WILD_PROP* node)
{
    if (!node)
        return false;
    // A single child is enough when it is negated or constant false; later children are not
    // inspected, but their presence alone makes the node compound through childCount.
    const auto* first = W(node->firstChild);
    if (first && ((first->flags & PropNegated) || is_false(first)))
        return true;
    return node->childCount > 1 || (node->flags & PropNegated) || is_false(node);
}

bool WildTreeHasSimplePatterns(const WILD_PROP* tree)
{
    return !find_node(tree,
                      [](const WILD_PROP* n) { return n->pattern && !IsFirstLetterPattern(n->pattern); });
}

bool WildTreeLacksCoordinatorOnly(const WILD_PROP* tree)
{
    // Looked up once, before the walk. With id 0 no node can match, so the answer is then true.
    // The test looks at the head segment alone.
    const std::uint32_t cj = coordinator_id();
    return !find_node(tree, [cj](const WILD_PROP* n) {
        const PatternSegment* head = n->pattern;
        return cj != 0 && head && head->count != 0 && head->set &&
               head->set->SingleMember() == static_cast<int>(cj);
    });
}

WILD_PROP* FindNonTrivialPattern(WILD_PROP* tree)
{
    return const_cast<WILD_PROP*>(find_node(
        tree, [](const WILD_PROP* n) { return n->pattern && (n->pattern->count != 0 || n->pattern->next); }));
}

PatternSegment* GetPlainNodePattern(WILD_PROP* tree, std::uint32_t classMask)
{
    // Goes down while there is a single child, so wrappers around one leaf do not matter; a
    // branching node has no single pattern to return.
    const ABSTREE* node = tree;
    while (node && node->firstChild) {
        if (node->childCount > 1)
            return nullptr;
        node = node->firstChild;
    }
    const WILD_PROP* leaf = W(node);
    PatternSegment* head = leaf ? leaf->pattern : nullptr;
    if (!head)
        return nullptr;
    // Function open: a literal function above every function id, or a wildcard part without a set.
    const bool functionOpen =
        head->count == 0 ? head->literal && head->literal[0] > static_cast<std::uint32_t>(FunctionCount)
                         : head->set == nullptr;
    const std::uint32_t category = LabelPatternCategoryCode(head);
    const bool categoryOpen = !head->literal || category == NoValueId;
    if (!functionOpen || !categoryOpen)
        return nullptr;
    const FeatureSet* position2 = PatternSetAt(head, 2);
    if (position2 && position2->AreClassesFixed(classMask))
        return nullptr;
    return head;
}

int CompareAlternativesByCategory(const void* a, const void* b)
{
    // The arguments point to array elements that are themselves node pointers, hence the double
    // indirection. Unnegated nodes come first, then those with a pattern, then lower category
    // codes; codes 7, NoValueId, 3 sort as NoValueId, 3, 7.
    const WILD_PROP* x = W(*static_cast<ABSTREE* const*>(a));
    const WILD_PROP* y = W(*static_cast<ABSTREE* const*>(b));
    const bool nx = (x->flags & PropNegated) != 0, ny = (y->flags & PropNegated) != 0;
    if (nx != ny)
        return nx ? 1 : -1;
    if (!x->pattern != !y->pattern)
        return x->pattern ? -1 : 1;
    auto code = [](const WILD_PROP* n) -> long long {
        if (!n->pattern)
            return 0;
        const std::uint32_t c = LabelPatternCategoryCode(n->pattern);
        return c == NoValueId ? 0 : static_cast<long long>(c);
    };
    const long long cx = code(x), cy = code(y);
    return cx < cy ? -1 : cx > cy ? 1 : 0;
}

int DropLeadingCategorySegment(ABSTREE* node)
{
    PatternSegment* head = static_cast<WILD_PROP*>(node)->pattern;
    if (!head || head->literal)
        return 1;
    auto* codes = static_cast<CharCode*>(PoolAlloc(2 * sizeof(CharCode)));
    if (!codes)
        return 1;
    // The zero ends the literal, because SetSegmentLiteral measures up to it and takes over the
    // block.
    codes[0] = NoValueId;
    codes[1] = 0;
    head->count = 1;
    SetSegmentLiteral(head, codes);
    // The head now fills the follower's place: [-1] -> [1, "x"] -> rest becomes [1, NoValueId] ->
    // rest. The links are mended before the follower and its literal are freed.
    if (PatternSegment* follower = head->next) {
        head->next = follower->next;
        if (follower->next)
            follower->next->prev = head;
        DeletePatternSegment(follower);
    }
    return 1;
}
