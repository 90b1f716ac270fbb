// table_columns.cpp: the column records, the column list and its geometry,
// the operand numbers of derived columns, dependents and the pending state.
#include "cmap/table_columns.h"

#include "cmap/stat_captions.h"
#include "cmap/table_cells.h"
#include "cmap/var_v.h"
#include "core/pool.h"
#include "core/ptrlist.h"
#include "core/scratch.h"
#include "corpus/hitset.h"
#include "query/cquery.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Stores a table's columns as records in a blocked list and keeps three things in step with it:
// column positions, operand indices, and the cells to be computed again. Most operations walk the
// list in order through for_each_column, since a column is known by its index and a derived column
// names its operands by index. Changing the list does not renumber operands or refresh the globals
// below; RenumberOperands and SetCurrentColumnList do that as separate steps. Dependents lists
// hold raw pointers to records, so they are built for one operation and freed before the list
// changes.
HEADFRAME* CurrentColumnList = nullptr;
int CurrentColumnCount = 0;
int ColumnSearchValue = 0;
// Signed bytes, so -1 can mean no visible column and the highest index that fits is 127.
std::int8_t FixedColumnOrder[FixedColumnKinds] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr int kMaxDependentDepth = 64; // no real table nests derived columns this deep

// Each column of the list with its index, in order.
template <class F>
void for_each_column(HEADFRAME* list, F f)
{
    // The index runs on across blocks, while i starts again at 0 in each one.
    int index = 0;
    for (DLLIST* block = list; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
            f(reinterpret_cast<QueryRecord*>(block->Element(i)), index++);
}

bool visible(const QueryRecord* r) { return !(r->flags & ColumnHidden); }

// Releases what the record owns but not the record, whose storage belongs to its list block. Each
// pointer is cleared, so the record keeps none to freed memory.
void free_contents(QueryRecord* record)
{
    FreeBlock(record->title);
    record->title = nullptr;
    DeleteHitSet(record->matchSet);
    record->matchSet = nullptr;
    if (record->query)
        CQUERY::Delete(record->query);
    record->query = nullptr;
    FreeDependents(record);
}

} // namespace

HEADFRAME::HEADFRAME() : DLLIST(sizeof(QueryRecord), 8) { ownsElements = 1; }

DLLIST* HEADFRAME::NewBlock() const { return new HEADFRAME; }

void HEADFRAME::FreeItem(void* element)
{
    if (element)
        FreeQueryRecord(static_cast<QueryRecord*>(element));
}

// The element arrives as a bytewise copy whose pointers still belong to the source record; they
// are replaced here by copies of its own.
void HEADFRAME::CopyItem(void* element)
{
    if (element)
        CopyQueryRecordContents(static_cast<QueryRecord*>(element));
}

STATFRAME::STATFRAME() : DLLIST(sizeof(std::uint32_t), 8) {}

DLLIST* STATFRAME::NewBlock() const { return new STATFRAME; }

// The count and the order table are taken at this moment. After columns are added, removed, moved
// or hidden, the list has to be made current again or both go stale.
void SetCurrentColumnList(HEADFRAME* list)
{
    CurrentColumnList = list;
    CurrentColumnCount = list ? DLLIST::TotalCount(list) : 0;
    BuildFixedColumnOrder(list);
}

// Overwrites the destination without freeing what it held, so it must own nothing beforehand. The
// plain assignment shares every pointer for a moment; each is then replaced by a copy or cleared.
void CopyQueryRecord(QueryRecord* destination, const QueryRecord* source)
{
    *destination = *source;
    destination->query = nullptr;
    if (source->query) {
        destination->query = CQUERY::CopyConstruct(source->query);
        if (destination->query)
            CQUERY::RegisterLeaves(destination->query, 2);
    }
    destination->title = DupString(source->title);
    destination->matchSet = source->matchSet ? CopyHitSet(nullptr, source->matchSet) : nullptr;
    // The dependents point at records of the source's list, so they are not carried over.
    destination->dependents = nullptr;
}

void FreeQueryRecord(QueryRecord* record) { free_contents(record); }

