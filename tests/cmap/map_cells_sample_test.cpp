// The table of the sample corpus's Corpus Map, opened whole for each of its
// variables with the six counts, three query columns and some derived
// columns: every query cell against a brute-force count over the sources,
// and the table of one variable written out as text for a person to read
// ("map-table-<variable>.txt" beside the screenshots when they are wanted).
//
// The three query columns' results: the sentences of female speakers (the
// variable query's own set), the sentences holding the word "the" (from
// the sources), and every third sentence of each text.
#include "cmap/cell_text.h"
#include "cmap/map_rows.h"
#include "cmap/stat_captions.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "map_test_support.h"
#include "sample_oracle.h"
#include "support/screenshots.h"

#include "core/display_coding.h"
#include "corpus/hitset.h"
#include "corpus/text_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#ifdef VORLAN_SAMPLE_CORPUS

namespace {

using sampleoracle::Part;
using sampleoracle::SampleOracle;

// Titles in fixed fields of 16 bytes, the width passed to AddPlainColumns: "Texts" takes 5
// characters and 11 zeros, "Text units" 10 and 6. A new title needs the same padding, or those
// after it would be read from the wrong place.
const char kCountTitles[] = "Texts\0\0\0\0\0\0\0\0\0\0\0"
                            "Subtexts\0\0\0\0\0\0\0\0"
                            "Speakers\0\0\0\0\0\0\0\0"
                            "Text units\0\0\0\0\0\0"
                            "TU elements\0\0\0\0\0"
                            "Words\0\0\0\0\0\0\0\0\0\0\0";

// The std::set hands over positions in ascending order and without duplicates. The count adds up
// what AppendToHitSet returns, so it follows what was stored rather than the size of the input.
HitSetChunk* set_of(const std::set<SentencePosition>& positions, std::uint32_t& count)
{
    HitSetChunk* set = NewHitSet();
    count = 0;
    for (SentencePosition p : positions)
        count += static_cast<std::uint32_t>(AppendToHitSet(set, p, 1));
    return set;
}

// Answers from a cache that lives as long as the process. The first question about a text reads
// its file and stores an answer for each sentence in it; later questions about those sentences
// need no file.
bool holds_the(const std::string& text, int sentence)
{
    // The sentence's words, lower-cased, from the source text file.
    static std::map<std::pair<std::string, int>, bool> answers;
    auto key = std::make_pair(text, sentence);
    if (auto found = answers.find(key); found != answers.end())
        return found->second;
    const sample::TextSource source =
        sample::ReadTextSource(sample::SourceFolder() + "/texts/" + text + ".txt");
    for (const sample::Sentence* s : source.Sentences()) {
        bool the = false;
        for (std::string w : s->words) {
            // The character is taken as unsigned because tolower is undefined for negative values,
            // which bytes above 127 can be in a signed char.
            std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
            // Compares whole words, so "The" counts once lower-cased but "then" does not.
            the |= w == "the";
        }
        answers[{text, s->number}] = the;
    }
    // A sentence number the source does not have is inserted here as false, so it counts as not
    // holding the word.
    return answers[key];
}

class SampleTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(variables_.Load(VORLAN_SAMPLE_CORPUS));
        LoadStatCaptions();
        list_ = new HEADFRAME;
        AddPlainColumns(list_, kCountTitles, MapCountKinds, 16, ColumnTexts, MapTypeCorpus);
        // The query columns' results.
        std::set<SentencePosition> female, the, third;
        for (const Part& p : oracle_.parts()) {
            // Positions are packed from the oracle's text number, so it must agree with the number
            // the program derives from the text's code; otherwise no expected position would
            // match.
            ASSERT_EQ(p.text, ParseTextCode(p.code.c_str())) << p.code;
            for (int s : p.sentences) {
                const SentencePosition position =
                    MakeSentencePosition(static_cast<std::uint32_t>(p.text), static_cast<std::uint32_t>(s));
                if (holds_the(p.code, s))
                    the.insert(position);
                // Goes by the sentence's number within its text: 3, 6, 9 and so on, starting
                // afresh in each text.
                if (s % 3 == 0)
                    third.insert(position);
            }
        }
        VAR* gender = maptest::LoadedVariables::Variable("gender");
        gender->FindChildByName("female", true)->SetSelectionRecursive(VarSelected);
        std::uint32_t count = 0;
        // This set comes from the program's own variable query, while female_ below is gathered
        // from the sources, so the two sides of the later comparison are independent.
        HitSetChunk* female_set = gender->BuildSelectionSet(VarSelected, count, VarSetFileSsi);
        // Clears the marks again, so the selection does not stay on the variable the tests go on
        // to map.
        gender->SetSelectionRecursive(0);
        AddColumn(list_, -1, nullptr, "female", ColumnQuery, 0, 0, MapTypeCorpus, female_set,
                  static_cast<std::int32_t>(count));
        HitSetChunk* set = set_of(the, count);
        AddColumn(list_, -1, nullptr, "the", ColumnQuery, 0, 0, MapTypeCorpus, set,
                  static_cast<std::int32_t>(count));
        set = set_of(third, count);
        AddColumn(list_, -1, nullptr, "third", ColumnQuery, 0, 0, MapTypeCorpus, set,
                  static_cast<std::int32_t>(count));
        // Derived: "the" per text unit, its Wilson interval, and whether
        // "the" spreads over a row's children as the text units do.
        AddDerivedColumn(list_, -1, ColumnRatio, 7, 3, 3, MapTypeCorpus);
        // Operands are column positions. The counts take 0 to 5, then come female at 6, "the" at 7
        // and third at 8, so 7 and 3 mean "the" against text units. Adding a column earlier would
        // shift these numbers.
        AddDerivedColumn(list_, -1, 13, 7, 3, 3, MapTypeCorpus);
        AddDerivedColumn(list_, -1, 14, 7, 3, 3, MapTypeCorpus);
        AddDerivedColumn(list_, -1, 19, 7, 3, 2, MapTypeCorpus);
        AddDerivedColumn(list_, -1, 29, 7, 3, 2, MapTypeCorpus);
        // FillCellsOfTree takes no list argument, so this one has to be made current before a test
        // fills any cells.
        SetCurrentColumnList(list_);
        // Female speakers counted from the sources.
        for (const Part& p : oracle_.parts())
            if (auto g = p.values.find("gender"); g != p.values.end() && g->second == "female")
                for (int s : p.sentences)
                    female_.insert(MakeSentencePosition(static_cast<std::uint32_t>(p.text),
                                                        static_cast<std::uint32_t>(s)));
        the_ = the;
        third_ = third;
    }

    void TearDown() override
    {
        // Detached before it is deleted, so the current list does not point at freed memory.
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(list_);
        FreeStatCaptions();
    }

    maptest::LoadedVariables variables_;
    const SampleOracle oracle_;
    HEADFRAME* list_ = nullptr;
    // The expected results of the three query columns, in the order of those columns.
    std::set<SentencePosition> female_, the_, third_;
};

