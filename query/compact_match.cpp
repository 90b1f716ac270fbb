// compact_match.cpp: the match of a fragment of plain parent links and adjacent
// siblings counted on a compact tree record.
#include "query/compact_match.h"

#include "core/charset_compare.h"
#include "corpus/node_label.h"
#include "corpus/tree_label_cache.h"
#include "corpus/tree_node.h"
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
constexpr std::uint8_t kStructureHandled = StructRoot | StructNotRoot | StructLeaf | StructNotLeaf;
constexpr std::uint8_t kWordConditions = WordFirst | WordNotFirst | WordLast | WordNotLast;

std::uint64_t bit(int i) { return 1ull << i; }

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
        int wordTest;  // index in words_ of the word the node test tries on a corpus leaf, or -1
        int firstChild = -1;
        int childCount = 0;
        int leafWord = -1; // a fragment leaf's word in words_, -1 when any word passes
        // The link to the next sibling level: 0 (right after it), LinkNextAfter
        // (somewhere after it) or LinkNextUnknown (none, or no next sibling).
        std::uint8_t nextLink = LinkNextUnknown;
    };

    bool same_preparation(const CQUERY* leaf) const
    {
        return leaf->orderRecords == records_ && leaf->orderCount == recordCount_ &&
               leaf->workingCopy == workingCopy_ && leaf->options == options_;
    }
    // Appends the node as the next level; `implied` are structure bits the
    // shape makes hold. False for a node the matcher does not cover.
    bool add_level(const TreeNode* node, std::uint8_t implied);
    // Appends the children of level l as one sibling group; false for a
    // group the matcher does not cover.
    bool add_children(std::size_t l);
    int word_index(const WordRecord* word);
    bool judge(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes, int& count);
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

    CompactLabelAnswers labels_;
    WordAnswers wordAnswers_;
    std::uint64_t emptyWord_ = 0; // the answer of a leaf without a word
    std::optional<LabelTestScope> labelTests_;
    std::vector<NodeLabel> scratch_;

    // Per record node, reused from record to record.
    struct NodeState {
        int parent = -1;
        int number = 0;
        int firstChild = -1;
        int nextSibling = -1;
        std::uint64_t pass = 0;       // bit l: it passes the node test of level l
        std::uint64_t word = 0;       // the word answer of a leaf
        std::uint64_t wordsBelow = 0; // the word answers of the leaves below it
    };
    std::vector<int> lastChild_;
    std::vector<NodeState> tree_;
    // counts_[l * n + t]: the arrangements of the fragment below level l
    // (level l included) with level l standing for record node t.
    std::vector<std::uint64_t> counts_;
    std::vector<std::uint64_t> segment_;
};

bool CompactMatcher::add_level(const TreeNode* node, std::uint8_t implied)
{
    const NodeSpec* spec = node->spec;
    if (!spec || static_cast<int>(levels_.size()) >= kMostLevels)
        return false;
    const auto structure = static_cast<std::uint8_t>(spec->structureByte & ~implied);
    if ((spec->linkByte & LinkParentMask) > LinkParentAncestor || (structure & ~kStructureHandled) ||
        (spec->optionByte & ~kOptionsPassed) || (spec->wordByte & kWordConditions))
        return false;
    Level level{node, structure, (spec->linkByte & LinkParentMask) == LinkParentAncestor,
                spec->logic != nullptr, -1};
    if (node->word && node->word->text && (structure & StructLeaf))
        level.wordTest = word_index(node->word);
    levels_.push_back(level);
    return true;
}

