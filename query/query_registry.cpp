// query_registry.cpp: registering and unregistering leaves, the records they
// share, the records' user lists, and records merged in from query files.
#include "query/query_registry.h"

#include "core/pool.h"
#include "corpus/hitset.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/fragment_compare.h"
#include "query/query_registry_services.h"

#include <cstring>

// Head of a singly linked list through next. New records go in at the front, so the latest is met
// first.
QueryResult* ResultRegistry = nullptr;
std::int32_t ColourCounter = 0;
// A one-shot request: the next record that CreateQueryResult makes takes ResultFilePath as its
// file and clears this flag.
bool ResultFilePending = false;
char ResultFilePath[ResultFilePathSize] = {};

namespace {

// Fragment-like records show their hits in a colour of their own.
void give_colour_when_missing(QueryResult* record)
{
    // A colour already held is never replaced, so calling this again is harmless.
    if (record->colourSlot == NoColourSlot && record->prototype &&
        IsFragmentLikeKind(record->prototype->type))
        record->colourSlot = TakeColourSlot();
}

// Registering and unregistering share this test, so passing the same flags to both treats the same
// leaves. Without RegisterSkipCorpusKinds no kind is skipped.
bool skipped_by_flags(std::int32_t kind, int flags)
{
    return (flags & RegisterSkipCorpusKinds) &&
           (kind == QueryVariable || kind == QueryMapUnit || kind == QueryFragment);
}

// A leaf's record pointer may outlive the record when its owner copied it
// raw; only a record still in the registry is followed, and only as far as
// the leaf is among its users (a new record may sit at the old address).
bool is_live_record(const QueryResult* record)
{
    // Only addresses are compared; the pointer passed in is not followed, as it may be stale.
    for (const QueryResult* r = ResultRegistry; r; r = r->next)
        if (r == record)
            return true;
    return false;
}

void unlink_record(QueryResult* record)
{
    // Walking the links rather than the records lets the head be removed like any other record. A
    // record not in the list changes nothing.
    for (QueryResult** link = &ResultRegistry; *link; link = &(*link)->next)
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
}

void free_record(QueryResult* record)
{
    // The record must already be out of the registry, or never have been in it, because its block
    // is gone afterwards.
    DestroyQueryResult(record);
    FreeBlock(record);
}

void registry_unregister_leaves(CQUERY* root, int flags) { CQUERY::UnregisterLeaves(root, flags); }
int registry_record_state(const QueryResult* record) { return QueryResultState(record); }

} // namespace

std::int32_t TakeColourSlot()
{
    // Colours are handed out in turn and wrap: with a count of 3 the slots run 0, 1, 2, 0. Slots
    // are not given back, so two records can share one.
    const std::int32_t colour = ColourCounter;
    ColourCounter = (ColourCounter + 1) % ResultColourCount;
    return colour;
}

// Equal leaves share one record: the first whose prototype equals the leaf gains it as a user,
// otherwise a new record goes to the front. Null means no leaf or no memory.
QueryResult* RegisterQueryResult(CQUERY* leaf, int flags)
{
    if (!leaf)
        return nullptr;
    LeafCompareStrict = 1;
    for (QueryResult* record = ResultRegistry; record; record = record->next) {
        if (!record->prototype || !record->prototype->Equals(leaf))
            continue;
        // The deferred mark is only ever removed here: a later leaf that does not want the result
        // leaves a wanted one wanted.
        if (flags & RegisterWantResult)
            record->flags &= static_cast<std::uint8_t>(~ResultDeferred);
        if (flags & RegisterEvaluateNow) {
            EvaluateQueryResult(record);
            give_colour_when_missing(record);
        }
        // Registering the same leaf twice is harmless, since a known user is not counted again.
        AddUserToQueryResult(record, leaf);
        return record;
    }
    // The same question under other search options keeps its colour. Every
    // new fragment or selection leaf looks, not only when the head record
    // happens to be one.
    std::int32_t colour = NoColourSlot;
    if (leaf->type == QueryFragment || leaf->type == QuerySelectionList) {
        if (const QueryResult* lender = FindQueryResult(ResultRegistry, leaf, 0))
            colour = lender->colourSlot;
        // FindQueryResult left the shared comparison mode at 0, so strict comparison is put back
        // for whatever compares next.
        LeafCompareStrict = 1;
    }
    auto* record = static_cast<QueryResult*>(PoolAlloc(sizeof(QueryResult)));
    if (!record)
        return nullptr;
    // The old head is passed as the new record's successor, so assigning the head completes the
    // insertion. Until then, even during evaluation, the record is not in the registry.
    ResultRegistry = CreateQueryResult(record, leaf, ResultRegistry, flags, colour);
    return ResultRegistry;
}

