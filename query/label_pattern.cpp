// label_pattern.cpp: label patterns position by position: layout, reading and
// setting positions, and the set algebra between two patterns.
#include "query/label_pattern.h"

#include "core/feature_set.h"
#include "core/pool.h"
#include "core/pseudo_features.h"
#include "corpus/feature_set_terms.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "corpus/term_lists.h"
#include "query/code_set.h"
#include "query/pattern_queries.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <cstring>

namespace {

// One label position of a chain: a wildcard position of a segment, or one
// code of its literal. A star is one position and ends the walk.
struct Position {
    PatternSegment* segment;
    int literalIndex; // -1 for the wildcard part
};

// Positions of one pattern; labels have at most three fields and 127 slots.
struct Positions {
    // Three fields and 127 slots make 130 positions, so 160 leaves room; the loops below stop at
    // this bound, and a longer chain is cut there without notice.
    static constexpr int kMost = 160;
    Position at[kMost];
    int count = 0;

    // Flattens the chain in label order: for each segment first its wildcard positions, then its
    // literal codes. A standard pattern with two slots gives head 0, category code 1, combinations
    // 2 and slots 3 and 4, so count is 5. A null head gives count 0.
    explicit Positions(const PatternSegment* head)
    {
        // The const is cast away so that one walk serves both readers and the functions that
        // replace a segment's set through at[i].segment.
        for (auto* s = const_cast<PatternSegment*>(head); s && count < kMost; s = s->next) {
            if (s->count < 0) {
                at[count++] = {s, -1};
                return;
            }
            for (int i = 0; i < s->count && count < kMost; ++i)
                at[count++] = {s, -1};
            for (int i = 0; i < s->literalLength && count < kMost; ++i)
                at[count++] = {s, i};
        }
    }
    // Null means either an open wildcard position or a literal code; callers that must tell the
    // two apart ask wildcard(i) as well. The index is not checked, so it must be below count.
    FeatureSet* set(int i) const { return at[i].literalIndex < 0 ? at[i].segment->set : nullptr; }
    bool wildcard(int i) const { return at[i].literalIndex < 0; }
};

PatternSegment* new_segment(int count)
{
    PatternSegment* segment = NewPatternHead();
    if (segment)
        segment->count = count;
    return segment;
}

// The follower's own links are overwritten, so it must not be part of a chain yet. Its links are
// set before segment->next changes, because the old successor is read from there.
void link_after(PatternSegment* segment, PatternSegment* follower)
{
    follower->prev = segment;
    follower->next = segment->next;
    if (segment->next)
        segment->next->prev = follower;
    segment->next = follower;
}

// Joins the neighbours before the segment is freed. Removing a first segment would leave the
// caller with a dead head pointer; the one use here removes head->next.
void remove_segment(PatternSegment* segment)
{
    if (segment->prev)
        segment->prev->next = segment->next;
    if (segment->next)
        segment->next->prev = segment->prev;
    DeletePatternSegment(segment);
}

// The block has room for the code and a closing 0, while literalLength counts just the code.
// Callers set the length to 0 when the allocation gave null.
CharCode* one_code(std::uint32_t code)
{
    auto* codes = static_cast<CharCode*>(PoolAlloc(2 * sizeof(CharCode)));
    if (codes) {
        codes[0] = code;
        codes[1] = 0;
    }
    return codes;
}

// The members of a set as bytes: the bytes, inverted for a complemented set.
std::uint8_t member_byte(const FeatureSet* set, std::uint32_t i)
{
    // A byte past the end reads as 0, which the complement turns into 0xFF: ids beyond a
    // complemented set's storage count as members. This lets combine_sets take sets of different
    // sizes.
    std::uint8_t byte = i < set->byteCount ? set->bytes[i] : 0;
    return (set->flags & FeatureSetComplemented) ? static_cast<std::uint8_t>(~byte) : byte;
}

// Makes the set plain over the grammar-sized id space, keeping its members.
void make_plain(FeatureSet* set)
{
    if (!(set->flags & FeatureSetComplemented))
        return;
    for (std::uint32_t i = 0; i < set->byteCount; ++i)
        set->bytes[i] = static_cast<std::uint8_t>(~set->bytes[i]);
    set->flags &= ~FeatureSetComplemented;
    const std::uint32_t bits = GrammarSetBits();
    // Inverting also turns on the spare bits behind the last id. With 10 ids in a capacity of 16,
    // bits 10 to 15 must be cleared again, or they would look like members.
    for (std::uint32_t b = bits; b < set->BitCapacity(); ++b)
        set->ClearBit(b);
}

template <typename Op>
void combine_sets(FeatureSet* a, const FeatureSet* b, Op op)
{
    const bool complemented = (a->flags & FeatureSetComplemented) != 0;
    for (std::uint32_t i = 0; i < a->byteCount; ++i) {
        std::uint8_t m = op(member_byte(a, i), member_byte(b, i));
        // The result goes back in a's own polarity because make_plain inverts it once more.
        // Intersecting a complemented 0x0F (members 0xF0) with a plain 0x30 gives m = 0x30, stored
        // as 0xCF, and make_plain turns that into 0x30.
        a->bytes[i] = complemented ? static_cast<std::uint8_t>(~m) : m;
    }
    make_plain(a);
}

// The values a category allows at a position, as CreateFromNodeFeatures makes them.
FeatureSet* allowed_at(const CAT* category, int position)
{
    auto* set = new FeatureSet;
    if (!set)
        return nullptr;
    CreateFromNodeFeatures(set, category, position);
    // Clearing the flags makes the bits read as plain members in the set operations that follow.
    set->flags = 0;
    return set;
}

} // namespace

