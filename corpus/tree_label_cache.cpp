// tree_label_cache.cpp: labels by the text they were read from.
#include "corpus/tree_label_cache.h"

#include "core/byte_hash.h"
#include "corpus/grammar_state.h"
#include "corpus/term_cell.h"
#include "corpus/term_lists.h"
#include "corpus/tree_node.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// Grammars name a few hundred terms; corpora combine them into some thousands
// of labels. Past this many the cache is emptied and filled again.
constexpr std::size_t kMostEntries = 1 << 16;

// Label texts are short: they are hashed eight bytes at a step, each step
// one multiply, which costs less than the general string hash.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const
    {
        return static_cast<std::size_t>(HashBytes(text.data(), text.size()));
    }
};

struct Cache {
    std::uint64_t generation = 0;
    std::uint64_t epoch = 1;
    std::unordered_map<std::string, CachedLabel, TextHash, std::equal_to<>> entries;
};

Cache& cache()
{
    static Cache c;
    if (c.generation != GrammarGeneration) {
        c.entries.clear();
        c.generation = GrammarGeneration;
        ++c.epoch;
    }
    return c;
}

} // namespace

const CachedLabel* FindCachedLabel(std::string_view text)
{
    Cache& c = cache();
    auto found = c.entries.find(text);
    return found == c.entries.end() ? nullptr : &found->second;
}

const CachedLabel* StoreCachedLabel(std::string_view text, const TreeNode& parsed)
{
    Cache& c = cache();
    if (c.entries.size() >= kMostEntries) {
        c.entries.clear();
        ++c.epoch;
    }
    CachedLabel entry;
    if (parsed.label)
        entry.block.assign(parsed.label, parsed.label + NodeLabelCapacity(parsed.label));
    for (const TermCell* cell = parsed.extraFeatures; cell; cell = cell->next)
        entry.extraFeatures.emplace_back(cell->value, cell->flag);
    entry.discontinuity = parsed.Discontinuity();
    entry.ignored = parsed.ignored;
    entry.grammarCheck = parsed.grammarCheck;
    return &c.entries.insert_or_assign(std::string(text), std::move(entry)).first->second;
}

bool ApplyCachedLabel(TreeNode* node, const CachedLabel& entry)
{
    if (!entry.block.empty()) {
        node->label = NewNodeLabel(static_cast<int>(entry.block.size()));
        if (!node->label)
            return false;
        std::memcpy(node->label, entry.block.data(), entry.block.size() * sizeof(NodeLabel));
    }
    TermCell** tail = &node->extraFeatures;
    for (const auto& [term, flag] : entry.extraFeatures) {
        TermCell* cell = NewTermCell(term);
        if (!cell) {
            node->ClearLabel(true);
            return false;
        }
        cell->flag = flag;
        *tail = cell;
        tail = &cell->next;
    }
    if (entry.discontinuity != 0) {
        node->SetDiscontinuity(entry.discontinuity);
        if (!node->link) {
            node->ClearLabel(true);
            return false;
        }
    }
    node->ignored = entry.ignored;
    node->grammarCheck = entry.grammarCheck;
    return true;
}

void ClearLabelCache()
{
    Cache& c = cache();
    c.entries.clear();
    ++c.epoch;
}

std::uint64_t LabelCacheEpoch() { return cache().epoch; }
