// compact_match_support.h: the match on the compact record held to the
// leaf's own match. Every fragment gets a prepared leaf and its matcher; each
// tree is given with its compact record, and wherever the matcher answers,
// its count must be what MatchTree answers on the loaded tree, with the
// store's overflow flag left clear. Fragments are made from the labels and
// words of the trees themselves, beside hand-written ones. Shared by the
// tests over hand-made trees, the sample corpus and the converted treebanks.
#pragma once

#include "cquery_test_support.h"
#include "tree_stage_shapes.h"

#include "corpus/compact_tree_file.h"
#include "corpus/tree_writer.h"
#include "query/compact_match.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class CompactMatchCheck {
public:
    struct Entry {
        Shape shape;
        std::string text;
        QueryPtr leaf;
        CompactMatcher* matcher = nullptr;
        long answered = 0;
        long declined = 0;
        long matched = 0; // trees with a match among those answered
    };

    explicit CompactMatchCheck(const std::vector<std::pair<std::string, int>>& fragments)
    {
        const int saved = NewQueryOptionWord();
        for (const auto& [text, options] : fragments) {
            SetNewQueryOptionWord(options);
            Entry entry;
            entry.text = text;
            entry.shape = {nullptr, options};
            entry.leaf = MatchableFragmentLeaf(text.c_str());
            if (!entry.leaf) {
                ADD_FAILURE() << "the leaf of \"" << text << "\" was not made";
                continue;
            }
            entry.matcher = NewCompactMatcher(entry.leaf.get());
            entries.push_back(std::move(entry));
        }
        SetNewQueryOptionWord(saved);
    }
    ~CompactMatchCheck()
    {
        for (Entry& entry : entries)
            DeleteCompactMatcher(entry.matcher);
    }
    CompactMatchCheck(const CompactMatchCheck&) = delete;
    CompactMatchCheck& operator=(const CompactMatchCheck&) = delete;

    // One tree and its record against every leaf that has a matcher.
    void Tree(CompactTreeFile* file, const std::vector<CompactNodeView>& nodes, TreeNode* tree)
    {
        ++trees;
        const int saved = NewQueryOptionWord();
        for (Entry& entry : entries) {
            if (!entry.matcher)
                continue;
            int answer = -1;
            SetNewQueryOptionWord(entry.shape.options & 63);
            if (!CompactMatchAnswers(entry.matcher, entry.leaf.get(), file, nodes, answer)) {
                ++entry.declined;
                continue;
            }
            ++entry.answered;
            TooManyArrangements = false;
            const int count = entry.leaf->MatchTree(tree, ChainCorpusWords(tree));
            const bool overflow = TooManyArrangements;
            entry.leaf->FreeMatchArrangements();
            entry.matched += count > 0;
            if ((count != answer || overflow) && ++wrong <= 5)
                ADD_FAILURE() << "on the record \"" << entry.text << "\" (options " << entry.shape.options
                              << ") answers " << answer << ", the tree " << count
                              << (overflow ? " with overflow" : "") << ":\n"
                              << WriteTreeString(tree);
        }
        TooManyArrangements = false;
        SetNewQueryOptionWord(saved);
    }

    const Entry* Find(const std::string& text, int options = 1) const
    {
        for (const Entry& entry : entries)
            if (entry.text == text && entry.shape.options == options)
                return &entry;
        return nullptr;
    }
    int WithMatcher() const
    {
        return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                              [](const Entry& e) { return e.matcher != nullptr; }));
    }

    // Each fragment has a matcher and answers at least `percent` of the
    // `records` trees.
    void ExpectAnswered(const std::vector<std::pair<std::string, int>>& fragments, int records,
                        long percent) const
    {
        for (const auto& [text, options] : fragments) {
            SCOPED_TRACE(text);
            const Entry* entry = Find(text, options);
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(entry->matcher, nullptr);
            EXPECT_GE(entry->answered * 100, records * percent);
        }
    }

    // The fragments that match in some answered tree; each one's shares are
    // listed when VORLAN_SHOW_SHARES is set.
    int Matching() const
    {
        int matching = 0;
        for (const Entry& entry : entries) {
            matching += entry.matched > 0;
            if (std::getenv("VORLAN_SHOW_SHARES"))
                std::printf("%6ld answered %6ld declined %6ld matched  %s (%d)\n", entry.answered,
                            entry.declined, entry.matched, entry.text.c_str(), entry.shape.options);
        }
        return matching;
    }

    std::vector<Entry> entries;
    int trees = 0;
    int wrong = 0;
};

