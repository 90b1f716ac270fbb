// compact_match.cpp: the match of a one-node or chain fragment counted on a
// compact tree record.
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

// The symbol mode as it was, put back at the end of a scope.
class SymbolModeScope {
public:
    SymbolModeScope() : lexical_(SymbolModeLexical), variant_(TagKeyVariant) {}
    ~SymbolModeScope()
    {
        if (SymbolModeLexical != lexical_ || TagKeyVariant != variant_)
            SetSymbolMode(lexical_ != 0, variant_);
    }
    SymbolModeScope(const SymbolModeScope&) = delete;
    SymbolModeScope& operator=(const SymbolModeScope&) = delete;

private:
    std::uint8_t lexical_;
    std::uint32_t variant_;
};

struct LabelTestScope {
    LabelTestScope(const OrderRecord* records, int count) { BeginLabelTests(records, count); }
    ~LabelTestScope() { EndLabelTests(); }
    LabelTestScope(const LabelTestScope&) = delete;
    LabelTestScope& operator=(const LabelTestScope&) = delete;
};

} // namespace

class CompactMatcher {
public:
    bool Prepare(const CQUERY* leaf);
    bool Answer(const CQUERY* leaf, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes,
                int& count);
    CompactMatchTally tally;

private:
    // One fragment node of the chain, the root first.
    struct Level {
        const TreeNode* node;
        std::uint8_t structure;
        bool ancestor; // linked to the level above as a descendant, not a child
        bool logic;    // has a node logic (else every label passes)
        int wordTest;  // index in words_ of the word the node test tries on a corpus leaf, or -1
    };

    bool same_preparation(const CQUERY* leaf) const
    {
        return leaf->orderRecords == records_ && leaf->orderCount == recordCount_ &&
               leaf->workingCopy == workingCopy_ && leaf->options == options_;
    }
    // Appends the node as the next level; `implied` are structure bits the
    // shape makes hold. False for a node the matcher does not cover.
    bool add_level(const TreeNode* node, std::uint8_t implied);
    int word_index(const WordRecord* word);
    bool judge(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes, int& count);
    std::uint64_t work_out_label(const CachedLabel* entry, int shape);
    std::uint64_t word_answer(const char* text, std::uint32_t length);
    std::uint64_t test_word(const WordRecord* word) const;

