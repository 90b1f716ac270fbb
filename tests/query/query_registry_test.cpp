// The result registry: equal leaves sharing one record, colour slots, user
// lists, unregistering, and records merged in from query files.
#include "query_registry_support.h"

#include "core/pool.h"

#include <string>

namespace {

using QueryRegistry = QueryRegistryTest;

TEST_F(QueryRegistry, SameFragmentAndOptionsShareOneRecord)
{
    // Two trees built separately from the same text: the record must be shared because the leaves
    // are equal, not because they are the same object.
    QueryPtr a = FragmentLeaf("NP\n NPHD,N {cats}\n");
    QueryPtr b = FragmentLeaf("NP\n NPHD,N {cats}\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    CQUERY::RegisterLeaves(b.get(), 0);
    ASSERT_NE(a->record, nullptr);
    EXPECT_EQ(a->record, b->record);
    EXPECT_EQ(a->record->refCount, 2);
    EXPECT_EQ(RegistrySize(), 1);
    // Registering a user again changes nothing.
    EXPECT_EQ(AddUserToQueryResult(a->record, a.get()), 0);
    EXPECT_EQ(a->record->refCount, 2);
    // A fragment registered without wanting its result waits.
    EXPECT_EQ(a->record->flags, ResultDeferred);
    // The prototype is a separate leaf, so the record can still be compared and evaluated after
    // the first user has gone while others remain.
    EXPECT_NE(a->record->prototype, a.get());
}

TEST_F(QueryRegistry, OtherCaseSettingGivesSecondRecordWithTheFirstOnesColour)
{
    SetNewQueryOptionWord(1);
    QueryPtr a = FragmentLeaf("NP\n NPHD,N {cats}\n");
    // The option word applies to leaves built after the call, so it has to change between the two
    // FragmentLeaf calls. The one extra bit is enough to give the second leaf a record of its own.
    SetNewQueryOptionWord(1 | 64);
    QueryPtr b = FragmentLeaf("NP\n NPHD,N {cats}\n");
    // Starting at 5 and not 0 makes a colour taken from the counter distinct from a default. Two
    // records move it just from 5 to 6, because the second takes over the first one's colour and
    // uses up none.
    ColourCounter = 5;
    CQUERY::RegisterLeaves(a.get(), RegisterEvaluateNow);
    CQUERY::RegisterLeaves(b.get(), RegisterEvaluateNow);
    ASSERT_NE(a->record, b->record);
    EXPECT_EQ(RegistrySize(), 2);
    EXPECT_EQ(a->record->colourSlot, 5);
    EXPECT_EQ(b->record->colourSlot, 5);
    EXPECT_EQ(ColourCounter, 6);
    EXPECT_EQ(LeafCompareStrict, 1) << "the loose lookup leaves the strict mode behind";
}

TEST_F(QueryRegistry, ThirteenFragmentRecordsCycleThroughTwelveColours)
{
    // The leaves are kept alive here because a record is freed with its last user; without that
    // there would be no thirteen records to compare.
    std::vector<QueryPtr> leaves;
    for (int i = 0; i < 13; ++i) {
        const std::string text = "NP\n NPHD,N {word" + std::to_string(i) + "}\n";
        leaves.push_back(FragmentLeaf(text.c_str()));
        CQUERY::RegisterLeaves(leaves.back().get(), RegisterEvaluateNow);
    }
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(leaves[i]->record, nullptr);
        // Slots run from 0 to 11. The thirteenth record has i = 12, and 12 % 12 is 0, so it shares
        // the first one's colour.
        EXPECT_EQ(leaves[i]->record->colourSlot, i % 12);
    }
    EXPECT_EQ(RegistrySize(), 13);
}

TEST_F(QueryRegistry, RecordsOfOtherKindsGetNoColour)
{
    QueryPtr mark = Leaf(QueryMarkup, "<#>", nullptr, 0);
    CQUERY::RegisterLeaves(mark.get(), RegisterWantResult | RegisterEvaluateNow);
    ASSERT_NE(mark->record, nullptr);
    EXPECT_EQ(mark->record->colourSlot, NoColourSlot);
    // The counter has not moved, so a record without a colour does not use up a slot that the next
    // fragment would get.
    EXPECT_EQ(ColourCounter, 0);
}

TEST_F(QueryRegistry, LastUserFreesTheRecordAndTakesItOutOfTheSearch)
{
    QueryPtr a = FragmentLeaf("NP\n");
    QueryPtr b = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    CQUERY::RegisterLeaves(b.get(), 0);
    // Kept apart because unregistering sets the leaf's own pointer to null.
    QueryResult* record = a->record;
    StartFragmentSearchJob(record);
    ASSERT_EQ(log().started, std::vector<QueryResult*>{record});
    EXPECT_TRUE(record->flags & ResultSearching);

    CQUERY::UnregisterLeaves(a.get(), 0);
    EXPECT_EQ(a->record, nullptr);
    // One user is left, so the record stays in the registry and its search goes on.
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(ResultRegistry, record);
    EXPECT_TRUE(log().removed.empty());

    CQUERY::UnregisterLeaves(b.get(), 0);
    EXPECT_EQ(b->record, nullptr);
    EXPECT_EQ(ResultRegistry, nullptr);
    // The record is gone by now. Its address is only compared with the logged one and not
    // followed.
    EXPECT_EQ(log().removed, std::vector<QueryResult*>{record});
}

TEST_F(QueryRegistry, SecondSearchJoinsTheRunningOne)
{
    QueryPtr a = FragmentLeaf("NP\n");
    QueryPtr b = FragmentLeaf("VP\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    CQUERY::RegisterLeaves(b.get(), 0);
    StartFragmentSearchJob(a->record);
    // The recording driver set its running flag when the first search started, so this call takes
    // the other path and adds the record to that search.
    StartFragmentSearchJob(b->record);
    EXPECT_EQ(log().started, std::vector<QueryResult*>{a->record});
    EXPECT_EQ(log().joined, std::vector<QueryResult*>{b->record});
}

TEST_F(QueryRegistry, DeletingAQueryUnregistersItsLeaves)
{
    QueryPtr keep = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(keep.get(), 0);
    {
        // The group's NP leaf shares the record of keep, and the mark-up leaf adds a second one.
        // When the block ends, the group's destruction lowers the shared count from 2 to 1 and
        // frees the mark-up record.
        QueryPtr group =
            Group(true, {FragmentLeaf("NP\n").release(), Leaf(QueryMarkup, "<#>", nullptr, 0).release()});
        CQUERY::RegisterLeaves(group.get(), 0);
        EXPECT_EQ(RegistrySize(), 2);
        EXPECT_EQ(keep->record->refCount, 2);
    }
    EXPECT_EQ(RegistrySize(), 1);
    EXPECT_EQ(keep->record->refCount, 1);
}

TEST_F(QueryRegistry, SkipFlagLeavesCorpusKindsAlone)
{
    QueryPtr group =
        Group(false, {FragmentLeaf("NP\n").release(), Leaf(QueryMarkup, "<#>", nullptr, 0).release(),
                      Leaf(QueryMapUnit, "T01", nullptr, 2).release()});
    CQUERY::RegisterLeaves(group.get(), RegisterSkipCorpusKinds);
    auto* fragment = static_cast<CQUERY*>(group->firstChild);
    auto* mark = static_cast<CQUERY*>(fragment->nextSibling);
    auto* unit = static_cast<CQUERY*>(mark->nextSibling);
    EXPECT_EQ(fragment->record, nullptr);
    EXPECT_NE(mark->record, nullptr);
    EXPECT_EQ(unit->record, nullptr);
    // Registering without the flag adds the two leaves left out before. Unregistering with it then
    // has to let go of the mark-up leaf and leave the other two registered.
    CQUERY::RegisterLeaves(group.get(), 0);
    CQUERY::UnregisterLeaves(group.get(), RegisterSkipCorpusKinds);
    EXPECT_NE(fragment->record, nullptr);
    EXPECT_EQ(mark->record, nullptr);
    EXPECT_NE(unit->record, nullptr);
}

// Seventeen users fill one block and start a second; a freed slot is used
// again before anything is appended.
TEST_F(QueryRegistry, UserBlocksReuseEmptySlots)
{
    std::vector<QueryPtr> leaves;
    for (int i = 0; i < QueryUserSlots + 1; ++i) {
        leaves.push_back(FragmentLeaf("NP\n"));
        CQUERY::RegisterLeaves(leaves.back().get(), 0);
    }
    QueryResult* record = leaves[0]->record;
    ASSERT_EQ(record->refCount, QueryUserSlots + 1);
    ASSERT_NE(record->users, nullptr);
    ASSERT_NE(record->users->next, nullptr);
    // New blocks go to the front of the list: the head holds the seventeenth user, and the full
    // block of sixteen follows it.
    EXPECT_EQ(record->users->used, 1);
    EXPECT_EQ(record->users->next->used, QueryUserSlots);

    // Slots are filled in order, so this leaf sits in the fourth slot of the older block. The next
    // user must land there, which brings the count from 16 back to 17.
    CQUERY::UnregisterLeaves(leaves[3].get(), 0);
    QueryPtr extra = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(extra.get(), 0);
    EXPECT_EQ(record->users->used, 1);
    EXPECT_EQ(record->users->next->leaves[3], extra.get());
    EXPECT_EQ(record->refCount, QueryUserSlots + 1);
}

// A leaf whose record pointer is stale (the record went with its users) is
// let go, not followed.
TEST_F(QueryRegistry, StaleRecordPointerIsNotFollowed)
{
    QueryPtr a = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    QueryResult* record = a->record;
    CQUERY::UnregisterLeaves(a.get(), 0);
    QueryPtr other = FragmentLeaf("VP\n");
    CQUERY::RegisterLeaves(other.get(), 0);
    // The record was freed above, and the new one may even lie at the same address. Either way
    // this leaf is not among its users, so the other record's count has to stay at 1.
    a->record = record;
    CQUERY::UnregisterLeaves(a.get(), 0);
    EXPECT_EQ(a->record, nullptr);
    EXPECT_EQ(other->record->refCount, 1);
}

TEST_F(QueryRegistry, MergedFileRecordKeepsTheLargerResultAndMovesUsers)
{
    QueryPtr a = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    QueryResult* existing = a->record;
    AddTreeHitsToResult(existing, MakeSentencePosition(0, 1), 2);

    // Builds by hand a record such as a query file would bring, outside the registry.
    // RegisterLeaves is not used, so the leaf's pointer has to be set here as well.
    auto* read = static_cast<QueryResult*>(PoolAlloc(sizeof(QueryResult)));
    QueryPtr b = FragmentLeaf("NP\n");
    CreateQueryResult(read, b.get(), nullptr, 0, NoColourSlot);
    b->record = read;
    AddTreeHitsToResult(read, MakeSentencePosition(0, 1), 1);
    AddTreeHitsToResult(read, MakeSentencePosition(0, 2), 1);

    // The existing record has one tree with 2 hits, the other two trees with 1 hit each. The
    // result with more trees replaces the smaller: 2 trees and 2 hits, where adding them up would
    // give 4 hits. The merged record must not be used afterwards, and b now points to the
    // survivor.
    EXPECT_EQ(MergeQueryResults(read), existing);
    EXPECT_EQ(RegistrySize(), 1);
    EXPECT_EQ(existing->treeCount, 2u);
    EXPECT_EQ(existing->hitCount, 2u);
    EXPECT_EQ(existing->refCount, 2);
    EXPECT_EQ(b->record, existing);
}

TEST_F(QueryRegistry, MergedRecordWithoutEqualBecomesTheHead)
{
    QueryPtr a = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    auto* read = static_cast<QueryResult*>(PoolAlloc(sizeof(QueryResult)));
    QueryPtr b = FragmentLeaf("VP\n");
    CreateQueryResult(read, b.get(), nullptr, 0, NoColourSlot);
    b->record = read;
    // With no equal record in the registry, the record passed in is itself linked in front of the
    // older ones and returned, so callers should go on with the return value.
    EXPECT_EQ(MergeQueryResults(read), read);
    EXPECT_EQ(ResultRegistry, read);
    EXPECT_EQ(read->next, a->record);
}

TEST_F(QueryRegistry, PendingFileNameGoesToTheNextRecord)
{
    std::snprintf(ResultFilePath, ResultFilePathSize, "%s", "c:\\queries\\cats.qtf");
    // The path and this flag are globals that the next new record picks up. The flag is cleared
    // then, so that a later record does not get the same file.
    ResultFilePending = true;
    QueryPtr a = FragmentLeaf("NP\n");
    CQUERY::RegisterLeaves(a.get(), 0);
    EXPECT_FALSE(ResultFilePending);
    ASSERT_NE(a->record->filePath, nullptr);
    EXPECT_STREQ(a->record->fileName, "cats.qtf");
    EXPECT_EQ(a->record->fileNameLength, 8);

    // The name begins after the last backslash, slash or colon, whichever comes latest:
    // "a\b:c\d.sel" gives "d.sel". A path without any of them is the name as a whole.
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"c:cats.qtf", "cats.qtf"},
                 {"cats.qtf", "cats.qtf"},
                 {"a\\b:c\\d.sel", "d.sel"},
                 {"/home/me/q/d.rnd", "d.rnd"},
                 {"a/b\\c.qtf", "c.qtf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetResultFileLabel(a->record, c.path);
        EXPECT_STREQ(a->record->fileName, c.name);
    }
    // A null path takes the file away from the record, and the name goes with it.
    SetResultFileLabel(a->record, nullptr);
    EXPECT_EQ(a->record->filePath, nullptr);
    EXPECT_EQ(a->record->fileName, nullptr);
}

} // namespace