TEST_F(SampleTable, EveryQueryCellOfTheExpandedMapEqualsABruteForceCount)
{
    int checked = 0;
    for (VAR* variable = CurrentVariables()->FirstChild(); variable; variable = variable->Next()) {
        SCOPED_TRACE(variable->label);
        VAR_V* root = MakeCorpusMapOutline(variable, "VORLAN Sample", nullptr);
        ASSERT_NE(root, nullptr);
        // Cells are compared only after the whole tree has been filled, including rows that a
        // window would not yet show.
        FillCellsOfTree(root, true);
        for (VAR* n = root; n; n = NextWithin(n, root)) {
            auto* row = static_cast<VAR_V*>(n);
            SCOPED_TRACE(PlainShownName(row->label));
            // The sentences this row covers, worked out from the sources and not from the row's
            // own hit set.
            const std::set<SentencePosition> units =
                sampleoracle::PositionsOf(sampleoracle::PartsOf(oracle_, row, variable->label));
            // The order must match the columns: entry q is compared with the cell at MapCountKinds
            // + q.
            const std::set<SentencePosition>* results[3] = {&female_, &the_, &third_};
            for (int q = 0; q < 3; ++q) {
                std::uint32_t expected = 0;
                // The expected cell is the size of the intersection. For a row covering sentences
                // 1 to 7 of one text, the "third" column must show 2, for sentences 3 and 6.
                for (SentencePosition p : units)
                    expected += results[q]->count(p) ? 1u : 0u;
                EXPECT_EQ(GetCell(row->cells, MapCountKinds + q), expected) << "query " << q;
                ++checked;
            }
            for (int k = 0; k < MapCountKinds; ++k)
                EXPECT_EQ(GetCell(row->cells, k), row->Count(static_cast<MapCount>(k))) << "count " << k;
            // Derived cells are checked only for being filled; their values are not compared here.
            for (int column = MapCountKinds + 3; column < CurrentColumnCount; ++column)
                EXPECT_NE(GetCell(row->cells, column), CellEmpty) << "derived " << column;
        }
        DeleteMapOutline(root);
    }
    // Guards against loops that ran over too little. Each row adds three checks, so passing takes
    // at least 334 rows.
    EXPECT_GT(checked, 1000);
}

