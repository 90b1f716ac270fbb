// Query leaf equality in the strict and loose modes (what lets two leaves
// share one result), the absorption test of the simplifier, and a simplified
// copy's use of both.
#include "cquery_test_support.h"

namespace {

using CQueryCompare = CQueryTest;

// Equals takes its mode from the global LeafCompareStrict, not from an argument, so the mode is
// set here right before each call. It stays set afterwards, and a direct call to Equals elsewhere
// would run in whichever mode came last.
int EqualIn(bool strict, const CQUERY* a, const CQUERY* b)
{
    LeafCompareStrict = strict ? 1 : 0;
    return a->Equals(b);
}

TEST_F(CQueryCompare, MarkupWithDifferentOptionsIsEqualOnlyInLooseMode)
{
    // The option word has to be set before the leaf is made, because the leaf takes its options at
    // construction. Here the two words are 1 and 65.
    SetNewQueryOptionWord(1);
    QueryPtr a = Leaf(QueryMarkup, "<#>", nullptr, 0);
    SetNewQueryOptionWord(1 | 64);
    QueryPtr b = Leaf(QueryMarkup, "<#>", nullptr, 0);
    // Stops the test if both leaves got the same options, since the comparisons below would then
    // say nothing about them.
    ASSERT_NE(a->options, b->options);
    EXPECT_FALSE(EqualIn(true, a.get(), b.get()));
    EXPECT_TRUE(EqualIn(false, a.get(), b.get()));
    EXPECT_TRUE(EqualIn(false, b.get(), a.get()));
}

// The seed is the leaf's option field and counts in both modes, because another seed stands for
// another sample. The third leaf is a separate object with the first one's seed, which shows that
// the seed decides and not the leaf's identity.
TEST_F(CQueryCompare, RandomSamplesWithDifferentSeedsAreNeverEqual)
{
    QueryPtr a = Leaf(QueryRandom, "10%", nullptr, 4711);
    QueryPtr b = Leaf(QueryRandom, "10%", nullptr, 4712);
    QueryPtr c = Leaf(QueryRandom, "10%", nullptr, 4711);
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict);
        EXPECT_FALSE(EqualIn(strict, a.get(), b.get()));
        EXPECT_TRUE(EqualIn(strict, a.get(), c.get()));
    }
}

// Leaves of every kind but fragments compare their labels ignoring case, and
// only the strict mode compares the option field of kinds other than samples.
TEST_F(CQueryCompare, LabelsAndOptionFieldsByKindAndMode)
{
    // Each row gives two leaves of one kind and the result expected in each mode. For "T01" with
    // fields 2 and 3 the labels agree, so only the strict mode tells them apart. The "<speakers>"
    // row shows that a label which merely begins like the other is not enough.
    struct Case {
        std::int32_t kind;
        const char* labelA;
        std::int32_t fieldA;
        const char* labelB;
        std::int32_t fieldB;
        bool strictEqual, looseEqual;
    } cases[] = {
        {QueryMarkup, "<speaker>", 0, "<SPEAKER>", 0, true, true},
        {QueryMarkup, "<speaker>", 0, "<speakers>", 0, false, false},
        {QueryMapUnit, "T01", 2, "T01", 3, false, true},
        {QuerySentenceSet, "< problems >", 1, "< problems >", 2, false, true},
        {PropTrue, nullptr, 0, nullptr, 0, true, true},
    };
    for (const Case& c : cases) {
        // The last row has null labels, and a std::string must not be built from a null pointer.
        SCOPED_TRACE(std::string(c.labelA ? c.labelA : "none") + " / " + (c.labelB ? c.labelB : "none"));
        QueryPtr a = Leaf(c.kind, c.labelA, nullptr, c.fieldA);
        QueryPtr b = Leaf(c.kind, c.labelB, nullptr, c.fieldB);
        EXPECT_EQ(EqualIn(true, a.get(), b.get()), c.strictEqual);
        EXPECT_EQ(EqualIn(false, a.get(), b.get()), c.looseEqual);
    }
    QueryPtr mark = Leaf(QueryMarkup, "<#>", nullptr, 0);
    QueryPtr sample = Leaf(QueryRandom, "<#>", nullptr, 0);
    // Label and field agree here, so the kind alone keeps the two apart, even in the loose mode.
    EXPECT_FALSE(EqualIn(false, mark.get(), sample.get()));
}

