// term_lists.cpp: term-cell list operations, the link filter, the feature
// look-up and text cells.
#include "corpus/term_lists.h"

#include "core/feature_set.h"
#include "core/pool.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Builds, searches, edits, sorts and prints singly linked chains of pool cells whose values point
// at grammar terms; freeing a cell leaves its term alone. Most edits walk with the address of the
// link that leads to a cell, so the first cell needs no special case. Higher operations rest on
// the small ones: toggling on sorted insertion, resolving negations on building, removing and
// sorting. Two parts share globals: the link filter reads its list and mode, and the feature
// look-up leaves its results in the variables below for its caller.
TermCell* LinkFilterList = nullptr;
int LinkFilterMode = 0;

int NextOrderNumber = 0;
TermCell* LastFeatureCell = nullptr;
int LastFeatureBit = 0;
int AllFeaturesMissing = 0;

namespace {

constexpr char kNotSign = static_cast<char>(172);

bool negated(const TermCell* cell) { return cell->flag & TermCellNegated; }

// Appends as much of `text` as fits `size` bytes with the terminator.
void append_bounded(char* buffer, std::size_t size, std::size_t& used, const char* text)
{
    // One byte is held back for the terminator: with size 8, copying stops once used is 7.
    for (; *text && used + 1 < size; ++text)
        buffer[used++] = *text;
    // The terminator is written even when nothing was copied, so used must be below size on entry;
    // FormatTermList sees to that before its first call.
    buffer[used] = '\0';
}

// The text a cell adds to a formatted list (without the separator).
std::size_t cell_text(const TermCell* cell, char* out, std::size_t size)
{
    // The cell must hold a term. The length is returned so that the caller can measure the text
    // against its limit before adding it.
    std::size_t n = 0;
    if (negated(cell) && n + 1 < size)
        out[n++] = kNotSign;
    if ((cell->flag & TermCellClass) && n + 1 < size)
        out[n++] = '!';
    for (const char* p = cell->value->identifier; *p && n + 1 < size; ++p)
        out[n++] = *p;
    out[n] = '\0';
    return n;
}

bool term_links_to(const EL* term, const EL* other)
{
    // Links are followed in one direction: a link recorded in the other term's own list does not
    // count here.
    for (const TermCell* cell = term->links.head; cell; cell = cell->next)
        if (cell->value == other)
            return true;
    return false;
}

} // namespace

TermCell* NewTermCell(EL* value)
{
    if (!value)
        return nullptr;
    auto* cell = new TermCell;
    if (cell)
        cell->value = value;
    return cell;
}

TermCell* MakeTermCellList(EL* first)
{
    TermCell* head = nullptr;
    TermCell** tail = &head;
    for (EL* term = first; term; term = term->next) {
        TermCell* cell = NewTermCell(term);
        // When memory runs out, the cells made so far are returned as a shorter list.
        if (!cell)
            break;
        *tail = cell;
        tail = &cell->next;
    }
    return head;
}

void FreeTermCells(TermCell* first)
{
    while (first) {
        TermCell* next = first->next;
        delete first;
        first = next;
    }
}