QueryResult* CreateQueryResult(QueryResult* record, CQUERY* leaf, QueryResult* next, int flags,
                               std::int32_t colour)
{
    // The memory is raw, so the pointers must be null before SetResultFileLabel, which frees the
    // old filePath.
    ClearQueryResult(record);
    record->flags = 0;
    record->treeCount = record->hitCount = record->candidatesLeft = record->candidateTotal = 0;
    record->lastUnit = 0;
    record->lastCount = 0;
    record->fileNameLength = record->fileNameWidth = 0;
    record->refCount = 0;
    record->colourSlot = NoColourSlot;
    record->progress = 100;
    // The record keeps its own copy, so it can still be compared after the leaf that asked first
    // is gone.
    record->prototype = CQUERY::CopyConstruct(leaf);
    if (colour != NoColourSlot)
        record->colourSlot = colour;
    if (ResultFilePending) {
        SetResultFileLabel(record, ResultFilePath);
        ResultFilePending = false;
    }
    record->next = next;
    // Only fragments start deferred, and only when the caller does not want the result yet.
    if (!(flags & RegisterWantResult)) {
        if (record->prototype && record->prototype->type == QueryFragment)
            record->flags |= ResultDeferred;
    } else {
        record->flags &= static_cast<std::uint8_t>(~ResultDeferred);
    }
    if (flags & RegisterEvaluateNow) {
        EvaluateQueryResult(record);
        if (colour == NoColourSlot)
            give_colour_when_missing(record);
    }
    AddUserToQueryResult(record, leaf);
    return record;
}

int AddUserToQueryResult(QueryResult* record, CQUERY* leaf)
{
    // Only a newly entered leaf gets the record pointer and raises refCount. A leaf already
    // listed, or a failed allocation, gives 0 and leaves the count matching the list.
    if (!record || !leaf || AddQueryResultUser(record->users, leaf) != 1)
        return 0;
    leaf->record = record;
    ++record->refCount;
    return 1;
}

void UnregisterQueryResult(CQUERY* leaf)
{
    if (!leaf || !leaf->record)
        return;
    QueryResult* record = leaf->record;
    if (!is_live_record(record)) {
        leaf->record = nullptr;
        return;
    }
    int index = 0;
    QueryUserBlock* block = FindQueryUserSlot(record->users, leaf, index);
    // The leaf lets go of the record even if it turns out not to be among the users; in that case
    // refCount stays, as this leaf was never counted.
    leaf->record = nullptr;
    if (!block)
        return;
    // The slot becomes a hole that AddQueryResultUser fills again; used is not lowered, since
    // later slots may be occupied.
    block->leaves[index] = nullptr;
    // The record goes with its last user: a count of 2 drops to 1 and it stays, 1 drops to 0 and
    // it is freed.
    if (--record->refCount > 0 || !ResultRegistry)
        return;
    unlink_record(record);
    // A running search may still be working on this record, so it is taken out of the job before
    // its memory is freed.
    if ((record->flags & ResultSearching) && QuerySearchRunning())
        RemoveQueryFromSearchJob(record);
    free_record(record);
}

QueryResult* FindQueryResult(QueryResult* first, const CQUERY* leaf, int mode)
{
    // The mode is a global that stays set after the call, so a caller needing another mode must
    // set it again. With 1 the search options must match too; with 0 they may differ.
    LeafCompareStrict = mode;
    for (QueryResult* record = first; record; record = record->next)
        if (record->prototype && record->prototype->Equals(leaf))
            return record;
    return nullptr;
}

