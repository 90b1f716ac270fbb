// undo_record.cpp: pushing, grouping, reversing, applying and freeing undo
// records; the editors' own actions come through UndoHooks.
#include "core/undo_record.h"

#include "core/abstree.h"
#include "core/pool.h"
#include "core/proposition.h"

// Keeps undo history as a singly linked list with the newest record at the head. Records are
// pushed open, and closing marks them as one group; each apply call then walks the newest group
// from its newest record to its oldest, frees the records and returns the rest of the list, which
// the caller must store as its new head. Applying leaves the operands to the action, while
// discarding a list releases what the records own. Each hook is tested for null before it is
// called.
UndoServices UndoHooks;

// Masking the op strips the group bits, so a new record starts open. When allocation fails, the
// list stays unchanged and the result is null.
UndoRecord* PushUndoRecord(UndoRecord*& head, int op, std::intptr_t operand1, std::intptr_t operand2)
{
    auto* record = static_cast<UndoRecord*>(PoolAlloc(sizeof(UndoRecord)));
    if (!record)
        return nullptr;
    record->op = static_cast<std::uint8_t>(op & UndoOpMask);
    record->operand1 = operand1;
    record->operand2 = operand2;
    record->link = head;
    head = record;
    return record;
}

// Marks the run of open records at the head. With open records C, B, A, newest first, C and B get
// UndoMoreInGroup and A gets UndoGroupEnd. If the head already carries either bit, nothing
// changes.
void CloseUndoGroup(UndoRecord* head)
{
    if (!head || (head->op & (UndoGroupEnd | UndoMoreInGroup)))
        return;
    UndoRecord* r = head;
    // Every open record gets "more follow", the oldest open one "group end".
    while (r->link && !(r->link->op & (UndoGroupEnd | UndoMoreInGroup))) {
        r->op |= UndoMoreInGroup;
        r = r->link;
    }
    r->op |= UndoGroupEnd;
}

// Reverses the newest n records, or the whole list if it is shorter; if the scratch array can't be
// allocated, the order stays. With n = 3, D C B A becomes B C D A. Group bits move with their
// records, so the records should still be open: in a reversed closed group the group end comes
// first, and apply_group would stop there.
UndoRecord* ReverseUndoRecords(UndoRecord* head, int n)
{
    if (n < 2 || !head)
        return head;
    auto** records = static_cast<UndoRecord**>(PoolAlloc(static_cast<std::size_t>(n) * sizeof(UndoRecord*)));
    if (!records)
        return head;
    int count = 0;
    for (UndoRecord* r = head; r && count < n; r = r->link)
        records[count++] = r;
    // Read before the loop, which overwrites this link when count is above 1.
    UndoRecord* rest = records[count - 1]->link;
    for (int i = count - 1; i > 0; --i)
        records[i]->link = records[i - 1];
    records[0]->link = rest;
    UndoRecord* newHead = records[count - 1];
    FreeBlock(records);
    return newHead;
}

namespace {

// Runs `action` on each record of the newest group, freeing each after its
// action; the rest of the list.
template <class Action>
UndoRecord* apply_group(UndoRecord* head, Action action)
{
    UndoRecord* r = head;
    while (r) {
        // The link and the group bit are read first because the record is freed before they are
        // used. A record without UndoMoreInGroup ends the walk, so in an unclosed run only the
        // newest record is applied.
        UndoRecord* older = r->link;
        bool more = (r->op & UndoMoreInGroup) != 0;
        action(*r);
        FreeBlock(r);
        r = older;
        if (!more)
            break;
    }
    return r;
}

bool IsTreeOp(int op) { return op <= 22; }
bool IsLogicOp(int op) { return op >= 31 && op <= 40; }
bool IsTableOp(int op) { return op >= 45 && op <= 50; }

void delete_editable(void* node)
{
    if (node && UndoHooks.deleteEditableNode)
        UndoHooks.deleteEditableNode(node);
}

void delete_query_tree(ABSTREE* query)
{
    if (!query)
        return;
    // The hook receives the tree, so it has to run before the nodes are deleted.
    if (UndoHooks.unregisterLeaves)
        UndoHooks.unregisterLeaves(query);
    ABSTREE::DeleteTree(query);
}

// Releases what a record owns, by op code.
void release_payload(const UndoRecord& r)
{
    switch (r.code()) {
        case 0:
        case 8:
        case 14: delete_editable(r.pointer1<void>()); break;
        case 6:
        case 7: delete_editable(r.pointer2<void>()); break;
        // Here operand2 is the address of a pointer to the node; the node is deleted, the slot
        // itself is not freed.
        case 11:
            if (void** slot = r.pointer2<void*>())
                delete_editable(*slot);
            break;
        case 10: DeleteWordRecord(r.pointer1<void>()); break;
        case 9: DeleteWordRecord(r.pointer2<void>()); break;
        case 18: DeleteWordRecord(r.pointer2<void>()); break;
        case 12:
        case 20: FreeBlock(r.pointer2<void>()); break;
        case 31:
        case 32:
        case 45: delete_query_tree(r.pointer1<ABSTREE>()); break;
        case 35:
            // The group node alone: its children live on in the query.
            if (ABSTREE* group = r.pointer1<ABSTREE>()) {
                group->firstChild = nullptr;
                group->childCount = 0;
                delete_query_tree(group);
            }
            break;
        case 46:
            if (void* saved = r.pointer1<void>()) {
                if (UndoHooks.freeDerivedColumn)
                    UndoHooks.freeDerivedColumn(saved);
                else
                    FreeBlock(saved);
            }
            break;
        default: break;
    }
}

} // namespace