// Fragments of the shapes the matcher covers, made from the trees: the most
// frequent categories alone and with their functions, parent and child
// categories (as child and as descendant), three-level chains, two and three
// siblings, two siblings of which one has a child, leaves with their words
// (frequent and rare) alone and under their parents.
inline std::vector<std::pair<std::string, int>> FragmentsFromTrees(const std::vector<TreeNode*>& trees)
{
    std::map<std::string, int> categories, labels, pairs, triples, leafWords, parentLeafWords, siblings,
        threeSiblings, innerSiblings;
    auto category_of = [](const std::string& label) {
        std::string c = label.substr(label.find(',') == std::string::npos ? 0 : label.find(',') + 1);
        return c.substr(0, c.find_first_of("( {"));
    };
    for (TreeNode* tree : trees) {
        std::istringstream lines(WriteTreeString(tree));
        std::string line;
        std::vector<std::string> path;      // the categories down to the current line
        std::vector<std::string> lastChild; // at each depth, the last child of the current parent
        std::vector<std::string> before;    // at each depth, the sibling before that child
        std::vector<std::string> firstOf;   // at each depth, the first child of that child
        while (std::getline(lines, line)) {
            const std::size_t indent = line.find_first_not_of(' ');
            if (indent == std::string::npos || line[indent] == '[' || line[indent] == '^')
                continue;
            std::string label = line.substr(indent);
            std::string word;
            if (const std::size_t open = label.find('{'); open != std::string::npos) {
                const std::size_t close = label.find('}', open);
                word =
                    label.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
                label = label.substr(0, open);
            }
            const std::string c = category_of(label);
            if (c.empty())
                continue;
            path.resize(std::min(path.size(), indent));
            ++categories[c];
            const std::string fc = label.substr(0, label.find_first_of("( "));
            if (fc.find(',') != std::string::npos)
                ++labels[fc];
            if (!path.empty())
                ++pairs[path.back() + "\n " + c + "\n"];
            if (path.size() >= 2)
                ++triples[path[path.size() - 2] + "\n " + path.back() + "\n  " + c + "\n"];
            lastChild.resize(std::min(lastChild.size(), indent + 1));
            before.resize(lastChild.size());
            firstOf.resize(lastChild.size());
            const bool hasBefore = lastChild.size() == indent + 1 && !lastChild[indent].empty();
            if (!path.empty() && hasBefore) {
                ++siblings[path.back() + "\n " + lastChild[indent] + "\n " + c + "\n"];
                if (!before[indent].empty())
                    ++threeSiblings[path.back() + "\n " + before[indent] + "\n " + lastChild[indent] + "\n " +
                                    c + "\n"];
                if (!firstOf[indent].empty())
                    ++innerSiblings[path.back() + "\n " + lastChild[indent] + "\n  " + firstOf[indent] +
                                    "\n " + c + "\n"];
            }
            // The first child of a node that has a sibling before it.
            if (!hasBefore && indent >= 2 && lastChild.size() == indent && path.size() == indent &&
                !before[indent - 1].empty())
                ++innerSiblings[path[indent - 2] + "\n " + before[indent - 1] + "\n " + path[indent - 1] +
                                "\n  " + c + "\n"];
            if (!hasBefore && indent >= 1 && firstOf.size() >= indent)
                firstOf[indent - 1] = c;
            lastChild.resize(indent + 1);
            before.resize(indent + 1);
            firstOf.resize(indent + 1);
            before[indent] = hasBefore ? lastChild[indent] : std::string();
            lastChild[indent] = c;
            firstOf[indent].clear();
            bool plain = !word.empty() && word.find_first_of(" *?[]{}()<>:|~&!") == std::string::npos;
            if (plain) {
                for (char& ch : word)
                    ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
                ++leafWords[c + " :{" + word + "}\n"];
                if (!path.empty())
                    ++parentLeafWords[path.back() + "\n " + c + " :{" + word + "}\n"];
            }
            path.resize(indent);
            path.push_back(c);
        }
    }
    // The n most frequent keys, then n spread over the rest.
    auto pick = [](const std::map<std::string, int>& counts, std::size_t top, std::size_t spread) {
        std::vector<std::pair<int, std::string>> order;
        for (const auto& [key, n] : counts)
            order.emplace_back(-n, key);
        std::sort(order.begin(), order.end());
        std::vector<std::string> chosen;
        for (std::size_t i = 0; i < order.size() && i < top; ++i)
            chosen.push_back(order[i].second);
        if (order.size() > top && spread > 0)
            for (std::size_t k = 0; k < spread; ++k)
                chosen.push_back(order[top + (order.size() - top - 1) * k / spread].second);
        return chosen;
    };
    std::vector<std::pair<std::string, int>> fragments;
    for (const std::string& c : pick(categories, 12, 4))
        fragments.emplace_back(c + "\n", 1);
    for (const std::string& fc : pick(labels, 6, 2))
        fragments.emplace_back(fc + "\n", 1);
    for (const std::string& pc : pick(pairs, 14, 4))
        fragments.emplace_back(pc, 1);
    for (const std::string& pc : pick(pairs, 6, 0)) {
        std::string descendant = pc;
        descendant.insert(descendant.size() - 1, " [P]");
        fragments.emplace_back(descendant, 1);
    }
    for (const std::string& t : pick(triples, 6, 2))
        fragments.emplace_back(t, 1);
    for (const std::string& t : pick(siblings, 10, 4))
        fragments.emplace_back(t, 1);
    for (const std::string& t : pick(threeSiblings, 6, 3))
        fragments.emplace_back(t, 1);
    for (const std::string& t : pick(innerSiblings, 8, 4))
        fragments.emplace_back(t, 1);
    for (const std::string& w : pick(leafWords, 8, 6))
        fragments.emplace_back(w, 1);
    for (const std::string& w : pick(parentLeafWords, 6, 4))
        fragments.emplace_back(w, 1);
    return fragments;
}

