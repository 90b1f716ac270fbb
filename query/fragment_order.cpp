// fragment_order.cpp: node numbers, order records and match anchors of a
// prepared fragment.
#include "query/fragment_order.h"

#include "core/charset_compare.h"
#include "core/pool.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/node_spec.h"

#include <algorithm>
#include <new>

namespace {

// Two passes keep siblings consecutive: the whole group is numbered before its first member is
// entered. With root children A and B, A having A1 and A2 and B having B1, the numbers are A 1, B
// 2, A1 3, A2 4, B1 5.
void number_children(TreeNode* parent, int& next)
{
    for (TreeNode* child = parent->firstChild; child; child = child->nextSibling)
        child->number = next++;
    for (TreeNode* child = parent->firstChild; child; child = child->nextSibling)
        number_children(child, next);
}

// Uses each node's number as its array index, so NumberFragmentNodes must have run on the same
// tree. A number outside the array gets no record, but the children are still visited.
void fill_node_records(TreeNode* node, OrderRecord* records, int count)
{
    if (node->number >= 0 && node->number < count) {
        OrderRecord& record = records[node->number];
        record.item = node;
        record.reserved = 0;
        record.kind = OrderKindNode;
        record.score = 0;
        // A node without a specification stays at score 0, even when it has a word; the 10 points
        // for word text are added only on top of a specification's score.
        if (node->spec) {
            record.score = ScoreNodeSpec(node->spec);
            if (node->word && node->word->text)
                record.score += 10;
        }
        if (node->word)
            CompileWordPattern(node->word);
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        fill_node_records(child, records, count);
}

// ComparisonOptions for the length of a scope.
class ComparisonScope {
public:
    // Word patterns compile under the global ComparisonOptions. The destructor puts the old value
    // back on each return path, including the one where the pool has no room.
    explicit ComparisonScope(std::uint8_t options) : saved_(ComparisonOptions)
    {
        ComparisonOptions = options;
    }
    ~ComparisonScope() { ComparisonOptions = saved_; }
    ComparisonScope(const ComparisonScope&) = delete;
    ComparisonScope& operator=(const ComparisonScope&) = delete;

private:
    std::uint8_t saved_;
};

} // namespace

// A lone root answers 0 and a null fragment -1, so the answer plus one is the node count in both
// cases.
int NumberFragmentNodes(TreeNode* fragment)
{
    if (!fragment)
        return -1;
    fragment->number = 0;
    int next = 1;
    number_children(fragment, next);
    return next - 1;
}

std::int32_t ScoreFragmentWord(const WordRecord* word)
{
    const NodeSpec* spec = word && word->leaf ? word->leaf->spec : nullptr;
    if (!spec)
        return 0;
    const std::uint8_t bits = spec->wordByte;
    // A link of 0 costs nothing and the unknown link, 4, costs 16. A leaf with link 0, WordFirst
    // and WordNotLast scores 0 + 4 + 1 = 5.
    std::int32_t score = -4 * (bits & WordNextMask);
    if (bits & WordFirst)
        score += 4;
    if (bits & WordLast)
        score += 4;
    if (bits & WordNotLast)
        score += 1;
    if (bits & WordNotFirst)
        score += 1;
    return score;
}

OrderRecord* OrderFragmentNodes(TreeNode* fragment, int* total, int* nodeCount,
                                std::uint8_t comparisonOptions)
{
    if (total)
        *total = 0;
    if (nodeCount)
        *nodeCount = 0;
    if (!fragment)
        return nullptr;
    ComparisonScope scope(comparisonOptions);
    WordRecord* lastWord = nullptr;
    WordRecord* firstWord = fragment->LinkLeafWords(lastWord);
    // Both ends are cut so that walks along the chain stay within this fragment.
    if (firstWord)
        firstWord->previous = nullptr;
    if (lastWord)
        lastWord->next = nullptr;
    const int nodes = NumberFragmentNodes(fragment) + 1;
    int words = 0;
    for (WordRecord* word = firstWord; word; word = word->next)
        ++words;
    const int count = nodes + words;
    // The counts are handed out before the allocation, so they are set even when it fails; the
    // null result is what tells the caller.
    if (total)
        *total = count;
    if (nodeCount)
        *nodeCount = nodes;
    void* block = PoolAlloc(sizeof(OrderRecord) * static_cast<std::size_t>(count));
    if (!block)
        return nullptr;
    auto* records = static_cast<OrderRecord*>(block);
    // Pool memory is raw, so each record is constructed before its fields are assigned.
    for (int i = 0; i < count; ++i)
        new (&records[i]) OrderRecord{nullptr, 0, OrderKindNode, 0};
    fill_node_records(fragment, records, nodes);
    // Stable, so that equal scores keep node-number order and two runs over
    // one fragment look for candidates in the same order.
    std::stable_sort(records, records + nodes,
                     [](const OrderRecord& a, const OrderRecord& b) { return a.score > b.score; });
    // Only the node part was sorted. Scores 3, 12, 3 for nodes 0, 1, 2 give the order 1, 0, 2, so
    // from here on a record's index is no longer its node's number. The word records fill the rest
    // of the array in chain order.
    int k = nodes;
    for (WordRecord* word = firstWord; word && k < count; word = word->next, ++k) {
        records[k].item = word;
        records[k].reserved = 0;
        records[k].kind = OrderKindWord;
        records[k].score = ScoreFragmentWord(word);
        CompileWordPattern(word);
    }
    return records;
}

void FreeOrderRecords(OrderRecord* records) { FreeBlock(records); }

// One shared bit is enough when the mask has several, and a mask of 0 finds nothing.
TreeNode* FindFirstFlaggedNode(TreeNode* fragment, std::uint8_t mask)
{
    if (!fragment)
        return nullptr;
    if (fragment->spec && (fragment->spec->linkByte & mask))
        return fragment;
    for (TreeNode* child = fragment->firstChild; child; child = child->nextSibling)
        if (TreeNode* found = FindFirstFlaggedNode(child, mask))
            return found;
    return nullptr;
}

void ClearLinkBitsInSubtree(TreeNode* node, std::uint8_t mask)
{
    if (!node)
        return;
    // A node without a specification has nothing to clear, but its descendants are still reached.
    if (node->spec)
        node->spec->linkByte &= static_cast<std::uint8_t>(~mask);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        ClearLinkBitsInSubtree(child, mask);
}

void FindFragmentAnchors(TreeNode* fragment, TreeNode** origin, TreeNode** top)
{
    TreeNode* found = FindFirstFlaggedNode(fragment, LinkOrigin);
    if (!found) {
        // The fallback changes the fragment: the root receives the origin mark, so a later call
        // finds it directly. A root without a specification serves as origin unmarked.
        found = fragment;
        if (found && found->spec)
            found->spec->linkByte |= LinkOrigin;
    }
    TreeNode* last = found;
    // Stops at the first sibling without the mark. For siblings A, B, C, D with A, B and D marked,
    // the origin is A and the top is B; D is not reached.
    while (last && last->nextSibling && last->nextSibling->spec &&
           (last->nextSibling->spec->linkByte & LinkOrigin))
        last = last->nextSibling;
    if (origin)
        *origin = found;
    if (top)
        *top = last;
}
