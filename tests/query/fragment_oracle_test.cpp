// The brute-force fragment matcher of the test support, on hand-made trees:
// it is the reference the index stage and the tree stage are held to, so its
// own rules are checked here case by case.
#include "tree_stage_support.h"

#include "corpus/user_options.h"
#include "query/fragment_prep.h"
#include "support/fragment_oracle.h"

namespace {

class FragmentOracle : public SampleGrammarTrees {
protected:
    void SetUp() override
    {
        SampleGrammarTrees::SetUp();
        saved_ = NewQueryOptionWord();
    }
    void TearDown() override
    {
        SetNewQueryOptionWord(saved_);
        SampleGrammarTrees::TearDown();
    }
    static OracleResult match(const std::string& fragmentText, TreeNode* tree, int options = 1)
    {
        TreePtr source = ReadTreeText(fragmentText, TreeModeFragment);
        TreePtr copy(CopyFragmentForSearch(source.get()));
        return MatchFragmentByBruteForce(copy.get(), tree, options);
    }
    int saved_ = 0;
};

TEST_F(FragmentOracle, CountsEmbeddingsAsArrangementsAreCounted)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    struct Case {
        const char* fragment;
        int options;
        int count;
    } cases[] = {
        {"NP\n", 1, 4},
        {"N\n", 1, 3},
        {"CL\n NP\n", 1, 2},    // the clause's two NP children
        {"CL\n N [P]\n", 1, 3}, // N anywhere below
        {"NP\n N :{dog}\n", 1, 1},
        {"NP\n N :{d*}\n", 1, 1},
        {"NP\n N :{*}\n", 1, 3},
        {"NP\n NP [N-]\n CONJUNC\n", 1, 2}, // a conjoin before or after "and"
        {"NP\n NP [N-]\n NP\n", 1, 2},      // two siblings, either order: a then b, b then a
        {"NP\n NP [N?]\n NP\n", 1, 4},      // no test: one node may stand for both
        {"#SU,NP\n", 1, 3},                 // the coordination and both conjoins inherit SU
        {"SU,NP\n", 1, 1},
        {"CL\n NP [L-,f+]\n", 1, 1},        // the first child
        {"CL\n AVP [l+]\n", 1, 0},          // a full stop follows
        {"CL\n AVP [l+]\n", 1 | 8, 1},      // unless punctuation is skipped
        {"CL\n NP :{*} [N]\n AVP\n", 1, 0}, // the comma stands between
        {"CL\n NP [N]\n AVP\n", 1 | 8, 1},
        {"CL\n VP :{chased} [W+]\n AVP :{today}\n", 1, 0}, // next link 0: the object stands between
        {"CL\n VP :{chased} [N+,W+]\n AVP :{today}\n", 1, 1},
        {"CL\n AVP :{today} [W+]\n VP :{chased}\n", 1, 0},
        {"CL\n NP :{Ann} [N-,W-]\n NP :{dog}\n", 1, 1},    // a word may lie below a node
        {"CL\n NP :{Ann} [N-,W-,L+]\n NP :{dog}\n", 1, 0}, // but not below a required leaf
        {"CL\n NP [P,N?]\n  N :{Ann}\n NP [P]\n  N :{Bob}\n", 1, 1},
        {"NP [R+]\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        SetNewQueryOptionWord(c.options);
        const OracleResult r = match(c.fragment, tree.get(), c.options);
        EXPECT_EQ(r.count, c.count);
        EXPECT_FALSE(r.tooMany);
    }
}

TEST_F(FragmentOracle, MaterialOfTheQueryDecidesWhichNodesCount)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    // The adverb phrase in ignored material: a normal-material query no
    // longer finds it, an ignored-material one finds only it.
    TreeNode* avp = tree->firstChild;
    while (avp && !(avp->word == nullptr && avp->firstChild && avp->firstChild->word &&
                    std::strcmp(avp->firstChild->word->text, "today") == 0))
        avp = avp->nextSibling;
    ASSERT_NE(avp, nullptr);
    avp->ignored = 1;
    avp->firstChild->ignored = 1;
    EXPECT_EQ(match("AVP\n", tree.get(), 1).count, 0);
    EXPECT_EQ(match("AVP\n", tree.get(), 2).count, 1);
    EXPECT_EQ(match("AVP\n", tree.get(), 3).count, 1);
    // The stop after it is now the last kept child for a normal query.
    EXPECT_EQ(match("CL\n PUNC [l+]\n", tree.get(), 1).count, 1);
}

