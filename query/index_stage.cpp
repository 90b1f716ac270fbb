// index_stage.cpp: the index stage of the fragment matcher: node and word
// lookups intersected into candidate sentences, repeated node patterns, and
// the decision whether the index answer is final.
//
// Two sibling paths and whether one corpus node may stand for both ends
// (x first, codes of the next links on the way from x towards y):
//
//   x -0-> . -4-> y      only forward steps: never
//   x -0-> . -8-> y      one step back can undo one forward step: maybe
//   x -12-> . -0-> y     "before or after", "different branches" or no test
//                        on the way: maybe
#include "query/index_stage.h"

#include "core/charset_compare.h"
#include "core/proposition.h"
#include "core/services.h"
#include "corpus/corpus_index.h"
#include "corpus/hitset.h"
#include "corpus/hitset_algebra.h"
#include "corpus/index_lookups.h"
#include "corpus/posting_filter.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/highlight_record.h"
#include "query/matcher_state.h"
#include "query/node_logic.h"
#include "query/node_spec.h"
#include "query/pattern_chars.h"
#include "query/position_sets.h"
#include "query/set_form.h"
#include "query/wild_prop.h"

#include <algorithm>
#include <iterator>
#include <vector>

HitSetChunk* NodeHits = nullptr;
std::uint32_t NodeHitCount = 0;
std::uint32_t NodeHitTotal = 0;
HitSetChunk* FragmentHits = nullptr;
std::uint32_t FragmentHitCount = 0;
std::uint32_t FragmentHitTotal = 0;
bool NothingConstrained = true;
PostingTotals* IndexTotals = nullptr;
int CandidateMode = 0;
bool NarrowIndexLookups = true;

namespace {

HitSetChunk* no_answer(TreeNode*, int, int, PostingTotals*, int, std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    return nullptr;
}

HitSetChunk* no_sentences(std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    return nullptr;
}

bool no_ldb_index() { return false; }

bool no_index_key(const WordRecord*) { return false; }

IndexStageServices g_services{no_answer, no_sentences, no_ldb_index, no_index_key};

bool has_text(const TreeNode* node) { return node->word && node->word->text; }

bool inherits_cj(const TreeNode* node) { return node->spec && (node->spec->optionByte & OptionInheritCJ); }

// The bare test of the lookups: the mode follows the node's actual children.
bool bare_by_children(const TreeNode* node)
{
    const NodeSpec* spec = node->spec;
    if (!spec || !spec->logic)
        return false;
    const int mode = node->firstChild ? 6 : ~4;
    return NodeLogicIsBare(spec->logic, mode);
}

// A node the lookups and the repeat counts pass over.
bool passed_over(const TreeNode* node)
{
    if (node->spec && !inherits_cj(node) && bare_by_children(node))
        return true;
    if (IsWordIndexNode(node))
        return true;
    return node->spec && node->spec->repeatCount == 0;
}

void release_fragment_hits()
{
    DeleteHitSet(FragmentHits);
    FragmentHits = nullptr;
    FragmentHitCount = FragmentHitTotal = 0;
}

void free_highlights(TreeNode* node)
{
    FreeHighlightChain(node->highlight);
    node->highlight = nullptr;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        free_highlights(child);
}

void preorder(TreeNode* node, std::vector<TreeNode*>& out)
{
    out.push_back(node);
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        preorder(child, out);
}

// Whether some node on the way from the node up to (not including) the
// ancestor may stretch: an ancestor parent link or the inherit-if-conjoin bit.
bool flexible_path(const TreeNode* node, const TreeNode* ancestor, int& steps)
{
    bool flexible = false;
    steps = 0;
    for (const TreeNode* n = node; n && n != ancestor; n = n->parent) {
        ++steps;
        if (n->spec && ((n->spec->linkByte & LinkParentMask) == LinkParentAncestor ||
                        (n->spec->optionByte & OptionInheritCJ)))
            flexible = true;
    }
    return flexible;
}

// The nodes whose distinct corpus nodes a repeat count stands for.
using Group = std::vector<TreeNode*>;

bool may_meet_any(const Group& group, TreeNode* node)
{
    return std::any_of(group.begin(), group.end(), [node](TreeNode* g) { return MayCoincide(g, node); });
}

} // namespace