// Passing a null leaf finds the first hole left by a removed user. The index is written only when
// a slot is found.
QueryUserBlock* FindQueryUserSlot(QueryUserBlock* first, const CQUERY* leaf, int& index)
{
    for (QueryUserBlock* block = first; block; block = block->next)
        for (int i = 0; i < block->used && i < QueryUserSlots; ++i)
            if (block->leaves[i] == leaf) {
                index = i;
                return block;
            }
    return nullptr;
}

// Answers 1 when the leaf was added, 0 when it was already listed and -1 when no block could be
// allocated. Holes are reused first, then the head block's unused end, then a new block.
int AddQueryResultUser(QueryUserBlock*& head, CQUERY* leaf)
{
    int index = 0;
    if (FindQueryUserSlot(head, leaf, index))
        return 0;
    if (QueryUserBlock* block = FindQueryUserSlot(head, nullptr, index)) {
        block->leaves[index] = leaf;
        return 1;
    }
    // Only the head block can have an unused end, because a new block is put in front only once
    // the head is full.
    if (head && head->used < QueryUserSlots) {
        head->leaves[head->used++] = leaf;
        return 1;
    }
    auto* block = static_cast<QueryUserBlock*>(PoolAlloc(sizeof(QueryUserBlock)));
    if (!block)
        return -1;
    std::memset(block, 0, sizeof *block);
    block->leaves[0] = leaf;
    block->used = 1;
    block->next = head;
    head = block;
    return 1;
}

// The answer is what the caller must add to the survivor's refCount. If the duplicate lists A and
// B and the survivor already has B, only A moves and the answer is 1.
int MergeQueryUserLists(QueryResult* survivor, QueryUserBlock* duplicate)
{
    int moved = 0;
    for (QueryUserBlock* block = duplicate; block; block = block->next)
        for (int i = 0; i < block->used && i < QueryUserSlots; ++i) {
            CQUERY* leaf = block->leaves[i];
            if (!leaf || AddQueryResultUser(survivor->users, leaf) != 1)
                continue;
            block->leaves[i] = nullptr;
            leaf->record = survivor;
            ++moved;
        }
    return moved;
}

void FreeQueryUserBlocks(QueryUserBlock* first)
{
    while (first) {
        // The successor is read before the block is freed. The leaves themselves are not touched,
        // as the list does not own them.
        QueryUserBlock* next = first->next;
        FreeBlock(first);
        first = next;
    }
}

// This forgets pointers without freeing them, so it suits raw memory or a record whose parts are
// already released. On a filled record it would leak them.
void ClearQueryResult(QueryResult* record)
{
    record->prototype = nullptr;
    record->set = nullptr;
    record->candidates = nullptr;
    record->next = nullptr;
    record->shownSet = nullptr;
    record->filePath = nullptr;
    record->fileName = nullptr;
    record->users = nullptr;
}

void DestroyQueryResult(QueryResult* record)
{
    if (!record)
        return;
    FreeQueryUserBlocks(record->users);
    CQUERY::Delete(record->prototype);
    // The fileName points into this block and so needs no freeing of its own.
    FreeBlock(record->filePath);
    DeleteHitSet(record->set);
    DeleteHitSet(record->candidates);
    // With the pointers nulled, a second call on the same record finds nothing left to free. The
    // record's own block stays with the caller.
    ClearQueryResult(record);
    record->refCount = 0;
}

// This takes over the record: it either joins the registry or is freed after its useful parts move
// to the equal one. The caller must not use its pointer as if the record had survived.
QueryResult* MergeQueryResults(QueryResult* record)
{
    if (!record)
        return ResultRegistry;
    QueryResult* equal = FindQueryResult(ResultRegistry, record->prototype, 1);
    if (!equal) {
        record->next = ResultRegistry;
        ResultRegistry = record;
        return ResultRegistry;
    }
    // The set with more trees wins: 12 trees replace 9, while a tie keeps the registered set.
    if (record->treeCount > equal->treeCount) {
        DeleteHitSet(equal->set);
        equal->set = record->set;
        equal->treeCount = record->treeCount;
        equal->hitCount = record->hitCount;
        equal->progress = record->progress;
        // The set now belongs to the registered record; without this, free_record would delete it
        // there.
        record->set = nullptr;
    }
    if (record->users)
        equal->refCount += MergeQueryUserLists(equal, record->users);
    free_record(record);
    return ResultRegistry;
}

