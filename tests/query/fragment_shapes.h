// fragment_shapes.h: fragments of every shape checked against the
// brute-force matcher over a set of trees, with the index stage answered
// either by scanning the trees or by a built corpus's own indexes: the
// candidates hold every sentence that matches, and an index-only answer is
// exactly the matching sentences. Shared by the tests over the sample's trees
// and over the converted treebanks, as tree lists and as built corpora.
#pragma once

#include "corpus/tree_test_support.h"
#include "query/penn_trees.h"

#include "core/charset_compare.h"
#include "corpus/hitset.h"
#include "corpus/user_options.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "support/fragment_oracle.h"
#include "support/tree_index_double.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Shape {
    const char* fragment;
    int options; // the query's search options; the program-wide skip bits follow them
};

// Fragments of every shape: one node, parent and child, siblings under each
// next link, words, wildcard words, negated and multi-alternative logic,
// conjoins standing in for their coordination, ditto parts.
inline const Shape kShapes[] = {
    {"NP\n", 1},
    {"N(prop)\n", 1},
    {"SU,NP\n", 1},
    {"~NP\n", 1},
    {"(N | PRON)\n", 1},
    {"(~N & ~V)\n", 1},
    {"ADJ\n", 1},
    {"PUNC\n", 1},
    {"AVP [L-]\n", 1},
    {"CL [R+]\n", 1},
    {"NP [R-,L-,f+]\n", 1},
    {"N [l+]\n", 1 | 8},
    {"", 1}, // one bare node
    {"NP\n N\n", 1},
    {"CL\n SU,NP\n", 1},
    {"VP\n V(past)\n", 1},
    {"CL\n NP [P]\n", 1},
    {"CL\n N [P]\n", 1},
    {"NP\n ART :{the}\n", 1},
    {"NP\n N :{*}\n", 1},
    {"NP\n ART\n N\n", 1},
    {"NP\n ART [N+]\n N\n", 1},
    {"NP\n ADJ [NP]\n N\n", 1},
    {"NP\n N [N-]\n ART\n", 1},
    {"CL\n NP [NN,P]\n  N\n VP [P]\n  V\n", 1},
    {"CL\n NP [N?]\n AVP\n", 1},
    {"CL\n NP\n NP\n", 1},
    {"CL\n NP [N+]\n NP\n", 1},
    {"CL\n NP [NP]\n NP [NP]\n NP\n", 1},
    {"CL\n NP [N-]\n VP [N-]\n NP\n", 1},
    {"CL\n VP [N]\n PUNC\n", 1},
    {"CL\n VP [N]\n PUNC\n", 1 | 8},
    {"ART :{the} [L+]\n", 1},
    {"N [L+]\n", 1},
    {"V(past) [L+]\n", 1},
    {"~ADJ [L+]\n", 1},
    {"(ADV | ADJ) [L+]\n", 2},
    {"N :{*s} [L+]\n", 1},
    {"N :{the} [L+]\n", 1}, // a word stored under other labels only
    {"ADJ :{*ing} [L+]\n", 1},
    {"V :{*ed}\n", 1},
    {"NP :{we}\n", 1},
    {"CONJUNC :{and}\n", 1},
    {"NP\n ART :{a} [W]\n N :{*}\n", 1},
    {"CL\n NP :{*} [N-,W+]\n VP :{*}\n", 1},
    {"CL\n VP\n  V :{'s}\n", 1},
    {"CL\n PAUSE\n", 3},
    {"#SU,NP\n", 1},
    {"#CJ,NP\n N\n", 1},
    {"NP\n NP [N-]\n NP\n", 1},
    {"CL\n NP [f+]\n  N\n VP [l+]\n", 1},
    {"CL\n #SU,NP [N-]\n #NP [P]\n", 1},
    {"N [D+]\n", 1},
    {"N [D-,d-]\n", 1},
    {"N :{The} [L+,fw+]\n", 1 | 64},
    {"N :{the} [fw+]\n", 1 | 8},
    {"CL\n NP\n  PRON :{he}\n VP\n", 1},
};