IndexStageServices SetIndexStageServices(const IndexStageServices* services)
{
    IndexStageServices old = g_services;
    g_services =
        services ? *services : IndexStageServices{no_answer, no_sentences, no_ldb_index, no_index_key};
    if (!g_services.searchByKind)
        g_services.searchByKind = no_answer;
    if (!g_services.allSentences)
        g_services.allSentences = no_sentences;
    if (!g_services.ldbIndexPresent)
        g_services.ldbIndexPresent = no_ldb_index;
    if (!g_services.wordHasIndexKey)
        g_services.wordHasIndexKey = no_index_key;
    return old;
}

// ---------------------------------------------------------------------------
// Tests behind the decisions

bool NodeHasPlainPattern(const TreeNode* node)
{
    const NodeSpec* spec = node->spec;
    if (!spec || !spec->logic)
        return true;
    int mode = ~0;
    const std::uint8_t pair = spec->structureByte & (StructLeaf | StructNotLeaf);
    if (pair == StructNotLeaf)
        mode = 6;
    else if (pair == StructLeaf)
        mode = 24;
    return NodeLogicIsBare(spec->logic, mode);
}

int CountNonIndexNodes(const TreeNode* fragment)
{
    if (!fragment)
        return 0;
    int count = (NodeHasPlainPattern(fragment) ? 0 : 1) + (has_text(fragment) ? 1 : 0);
    for (const TreeNode* child = fragment->firstChild; child; child = child->nextSibling)
        count += CountNonIndexNodes(child);
    return count;
}

bool WordHasIndexKey(const WordRecord* word) { return word && g_services.wordHasIndexKey(word); }

bool IsWordIndexNode(const TreeNode* node)
{
    const NodeSpec* spec = node->spec;
    if (!spec || (spec->structureByte & (StructLeaf | StructNotLeaf)) != StructLeaf)
        return false;
    if (!has_text(node) || !WordHasIndexKey(node->word))
        return false;
    return !(spec->optionByte & OptionInheritCJ) || CodedWordKeys;
}

bool IsIndexOnlyNode(const TreeNode* node)
{
    const NodeSpec* spec = node->spec;
    if (inherits_cj(node) && !CodedWordKeys && !(spec->logic && LogicLeavesFunctionFree(spec->logic)))
        return false;
    const std::uint8_t structure = spec ? spec->structureByte : 0;
    if (node->word) {
        if (spec && spec->wordByte > 7)
            return false;
        if (node->word->text && !WordHasIndexKey(node->word))
            return false;
        return (structure & (StructLeaf | StructNotLeaf)) == StructLeaf;
    }
    if (node->parent)
        return false;
    if (structure & ~(StructLeaf | StructNotLeaf))
        return false;
    if (!node->firstChild)
        return true;
    return NodeHasPlainPattern(node);
}

bool IsBareLeafRoot(const TreeNode* node)
{
    const NodeSpec* spec = node->spec;
    return g_services.ldbIndexPresent() && !node->parent && spec && spec->wordByte < 8 &&
           spec->structureByte == StructLeaf && !has_text(node);
}

bool FragmentIsIndexOnly(TreeNode* fragment)
{
    if (!fragment)
        return false;
    const int k = CountNonIndexNodes(fragment);
    const bool single = !fragment->parent && !fragment->firstChild;
    const NodeSpec* spec = fragment->spec;
    const std::uint8_t structure = spec ? spec->structureByte : 0;
    const std::uint8_t options = spec ? spec->optionByte : 0;
    if (k == 0) {
        if (g_services.ldbIndexPresent())
            return single && (structure & ~(StructLeaf | StructNotLeaf)) == 0;
        return single && structure == 0 && (options & 244) == 0;
    }
    if (k > 2)
        return false;
    std::vector<TreeNode*> nodes;
    preorder(fragment, nodes);
    TreeNode* decider = nullptr;
    for (TreeNode* n : nodes)
        if (has_text(n) || !NodeHasPlainPattern(n)) {
            decider = n;
            break;
        }
    if (!decider)
        return false;
    if (k == 1)
        return IsIndexOnlyNode(decider) || IsBareLeafRoot(decider);
    return g_services.ldbIndexPresent() && decider == fragment && decider->spec &&
           decider->spec->wordByte <= 7 && IsWordIndexNode(decider);
}

// ---------------------------------------------------------------------------
// Lookups