TEST_F(SampleTable, TheTableOfAVariableIsWrittenAsText)
{
    VAR* variable = maptest::LoadedVariables::Variable("age");
    VAR_V* root = MakeCorpusMapOutline(variable, "VORLAN Sample", nullptr);
    ASSERT_NE(root, nullptr);
    FillCellsOfTree(root, true);
    std::string table;
    for (int column = 0; column < CurrentColumnCount; ++column) {
        // A copy, because ClearDisplayBits changes the characters in place and the column's own
        // title must stay as it is.
        std::string title = ColumnAt(list_, column)->title;
        ClearDisplayBits(title.data());
        table += "\t" + title;
    }
    table += "\n";
    int rows = 0;
    for (VAR* n = root; n; n = NextWithin(n, root)) {
        auto* row = static_cast<VAR_V*>(n);
        int depth = 0;
        // Depth is the number of ancestors and becomes the indent: none for the root, one space
        // for its children.
        for (ABSTREE* up = row->parent; up; up = up->parent)
            ++depth;
        table += std::string(static_cast<std::size_t>(depth), ' ') + PlainShownName(row->label);
        for (int column = 0; column < CurrentColumnCount; ++column) {
            char text[32];
            table += "\t";
            table += FormatCellText(GetCell(row->cells, column), *ColumnAt(list_, column),
                                    CellTextUse::Export, text, sizeof text);
        }
        table += "\n";
        ++rows;
    }
    DeleteMapOutline(root);
    // Kept beside the screenshots when they are wanted (VORLAN_DUMP_PNG), else
    // written to the scratch folder and removed: never into the folder the
    // test runs in.
    std::string path = ScreenshotPath("map-table-age");
    const bool keep = !path.empty();
    // The last four characters, the picture's extension, are exchanged for ".txt". The scratch
    // name carries the process number instead, which keeps runs at the same time apart.
    if (keep)
        path.replace(path.size() - 4, 4, ".txt");
    else
        path = testing::TempDir() + "map-table-age-" + std::to_string(getpid()) + ".txt";
    {
        // The inner block ends the stream's life, so the text is flushed and the file closed
        // before it is opened for reading.
        std::ofstream out(path, std::ios::binary);
        out << table;
        ASSERT_TRUE(out.good());
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int lines = 0;
    while (std::getline(in, line))
        ++lines;
    in.close();
    if (!keep)
        std::remove(path.c_str());
    // One line for each row plus the titles. The final newline starts no further line for getline.
    EXPECT_EQ(lines, rows + 1);
    EXPECT_EQ(
        table.rfind("\tTexts\tSubtexts\tSpeakers\tText units\tTU elements\tWords\tfemale\tthe\tthird\t", 0),
        0u);
    EXPECT_NE(table.find("\nVORLAN Sample\t"), std::string::npos);
    // The leading space is the indent of depth 1, so this also shows that the value sits directly
    // below the root.
    EXPECT_NE(table.find("\n 18-25\t"), std::string::npos);
}

} // namespace

#endif