TermCell* CopyTermList(TermCell* first, const TermCell* source)
{
    if (!source)
        return first;
    if (source == first)
        return first;
    // The copies are made before the old followers go, in case the source is one of them.
    TermCell* copies = nullptr;
    TermCell** tail = &copies;
    for (const TermCell* cell = source->next; cell; cell = cell->next) {
        auto* copy = new TermCell;
        if (!copy)
            break;
        *copy = *cell;
        // The assignment above also copied the link into the source chain. It is cleared so that a
        // copy cut short by lack of memory does not run on into the source's cells.
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
    if (!first) {
        first = new TermCell;
        if (!first) {
            FreeTermCells(copies);
            return nullptr;
        }
    } else {
        FreeTermCells(first->next);
    }
    first->value = source->value;
    first->flag = source->flag;
    first->order = source->order;
    first->linkFlag = source->linkFlag;
    first->spare = source->spare;
    first->next = copies;
    return first;
}

TermCell* NthTermCell(TermCell* list, int n)
{
    TermCell* cell = list;
    for (int i = 0; cell && i < n; ++i)
        cell = cell->next;
    // A negative n skips the loop and would otherwise return the first cell. In a list of three
    // cells, n = 2 gives the last and n = 3 gives none.
    return n < 0 ? nullptr : cell;
}

TermCell* FindTermCellByRank(TermCell* list, int rank)
{
    for (TermCell* cell = list; cell; cell = cell->next)
        if ((cell->flag & 127) >= rank)
            return cell;
    return nullptr;
}

TermCell* LastTermCell(TermCell* list)
{
    TermCell* cell = list;
    while (cell && cell->next)
        cell = cell->next;
    return cell;
}

TermCell* FindTermCell(TermCell* list, const EL* value)
{
    for (TermCell* cell = list; cell; cell = cell->next)
        if (cell->value == value)
            return cell;
    return nullptr;
}

TermCell* FindTermCellByLongName(TermCell* list, const char* text)
{
    if (!text)
        return nullptr;
    for (TermCell* cell = list; cell; cell = cell->next)
        if (cell->value && cell->value->longName && std::strcmp(cell->value->longName, text) == 0)
            return cell;
    return nullptr;
}

bool SameTermLists(const TermCell* a, const TermCell* b)
{
    int length_a = 0;
    int length_b = 0;
    for (const TermCell* cell = a; cell; cell = cell->next)
        ++length_a;
    for (const TermCell* cell = b; cell; cell = cell->next)
        ++length_b;
    // Order does not matter. With equal lengths and no repeats, finding each cell of a in b is
    // enough, and b need not be checked against a.
    if (length_a != length_b)
        return false;
    for (const TermCell* cell = a; cell; cell = cell->next) {
        bool found = false;
        for (const TermCell* other = b; other && !found; other = other->next)
            found = other->value == cell->value && negated(other) == negated(cell);
        if (!found)
            return false;
    }
    return true;
}

void MergeTermLists(TermCell*& list, const TermCell* other)
{
    for (const TermCell* cell = other; cell; cell = cell->next) {
        // The list is searched as it grows, so a term repeated in the other list is added once.
        // Negation is ignored: a term already present in negated form counts as present.
        if (FindTermCell(list, cell->value))
            continue;
        auto* added = new TermCell;
        if (!added)
            return;
        added->value = cell->value;
        if (TermCell* last = LastTermCell(list))
            last->next = added;
        else
            list = added;
    }
}

TermCell* RemoveTermCell(TermCell* list, const TermCell* cell)
{
    if (!cell)
        return list;
    TermCell** link = &list;
    for (TermCell* at = list; at; link = &at->next, at = at->next) {
        // The match is by term, not by cell, so the given cell may belong to another list, as it
        // does in ResolveNegatedTerms.
        if (at->value == cell->value) {
            *link = at->next;
            delete at;
            // The loop must end here, because its step would read the cell just freed.
            break;
        }
    }
    return list;
}

void DeleteTermCell(TermCell*& list, TermCell* cell)
{
    for (TermCell** link = &list; *link; link = &(*link)->next) {
        // Here the cell itself is matched by address, so another cell with the same term stays.
        if (*link == cell) {
            *link = cell->next;
            delete cell;
            return;
        }
    }
}

TermCell* AddTermCellUnlessPresent(TermCell*& list, EL* value, std::uint8_t flags)
{
    // A cell already present keeps its own flags; the flags passed in apply to a new cell only.
    if (TermCell* cell = FindTermCell(list, value))
        return cell;
    auto* cell = new TermCell;
    if (!cell)
        return nullptr;
    cell->value = value;
    cell->flag = flags;
    cell->next = list;
    list = cell;
    return nullptr;
}

TermCell* InsertTermCellSorted(TermCell*& list, EL* term, std::uint8_t flags)
{
    if (!term)
        return nullptr;
    TermCell* after = nullptr;
    for (TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value)
            continue;
        if (cell->value == term)
            return cell;
        // The scan runs to the end instead of stopping at the first larger number, so the term's
        // own cell is found wherever it stands. With numbers 3, 7 and 12, inserting 9 leaves after
        // on 7, and inserting 1 leaves it none.
        if (cell->value->number < term->number)
            after = cell;
    }
    auto* cell = new TermCell;
    if (!cell)
        return nullptr;
    cell->value = term;
    cell->flag = flags;
    if (after) {
        cell->next = after->next;
        after->next = cell;
    } else {
        cell->next = list;
        list = cell;
    }
    return nullptr;
}

void ToggleTermCellSorted(TermCell*& list, EL* term, std::uint8_t flags)
{
    // A returned cell means that the term was there before and nothing was inserted, so that cell
    // is the one to delete.
    if (TermCell* present = InsertTermCellSorted(list, term, flags))
        DeleteTermCell(list, present);
}

void CycleFeatureCell(TermCell*& list, EL* feature, bool negate)
{
    if (!feature)
        return;
    TermCell* cell = FindTermCell(list, feature);
    if (!cell) {
        // Terms numbered from FeatureCount upwards are classes or pseudo-features and get the
        // class flag, which later decides whether they are looked for among slots or features.
        std::uint8_t flags = feature->number >= static_cast<std::uint32_t>(FeatureCount) ? TermCellClass : 0;
        if (negate)
            flags |= TermCellNegated;
        AddTermCellUnlessPresent(list, feature, flags);
    } else if (negated(cell) != negate) {
        DeleteTermCell(list, cell);
    } else {
        // Flipping the single bit keeps the class flag and the other bits.
        cell->flag ^= TermCellNegated;
    }
}

