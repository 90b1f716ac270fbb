// The Corpus Map's rows on the fixture corpus of map_test_support.h: which
// texts, subtexts and speakers stand under each value, the six counts of
// every row, the values of the other variables, the rows' unit sets, the
// numbering and the lookups of a view.
#include "cmap/map_rows.h"
#include "map_test_support.h"

#include "cmap/text_value_tables.h"
#include "core/pool.h"
#include "corpus/hitset.h"
#include "support/error_double.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using maptest::LoadedVariables;
using maptest::RowAt;

std::string shown(const VAR* node) { return PlainShownName(node->label); }

// While it lives, a fresh pool of its own whose every request for memory
// is refused (the pool's out-of-memory path); what was there comes back.
class RefusedMemory {
public:
    RefusedMemory() : root_(PoolRoot), pass_through_(SetPoolPassThrough(false)), flag_(OutOfMemoryFlag)
    {
        PoolRoot = nullptr;
        CreatePool();
        saved_ = SetSystemAllocator([](std::size_t) -> void* { return nullptr; });
    }
    ~RefusedMemory()
    {
        SetSystemAllocator(saved_);
        DestroyPool();
        PoolRoot = root_;
        SetPoolPassThrough(pass_through_);
        OutOfMemoryFlag = flag_;
    }
    RefusedMemory(const RefusedMemory&) = delete;
    RefusedMemory& operator=(const RefusedMemory&) = delete;

private:
    PoolRootRecord* root_;
    bool pass_through_;
    std::uint32_t flag_;
    SystemAllocator saved_ = nullptr;
};

// Every child chain holds as many rows as its count says.
bool links_sound(const VAR_V* row)
{
    int n = 0;
    for (const VAR_V* child = row->FirstChild(); child; child = child->Next(), ++n)
        if (child->parent != row || !links_sound(child))
            return false;
    return n == row->childCount;
}

// The outline as indented lines of label and row kind.
void write_outline(const VAR_V* row, int depth, std::string& out)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + shown(row) + " " +
           std::to_string(row->nodeKind) + "\n";
    for (const VAR_V* child = row->FirstChild(); child; child = child->Next())
        write_outline(child, depth + 1, out);
}

class MapRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(maptest::WriteFixture(folder_));
        ASSERT_TRUE(variables_.Load(folder_.path()));
    }
    void TearDown() override { DeleteMapOutline(root_); }

    VAR_V* Open(const char* variable)
    {
        DeleteMapOutline(root_);
        root_ = MakeCorpusMapOutline(LoadedVariables::Variable(variable), "Corpus", nullptr);
        return root_;
    }

    std::string Outline() const
    {
        std::string out;
        write_outline(root_, 0, out);
        return out;
    }

    TempFolder folder_;
    LoadedVariables variables_;
    ErrorServiceDouble errors_;
    VAR_V* root_ = nullptr;
};