    const OrderRecord* records_ = nullptr;
    int recordCount_ = 0;
    const TreeNode* workingCopy_ = nullptr;
    std::uint32_t options_ = 0;
    // The chain, the root first; with `pair_` its last two are the leaves
    // under the one before them, in order.
    std::vector<Level> levels_;
    bool pair_ = false;
    std::vector<const WordRecord*> words_; // fragment words with a text to test
    int leafWords_[2] = {-1, -1};          // the fragment leaves' words in words_, -1 when any word passes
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
        std::uint8_t children = 0;    // it has some
        std::uint64_t pass = 0;       // bit l: it passes the node test of level l
        std::uint64_t word = 0;       // the word answer of a leaf
        std::uint64_t count = 0;      // chains from it
        std::uint64_t below = 0;      // chains from its children or descendants
        std::uint64_t wordsBelow = 0; // the word answers of the leaves below it
    };
    std::vector<int> lastChild_;
    std::vector<NodeState> tree_;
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
    // The chain, down to a leaf or to a node with two leaves.
    const TreeNode* node = workingCopy_;
    for (;;) {
        if (!add_level(node, 0))
            return false;
        const TreeNode* child = node->firstChild;
        if (!child)
            break;
        if (!child->nextSibling) {
            node = child;
            continue;
        }
        // Two leaves, the second the next sibling of the first (next link 0,
        // no word order between them), both children, not descendants.
        const TreeNode* second = child->nextSibling;
        if (second->nextSibling || child->firstChild || second->firstChild || !child->spec || !second->spec ||
            (child->spec->linkByte & (LinkParentMask | LinkNextMask)) != 0 ||
            (second->spec->linkByte & LinkParentMask) != 0 ||
            (child->spec->wordByte & WordNextMask) != WordNextUnknown || (options_ & MatchSkipBits))
            return false;
        // "Not last" and "not first" (preparation marks siblings so) hold
        // for every pair counted: each has the other beside it, in searched
        // material.
        pair_ = true;
        if (!add_level(child, StructNotLast) || !add_level(second, StructNotFirst))
            return false;
        break;
    }
    // The records: every node, then the words of the leaves, in order.
    const int nodes = static_cast<int>(levels_.size());
    const int leaves = pair_ ? 2 : 1;
    if (recordCount_ != nodes + leaves || leaf->orderExtra != nodes)
        return false;
    for (int i = 0; i < nodes; ++i)
        if (!records_[i].node())
            return false;
    for (int k = 0; k < leaves; ++k) {
        const TreeNode* leafNode = levels_[static_cast<std::size_t>(nodes - leaves + k)].node;
        const WordRecord* word = leafNode->word;
        if (!word || records_[nodes + k].word() != word || (k == 0 && word->previous) ||
            (k == leaves - 1 && word->next))
            return false;
        leafWords_[k] = word->text ? word_index(word) : -1;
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
        tree_[static_cast<std::size_t>(node.parent)].children = 1;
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
        const bool leafNode = !node.children;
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
        node.wordsBelow = node.children ? 0 : node.word;
    for (std::size_t i = n; i-- > 1;)
        tree_[static_cast<std::size_t>(tree_[i].parent)].wordsBelow |= tree_[i].wordsBelow;
    // A node standing for a fragment leaf: it passes the leaf's node test
    // and holds a word of the leaf's word (a corpus leaf its own; a fragment
    // leaf that must be a corpus leaf passes only corpus leaves).
    const auto stands_for_leaf = [](const NodeState& node, int level, int word) {
        return (node.pass & bit(level)) && (word < 0 || (node.wordsBelow & bit(word)));
    };
    // Chains counted from the fragment leaf up: `count` the chains of the
    // current level down from the node.
    constexpr std::uint64_t kCap = 1ull << 40;
    int bottom = levels - 1;
    if (!pair_) {
        for (NodeState& node : tree_)
            node.count = stands_for_leaf(node, bottom, leafWords_[0]) ? 1 : 0;
    } else {
        // The pairs of children one right after the other that stand for
        // the two leaves (every sibling is kept: no skipping, no ignored
        // material, no ditto parts).
        bottom = levels - 3;
        for (NodeState& node : tree_)
            node.below = 0;
        lastChild_.assign(n, -1);
        for (std::size_t i = 1; i < n; ++i) {
            const auto p = static_cast<std::size_t>(tree_[i].parent);
            const int before = lastChild_[p];
            lastChild_[p] = static_cast<int>(i);
            if (before >= 0 &&
                stands_for_leaf(tree_[static_cast<std::size_t>(before)], levels - 2, leafWords_[0]) &&
                stands_for_leaf(tree_[i], levels - 1, leafWords_[1]))
                ++tree_[p].below;
        }
        const std::uint64_t bottomBit = bit(bottom);
        for (NodeState& node : tree_)
            node.count = (node.pass & bottomBit) ? node.below : 0;
    }
    for (int l = bottom - 1; l >= 0; --l) {
        // below: the chains of level l+1 from the node's children (descendants).
        if (levels_[static_cast<std::size_t>(l) + 1].ancestor) {
            // Subtree sums, less the node's own.
            for (NodeState& node : tree_)
                node.below = node.count;
            for (std::size_t i = n; i-- > 1;) {
                std::uint64_t& up = tree_[static_cast<std::size_t>(tree_[i].parent)].below;
                up = std::min(kCap, up + tree_[i].below);
            }
            for (NodeState& node : tree_)
                node.below -= std::min(node.below, node.count);
        } else {
            for (NodeState& node : tree_)
                node.below = 0;
            for (std::size_t i = 1; i < n; ++i) {
                std::uint64_t& up = tree_[static_cast<std::size_t>(tree_[i].parent)].below;
                up = std::min(kCap, up + tree_[i].count);
            }
        }
        const std::uint64_t levelBit = bit(l);
        for (NodeState& node : tree_)
            node.count = (node.pass & levelBit) ? node.below : 0;
    }
    std::uint64_t total = 0;
    for (const NodeState& node : tree_)
        total = std::min(kCap, total + node.count);
    // The enumeration holds at most the chains of two levels at once: far
    // from the store's limit, nothing overflows.
    if (total * 4 > capacity_)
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
