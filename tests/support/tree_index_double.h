// tree_index_double.h: the lookups of the matcher's index stage answered by
// scanning trees in memory, for tests of the stage without index files. Each
// answer holds exactly the sentences (positions 1, 2, ... in tree order)
// where a corpus node or word fits, counted per sentence, which is what a
// complete index would answer: a node lookup honours the node's logic, its
// leaf pair and, with the word bit of the mask, a word at or below the node;
// a word lookup the word's text; a fragment-node lookup both on one leaf.
// Every call is recorded.
#pragma once

#include "query/index_stage.h"

#include <cstdint>
#include <vector>

class TreeNode;

struct IndexCall {
    int kind;
    int mask;
    TreeNode* node;
};

class TreeIndexDouble {
public:
    // Installs itself over the stage's services until destroyed.
    explicit TreeIndexDouble(std::vector<TreeNode*> trees, bool ldbIndex = true);
    ~TreeIndexDouble();
    TreeIndexDouble(const TreeIndexDouble&) = delete;
    TreeIndexDouble& operator=(const TreeIndexDouble&) = delete;

    std::vector<IndexCall> calls;
    bool ldbIndex;
    std::vector<TreeNode*> trees;

    // Sentence positions of a set, in order.
    static std::vector<std::uint32_t> Positions(const HitSetChunk* set);
    static std::vector<std::uint32_t> Counts(const HitSetChunk* set);

private:
    IndexStageServices saved_;
};
