// tree_stage_label_cache.cpp: the label-test tables of the tree stage, one per
// logic content, each an open-addressing table from label ids to the answer.
#include "query/tree_stage_label_cache.h"

#include "core/feature_set.h"
#include "corpus/tree_node.h"
#include "query/fragment_order.h"
#include "query/node_spec.h"
#include "query/symbol_modes.h"
#include "query/wild_prop.h"
#include "query/word_pattern.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A logic written out longer than this, or nested deeper, gets no table.
constexpr std::size_t kMostLogicWords = 1 << 16;
constexpr int kMostLogicDepth = 64;
// Labels longer than this are tested without a table.
constexpr int kMostLabelIds = 64;
// A table stops taking labels at this many (later ones are worked out each time).
constexpr std::uint32_t kMostLabels = 1 << 15;
// The tables kept; the one used longest ago makes room for a new one.
constexpr std::size_t kMostTables = 16;

// Marks in a written-out logic; ids and counts are written between them.
constexpr std::uint32_t kNodeMark = 0xFFFFFF01;
constexpr std::uint32_t kRunEnd = 0xFFFFFF02;
constexpr std::uint32_t kSegmentMark = 0xFFFFFF03;
constexpr std::uint32_t kNoSet = 0xFFFFFF04;
constexpr std::uint32_t kPatternEnd = 0xFFFFFF05;

const WILD_PROP* W(const ABSTREE* node) { return static_cast<const WILD_PROP*>(node); }

// Where a logic is written out: appended to a list of ids, or compared id
// by id with a list written before (false at the first difference).
class Appender {
public:
    explicit Appender(std::vector<std::uint32_t>& out) : out_(out) {}
    bool put(std::uint32_t id)
    {
        out_.push_back(id);
        return out_.size() <= kMostLogicWords;
    }
    // The bytes four to an id, the last one padded with zeros.
    bool put_bytes(const std::uint8_t* bytes, std::uint32_t count)
    {
        const std::size_t at = out_.size();
        out_.resize(at + (count + 3) / 4, 0);
        if (count)
            std::memcpy(&out_[at], bytes, count);
        return out_.size() <= kMostLogicWords;
    }

private:
    std::vector<std::uint32_t>& out_;
};

class Comparer {
public:
    Comparer(const std::uint32_t* at, const std::uint32_t* end) : at_(at), end_(end) {}
    bool put(std::uint32_t id)
    {
        if (at_ == end_ || *at_ != id)
            return false;
        ++at_;
        return true;
    }
    bool put_bytes(const std::uint8_t* bytes, std::uint32_t count)
    {
        const std::size_t words = (count + 3) / 4;
        if (static_cast<std::size_t>(end_ - at_) < words)
            return false;
        std::uint32_t last = 0;
        const std::uint32_t whole = count / 4;
        if (whole && std::memcmp(at_, bytes, whole * 4u) != 0)
            return false;
        if (count % 4) {
            std::memcpy(&last, bytes + whole * 4u, count % 4);
            if (at_[whole] != last)
                return false;
        }
        at_ += words;
        return true;
    }
    bool at_end() const { return at_ == end_; }

private:
    const std::uint32_t* at_;
    const std::uint32_t* end_;
};

// Everything MatchPattern reads of a pattern: per segment its count, literal
// (present or not, and its ids) and set (flag word and bytes). The chain's
// back links must agree with its forward ones, or the pattern is not written.
template <typename Sink>
bool write_pattern(const PatternSegment* segment, Sink& out)
{
    for (const PatternSegment* s = segment; s; s = s->next) {
        if ((s->next && s->next->prev != s) || s->literalLength < 0 ||
            static_cast<std::size_t>(s->literalLength) > kMostLogicWords)
            return false;
        if (!out.put(kSegmentMark) || !out.put(static_cast<std::uint32_t>(s->count)) ||
            !out.put(s->literal ? 1u : 0u) || !out.put(static_cast<std::uint32_t>(s->literalLength)))
            return false;
        if (s->literal)
            for (std::int32_t i = 0; i < s->literalLength; ++i)
                if (!out.put(s->literal[i]))
                    return false;
        if (!s->set) {
            if (!out.put(kNoSet))
                return false;
            continue;
        }
        const FeatureSet* set = s->set;
        if (set->byteCount > kMostLogicWords * 4 || (set->byteCount && !set->bytes))
            return false;
        if (!out.put(set->flags) || !out.put(set->byteCount) || !out.put_bytes(set->bytes, set->byteCount))
            return false;
    }
    return out.put(kPatternEnd);
}

// Everything EvaluateWildTree reads of the run of siblings from `first`:
// each node's negation and connective, then its children's run, its pattern
// or whether it is the constant True.
template <typename Sink>
bool write_run(const WILD_PROP* first, Sink& out, int depth)
{
    if (depth > kMostLogicDepth)
        return false;
    for (const ABSTREE* node = first; node; node = node->nextSibling) {
        const WILD_PROP* w = W(node);
        if (!out.put(kNodeMark) || !out.put(w->flags & (PropNegated | PropAnd)))
            return false;
        if (w->firstChild) {
            if (!out.put(1) || !write_run(W(w->firstChild), out, depth + 1))
                return false;
        } else if (w->pattern) {
            if (!out.put(2) || !write_pattern(w->pattern, out))
                return false;
        } else if (!out.put(3) || !out.put(IsTrueType(w->type) ? 1u : 0u)) {
            return false;
        }
    }
    return out.put(kRunEnd);
}