// ---- grammar-sized sets ----

FeatureSet* NewLabelSet(bool all) { return FeatureSet::New(all, GrammarSetBits()); }

// A missing set answers false here, although a position without a set admits anything. Callers
// therefore look at the set pointer first.
bool LabelSetHas(const FeatureSet* set, std::uint32_t id) { return set && CodeSetHas(set, id); }

void LabelSetUnion(FeatureSet* a, const FeatureSet* b)
{
    combine_sets(a, b, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x | y); });
}

void LabelSetIntersect(FeatureSet* a, const FeatureSet* b)
{
    combine_sets(a, b, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x & y); });
}

void LabelSetSubtract(FeatureSet* a, const FeatureSet* b)
{
    // The operands are widened to int, so ~y has high bits set; the cast cuts the result back to a
    // byte. For x = 0x06 and y = 0x02 the result is 0x04.
    combine_sets(a, b, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x & ~y); });
}

bool LabelSetEmpty(const FeatureSet* set)
{
    // No set means an open position, which admits anything and so is not empty.
    if (!set)
        return false;
    const std::uint32_t bits = GrammarSetBits();
    for (std::uint32_t i = 0; i < set->byteCount; ++i) {
        std::uint8_t m = member_byte(set, i);
        for (int b = 0; b < 8 && m; ++b)
            if ((m >> b) & 1u && i * 8 + static_cast<std::uint32_t>(b) < bits)
                return false;
    }
    return true;
}

// ---- reading ----

std::uint32_t LabelPatternCategoryCode(const PatternSegment* head)
{
    if (!head || !head->literal || head->literalLength < 1)
        return NoValueId;
    // With a wildcard part of one position the function is that wildcard and the literal starts
    // with the category. With count 0 the function is itself the first code, so the category is
    // the second.
    if (head->count == 1)
        return head->literal[0];
    return head->literalLength >= 2 ? head->literal[1] : NoValueId;
}

CAT* CategoryOfCode(std::uint32_t code)
{
    if (code < 1 || code > static_cast<std::uint32_t>(CategoryCount) || !CategoryArray)
        return nullptr;
    // Category codes start at 1: code 5 is entry 4, matching the number + 1 that
    // SetElementCategory writes. Code 0, left by opening a literal position, is refused above.
    return CategoryArray[code - 1];
}

CAT* LabelCategoryEntry(const PatternSegment* head) { return CategoryOfCode(LabelPatternCategoryCode(head)); }

FeatureSet* PatternSetAt(const PatternSegment* head, int position, bool* found)
{
    Positions p(head);
    bool wildcard = position >= 0 && position < p.count && p.wildcard(position);
    // A star stands for every position from its own onward. If it is position 3 and position 7 is
    // asked for, the star's set at 3 answers.
    if (!wildcard && position >= p.count && p.count > 0 && p.at[p.count - 1].segment->count < 0)
        position = p.count - 1, wildcard = true; // inside the final star
    // The returned null is ambiguous, since an open wildcard and a literal code both give it; only
    // this flag separates them.
    if (found)
        *found = wildcard;
    return wildcard ? p.set(position) : nullptr;
}

