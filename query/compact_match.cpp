// compact_match.cpp: the match of a fragment of plain parent links and adjacent
// siblings counted on a compact tree record.
#include "query/compact_match.h"

#include "core/charset_compare.h"
#include "corpus/feature_slots.h"
#include "corpus/node_label.h"
#include "corpus/tree_label_cache.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/arrangements.h"
#include "query/compact_label_answers.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/fragment_order.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/symbol_modes.h"
#include "query/tree_stage_label_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A chain longer than this is left to the tree stage.
constexpr int kMostLevels = 16;
// Bit 62 of a label or word answer: the record cannot be answered.
constexpr std::uint64_t kDecline = 1ull << 62;
constexpr std::size_t kMostWordAnswers = 1 << 16;
// The registry's state of a record whose leaves are not matched in trees.
constexpr int kRecordHeldBack = 2;
// The flag bits the finishing pass of loading sets anew: clear on every node
// of a tree without ignored material.
constexpr std::uint32_t kIgnoredBits = LabelBitIgnored | LabelBitPartIgnored;
// The options the node test reads that a tree without link records passes.
constexpr std::uint8_t kOptionsPassed =
    OptionIgnored | OptionNotIgnored | OptionNotDitto | OptionNotDiscontinuous;
constexpr std::uint8_t kWordConditions = WordFirst | WordNotFirst | WordLast | WordNotLast;

std::uint64_t bit(int i) { return 1ull << i; }

// A word with no blank or control byte: trimming leaves it whole and
// loading never splits it. With no word to test, such a word answers nothing.
inline bool plain_word(const char* text, std::uint32_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::uint32_t i = 0; i < length; ++i)
        if (bytes[i] <= ' ')
            return false;
    return true;
}

// The answers by word text: open addressing over a hash of the bytes (words
// are short), the texts kept one after the other in one string.
class WordAnswers {
public:
    static std::uint64_t Hash(std::string_view text)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : text)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
    const std::uint64_t* Find(std::string_view text, std::uint64_t hash) const
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash && slot.length == text.size() &&
                std::memcmp(texts_.data() + slot.at, text.data(), text.size()) == 0)
                return &slot.answer;
        }
    }
    void Add(std::string_view text, std::uint64_t hash, std::uint64_t answer)
    {
        if ((used_ + 1) * 2 > slots_.size()) {
            if (used_ >= kMostWordAnswers)
                Clear();
            grow();
        }
        std::size_t i = hash & mask_;
        while (slots_[i].used)
            i = (i + 1) & mask_;
        slots_[i] = {hash, texts_.size(), text.size(), answer, true};
        texts_.append(text);
        ++used_;
    }
    void Clear()
    {
        slots_.clear();
        texts_.clear();
        used_ = 0;
        mask_ = 0;
    }

private:
    struct Slot {
        std::uint64_t hash;
        std::size_t at;
        std::size_t length;
        std::uint64_t answer;
        bool used;
    };
    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.used) {
                std::size_t i = slot.hash & mask_;
                while (slots_[i].used)
                    i = (i + 1) & mask_;
                slots_[i] = slot;
            }
    }
    std::vector<Slot> slots_;
    std::string texts_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
};

} // namespace

class CompactMatcher {
public:
    bool Prepare(const CQUERY* leaf);
    bool Answer(const CQUERY* leaf, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes,
                int& count);
    CompactMatchTally tally;

private:
    // One fragment node. The levels are numbered by sibling groups, the root
    // 0: the children of a level are levels firstChild .. firstChild +
    // childCount - 1, all after it, in order.
    struct Level {
        const TreeNode* node;
        std::uint8_t structure;
        bool ancestor; // linked to its parent level as a descendant, not a child
        bool logic;    // has a node logic (else every label passes)
        bool inherit;  // a conjoin may stand for it with its coordination's function
        int wordTest;  // index in words_ of the word the node test tries on a corpus leaf, or -1
        int firstChild = -1;
        int childCount = 0;
        int leafWord = -1; // a fragment leaf's word in words_, -1 when any word passes
        // The link to the next sibling level (LinkNextUnknown when it has none).
        std::uint8_t nextLink = LinkNextUnknown;
        bool hasNext = false; // the fragment node has a next sibling
        int number = 0;       // the fragment node's number: the enumeration fills its entry then
    };