std::uint32_t hash_ids(const std::uint32_t* ids, std::size_t n)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= ids[i];
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return static_cast<std::uint32_t>(h);
}

// A label's id count (up to the terminator) and hash in one pass; false
// for a label longer than kMostLabelIds.
inline bool measure_label(const std::uint32_t* label, int& length, std::uint32_t& hash)
{
    std::uint64_t h = 0;
    int n = 0;
    for (std::uint32_t id; (id = label[n]) != 0; ++n) {
        if (n == kMostLabelIds)
            return false;
        h = (h ^ id) * 0x9E3779B97F4A7C15ull;
    }
    length = n;
    hash = static_cast<std::uint32_t>((h ^ (h >> 29)) >> 16);
    return true;
}

inline bool same_ids(const std::uint32_t* a, const std::uint32_t* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// One logic content's answers. A slot holds a label's hash, where its ids
// lie in `ids`, how many there are and the answer (0 for an empty slot).
class LabelTable {
public:
    explicit LabelTable(std::vector<std::uint32_t> logic, std::uint32_t logicHash)
        : logic_(std::move(logic)), logicHash_(logicHash), slots_(64)
    {
    }

    bool same_logic(const std::vector<std::uint32_t>& logic, std::uint32_t hash) const
    {
        return hash == logicHash_ && logic == logic_;
    }
    // The logic, as it is now, is the one the table was made for.
    bool made_for(const WILD_PROP* logic) const
    {
        Comparer compare(logic_.data(), logic_.data() + logic_.size());
        return write_run(logic, compare, 0) && compare.at_end();
    }

    // The remembered answer: 1 false, 2 true, 0 not seen.
    std::uint8_t find(const std::uint32_t* label, int length, std::uint32_t hash) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.answer == 0)
                return 0;
            if (slot.hash == hash && slot.length == length && same_ids(&ids_[slot.offset], label, length))
                return slot.answer;
        }
    }

    void remember(const std::uint32_t* label, int length, std::uint32_t hash, bool answer)
    {
        if (used_ >= kMostLabels)
            return;
        if (2 * (used_ + 1) > slots_.size())
            grow();
        put({hash, static_cast<std::uint32_t>(ids_.size()), static_cast<std::uint16_t>(length),
             static_cast<std::uint8_t>(answer ? 2 : 1)});
        ids_.insert(ids_.end(), label, label + length);
        ++used_;
    }

    std::uint64_t lastUse = 0;

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t offset = 0;
        std::uint16_t length = 0;
        std::uint8_t answer = 0;
    };

    void put(const Slot& slot)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].answer != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.answer != 0)
                put(slot);
    }

    std::vector<std::uint32_t> logic_;
    std::uint32_t logicHash_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> ids_;
    std::uint32_t used_ = 0;
};

// The quick refusal of a logic that is an or of plain label patterns, none
// negated, each beginning with a fixed number of open positions and a
// literal: MatchPattern refuses a label that does not hold the literal's
// first id right after those positions, so a label that holds none of them
// there is refused by every alternative, and by the logic, at once.
constexpr int kMostQuickHeads = 8;

struct QuickHeads {
    int count = 0; // 0: the logic does not have this form
    std::int32_t position[kMostQuickHeads] = {};
    std::uint32_t id[kMostQuickHeads] = {};

    bool refuses(const std::uint32_t* label) const
    {
        for (int i = 0; i < count; ++i) {
            const std::int32_t at = position[i];
            int n = 0;
            while (n <= at && label[n])
                ++n;
            if (n > at && label[at] == id[i])
                return false;
        }
        return count > 0;
    }
};

// Gathers the heads of the run of alternatives from `first` (an alternative
// with children stands for the run of its children); false when some
// alternative is and-joined, negated or has no such head.
bool gather_heads(const WILD_PROP* first, QuickHeads& heads, int depth)
{
    if (depth > kMostLogicDepth)
        return false;
    for (const ABSTREE* node = first; node; node = node->nextSibling) {
        const WILD_PROP* w = W(node);
        if ((w->flags & PropNegated) || (node != first && (w->flags & PropAnd)))
            return false;
        if (w->firstChild) {
            if (!gather_heads(W(w->firstChild), heads, depth + 1))
                return false;
            continue;
        }
        const PatternSegment* head = w->pattern;
        if (heads.count == kMostQuickHeads || !head || head->count < 0 || head->literalLength <= 0 ||
            !head->literal)
            return false;
        heads.position[heads.count] = head->count;
        heads.id[heads.count] = head->literal[0];
        ++heads.count;
    }
    return true;
}

QuickHeads quick_heads(const WILD_PROP* logic)
{
    QuickHeads heads;
    return gather_heads(logic, heads, 0) ? heads : QuickHeads{};
}