int LabelPatternLength(const PatternSegment* head) { return Positions(head).count; }

FeatureSet** PatternSetSlotAt(PatternSegment* head, int position)
{
    Positions p(head);
    // Unlike PatternSetAt, a position behind the final star is not mapped to the star, so a caller
    // cannot replace the star's set by way of a later position.
    if (position < 0 || position >= p.count || !p.wildcard(position))
        return nullptr;
    return &p.at[position].segment->set;
}

PatternSegment* CombinationSegment(PatternSegment* head)
{
    if (!head)
        return nullptr;
    PatternSegment* second = head->next;
    // Without a literal the head covers position 0 alone and the next segment is the open category
    // position, so the combinations are one segment further on.
    if (second && !head->literal)
        second = second->next;
    return second;
}

// ---- building ----

void InitCategoryElement(PatternSegment* segment)
{
    segment->count = 1;
    segment->set = nullptr;
    segment->literal = one_code(NoValueId);
    segment->literalLength = segment->literal ? 1 : 0;
    segment->next = nullptr;
    segment->prev = nullptr;
}

void InitElementBitSet(PatternSegment* segment, std::uint32_t code)
{
    FreeCodeSet(segment->set);
    segment->set = NewLabelSet(false);
    if (segment->set)
        segment->set->SetBit(code);
}

void SetElementCategory(PatternSegment* head, const CAT* category)
{
    if (!head)
        return;
    const std::uint32_t id = category ? category->number + 1 : NoValueId;
    if (head->literal && head->literalLength >= 1)
        head->literal[0] = id;
    else
        SetSegmentLiteral(head, one_code(id));
    AppendFeatureElement(head, category);
}

void AppendFeatureElement(PatternSegment* head, const CAT* category)
{
    if (!head)
        return;
    if (!head->next) {
        PatternSegment* second = new_segment(1);
        if (!second)
            return;
        link_after(head, second);
    }
    // Slots are built only where nothing follows the second segment; slot segments already there
    // keep their sets.
    if (category && !head->next->next)
        BuildSlotSegments(head->next, category);
}

void BuildSlotSegments(PatternSegment* segment, const CAT* category)
{
    // The old tail goes first, with any sets it carried. Without a category the segment is then
    // the last of the chain.
    FreePatternTail(segment);
    if (!category)
        return;
    PatternSegment* last = segment;
    for (int i = 0; i < category->SlotCount(); ++i) {
        PatternSegment* slot = new_segment(1);
        if (!slot)
            return;
        // Each slot is linked as soon as it is made, so a failed allocation leaves a shorter but
        // well-formed chain.
        link_after(last, slot);
        last = slot;
    }
}

namespace {

// Steps 1 and 2 of setting or opening a position; false when nothing is to be set.
bool prepare_position(PatternSegment* head, int position)
{
    // Position 0 is the head's wildcard in both layouts, so the open category form can stay as it
    // is for that position.
    if (!head->literal && position != 0) {
        // An open category position (made for the index) goes back to the standard head.
        head->literal = one_code(NoValueId);
        head->literalLength = head->literal ? 1 : 0;
        head->count = 1;
        // The restored literal now holds position 1. Keeping the open category segment as well
        // would move each later position up by one.
        if (head->next)
            remove_segment(head->next);
    }
    if (position >= 3) {
        int maximum = 0;
        // Head and second segment cover positions 0 to 2, so a length below 4 means there is no
        // slot position yet. The slots come from the category; without a category, slots or second
        // segment the caller has nothing to set.
        if (PatternLengthRange(head, &maximum) < 4) {
            const CAT* category = LabelCategoryEntry(head);
            if (!category || category->SlotCount() == 0 || !head->next)
                return false;
            BuildSlotSegments(head->next, category);
        }
    }
    return true;
}

} // namespace

void SetPatternCodeAt(PatternSegment* head, int position, std::uint32_t id)
{
    if (!head || position < 0 || !prepare_position(head, position))
        return;
    // The positions are taken after prepare_position, which may free and link segments; a list
    // taken earlier could hold pointers to freed ones.
    Positions p(head);
    if (position >= p.count)
        return;
    const Position& at = p.at[position];
    if (at.literalIndex >= 0)
        at.segment->literal[at.literalIndex] = id;
    else
        InitElementBitSet(at.segment, id);
}

