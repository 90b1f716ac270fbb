// tree_prefilter.cpp: the fragment leaf's test of a compact tree record.
#include "query/tree_prefilter.h"

#include "core/charset_compare.h"
#include "corpus/feature_slots.h"
#include "corpus/node_label.h"
#include "corpus/tree_label_cache.h"
#include "corpus/tree_node.h"
#include "corpus/word_class_ids.h"
#include "corpus/word_record.h"
#include "query/compact_label_answers.h"
#include "query/cquery.h"
#include "query/cquery_services.h"
#include "query/fragment_order.h"
#include "query/fragment_words.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/symbol_modes.h"
#include "query/tree_stage_label_cache.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// One bit per fragment node and per fragment word; bit 62 of a label answer
// says that the label puts a link record on its node.
constexpr int kMostTests = 62;
constexpr std::uint64_t kLinks = 1ull << 62;
// The answers kept by word text are forgotten past this many.
constexpr std::size_t kMostWordAnswers = 1 << 16;
// After this many records a prefilter that rejected fewer than one in this
// many is no longer asked.
constexpr std::uint32_t kTrialRecords = 256;
constexpr std::uint32_t kLeastRejectedShare = 8;
// The registry's state of a record whose leaves are not matched in trees.
constexpr int kRecordHeldBack = 2;

constexpr int kNoWord = CompactLabelNoWord;
constexpr int kOneWord = CompactLabelOneWord;
constexpr int kSeveralWords = CompactLabelSeveralWords;

// The flag bits loading may set or clear after the label was put on a node.
constexpr std::uint32_t kLoadedFlagBits = LabelBitIgnored | LabelBitPartIgnored | LabelBitDiscontinuous;
constexpr std::uint32_t kIgnoredStates[] = {0, LabelBitIgnored, LabelBitPartIgnored};

std::uint64_t bit(int i) { return 1ull << i; }

std::uint64_t low_bits(int n) { return n >= 64 ? ~0ull : bit(n) - 1; }

// The globals the node and word tests read, set as gathering sets them
// from the leaf's options, and put back as they were.
class MatcherGlobals {
public:
    explicit MatcherGlobals(int options) : comparison_(ComparisonOptions), mask_(MatcherMask)
    {
        ComparisonOptions = static_cast<std::uint8_t>(options >> 6);
        MatcherMask = static_cast<std::uint8_t>(options & 63);
    }
    ~MatcherGlobals()
    {
        ComparisonOptions = comparison_;
        MatcherMask = mask_;
    }
    MatcherGlobals(const MatcherGlobals&) = delete;
    MatcherGlobals& operator=(const MatcherGlobals&) = delete;

private:
    std::uint8_t comparison_;
    std::uint8_t mask_;
    SymbolModeScope symbolMode_; // put back after the two above
};

// Maps keyed by text, looked up by a view of the file's bytes.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// What one corpus word allows: the fragment words whose text test it may
// pass, and the fragment nodes needing a word that it may serve.
struct WordAnswer {
    std::uint64_t words = 0;
    std::uint64_t nodes = 0;
    int shape = kOneWord; // the label's word shape; -1 when the word could not be made
};

} // namespace

class TreePrefilter {
public:
    bool Prepare(const CQUERY* leaf);
    bool Rejects(const CQUERY* leaf, CompactTreeFile* file, const std::vector<CompactNodeView>& nodes);
    bool WorthAsking() const { return judged_ < kTrialRecords || rejected_ * kLeastRejectedShare >= judged_; }

private:
    struct NodeTest {
        const TreeNode* node;
        int word;     // the index of its word in words_ when pruning ties it to one, else -1
        bool logic;   // it has a node logic (else every label passes)
        bool inherit; // a conjoin may stand for it with its coordination's function
        bool link;    // it must be a ditto part or discontinuous: have a link record
    };

    bool same_preparation(const CQUERY* leaf) const
    {
        return leaf->orderRecords == records_ && leaf->orderCount == recordCount_ &&
               leaf->workingCopy == workingCopy_ && leaf->options == options_;
    }
    bool judge(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes);
    void bind_file(CompactTreeFile* file);
    std::uint64_t label_mask(CompactTreeFile* file, std::uint32_t label, int shape);
    std::uint64_t work_out_label(const CachedLabel& entry, int shape);
    const WordAnswer& word_answer(const char* text, std::uint32_t length);
    WordAnswer test_word(const WordRecord* word) const;

    const OrderRecord* records_ = nullptr;
    int recordCount_ = 0;
    const TreeNode* workingCopy_ = nullptr;
    std::uint32_t options_ = 0;
    std::vector<NodeTest> tests_;
    std::vector<const WordRecord*> words_; // fragment words with a text to test
    std::uint64_t allNodes_ = 0;
    std::uint64_t allWords_ = 0;
    std::uint64_t wordNeeded_ = 0; // node tests tied to a word
    std::uint64_t linkNeeded_ = 0; // node tests that need a link record