UndoRecord* ApplyTreeUndo(UndoRecord* head, TreeUndoOutput& out)
{
    out.relayout = 0;
    return apply_group(head, [&](const UndoRecord& r) {
        int op = r.code();
        if (op == 3) {
            out.first = r.pointer1<void>();
            out.last = r.pointer2<void>();
        } else if (op != 19 && IsTreeOp(op) && UndoHooks.applyTreeOp) {
            UndoHooks.applyTreeOp(r, out);
        }
    });
}

UndoRecord* ApplyLogicUndo(UndoRecord* head, ABSTREE*& root, int& whole)
{
    root = nullptr;
    // Once a record of the group clears this, no later one sets it again. A root set by a later,
    // older record replaces an earlier one.
    whole = 1;
    return apply_group(head, [&](const UndoRecord& r) {
        auto* node = r.pointer1<ABSTREE>();
        if (!node || !IsLogicOp(r.code()))
            return;
        switch (r.code()) {
            case 31: root = node; break;
            case 32: ABSTREE::LinkBeforeNext(node); break;
            case 34:
                if (UndoHooks.refreshLinkedWindow)
                    UndoHooks.refreshLinkedWindow(node);
                break;
            case 35:
                if (ABSTREE* group = ABSTREE::AdoptSiblingRun(node)) {
                    root = group;
                    whole = 0;
                }
                break;
            case 36:
                whole = 0;
                if (UndoHooks.removeNodeKeepChildren)
                    root = UndoHooks.removeNodeKeepChildren(node);
                break;
            case 37:
                if (UndoHooks.unlinkAndDelete)
                    UndoHooks.unlinkAndDelete(node);
                break;
            case 39:
            case 40:
                // The bits live in the node itself, so no editor is needed to
                // put them back.
                if (auto* proposition = dynamic_cast<PROPOSITION*>(node))
                    proposition->flags ^= r.code() == 39 ? PropNegated : PropAnd;
                break;
            default: // 33 and 38 do nothing
                break;
        }
    });
}

UndoRecord* ApplyTableUndo(UndoRecord* head, void* mapWindow, int& changed)
{
    // Set before the walk, whatever the group holds.
    changed = 1;
    return apply_group(head, [&](const UndoRecord& r) {
        if (IsTableOp(r.code()) && UndoHooks.applyTableOp)
            UndoHooks.applyTableOp(r, mapWindow);
    });
}

void TrimLogicUndoCache(UndoRecord* head)
{
    int groupEnds = 0;
    for (UndoRecord* r = head; r; r = r->link) {
        int op = r->code();
        if (op != 31 && op != 32 && op != 34)
            continue;
        // The group end sits on a group's oldest record, so the count rises as the walk leaves a
        // group. With groups of one record each, counts 1 to 3 are kept and the fourth record is
        // the first to be released.
        if (r->op & UndoGroupEnd)
            ++groupEnds;
        // The results of the three newest groups keep their hit sets.
        if (groupEnds <= 3 || !UndoHooks.releaseResultSet || !r->operand1)
            continue;
        // A negative answer stops the whole walk, leaving older records as they are.
        if (UndoHooks.releaseResultSet(r->pointer1<ABSTREE>()) < 0)
            return;
    }
}

// Ignores group bits and frees the whole list. The payload goes first, since its pointers are read
// from the record. The null result is meant to replace the caller's head.
UndoRecord* FreeUndoList(UndoRecord* head)
{
    while (head) {
        UndoRecord* older = head->link;
        release_payload(*head);
        FreeBlock(head);
        head = older;
    }
    return nullptr;
}

void DeleteWordRecord(void* word)
{
    if (!word)
        return;
    // The hook must not free the block itself, because FreeBlock does so right after.
    if (UndoHooks.freeWord)
        UndoHooks.freeWord(word);
    FreeBlock(word);
}