FeatureSet* AddPatternFeatureAt(PatternSegment* head, int position, std::uint32_t id)
{
    if (!head || position < 0 || !prepare_position(head, position))
        return nullptr;
    Positions p(head);
    if (position >= p.count)
        return nullptr;
    const Position& at = p.at[position];
    if (at.literalIndex >= 0)
        return nullptr;
    FeatureSet*& set = at.segment->set;
    // An open position admitted everything, so it starts from a full set. Starting from an empty
    // one would narrow the position to the added id.
    if (!set)
        set = NewLabelSet(true);
    if (!set)
        return nullptr;
    if (set->flags & FeatureSetComplemented)
        set->ClearBit(id);
    else
        set->SetBit(id);
    return set;
}

FeatureSet* OpenPatternPosition(PatternSegment* head, int position)
{
    if (!head || position < 0 || !prepare_position(head, position))
        return nullptr;
    Positions p(head);
    if (position >= p.count)
        return nullptr;
    const Position& at = p.at[position];
    if (at.literalIndex >= 0) {
        at.segment->literal[at.literalIndex] = 0;
        return nullptr;
    }
    if (!at.segment->set)
        at.segment->set = NewLabelSet(true);
    else
        for (std::uint32_t i = 0; i < at.segment->set->byteCount; ++i)
            at.segment->set->bytes[i] = 0xFF;
    return at.segment->set;
}

TermCell* FunctionCellOfPattern(const PatternSegment* head)
{
    if (!head)
        return nullptr;
    // With no wildcard part the function is a fixed code, and the list has at most one cell.
    if (head->count == 0) {
        if (!head->literal || head->literalLength < 1)
            return nullptr;
        EL* function = GetFunctionById(head->literal[0]);
        return function ? NewTermCell(function) : nullptr;
    }
    if (!head->set)
        return nullptr;
    TermCell* list = nullptr;
    TermCell** tail = &list;
    for (int id = 1; id <= FunctionCount; ++id) {
        // The complement is applied here, so the cells name the functions admitted, in rising id
        // order. FeatureCellsOfPattern instead lists the stored bits and marks them negated.
        if (!LabelSetHas(head->set, static_cast<std::uint32_t>(id)))
            continue;
        if (TermCell* cell = NewTermCell(GetFunctionById(static_cast<std::uint32_t>(id)))) {
            *tail = cell;
            tail = &cell->next;
        }
    }
    return list;
}

TermCell* FeatureCellsOfPattern(const PatternSegment* slots, const CAT* category)
{
    if (!category)
        return nullptr;
    TermCell* list = nullptr;
    TermCell** tail = &list;
    // tail is captured by reference, so each call appends behind the cell before it and the list
    // keeps slot order. A cell that cannot be allocated is left out.
    auto add = [&tail](EL* term, std::uint8_t flags) {
        if (TermCell* cell = NewTermCell(term)) {
            cell->flag = flags;
            *tail = cell;
            tail = &cell->next;
        }
    };
    const TermCell* slotClass = category->slots().head;
    // Segments and slot classes advance in step, so the caller must pass the first slot segment,
    // not the head. When the classes run out, features are still listed but class cells are not.
    for (const PatternSegment* s = slots; s; s = s->next, slotClass = slotClass ? slotClass->next : nullptr) {
        const FeatureSet* set = s->set;
        if (!set)
            continue;
        const bool complemented = (set->flags & FeatureSetComplemented) != 0;
        const std::uint8_t negated = complemented ? TermCellNegated : 0;
        // The listed ids: the bits themselves (a complemented set lists what it excludes).
        for (int id = 1; id <= FeatureCount; ++id)
            if (set->HasBit(static_cast<std::uint32_t>(id)))
                add(GetTermById(static_cast<std::uint32_t>(id), TermKindFeature), negated);
        if (set->HasBit(NoValueId) && slotClass && slotClass->value)
            add(slotClass->value, static_cast<std::uint8_t>(negated | TermCellClass));
    }
    return list;
}

// ---- algebra ----