    // Answers by label text and word text, kept under one grammar generation.
    CompactLabelAnswers labels_;
    TextMap<WordAnswer> wordAnswers_;
    WordAnswer noWord_;
    WordAnswer anyWord_;
    std::optional<LabelTestScope> labelTests_; // open while a record is tested
    std::uint32_t judged_ = 0;
    std::uint32_t rejected_ = 0;
    std::vector<NodeLabel> scratch_;
};

bool TreePrefilter::Prepare(const CQUERY* leaf)
{
    if (!leaf || leaf->firstChild || (leaf->flags & PropNegated) || leaf->type != QueryFragment ||
        !leaf->workingCopy || !leaf->orderRecords || leaf->orderCount <= 0)
        return false;
    if (QueryRecordState(leaf->record) == kRecordHeldBack)
        return false;
    records_ = leaf->orderRecords;
    recordCount_ = leaf->orderCount;
    workingCopy_ = leaf->workingCopy;
    options_ = leaf->options;
    // The fragment words gathered: only their lists are sure to belong to
    // this tree when pruning reads them.
    std::vector<const WordRecord*> recordWords;
    for (int i = 0; i < recordCount_; ++i)
        if (const WordRecord* word = records_[i].word())
            recordWords.push_back(word);
    auto word_index = [this](const WordRecord* word) {
        for (std::size_t j = 0; j < words_.size(); ++j)
            if (words_[j] == word)
                return static_cast<int>(j);
        words_.push_back(word);
        return static_cast<int>(words_.size()) - 1;
    };
    for (const WordRecord* word : recordWords)
        if (word->text)
            word_index(word);
    for (int i = 0; i < recordCount_; ++i) {
        const TreeNode* node = records_[i].node();
        if (!node || !node->spec)
            continue; // no candidate is ever gathered for it: nothing to learn
        const std::uint8_t option = node->spec->optionByte;
        NodeTest test{node, -1, node->spec->logic != nullptr, (option & OptionInheritCJ) != 0,
                      (option & (OptionDitto | OptionDiscontinuous)) != 0};
        // Pruning runs with two records or more; it keeps only the node
        // candidates of a fragment leaf whose word is a candidate of the
        // leaf's fragment word.
        const WordRecord* word = node->word;
        if (recordCount_ >= 2 && !node->firstChild && word && word->text)
            for (const WordRecord* gathered : recordWords)
                if (gathered == word)
                    test.word = word_index(word);
        tests_.push_back(test);
    }
    if (tests_.size() > kMostTests || words_.size() > kMostTests)
        return false;
    allNodes_ = low_bits(static_cast<int>(tests_.size()));
    allWords_ = low_bits(static_cast<int>(words_.size()));
    for (std::size_t i = 0; i < tests_.size(); ++i) {
        if (tests_[i].word >= 0)
            wordNeeded_ |= bit(static_cast<int>(i));
        if (tests_[i].link)
            linkNeeded_ |= bit(static_cast<int>(i));
    }
    anyWord_ = {allWords_, allNodes_, -1};
    return true;
}

void TreePrefilter::bind_file(CompactTreeFile* file)
{
    if (labels_.Bind(file)) {
        wordAnswers_.clear();
        WordRecord* empty = NewWordRecord();
        noWord_ = empty ? test_word(empty) : anyWord_;
        DeleteWord(empty);
        // A node without a word may have children, whose words the node
        // candidates of a fragment leaf may take.
        noWord_.nodes = allNodes_;
        noWord_.shape = kNoWord;
    }
}

std::uint64_t TreePrefilter::work_out_label(const CachedLabel& entry, int shape)
{
    std::uint64_t mask = 0;
    if (entry.block.empty()) {
        // No label: only a node without logic passes.
        for (std::size_t i = 0; i < tests_.size(); ++i)
            if (!tests_[i].logic)
                mask |= bit(static_cast<int>(i));
        return mask;
    }
    if (!ScratchCompactLabel(entry, shape, kLoadedFlagBits, scratch_))
        return allNodes_;
    const std::uint32_t flags = LabelFlagBits(scratch_.data());
    const bool conjoin = WordClassIds.conjoin != 0 && scratch_[LabelFunctionField] == WordClassIds.conjoin;
    std::uint64_t open = 0;
    for (std::size_t i = 0; i < tests_.size(); ++i) {
        if (!tests_[i].logic || (tests_[i].inherit && conjoin))
            mask |= bit(static_cast<int>(i));
        else
            open |= bit(static_cast<int>(i));
    }
    if (!open)
        return mask;
    if (!labelTests_)
        labelTests_.emplace(records_, recordCount_);
    for (std::uint32_t ignored : kIgnoredStates)
        for (std::uint32_t discontinuous : {0u, LabelBitDiscontinuous}) {
            scratch_[LabelFlagField] = (flags | ignored | discontinuous) + 1;
            for (std::size_t i = 0; i < tests_.size(); ++i)
                if ((open & bit(static_cast<int>(i))) &&
                    FragmentLabelMatches(tests_[i].node, scratch_.data())) {
                    mask |= bit(static_cast<int>(i));
                    open &= ~bit(static_cast<int>(i));
                }
            if (!open)
                return mask;
        }
    return mask;
}

