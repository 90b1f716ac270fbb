// tree_prefilter_support.h: the prefilter held to the tree stage. Every
// fragment shape gets a prepared leaf and its prefilter; each tree is given
// with its compact record, and wherever a prefilter rejects the record the
// leaf's match of the loaded tree must answer 0. Shared by the tests over
// hand-made trees, the sample corpus and the converted treebanks.
#pragma once

#include "cquery_test_support.h"
#include "tree_stage_shapes.h"

#include "corpus/compact_tree_file.h"
#include "query/tree_prefilter.h"

#include <string>
#include <vector>

class PrefilterCheck {
public:
    struct Entry {
        Shape shape;
        QueryPtr leaf;
        TreePrefilter* prefilter = nullptr;
        int rejected = 0; // records the prefilter rejected
        int matched = 0;  // trees the leaf matched (counted only where `matchAll`)
    };

    // Leaves and prefilters of the shapes, each made under its own options.
    explicit PrefilterCheck(const std::vector<Shape>& shapes)
    {
        const int saved = NewQueryOptionWord();
        for (const Shape& shape : shapes) {
            SetNewQueryOptionWord(shape.options);
            Entry entry;
            entry.shape = shape;
            entry.leaf = MatchableFragmentLeaf(shape.fragment);
            if (!entry.leaf) {
                ADD_FAILURE() << "the leaf of \"" << shape.fragment << "\" was not made";
                continue;
            }
            entry.prefilter = NewTreePrefilter(entry.leaf.get());
            entries.push_back(std::move(entry));
        }
        SetNewQueryOptionWord(saved);
    }
    ~PrefilterCheck()
    {
        for (Entry& entry : entries)
            DeleteTreePrefilter(entry.prefilter);
    }
    PrefilterCheck(const PrefilterCheck&) = delete;
    PrefilterCheck& operator=(const PrefilterCheck&) = delete;

    // The record of one tree against every leaf: a rejected tree must not
    // match. With `matchAll` every leaf is matched, to count its trees.
    void Tree(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes, TreeNode* tree,
              bool matchAll = false)
    {
        ++trees;
        const int saved = NewQueryOptionWord();
        for (Entry& entry : entries) {
            const bool rejected = TreePrefilterRejects(entry.prefilter, entry.leaf.get(), file, nodes);
            entry.rejected += rejected;
            if (!rejected && !matchAll)
                continue;
            SetNewQueryOptionWord(entry.shape.options & 63);
            TooManyArrangements = false;
            const int count = entry.leaf->MatchTree(tree, ChainCorpusWords(tree));
            entry.leaf->FreeMatchArrangements();
            entry.matched += count > 0;
            if (rejected && count != 0 && ++unsound <= 5)
                ADD_FAILURE() << "the prefilter rejected a tree \"" << entry.shape.fragment << "\" (options "
                              << entry.shape.options << ") matches " << count << " times:\n"
                              << WriteTreeString(tree);
        }
        TooManyArrangements = false;
        SetNewQueryOptionWord(saved);
    }

    int Rejected() const
    {
        int n = 0;
        for (const Entry& entry : entries)
            n += entry.rejected;
        return n;
    }
    const Entry* Find(const char* fragment) const
    {
        for (const Entry& entry : entries)
            if (std::string(entry.shape.fragment) == fragment)
                return &entry;
        return nullptr;
    }

    std::vector<Entry> entries;
    int trees = 0;
    int unsound = 0;
};

// Shapes beyond the tables that reach the prefilter's particular cases:
// words in and out of ditto chains, conjoins inheriting a function, ditto
// and discontinuous parts, ignored material and words deep down.
inline const Shape kPrefilterShapes[] = {
    {"CL\n VP\n  V :{'s}\n", 1},
    {"V :{'s}\n", 1},
    {"N :{york}\n", 1},
    {"N :{city}\n", 1},
    {"NP\n N :{new}\n", 1},
    {"N :{new york city}\n", 1},
    {"N [D+]\n", 1},
    {"N [D-]\n", 1},
    {"V [D+]\n", 1},
    {"ADV [D+]\n", 1},
    {"#CJ,NP\n N :{bob}\n", 1},
    {"#CJ,NP\n N :{ann}\n", 1},
    {"#SU,NP\n N\n", 1},
    {"#OD,NP\n", 1},
    {"#SU,ADJ\n", 1},
    {"#SU,ADJ :{red}\n", 1},
    {"ADV :{uh}\n", 1},
    {"ADV :{uh}\n", 2},
    {"ADV :{uh}\n", 3},
    {"AUX :{did}\n", 2},
    {"VP\n AUX\n V\n", 3},
    {"NP :{*}\n", 1},
    {"N :{*ing}\n", 1},
    {"CONJUNC :{and}\n", 1},
    {"CONJUNC :{AND}\n", 1 | 64},
    {"PUNC :{.}\n", 1},
    {"CL\n NP\n  N :{dog}\n VP\n  V :{chased}\n", 1},
    {"CL\n NP\n  N :{cat}\n", 1},
    {"~NP\n", 1},
    {"(ADV | ADJ) [L+]\n", 1},
};

// Both tables and the particular shapes.
inline std::vector<Shape> PrefilterShapes(int step = 1)
{
    std::vector<Shape> shapes = TreeStageShapes(step);
    shapes.insert(shapes.end(), std::begin(kPrefilterShapes), std::end(kPrefilterShapes));
    return shapes;
}