bool FunctionsExcludeCategory(const PatternSegment* head, const CAT* category)
{
    if (!head || head->count == 0 || !head->set || !category)
        return false;
    FeatureSet* linked = allowed_at(category, 0);
    if (!linked)
        return false;
    FeatureSet* admitted = NewLabelSet(false);
    bool excludes = false;
    if (admitted) {
        // The union with an empty set makes a plain working copy, so the pattern's own function
        // set stays untouched by the intersection.
        LabelSetUnion(admitted, head->set);
        LabelSetIntersect(admitted, linked);
        excludes = LabelSetEmpty(admitted);
        FeatureSet::Delete(admitted);
    }
    FeatureSet::Delete(linked);
    return excludes;
}

bool LabelCategoriesConflict(const PatternSegment* a, const PatternSegment* b)
{
    const CAT* ca = LabelCategoryEntry(a);
    const CAT* cb = LabelCategoryEntry(b);
    // Covers the same category on both sides and also two patterns that name none.
    if (ca == cb)
        return false;
    if (ca && cb)
        return true;
    // Exactly one side names a category here, so the other side's functions decide whether it
    // could still have that category.
    return ca ? FunctionsExcludeCategory(b, ca) : FunctionsExcludeCategory(a, cb);
}

bool LabelPatternImplies(const PatternSegment* a, const PatternSegment* b)
{
    const CAT* cb = LabelCategoryEntry(b);
    if (cb && cb != LabelCategoryEntry(a))
        return false;
    Positions pa(a), pb(b);
    for (int i = 0; i < pa.count && i < pb.count; ++i) {
        const FeatureSet* sb = pb.set(i);
        if (!sb)
            continue;
        const FeatureSet* sa = pa.set(i);
        // Where B has a set, A needs one inside it: {3} against {3, 5} passes, {3, 5} against {3}
        // fails. An open position in A admits more than any restricting set and fails too.
        if (!sa || !sa->IsSubsetOf(sb))
            return false;
    }
    return true;
}

bool LabelPatternsExclude(const PatternSegment* a, const PatternSegment* b)
{
    if (LabelCategoriesConflict(a, b))
        return true;
    Positions pa(a), pb(b);
    for (int i = 0; i < pa.count && i < pb.count; ++i) {
        const FeatureSet* sa = pa.set(i);
        const FeatureSet* sb = pb.set(i);
        // One position with disjoint sets is enough, since a label needs every position to fit.
        // Open positions and literal codes decide nothing here.
        if (sa && sb && !sa->Intersects(sb))
            return true;
    }
    return false;
}

bool MergeLabelPatternSets(PatternSegment* a, PatternSegment* b, int mode, const CAT* category)
{
    Positions pa(a), pb(b);
    PatternSegment* lastA = nullptr; // a segment spans several positions at most once
    for (int i = 0; i < pa.count && i < pb.count; ++i) {
        // Literal codes are left alone, and a segment is merged at its first position only: one of
        // count 3 starting at position 3 is treated once, not again at 4 and 5.
        if (!pa.wildcard(i) || !pb.wildcard(i) || pa.at[i].segment == lastA)
            continue;
        lastA = pa.at[i].segment;
        FeatureSet*& sa = pa.at[i].segment->set;
        FeatureSet*& sb = pb.at[i].segment->set;
        if (mode == 0) {
            if (sa && sb) {
                LabelSetUnion(sa, sb);
                // Once the union holds everything the category allows at this position, the set
                // restricts nothing and the position becomes open.
                if (CoversNodeFeatures(sa, category, i)) {
                    FreeCodeSet(sa);
                    sa = nullptr;
                }
            } else if (sa) {
                FreeCodeSet(sa);
                sa = nullptr;
            }
            continue;
        }
        if (!sb)
            continue;
        if (!sa) {
            if (mode == 1) {
                sa = sb;
                // The set now belongs to A. Clearing B's field keeps two patterns from freeing the
                // same set, and leaves B open at this position.
                sb = nullptr;
            } else {
                sa = CopyCodeSet(sb);
            }
            continue;
        }
        LabelSetIntersect(sa, sb);
        if (LabelSetEmpty(sa))
            return false;
    }
    return true;
}

bool RestrictFunctionsByCategory(PatternSegment* head, const CAT* category)
{
    if (!head || head->count == 0 || !head->set)
        return false;
    if (FeatureSet* linked = allowed_at(category, 0)) {
        LabelSetIntersect(head->set, linked);
        FeatureSet::Delete(linked);
    }
    // True says that there was a function set to restrict; it does not say whether any function is
    // left in it.
    return true;
}