// Works in place on a record that shares its pointers with another. The old pointers are replaced
// without being freed, because the other record still owns them.
void CopyQueryRecordContents(QueryRecord* record)
{
    record->title = DupString(record->title);
    record->matchSet = record->matchSet ? CopyHitSet(nullptr, record->matchSet) : nullptr;
    if (record->query) {
        CQUERY* copy = static_cast<CQUERY*>(record->query->Create());
        if (copy) {
            copy->CopyFrom(record->query);
            // The copy becomes the root of a tree of its own, so it must not stay linked to the
            // nodes around the original.
            copy->parent = copy->nextSibling = nullptr;
            ABSTREE::CloneChildren(copy);
            CQUERY::RegisterLeaves(copy, 0);
            CQUERY::PrepareLeavesForMatching(copy);
        }
        // Assigned even when Create gave nothing: no query is better than two records owning the
        // same one.
        record->query = copy;
    }
    record->dependents = nullptr;
}

// Element takes an index within a block, so this relies on BlockOfIndex reducing index to that.
QueryRecord* ColumnAt(HEADFRAME* list, int index)
{
    DLLIST* block = list ? DLLIST::BlockOfIndex(list, index) : nullptr;
    return block ? reinterpret_cast<QueryRecord*>(block->Element(index)) : nullptr;
}

// The title is copied, but query and matchSet are taken over as they are. On failure only the
// copied title is freed, and the other two stay with the caller.
QueryRecord* AddColumn(HEADFRAME* list, int position, CQUERY* query, const char* title, int kind,
                       std::uint8_t flags, std::uint8_t decimals, std::uint8_t mapType, HitSetChunk* matchSet,
                       std::int32_t matchCount)
{
    if (!list)
        return nullptr;
    QueryRecord record{};
    record.query = query;
    record.title = DupString(title ? title : "");
    record.kind = static_cast<std::int8_t>(kind);
    record.width = NewColumnWidth;
    record.flags = flags;
    record.decimals = decimals;
    record.mapType = mapType;
    record.matchSet = matchSet;
    record.matchCount = matchCount;
    record.operandA = record.operandB = -1;
    const int total = DLLIST::TotalCount(list);
    // Any position outside the list means the end: with 3 columns, both -1 and 7 become 3.
    if (position < 0 || position > total)
        position = total;
    DLLIST* block = DLLIST::InsertAt(list, &record, position);
    if (!block) {
        FreeBlock(record.title);
        return nullptr;
    }
    return ColumnAt(list, position);
}

// Inserts at positions 0 to count - 1, so the new columns come before those already in the list,
// in the order of the names.
void AddPlainColumns(HEADFRAME* list, const char* names, int count, int stride, int baseKind,
                     std::uint8_t mapType)
{
    for (int i = 0; i < count; ++i)
        AddColumn(list, i, nullptr, names + static_cast<std::ptrdiff_t>(i) * stride, baseKind + i, 0, 0,
                  mapType, nullptr, 0);
}

// A kind outside the format table gives an empty title. As an example, the format "%s / %s%%" over
// "A" and "B" gives "A / B%"; a third "%s" would add nothing.
char* DerivedColumnTitle(int kind, const char* a, const char* b)
{
    const int k = kind - ColumnRatio;
    const char* format = k >= 0 && k < StatTitleFormatCount && StatTitleFormats[k] ? StatTitleFormats[k] : "";
    // Each "%s" takes the next title and "%%" is a percent sign; the
    // string table's text never reaches printf. At most the shared text
    // buffer's size.
    const char* titles[2] = {a ? a : "", b ? b : ""};
    int used = 0;
    std::string title;
    for (const char* p = format; *p && title.size() < ScratchTextSize - 1; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            title += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            if (used < 2)
                title += titles[used++];
            ++p;
        } else {
            title += *p;
        }
    }
    // The loop tests the length before it appends, and a whole operand title can pass the limit in
    // one step, so the excess is cut here.
    if (title.size() > ScratchTextSize - 1)
        title.resize(ScratchTextSize - 1);
    return DupString(title.c_str());
}

