// cquery_match.cpp: a fragment leaf asked for its matches in one corpus tree.
#include "query/cquery.h"

#include "query/arrangements.h"
#include "query/cquery_services.h"
#include "query/fragment_order.h"
#include "query/tree_stage.h"

namespace {
// The registry's state of a record whose leaves are not matched in trees.
constexpr int kRecordHeldBack = 2;
} // namespace

int CQUERY::MatchTree(TreeNode* tree, WordRecord* firstCorpusWord)
{
    matchCount = 0;
    FreeLeafArrangements(arrangements);
    arrangements = nullptr;
    if (!workingCopy || !tree)
        return 0;
    // The arrangements stay on the leaf for the highlights until its next
    // match; the blocks name the leaf and its anchors.
    const ArrangementOwner owner{this, originNode, topNode};
    matchCount = MatchTreeStage(workingCopy, firstWord, orderRecords, orderCount, orderExtra, tree,
                                firstCorpusWord, static_cast<int>(options), &owner, &arrangements);
    return matchCount;
}

int CQUERY::FreeMatchArrangements()
{
    FreeLeafArrangements(arrangements);
    arrangements = nullptr;
    matchCount = 0;
    return 0;
}

void CQUERY::FindOriginNode() { FindFragmentAnchors(workingCopy, &originNode, &topNode); }

int CQUERY::PrepareLeavesForMatching(CQUERY* query)
{
    if (!query)
        return 0;
    int prepared = 0;
    if (query->firstChild) {
        for (ABSTREE* child = query->firstChild; child; child = child->nextSibling)
            prepared |= PrepareLeavesForMatching(static_cast<CQUERY*>(child));
        return prepared;
    }
    if ((query->flags & PropNegated) || query->type != QueryFragment || !query->workingCopy)
        return 0;
    if (QueryRecordState(query->record) == kRecordHeldBack)
        return 0;
    FreeOrderRecords(query->orderRecords);
    int total = 0, nodes = 0;
    const auto comparison = static_cast<std::uint8_t>((query->options >> 6) & 3);
    query->orderRecords = OrderFragmentNodes(query->workingCopy, &total, &nodes, comparison);
    query->orderCount = query->orderRecords ? total : 0;
    query->orderExtra = query->orderRecords ? nodes : 0;
    query->FindOriginNode();
    return query->orderRecords ? 1 : 0;
}