// Hand-written fragments for what the generated ones may not meet: negated
// labels, features, words with wildcards, case, a word below an inner node,
// roots and leaves, alternatives, material and skip options, sibling leaves
// with words and under a chain, groups of three siblings, siblings with
// children and siblings linked by "after" and "unknown", and shapes the
// matcher declines (other sibling links, skipping, ditto, conjoin
// inheritance), which must not get a matcher.
inline const std::pair<const char*, int> kCompactMatchFragments[] = {
    {"~NP\n", 1},
    {"NP\n ~ART\n", 1},
    {"~CL\n ~VP [P]\n", 1},
    {"N :{*ing}\n", 1},
    {"N :{*s}\n", 1},
    {"NP\n N :{*ing}\n", 1},
    {"ART :{THE}\n", 1 | 64},
    {"ART :{THE}\n", 1},
    {"V :{Is}\n", 1 | 64},
    {"NP :{the}\n", 1},
    {"CL :{*ing}\n", 1},
    {"CL\n NP :{the}\n", 1},
    {"N(prop)\n", 1},
    {"N(com,sing) :{*}\n", 1},
    {"PC,NP\n N(prop,sing)\n", 1},
    {"SU,NP\n PRON(pers)\n", 1},
    {"CL\n CL [P]\n", 1},
    {"CL\n NP [P]\n  N\n", 1},
    {"CL [R+]\n NP\n", 1},
    {"NP [R-]\n N\n", 1},
    {"NP\n N [L+]\n", 1},
    {"NP [L-]\n", 1},
    {"N :{*} [L+]\n", 1},
    {"(ADV | ADJ)\n", 1},
    {"PP\n (N | PRON) [P]\n", 1},
    {"PUNC :{.}\n", 1 | 8},
    {"CONJUNC :{and}\n", 1},
    {"CONJUNC :{AND}\n", 1 | 64},
    {"N [D-]\n", 1},
    {"NP\n ART :{the}\n N\n", 1},
    {"NP\n ART\n N :{*s}\n", 1},
    {"PP\n PREP :{of}\n NP\n", 1},
    {"CL\n NP [P]\n  ART\n  N\n", 1},
    {"CL\n VP\n  V\n  NP\n", 1},
    {"NP\n ~ART\n N\n", 1},
    {"NP\n N [L+]\n N [L+]\n", 1},
    {"NP\n", 3},
    {"ADV :{uh}\n", 3},
    // Sibling groups of three or more, and siblings with children of their
    // own, as children and as descendants (kCompactMatchTreeGroups).
    {"NP\n ART\n ADJ\n N\n", 1},
    {"CL\n NP\n VP\n NP\n", 1},
    {"CL\n NP\n  ART\n  N\n VP\n", 1},
    {"CL\n NP [P]\n  N\n VP [P]\n  V\n", 1},
    {"CL\n SU,NP\n  ART :{the}\n  N\n VP\n  V :{*s}\n", 1},
    {"CL\n NP\n VP\n  V\n  NP\n   ART\n   N\n", 1},
    {"CL\n VP [P]\n  V\n  NP [P]\n", 1},
    {"CL\n NP [P]\n ~VP [P]\n", 1},
    {"PP\n PREP\n NP\n  ART\n  ADJ\n  N\n", 1},
    {"NP\n ~ART\n ADJ\n N :{*s}\n", 1},
    {"CL\n NP\n  N\n VP\n  V\n PUNC\n", 1},
    {"NP\n ART\n ADJ [N+]\n N\n", 1},
    {"CL\n NP\n  N\n VP [N?]\n  V\n PUNC\n", 1},
    {"CL\n NP [N+]\n VP\n", 1},
    {"CL\n NP [N?]\n VP\n", 1},
    {"NP\n N [N?]\n N\n", 1},
    {"CL\n NP [P,N+]\n  N\n VP [P]\n  V\n", 1},
    {"CL\n NP [N?]\n VP [P]\n  V\n", 1},
    {"NP\n ADJ [N+]\n ADJ\n N :{*s}\n", 1},
    {"CL\n VP [N+]\n PUNC [N?]\n NP [P]\n", 1},
    // Shapes the matcher declines.
    {"NP\n", 2},
    {"CL\n NP\n  N\n VP\n  V\n", 1 | 8},
    {"CL\n NP [W+]\n VP\n", 1},
    {"CL\n NP\n VP\n", 1 | 8},
    {"CL\n NP [f+]\n", 1 | 8},
    {"#CJ,NP\n", 1 | 8},
    {"N [D+]\n", 1},
    {"N :{*} [L+,fw+]\n", 1},
    {"CL\n NP :{*} [N-,W+]\n VP :{*}\n", 1},
};

