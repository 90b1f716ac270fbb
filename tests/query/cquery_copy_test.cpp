// Copies of logical queries: deep, unlinked and unregistered; clones with and
// without expanding node logic; deletion through the registry's seam.
#include "cquery_test_support.h"

#include "corpus/word_record.h"
#include "query/fragment_compare.h"
#include "query/node_spec.h"

#include <set>
#include <vector>

namespace {

using CQueryCopy = CQueryTest;

// Lists the nodes in preorder with the root at index 0, so a query and its copy can be compared
// index by index. Fragments and variables hang from fields of a leaf and not from its child links,
// so their nodes are not listed.
std::vector<CQUERY*> Nodes(CQUERY* root)
{
    std::vector<CQUERY*> nodes;
    for (ABSTREE* n = root; n; n = ABSTREE::NextPreorder(n))
        nodes.push_back(static_cast<CQUERY*>(n));
    return nodes;
}

// Every block a node of the tree owns, by address.
std::set<const void*> OwnedBlocks(CQUERY* root)
{
    std::set<const void*> blocks;
    // Null pointers are left out: two unset fields would otherwise look like a block shared by
    // both trees.
    for (CQUERY* n : Nodes(root))
        for (const void* p :
             {static_cast<const void*>(n), static_cast<const void*>(n->label),
              static_cast<const void*>(n->fullLabel), static_cast<const void*>(n->fragment),
              static_cast<const void*>(n->searchCopy), static_cast<const void*>(n->workingCopy),
              static_cast<const void*>(n->variable), static_cast<const void*>(n->firstWord)})
            if (p)
                blocks.insert(p);
    return blocks;
}

// A group of three leaves, which the tests reach by preorder index: 1 is the fragment, 2 the
// variable with three children and the range 1 to 2, and 3 the mark. The group takes over the
// leaves, hence the release of the fragment leaf.
QueryPtr SampleQuery()
{
    const std::string longText = "<speaker> of the second interview with the longest name one could think of";
    QueryPtr query = CQueryTest::Group(
        true, {CQueryTest::FragmentLeaf("CL\n SU,NP {she}\n V,VP {sings}\n").release(),
               CQUERY::ConstructLeaf(QueryVariable, "age", CQueryTest::MakeVariable("age", 3), 0, 1.0f, 2.0f),
               CQUERY::ConstructLeaf(QueryMarkup, longText.c_str(), nullptr, 0)});
    return query;
}

TEST_F(CQueryCopy, CopyConstructIsDeepAndOutlivesItsSource)
{
    QueryPtr source = SampleQuery();
    int recordStandIn = 0;
    for (CQUERY* n : Nodes(source.get())) {
        // Record and link window hold the address of a local, which serves only to be non-null and
        // must not be read through. Without values here, the null checks on the copy would pass
        // even if the fields were copied.
        n->record = reinterpret_cast<QueryResult*>(&recordStandIn);
        n->linkWindow = reinterpret_cast<HWND>(&recordStandIn);
        n->title = DupString("Tree window 1");
        n->linkPane = 2;
    }
    QueryPtr copy(CQUERY::CopyConstruct(source.get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->nextSibling, nullptr);

    // A block found in both sets would be freed twice, once with each query.
    const std::set<const void*> mine = OwnedBlocks(copy.get());
    for (const void* block : OwnedBlocks(source.get()))
        EXPECT_EQ(mine.count(block), 0u) << "shared block " << block;

    const std::vector<CQUERY*> from = Nodes(source.get());
    const std::vector<CQUERY*> to = Nodes(copy.get());
    // The loop below indexes both lists together, so it must not start with lists of different
    // lengths.
    ASSERT_EQ(from.size(), to.size());
    for (std::size_t i = 0; i < to.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(to[i]->type, from[i]->type);
        EXPECT_EQ(to[i]->flags, from[i]->flags);
        EXPECT_EQ(to[i]->options, from[i]->options);
        EXPECT_EQ(to[i]->status, from[i]->status);
        EXPECT_STREQ(to[i]->label, from[i]->label);
        EXPECT_STREQ(to[i]->fullLabel, from[i]->fullLabel);
        // Registration and links stay with the source.
        EXPECT_EQ(to[i]->record, nullptr);
        EXPECT_EQ(to[i]->linkWindow, nullptr);
        EXPECT_EQ(to[i]->title, nullptr);
        EXPECT_EQ(to[i]->linkPane, 0);
        // Index 0 is the root, which has no parent. The other nodes are its direct children, as
        // the sample query is one level deep.
        if (i > 0) {
            EXPECT_EQ(to[i]->parent, copy.get());
        }
    }

    CQUERY* fragmentLeaf = to[1];
    ASSERT_TRUE(fragmentLeaf->fragment && fragmentLeaf->searchCopy && fragmentLeaf->workingCopy);
    EXPECT_TRUE(FragmentsEqual(fragmentLeaf->searchCopy, from[1]->searchCopy, true));
    ASSERT_TRUE(fragmentLeaf->firstWord);
    // The word list has to be rebuilt and not just copied: it starts at its own head, and each
    // word points to a leaf in the copy's own working tree. A word still pointing into the
    // source's tree would dangle once the source is deleted.
    EXPECT_EQ(fragmentLeaf->firstWord->previous, nullptr);
    for (WordRecord* w = fragmentLeaf->firstWord; w; w = w->next)
        EXPECT_TRUE(InTree(fragmentLeaf->workingCopy, w->leaf));
    ASSERT_TRUE(to[2]->variable);
    EXPECT_EQ(to[2]->variable->childCount, 3);
    EXPECT_EQ(to[2]->variable->firstChild->parent, to[2]->variable);
    EXPECT_EQ(to[2]->rangeLow, 1.0f);

    // The copy stands alone once the source is gone.
    for (CQUERY* n : from)
        n->record = nullptr;
    // From here on the pointers in `from` dangle and only the copy may be used. The records were
    // cleared first because they hold the address of a local.
    source.reset();
    EXPECT_TRUE(PROPOSITION::Equals(copy.get(), copy.get()));
    // Copying the copy reads through its whole structure again, so a pointer left into the deleted
    // source would be followed here.
    QueryPtr again(CQUERY::CopyConstruct(copy.get()));
    EXPECT_EQ(Nodes(again.get()).size(), to.size());
}

TEST_F(CQueryCopy, MapUnitCopyTakesTheNodeWithoutTheMapBelowIt)
{
    ABSTREE* unit = MakeVariable("T01", 2);
    // Taken before the leaf gets the unit, because the unit is freed with its leaf and its child
    // links cannot be read afterwards.
    ABSTREE* below[] = {unit->firstChild, unit->firstChild->nextSibling};
    QueryPtr leaf(CQUERY::ConstructLeaf(QueryMapUnit, "T01", unit, 2));
    QueryPtr copy(CQUERY::CopyConstruct(leaf.get()));
    ASSERT_TRUE(copy->variable);
    EXPECT_NE(copy->variable, unit);
    EXPECT_STREQ(copy->variable->label, "T01");
    // The original has two children. The copied node must drop both the link and the count, or it
    // would claim nodes that belong to the map. A variable's outline, in contrast, is copied with
    // its children.
    EXPECT_EQ(copy->variable->firstChild, nullptr);
    EXPECT_EQ(copy->variable->childCount, 0);
    // The leaves free their own map nodes only: the nodes below stay the
    // map's, and freeing them here is their only free.
    copy.reset();
    leaf.reset();
    for (ABSTREE* node : below)
        ABSTREE::DeleteNode(node);
}

TEST_F(CQueryCopy, CloneWithExpandOfAPlainLeafGivesNone)
{
    for (std::int32_t kind : {QueryMarkup, QueryRandom, QuerySelectionList}) {
        SCOPED_TRACE(kind);
        QueryPtr leaf = Leaf(kind, "5%", nullptr, 1);
        QueryPtr copy = QueryPtr(CQUERY::CopyConstruct(leaf.get()));
        // These kinds have no node logic to expand, so the result is null and a caller must be
        // ready for it. Clone(0) on the same leaf does give a copy.
        EXPECT_EQ(copy->Clone(1), nullptr);
        QueryPtr plain(copy->Clone(0));
        ASSERT_TRUE(plain);
        EXPECT_NE(plain.get(), copy.get());
        // Set directly because Equals is called without a helper here. The strict mode also
        // compares the options and the option field, so the clone has to carry both.
        LeafCompareStrict = 1;
        EXPECT_TRUE(plain->Equals(copy.get()));
    }
}

TEST_F(CQueryCopy, CloneWithExpandSplitsTheNodeLogicIntoLeaves)
{
    QueryPtr leaf = FragmentLeaf("(NP & ~SU)\n");
    // The expansion works from the logic in the fragment node's spec; without it there would be
    // nothing to split.
    ASSERT_TRUE(leaf->fragment && leaf->fragment->spec && leaf->fragment->spec->logic);
    QueryPtr split(leaf->Clone(1));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->type, PropOperator);
    // One leaf for each element of the logic: NP gives the first and ~SU the second, whose
    // negation moves to the leaf's own flags.
    ASSERT_EQ(split->childCount, 2);
    auto* second = static_cast<CQUERY*>(split->firstChild->nextSibling);
    EXPECT_EQ(second->type, QueryFragment);
    EXPECT_TRUE(second->flags & PropNegated);
    // The split query does not follow elements of the leaf's fragment.
    for (CQUERY* n : Nodes(split.get()))
        EXPECT_EQ(n->source, nullptr);
    // The leaf is deleted before a part of the split is cloned, so the split must own its
    // fragments and not borrow them from the leaf.
    leaf.reset();
    QueryPtr again(second->Clone(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type, QueryFragment);
}

TEST_F(CQueryCopy, CloneOfALeafMadeFromAnElementHoldsTheWholeElement)
{
    WILD_PROP* logic = Logic("(NP & ~SU)");
    QueryPtr query(CQUERY::ConstructFromEditor(logic));
    // The second child is the leaf made from ~SU. The two clones below put its negation in
    // different places: Clone(0) keeps it inside the fragment's logic and leaves the leaf itself
    // plain, while Clone(1) sets it on the leaf.
    auto* negated = static_cast<CQUERY*>(query->firstChild->nextSibling);
    QueryPtr one(negated->Clone(0));
    ASSERT_TRUE(one && one->fragment && one->fragment->spec && one->fragment->spec->logic);
    EXPECT_EQ(one->type, QueryFragment);
    EXPECT_EQ(one->optionField, FragmentOneNode);
    EXPECT_FALSE(one->flags & PropNegated);
    EXPECT_TRUE(one->fragment->spec->logic->flags & PropNegated); // the element's own negation
    // A clone holds its own fragment and no longer refers to the element it came from, so later
    // changes to the editor's logic do not reach it.
    EXPECT_EQ(one->source, nullptr);

    QueryPtr deep(negated->Clone(1));
    ASSERT_TRUE(deep);
    EXPECT_TRUE(deep->flags & PropNegated);
    EXPECT_EQ(deep->source, nullptr);
    // The logic stays with the test, which has to free it itself; the query made from it does not
    // take it over.
    DeleteNodeLogic(logic);
}

// The handler below captures nothing, so it notes the roots it is given here. The test clears the
// list before use because it is global.
std::vector<CQUERY*> g_unregistered;

TEST_F(CQueryCopy, DeleteReleasesTheRecordsOfTheWholeQueryOnce)
{
    g_unregistered.clear();
    CQueryServices services;
    services.unregisterLeaves = [](CQUERY* root, int flags) {
        EXPECT_EQ(flags, 0);
        g_unregistered.push_back(root);
    };
    SetCQueryServices(services);
    QueryPtr query = SampleQuery();
    // Kept because the pointer is gone after the reset. It dangles from then on and is only
    // compared as an address.
    CQUERY* root = query.get();
    query.reset();
    // The query has four nodes but the handler runs once, with the root, so a handler has to deal
    // with the whole tree itself. The assertion also keeps the next line from reading an empty
    // list.
    ASSERT_EQ(g_unregistered.size(), 1u);
    EXPECT_EQ(g_unregistered[0], root);
}

} // namespace