// The option words are 1 and 193. They differ only in bits that have nothing to act on in a
// fragment without a word, so even the strict mode must ignore the difference.
TEST_F(CQueryCompare, FragmentsWithoutWordMadeUnderDifferentCaseSettingsAreEqual)
{
    SetNewQueryOptionWord(1);
    QueryPtr a = FragmentLeaf("NP\n");
    SetNewQueryOptionWord(1 | 64 | 128);
    QueryPtr b = FragmentLeaf("NP\n");
    EXPECT_TRUE(EqualIn(true, a.get(), b.get()));

    // With a word the case setting counts in the strict mode only.
    SetNewQueryOptionWord(1);
    QueryPtr c = FragmentLeaf("NP\n NPHD,N {cats}\n");
    SetNewQueryOptionWord(1 | 64);
    QueryPtr d = FragmentLeaf("NP\n NPHD,N {cats}\n");
    EXPECT_FALSE(EqualIn(true, c.get(), d.get()));
    EXPECT_TRUE(EqualIn(false, c.get(), d.get()));

    // Different fragments differ in both modes, whatever the labels.
    QueryPtr e = FragmentLeaf("VP\n");
    EXPECT_FALSE(EqualIn(true, a.get(), e.get()));
    EXPECT_FALSE(EqualIn(false, a.get(), e.get()));
}

TEST_F(CQueryCompare, FragmentLeavesAreJudgedByFragmentNotLabelInStrictMode)
{
    // The fragments are built separately, so equality has to come from comparing their contents
    // and not their addresses. Both the labels and the option fields differ as well, and neither
    // may count for fragments.
    TreePtr one = Fragment("NP\n");
    TreePtr two = Fragment("NP\n");
    QueryPtr a(CQUERY::ConstructLeaf(QueryFragment, "first name", one.release(), FragmentTree));
    QueryPtr b(CQUERY::ConstructLeaf(QueryFragment, "second name", two.release(), FragmentText));
    EXPECT_TRUE(EqualIn(true, a.get(), b.get()));
    EXPECT_TRUE(EqualIn(false, a.get(), b.get()));
    // A leaf with a fragment never equals one without.
    QueryPtr empty = Leaf(QueryFragment, "first name", nullptr, FragmentTree);
    // The empty leaf has the same label and option field as the first one, so only the fragment is
    // missing. Both directions are tried because the null may be on either side of the call.
    EXPECT_FALSE(EqualIn(false, a.get(), empty.get()));
    EXPECT_FALSE(EqualIn(false, empty.get(), a.get()));
}