TEST_F(MapRows, EachValueListsTheTextsSubtextsAndSpeakersThatHaveIt)
{
    struct Case {
        const char* variable;
        const char* outline;
    } cases[] = {
        // A text-level variable: whole texts, with their subtexts, and the
        // speakers of a subtext of two real speakers ("?" is none).
        {"genre", "Corpus 0\n"
                  "  spoken 1\n"
                  "    talk 1\n"
                  "      T-001 2\n"
                  "        1 3\n"
                  "          A 4\n"
                  "          C 4\n"
                  "        2 3\n"
                  "    other 1\n"
                  "      T-002 2\n"
                  "        A 4\n"
                  "        B 4\n"
                  "  written 1\n"
                  "    letter 1\n"
                  "      T-005 2\n"
                  "    other 1\n"
                  "      T-003 2\n"
                  "        1 3\n"
                  "        2 3\n"},
        // A subtext-level variable whose values differ within T-001: its
        // subtexts stand under their own values.
        {"region", "Corpus 0\n"
                   "  north 1\n"
                   "    T-001:1 3\n"
                   "      A 4\n"
                   "      C 4\n"
                   "    T-002 2\n"
                   "      A 4\n"
                   "      B 4\n"
                   "    T-005 2\n"
                   "  south 1\n"
                   "    T-001:2 3\n"
                   "    T-003 2\n"
                   "      1 3\n"
                   "      2 3\n"},
        // A speaker-level variable of ranges, numbers and an unknown value:
        // sorted ranges first, 30 grouped under the range that holds it, the
        // special value last; texts split between values by speaker.
        {"age", "Corpus 0\n"
                "  18-25 1\n"
                "    T-001:1:A 4\n"
                "    T-001:2 3\n"
                "  26-45 1\n"
                "    T-002:A 4\n"
                "    30 1\n"
                "      T-001:1:C 4\n"
                "  50 1\n"
                "  <unknown> 1\n"
                "    T-002:B 4\n"},
        // No column in the tables: the values alone.
        {"notes", "Corpus 0\n"
                  "  x 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        ASSERT_NE(Open(c.variable), nullptr);
        EXPECT_EQ(Outline(), c.outline);
    }
    EXPECT_TRUE(errors_.texts().empty());
}

TEST_F(MapRows, EveryRowCountsItsTextsSubtextsSpeakersUnitsElementsAndWords)
{
    struct Case {
        const char* variable;
        const char* path;
        std::uint32_t counts[MapCountKinds]; // texts, subtexts, speakers, units, elements, words
    } cases[] = {
        {"genre", "", {4, 6, 8, 16, 109, 77}},
        {"genre", "spoken", {2, 3, 5, 9, 63, 45}},
        {"genre", "spoken/talk/T-001", {1, 2, 3, 6, 45, 33}},
        {"genre", "spoken/talk/T-001/1", {1, 1, 2, 4, 26, 18}}, // "?" has no row but its sentence counts
        {"genre", "spoken/talk/T-001/1/A", {1, 1, 1, 2, 11, 7}},
        {"genre", "spoken/talk/T-001/2", {1, 1, 1, 2, 19, 15}},
        {"genre", "spoken/other/T-002", {1, 1, 2, 3, 18, 12}},
        {"genre", "written/letter", {1, 1, 1, 2, 11, 7}}, // a text without entry has no row
        {"genre", "written/other/T-003", {1, 2, 2, 5, 35, 25}},
        {"genre", "written", {2, 3, 3, 7, 46, 32}},
        // A text split between values is counted once in each and in the root.
        {"region", "", {4, 6, 8, 16, 109, 77}},
        {"region", "north", {3, 3, 5, 9, 55, 37}},
        {"region", "north/T-001:1", {1, 1, 2, 4, 26, 18}},
        {"region", "south", {2, 3, 3, 7, 54, 40}},
        // Two parts of T-001 under 18-25: one text, two subtexts.
        {"age", "", {2, 3, 5, 8, 55, 39}},
        {"age", "18-25", {1, 2, 2, 4, 30, 22}},
        {"age", "18-25/T-001:1:A", {1, 1, 1, 2, 11, 7}},
        {"age", "26-45", {2, 2, 2, 3, 18, 12}},
        {"age", "26-45/30", {1, 1, 1, 1, 7, 5}},
        {"age", "50", {0, 0, 0, 0, 0, 0}},
        {"age", "<unknown>", {1, 1, 1, 1, 7, 5}},
        {"notes", "", {0, 0, 0, 0, 0, 0}},
    };
    const char* open = "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.path);
        if (std::string(open) != c.variable) {
            ASSERT_NE(Open(c.variable), nullptr);
            open = c.variable;
        }
        VAR_V* row = RowAt(root_, c.path);
        ASSERT_NE(row, nullptr);
        for (int k = 0; k < MapCountKinds; ++k)
            EXPECT_EQ(row->Count(static_cast<MapCount>(k)), c.counts[k]) << "count " << k;
    }
}

TEST_F(MapRows, RowsKnowTheirValueOfEveryOtherVariable)
{
    // Shared by the row's units: that value; different: the lowest node
    // covering them (the variable when nothing else does); none: none.
    struct Case {
        const char* variable;
        const char* path;
        const char* other;
        const char* value; // "" none
    } cases[] = {
        {"genre", "written/other", "region", "south"},
        {"genre", "written/other", "age", ""},
        {"genre", "spoken", "region", "region"},
        {"genre", "spoken/talk/T-001/1/C", "age", "30"},
        {"genre", "spoken/talk/T-001", "age", "age"},
        {"region", "north", "genre", "genre"},
        {"region", "north/T-002", "genre", "other"},
        {"region", "south", "genre", "genre"},
        {"age", "18-25", "genre", "talk"},
        {"age", "18-25", "region", "region"},
        {"age", "26-45", "genre", "spoken"},
        {"age", "<unknown>", "region", "north"},
        {"age", "18-25", "notes", ""}, // no column: never read
        {"age", "50", "genre", ""},
    };
    const char* open = "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.path + " " + c.other);
        if (std::string(open) != c.variable) {
            ASSERT_NE(Open(c.variable), nullptr);
            open = c.variable;
        }
        VAR_V* row = RowAt(root_, c.path);
        ASSERT_NE(row, nullptr);
        int position = 0;
        for (VAR* v = CurrentVariables()->FirstChild(); v && shown(v) != c.other; v = v->Next())
            ++position;
        VAR* value = row->ValueOf(position);
        EXPECT_EQ(value ? shown(value) : "", c.value);
    }
}

