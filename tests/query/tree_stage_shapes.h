// tree_stage_shapes.h: the tree stage held to the brute-force matcher over
// a set of trees, for fragments of every shape: the same sentences match,
// and each has as many distinct arrangements as the brute-force matcher
// counts embeddings (where it is not cut off). Shared by the tests over the
// sample's trees and over the converted treebanks.
#pragma once

#include "fragment_shapes.h"
#include "tree_stage_support.h"

#include <functional>
#include <iterator>
#include <vector>

// Shapes beyond those of the index stage: every next link and next-word
// link between siblings and cousins, deeper nesting, first and last words,
// roots, conjoins with children, ditto and material options, the skip
// classes and case folding.
inline const Shape kTreeStageShapes[] = {
    {"CL\n NP\n VP\n", 1},
    {"CL\n NP [N+]\n VP\n", 1},
    {"CL\n NP [N-]\n VP\n", 1},
    {"CL\n NP [NP]\n VP\n", 1},
    {"CL\n NP [NN]\n VP\n", 1},
    {"CL\n NP [N?]\n VP\n", 1},
    {"CL\n VP\n NP\n", 1},
    {"CL\n VP [N+]\n NP\n", 1},
    {"CL\n VP [NP]\n PUNC\n", 1 | 8},
    {"CL\n NP\n VP\n PUNC\n", 1},
    {"CL\n NP\n VP\n PUNC\n", 1 | 8},
    {"CL\n NP [N+]\n NP [N+]\n PUNC\n", 1},
    {"CL\n CL [P]\n", 1},
    {"CL\n NP [P]\n  N\n", 1},
    {"CL\n VP\n  V\n NP\n  N\n", 1},
    {"CL\n VP [N+]\n  V\n NP\n  ART\n  N\n", 1},
    {"NP\n ART\n ADJ [N+]\n N\n", 1},
    {"NP\n ADJ [N?]\n ADJ\n", 1},
    {"NP\n N [N?]\n N [N?]\n N\n", 1},
    {"PP\n PREP\n NP\n", 1},
    {"PP\n PREP\n NP\n  N\n", 1},
    {"CL [R+]\n NP\n VP\n", 1},
    {"NP [R-]\n N\n", 1},
    {"CL\n NP [f+]\n", 1},
    {"CL\n PUNC [l+]\n", 1},
    {"CL\n PUNC [l-]\n", 1},
    {"CL\n NP [f-]\n", 1},
    {"NP\n N [L+,l+]\n", 1},
    {"N :{*} [L+,fw+]\n", 1},
    {"PUNC :{*} [L+,lw+]\n", 1},
    {"PUNC :{*} [L+,lw+]\n", 1 | 8},
    {"N :{*} [L+,lw-]\n", 1},
    {"NP\n ART :{the} [W]\n N :{*}\n", 1},
    {"NP\n ART :{the} [W+]\n N :{*}\n", 1},
    {"NP\n ADJ :{*} [N?,W-]\n N :{*}\n", 1},
    {"NP\n ADJ :{*} [N?,WP]\n N :{*}\n", 1},
    {"NP\n N :{*} [N?,W?]\n N :{*}\n", 1},
    {"CL\n NP\n  ART :{the}\n VP\n  V :{*}\n", 1},
    {"CL\n NP :{*} [P,N?,W+]\n NP :{*} [P]\n", 1},
    {"CL\n NP [NN,P]\n NP [P]\n", 1},
    {"CL\n ADV [P,N-]\n V [P]\n", 1},
    {"V :{is}\n", 1},
    {"V :{Is}\n", 1 | 64},
    {"ART :{THE} [L+]\n", 1 | 64},
    {"ART :{THE} [L+]\n", 1},
    {"#SU,NP\n ART\n", 1},
    {"#OD,NP\n N\n", 1},
    {"#CJ,NP\n", 1},
    {"CL\n #SU,NP\n VP\n", 1},
    {"CONJUNC\n", 1 | 32},
    {"CL\n NP\n CONJUNC\n NP\n", 1},
    {"CL\n NP\n NP\n", 1 | 32},
    {"CL\n NP [N]\n VP\n", 1 | 16},
    {"NP\n", 2},
    {"NP\n", 3},
    {"CL\n NP\n VP\n", 3},
    {"N [D-]\n", 1},
    {"N [D+]\n N\n", 1},
    {"CL\n CL\n  NP\n  VP\n", 1},
};

// The trees of an owning list, for the comparisons below.
inline std::vector<TreeNode*> TreesOf(const std::vector<TreePtr>& owned)
{
    std::vector<TreeNode*> trees;
    for (const TreePtr& tree : owned)
        trees.push_back(tree.get());
    return trees;
}

// Every `step`-th shape of both tables.
inline std::vector<Shape> TreeStageShapes(int step = 1)
{
    std::vector<Shape> shapes;
    int seen = 0;
    for (const Shape& shape : kShapes)
        if (seen++ % step == 0)
            shapes.push_back(shape);
    for (const Shape& shape : kTreeStageShapes)
        if (seen++ % step == 0)
            shapes.push_back(shape);
    return shapes;
}

// Our count of the prepared fragment in each tree against the brute-force
// matcher's under the query's options (trees it cuts off are left out); the
// first few differences fail the test. True when some tree matched.
inline bool CountsAgreeWithBruteForce(TreeNode* fragment, int options, const std::vector<TreeNode*>& trees,
                                      const std::function<int(TreeNode*)>& ours)
{
    int wrong = 0;
    bool any = false;
    for (TreeNode* tree : trees) {
        const OracleResult oracle = MatchFragmentByBruteForce(fragment, tree, options);
        if (oracle.tooMany)
            continue;
        TooManyArrangements = false;
        const int count = ours(tree);
        any |= count > 0;
        if (count != oracle.count && ++wrong <= 3)
            ADD_FAILURE() << "ours " << count << (TooManyArrangements ? " (too many)" : "")
                          << ", brute force " << oracle.count << " in\n"
                          << WriteTreeString(tree);
    }
    TooManyArrangements = false;
    return any;
}

// Runs every `step`-th shape of both tables over the trees and compares with
// the brute-force matcher. Answers the number of shapes compared.
inline int CheckTreeStageAgainstBruteForce(const std::vector<TreeNode*>& trees, int* matchedShapes = nullptr,
                                           int step = 1)
{
    const std::vector<Shape> shapes = TreeStageShapes(step);
    int matched = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message()
                     << "fragment \"" << shape.fragment << "\" options " << shape.options);
        SetNewQueryOptionWord(shape.options & 63);
        PreparedFragment f(shape.fragment, shape.options);
        if (!f.root()) {
            ADD_FAILURE() << "the fragment was not read";
            continue;
        }
        matched += CountsAgreeWithBruteForce(f.root(), shape.options, trees, [&](TreeNode* tree) {
            return CountArrangements(f, tree, shape.options);
        });
    }
    if (matchedShapes)
        *matchedShapes = matched;
    return static_cast<int>(shapes.size());
}
