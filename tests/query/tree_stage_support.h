// tree_stage_support.h: running the matcher's tree stage on a fragment read
// from its text against a tree read from its text, as the search does: the
// search copy, its order records and word chain, the corpus words chained
// and numbered; and the comparison with the brute-force matcher.
#pragma once

#include "corpus/tree_test_support.h"

#include "core/charset_compare.h"
#include "core/pool.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "query/arrangements.h"
#include "query/fragment_order.h"
#include "query/fragment_prep.h"
#include "query/highlight.h"
#include "query/matcher_state.h"
#include "query/node_spec.h"
#include "query/tree_stage.h"
#include "support/fragment_oracle.h"

#include <string>

// Hand-made trees the matcher's tests share.
// A clause with a coordinated subject, an object, a comma and a full stop.
inline const char* const kChasedSentence = "PU,CL(main,montr,past)\n"
                                           " SU,NP(coordn)\n"
                                           "  CJ,NP\n"
                                           "   NPHD,N(prop,sing) {Ann}\n"
                                           "  COOR,CONJUNC {and}\n"
                                           "  CJ,NP\n"
                                           "   NPHD,N(prop,sing) {Bob}\n"
                                           " VB,VP(montr,past)\n"
                                           "  MVB,V(montr,past) {chased}\n"
                                           " OD,NP\n"
                                           "  DT,ART(def) {the}\n"
                                           "  NPHD,N(com,sing) {dog}\n"
                                           " PUNCT,PUNC(per) {,}\n"
                                           " A,AVP\n"
                                           "  AVHD,ADV(ge) {today}\n"
                                           " PUNCT,PUNC(per) {.}\n";
// Three conjoined noun phrases of one noun each.
inline const char* const kThreeConjoins = "PU,NP(coordn)\n"
                                          " CJ,NP\n"
                                          "  NPHD,N(prop,sing) {Ann}\n"
                                          " COOR,CONJUNC {and}\n"
                                          " CJ,NP\n"
                                          "  NPHD,N(prop,sing) {Bob}\n"
                                          " COOR,CONJUNC {and}\n"
                                          " CJ,NP\n"
                                          "  NPHD,N(prop,sing) {Cy}\n";
// A subject whose first conjoin is itself a coordination.
inline const char* const kNestedCoordination = "PU,CL\n"
                                               " SU,NP(coordn)\n"
                                               "  CJ,NP(coordn)\n"
                                               "   CJ,NP\n"
                                               "    NPHD,N(prop,sing) {Ann}\n"
                                               "   COOR,CONJUNC {and}\n"
                                               "   CJ,NP\n"
                                               "    NPHD,N(prop,sing) {Bob}\n"
                                               "  COOR,CONJUNC {or}\n"
                                               "  CJ,NP\n"
                                               "   NPHD,N(prop,sing) {Cy}\n"
                                               " VB,VP\n"
                                               "  MVB,V(intr,past) {left}\n";

// A noun phrase of `nouns` nouns side by side.
inline std::string FlatNounPhrase(int nouns)
{
    std::string text = "PU,NP\n";
    for (int i = 0; i < nouns; ++i)
        text += " NPHD,N(com,sing) {w" + std::to_string(i) + "}\n";
    return text;
}

// A prepared fragment with its order records.
class PreparedFragment {
public:
    explicit PreparedFragment(const std::string& text, int options = 1)
    {
        if (text.empty()) {
            TreePtr bare(TreeNode::NewCleared());
            bare->ParseFragmentLine("", true);
            copy_.reset(CopyFragmentForSearch(bare.get()));
        } else {
            TreePtr source = ReadTreeText(text, TreeModeFragment);
            copy_.reset(CopyFragmentForSearch(source.get()));
        }
        if (!copy_)
            return;
        records_ = OrderFragmentNodes(copy_.get(), &total_, &nodes_, static_cast<std::uint8_t>(options >> 6));
        WordRecord* last = nullptr;
        firstWord_ = copy_->LinkLeafWords(last);
        FindFragmentAnchors(copy_.get(), &owner_.originNode, &owner_.topNode);
    }
    ~PreparedFragment() { FreeOrderRecords(records_); }
    PreparedFragment(const PreparedFragment&) = delete;
    PreparedFragment& operator=(const PreparedFragment&) = delete;

    TreeNode* root() const { return copy_.get(); }
    WordRecord* firstWord() const { return firstWord_; }
    const OrderRecord* records() const { return records_; }
    int total() const { return total_; }
    int nodes() const { return nodes_; }
    const ArrangementOwner* owner() const { return &owner_; }
    // The fragment node numbered n.
    TreeNode* node(int n) const { return find(copy_.get(), n); }

private:
    static TreeNode* find(TreeNode* node, int n)
    {
        if (node->number == n)
            return node;
        for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
            if (TreeNode* found = find(child, n))
                return found;
        return nullptr;
    }
    TreePtr copy_;
    OrderRecord* records_ = nullptr;
    int total_ = 0;
    int nodes_ = 0;
    WordRecord* firstWord_ = nullptr;
    ArrangementOwner owner_;
};

// The corpus tree's words chained left to right; the first one.
inline WordRecord* ChainCorpusWords(TreeNode* tree)
{
    WordRecord* last = nullptr;
    WordRecord* first = tree->LinkLeafWords(last);
    if (first)
        first->previous = nullptr;
    if (last)
        last->next = nullptr;
    return first;
}

// The tree stage's candidate lists only (no arrangements): 1 when consistent.
inline int MatchCandidatesOnly(const PreparedFragment& f, TreeNode* tree, int options)
{
    return MatchFragmentInTree(tree, f.root(), f.firstWord(), f.records(), f.total(), ChainCorpusWords(tree),
                               options);
}

// The whole stage: the number of arrangements (the blocks freed again).
inline int CountArrangements(const PreparedFragment& f, TreeNode* tree, int options)
{
    ArrangementBlock* blocks = nullptr;
    const int count = MatchTreeStage(f.root(), f.firstWord(), f.records(), f.total(), f.nodes(), tree,
                                     ChainCorpusWords(tree), options, f.owner(), &blocks);
    FreeArrangementBlocks(blocks);
    return count;
}
