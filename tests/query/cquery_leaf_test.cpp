// Query leaves: what each kind is made with, the status word, a fragment
// leaf's label, search and working copies, and leaves made from node logic.
#include "cquery_test_support.h"

#include "core/pool.h"
#include "corpus/word_record.h"
#include "query/fragment_compare.h"
#include "query/node_spec.h"
#include "query/wild_prop.h"

#include <cstring>
#include <string>

namespace {

using CQueryLeaf = CQueryTest;

// The percentage is read from the label. Only a real part of the material, 1 to 99, sets the
// unsaved status; 0, 100 and 101 leave the status word at zero.
TEST_F(CQueryLeaf, RandomSampleIsUnsavedOnlyBetweenOneAndNinetyNinePercent)
{
    struct Case {
        const char* label;
        std::uint32_t status;
    } cases[] = {
        {"100%", 0}, {"0%", 0}, {"50%", StatusUnsaved}, {"1%", StatusUnsaved}, {"99%", StatusUnsaved},
        {"101%", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QueryPtr leaf = Leaf(QueryRandom, c.label, nullptr, 4711);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->status, c.status);
        // The number passed as option field must come through unchanged, whatever the percentage
        // says.
        EXPECT_EQ(leaf->optionField, 4711);
        EXPECT_STREQ(leaf->label, c.label);
    }
}

TEST_F(CQueryLeaf, KindsGetTheirNamesStatusAndTheCurrentOptions)
{
    // The option word is global and is copied into a leaf when the leaf is made, so it has to be
    // set before the loop. Its sum is 203 and lacks bit 4, so it arrives whole.
    SetNewQueryOptionWord(3 | 8 | 64 | 128);
    // A null label asks for the kind's default name, such as "User" or "Var"; a given label is
    // kept as it is.
    struct Case {
        std::int32_t kind;
        const char* label;
        std::int32_t field;
        const char* expectedLabel;
        std::uint32_t status;
    } cases[] = {
        {QueryMarkup, "<#>", 0, "<#>", 0},
        {QuerySelectionList, nullptr, SelectionListField, "User", StatusNeedsTrees | StatusUnsaved},
        {QuerySentenceSet, "< problems >", 1, "< problems >", 0},
        {QueryVariable, nullptr, 0, "Var", 0},
        {QueryMapUnit, "T01:A", 2, "T01:A", 0},
        {PropTrue, nullptr, 0, "True", 0},
        {QueryFragment, nullptr, FragmentText, "QTF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QueryPtr leaf = Leaf(c.kind, c.label, nullptr, c.field);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->type, c.kind);
        EXPECT_STREQ(leaf->label, c.expectedLabel);
        EXPECT_EQ(leaf->status, c.status);
        EXPECT_EQ(leaf->options, 3u | 8u | 64u | 128u);
        EXPECT_EQ(leaf->rangeLow, NoRangeBound);
        EXPECT_EQ(leaf->row, -1);
        EXPECT_EQ(leaf->spare, -1);
    }
}

TEST_F(CQueryLeaf, SearchOptionsNeverCarryBitFour)
{
    // With all eight bits set, 255 loses the 4 and the leaf holds 251, which is 0xFB. The other
    // bits must survive.
    SetNewQueryOptionWord(0xFF);
    QueryPtr leaf = Leaf(QueryMarkup, "<#>", nullptr, 0);
    EXPECT_EQ(leaf->options, 0xFBu);
}

TEST_F(CQueryLeaf, VariableLeafOwnsItsTreeAndRange)
{
    // The variable tree is handed over and not freed here. The leaf must hold the same pointer,
    // not a copy, and its deletion disposes of the tree.
    ABSTREE* variable = MakeVariable("age", 2);
    QueryPtr leaf(CQUERY::ConstructLeaf(QueryVariable, "age: 20-30", variable, 0, 20.0f, 30.0f));
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->variable, variable);
    EXPECT_EQ(leaf->rangeLow, 20.0f);
    EXPECT_EQ(leaf->rangeHigh, 30.0f);
}

TEST_F(CQueryLeaf, LongLabelIsShortenedAndKeptWhole)
{
    // The text has blanks, so the label can be cut at one and given dots. The whole text then
    // moves to fullLabel, so nothing is lost for a caller who needs it.
    const std::string text = "<speaker> of the second interview with the longest name one could think of";
    QueryPtr leaf = Leaf(QueryMarkup, text.c_str(), nullptr, 0);
    ASSERT_TRUE(leaf->label);
    EXPECT_LT(std::strlen(leaf->label), text.size());
    EXPECT_NE(std::strstr(leaf->label, "..."), nullptr);
    ASSERT_TRUE(leaf->fullLabel);
    EXPECT_EQ(std::string(leaf->fullLabel), text);

    // Without a blank to cut at the text stays whole.
    const std::string solid(60, 'x');
    // Sixty characters without a blank offer no place to cut. A null fullLabel therefore means
    // that the label itself is complete, and code that wants the whole text must allow for both
    // cases.
    QueryPtr whole = Leaf(QueryMarkup, solid.c_str(), nullptr, 0);
    EXPECT_EQ(std::string(whole->label), solid);
    EXPECT_EQ(whole->fullLabel, nullptr);
}

TEST_F(CQueryLeaf, FragmentWithoutWordDropsCaseAndAccentBits)
{
    // The word is 193. Case and accents mean nothing without a word to compare, so the bare leaf
    // drops 64 and 128 and keeps 1, while the leaf with {cats} keeps all three bits.
    SetNewQueryOptionWord(1 | 64 | 128);
    QueryPtr bare = FragmentLeaf("NP\n");
    ASSERT_TRUE(bare && bare->searchCopy);
    EXPECT_EQ(bare->options, 1u);
    EXPECT_TRUE(bare->status & StatusNoWord);

    QueryPtr worded = FragmentLeaf("NP\n NPHD,N {cats}\n");
    ASSERT_TRUE(worded && worded->searchCopy);
    EXPECT_EQ(worded->options, 1u | 64u | 128u);
    EXPECT_FALSE(worded->status & StatusNoWord);
}

TEST_F(CQueryLeaf, FragmentThatNeedsTreesIsMarked)
{
    // One bare node: the index's set of all sentences answers it whole.
    TreeNode* bare = TreeNode::NewCleared();
    bare->ParseFragmentLine("", true);
    // The leaf takes over the raw node, so the test must not free it.
    QueryPtr alone(CQUERY::ConstructLeaf(QueryFragment, "any", bare, FragmentTree));
    ASSERT_TRUE(alone && alone->searchCopy);
    EXPECT_FALSE(alone->status & StatusNeedsTrees);
    // A parent with a child: how the two stand only the trees can tell.
    QueryPtr pair = FragmentLeaf("CL\n NP\n");
    EXPECT_TRUE(pair->status & StatusNeedsTrees);
}

TEST_F(CQueryLeaf, FragmentLabelComesFromItsTextWithTheNegationGlyph)
{
    // The text before the comma is empty because the node names only NP; compare "SU," further
    // down, where the part after the comma is missing.
    QueryPtr leaf = FragmentLeaf("NP\n");
    ASSERT_TRUE(leaf->label);
    EXPECT_STREQ(leaf->label, ",NP");

    QueryPtr negated = FragmentLeaf("(NP & ~SU)\n");
    ASSERT_TRUE(negated->label);
    const std::string label = negated->label;
    // The negation sign must appear in the label as byte 128 and not as byte 172. The casts to
    // char matter, since both values lie above 127 and would otherwise be compared as int.
    EXPECT_EQ(label.find(static_cast<char>(172)), std::string::npos) << label;
    EXPECT_NE(label.find(static_cast<char>(128)), std::string::npos) << label;

    // A given text is the label as it stands.
    TreePtr fragment = Fragment("NP\n");
    // A supplied text bypasses the label built from the fragment. The release hands the fragment
    // to the leaf.
    QueryPtr named(CQUERY::ConstructLeaf(QueryFragment, "my query", fragment.release(), FragmentTree));
    EXPECT_STREQ(named->label, "my query");
}

TEST_F(CQueryLeaf, WorkingCopyHasItsOwnClosedWordChain)
{
    SetNewQueryOptionWord(3); // all material: the working copy keeps the search copy's form
    QueryPtr leaf = FragmentLeaf("CL\n SU,NP {she}\n V,VP {sings}\n");
    ASSERT_TRUE(leaf->workingCopy && leaf->searchCopy && leaf->firstWord);
    // A null previous on the first word and a null next on the last close the chain at both ends,
    // so a walk along it cannot run into the words of another tree.
    EXPECT_EQ(leaf->firstWord->previous, nullptr);
    int words = 0;
    for (WordRecord* w = leaf->firstWord; w; w = w->next) {
        ++words;
        // Each word must point into the working copy. A pointer into the search copy would tie
        // matching to the form that equal leaves share.
        EXPECT_TRUE(InTree(leaf->workingCopy, w->leaf));
    }
    // One word each from {she} and {sings}; a missing or doubled link in the chain would change
    // the count.
    EXPECT_EQ(words, 2);
    EXPECT_TRUE(FragmentsEqual(leaf->workingCopy, leaf->searchCopy, true));
}

// The material searched decides how the nodes that leave the ignored state
// open are read: principal material only, ignored material only, or all.
TEST_F(CQueryLeaf, WorkingCopyTakesTheDefaultIgnoredStateOfTheMaterial)
{
    // Material 1 turns an open child into "not ignored", 2 into "ignored", and 3 adds neither bit.
    // Only the child is checked, not the top node.
    struct Case {
        int material;
        std::uint8_t bits; // what an open child node gets
    } cases[] = {{1, OptionNotIgnored}, {2, OptionIgnored}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        // The material must be set before the leaf is made, because the working copy gets its
        // default state during construction.
        SetNewQueryOptionWord(c.material);
        QueryPtr leaf = FragmentLeaf("CL\n NP\n");
        ASSERT_TRUE(leaf->workingCopy && leaf->workingCopy->firstChild);
        const NodeSpec* child = leaf->workingCopy->firstChild->spec;
        EXPECT_EQ(child->optionByte & (OptionIgnored | OptionNotIgnored), c.bits);
        // The search copy is the form shared with equal leaves: untouched.
        EXPECT_EQ(leaf->searchCopy->firstChild->spec->optionByte & (OptionIgnored | OptionNotIgnored), 0);
    }
}

TEST_F(CQueryLeaf, QueryFromNodeLogicFollowsItsShapeAndNegation)
{
    // The formula stays with the test: the query only points back to it through source, and the
    // test frees it at the end.
    WILD_PROP* logic = Logic("(NP & ~SU)");
    ASSERT_TRUE(logic && logic->firstChild && logic->firstChild->nextSibling);
    QueryPtr query(CQUERY::ConstructFromEditor(logic));
    ASSERT_TRUE(query);
    EXPECT_EQ(query->type, PropOperator);
    EXPECT_STREQ(query->label, "and");
    EXPECT_EQ(query->source, logic);
    ASSERT_EQ(query->childCount, 2);
    auto* first = static_cast<CQUERY*>(query->firstChild);
    auto* second = static_cast<CQUERY*>(first->nextSibling);
    // Each element becomes a one-node fragment leaf of its own, already with its search and
    // working copies, and is marked as coming from the editor.
    for (CQUERY* leaf : {first, second}) {
        EXPECT_EQ(leaf->type, QueryFragment);
        EXPECT_EQ(leaf->optionField, FragmentOneNode);
        EXPECT_TRUE(leaf->flags & QueryFromEditor);
        EXPECT_EQ(leaf->parent, query.get());
        ASSERT_TRUE(leaf->fragment && leaf->fragment->spec && leaf->fragment->spec->logic);
        ASSERT_TRUE(leaf->searchCopy && leaf->workingCopy);
        // The leaf carries the element's negation; its node's formula does not.
        EXPECT_FALSE(leaf->fragment->spec->logic->flags & PropNegated);
    }
    EXPECT_FALSE(first->flags & PropNegated);
    EXPECT_TRUE(second->flags & PropNegated);
    // The connective sits on the second leaf as a flag as well as in the group's label "and".
    EXPECT_TRUE(second->flags & PropAnd);
    EXPECT_STREQ(first->label, ",NP");
    EXPECT_STREQ(second->label, "SU,");
    DeleteNodeLogic(logic);
}

TEST_F(CQueryLeaf, RebuildFollowsTheEditedElement)
{
    WILD_PROP* logic = Logic("(NP | VP)");
    QueryPtr query(CQUERY::ConstructFromEditor(logic));
    auto* leaf = static_cast<CQUERY*>(query->firstChild);
    ASSERT_TRUE(leaf);
    // The group has no fragment of its own to rebuild, so the call reports 0.
    EXPECT_EQ(query->RebuildFragmentFromEditor(nullptr, 0), 0); // not a leaf
    // Edit the element: it becomes a VP.
    auto* element = static_cast<WILD_PROP*>(logic->firstChild);
    WILD_PROP* vp = Logic("VP");
    // The element is overwritten in place and keeps its address, which lets the leaf made from it
    // find the new content. The VP formula is still separate and is freed on its own below.
    ABSTREE::AssignTree(element, vp);
    EXPECT_EQ(leaf->RebuildFragmentFromEditor(nullptr, 0), 1);
    EXPECT_STREQ(leaf->label, ",VP");
    ASSERT_TRUE(leaf->workingCopy && leaf->firstWord);
    // The word chain has to lead into the working copy the leaf holds now; words left from the NP
    // version would point into the wrong tree.
    EXPECT_TRUE(InTree(leaf->workingCopy, leaf->firstWord->leaf));
    DeleteNodeLogic(vp);
    DeleteNodeLogic(logic);
}

TEST_F(CQueryLeaf, SelectionListAndSavableResults)
{
    QueryPtr list = Leaf(QuerySelectionList, nullptr, nullptr, SelectionListField);
    EXPECT_TRUE(list->IsSelectionList());
    EXPECT_FALSE(list->HasSavableResult());               // nothing answered yet
    // The address is only tested for being set and never read as a record.
    auto* record = reinterpret_cast<QueryResult*>(&list); // any address stands for a record
    struct Case {
        std::int32_t kind;
        bool savable;
    } cases[] = {{QuerySelectionList, true},
                 {QueryRandom, true},
                 {QueryFragment, true},
                 {QueryMarkup, false},
                 {QuerySentenceSet, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QueryPtr leaf = Leaf(c.kind, "10%", nullptr, 0);
        leaf->record = record;
        EXPECT_EQ(leaf->HasSavableResult(), c.savable);
        EXPECT_EQ(leaf->IsSelectionList(), c.kind == QuerySelectionList);
        // The borrowed address is removed before the leaf goes out of scope, so that deleting the
        // leaf has no record to deal with.
        leaf->record = nullptr;
    }
}

} // namespace

namespace {

TEST_F(CQueryLeaf, LeavesArePreparedForMatchingUnlessNegatedOrHeldBack)
{
    QueryPtr query =
        Group(true, {FragmentLeaf("CL\n SU,NP {she}\n V,VP {sings}\n").release(),
                     FragmentLeaf("NP\n").release(), Leaf(QueryMarkup, "<#>", nullptr, 0).release()});
    auto* first = static_cast<CQUERY*>(query->firstChild);
    auto* second = static_cast<CQUERY*>(first->nextSibling);
    second->flags |= PropNegated;
    // The return value counts prepared leaves: the first is, the negated second and the markup
    // leaf are not, which makes 1 of 3.
    EXPECT_EQ(CQUERY::PrepareLeavesForMatching(query.get()), 1);
    ASSERT_TRUE(first->orderRecords);
    EXPECT_EQ(first->orderExtra, 3); // three nodes
    EXPECT_EQ(first->orderCount, 5); // and two words
    // Matching starts with both the origin and the top on the root of the working copy.
    EXPECT_EQ(first->originNode, first->workingCopy);
    EXPECT_EQ(first->topNode, first->workingCopy);
    EXPECT_EQ(second->orderRecords, nullptr);
    EXPECT_EQ(second->originNode, nullptr);

    // A leaf whose record the registry holds back is left as it is.
    int standIn = 0;
    second->flags &= ~PropNegated;
    second->record = reinterpret_cast<QueryResult*>(&standIn);
    CQueryServices services;
    // The service answers 2 for whatever record it is asked about, which is the state that holds a
    // leaf back. The negation was removed first, so the record is the only reason left.
    services.recordState = [](const QueryResult*) { return 2; };
    SetCQueryServices(services);
    EXPECT_EQ(CQUERY::PrepareLeavesForMatching(second), 0);
    EXPECT_EQ(second->orderRecords, nullptr);
    second->record = nullptr;
    // Without a record the leaf is prepared although the service is still installed, so the state
    // counts only for leaves that have a record. The NP leaf yields one node.
    EXPECT_EQ(CQUERY::PrepareLeavesForMatching(second), 1);
    EXPECT_EQ(second->orderExtra, 1);
}

} // namespace