bool CombineLabelPatterns(PatternSegment* a, PatternSegment* b, bool andFlag, FeatureSet** out)
{
    if (out)
        *out = nullptr;
    // For an or, a B that implies A adds nothing, because A already admits all of its labels.
    if (LabelCategoriesConflict(a, b) || LabelPatternImplies(b, a))
        return false;
    CAT* ca = LabelCategoryEntry(a);
    CAT* cb = LabelCategoryEntry(b);
    if (ca != cb) {
        if (!andFlag)
            return false;
        if (!ca) {
            // The category comes first because it builds A's slots where they are missing. The
            // merge stops at the shorter pattern, so B's slot sets would otherwise find no
            // position to go to.
            SetElementCategory(a, cb);
            RestrictFunctionsByCategory(a, cb);
            ca = cb;
        } else {
            return MergeLabelPatternSets(a, b, 1, ca);
        }
    }
    // A position-wise union of unrelated patterns admits too much: {1}{2} with {3}{4} becomes
    // {1,3}{2,4}, which also admits 1 with 4. When A implies B, the union reaches no further than
    // B.
    if (!andFlag && !LabelPatternImplies(a, b))
        return false;
    return MergeLabelPatternSets(a, b, andFlag ? 1 : 0, ca);
}

int SubtractLabelPatternAt(PatternSegment* a, const PatternSegment* b, FeatureSet** out, int index)
{
    if (out)
        *out = nullptr;
    const CAT* category = LabelCategoryEntry(a);
    if (!category)
        return 0;
    Positions pa(a), pb(b);
    int counted = 0;
    bool treated = false;
    for (int i = 0; i < pb.count; ++i) {
        const FeatureSet* sb = pb.set(i);
        if (!sb)
            continue;
        // Counts B's sets, not positions, and does so before any skip. With sets at positions 0, 2
        // and 3, index 1 means position 2.
        const int n = counted++;
        if (index >= 0 && n != index)
            continue;
        if (i >= pa.count || !pa.wildcard(i))
            continue;
        FeatureSet*& sa = pa.at[i].segment->set;
        if (!sa)
            sa = allowed_at(category, i);
        if (!sa)
            continue;
        LabelSetSubtract(sa, sb);
        treated = true;
        // One empty position means that no label fits A any more, so the remaining positions are
        // not subtracted.
        if (LabelSetEmpty(sa))
            return 2;
        if (index >= 0)
            return 1;
    }
    return treated ? 1 : 0;
}

bool GeneraliseLabelPattern(PatternSegment* a, const PatternSegment* b, std::uint32_t classMask)
{
    if (LabelCategoriesConflict(a, b) || LabelCategoryEntry(a) != LabelCategoryEntry(b))
        return false;
    Positions pa(a), pb(b);
    // Slots come before position 2, and at most one is changed per call: the first that B
    // restricts and A leaves open.
    for (int i = 3; i < pa.count && i < pb.count; ++i) {
        if (pb.set(i) && pa.wildcard(i) && !pa.set(i)) {
            InitElementBitSet(pa.at[i].segment, NoValueId);
            return true;
        }
    }
    const FeatureSet* b2 = pb.count > 2 ? pb.set(2) : nullptr;
    if (!b2 || pa.count <= 2 || !pa.wildcard(2))
        return false;
    FeatureSet*& a2 = pa.at[2].segment->set;
    if (!a2) {
        // The full set admits what the open position did and gives FixClassesFrom bits to work on.
        a2 = NewLabelSet(true);
        if (!a2)
            return false;
        a2->flags |= FeatureSetCombinations;
    }
    return a2->FixClassesFrom(b2, classMask) != 0;
}

PatternSegment* IntersectLabelPatterns(const PatternSegment* a, const PatternSegment* b)
{
    if (LabelPatternsExclude(a, b))
        return nullptr;
    PatternSegment* copy = DuplicatePattern(a);
    // Mode 2 only reads B's sets, which is what makes the const_cast acceptable; mode 1 would take
    // them from B. The result is not looked at because disjoint sets at a position were turned
    // away above.
    if (copy)
        MergeLabelPatternSets(copy, const_cast<PatternSegment*>(b), 2, LabelCategoryEntry(copy));
    return copy;
}