    bool same_preparation(const CQUERY* leaf) const
    {
        return leaf->orderRecords == records_ && leaf->orderCount == recordCount_ &&
               leaf->workingCopy == workingCopy_ && leaf->options == options_;
    }
    // Appends the node as the next level; false for a node the matcher does not cover.
    bool add_level(const TreeNode* node);
    // Appends the children of level l as one sibling group; false for a
    // group the matcher does not cover.
    bool add_children(std::size_t l);
    int word_index(const WordRecord* word);
    bool judge(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes, int& count);
    // The node test of level l on record node i standing for record node a
    // (a = i, or for an inheriting level the coordination above the conjoin
    // i) with label answers `labels` (of i's label, with a's function).
    bool passes(const struct Level& level, int l, std::size_t i, std::size_t a, std::uint64_t labels) const;
    // The arrangements of the levels numbered up to `cut` (the whole
    // fragment for kMostLevels); saturated set past kCap.
    std::uint64_t count_up_to(int cut, bool& saturated);
    std::uint64_t segment_by_subtrees(int from, int m, int cut, std::size_t t, bool& saturated);
    std::uint64_t inherited_labels(CompactTreeFile* file, const CompactNodeView& view,
                                   std::uint32_t function);
    std::uint64_t work_out_label(const CachedLabel* entry, int shape);
    std::uint64_t word_answer(const char* text, std::uint32_t length);
    std::uint64_t test_word(const WordRecord* word) const;

    const OrderRecord* records_ = nullptr;
    int recordCount_ = 0;
    const TreeNode* workingCopy_ = nullptr;
    std::uint32_t options_ = 0;
    std::vector<Level> levels_;
    std::vector<const WordRecord*> words_; // fragment words with a text to test
    std::uint64_t capacity_ = 0;           // arrangements the store holds for this fragment
    // The enumeration may hold arrangements that end up matching nothing: a
    // sibling link other than the default, "after" and "unknown", or an
    // inheriting node. Its partial arrangements are then bounded stage by
    // stage instead of by the final count.
    bool boundStages_ = false;
    std::uint64_t inheritMask_ = 0; // the levels that inherit
    bool needEnds_ = false;         // a branches link: subtrees are walked whole

    CompactLabelAnswers labels_;
    WordAnswers wordAnswers_;
    std::uint64_t emptyWord_ = 0; // the answer of a leaf without a word
    std::optional<LabelTestScope> labelTests_;
    std::vector<NodeLabel> scratch_;

    // Per record node, reused from record to record (nodes in record order,
    // which is the tree's pre-order: the subtree of i is i .. end - 1).
    struct NodeState {
        int parent = -1;
        int number = 0;
        int firstChild = -1;
        int nextSibling = -1;
        int prevSibling = -1;
        int end = 0;
        std::uint32_t function = 0;   // the label's function (inheriting fragments only)
        std::uint64_t pass = 0;       // bit l: it passes the node test of level l
        std::uint64_t word = 0;       // the word answer of a leaf
        std::uint64_t wordsBelow = 0; // the word answers of the leaves below it
    };
    std::vector<int> lastChild_;
    std::vector<NodeState> tree_;
    std::vector<std::uint64_t> labelAnswers_; // per record node, its label's answer
    // counts_[l * n + t]: the arrangements of the fragment below level l
    // (level l included) with level l standing at record node t (for an
    // inheriting level: t the node whose place the conjoin takes).
    std::vector<std::uint64_t> counts_;
    std::vector<std::uint64_t> inner_; // below level l, level l's node at t itself
    std::vector<std::uint64_t> segment_;
    std::vector<std::uint64_t> stage_;    // per segment level, the placements ending at each node
    std::vector<std::uint64_t> scratch2_; // sums the sibling and branch steps need
    // A conjoin (node) standing for inheriting levels (pass) in the place of
    // a coordination above it (place).
    struct InheritCell {
        std::size_t node;
        std::size_t place;
        std::uint64_t pass;
    };
    std::vector<InheritCell> inheritCells_;
};

bool CompactMatcher::add_level(const TreeNode* node)
{
    const NodeSpec* spec = node->spec;
    if (!spec || static_cast<int>(levels_.size()) >= kMostLevels)
        return false;
    const std::uint8_t structure = spec->structureByte;
    if ((spec->linkByte & LinkParentMask) > LinkParentAncestor ||
        (spec->optionByte & ~(kOptionsPassed | OptionInheritCJ)) || (spec->wordByte & kWordConditions))
        return false;
    // First and last conditions look for kept siblings: skipping decides which.
    if ((structure & (StructFirst | StructNotFirst | StructLast | StructNotLast)) &&
        (options_ & MatchSkipBits))
        return false;
    Level level{node,
                structure,
                (spec->linkByte & LinkParentMask) == LinkParentAncestor,
                spec->logic != nullptr,
                (spec->optionByte & OptionInheritCJ) != 0,
                -1};
    // Each fragment node numbered as the order records number it.
    level.number = node->number;
    if (node->word && node->word->text && (structure & StructLeaf))
        level.wordTest = word_index(node->word);
    if (level.inherit) {
        if (options_ & MatchSkipBits)
            return false;
        boundStages_ = true;
        inheritMask_ |= bit(static_cast<int>(levels_.size()));
    }
    levels_.push_back(level);
    return true;
}

