// Fuzz target: the match on the compact record (query/compact_match.h), with
// the sample grammar. The input is a tree file's text; its trees are found as
// the loader finds them, its compact tree file is made, and for a fixed set
// of fragment leaves (chains, sibling leaves and sibling groups linked as
// next, after or unknown, words, wildcards, ancestor links) every answer the
// matcher gives on a record must be the count the leaf's match gives on the
// tree built from that record, with no overflow.
#include "fuzz_support.h"
#include "sample_grammar.h"
#include "tree_text_offsets.h"

#include "corpus/compact_tree_file.h"
#include "corpus/tree_node.h"
#include "corpus/tree_reader.h"
#include "corpus/tree_reader_state.h"
#include "corpus/user_options.h"
#include "query/arrangements.h"
#include "query/compact_match.h"
#include "query/cquery.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kFragments[] = {
    "NP\n",
    "NP\n N\n",
    "CL\n NP [P]\n",
    "NP\n ART :{the}\n",
    "N :{*s}\n",
    "CL\n VP\n  V\n",
    "NP\n ART\n N\n",
    "CL\n SU,NP\n VP\n",
    "PP\n PREP :{of}\n NP\n",
    "~NP\n ~N [P]\n",
    "NP :{the}\n",
    "N [L+]\n",
    // Sibling groups: three siblings, siblings with children, as children
    // and as descendants.
    "NP\n ART\n ADJ\n N\n",
    "CL\n NP\n  ART\n  N\n VP\n",
    "CL\n NP [P]\n  N\n VP [P]\n  V\n",
    "CL\n NP\n VP\n  V\n  NP\n",
    "CL\n VP [P]\n  V\n  NP [P]\n",
    "CL\n ~NP [P]\n ~VP [P]\n",
    "CL\n NP\n VP\n NP\n",
    // "After" and "unknown" links between siblings.
    "NP\n ART\n ADJ [N+]\n N\n",
    "CL\n NP [N?]\n VP\n",
    "NP\n N [N?]\n N\n",
    "CL\n NP [P,N+]\n  N\n VP [P]\n",
    "CL\n VP [N+]\n PUNC [N?]\n NP [P]\n",
    // "Adjacent", "either" and "branches" links, first and last conditions,
    // conjoins standing for their coordination.
    "NP\n ADJ [NP]\n N\n",
    "NP\n NP [N-]\n NP\n",
    "CL\n NP [NN,P]\n  N\n VP [P]\n  V\n",
    "CL\n NP [NN,P]\n VP [NN,P]\n NP [P]\n",
    "NP\n N [N-]\n N [NP]\n N\n",
    "CL\n NP [f+]\n  N\n VP [l+]\n",
    "NP\n ART [f-]\n N [l-]\n",
    "#CJ,NP\n N\n",
    "#NP\n",
    "CL\n #SU,NP [N-]\n #NP [P]\n",
};

struct Leaf {
    CQUERY* leaf = nullptr;
    CompactMatcher* matcher = nullptr;
};

// The leaves, made once and freed at exit.
struct Leaves {
    Leaves()
    {
        SetNewQueryOptionWord(1);
        for (const char* text : kFragments) {
            std::string copy(text);
            std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
            FUZZ_CHECK(file != nullptr);
            TreeNode* fragment = TreeNode::NewCleared();
            ReadTree(fragment, file, TreeModeFragment);
            std::fclose(file);
            Leaf leaf;
            leaf.leaf = CQUERY::ConstructLeaf(QueryFragment, nullptr, fragment, FragmentTree);
            FUZZ_CHECK(leaf.leaf && leaf.leaf->workingCopy && CQUERY::PrepareLeavesForMatching(leaf.leaf));
            leaf.matcher = NewCompactMatcher(leaf.leaf);
            FUZZ_CHECK(leaf.matcher != nullptr);
            all.push_back(leaf);
        }
    }
    ~Leaves()
    {
        for (Leaf& leaf : all) {
            DeleteCompactMatcher(leaf.matcher);
            CQUERY::Delete(leaf.leaf);
        }
    }
    Leaves(const Leaves&) = delete;
    Leaves& operator=(const Leaves&) = delete;

    std::vector<Leaf> all;
};

const std::vector<Leaf>& leaves()
{
    static const Leaves made;
    return made.all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();
    fuzz::InputReader input(data, size);
    const std::string text(input.rest());
    const std::vector<long> offsets = fuzz::TreeOffsets(text);
    const std::string compact = MakeCompactTreeText(text, offsets);
    CompactTreeFile* file = OpenCompactTreeBytes(reinterpret_cast<const unsigned char*>(compact.data()),
                                                 compact.size(), text.size());
    FUZZ_CHECK(file != nullptr);
    std::vector<CompactNodeView> nodes;
    for (long offset : offsets) {
        if (!ReadCompactRecordNodes(file, offset, nodes))
            continue;
        WordRecord* first = nullptr;
        TreeNode* tree = ReadCompactTree(file, offset, first);
        FUZZ_CHECK(tree != nullptr);
        for (const Leaf& leaf : leaves()) {
            int answer = -1;
            if (!CompactMatchAnswers(leaf.matcher, leaf.leaf, file, nodes, answer))
                continue;
            TooManyArrangements = false;
            const int count = leaf.leaf->MatchTree(tree, first);
            leaf.leaf->FreeMatchArrangements();
            if (count != answer || TooManyArrangements)
                std::fprintf(stderr, "on the record %d, on the tree %d%s\n", answer, count,
                             TooManyArrangements ? " (overflow)" : "");
            FUZZ_CHECK(count == answer && !TooManyArrangements);
        }
        TreeNode::DeleteTree(tree);
    }
    TooManyArrangements = false;
    CloseCompactTreeFile(file);
    fuzz::TakeErrorCount();
    return 0;
}