// The operands a and b are indices before the insertion and are stored unchanged. A following
// RenumberOperands with Insert shifts them in the new record along with the others.
QueryRecord* AddDerivedColumn(HEADFRAME* list, int position, int kind, int a, int b, std::uint8_t decimals,
                              std::uint8_t mapType)
{
    const QueryRecord* ra = ColumnAt(list, a);
    const QueryRecord* rb = ColumnAt(list, b);
    char* title = DerivedColumnTitle(kind, ra ? ra->title : "", rb ? rb->title : "");
    // Read before AddColumn, while a and b still name the operands' places in the list. One
    // waiting operand is enough to make the result wait.
    const bool pending = (ra && (ra->flags & ColumnPending)) || (rb && (rb->flags & ColumnPending));
    QueryRecord* record = AddColumn(list, position, nullptr, title, kind,
                                    static_cast<std::uint8_t>(ColumnFloat | (pending ? ColumnPending : 0)),
                                    decimals, mapType, nullptr, -1);
    FreeBlock(title);
    if (record) {
        record->operandA = a;
        record->operandB = b;
    }
    return record;
}

void ForEachColumn(HEADFRAME* list, void (*function)(QueryRecord* record, int index))
{
    for_each_column(list, [&](QueryRecord* r, int i) { function(r, i); });
}

int VisibleWidth(HEADFRAME* list)
{
    int width = 0;
    for_each_column(list, [&](QueryRecord* r, int) {
        if (visible(r))
            width += static_cast<int>(r->width);
    });
    return width;
}

// Only visible columns before index add to the offset, but a hidden column still reports its own
// width. With widths 64, 50 (hidden) and 64, index 2 gives offset 64. An index past the end gives
// the whole visible width and width 0.
int ColumnOffsetAndWidth(HEADFRAME* list, int index, int& width)
{
    int offset = 0;
    width = 0;
    for_each_column(list, [&](QueryRecord* r, int i) {
        if (i < index && visible(r))
            offset += static_cast<int>(r->width);
        if (i == index)
            width = static_cast<int>(r->width);
    });
    return offset;
}

int ColumnOffset(HEADFRAME* list, int index)
{
    int width = 0;
    return ColumnOffsetAndWidth(list, index, width);
}

// Starting from -1 finds the first visible column. When none follows, the answer is 0 and index
// keeps its value.
int NextVisibleColumn(HEADFRAME* list, int& index)
{
    const int total = list ? DLLIST::TotalCount(list) : 0;
    for (int i = index + 1; i < total; ++i)
        if (visible(ColumnAt(list, i))) {
            index = i;
            return 1;
        }
    return 0;
}

// A start beyond the end is pulled back, so passing the column total finds the last visible
// column.
int PreviousVisibleColumn(HEADFRAME* list, int& index)
{
    for (int i = std::min(index - 1, list ? DLLIST::TotalCount(list) - 1 : -1); i >= 0; --i)
        if (visible(ColumnAt(list, i))) {
            index = i;
            return 1;
        }
    return 0;
}

int CountVisibleColumns(HEADFRAME* list, int& total)
{
    int shown = 0;
    total = 0;
    for_each_column(list, [&](QueryRecord* r, int) {
        ++total;
        shown += visible(r);
    });
    return shown;
}

int KindEqualsPredicate(const QueryRecord* record) { return record->kind == ColumnSearchValue; }

// A value of -1 would match every record that lacks an operand, fixed and query columns included.
int UsesColumnPredicate(const QueryRecord* record)
{
    return record->operandA == ColumnSearchValue || record->operandB == ColumnSearchValue;
}

DLLIST* FindColumn(HEADFRAME* list, int value, int (*predicate)(const QueryRecord*), int& indexInBlock,
                   int& column)
{
    // The predicates receive only the record, so the value reaches them through this global. It
    // stays set afterwards, and a predicate must not start another search.
    ColumnSearchValue = value;
    column = 0;
    for (DLLIST* block = list; block; block = block->next)
        for (int i = 0; i < block->count; ++i, ++column)
            if (predicate(reinterpret_cast<const QueryRecord*>(block->Element(i)))) {
                indexInBlock = i;
                return block;
            }
    column = -1;
    indexInBlock = -1;
    return nullptr;
}