bool CompactMatcher::add_children(std::size_t l)
{
    const TreeNode* first = levels_[l].node->firstChild;
    levels_[l].firstChild = static_cast<int>(levels_.size());
    if (first && !first->nextSibling) {
        levels_[l].childCount = 1;
        return add_level(first);
    }
    // Two or more children, nothing skipped, no word order between them.
    // Each is linked to the next by the default link (the next sibling),
    // "after" (N+: a later sibling), "adjacent" (NP: the next or the
    // previous sibling), "either" (N-: another sibling), "branches" (NN:
    // neither within the other) or "unknown" (N?: no relation). All but the
    // last two need both children of one parent, so the two are both
    // children or both descendants.
    if (options_ & MatchSkipBits)
        return false;
    const TreeNode* before = nullptr;
    for (const TreeNode* child = first; child; before = child, child = child->nextSibling) {
        const NodeSpec* spec = child->spec;
        if (!spec)
            return false;
        std::uint8_t link = LinkNextUnknown;
        if (child->nextSibling) {
            link = spec->linkByte & LinkNextMask;
            if (link > LinkNextUnknown || (spec->wordByte & WordNextMask) != WordNextUnknown)
                return false;
            if (link != 0 && link != LinkNextAfter && link != LinkNextUnknown)
                boundStages_ = true;
            if (link == LinkNextBranches)
                needEnds_ = true;
        }
        const std::uint8_t tie = before ? before->spec->linkByte & LinkNextMask : LinkNextUnknown;
        if (tie < LinkNextBranches &&
            (spec->linkByte & LinkParentMask) != (before->spec->linkByte & LinkParentMask))
            return false;
        if (!add_level(child))
            return false;
        levels_.back().nextLink = link;
        levels_.back().hasNext = child->nextSibling != nullptr;
        ++levels_[l].childCount;
    }
    return true;
}

int CompactMatcher::word_index(const WordRecord* word)
{
    for (std::size_t j = 0; j < words_.size(); ++j)
        if (words_[j] == word)
            return static_cast<int>(j);
    words_.push_back(word);
    return static_cast<int>(words_.size()) - 1;
}

bool CompactMatcher::Prepare(const CQUERY* leaf)
{
    if (!leaf || leaf->firstChild || (leaf->flags & PropNegated) || leaf->type != QueryFragment ||
        !leaf->workingCopy || !leaf->orderRecords || leaf->orderCount <= 0)
        return false;
    if (QueryRecordState(leaf->record) == kRecordHeldBack)
        return false;
    if (!(leaf->options & MatchNormalMaterial))
        return false;
    records_ = leaf->orderRecords;
    recordCount_ = leaf->orderCount;
    workingCopy_ = leaf->workingCopy;
    options_ = leaf->options;
    if (workingCopy_->nextSibling)
        return false;
    // The levels by sibling groups, each group's children after it.
    if (!add_level(workingCopy_))
        return false;
    for (std::size_t l = 0; l < levels_.size(); ++l)
        if (levels_[l].node->firstChild && !add_children(l))
            return false;
    // The entries the enumeration fills, one per level, by the numbers the
    // preparation gave the fragment nodes.
    std::vector<bool> numbered(levels_.size(), false);
    for (const Level& level : levels_) {
        if (level.number < 0 || level.number >= static_cast<int>(levels_.size()) ||
            numbered[static_cast<std::size_t>(level.number)])
            return false;
        numbered[static_cast<std::size_t>(level.number)] = true;
    }
    // The records: every node, then the words of the leaves, in the order
    // of the leaves.
    const int nodes = static_cast<int>(levels_.size());
    std::vector<std::size_t> leaves;
    std::vector<const TreeNode*> stack{workingCopy_};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (!node->firstChild) {
            for (std::size_t l = 0; l < levels_.size(); ++l)
                if (levels_[l].node == node)
                    leaves.push_back(l);
            continue;
        }
        std::size_t at = stack.size();
        for (const TreeNode* child = node->firstChild; child; child = child->nextSibling)
            stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(at), child);
    }
    const int leafCount = static_cast<int>(leaves.size());
    if (recordCount_ != nodes + leafCount || leaf->orderExtra != nodes)
        return false;
    for (int i = 0; i < nodes; ++i)
        if (!records_[i].node())
            return false;
    for (int k = 0; k < leafCount; ++k) {
        Level& level = levels_[leaves[static_cast<std::size_t>(k)]];
        const WordRecord* word = level.node->word;
        if (!word || records_[nodes + k].word() != word || (k == 0 && word->previous) ||
            (k == leafCount - 1 && word->next))
            return false;
        // No word order from this word to the next.
        if (word->next &&
            (!level.node->spec || (level.node->spec->wordByte & WordNextMask) != WordNextUnknown))
            return false;
        level.leafWord = word->text ? word_index(word) : -1;
    }
    if (words_.size() > 60)
        return false;
    const int entries = recordCount_;
    const int fit = std::max(entries, FirstBlockEntries) / entries;
    capacity_ = static_cast<std::uint64_t>(MostArrangementBlocks) * static_cast<std::uint64_t>(fit);
    return true;
}
std::uint64_t CompactMatcher::work_out_label(const CachedLabel* entry, int shape)
{
    // A label with a discontinuity number gives its node a link record; an
    // ignored one makes its tree's ignored state a matter for the finishing pass.
    if (!entry || entry->discontinuity != 0 || entry->ignored != 0 ||
        !ScratchCompactLabel(*entry, shape, kIgnoredBits, scratch_))
        return kDecline;
    std::uint64_t mask = 0;
    for (std::size_t l = 0; l < levels_.size(); ++l) {
        if (!levels_[l].logic) {
            mask |= bit(static_cast<int>(l));
            continue;
        }
        if (!labelTests_)
            labelTests_.emplace(records_, recordCount_);
        if (FragmentLabelMatches(levels_[l].node, scratch_.data()))
            mask |= bit(static_cast<int>(l));
    }
    return mask;
}

