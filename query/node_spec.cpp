// node_spec.cpp: fragment node specifications: lifetime, candidate lists, the
// link byte and the selectivity score.
#include "query/node_spec.h"

#include "core/pool.h"
#include "query/node_logic.h"

#include <cstring>
#include <initializer_list>

// Manages fragment node specs and their candidate cells, all stored in pool blocks. CreateNodeSpec
// sets up a raw record, CopyNodeSpec refills one that is already valid, and DestroyNodeSpec
// empties a record without freeing it. Each spec owns its logic and its candidate list, and
// ScoreNodeSpec rates how narrowly the spec restricts a match.
void* MatchCandidate::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void MatchCandidate::operator delete(void* block) noexcept { FreeBlock(block); }

// Being noexcept, a null result makes the whole new expression null and skips the constructor,
// which is why callers test what new returns.
void* NodeSpec::operator new(std::size_t size) noexcept { return PoolAlloc(size); }

void NodeSpec::operator delete(void* block) noexcept { FreeBlock(block); }

void FreeMatchCandidates(MatchCandidate* first)
{
    while (first) {
        // The link is read before the cell is freed.
        MatchCandidate* next = first->next;
        delete first;
        first = next;
    }
}

void ResetNodeSpecFlags(NodeSpec* spec)
{
    spec->linkByte = DefaultLinkByte;
    spec->structureByte = DefaultStructureByte;
    spec->wordByte = DefaultWordByte;
    spec->optionByte = DefaultOptionByte;
}

void ClearMatchCandidates(NodeSpec* spec)
{
    FreeMatchCandidates(spec->candidates);
    spec->candidates = nullptr;
    // An empty list's tail points into the spec itself, so a bytewise copy must set its own tail.
    spec->candidatesTail = &spec->candidates;
}

void CreateNodeSpec(NodeSpec* spec)
{
    // Overwrites the pointers without freeing anything, so the record must not own logic or
    // candidates at this point.
    std::memset(static_cast<void*>(spec), 0, sizeof(NodeSpec));
    ResetNodeSpecFlags(spec);
    spec->repeatCount = 1;
    spec->candidatesTail = &spec->candidates;
    spec->logic = NewNodeLogic();
}

NodeSpec* NewNodeSpec()
{
    auto* spec = new NodeSpec;
    if (spec)
        CreateNodeSpec(spec);
    return spec;
}

void CopyNodeSpec(NodeSpec* spec, const NodeSpec* source, bool keepLinks)
{
    // Copying onto itself would free the very logic that is to be cloned.
    if (spec == source)
        return;
    // Must come before the memcpy, which overwrites the only pointers to the old logic and cells.
    DestroyNodeSpec(spec);
    std::memcpy(static_cast<void*>(spec), source, sizeof(NodeSpec));
    if (!keepLinks)
        ResetNodeSpecFlags(spec);
    // The source's logic and candidates stay the source's: the copy gets its
    // own logic and no candidates.
    spec->logic = CloneNodeLogic(source->logic);
    spec->candidates = nullptr;
    // Otherwise the next added candidate would be written into the source's list.
    spec->candidatesTail = &spec->candidates;
}

void DestroyNodeSpec(NodeSpec* spec)
{
    DeleteNodeLogic(spec->logic);
    spec->logic = nullptr;
    ClearMatchCandidates(spec);
}

void DeleteNodeSpec(NodeSpec* spec)
{
    if (!spec)
        return;
    DestroyNodeSpec(spec);
    delete spec;
}

void ResetNodeSpecLogic(NodeSpec* spec, bool none)
{
    DeleteNodeLogic(spec->logic);
    spec->logic = none ? nullptr : NewNodeLogic();
}

int UpdateNodeLinkByte(NodeSpec* spec, std::uint8_t set, std::uint8_t clear)
{
    // Bits named in both arguments end up set. Byte 132 with set 8 and clear 28 becomes 136: the
    // next link changes from 4 to 8 and LinkReset stays.
    auto updated = static_cast<std::uint8_t>(set | (spec->linkByte & ~clear));
    if (updated == spec->linkByte)
        return 0;
    spec->linkByte = updated;
    return 1;
}

void AddMatchCandidate(NodeSpec* spec, TreeNode* node, std::uint8_t depth)
{
    auto* cell = new MatchCandidate;
    if (!cell)
        return;
    cell->node = node;
    cell->depth = depth;
    // A record made with plain new has a null tail until CreateNodeSpec or CopyNodeSpec has run.
    if (!spec->candidatesTail)
        spec->candidatesTail = &spec->candidates;
    *spec->candidatesTail = cell;
    spec->candidatesTail = &cell->next;
}

std::int32_t ScoreNodeSpec(const NodeSpec* spec)
{
    std::int32_t score = 0;
    if (spec->logic) {
        // Stays all ones when the leaf bits say neither or both; a single leaf bit narrows the
        // mode.
        int mode = ~0;
        if (spec->structureByte & StructNotLeaf && !(spec->structureByte & StructLeaf))
            mode = 6;
        else if (spec->structureByte & StructLeaf && !(spec->structureByte & StructNotLeaf))
            mode = 24;
        if (NodeLogicIsBare(spec->logic, mode))
            score = -20;
    }
    if (!(spec->linkByte & LinkReset))
        return score;
    if (spec->linkByte & ~LinkReset) {
        if ((spec->linkByte & LinkParentMask) == LinkParentAncestor)
            score -= 20;
        // The next-link code is itself the penalty. Link byte 149 (128 + 20 + 1) costs 20 for the
        // ancestor link and 20 for the unknown next link.
        score -= spec->linkByte & LinkNextMask;
    }
    const std::uint8_t s = spec->structureByte;
    if (s == 0)
        return score;
    if (s & StructRoot)
        score += 200;
    // A yes narrows more than a no and so weighs more: root, last child and not a leaf add 200 + 4
    // + 1 = 205.
    for (std::uint8_t yes : {StructFirst, StructLast, StructLeaf})
        if (s & yes)
            score += 4;
    for (std::uint8_t no : {StructNotRoot, StructNotFirst, StructNotLast, StructNotLeaf})
        if (s & no)
            score += 1;
    return score;
}