bool PatternAdmitsNoValue(const PatternSegment* head)
{
    Positions p(head);
    for (int i = 0; i < p.count; ++i) {
        if (!p.wildcard(i)) {
            const Position& at = p.at[i];
            // A standard head without a category holds NoValueId as its literal, so such a pattern
            // answers true whatever its sets are.
            if (at.segment->literal[at.literalIndex] == NoValueId)
                return true;
        } else if (i != 1 && p.set(i) && LabelSetHas(p.set(i), NoValueId)) {
            return true;
        }
    }
    return false;
}

// ---- tidying ----

void PruneFullSets(PatternSegment* head)
{
    const CAT* category = LabelCategoryEntry(head);
    if (!category)
        return;
    // A category with a single linked function keeps its function set, even though that set covers
    // everything allowed.
    if (head->count > 0 && head->set && category->links.count > 1 &&
        CoversNodeFeatures(head->set, category, 0)) {
        FreeCodeSet(head->set);
        head->set = nullptr;
    }
    Positions p(head);
    for (int i = 3; i < p.count; ++i) {
        FeatureSet*& set = p.at[i].segment->set;
        if (p.wildcard(i) && set && !(set->flags & FeatureSetComplemented) &&
            CoversNodeFeatures(set, category, i)) {
            FreeCodeSet(set);
            // set refers to the segment's own field; clearing it opens the position and keeps the
            // freed set from being used again.
            set = nullptr;
        }
    }
}

void ComplementLargeSets(PatternSegment* head)
{
    const CAT* category = LabelCategoryEntry(head);
    Positions p(head);
    for (int i = 0; i < p.count; ++i) {
        if (i == 2 || !p.wildcard(i))
            continue;
        FeatureSet*& set = p.at[i].segment->set;
        // The category is needed to know a slot's values, but not for positions 0 and 1. Sets
        // already complemented are skipped, as their bits count what is excluded.
        if (!set || (set->flags & FeatureSetComplemented) || (i >= 3 && !category))
            continue;
        const int members = set->CountBits();
        const int allowed = CAT::CountFieldValues(category, i);
        // With 10 values allowed, 6 members (12 > 10) are replaced by the 4 others, while 5
        // members (10 against 10) stay as they are.
        if (members <= 1 || 2 * members <= allowed)
            continue;
        FeatureSet* rest = allowed_at(category, i);
        if (!rest)
            continue;
        LabelSetSubtract(rest, set);
        // The flag is set after the subtraction, which needs a plain set; from here on the
        // remaining bits read as exclusions. The old set's other flags are carried over before it
        // is freed.
        rest->flags |= FeatureSetComplemented | (set->flags & ~FeatureSetComplemented);
        FreeCodeSet(set);
        set = rest;
    }
}

void PrepareForIndex(PatternSegment* head)
{
    if (!head)
        return;
    bool found = false;
    // Position 2 is looked up before the literal is freed, while the numbering still holds.
    if (FeatureSet* position2 = PatternSetAt(head, 2, &found)) {
        if (AllowedCombinationSet)
            position2->IntersectWith(AllowedCombinationSet, false);
        position2->flags |= FeatureSetCombinations;
    }
    if (LabelCategoryEntry(head))
        return;
    FreeBlock(head->literal);
    head->literal = nullptr;
    head->literalLength = 0;
    // The open segment takes over position 1 from the freed literal, so the combinations stay at
    // position 2. A second run on the same pattern would link another one and shift them.
    if (PatternSegment* open = new_segment(1))
        link_after(head, open);
    PatternSegment* last = head;
    while (last->next)
        last = last->next;
    // The star has to be last, because Positions ends its walk at the first star and would not see
    // segments behind it.
    if (PatternSegment* star = new_segment(-1))
        link_after(last, star);
}

namespace {
// The pass is a template argument, so each visitor is a plain function without state. The cast is
// unchecked: the walk must hand over WILD_PROP nodes only.
template <void (*Pass)(PatternSegment*)>
int pattern_visitor(ABSTREE* node)
{
    auto* prop = static_cast<WILD_PROP*>(node);
    if (prop->pattern)
        Pass(prop->pattern);
    return 1;
}
} // namespace

int PruneFullSetsVisitor(ABSTREE* node) { return pattern_visitor<PruneFullSets>(node); }
int ComplementLargeSetsVisitor(ABSTREE* node) { return pattern_visitor<ComplementLargeSets>(node); }
int PrepareForIndexVisitor(ABSTREE* node) { return pattern_visitor<PrepareForIndex>(node); }