int CompareTermCellsByOrder(const void* a, const void* b)
{
    const TermCell* x = *static_cast<TermCell* const*>(a);
    const TermCell* y = *static_cast<TermCell* const*>(b);
    // Both orders are bytes, so the difference lies between -255 and 255 and cannot overflow.
    return static_cast<int>(x->order) - static_cast<int>(y->order);
}

int CompareTermCellsByNumber(const void* a, const void* b)
{
    const TermCell* x = *static_cast<TermCell* const*>(a);
    const TermCell* y = *static_cast<TermCell* const*>(b);
    // The wider type leaves room for -1 below every term number, which puts cells without a term
    // first.
    long long nx = x->value ? static_cast<long long>(x->value->number) : -1;
    long long ny = y->value ? static_cast<long long>(y->value->number) : -1;
    return nx < ny ? -1 : nx > ny ? 1 : 0;
}

TermCell* SortTermList(TermCell* list, TermCellComparator comparator)
{
    if (!list || !comparator)
        return list;
    std::vector<TermCell*> cells;
    for (TermCell* cell = list; cell; cell = cell->next)
        cells.push_back(cell);
    // Only pointers are sorted; the cells stay where they are, so pointers to them held elsewhere
    // remain good. The library sort does not promise to keep equal cells in their old order.
    std::qsort(cells.data(), cells.size(), sizeof(TermCell*), comparator);
    for (std::size_t i = 0; i + 1 < cells.size(); ++i)
        cells[i]->next = cells[i + 1];
    // The cell now last may have had a follower before sorting, and keeping that link could close
    // the chain into a loop.
    cells.back()->next = nullptr;
    return cells.front();
}

char* FormatTermList(const TermCell* list, char* buffer, std::size_t size, std::size_t limit, bool braces,
                     bool skipClassCells)
{
    if (!buffer || size == 0)
        return buffer;
    // Text is added after what the buffer already holds, so it must be a terminated string on
    // entry, empty for a fresh start.
    std::size_t used = std::strlen(buffer);
    if (used >= size) {
        buffer[size - 1] = '\0';
        used = size - 1;
    }
    // This looks at the whole list before any cell is skipped, so a list of one feature and one
    // class cell gets braces even when the class cell is left out.
    bool braced = braces && list && (list->next || negated(list));
    if (braced)
        append_bounded(buffer, size, used, "{");
    bool first = true;
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value || (skipClassCells && (cell->flag & TermCellClass)))
            continue;
        char text[TermNameSize + 4];
        std::size_t length = cell_text(cell, text, sizeof text);
        // The sum counts the comma, the text and two spare characters. With limit 20 and 12
        // characters used, a text of 5 fits exactly and one of 6 ends the list. The first cell is
        // not held to the limit, only to the buffer size.
        if (!first && used + 1 + length + 2 > limit) {
            append_bounded(buffer, size, used, "...");
            break;
        }
        if (!first)
            append_bounded(buffer, size, used, ",");
        append_bounded(buffer, size, used, text);
        first = false;
    }
    if (braced)
        append_bounded(buffer, size, used, "}");
    return buffer;
}

void TruncateTermList(TermCell*& list, EL* grammarList)
{
    if (!list) {
        EL* last = grammarList;
        while (last && last->next)
            last = last->next;
        // If the grammar list is empty too, last is none, NewTermCell returns none and the list
        // stays empty.
        list = NewTermCell(last);
        return;
    }
    FreeTermCells(list->next);
    list->next = nullptr;
    list->flag = 0;
}

void RemoveClassCells(TermCell*& list)
{
    for (TermCell** link = &list; *link;) {
        TermCell* cell = *link;
        if (cell->flag & TermCellClass) {
            *link = cell->next;
            delete cell;
        } else {
            // The link advances only past a cell that stays, so several class cells in a row are
            // all removed.
            link = &cell->next;
        }
    }
}

void MarkTermsLackingFeatures(TermCell* categories, const TermCell* features)
{
    for (TermCell* cell = categories; cell; cell = cell->next) {
        // A cell that already has an order, including one marked by an earlier call, is left as it
        // is.
        if (cell->order != 0)
            continue;
        const CAT* category = dynamic_cast<const CAT*>(cell->value);
        bool holds = false;
        // A term that is not a category fails the cast and is marked as well. The features are
        // tested first, so a category with slots but no features is marked even when a listed
        // class is among its slots.
        if (category && category->features().head) {
            for (const TermCell* feature = features; feature && !holds; feature = feature->next) {
                const TermCellList& where =
                    (feature->flag & TermCellClass) ? category->slots() : category->features();
                for (const TermCell* at = where.head; at && !holds; at = at->next)
                    holds = at->value == feature->value;
            }
        }
        if (!holds)
            cell->order = TermOrderLacking;
    }
}