std::uint64_t CompactMatcher::test_word(const WordRecord* word) const
{
    std::uint64_t answer = 0;
    for (std::size_t j = 0; j < words_.size(); ++j)
        if (WordFitsFragmentWord(words_[j], word))
            answer |= bit(static_cast<int>(j));
    return answer;
}

std::uint64_t CompactMatcher::word_answer(const char* text, std::uint32_t length)
{
    const std::string_view key(text, length);
    const std::uint64_t hash = WordAnswers::Hash(key);
    if (const std::uint64_t* known = wordAnswers_.Find(key, hash))
        return *known;
    std::uint64_t answer = kDecline;
    // The word as loading makes it: trimmed, normalised; one with a blank
    // is split into a ditto chain.
    if (WordRecord* word = NewWordRecord()) {
        InitWordFromText(word, text, nullptr, nullptr);
        if (!word->text || !std::strchr(word->text, ' ')) {
            NormaliseWord(word);
            answer = test_word(word);
        }
        DeleteWord(word);
    }
    wordAnswers_.Add(key, hash, answer);
    return answer;
}

bool CompactMatcher::Answer(const CQUERY* leaf, CompactTreeFile* file,
                            const std::vector<CompactNodeView>& nodes, int& count)
{
    count = 0;
    if (!leaf || !file || nodes.empty() || !same_preparation(leaf))
        return false;
    // What the match sets first, and leaves set.
    ComparisonOptions = static_cast<std::uint8_t>(options_ >> 6);
    MatcherMask = static_cast<std::uint8_t>(options_ & 63);
    const SymbolModeScope symbolMode;
    const bool answered = judge(file, nodes, count);
    labelTests_.reset();
    if (answered)
        ++tally.answered;
    else
        ++tally.declined;
    return answered;
}

[[gnu::always_inline]] inline bool CompactMatcher::passes(const Level& level, int l, std::size_t i,
                                                          std::size_t a, std::uint64_t labels) const
{
    if (!(labels & bit(l)))
        return false;
    const NodeState& node = tree_[i];
    const bool leafNode = node.firstChild < 0;
    if (l > 0 && i == 0)
        return false;
    if (leafNode && level.wordTest >= 0 && (level.structure & StructLeaf) &&
        !(node.word & bit(level.wordTest)))
        return false;
    if (leafNode ? (level.structure & StructNotLeaf) : (level.structure & StructLeaf))
        return false;
    // From here on the node stands in a's place (a = i unless it inherits).
    const NodeState& s = tree_[a];
    const bool hasParent = a != 0;
    if (level.hasNext && level.nextLink <= LinkNextAfter && s.nextSibling < 0)
        return false;
    if ((level.structure & StructRoot) && hasParent)
        return false;
    if ((level.structure & StructNotRoot) && !hasParent)
        return false;
    // Every sibling is kept: no skipping, no ignored material, no ditto parts.
    if ((level.structure & StructLast) && s.nextSibling >= 0)
        return false;
    if ((level.structure & StructNotLast) && !(hasParent && s.nextSibling >= 0))
        return false;
    if ((level.structure & StructFirst) && s.prevSibling >= 0)
        return false;
    if ((level.structure & StructNotFirst) && !(hasParent && s.prevSibling >= 0))
        return false;
    return true;
}