// Node-level word order: the words of a sibling's corpus node must follow
// those of the one before by its next-word link, even where the words the
// fragment's leaves take could be chosen to fit.
TEST_F(FragmentOracle, SiblingWordOrderIsTestedOnTheCorpusNodes)
{
    TreePtr tree = ReadTreeText(kChasedSentence);
    struct Case {
        const char* fragment;
        int count;
    } cases[] = {
        // No N begins just after the last word of a clause-level NP; the
        // words alone would allow "and Bob" and "the dog".
        {"CL\n NP [N?,W]\n N [P]\n", 0},
        {"CL\n NP [N?,W?]\n N [P]\n", 6},  // no word test: two NPs, three Ns
        {"CL\n VP [N?,W]\n NP [P]\n", 1},  // the object NP right after "chased"
        {"CL\n VP [N?,W-]\n NP [P]\n", 4}, // any NP before or after the verb
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        SetNewQueryOptionWord(1);
        EXPECT_EQ(match(c.fragment, tree.get()).count, c.count);
    }
}

// The leaf of a fragment node whose word has no text takes a run of ditto
// parts as one candidate, so a multi-word item counts once; a word with text
// keeps the parts apart.
TEST_F(FragmentOracle, DittoPartsOfATextlessLeafCountOnce)
{
    TreePtr tree = ReadTreeText("PU,CL(main)\n"
                                " SU,NP\n"
                                "  NPHD,N(prop,sing) {New}\n"
                                "  NPHD,N(prop,sing) {York}\n"
                                "  NPHD,N(prop,sing) {City}\n"
                                " VB,VP\n"
                                "  MVB,V(past) {slept}\n"
                                " A,NP\n"
                                "  NPHD,N(com,sing) {tonight}\n");
    TreeNode* np = tree->firstChild;
    TreeNode* first = np->firstChild;
    ASSERT_TRUE(first->LinkDitto(first->nextSibling));
    ASSERT_TRUE(first->LinkDitto(first->nextSibling->nextSibling));
    struct Case {
        const char* fragment;
        int count;
    } cases[] = {
        {"N\n", 2},           // the whole name and "tonight"
        {"NP\n N\n", 2},      // one per NP
        {"NP\n N :{*}\n", 4}, // a word with text: every part
        {"CL\n NP\n  N\n VP\n", 1},
        {"N [D+]\n", 1}, // a ditto part: the name once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        SetNewQueryOptionWord(1);
        const OracleResult r = match(c.fragment, tree.get());
        EXPECT_EQ(r.count, c.count);
        EXPECT_FALSE(r.tooMany);
    }
}

TEST_F(FragmentOracle, TooManyArrangementsLeaveTheSentenceOut)
{
    std::string text = "PU,NP\n";
    for (int i = 0; i < 12; ++i)
        text += " NPHD,N(com,sing) {w" + std::to_string(i) + "}\n";
    TreePtr tree = ReadTreeText(text);
    // Four unrelated N siblings: 12^4 maps, far more than the blocks hold.
    const OracleResult r = match("NP\n N [N?]\n N [N?]\n N [N?]\n N\n", tree.get());
    EXPECT_TRUE(r.tooMany);
    EXPECT_EQ(r.count, 0);
    EXPECT_GT(MostArrangements(10), 0);

    // The limit holds while arrangements grow node by node, before the words
    // narrow them: k noun and verb phrase pairs give k * k arrangements of
    // the nodes (phrases anywhere below the clause, neither inside the
    // other), of which the words keep k (each noun just before its verb).
    // Seven entries per arrangement: 33 blocks of 18, 594 arrangements.
    for (int k : {24, 25}) {
        SCOPED_TRACE(k);
        std::string pairs = "PU,CL\n";
        for (int i = 0; i < k; ++i)
            pairs += " SU,NP\n  NPHD,N(com,sing) {n" + std::to_string(i) + "}\n VB,VP\n  MVB,V(past) {v" +
                     std::to_string(i) + "}\n";
        TreePtr many = ReadTreeText(pairs);
        const OracleResult grown = match("CL\n NP [P,N?]\n  N [W]\n VP [P]\n  V\n", many.get());
        EXPECT_EQ(grown.tooMany, k * k > MostArrangements(7));
        EXPECT_EQ(grown.count, grown.tooMany ? 0 : k);
    }
    EXPECT_EQ(MostArrangements(128), 33);
    EXPECT_EQ(MostArrangements(10), 33 * 12);
}

} // namespace