std::uint64_t TreePrefilter::label_mask(CompactTreeFile* file, std::uint32_t label, int shape)
{
    // Loading gives a node a link record only for a label with a
    // discontinuity number, or when it splits the node's word.
    return labels_.Answer(file, label, shape, allNodes_ | kLinks, [this](const CachedLabel* entry, int s) {
        return entry ? work_out_label(*entry, s) | (entry->discontinuity != 0 ? kLinks : 0)
                     : allNodes_ | kLinks;
    });
}

WordAnswer TreePrefilter::test_word(const WordRecord* word) const
{
    WordAnswer answer;
    for (std::size_t j = 0; j < words_.size(); ++j)
        if (WordTextMatches(words_[j], word))
            answer.words |= bit(static_cast<int>(j));
    for (std::size_t i = 0; i < tests_.size(); ++i)
        if (tests_[i].word >= 0 && (answer.words & bit(tests_[i].word)))
            answer.nodes |= bit(static_cast<int>(i));
    return answer;
}

const WordAnswer& TreePrefilter::word_answer(const char* text, std::uint32_t length)
{
    const std::string_view key(text, length);
    if (auto at = wordAnswers_.find(key); at != wordAnswers_.end())
        return at->second;
    WordAnswer answer = anyWord_;
    // The word as loading makes it: trimmed, split at blanks, normalised.
    if (WordRecord* word = NewWordRecord()) {
        InitWordFromText(word, text, nullptr, nullptr);
        if (word->text && std::strchr(word->text, ' ')) {
            answer.shape = kSeveralWords; // its parts may have any word
        } else {
            NormaliseWord(word);
            answer = test_word(word);
        }
        DeleteWord(word);
    }
    if (wordAnswers_.size() >= kMostWordAnswers)
        wordAnswers_.clear();
    return wordAnswers_.emplace(std::string(key), answer).first->second;
}

bool TreePrefilter::Rejects(const CQUERY* leaf, CompactTreeFile* file,
                            const std::vector<CompactNodeView>& nodes)
{
    if (!leaf || !file || nodes.empty() || !same_preparation(leaf))
        return false;
    ++judged_;
    const bool rejected = judge(file, nodes);
    rejected_ += rejected;
    return rejected;
}

bool TreePrefilter::judge(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes)
{
    const MatcherGlobals globals(static_cast<int>(options_));
    bind_file(file);
    // The label tests, when some are needed, answer from the tables of the
    // leaf's logic until the record is done.
    struct CloseLabelTests {
        std::optional<LabelTestScope>& scope;
        ~CloseLabelTests() { scope.reset(); }
    } closeLabelTests{labelTests_};
    std::uint64_t nodesFound = 0;
    std::uint64_t wordsFound = 0;
    bool links = false; // some node of the tree may have a link record
    for (const CompactNodeView& node : nodes) {
        if (node.label == CompactWholeLine)
            return false;
        const WordAnswer* word = &noWord_;
        if (node.word)
            word = &word_answer(node.word, node.wordLength);
        const std::uint64_t answer = word->shape >= 0 ? label_mask(file, node.label, word->shape)
                                                      : label_mask(file, node.label, kOneWord) |
                                                            label_mask(file, node.label, kSeveralWords);
        links = links || (answer & kLinks) || (word->shape != kNoWord && word->shape != kOneWord);
        nodesFound |= answer & allNodes_ & (~wordNeeded_ | word->nodes);
        wordsFound |= word->words;
        if ((links ? nodesFound : nodesFound & ~linkNeeded_) == allNodes_ && wordsFound == allWords_)
            return false;
    }
    // Without a link record anywhere in the tree no node is a ditto part or
    // discontinuous.
    if (!links)
        nodesFound &= ~linkNeeded_;
    return nodesFound != allNodes_ || wordsFound != allWords_;
}

TreePrefilter* NewTreePrefilter(const CQUERY* leaf)
{
    auto* prefilter = new TreePrefilter;
    if (!prefilter->Prepare(leaf)) {
        delete prefilter;
        return nullptr;
    }
    return prefilter;
}

void DeleteTreePrefilter(TreePrefilter* prefilter) { delete prefilter; }

bool TreePrefilterRejects(TreePrefilter* prefilter, const CQUERY* leaf, CompactTreeFile* file,
                          const std::vector<CompactNodeView>& nodes)
{
    return prefilter && prefilter->Rejects(leaf, file, nodes);
}

bool TreePrefilterWorthAsking(const TreePrefilter* prefilter)
{
    return prefilter && prefilter->WorthAsking();
}