// The hand fragments of sibling groups (three or more siblings, siblings with
// children, "after" and "unknown" links): each gets a matcher and answers
// nearly every plain tree.
inline const char* const kCompactMatchTreeGroups[] = {
    "NP\n ART\n ADJ\n N\n",
    "CL\n NP\n VP\n NP\n",
    "CL\n NP\n  ART\n  N\n VP\n",
    "CL\n NP [P]\n  N\n VP [P]\n  V\n",
    "CL\n SU,NP\n  ART :{the}\n  N\n VP\n  V :{*s}\n",
    "CL\n NP\n VP\n  V\n  NP\n   ART\n   N\n",
    "CL\n VP [P]\n  V\n  NP [P]\n",
    "CL\n NP [P]\n ~VP [P]\n",
    "PP\n PREP\n NP\n  ART\n  ADJ\n  N\n",
    "NP\n ~ART\n ADJ\n N :{*s}\n",
    "CL\n NP\n  N\n VP\n  V\n PUNC\n",
    "NP\n ART\n ADJ [N+]\n N\n",
    "CL\n NP\n  N\n VP [N?]\n  V\n PUNC\n",
    "CL\n NP [N+]\n VP\n",
    "CL\n NP [N?]\n VP\n",
    "NP\n N [N?]\n N\n",
    "CL\n NP [P,N+]\n  N\n VP [P]\n  V\n",
    "CL\n NP [N?]\n VP [P]\n  V\n",
    "NP\n ADJ [N+]\n ADJ\n N :{*s}\n",
    "CL\n VP [N+]\n PUNC [N?]\n NP [P]\n",
};