std::uint64_t CompactMatcher::inherited_labels(CompactTreeFile* file, const CompactNodeView& view,
                                               std::uint32_t function)
{
    const CachedLabel* entry = CompactTreeLabel(file, view.label);
    const int shape = view.word ? CompactLabelOneWord : CompactLabelNoWord;
    if (!entry || !ScratchCompactLabel(*entry, shape, kIgnoredBits, scratch_))
        return kDecline;
    scratch_[LabelFunctionField] = static_cast<NodeLabel>(function);
    std::uint64_t mask = 0;
    for (std::size_t l = 0; l < levels_.size(); ++l) {
        if (!(inheritMask_ & bit(static_cast<int>(l))))
            continue;
        if (!levels_[l].logic) {
            mask |= bit(static_cast<int>(l));
            continue;
        }
        if (!labelTests_)
            labelTests_.emplace(records_, recordCount_);
        if (FragmentLabelMatches(levels_[l].node, scratch_.data()))
            mask |= bit(static_cast<int>(l));
    }
    return mask;
}

namespace {

// Past this a count is far beyond the store and the record is declined (a
// capped count is never taken for a true one).
constexpr std::uint64_t kCap = 1ull << 40;

// Counts never pass kCap, so their sum cannot wrap.
std::uint64_t add_capped(std::uint64_t a, std::uint64_t b, bool& saturated)
{
    if (a + b < kCap)
        return a + b;
    saturated = true;
    return kCap;
}

std::uint64_t times_capped(std::uint64_t a, std::uint64_t b, bool& saturated)
{
    if (!a || !b)
        return 0;
    if (a < kCap && b < kCap && a < kCap / b)
        return a * b;
    saturated = true;
    return kCap;
}

// The placements ending at each position from those of the level before,
// by the link between the two, over positions in sibling order: `before`
// and `after` index the previous and next sibling (-1 none), `group` the
// sum over the siblings. Default: the previous sibling; "after": any earlier
// one (`earlier`, the running sum); "adjacent": the previous or the next;
// "either": any other.
std::uint64_t sibling_step(std::uint8_t link, const std::uint64_t* f, int before, int after,
                           std::uint64_t earlier, std::uint64_t group, std::uint64_t self, bool& saturated)
{
    switch (link) {
        case LinkNextAfter: return earlier;
        case LinkNextAdjacent:
            return add_capped(before >= 0 ? f[before] : 0, after >= 0 ? f[after] : 0, saturated);
        case LinkNextEither: return group - self;
        default: return before >= 0 ? f[before] : 0;
    }
}

} // namespace

std::uint64_t CompactMatcher::segment_by_subtrees(int from, int m, int cut, std::size_t t, bool& saturated)
{
    // The segment placed in t's subtree, level by level: each level's
    // placements at every node of the subtree, from the level before it by
    // their link; a branches link needs only that the two nodes are apart.
    (void)cut;
    const std::size_t n = tree_.size();
    const std::size_t end = static_cast<std::size_t>(tree_[t].end);
    stage_.assign(2 * n, 0);
    scratch2_.assign(2 * n, 0);
    std::uint64_t* f = stage_.data();
    std::uint64_t* g = stage_.data() + n;
    const auto in_domain = [this, t](const Level& level, std::size_t x) {
        return level.ancestor ? x > t : tree_[x].parent == static_cast<int>(t);
    };
    {
        const Level& level = levels_[static_cast<std::size_t>(from)];
        const std::uint64_t* value = counts_.data() + static_cast<std::size_t>(from) * n;
        for (std::size_t x = t + 1; x < end; ++x)
            f[x] = in_domain(level, x) ? value[x] : 0;
    }
    for (int k = 1; k < m; ++k) {
        const std::uint8_t link = levels_[static_cast<std::size_t>(from + k - 1)].nextLink;
        const Level& level = levels_[static_cast<std::size_t>(from + k)];
        const std::uint64_t* value = counts_.data() + static_cast<std::size_t>(from + k) * n;
        std::uint64_t* reach = scratch2_.data(); // what reaches each node from the level before
        if (link == LinkNextBranches) {
            std::uint64_t* below = scratch2_.data() + n; // the sum over each node's subtree
            std::uint64_t total = 0;
            for (std::size_t x = t + 1; x < end; ++x) {
                total = add_capped(total, f[x], saturated);
                const int p = tree_[x].parent;
                reach[x] = add_capped(f[x], static_cast<std::size_t>(p) > t ? reach[p] : 0, saturated);
            }
            for (std::size_t x = end; x-- > t + 1;) {
                below[x] = add_capped(below[x], f[x], saturated);
                const int p = tree_[x].parent;
                if (static_cast<std::size_t>(p) > t)
                    below[p] = add_capped(below[p], below[x], saturated);
            }
            for (std::size_t x = t + 1; x < end; ++x)
                reach[x] = total - reach[x] - (below[x] - f[x]);
            std::fill(below + t, below + end, 0);
        } else {
            for (std::size_t q = t; q < end; ++q) {
                std::uint64_t group = 0;
                for (int c = tree_[q].firstChild; c >= 0; c = tree_[static_cast<std::size_t>(c)].nextSibling)
                    group = add_capped(group, f[c], saturated);
                std::uint64_t earlier = 0;
                for (int c = tree_[q].firstChild; c >= 0;
                     c = tree_[static_cast<std::size_t>(c)].nextSibling) {
                    const NodeState& node = tree_[static_cast<std::size_t>(c)];
                    reach[c] = sibling_step(link, f, node.prevSibling, node.nextSibling, earlier, group, f[c],
                                            saturated);
                    earlier = add_capped(earlier, f[c], saturated);
                }
            }
        }
        for (std::size_t x = t + 1; x < end; ++x)
            g[x] = in_domain(level, x) ? times_capped(value[x], reach[x], saturated) : 0;
        std::fill(reach + t, reach + end, 0);
        std::swap(f, g);
    }
    std::uint64_t sum = 0;
    for (std::size_t x = t + 1; x < end; ++x)
        sum = add_capped(sum, f[x], saturated);
    return sum;
}

