// var_selections.cpp: the marks of a variable query on a copy of the
// variable tree: setting them (by hand or by a numeric range), carrying them
// between copies, cutting the tree down to them, and the set of units they
// cover.
//
// A mark (VarSelected) reads as nested exceptions: a marked node takes its
// units except those of the nodes below it marked the other way, which in
// turn take back those of nodes below them marked again, and so on.
#include "cmap/var.h"

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "platform/window.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

HWND VarSelectionListWindow = nullptr;
int VarSelectionRowHeight = 0;
int VarSelectionRowCounter = 0;
std::uint32_t VarSelectionState = 0;

namespace {

std::uint32_t bit_of(std::uint32_t state) { return state ? VarSelected : 0; }
std::uint32_t opposite(std::uint32_t state) { return state ? 0 : VarSelected; }

// Repaints the variable list's row at the counter and moves on a row.
void repaint_next_row()
{
    if (!VarSelectionListWindow)
        return;
    RECT client{};
    GetClientRect(VarSelectionListWindow, &client);
    const int top = VarSelectionRowHeight * VarSelectionRowCounter;
    RECT row{client.left - 1, top - 1, client.right + 1, top + VarSelectionRowHeight + 1};
    InvalidateRect(VarSelectionListWindow, &row, FALSE);
    ++VarSelectionRowCounter;
}

void set_bit(VAR* node, std::uint32_t state) { node->flags = (node->flags & ~VarSelected) | bit_of(state); }

// Marks the whole subtree without repainting (the copy's own marks).
void set_subtree(VAR* node, std::uint32_t state)
{
    for (VAR* n = node; n; n = NextWithin(n, node))
        set_bit(n, state);
}

VAR* copy_node(const VAR* node)
{
    VAR* copy = static_cast<VAR*>(const_cast<VAR*>(node)->Create());
    if (!copy)
        return nullptr;
    copy->CopyFrom(node);
    copy->parent = copy->firstChild = copy->nextSibling = nullptr;
    copy->childCount = 0;
    return copy;
}

VAR* copy_selected(const VAR* node, std::uint32_t state)
{
    const bool marked = (node->flags & VarSelected) == bit_of(state);
    // A marked node keeps its exceptions below it; an unmarked one only the
    // paths to marked nodes.
    const std::uint32_t wanted = marked ? opposite(state) : state;
    VAR* copy = marked ? copy_node(node) : nullptr;
    if (marked && !copy)
        return nullptr;
    for (const VAR* child = node->FirstChild(); child; child = child->Next()) {
        VAR* sub = copy_selected(child, wanted);
        if (!sub)
            continue;
        if (!copy && !(copy = copy_node(node))) {
            ABSTREE::DeleteTree(sub);
            return nullptr;
        }
        ABSTREE::AppendChild(copy, sub);
    }
    return copy;
}

// Reads each node's set once from the value-set file, opened at the first
// node that needs it and closed with the walk.
class SetSource {
public:
    explicit SetSource(int file_kind) : kind_(file_kind) {}
    ~SetSource()
    {
        if (file_)
            std::fclose(file_);
    }
    SetSource(const SetSource&) = delete;
    SetSource& operator=(const SetSource&) = delete;