TEST_F(CQueryCompare, DifferentRecordsAndVariablesKeepLeavesApart)
{
    QueryPtr a = Leaf(QueryMarkup, "<#>", nullptr, 0);
    QueryPtr b = Leaf(QueryMarkup, "<#>", nullptr, 0);
    int one = 0, two = 0;
    // The two records are addresses of local ints, so the comparison may look at the pointers but
    // must not read through them. Only two different non-null records separate the leaves.
    a->record = reinterpret_cast<QueryResult*>(&one);
    EXPECT_TRUE(EqualIn(true, a.get(), b.get())); // one record only: still equal
    b->record = reinterpret_cast<QueryResult*>(&two);
    EXPECT_FALSE(EqualIn(true, a.get(), b.get()));
    // Cleared before the leaves are destroyed, so that none is deleted while its record points at
    // a local.
    a->record = b->record = nullptr;

    QueryPtr v1(CQUERY::ConstructLeaf(QueryVariable, "age", MakeVariable("age", 2), 0));
    QueryPtr v2(CQUERY::ConstructLeaf(QueryVariable, "age", MakeVariable("age", 2), 0));
    QueryPtr none = Leaf(QueryVariable, "age", nullptr, 0);
    // Without the variables' own test two outlines are never the same selection.
    EXPECT_FALSE(EqualIn(false, v1.get(), v2.get()));
    EXPECT_FALSE(EqualIn(false, v1.get(), none.get()));
    EXPECT_FALSE(EqualIn(false, none.get(), v1.get()));
    CQueryServices services;
    // With this test installed the outlines, made separately with two children each, count as one
    // selection (2 == 2), so the same pair that was unequal above becomes equal.
    services.sameSelection = [](const ABSTREE* x, const ABSTREE* y) {
        return x->childCount == y->childCount;
    };
    SetCQueryServices(services);
    EXPECT_TRUE(EqualIn(false, v1.get(), v2.get()));
}

// The question is asked of a tree and names one leaf to leave out: the answer is true when no
// other fragment-like leaf is in that tree. Leaving out the fragment leaves a mark and a sample,
// which is true; leaving out the mark leaves the fragment, which is false.
TEST_F(CQueryCompare, OnlyOneFragmentLikeLeafMayBeAbsorbed)
{
    QueryPtr group =
        Group(true, {FragmentLeaf("NP\n").release(), Leaf(QueryMarkup, "<#>", nullptr, 0).release(),
                     Leaf(QueryRandom, "5%", nullptr, 1).release()});
    auto* fragment = static_cast<CQUERY*>(group->firstChild);
    auto* mark = static_cast<CQUERY*>(fragment->nextSibling);
    EXPECT_TRUE(group->HasNoOtherFragmentLeaf(fragment));
    EXPECT_FALSE(group->HasNoOtherFragmentLeaf(mark));
    // Asked of a single leaf, the search stays within that leaf: the fragment beside the mark is
    // not seen, though both hang under the same group.
    EXPECT_TRUE(mark->HasNoOtherFragmentLeaf(mark));
    EXPECT_TRUE(mark->HasNoOtherFragmentLeaf(fragment));
    EXPECT_FALSE(fragment->HasNoOtherFragmentLeaf(mark));
    ABSTREE::AppendChild(group.get(),
                         Leaf(QuerySelectionList, nullptr, nullptr, SelectionListField).release());
    // The selection list counts as fragment-like too, so the call that gave true before the append
    // now gives false.
    EXPECT_FALSE(group->HasNoOtherFragmentLeaf(fragment));
}

TEST_F(CQueryCompare, SimplifiedCopyDropsARepeatedLeafAndLeavesTheQueryAlone)
{
    // The two marks are made alike in label, field and options, so they are equal in either mode
    // and the test does not depend on the mode in force.
    QueryPtr query = Group(false, {Leaf(QueryMarkup, "<#>", nullptr, 0).release(),
                                   Leaf(QueryMarkup, "<#>", nullptr, 0).release(),
                                   Leaf(QueryRandom, "5%", nullptr, 1).release()});
    QueryPtr simple(CQUERY::CopySimplified(query.get()));
    ASSERT_TRUE(simple);
    EXPECT_TRUE(PROPOSITION::IsNormalForm(simple.get()));
    int marks = 0, samples = 0;
    // The walk visits operator nodes as well, but these match neither kind. Each comparison adds 0
    // or 1, so the sums are the numbers of marks and samples left.
    for (ABSTREE* n = simple.get(); n; n = ABSTREE::NextPreorder(n)) {
        marks += static_cast<CQUERY*>(n)->type == QueryMarkup;
        samples += static_cast<CQUERY*>(n)->type == QueryRandom;
    }
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(samples, 1);
    // The simplification works on a copy, so the query still has its three children, the repeated
    // mark included.
    EXPECT_EQ(query->childCount, 3);
}

} // namespace