std::uint64_t CompactMatcher::count_up_to(int cut, bool& saturated)
{
    const std::size_t n = tree_.size();
    const int levels = static_cast<int>(levels_.size());
    const bool words = cut >= kMostLevels;
    // Every entry of a level counted is written before it is read.
    counts_.resize(static_cast<std::size_t>(levels) * n);
    inner_.resize(n);
    for (int l = levels - 1; l >= 0; --l) {
        const Level& level = levels_[static_cast<std::size_t>(l)];
        if (level.number > cut)
            continue;
        const std::uint64_t levelBit = bit(l);
        const bool inherits = inheritMask_ & levelBit;
        int children = 0;
        while (children < level.childCount &&
               levels_[static_cast<std::size_t>(level.firstChild + children)].number <= cut)
            ++children;
        std::uint64_t* here = counts_.data() + static_cast<std::size_t>(l) * n;
        if (children == 0 && !inherits) {
            // A leaf of the fragment (or of the stage): the node and its word.
            const bool anyWord = !words || level.leafWord < 0;
            const std::uint64_t wordBit = anyWord ? 0 : bit(level.leafWord);
            for (std::size_t t = 0; t < n; ++t)
                here[t] = (tree_[t].pass & levelBit) && (anyWord || (tree_[t].wordsBelow & wordBit)) ? 1 : 0;
            continue;
        }
        // Below the level, with its node at t: the fragment leaf's word
        // (left to the word stage while the enumeration is partial), then the
        // children's segments.
        for (std::size_t t = 0; t < n; ++t) {
            const bool needed = inherits || (tree_[t].pass & levelBit);
            inner_[t] = needed && (!words || level.childCount > 0 || level.leafWord < 0 ||
                                   (tree_[t].wordsBelow & bit(level.leafWord)))
                            ? 1
                            : 0;
        }
        // The children split into segments at "unknown" links: segments are
        // placed independently (the product), the levels of one segment in
        // order, each linked to the one before it.
        segment_.resize(n);
        for (int s = 0; s < children;) {
            int e = s + 1;
            bool branches = false;
            while (e < children) {
                const std::uint8_t link =
                    levels_[static_cast<std::size_t>(level.firstChild + e - 1)].nextLink;
                if (link == LinkNextUnknown)
                    break;
                branches = branches || link == LinkNextBranches;
                ++e;
            }
            const int m = e - s;
            const int from = level.firstChild + s;
            const bool descendants = levels_[static_cast<std::size_t>(from)].ancestor;
            if (branches) {
                for (std::size_t t = 0; t < n; ++t)
                    if (inner_[t])
                        inner_[t] = times_capped(inner_[t], segment_by_subtrees(from, m, cut, t, saturated),
                                                 saturated);
                s = e;
                continue;
            }
            // Sibling links only: the placements among the children of each
            // node q, summed over q's subtree for descendants.
            std::fill(segment_.begin(), segment_.end(), 0);
            const std::uint64_t* first = counts_.data() + static_cast<std::size_t>(from) * n;
            if (m == 1) {
                for (std::size_t t = 1; t < n; ++t) {
                    std::uint64_t& up = segment_[static_cast<std::size_t>(tree_[t].parent)];
                    up = add_capped(up, first[t], saturated);
                }
            } else {
                stage_.assign(2 * n, 0);
                std::uint64_t* f = stage_.data();
                std::uint64_t* g = stage_.data() + n;
                for (std::size_t q = 0; q < n; ++q) {
                    if (tree_[q].firstChild < 0 || (!descendants && !inner_[q]))
                        continue;
                    for (int c = tree_[q].firstChild; c >= 0;
                         c = tree_[static_cast<std::size_t>(c)].nextSibling)
                        f[c] = first[c];
                    for (int k = 1; k < m; ++k) {
                        const std::uint8_t link = levels_[static_cast<std::size_t>(from + k - 1)].nextLink;
                        const std::uint64_t* value = counts_.data() + static_cast<std::size_t>(from + k) * n;
                        std::uint64_t group = 0;
                        for (int c = tree_[q].firstChild; c >= 0;
                             c = tree_[static_cast<std::size_t>(c)].nextSibling)
                            group = add_capped(group, f[c], saturated);
                        std::uint64_t earlier = 0;
                        for (int c = tree_[q].firstChild; c >= 0;
                             c = tree_[static_cast<std::size_t>(c)].nextSibling) {
                            const NodeState& node = tree_[static_cast<std::size_t>(c)];
                            const std::uint64_t reach = sibling_step(
                                link, f, node.prevSibling, node.nextSibling, earlier, group, f[c], saturated);
                            g[c] = value[c] ? times_capped(value[c], reach, saturated) : 0;
                            earlier = add_capped(earlier, f[c], saturated);
                        }
                        std::swap(f, g);
                    }
                    std::uint64_t runs = 0;
                    for (int c = tree_[q].firstChild; c >= 0;
                         c = tree_[static_cast<std::size_t>(c)].nextSibling)
                        runs = add_capped(runs, f[c], saturated);
                    segment_[q] = runs;
                }
            }
            if (descendants)
                for (std::size_t t = n; t-- > 1;) {
                    std::uint64_t& up = segment_[static_cast<std::size_t>(tree_[t].parent)];
                    up = add_capped(up, segment_[t], saturated);
                }
            for (std::size_t t = 0; t < n; ++t)
                if (inner_[t])
                    inner_[t] = times_capped(inner_[t], segment_[t], saturated);
            s = e;
        }
        // The level's node at each place: itself, or for an inheriting
        // level also a conjoin below that takes the place's function.
        for (std::size_t t = 0; t < n; ++t)
            here[t] = (tree_[t].pass & levelBit) ? inner_[t] : 0;
        if (inherits)
            for (const InheritCell& cell : inheritCells_)
                if (cell.pass & levelBit)
                    here[cell.place] = add_capped(here[cell.place], inner_[cell.node], saturated);
    }
    std::uint64_t total = 0;
    for (std::size_t t = 0; t < n; ++t)
        total = add_capped(total, counts_[t], saturated);
    return total;
}