// Insert at 2 turns 2 into 3 and leaves 1. Move from 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2,
// while 0 and 4 stay. Delete lowers an operand equal to p as well, so the columns that use p have
// to be gone by then.
int RenumberedOperand(int operand, ListChange change, int p, int q)
{
    if (operand < 0)
        return operand;
    switch (change) {
        case ListChange::Insert: return operand >= p ? operand + 1 : operand;
        case ListChange::Delete: return operand >= p ? operand - 1 : operand;
        case ListChange::Move:
            if (operand == p)
                return q;
            if (p < q && operand > p && operand <= q)
                return operand - 1;
            if (q < p && operand >= q && operand < p)
                return operand + 1;
            return operand;
        case ListChange::Swap: return operand == p ? q : operand == q ? p : operand;
    }
    return operand;
}

void RenumberOperands(HEADFRAME* list, ListChange change, int p, int q)
{
    for_each_column(list, [&](QueryRecord* r, int) {
        if (!IsDerivedKind(r->kind))
            return;
        r->operandA = RenumberedOperand(r->operandA, change, p, q);
        r->operandB = RenumberedOperand(r->operandB, change, p, q);
    });
}

void RescaleColumnWidths(HEADFRAME* list, int total, double factor)
{
    int sum = 0;
    QueryRecord* last = nullptr;
    for_each_column(list, [&](QueryRecord* r, int) {
        // Adding 0.5 before truncating rounds to the nearest pixel. The clamp is done in double,
        // before the conversion to an integer type that could not hold a negative or huge value.
        const double scaled = std::trunc(static_cast<double>(r->width) * factor + 0.5);
        r->width = static_cast<std::uint32_t>(std::clamp(scaled, 0.0, static_cast<double>(MaxRescaledWidth)));
        // Hidden columns are scaled too, so they fit when shown again, but they take no share of
        // the total.
        if (visible(r)) {
            sum += static_cast<int>(r->width);
            last = r;
        }
    });
    if (!last)
        return;
    // The last visible column takes what is left, within the widths a column
    // may have.
    const int rest = total - (sum - static_cast<int>(last->width));
    last->width = static_cast<std::uint32_t>(
        std::clamp(rest, static_cast<int>(MinColumnWidth), static_cast<int>(MaxRescaledWidth)));
}

// A column from 0 to 64 is hit for x from 3 to 62, and 63 to 66 count as its right border. The
// next column starts to answer at 67, so the zones neither overlap nor leave a gap.
QueryRecord* ColumnAtX(HEADFRAME* list, int x, int& column, int left, int clipLeft, int clipRight)
{
    int running = left;
    QueryRecord* found = nullptr;
    column = -1;
    // A border hit leaves found empty and the walk cannot stop early, so this flag keeps later
    // columns from changing the answer.
    bool done = false;
    for_each_column(list, [&](QueryRecord* r, int i) {
        if (done || running >= clipRight || !visible(r))
            return;
        const int l = running, right = running + static_cast<int>(r->width);
        // Advanced before the clip test, so columns scrolled out on the left still push the later
        // ones to their right place.
        running = right;
        if (right <= clipLeft || x <= l + 2)
            return;
        if (x < right - 1) {
            found = r;
            column = i;
            done = true;
        } else if (x <= right + 2) {
            column = -2;
            done = true;
        }
    });
    return found;
}

int BorderAtX(HEADFRAME* list, int x, int left, int clipLeft, int clipRight)
{
    int running = left, found = -1;
    for_each_column(list, [&](QueryRecord* r, int i) {
        // The first border that matches wins, which decides between neighbours when a narrow
        // column makes their zones overlap.
        if (found >= 0 || running >= clipRight || !visible(r))
            return;
        running += static_cast<int>(r->width);
        if (running > clipLeft && x >= running - 2 && x <= running + 3)
            found = i;
    });
    return found;
}