TermCell* UnionOfLinkedTerms(const TermCell* list)
{
    TermCell* result = nullptr;
    TermCell** tail = &result;
    for (const TermCell* cell = list; cell; cell = cell->next) {
        if (!cell->value)
            continue;
        for (const TermCell* link = cell->value->links.head; link; link = link->next) {
            // Searching the result keeps it free of repeats: if A links to X and Y and B links to
            // Y and Z, the list is X, Y, Z.
            if (!link->value || FindTermCell(result, link->value))
                continue;
            TermCell* added = NewTermCell(link->value);
            if (!added)
                return result;
            *tail = added;
            tail = &added->next;
        }
    }
    return result;
}

TermCell* ResolveNegatedTerms(TermCell* list, EL* grammarList, bool complement)
{
    // Negated cells are kept only if the first cell is negated. From then on c is the sign a cell
    // must have to be kept, and cells of the other sign remove their term.
    const bool c = complement && list && negated(list);
    TermCell* collected = nullptr;
    for (TermCell* cell = list; cell;) {
        TermCell* next = cell->next;
        // The cell is detached before it is moved; otherwise its old followers would come along
        // and be linked in twice.
        cell->next = nullptr;
        if (!cell->value) {
            delete cell;
        } else if (negated(cell) != c) {
            // Taken out: the cell names a term the result must not hold.
            if (!collected)
                collected = MakeTermCellList(grammarList);
            collected = RemoveTermCell(collected, cell);
            delete cell;
        } else {
            if (TermCell* last = LastTermCell(collected))
                last->next = cell;
            else
                collected = cell;
        }
        cell = next;
    }
    if (!collected)
        return nullptr;
    if (c)
        for (TermCell* cell = collected; cell; cell = cell->next)
            cell->flag = TermCellNegated;
    return SortTermList(collected, CompareTermCellsByNumber);
}

int TestTermAgainstLinkFilter(EL* term)
{
    // In mode 0 the first hit decides the answer; in the other modes the first miss does.
    const bool any = LinkFilterMode == 0;
    for (const TermCell* cell = LinkFilterList; cell; cell = cell->next) {
        if (negated(cell)) {
            if (any)
                return 1;
            continue;
        }
        // The link is looked for in the filter term's list, not in the tested term's. A cell
        // without a term counts as not linked, so it fails the test when all are required.
        bool linked = cell->value && term_links_to(cell->value, term);
        if (linked && any)
            return 1;
        if (!linked && !any)
            return 0;
    }
    // No cell decided. An empty filter list therefore passes nothing in mode 0 and everything in
    // the other modes.
    return any ? 0 : 1;
}

TermCell* LookUpFeatureCell(TermCell* list, std::uint32_t id, const FeatureSet* set)
{
    TermCell* found = nullptr;
    for (TermCell* cell = list; cell && !found; cell = cell->next)
        if (cell->value && cell->value->number + 1 == id)
            found = cell;
    // The bit is noted even when no cell has the id, and a missing set counts as a clear bit.
    LastFeatureBit = set && set->HasBit(id) ? 1 : 0;
    if (found) {
        // A cell is numbered on its first look-up only, so the order bytes record the sequence in
        // which cells were first found.
        if (found->order == TermOrderUnordered)
            found->order = static_cast<std::uint8_t>(NextOrderNumber++);
        // A failed look-up leaves the earlier cell here, so the return value is what tells whether
        // this one succeeded.
        LastFeatureCell = found;
        if (LastFeatureBit)
            found->flag &= static_cast<std::uint8_t>(~TermCellLookUpMark);
    }
    if (LastFeatureBit)
        AllFeaturesMissing = 0;
    return found;
}

void* TextCell::operator new(std::size_t size) noexcept { return PoolAlloc(size); }
void TextCell::operator delete(void* block) noexcept { FreeBlock(block); }

void TextCell::FreeRest()
{
    TextCell* cell = next;
    // The chain is cut before anything is freed, so this cell never points at a freed one. Its own
    // text is kept.
    next = nullptr;
    while (cell) {
        TextCell* after = cell->next;
        Delete(cell);
        cell = after;
    }
}

void TextCell::Delete(TextCell* cell)
{
    if (!cell)
        return;
    // An owned text must be a pool block, since it goes back to the pool here. The cell is not
    // unlinked, so the caller must have read its next pointer first, as FreeRest does.
    if (cell->flags & TextCellOwnsText)
        FreeBlock(cell->text);
    delete cell;
}
