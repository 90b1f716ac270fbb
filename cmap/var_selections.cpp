// var_selections.cpp: the marks of a variable query on a copy of the
// variable tree: setting them (by hand or by a numeric range), carrying them
// between copies, cutting the tree down to them, and the set of units they
// cover.
//
// A mark (VarSelected) reads as nested exceptions: a marked node takes its
// units except those of the nodes below it marked the other way, which in
// turn take back those of nodes below them marked again, and so on.
#include "cmap/var.h"

#include "cmap/set_file_window.h"

#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "platform/window.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <type_traits>
#include <utility>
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

// Reads each node's set from the value-set file, opened at the first node
// that needs it and closed with the walk; the sentence sets through a
// window of the file (the per-text sets repeat texts and are read as such).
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

    HitSetChunk* load(const VAR* node, std::uint32_t& count, std::uint32_t& total)
    {
        const std::int32_t offset = kind_ == VarSetFileSsi ? node->sentenceSetOffset : node->textSetOffset;
        if (!node->valueSet && !file_ && !tried_ && offset >= 0) {
            tried_ = true;
            file_ = OpenValueSetFile(kind_);
            window_.reset(file_);
        }
        if (node->valueSet || kind_ != VarSetFileSsi || offset < 0) {
            HitSetChunk* set = node->LoadValueSetFrom(file_, count, kind_);
            total = 0;
            CountHitSet(set, total);
            return set;
        }
        return window_.read(offset, count, total);
    }

private:
    int kind_;
    std::FILE* file_ = nullptr;
    bool tried_ = false;
    SetFileWindow window_;
};

// A child's set with its entry count and total.
struct Piece {
    HitSetChunk* set;
    std::uint32_t count, total;
};

// An entry of a set as a plain list holds it, for merging.
struct Entry {
    SentencePosition position;
    std::uint32_t count;
};

// Merges the sorted list [a, a_end) with a set's chain into `out`, which has
// room for both; a position in both gets the product of its counts. Answers
// the end of what was written.
Entry* merge_into(const Entry* a, const Entry* a_end, const HitSetChunk* b, Entry* out)
{
    for (; b; b = b->next)
        for (std::uint32_t i = 0; i < b->used;) {
            const SentencePosition p = b->positions[i];
            if (a == a_end || p < a->position) {
                *out++ = {p, b->counts[i++]};
            } else if (a->position < p) {
                *out++ = *a++;
            } else {
                *out++ = {p, CombineMultiply(a->count, b->counts[i++])};
                ++a;
            }
        }
    return std::copy(a, a_end, out);
}

// The union of the children's sets (a position several hold gets the
// product of its counts, as the union's rule 3 gives it pair by pair),
// merged set by set into a plain list and written into a new set in one
// pass; sets whose counts are all 1 (as sentence sets are) merge as bare
// positions. The sets are consumed.
template <class E>
HitSetChunk* union_all(std::vector<Piece>& pieces, std::uint32_t& count, std::uint32_t& total)
{
    std::size_t room = 0;
    for (const Piece& piece : pieces)
        room += piece.count;
    std::vector<E> buffers[2];
    std::size_t size = 0;
    int current = 0;
    if constexpr (std::is_same_v<E, Entry>) {
        // Each set joins the union so far, the two buffers taking turns.
        buffers[0].resize(room);
        buffers[1].resize(room);
        for (const Piece& piece : pieces) {
            const E* from = buffers[current].data();
            E* end = merge_into(from, from + size, piece.set, buffers[1 - current].data());
            current = 1 - current;
            size = static_cast<std::size_t>(end - buffers[current].data());
        }
    } else {
        // Bare positions: each set's positions in one list, then merged
        // into the union so far.
        buffers[0].resize(room);
        buffers[1].resize(room);
        std::vector<SentencePosition> one;
        for (const Piece& piece : pieces) {
            one.clear();
            for (const HitSetChunk* c = piece.set; c; c = c->next)
                one.insert(one.end(), c->positions, c->positions + c->used);
            const E* from = buffers[current].data();
            E* end = std::set_union(from, from + size, one.begin(), one.end(), buffers[1 - current].data());
            current = 1 - current;
            size = static_cast<std::size_t>(end - buffers[current].data());
        }
    }
    for (const Piece& piece : pieces)
        DeleteHitSet(piece.set);
    pieces.clear();
    const E* merged = buffers[current].data();
    HitSetChunk* result = nullptr;
    HitSetChunk* last = nullptr;
    for (std::size_t i = 0; i < size;) {
        if (ReserveHitSetSlot(result, last) < 0) {
            DeleteHitSet(result); // the pool has told the user
            count = total = 0;
            return nullptr;
        }
        const auto n =
            static_cast<std::uint32_t>(std::min<std::size_t>(last->capacity - last->used, size - i));
        SentencePosition* positions = last->positions + last->used;
        std::uint32_t* counts = last->counts + last->used;
        std::uint32_t sum = 0;
        if constexpr (std::is_same_v<E, Entry>) {
            for (std::uint32_t k = 0; k < n; ++k) {
                positions[k] = merged[i + k].position;
                counts[k] = merged[i + k].count;
                sum += merged[i + k].count;
            }
        } else {
            std::copy(merged + i, merged + i + n, positions);
            std::fill(counts, counts + n, 1u);
            sum = n;
        }
        i += n;
        last->used += n;
        last->total += sum;
        total += sum;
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
        std::vector<Piece> pieces;
        bool ones = true;
        for (VAR* child = node->FirstChild(); child; child = child->Next()) {
            std::uint32_t n = 0, t = 0;
            if (HitSetChunk* set = build_set(child, state, n, t, source)) {
                pieces.push_back({set, n, t});
                ones = ones && t == n;
            }
        }
        if (pieces.size() == 1) {
            count = pieces.front().count;
            total = pieces.front().total;
            return pieces.front().set;
        }
        return ones ? union_all<SentencePosition>(pieces, count, total)
                    : union_all<Entry>(pieces, count, total);
    }
    HitSetChunk* result = source.load(node, count, total);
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