namespace {

// Finds the derived columns that use index, then those that use them in turn, filling each
// record's own list. It appends, so the lists must be empty at the start. A column using index for
// both operands, or reached by two paths, is entered more than once; the users of the lists only
// set flags or empty cells, so repeats do no harm.
void build_dependents(HEADFRAME* list, int index, QueryRecord* record, int depth)
{
    if (depth > kMaxDependentDepth)
        return;
    for_each_column(list, [&](QueryRecord* r, int i) {
        if (i == index || !IsDerivedKind(r->kind))
            return;
        for (int operand : {r->operandA, r->operandB}) {
            if (operand != index)
                continue;
            PtrPos pair{r, i};
            if (!record->dependents)
                record->dependents = new PTRPOSLIST;
            if (record->dependents && DLLIST::Append(record->dependents, &pair))
                build_dependents(list, i, r, depth + 1);
        }
    });
}

// Depth first, calling f on a dependent before going on to the columns built on it.
// ChangeColumnState needs this order when it clears pending flags.
template <class F>
void for_each_dependent(QueryRecord* record, F f, int depth = 0)
{
    if (depth > kMaxDependentDepth)
        return;
    for (DLLIST* block = record->dependents; block; block = block->next)
        for (int i = 0; i < block->count; ++i) {
            const auto* pair = reinterpret_cast<const PtrPos*>(block->Element(i));
            auto* dependent = static_cast<QueryRecord*>(pair->pointer);
            f(dependent, pair->position);
            for_each_dependent(dependent, f, depth + 1);
        }
}

// Goes down before deleting, because the list is the only way to the records below. The records
// themselves stay.
void free_dependents_below(QueryRecord* record, int depth)
{
    if (depth > kMaxDependentDepth)
        return;
    for (DLLIST* block = record->dependents; block; block = block->next)
        for (int i = 0; i < block->count; ++i)
            free_dependents_below(
                static_cast<QueryRecord*>(reinterpret_cast<const PtrPos*>(block->Element(i))->pointer),
                depth + 1);
    DLLIST::DeleteList(record->dependents);
    record->dependents = nullptr;
}

// A missing operand counts as not pending, so it never holds a column back.
bool pending(const QueryRecord* r) { return r && (r->flags & ColumnPending); }

} // namespace

void BuildDependents(HEADFRAME* list, int index, QueryRecord* record)
{
    if (record)
        build_dependents(list, index, record, 0);
}

void FreeDependents(QueryRecord* record)
{
    if (record)
        free_dependents_below(record, 0);
}

void ChangeColumnState(HEADFRAME* list, int index, int mode, VAR_V* root)
{
    QueryRecord* record = ColumnAt(list, index);
    if (!record)
        return;
    // Lists left from an earlier build would be appended to, so they go first.
    FreeDependents(record);
    BuildDependents(list, index, record);
    if (mode == 1) {
        record->flags |= ColumnPending;
        for_each_dependent(record, [](QueryRecord* d, int) { d->flags |= ColumnPending; });
    } else if (mode == 0) {
        record->flags &= static_cast<std::uint8_t>(~ColumnPending);
        for_each_dependent(record, [list](QueryRecord* d, int) {
            // The flag goes only when neither operand waits any longer. If B and C use this column
            // and D uses both, the visits run B, D, C, D: the first visit leaves D pending because
            // of C, and the second clears it.
            if (!pending(ColumnAt(list, d->operandA)) && !pending(ColumnAt(list, d->operandB)))
                d->flags &= static_cast<std::uint8_t>(~ColumnPending);
        });
    }
    // Runs after the flags are settled and uses the dependents built above. Mode 2 changes no
    // flags and comes straight here.
    RecomputeColumn(list, index, root);
    FreeDependents(record);
}

void RecomputeColumn(HEADFRAME* list, int index, VAR_V* root)
{
    QueryRecord* record = ColumnAt(list, index);
    if (!record)
        return;
    // A list that was already there belongs to the caller and is left for it to free.
    const bool built_here = !record->dependents;
    if (built_here)
        BuildDependents(list, index, record);
    SetCellInTree(root, index, CellEmpty);
    // Derived cells were computed from the old operand values, so they must be emptied along with
    // the column's own.
    for_each_dependent(record, [root](QueryRecord*, int column) { SetCellInTree(root, column, CellEmpty); });
    if (built_here)
        FreeDependents(record);
}

void BuildFixedColumnOrder(HEADFRAME* list)
{
    std::fill(std::begin(FixedColumnOrder), std::end(FixedColumnOrder), static_cast<std::int8_t>(-1));
    for_each_column(list, [](QueryRecord* r, int i) {
        // An index of 128 or more does not fit the signed byte, so such a column stays at -1 like
        // a hidden one. If two visible columns share a kind, the later one is kept.
        if (r->kind >= 0 && r->kind < FixedColumnKinds && visible(r) && i < 128)
            FixedColumnOrder[r->kind] = static_cast<std::int8_t>(i);
    });
}