    HitSetChunk* load(const VAR* node, std::uint32_t& count)
    {
        if (!node->valueSet && !file_ && !tried_ &&
            (kind_ == VarSetFileSsi ? node->sentenceSetOffset : node->textSetOffset) >= 0) {
            tried_ = true;
            file_ = OpenValueSetFile(kind_);
        }
        return node->LoadValueSetFrom(file_, count, kind_);
    }

private:
    int kind_;
    std::FILE* file_ = nullptr;
    bool tried_ = false;
};

// A set's entries as a plain sorted list, for merging.
struct Entry {
    SentencePosition position;
    std::uint32_t count;
};

std::vector<Entry> entries_of(const HitSetChunk* set)
{
    std::size_t n = 0;
    for (const HitSetChunk* c = set; c; c = c->next)
        n += c->used;
    std::vector<Entry> out;
    out.reserve(n);
    for (; set; set = set->next)
        for (std::uint32_t i = 0; i < set->used; ++i)
            out.push_back({set->positions[i], set->counts[i]});
    return out;
}

// Merges two sorted lists into `out`, which has room for both; a position
// in both gets the product of its counts. Answers the end of what was written.
Entry* merge_entries(const Entry* a, const Entry* a_end, const Entry* b, const Entry* b_end, Entry* out)
{
    while (a != a_end && b != b_end) {
        if (a->position < b->position) {
            *out++ = *a++;
        } else if (b->position < a->position) {
            *out++ = *b++;
        } else {
            *out++ = {a->position, CombineMultiply(a->count, b->count)};
            ++a;
            ++b;
        }
    }
    out = std::copy(a, a_end, out);
    return std::copy(b, b_end, out);
}

// The union of the children's sets (a position several hold gets the
// product of its counts, as the union's rule 3 gives it pair by pair),
// merged as plain lists and written into a new set in one pass. The sets
// are consumed.
HitSetChunk* union_all(std::vector<HitSetChunk*>& sets, std::uint32_t& count, std::uint32_t& total)
{
    std::vector<std::vector<Entry>> lists;
    std::size_t room = 0;
    for (HitSetChunk* set : sets) {
        lists.push_back(entries_of(set));
        room += lists.back().size();
        DeleteHitSet(set);
    }
    sets.clear();
    // Each list joins the union so far, the two buffers taking turns.
    std::vector<Entry> buffers[2] = {std::vector<Entry>(room), std::vector<Entry>(room)};
    std::size_t size = 0;
    int current = 0;
    for (const std::vector<Entry>& list : lists) {
        const Entry* from = buffers[current].data();
        Entry* end = merge_entries(from, from + size, list.data(), list.data() + list.size(),
                                   buffers[1 - current].data());
        current = 1 - current;
        size = static_cast<std::size_t>(end - buffers[current].data());
    }
    const Entry* merged = buffers[current].data();
    HitSetChunk* result = nullptr;
    HitSetChunk* last = nullptr;
    for (std::size_t i = 0; i < size;) {
        if (ReserveHitSetSlot(result, last) < 0) {
            DeleteHitSet(result); // the pool has told the user
            count = total = 0;
            return nullptr;
        }
        const std::size_t n = std::min<std::size_t>(last->capacity - last->used, size - i);
        for (std::size_t k = 0; k < n; ++k, ++i) {
            last->positions[last->used] = merged[i].position;
            last->counts[last->used] = merged[i].count;
            last->total += merged[i].count;
            total += merged[i].count;
            ++last->used;
        }
    }
    count = static_cast<std::uint32_t>(size);
    return result;
}

HitSetChunk* build_set(VAR* node, std::uint32_t state, std::uint32_t& count, std::uint32_t& total,
                       SetSource& source)
{
    count = total = 0;
    if ((node->flags & VarSelected) != bit_of(state)) {
        if (!node->FindStateBelow(state))
            return nullptr;
        std::vector<HitSetChunk*> sets;
        for (VAR* child = node->FirstChild(); child; child = child->Next()) {
            std::uint32_t n = 0, t = 0;
            if (HitSetChunk* set = build_set(child, state, n, t, source))
                sets.push_back(set);
        }
        if (sets.size() == 1) {
            HitSetChunk* only = sets.front();
            count = CountHitSet(only, total);
            return only;
        }
        return union_all(sets, count, total);
    }
    HitSetChunk* result = source.load(node, count);
    total = count;
    if (!result || count == 0 || !node->FindStateBelow(opposite(state)))
        return result;
    for (VAR* child = node->FirstChild(); child && result && count > 0; child = child->Next()) {
        std::uint32_t n = 0, t = 0;
        HitSetChunk* set = build_set(child, opposite(state), n, t, source);
        if (set)
            result = SubtractHitSets(result, set, count, total, n, 0);
    }
    if (count == 0) {
        DeleteHitSet(result);
        result = nullptr;
    }
    return result;
}

} // namespace

int SetSelectionVisitor(ABSTREE* node)
{
    set_bit(static_cast<VAR*>(node), VarSelectionState);
    repaint_next_row();
    return 0;
}

void VAR::SetSelectionRecursive(std::uint32_t state)
{
    for (VAR* n = this; n; n = NextWithin(n, this)) {
        set_bit(n, state);
        repaint_next_row();
    }
}

void VAR::SelectValuesInRange(float low, float high)
{
    if (low == FLT_MAX && high == FLT_MAX)
        high = -FLT_MAX;
    for (VAR* n = this; n; n = NextWithin(n, this)) {
        const bool value = n->parent && n->parent->parent;
        const bool numeric = (n->NameClass() & 2) != 0;
        const bool in_range = (low == FLT_MAX || n->lowBound >= low) && high >= n->highBound;
        set_bit(n, value && numeric && in_range ? VarSelected : 0);
        repaint_next_row();
    }
}

int VAR::CopySelectionFrom(const VAR* source)
{
    if (!source || !label || !source->label || std::strcmp(label, source->label) != 0 ||
        namesake != source->namesake)
        return 0;
    const bool selected = source->IsSelected();
    if (selected)
        flags |= VarSelected;
    const VAR* current = source->FirstChild();
    for (VAR* child = FirstChild(); child; child = child->Next()) {
        if (current && child->CopySelectionFrom(current)) {
            current = current->Next();
            continue;
        }
        if (selected)
            set_subtree(child, VarSelected);
    }
    return 1;
}

VAR* VAR::FindNodeWithState(std::uint32_t state)
{
    for (VAR* n = this; n; n = NextWithin(n, this))
        if ((n->flags & VarSelected) == bit_of(state))
            return n;
    return nullptr;
}

VAR* VAR::FindStateBelow(std::uint32_t state)
{
    for (VAR* child = FirstChild(); child; child = child->Next())
        if (VAR* found = child->FindNodeWithState(state))
            return found;
    return nullptr;
}

float VAR::GetNumericRange(float& high)
{
    float low = lowBound;
    high = highBound;
    for (VAR* n = this; n; n = NextWithin(n, this)) {
        if (!(n->NameClass() & 2))
            continue;
        if (n->lowBound < low)
            low = n->lowBound;
        // A closed bound replaces the value so far; an open one only a closed one.
        if (n->highBound != FLT_MAX || high != FLT_MAX)
            high = n->highBound;
    }
    return low;
}

VAR* VAR::CopySelectedSubtree(std::uint32_t state) { return copy_selected(this, state); }

HitSetChunk* VAR::BuildSelectionSet(std::uint32_t state, std::uint32_t& count, int fileKind)
{
    SetSource source(fileKind);
    std::uint32_t total = 0;
    return build_set(this, state, count, total, source);
}