struct ShapeTally {
    int matched = 0;   // shapes some sentence matches
    int indexOnly = 0; // shapes the index answers alone
};

// Runs every shape; failures are reported with the shape and the sentence.
// Without positions the trees are sentences 1, 2, ... and a scanning double
// answers the index stage; with them (one per tree) the index stage's
// installed lookups answer, and the trees may be a sample of the corpus:
// only the answers' sentences among the trees' positions are compared.
// Shapes named in `passOver` are not run (the caller says why).
inline ShapeTally CheckShapesAgainstBruteForce(const std::vector<TreeNode*>& trees,
                                               const std::vector<std::uint32_t>* positions = nullptr,
                                               const std::set<std::string>& passOver = {})
{
    ShapeTally tally;
    std::unique_ptr<TreeIndexDouble> scanning;
    std::vector<std::uint32_t> numbers;
    if (positions) {
        numbers = *positions;
    } else {
        scanning = std::make_unique<TreeIndexDouble>(trees);
        for (std::size_t i = 0; i < trees.size(); ++i)
            numbers.push_back(static_cast<std::uint32_t>(i + 1));
    }
    std::map<std::uint32_t, TreeNode*> treeAt;
    for (std::size_t i = 0; i < trees.size() && i < numbers.size(); ++i)
        treeAt[numbers[i]] = trees[i];
    auto describe = [&](std::uint32_t position) {
        auto found = treeAt.find(position);
        return "sentence " + std::to_string(position) + ": " +
               (found == treeAt.end() ? std::string("?") : WriteTreeString(found->second));
    };
    for (const Shape& shape : kShapes) {
        if (passOver.count(shape.fragment))
            continue;
        SCOPED_TRACE(shape.fragment);
        SetNewQueryOptionWord(shape.options & 63);
        TreePtr f;
        if (*shape.fragment) {
            TreePtr source = ReadTreeText(shape.fragment, TreeModeFragment);
            f.reset(CopyFragmentForSearch(source.get()));
        } else {
            TreePtr bare(TreeNode::NewCleared());
            bare->ParseFragmentLine("", true);
            f.reset(CopyFragmentForSearch(bare.get()));
        }
        ComparisonOptions = static_cast<std::uint8_t>((shape.options >> 6) & 3);
        std::set<std::uint32_t> hits;
        for (std::size_t i = 0; i < trees.size(); ++i)
            if (MatchFragmentByBruteForce(f.get(), trees[i], shape.options).count > 0)
                hits.insert(numbers[i]);
        tally.matched += !hits.empty();
        auto collect = [&](int candidateMode) {
            std::uint32_t count = 0, total = 0;
            HitSetChunk* set =
                CollectFragmentCandidates(f.get(), count, total, shape.options, nullptr, candidateMode);
            std::vector<std::uint32_t> found = TreeIndexDouble::Positions(set);
            EXPECT_EQ(found.size(), count);
            DeleteHitSet(set);
            std::set<std::uint32_t> among;
            for (std::uint32_t p : found)
                if (treeAt.count(p))
                    among.insert(p);
            return among;
        };
        const std::set<std::uint32_t> candidates = collect(1);
        int lost = 0;
        for (std::uint32_t h : hits)
            if (!candidates.count(h) && ++lost <= 3)
                ADD_FAILURE() << describe(h) << " matches but is no candidate";
        if (FragmentIsIndexOnly(f.get())) {
            ++tally.indexOnly;
            const std::set<std::uint32_t> answer = collect(0);
            std::vector<std::uint32_t> extra, missing;
            std::set_difference(answer.begin(), answer.end(), hits.begin(), hits.end(),
                                std::back_inserter(extra));
            std::set_difference(hits.begin(), hits.end(), answer.begin(), answer.end(),
                                std::back_inserter(missing));
            EXPECT_TRUE(extra.empty()) << extra.size() << " sentences answered that do not match, the first "
                                       << describe(extra.front());
            EXPECT_TRUE(missing.empty()) << missing.size() << " matching sentences not answered, the first "
                                         << describe(missing.front());
        }
    }
    return tally;
}