struct Binding {
    const TreeNode* node = nullptr;
    const WILD_PROP* logic = nullptr;
    LabelTable* table = nullptr;
    QuickHeads heads;
};

std::vector<std::unique_ptr<LabelTable>> Tables;
std::uint64_t UseClock = 0;
// The clock when the current binding began: tables used since are bound.
std::uint64_t BindingStart = 0;
long WorkedOut = 0;
// The bindings of the gathering under way (or the last one), at the fragment
// node's number, and those of the one before.
std::vector<Binding> Bound;
std::vector<Binding> Previous;
bool Gathering = false;
std::vector<std::uint32_t> Written;

LabelTable* table_for(const WILD_PROP* logic)
{
    Written.clear();
    Appender append(Written);
    if (!write_run(logic, append, 0))
        return nullptr;
    const std::uint32_t hash = hash_ids(Written.data(), Written.size());
    for (const auto& table : Tables)
        if (table->same_logic(Written, hash)) {
            table->lastUse = ++UseClock;
            return table.get();
        }
    if (Tables.size() >= kMostTables) {
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < Tables.size(); ++i)
            if (Tables[i]->lastUse < Tables[oldest]->lastUse)
                oldest = i;
        // A table bound to another node of this gathering stays; this node goes without.
        if (Tables[oldest]->lastUse > BindingStart)
            return nullptr;
        Tables.erase(Tables.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    Tables.push_back(std::make_unique<LabelTable>(Written, hash));
    Tables.back()->lastUse = ++UseClock;
    return Tables.back().get();
}

const Binding* bound(const TreeNode* node)
{
    const std::int32_t number = node->number;
    if (number >= 0 && static_cast<std::size_t>(number) < Bound.size() && Bound[number].node == node &&
        Bound[number].table)
        return &Bound[number];
    return nullptr;
}

// What MatchTagCodes leaves: tag mode, the variant kept.
void enter_tag_mode()
{
    if (SymbolModeLexical)
        SetSymbolMode(false, TagKeyVariant);
}

bool worked_out(const TreeNode* fragmentNode, const std::uint32_t* label)
{
    ++WorkedOut;
    return MatchTagCodes(fragmentNode->spec->logic, label);
}

} // namespace

// The previous gathering's binding of the node when it still holds: the
// same node and logic block, its table still kept and made for the logic as
// it is now (which is what makes it exact, whatever the pointers say).
const Binding* previous_binding(const TreeNode* node)
{
    const std::int32_t number = node->number;
    if (number < 0 || static_cast<std::size_t>(number) >= Previous.size())
        return nullptr;
    const Binding& b = Previous[static_cast<std::size_t>(number)];
    if (b.node != node || b.logic != node->spec->logic || !b.table)
        return nullptr;
    bool kept = false;
    for (const auto& table : Tables)
        kept |= table.get() == b.table;
    return kept && b.table->made_for(b.logic) ? &b : nullptr;
}

void BeginLabelTests(const OrderRecord* records, int recordCount)
{
    Previous.swap(Bound);
    Bound.clear();
    Gathering = true;
    BindingStart = UseClock;
    for (int i = 0; records && i < recordCount; ++i) {
        const TreeNode* node = records[i].node();
        if (!node || !node->spec || !node->spec->logic || node->number < 0 || node->number >= recordCount)
            continue;
        if (static_cast<std::size_t>(node->number) >= Bound.size())
            Bound.resize(static_cast<std::size_t>(node->number) + 1);
        Binding& binding = Bound[static_cast<std::size_t>(node->number)];
        // Two nodes with one number (a fragment numbered by hand) both go untabled.
        if (binding.node) {
            binding.table = nullptr;
            continue;
        }
        if (const Binding* before = previous_binding(node)) {
            binding = *before;
            binding.table->lastUse = ++UseClock;
            continue;
        }
        binding.node = node;
        binding.logic = node->spec->logic;
        binding.table = table_for(node->spec->logic);
        if (binding.table)
            binding.heads = quick_heads(node->spec->logic);
    }
}

void EndLabelTests() { Gathering = false; }

bool FragmentLabelMatches(const TreeNode* fragmentNode, const std::uint32_t* label)
{
    const Binding* binding = Gathering ? bound(fragmentNode) : nullptr;
    if (!binding)
        return worked_out(fragmentNode, label);
    if (binding->heads.refuses(label)) {
        enter_tag_mode();
        return false;
    }
    LabelTable* table = binding->table;
    int length = 0;
    std::uint32_t hash = 0;
    if (!measure_label(label, length, hash))
        return worked_out(fragmentNode, label);
    if (const std::uint8_t answer = table->find(label, length, hash)) {
        enter_tag_mode();
        return answer == 2;
    }
    const bool answer = worked_out(fragmentNode, label);
    table->remember(label, length, hash, answer);
    return answer;
}

void ClearLabelTestTables()
{
    Tables.clear();
    Bound.clear();
    Previous.clear();
    Gathering = false;
    WorkedOut = 0;
}

int LabelTestTableCount() { return static_cast<int>(Tables.size()); }

long LabelTestsWorkedOut() { return WorkedOut; }