bool CompactMatcher::add_children(std::size_t l)
{
    const TreeNode* first = levels_[l].node->firstChild;
    levels_[l].firstChild = static_cast<int>(levels_.size());
    if (first && !first->nextSibling) {
        levels_[l].childCount = 1;
        return add_level(first, 0);
    }
    // Two or more children, nothing skipped, no word order between them.
    // Each is linked to the next by the default link (the next sibling,
    // nothing kept between them), "after" (N+: a later sibling) or "unknown"
    // (N?: no relation). The first two need both children of one parent, so
    // the two are both children or both descendants; preparation marks them
    // "not last" and "not first", which hold for every group counted.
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
            if ((link != 0 && link != LinkNextAfter && link != LinkNextUnknown) ||
                (spec->wordByte & WordNextMask) != WordNextUnknown)
                return false;
        }
        const bool tied = before && (before->spec->linkByte & LinkNextMask) != LinkNextUnknown;
        if (tied && (spec->linkByte & LinkParentMask) != (before->spec->linkByte & LinkParentMask))
            return false;
        std::uint8_t implied = 0;
        if (tied)
            implied |= StructNotFirst;
        if (link != LinkNextUnknown)
            implied |= StructNotLast;
        if (!add_level(child, implied))
            return false;
        levels_.back().nextLink = link;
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
    if (!add_level(workingCopy_, 0))
        return false;
    for (std::size_t l = 0; l < levels_.size(); ++l)
        if (levels_[l].node->firstChild && !add_children(l))
            return false;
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
        if (parent.firstChild < 0)
            parent.firstChild = static_cast<int>(i);
        else
            tree_[static_cast<std::size_t>(lastChild_[static_cast<std::size_t>(node.parent)])].nextSibling =
                static_cast<int>(i);
        lastChild_[static_cast<std::size_t>(node.parent)] = static_cast<int>(i);
    }
    const int levels = static_cast<int>(levels_.size());
    const auto work = [this](const CachedLabel* entry, int shape) { return work_out_label(entry, shape); };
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
        const bool leafNode = node.firstChild < 0;
        std::uint64_t word = 0;
        if (view.word)
            word = word_answer(view.word, view.wordLength);
        else if (leafNode)
            word = emptyWord_; // loading gives a leaf without a word an empty one
        if (word & kDecline)
            return false;
        node.word = word;
        std::uint64_t passed = 0;
        for (int l = 0; l < levels; ++l) {
            if (!(labels & bit(l)))
                continue;
            const Level& level = levels_[static_cast<std::size_t>(l)];
            if (l > 0 && i == 0)
                continue;
            if (leafNode && level.wordTest >= 0 && (level.structure & StructLeaf) &&
                !(word & bit(level.wordTest)))
                continue;
            if (leafNode ? (level.structure & StructNotLeaf) : (level.structure & StructLeaf))
                continue;
            if ((level.structure & StructRoot) && i != 0)
                continue;
            if ((level.structure & StructNotRoot) && i == 0)
                continue;
            passed |= bit(l);
        }
        node.pass = passed;
    }
    // The words below each node (its own for a corpus leaf).
    for (NodeState& node : tree_)
        node.wordsBelow = node.firstChild >= 0 ? 0 : node.word;
    for (std::size_t i = n; i-- > 1;)
        tree_[static_cast<std::size_t>(tree_[i].parent)].wordsBelow |= tree_[i].wordsBelow;
    // A node standing for a fragment leaf: it passes the leaf's node test
    // and holds a word of the leaf's word (a corpus leaf its own; a fragment
    // leaf that must be a corpus leaf passes only corpus leaves).
    const auto stands_for_leaf = [](const NodeState& node, int level, int word) {
        return (node.pass & bit(level)) && (word < 0 || (node.wordsBelow & bit(word)));
    };
    // The arrangements counted from the fragment leaves up, each level once
    // its children are done (they come after it).
    // Past kCap a count is far beyond the store and the record is declined
    // (a capped count is never taken for a true one).
    constexpr std::uint64_t kCap = 1ull << 40;
    bool saturated = false;
    const auto add = [&saturated](std::uint64_t a, std::uint64_t b) {
        if (a + b < kCap)
            return a + b;
        saturated = true;
        return kCap;
    };
    const auto times = [&saturated](std::uint64_t a, std::uint64_t b) {
        if (!b || a < kCap / b)
            return a * b;
        saturated = true;
        return kCap;
    };
    counts_.assign(static_cast<std::size_t>(levels) * n, 0);
    for (int l = levels - 1; l >= 0; --l) {
        const Level& level = levels_[static_cast<std::size_t>(l)];
        std::uint64_t* here = counts_.data() + static_cast<std::size_t>(l) * n;
        const std::uint64_t levelBit = bit(l);
        if (level.childCount == 0) {
            for (std::size_t t = 0; t < n; ++t)
                here[t] = stands_for_leaf(tree_[t], l, level.leafWord) ? 1 : 0;
            continue;
        }
        // The children split into segments at "unknown" links: segments are
        // placed independently (the product), the levels of one segment in
        // order among the children of one node (for descendants: of the node
        // or of a node below it), each right after the one before it or
        // somewhere after it as its link says (every sibling is kept: no
        // skipping, no ignored material, no ditto parts).
        for (std::size_t t = 0; t < n; ++t)
            here[t] = (tree_[t].pass & levelBit) ? 1 : 0;
        segment_.resize(n);
        for (int s = 0; s < level.childCount;) {
            int e = s + 1;
            while (e < level.childCount &&
                   levels_[static_cast<std::size_t>(level.firstChild + e - 1)].nextLink != LinkNextUnknown)
                ++e;
            const int m = e - s;
            const int from = level.firstChild + s;
            const bool descendants = levels_[static_cast<std::size_t>(from)].ancestor;
            const std::uint64_t* first = counts_.data() + static_cast<std::size_t>(from) * n;
            if (m == 1) {
                // One level: the sum over the node's children, in one pass.
                std::fill(segment_.begin(), segment_.end(), 0);
                for (std::size_t t = 1; t < n; ++t) {
                    std::uint64_t& up = segment_[static_cast<std::size_t>(tree_[t].parent)];
                    up = add(up, first[t]);
                }
            } else {
                for (std::size_t t = 0; t < n; ++t) {
                    segment_[t] = 0;
                    if (!descendants && !here[t])
                        continue;
                    // ending[k]: placements of the segment's first k + 1
                    // levels with level k at the current child; earlier[k]:
                    // at any child before it.
                    std::uint64_t ending[kMostLevels];
                    std::uint64_t earlier[kMostLevels];
                    std::fill(ending, ending + m, 0);
                    std::fill(earlier, earlier + m, 0);
                    std::uint64_t runs = 0;
                    for (int y = tree_[t].firstChild; y >= 0;
                         y = tree_[static_cast<std::size_t>(y)].nextSibling) {
                        std::uint64_t ways = 1; // to place level k at y
                        for (int k = 0; k < m; ++k) {
                            const std::uint64_t now =
                                ways ? times(ways, first[static_cast<std::size_t>(k) * n +
                                                         static_cast<std::size_t>(y)])
                                     : 0;
                            if (k + 1 < m)
                                ways = levels_[static_cast<std::size_t>(from + k)].nextLink == 0 ? ending[k]
                                                                                                 : earlier[k];
                            else
                                runs = add(runs, now);
                            ending[k] = now;
                            earlier[k] = add(earlier[k], now);
                        }
                    }
                    segment_[t] = runs;
                }
            }
            if (descendants)
                for (std::size_t t = n; t-- > 1;) {
                    std::uint64_t& up = segment_[static_cast<std::size_t>(tree_[t].parent)];
                    up = add(up, segment_[t]);
                }
            for (std::size_t t = 0; t < n; ++t)
                if (here[t])
                    here[t] = times(here[t], segment_[t]);
            s = e;
        }
    }
    const std::uint64_t* top = counts_.data();
    std::uint64_t total = 0;
    for (std::size_t t = 0; t < n; ++t)
        total = add(total, top[t]);
    // The enumeration holds at most the partial arrangements of two steps at
    // once, each at most the final count (see the header): far from the
    // store's limit, nothing overflows.
    if (saturated || total * 4 > capacity_)
        return false;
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