bool CompactMatcher::judge(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes, int& count)
{
    if (labels_.Bind(file)) {
        wordAnswers_.Clear();
        emptyWord_ = kDecline;
        if (WordRecord* empty = NewWordRecord()) {
            emptyWord_ = test_word(empty);
            DeleteWord(empty);
        }
    }
    // Root with a word: loading splits it.
    if (nodes[0].word)
        return false;
    const std::size_t n = nodes.size();
    tree_.assign(n, NodeState{});
    lastChild_.assign(n, -1);
    // The nodes hung as AttachNodeByIndent hangs them.
    int shift = 0;
    for (std::size_t i = 1; i < n; ++i) {
        NodeState& node = tree_[i];
        int d = static_cast<int>(nodes[i].indent) + shift;
        const int p = tree_[i - 1].number;
        if (d == 0) {
            d = 1;
            shift = 1;
        }
        if (d > p && !nodes[i - 1].word) {
            node.parent = static_cast<int>(i - 1);
            node.number = p + 1;
        } else {
            if (d > p)
                d = p;
            node.number = d;
            int at = static_cast<int>(i - 1);
            if (tree_[static_cast<std::size_t>(at)].parent < 0)
                return false; // a root with a word: declined above
            while (d < tree_[static_cast<std::size_t>(at)].number &&
                   tree_[static_cast<std::size_t>(tree_[static_cast<std::size_t>(at)].parent)].parent >= 0)
                at = tree_[static_cast<std::size_t>(at)].parent;
            node.parent = tree_[static_cast<std::size_t>(at)].parent;
        }
        NodeState& parent = tree_[static_cast<std::size_t>(node.parent)];
        if (parent.firstChild < 0) {
            parent.firstChild = static_cast<int>(i);
        } else {
            const int before = lastChild_[static_cast<std::size_t>(node.parent)];
            tree_[static_cast<std::size_t>(before)].nextSibling = static_cast<int>(i);
            node.prevSibling = before;
        }
        lastChild_[static_cast<std::size_t>(node.parent)] = static_cast<int>(i);
    }
    // Each subtree ends where the next node outside it begins (record order
    // is pre-order); only branches links look at whole subtrees.
    for (std::size_t i = needEnds_ ? n : 0; i-- > 0;) {
        NodeState& node = tree_[i];
        if (node.end == 0)
            node.end = static_cast<int>(i) + 1;
        if (node.parent >= 0) {
            NodeState& parent = tree_[static_cast<std::size_t>(node.parent)];
            parent.end = std::max(parent.end, node.end);
        }
    }
    const int levels = static_cast<int>(levels_.size());
    const auto work = [this](const CachedLabel* entry, int shape) { return work_out_label(entry, shape); };
    labelAnswers_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const CompactNodeView& view = nodes[i];
        NodeState& node = tree_[i];
        // A line kept whole: only parsing knows it.
        if (view.label == CompactWholeLine)
            return false;
        const int shape = view.word ? CompactLabelOneWord : CompactLabelNoWord;
        const std::uint64_t labels = labels_.Answer(file, view.label, shape, kDecline, work);
        if (labels & kDecline)
            return false;
        labelAnswers_[i] = labels;
        const bool leafNode = node.firstChild < 0;
        std::uint64_t word = 0;
        if (view.word)
            word = words_.empty() && plain_word(view.word, view.wordLength)
                       ? 0
                       : word_answer(view.word, view.wordLength);
        else if (leafNode)
            word = emptyWord_; // loading gives a leaf without a word an empty one
        if (word & kDecline)
            return false;
        node.word = word;
        if (inheritMask_) {
            const CachedLabel* entry = CompactTreeLabel(file, view.label);
            if (!entry || entry->block.empty())
                return false;
            node.function = entry->block[LabelFunctionField];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t passed = 0;
        // Only the levels whose label test the node passes.
        for (std::uint64_t left = labelAnswers_[i]; left; left &= left - 1) {
            const int l = __builtin_ctzll(left);
            if (l < levels && passes(levels_[static_cast<std::size_t>(l)], l, i, i, labelAnswers_[i]))
                passed |= bit(l);
        }
        tree_[i].pass = passed;
    }
    // The words below each node (its own for a corpus leaf).
    for (NodeState& node : tree_)
        node.wordsBelow = node.firstChild >= 0 ? 0 : node.word;
    for (std::size_t i = n; i-- > 1;)
        tree_[static_cast<std::size_t>(tree_[i].parent)].wordsBelow |= tree_[i].wordsBelow;
    // A conjoin may stand for an inheriting level in the place of each
    // coordination above it while the nodes on the way up are conjoins,
    // with that place's function.
    inheritCells_.clear();
    if (inheritMask_ && WordClassIds.conjoin != 0) {
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t a = i;
            for (int k = 1; tree_[a].function == WordClassIds.conjoin && tree_[a].parent >= 0 && k < 128;
                 ++k) {
                a = static_cast<std::size_t>(tree_[a].parent);
                const std::uint64_t labels = inherited_labels(file, nodes[i], tree_[a].function);
                if (labels & kDecline)
                    return false;
                std::uint64_t passed = 0;
                for (int l = 0; l < levels; ++l)
                    if ((inheritMask_ & bit(l)) &&
                        passes(levels_[static_cast<std::size_t>(l)], l, i, a, labels))
                        passed |= bit(l);
                if (passed)
                    inheritCells_.push_back({i, a, passed});
            }
        }
    }
    bool saturated = false;
    const std::uint64_t total = count_up_to(kMostLevels, saturated);
    if (saturated)
        return false;
    if (!boundStages_) {
        // The enumeration holds at most the partial arrangements of two steps
        // at once, each at most the final count (see the header): far from
        // the store's limit, nothing overflows.
        if (total * 4 > capacity_)
            return false;
    } else {
        // Partial arrangements may come to nothing here: bound each stage
        // of the enumeration (the entries filled in the order of the
        // fragment's numbers) by every placement of its levels, as every
        // node that passes its test were a candidate, and the words not yet
        // placed. A stage holds its own arrangements and those of the stage
        // before it still waiting, and one more slot.
        std::uint64_t before = 0;
        for (int e = 0; e < levels; ++e) {
            const std::uint64_t stage = count_up_to(e, saturated);
            if (saturated || (before + stage + 1) * 2 > capacity_)
                return false;
            before = stage;
        }
    }
    count = static_cast<int>(total);
    return true;
}

CompactMatcher* NewCompactMatcher(const CQUERY* leaf)
{
    auto* matcher = new CompactMatcher;
    if (!matcher->Prepare(leaf)) {
        delete matcher;
        return nullptr;
    }
    return matcher;
}

void DeleteCompactMatcher(CompactMatcher* matcher) { delete matcher; }

bool CompactMatchAnswers(CompactMatcher* matcher, const CQUERY* leaf, CompactTreeFile* file,
                         const std::vector<CompactNodeView>& nodes, int& count)
{
    count = 0;
    return matcher && matcher->Answer(leaf, file, nodes, count);
}

CompactMatchTally CompactMatchCounts(const CompactMatcher* matcher)
{
    return matcher ? matcher->tally : CompactMatchTally{};
}
