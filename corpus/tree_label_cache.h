// tree_label_cache.h: the labels the tree line parser worked out, by the text
// they were read from, so that a label text met again (corpora repeat a few
// thousand labels over and over) is put on its node by copying instead of by
// reading its names and looking them up again.
//
// An entry holds everything parsing the label text alone leaves on a bare
// node: the label block (capacity included), the extra features, the
// discontinuity number, the ignored state, the grammar check and the flag word.
// The whole cache is forgotten when the grammar changes (GrammarGeneration).
#pragma once

#include "corpus/node_label.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class EL;
class TreeNode;

struct CachedLabel {
    std::vector<NodeLabel> block; // the label's whole block, none for no label
    std::vector<std::pair<EL*, std::uint8_t>> extraFeatures;
    std::int32_t discontinuity = 0;
    std::int32_t ignored = 0;
    std::uint8_t grammarCheck = 0;
};

// The entry of the label text, or none.
const CachedLabel* FindCachedLabel(std::string_view text);
// Keeps what the label text left on `parsed` (a node that was bare before);
// the entry kept, or none when the cache holds too much to take more.
const CachedLabel* StoreCachedLabel(std::string_view text, const TreeNode& parsed);
// Gives a bare node (no label, extra features, link record or fragment
// information; ignored 0) the entry's label; false when memory ran out, with
// the node as bare as before.
bool ApplyCachedLabel(TreeNode* node, const CachedLabel& entry);
// Forgets every entry.
void ClearLabelCache();
// A number that changes whenever the cache forgets its entries (a grammar
// change, a full cache, ClearLabelCache): entries had under one number stay
// valid while it stays.
std::uint64_t LabelCacheEpoch();

// ---- the plain line shape (tree_line_parser.cpp) ----

// The length of the label text when the tree line has the plain shape
// "FUNC,CAT(features) {word}" (then `word` is its "{", or none when only
// blanks follow the label), else 0.
std::size_t PlainTreeLineLabelLength(const char* text, const char*& word);
// The entry of a label text, parsed and kept when the cache lacks it; none
// when it cannot be kept.
const CachedLabel* CachedLabelOfText(std::string_view label_text);
// What parsing a plain line leaves on a bare node, from the entry of its label
// text and its word (the text between the "{" and the last "}", none for a
// line without a word); false when memory ran out.
bool ApplyPlainTreeLine(TreeNode* node, const CachedLabel& entry, const char* word);