TEST_F(MapRows, UnitSetsOfRowsComeFromTheirRecordsAndTheValueSets)
{
    ASSERT_NE(Open("genre"), nullptr);
    struct Case {
        const char* path;
        std::vector<SentencePosition> positions;
    } cases[] = {
        {"spoken/talk/T-001",
         {maptest::Pos(0, 1), maptest::Pos(0, 2), maptest::Pos(0, 3), maptest::Pos(0, 4), maptest::Pos(0, 5),
          maptest::Pos(0, 6)}},
        {"spoken/talk/T-001/2", {maptest::Pos(0, 5), maptest::Pos(0, 6)}},
        {"spoken/talk/T-001/1/C", {maptest::Pos(0, 3)}},
        {"written/other",
         {maptest::Pos(2, 1), maptest::Pos(2, 2), maptest::Pos(2, 3), maptest::Pos(2, 4),
          maptest::Pos(2, 5)}},
        {"written/letter", {maptest::Pos(4, 1), maptest::Pos(4, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        VAR_V* row = RowAt(root_, c.path);
        ASSERT_NE(row, nullptr);
        std::uint32_t count = 0, total = 0, second = 0;
        HitSetChunk* set = row->GetPositionSet(count, total, second);
        std::vector<SentencePosition> got;
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i)
                got.push_back(chunk->positions[i]);
        DeleteHitSet(set);
        EXPECT_EQ(got, c.positions);
        EXPECT_EQ(count, c.positions.size());
        EXPECT_EQ(total, count);
    }
    // A unit row that lost its record has no set.
    VAR_V* text = RowAt(root_, "spoken/talk/T-001");
    text->itemLink = nullptr;
    std::uint32_t count = 9, total = 9, second = 9;
    EXPECT_EQ(text->GetPositionSet(count, total, second), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(MapRows, RowsAreNumberedInPreorderOverTheRowsOpenToView)
{
    ASSERT_NE(Open("region"), nullptr);
    // A collapsed root: row 0 with nothing below.
    root_->collapsed = 1;
    EXPECT_EQ(root_->NumberRows(0, 20), 1);
    EXPECT_EQ(root_->rowNumber, 0);
    EXPECT_EQ(root_->rowsBelow, 0);
    EXPECT_EQ(FindRowNode(root_, 1, false, nullptr), nullptr);

    root_->collapsed = 0;
    RowAt(root_, "north/T-002")->collapsed = 1; // hides A and B
    EXPECT_EQ(root_->NumberRows(0, 20), 12);
    const char* order[] = {"",
                           "north",
                           "north/T-001:1",
                           "north/T-001:1/A",
                           "north/T-001:1/C",
                           "north/T-002",
                           "north/T-005",
                           "south",
                           "south/T-001:2",
                           "south/T-003",
                           "south/T-003/1",
                           "south/T-003/2"};
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(order[n]);
        VAR_V* row = RowAt(root_, order[n]);
        EXPECT_EQ(row->rowNumber, n);
        EXPECT_EQ(FindRowNode(root_, n, false, nullptr), row);
    }
    EXPECT_EQ(RowAt(root_, "north")->rowsBelow, 5);
    EXPECT_EQ(RowAt(root_, "north/T-001:1")->rowBox.left, 20 + 2 * MapIndentStep);
    EXPECT_EQ(FindRowNode(root_, 12, false, nullptr), nullptr);
    EXPECT_EQ(FindRowNode(root_, -1, false, nullptr), nullptr);

    // Opening a row renumbers the rows after it.
    RowAt(root_, "north/T-002")->collapsed = 0;
    RenumberFrom(RowAt(root_, "north/T-002"));
    EXPECT_EQ(RowAt(root_, "south/T-003/2")->rowNumber, 13);
    EXPECT_EQ(root_->rowsBelow, 13);
}

TEST_F(MapRows, AViewGetsTheRowsItShowsAndNeverMoreThanItsArrayHolds)
{
    ASSERT_NE(Open("genre"), nullptr);
    root_->NumberRows(0, 20);
    VAR_V* rows[4] = {};
    // Rows 3 to 6 fit (three whole, one partly shown): the array takes four.
    MapRowView view{rows, 4, 3, 3, false};
    EXPECT_EQ(PrepareVisibleRows(root_, view, nullptr), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i], FindRowNode(root_, 3 + i, false, nullptr)) << i;
    // A view taller than its array fills the array and stops.
    VAR_V* two[2] = {};
    MapRowView small{two, 2, 0, 10, false};
    EXPECT_EQ(PrepareVisibleRows(root_, small, nullptr), 2);
    EXPECT_EQ(two[1], FindRowNode(root_, 1, false, nullptr));
    // Past the end: only the rows that exist.
    VAR_V* tail[8] = {};
    MapRowView last{tail, 8, 17, 7, false};
    EXPECT_EQ(PrepareVisibleRows(root_, last, nullptr), 2);
    EXPECT_EQ(tail[1], RowAt(root_, "written/other/T-003/2"));
    EXPECT_EQ(tail[2], nullptr);
    EXPECT_EQ(ScrollRowsIntoView(root_, 10, 4, nullptr), 6);
}

TEST_F(MapRows, AGroupWithOneValueDeselectedCoversTheGroupLessThatValue)
{
    VAR* genre = LoadedVariables::Variable("genre");
    VAR* spoken = genre->FindChildByName("spoken", true);
    spoken->SetSelectionRecursive(VarSelected);
    spoken->FindChildByName("other", true)->SetSelectionRecursive(0);
    std::uint32_t count = 0;
    HitSetChunk* set = genre->BuildSelectionSet(VarSelected, count, VarSetFileSsi);
    std::vector<SentencePosition> got;
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            got.push_back(chunk->positions[i]);
    DeleteHitSet(set);
    const std::vector<SentencePosition> talk = {maptest::Pos(0, 1), maptest::Pos(0, 2), maptest::Pos(0, 3),
                                                maptest::Pos(0, 4), maptest::Pos(0, 5), maptest::Pos(0, 6)};
    EXPECT_EQ(got, talk);
    EXPECT_EQ(count, 6u);

    // The copy a query keeps selects the same.
    VAR* copy = genre->CopySelectedSubtree(VarSelected);
    ASSERT_NE(copy, nullptr);
    set = copy->BuildSelectionSet(VarSelected, count, VarSetFileSsi);
    EXPECT_EQ(count, 6u);
    DeleteHitSet(set);
    ABSTREE::DeleteTree(copy);

    // Two values of different groups: the union of their sentences.
    genre->SetSelectionRecursive(0);
    spoken->FindChildByName("talk", true)->SetSelectionRecursive(VarSelected);
    genre->FindChildByName("written", true)
        ->FindChildByName("letter", true)
        ->SetSelectionRecursive(VarSelected);
    set = genre->BuildSelectionSet(VarSelected, count, VarSetFileSsi);
    got.clear();
    for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        for (std::uint32_t i = 0; i < chunk->used; ++i)
            got.push_back(chunk->positions[i]);
    std::uint32_t total = 0;
    EXPECT_EQ(CountHitSet(set, total), 8u);
    EXPECT_EQ(total, 8u);
    DeleteHitSet(set);
    std::vector<SentencePosition> union_of = talk;
    union_of.push_back(maptest::Pos(4, 1));
    union_of.push_back(maptest::Pos(4, 2));
    EXPECT_EQ(got, union_of);
    EXPECT_EQ(count, 8u);

    // Nothing selected: no set.
    genre->SetSelectionRecursive(0);
    EXPECT_EQ(genre->BuildSelectionSet(VarSelected, count, VarSetFileSsi), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(MapRows, ARowThatCannotBeMadeIsNeverLinkedAndTheUserIsTold)
{
    ASSERT_NE(Open("genre"), nullptr);
    VAR_V* talk = RowAt(root_, "spoken/talk");
    const int before = talk->childCount;
    ABSTREE** tail = &talk->FirstChild()->nextSibling;
    ABSTREE** const tail_before = tail;
    {
        RefusedMemory refused;
        EXPECT_EQ(talk->FindOrCreateChild(tail, nullptr, "T-009", 0, false, false, MapRowText, nullptr, 8),
                  nullptr);
        EXPECT_EQ(VAR_V::MirrorVariable(LoadedVariables::Variable("age"), nullptr, MapRowValue, nullptr),
                  nullptr);
    }
    EXPECT_EQ(talk->childCount, before);
    EXPECT_EQ(tail, tail_before);
    EXPECT_TRUE(links_sound(root_));
    ASSERT_FALSE(errors_.texts().empty());
    EXPECT_EQ(errors_.texts().front(), "Out of memory. Sorry!");

    // The text rows of a mirrored outline stop at the first refusal.
    VAR_V* region = VAR_V::MirrorVariable(LoadedVariables::Variable("region"), nullptr, MapRowValue, nullptr);
    ASSERT_NE(region, nullptr);
    {
        RefusedMemory refused;
        EXPECT_FALSE(AddTextCodeValues(VariableColumn(LoadedVariables::Variable("region")), nullptr));
    }
    EXPECT_TRUE(links_sound(region));
    DeleteMapOutline(region);
}

} // namespace
