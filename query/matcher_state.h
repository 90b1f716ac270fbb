// matcher_state.h: what the index stage and the tree stage of the fragment
// matcher share: the query's material and skip bits, and which corpus nodes
// and words count when a test looks for the nearest sibling or word (the
// kept ones). The matcher works on one fragment at a time; this state is set
// at the start of each stage and read until the next.
#pragma once

#include "corpus/tree_node.h"
#include "corpus/word_record.h"

#include <cstdint>

// The query's search option bits 0-5: material 1 normal, 2 ignored (3 both);
// skip bits 8 punctuation and pauses, 16 discourse markers, 32 connectives
// and conjunctions.
extern std::uint8_t MatcherMask;
inline constexpr std::uint8_t MatchNormalMaterial = 1;
inline constexpr std::uint8_t MatchIgnoredMaterial = 2;
inline constexpr std::uint8_t MatchSkipPunctuation = 8;
inline constexpr std::uint8_t MatchSkipDiscourse = 16;
inline constexpr std::uint8_t MatchSkipConnectives = 32;
inline constexpr std::uint8_t MatchSkipBits = 8 | 16 | 32;

// The node's material (normal while `ignored` is below 1) is one MatcherMask searches.
inline bool NodeMaterialSearched(const TreeNode* node)
{
    const std::uint8_t material = node->ignored < 1 ? MatchNormalMaterial : MatchIgnoredMaterial;
    return (MatcherMask & material) != 0;
}
// The node belongs to a class the user's current search options pass over
// (the program-wide IgnoreOptions, not the query's): bit 8 PUNC and
// PAUSE, bit 16 DISMK unless CONNEC, bit 32 CONNEC and CONJUNC.
bool IsSkippedNode(const TreeNode* node);
// A node that counts in the nearest-sibling tests: its material searched,
// not skipped (when MatcherMask has a skip bit, unless `noSkipping`), and
// not a ditto part other than its chain's head (unless `anyPart`).
// The tests the stage makes for every node are inline (they run for most
// nodes of every tree); the skip classes stay out of line.
inline bool IsKeptNode(const TreeNode* node, bool noSkipping = false, bool anyPart = false)
{
    if (!NodeMaterialSearched(node))
        return false;
    if (!noSkipping && (MatcherMask & MatchSkipBits) && IsSkippedNode(node))
        return false;
    if (!anyPart && node->link && node->link->head && node->link->head != node)
        return false;
    return true;
}
// A word is kept when its leaf is.
inline bool IsKeptWord(const WordRecord* word) { return word && word->leaf && IsKeptNode(word->leaf); }