// Answers 1 as soon as one titled leaf linked to the window holds a different fragment. A missing
// fragment on either side counts as different; with no such leaf the answer is 0.
int LinkedFragmentDiffers(HWND window, const TreeNode* fragment)
{
    for (const QueryResult* record = ResultRegistry; record; record = record->next) {
        if (!record->prototype || !record->prototype->searchCopy)
            continue;
        for (const QueryUserBlock* block = record->users; block; block = block->next)
            for (int i = 0; i < block->used && i < QueryUserSlots; ++i) {
                const CQUERY* leaf = block->leaves[i];
                if (leaf && leaf->title && leaf->linkWindow == window &&
                    !(leaf->fragment && fragment && FragmentsEqual(leaf->fragment, fragment, true)))
                    return 1;
            }
    }
    return 0;
}

// No record gives -1, which keeps it apart from 0, a record with no flags set.
int QueryResultState(const QueryResult* record) { return record ? record->flags : -1; }

void InstallQueryRegistry()
{
    // Setting an empty table hands back the one in force, so the other services survive when it is
    // put back with these two filled in.
    CQueryServices services = SetCQueryServices(CQueryServices{});
    services.unregisterLeaves = registry_unregister_leaves;
    services.recordState = registry_record_state;
    SetCQueryServices(services);
}

void CQUERY::RegisterLeaves(CQUERY* node, int flags)
{
    if (!node)
        return;
    if (node->firstChild) {
        for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
            RegisterLeaves(static_cast<CQUERY*>(child), flags);
        return;
    }
    // Only leaves are registered, and only kinds 8 to 63 inclusive; a node with children just
    // passes the call down.
    if (node->type >= 8 && node->type <= 63 && !skipped_by_flags(node->type, flags))
        RegisterQueryResult(node, flags);
}

void CQUERY::UnregisterLeaves(CQUERY* node, int flags)
{
    if (!node || !ResultRegistry)
        return;
    if (node->firstChild) {
        for (ABSTREE* child = node->firstChild; child; child = child->nextSibling)
            UnregisterLeaves(static_cast<CQUERY*>(child), flags);
        return;
    }
    // No range of kinds is tested here, because a leaf that was never registered has no record and
    // is passed over.
    if (!skipped_by_flags(node->type, flags))
        UnregisterQueryResult(node);
}

void SetResultFileLabel(QueryResult* record, const char* path)
{
    if (!record)
        return;
    // The old path is freed before the new one is copied, so the path given must not be the
    // record's own filePath. A null path just removes the label.
    FreeBlock(record->filePath);
    record->filePath = nullptr;
    record->fileName = nullptr;
    record->fileNameLength = 0;
    record->fileNameWidth = 0;
    if (!path)
        return;
    record->filePath = DupString(path);
    if (!record->filePath)
        return;
    // The name after the last separator (a path the desktop's dialog gives
    // may use either kind), else after a drive's colon.
    const char* name = record->filePath;
    const char* backslash = std::strrchr(name, '\\');
    const char* slash = std::strrchr(name, '/');
    // The later separator counts, so "C:\q/a.rnd" gives "a.rnd"; with neither kind, "C:a.rnd" also
    // gives "a.rnd".
    const char* last = backslash > slash ? backslash : slash;
    if (last)
        name = last + 1;
    else if (const char* colon = std::strchr(name, ':'))
        name = colon + 1;
    // The name is a pointer into filePath, valid only as long as that copy.
    record->fileName = name;
    record->fileNameLength = static_cast<std::int32_t>(std::strlen(name));
    record->fileNameWidth = MeasureQueryText(name, record->fileNameLength);
}