// The shapes of the other sibling links ("adjacent", "either", "branches"),
// first and last conditions, and conjoins standing for their coordination:
// each gets a matcher and answers nearly every plain tree.
inline const char* const kCompactMatchLinkShapes[] = {
    "NP\n ADJ [NP]\n N\n",
    "NP\n NP [N-]\n NP\n",
    "CL\n NP [NN,P]\n  N\n VP [P]\n  V\n",
    "#CJ,NP\n N\n",
    "NP\n ART\n ADJ [N-]\n N\n",
    "CL\n NP [N-]\n VP\n",
    "CL\n NP [NN]\n VP\n",
    "CL\n NP [NP]\n VP\n",
    "CL\n NP [NN,P]\n VP [P]\n",
    "CL\n NP [P,NN]\n VP\n",
    "CL\n NP [N-]\n  N\n VP\n  V\n",
    "NP\n ADJ [NP]\n ADJ [NP]\n N\n",
    "NP\n N [N-]\n N [N-]\n N\n",
    "CL\n NP [NN,P]\n VP [NN,P]\n NP [P]\n",
    "CL\n VP [N-]\n NP [NN,P]\n  N\n",
    "CL\n NP [f+]\n",
    "CL\n NP [f+]\n  N\n VP\n",
    "CL\n NP\n  N\n VP [l+]\n",
    "NP\n N [l+]\n",
    "NP\n N [l-]\n",
    "NP\n ART [f-]\n",
    "VP\n V [f+]\n NP [l+]\n",
    "PP\n PREP [NP]\n NP\n  ART [l-]\n  N [f-]\n",
    "NP [f+,l+]\n",
    "#CJ,NP\n",
    "#NP\n",
    "#CJ,NP\n ART :{the}\n",
    "CL\n #SU,NP\n",
    "CL\n #SU,NP\n VP\n",
    "CL\n #NP [P]\n",
    "NP\n #CJ,NP [N-]\n #CJ,NP\n",
    "#CJ,NP [f+]\n N\n",
};

inline std::vector<std::pair<std::string, int>> LinkShapeFragments()
{
    std::vector<std::pair<std::string, int>> fragments;
    for (const char* text : kCompactMatchLinkShapes)
        fragments.emplace_back(text, 1);
    return fragments;
}

// The sibling-group fragments with the options they are searched with.
inline std::vector<std::pair<std::string, int>> TreeGroupFragments()
{
    std::vector<std::pair<std::string, int>> fragments;
    for (const char* text : kCompactMatchTreeGroups)
        fragments.emplace_back(text, 1);
    return fragments;
}