HitSetChunk* SearchIndexForWord(WordRecord* word)
{
    NodeHits = nullptr;
    NodeHitCount = NodeHitTotal = 0;
    TreeNode* leaf = word ? word->leaf : nullptr;
    if (!leaf)
        return nullptr;
    if (word->text && IsStarOnlyPattern(word->text))
        NodeHits = g_services.searchByKind(leaf, IndexKindNodeAndWord, MatcherMask | IndexMaskWithWord,
                                           IndexTotals, CandidateMode, NodeHitCount, NodeHitTotal);
    else if (IsWordIndexNode(leaf))
        NodeHits = g_services.searchByKind(leaf, IndexKindFragmentNode, MatcherMask, IndexTotals,
                                           CandidateMode, NodeHitCount, NodeHitTotal);
    else
        NodeHits = g_services.searchByKind(leaf, IndexKindWord, MatcherMask, IndexTotals, CandidateMode,
                                           NodeHitCount, NodeHitTotal);
    return NodeHits;
}

bool CombineNodeCandidates()
{
    const bool first = NothingConstrained;
    NothingConstrained = false;
    if (first) {
        FragmentHits = NodeHits;
        FragmentHitCount = NodeHitCount;
        FragmentHitTotal = NodeHitTotal;
        NodeHits = nullptr;
        if (FragmentHits && FragmentHitCount == 0) {
            release_fragment_hits();
        }
        return FragmentHits != nullptr;
    }
    if (!NodeHits || NodeHitCount == 0) {
        DeleteHitSet(NodeHits);
        NodeHits = nullptr;
        release_fragment_hits();
        return false;
    }
    FragmentHits = IntersectHitSets(NodeHits, FragmentHits, FragmentHitCount, FragmentHitTotal, CombineMin);
    NodeHits = nullptr;
    if (FragmentHits && FragmentHitCount == 0)
        release_fragment_hits();
    return FragmentHits != nullptr;
}

bool QueryNodeIndex(TreeNode* node)
{
    bool lookUp = true;
    if (has_text(node)) {
        SearchIndexForWord(node->word);
        if (!CombineNodeCandidates())
            return false;
        if (IsWordIndexNode(node))
            lookUp = false;
    }
    if (lookUp && !inherits_cj(node)) {
        // Nothing to look up for a node without logic or with a bare one.
        if (!node->spec || !node->spec->logic || bare_by_children(node))
            lookUp = false;
    }
    if (lookUp) {
        const std::uint32_t repeat = node->spec ? node->spec->repeatCount : 1;
        if (repeat > 0) {
            NodeHits = g_services.searchByKind(node, IndexKindNodeAndWord, MatcherMask, IndexTotals,
                                               CandidateMode, NodeHitCount, NodeHitTotal);
            if (repeat > 1 && NodeHits)
                NodeHits = PruneCandidateListMinCount(NodeHits, NodeHitCount, NodeHitTotal,
                                                      static_cast<std::int32_t>(repeat));
            if (!CombineNodeCandidates())
                return false;
        }
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        if (!NothingConstrained && !FragmentHits)
            break;
        if (!QueryNodeIndex(child))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lookups narrowed to the candidates so far

namespace {

// Candidates up to this part of the corpus's sentences narrow the later
// lookups; more would save too little of the reading to pay for the walk.
constexpr std::uint32_t kNarrowingShare = 3;

// Later lookups read only the sentences still wanted: the candidates so far,
// when they are few enough and fewer than the filter wanted before.
void narrow_to_candidates(PostingFilterScope& filter, std::uint32_t& sentences)
{
    if (!FragmentHits || FragmentHitCount == 0)
        return;
    if (filter.WantedCount() != 0 && FragmentHitCount >= filter.WantedCount())
        return;
    if (sentences == 0)
        sentences = std::max<std::uint32_t>(CorpusSentenceEstimate(), 1);
    if (FragmentHitCount <= sentences / kNarrowingShare)
        filter.Narrow(FragmentHits);
}

// The word lookups of the fragment in preorder (QueryNodeIndex's first step
// at each node with a word).
bool query_words(TreeNode* node, PostingFilterScope& filter, std::uint32_t& sentences)
{
    if (has_text(node)) {
        narrow_to_candidates(filter, sentences);
        SearchIndexForWord(node->word);
        if (!CombineNodeCandidates())
            return false;
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (!query_words(child, filter, sentences))
            return false;
    return true;
}

// QueryNodeIndex without the word lookups, each lookup narrowed.
bool query_labels(TreeNode* node, PostingFilterScope& filter, std::uint32_t& sentences)
{
    bool lookUp = !(has_text(node) && IsWordIndexNode(node));
    if (lookUp && !inherits_cj(node)) {
        if (!node->spec || !node->spec->logic || bare_by_children(node))
            lookUp = false;
    }
    if (lookUp) {
        const std::uint32_t repeat = node->spec ? node->spec->repeatCount : 1;
        if (repeat > 0) {
            narrow_to_candidates(filter, sentences);
            NodeHits = g_services.searchByKind(node, IndexKindNodeAndWord, MatcherMask, IndexTotals,
                                               CandidateMode, NodeHitCount, NodeHitTotal);
            if (repeat > 1 && NodeHits)
                NodeHits = PruneCandidateListMinCount(NodeHits, NodeHitCount, NodeHitTotal,
                                                      static_cast<std::int32_t>(repeat));
            if (!CombineNodeCandidates())
                return false;
        }
    }
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling) {
        if (!NothingConstrained && !FragmentHits)
            break;
        if (!query_labels(child, filter, sentences))
            return false;
    }
    return true;
}

// Messages shown while a narrowed run is tried are held back and counted.
int g_held_messages = 0;

void hold_message(const char*, const char*, bool) { ++g_held_messages; }

// The index files whose damage is reported once each.
CorpusIndex** const kReportingIndexes[] = {&NodalIndex,   &NodalNumberIndex, &NodalWordIndex,
                                           &LdbIndex,     &LdbNumberIndex,   &LdbTIndex,
                                           &LexicalIndex, &MarkupIndex,      &TopTagIndex};

// The lookups of QueryNodeIndex, words first: a word's sentences are mostly
// few, and every later lookup reads its postings only where the candidates so
// far lie. The candidates are those of QueryNodeIndex: each lookup's answer is
// only narrowed to sentences the intersection keeps anyway, and the counts
// of the intersection (the least of the operands') do not depend on the
// order. When some sentence remains, every lookup of QueryNodeIndex has been
// made, each reading what it reads there (a narrowed posting is still read
// whole), so a run without messages is its run. A run that met a message (a
// damaged file, whose messages must come in fragment order) or left nothing
// (QueryNodeIndex may stop at other lookups) is undone: false, and the state
// is as before, the messages unshown and the damage not yet reported.
bool query_narrowed(TreeNode* fragment)
{
    bool reported[std::size(kReportingIndexes)];
    for (std::size_t i = 0; i < std::size(kReportingIndexes); ++i)
        reported[i] = *kReportingIndexes[i] && (*kReportingIndexes[i])->damageReported;
    const std::uint32_t selections = HeldBaseSelections();
    g_held_messages = 0;
    const ErrorBoxService shown = SetErrorBoxService(hold_message);
    {
        PostingFilterScope filter;
        std::uint32_t sentences = 0; // read when first needed
        if (query_words(fragment, filter, sentences))
            query_labels(fragment, filter, sentences);
    }
    SetErrorBoxService(shown);
    if (g_held_messages == 0 && (NothingConstrained || FragmentHits))
        return true;
    DeleteHitSet(NodeHits);
    NodeHits = nullptr;
    NodeHitCount = NodeHitTotal = 0;
    release_fragment_hits();
    NothingConstrained = true;
    for (std::size_t i = 0; i < std::size(kReportingIndexes); ++i)
        if (*kReportingIndexes[i])
            (*kReportingIndexes[i])->damageReported = reported[i];
    // A base selection first read in the run undone is read again, so that
    // its damage is reported as the plain run reports it.
    if (g_held_messages > 0)
        FreeBaseSelectionsBut(selections);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Repeated node patterns

bool DepthsCompatible(TreeNode* a, TreeNode* b, TreeNode** common)
{
    TreeNode* c = a;
    while (c && !(b == c || b->IsDescendantOf(c)))
        c = c->parent;
    if (common)
        *common = c;
    if (a->parent == b->parent)
        return true;
    if (!c || c == a || c == b)
        return false;
    int da = 0, db = 0;
    const bool fa = flexible_path(a, c, da);
    const bool fb = flexible_path(b, c, db);
    if (!fa && !fb)
        return da == db;
    if (fb && !fa)
        return da >= db;
    if (fa && !fb)
        return db >= da;
    return true;
}

bool MayCoincide(TreeNode* a, TreeNode* b)
{
    if (!b)
        return false;
    if (a == b)
        return true;
    TreeNode* common = nullptr;
    if (!DepthsCompatible(a, b, &common))
        return false;
    TreeNode* x = a == common ? nullptr : a->ChildOnPathTo(common);
    TreeNode* y = b == common ? nullptr : b->ChildOnPathTo(common);
    if (!x || !y || x == y)
        return false;
    if (y->PrecedesSibling(x))
        std::swap(x, y);
    int steps = 0, loose = 0, wide = 0, unknown = 0;
    for (TreeNode* s = x; s && s != y; s = s->nextSibling) {
        int code = s->spec ? s->spec->linkByte & LinkNextMask : LinkNextUnknown;
        if (code == LinkNextUnknown) {
            // No relation is tested: the tree stage lets one corpus node
            // stand for both.
            ++unknown;
            code = LinkNextEither;
        }
        ++steps;
        if (code >= LinkNextAdjacent)
            ++loose;
        if (code > LinkNextAdjacent)
            ++wide;
    }
    if (unknown > 0)
        return true;
    if (loose == 0 || steps == 1)
        return false;
    if (wide > 0)
        return true;
    // Forward steps of one or more, and steps of one kept sibling either
    // way: the path can come back to its start when the loose steps can
    // undo the others.
    return 2 * loose >= steps;
}

void CountRepeatedNodePatterns(TreeNode* fragment)
{
    std::vector<TreeNode*> nodes;
    preorder(fragment, nodes);
    std::vector<Group> groups(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        groups[i] = {nodes[i]};
        // Counts start afresh, so that a fragment asked twice is counted once.
        if (nodes[i]->spec)
            nodes[i]->spec->repeatCount = 1;
    }
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        TreeNode* a = nodes[i];
        if (!a->spec || passed_over(a))
            continue;
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            TreeNode* b = nodes[j];
            if (!b->spec || passed_over(b) || MayCoincide(a, b))
                continue;
            if (!a->spec->logic || !b->spec->logic)
                continue;
            const bool ha = inherits_cj(a);
            const bool hb = inherits_cj(b);
            WILD_PROP* la = a->spec->logic;
            WILD_PROP* lb = b->spec->logic;
            if (!(ha && !hb) && PROPOSITION::ChildrenCoveredBy(la, lb)) {
                if (ha == hb && PROPOSITION::EqualsWithNegation(la, lb)) {
                    // Every node a's count stands for must differ from b, and
                    // every node b's count stands for from a.
                    if (may_meet_any(groups[i], b) || may_meet_any(groups[j], a))
                        continue;
                    const bool aLarger = a->spec->repeatCount >= b->spec->repeatCount;
                    Group merged = aLarger ? groups[i] : groups[j];
                    merged.push_back(aLarger ? b : a);
                    b->spec->repeatCount = std::max(a->spec->repeatCount, b->spec->repeatCount) + 1;
                    a->spec->repeatCount = 0;
                    groups[j] = std::move(merged);
                    break;
                }
                if (!may_meet_any(groups[j], a)) {
                    ++b->spec->repeatCount;
                    groups[j].push_back(a);
                }
                continue;
            }
            if (!(!ha && hb) && PROPOSITION::ChildrenCoveredBy(lb, la) && !may_meet_any(groups[i], b)) {
                ++a->spec->repeatCount;
                groups[i].push_back(b);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The stage

HitSetChunk* CollectFragmentCandidates(TreeNode* fragment, std::uint32_t& count, std::uint32_t& total,
                                       int searchOptions, PostingTotals* totals, int candidateMode)
{
    DeleteHitSet(FragmentHits);
    DeleteHitSet(NodeHits);
    FragmentHits = NodeHits = nullptr;
    FragmentHitCount = FragmentHitTotal = NodeHitCount = NodeHitTotal = 0;
    NothingConstrained = true;
    IndexTotals = totals;
    CandidateMode = candidateMode;
    MatcherMask = static_cast<std::uint8_t>(searchOptions & 63);
    ComparisonOptions = static_cast<std::uint8_t>((searchOptions >> 6) & 3);
    count = total = 0;
    if (!fragment)
        return nullptr;
    free_highlights(fragment);
    if (candidateMode)
        CountRepeatedNodePatterns(fragment);
    // Posting totals count every list whole: they are gathered the plain way.
    if (!NarrowIndexLookups || totals || !query_narrowed(fragment))
        QueryNodeIndex(fragment);
    MatcherMask = static_cast<std::uint8_t>(searchOptions & 63);
    if (NothingConstrained)
        return g_services.allSentences(count, total);
    HitSetChunk* result = FragmentHits;
    count = FragmentHitCount;
    total = FragmentHitTotal;
    // The set is the caller's now.
    FragmentHits = nullptr;
    FragmentHitCount = FragmentHitTotal = 0;
    return result;
}
