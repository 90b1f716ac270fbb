// The map's tab-separated export against golden texts: plain, as a table,
// as paths, only the visible rows and from the current row; the cell texts
// of every special word; labels that would shift the columns; and the file
// itself: a safe name, written whole through a temporary file or not at all.
#include "cmap/map_export.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/var_v.h"

#include "corpus/settings_paths.h"
#include "shell/store_srch_box.h"
#include "support/error_double.h"
#include "support/file_faults.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A cell is a 32-bit word, so a fraction goes in as its bit pattern; a plain conversion would turn
// 0.5 into 0.
std::uint32_t float_word(float f) { return std::bit_cast<std::uint32_t>(f); }

// An outline "Corpus" > "a" (closed) > "b" > "row", and "Corpus" > a label
// with a TAB; columns Count (a count), a hidden one, Share
// (two decimals) and Sig (a significance column, two decimals).
class MapExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        columns_ = new HEADFRAME;
        AddColumn(columns_, -1, nullptr, "Count", ColumnQuery, 0, 0, MapTypeCorpus, nullptr, 0);
        AddColumn(columns_, -1, nullptr, "Hidden", ColumnQuery, ColumnHidden, 0, MapTypeCorpus, nullptr, 0);
        AddColumn(columns_, -1, nullptr, "Share", ColumnQuery, ColumnFloat, 2, MapTypeCorpus, nullptr, 0);
        AddColumn(columns_, -1, nullptr, "Sig", ColumnQuery, ColumnFloat, 2, MapTypeCorpus, nullptr, 0);
        SetCurrentColumnList(columns_);
        // The words of a row follow the column list, hidden column included: in each row the
        // second word, 1, belongs to "Hidden" and appears in no golden text.
        root_ = row(nullptr, "Corpus", {12345, 1, float_word(0.5f), CellSignificant05});
        a_ = row(root_, "a", {0, 1, CellInfinity, CellSignificant01});
        // Closing "a" hides "b" and "row" from an export of visible rows, while the other exports
        // still go through them.
        a_->collapsed = 1;
        b_ = row(a_, "b", {1234567, 1, CellError, CellNotSignificant});
        // CellNoTest prints as an empty field, in the Count column as well as in Sig, and the TABs
        // around it remain.
        deep_ = row(b_, "row", {CellNoTest, 1, float_word(1.25f), CellNoTest});
        row(root_, "tab\there", {7, 1, float_word(0), CellNoTest});
    }
    void TearDown() override
    {
        // Only the root is passed: a_, b_ and deep_ point at rows appended below it and must not
        // be deleted on their own.
        ABSTREE::DeleteTree(root_);
        // The current list is unset before its columns are deleted, so it is not left pointing at
        // freed memory.
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(columns_);
    }

    // Makes one row and fills its cells from column 0 on; a null parent makes the root, any other
    // parent gets the row as its last child.
    VAR_V* row(VAR_V* parent, const char* name, std::vector<std::uint32_t> cells)
    {
        auto* r = new VAR_V;
        r->InitNamed(nullptr, name, parent, parent ? 1 : 0, false, MapRowValue, nullptr, 0, false);
        if (parent)
            ABSTREE::AppendChild(parent, r);
        r->EnsureStatFrame();
        for (std::size_t i = 0; i < cells.size(); ++i)
            SetCell(r->cells, static_cast<int>(i), cells[i]);
        return r;
    }

    std::string Export(VAR_V* start, std::uint32_t word)
    {
        std::FILE* file = std::tmpfile();
        const MapExportOptions options = MapExportOptionsFromWord(word);
        // The header is a call of its own, made before the rows, because ExportMap writes rows
        // only.
        if (options.table)
            WriteTableHeader(file, columns_);
        ExportMap(start, root_, nullptr, columns_, file, options);
        // The position after the last write is the length of the text, so it is taken before the
        // rewind. The rewind is also what allows reading after writing on the same stream.
        std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
        std::fclose(file);
        return text;
    }

    HEADFRAME* columns_ = nullptr;
    VAR_V *root_ = nullptr, *a_ = nullptr, *b_ = nullptr, *deep_ = nullptr;
};

TEST_F(MapExport, GoldenTexts)
{
    // The start row limits the export to its own subtree: from "a" the sibling with the TAB is
    // missing. Indentation counts from the start row, so "b" gets one space there and two from the
    // root, but a path still begins at the root: from "b" the first line is "Corpus|a|b".
    struct Case {
        const char* what;
        VAR_V* start;
        std::uint32_t word;
        const char* golden;
    } cases[] = {
        {"plain, every row", root_, SaveTextToFile, "Corpus\r\n a\r\n  b\r\n   row\r\n tab here\r\n"},
        {"visible rows only", root_, SaveTextToFile | SaveMatch, "Corpus\r\n a\r\n tab here\r\n"},
        {"from the current row", a_, SaveTextToFile, "a\r\n b\r\n  row\r\n"},
        {"paths", root_, SaveTextToFile | SaveContext,
         "Corpus\r\nCorpus|a\r\nCorpus|a|b\r\nCorpus|a|b|row\r\nCorpus|tab here\r\n"},
        {"paths from the current row", b_, SaveTextToFile | SaveContext, "Corpus|a|b\r\nCorpus|a|b|row\r\n"},
        {"table", root_, SaveTextToFile | SaveMarkup,
         "\tCount\tShare\tSig\r\n"
         "Corpus\t12,345\t0.50\t0.05\r\n"
         " a\t0\tinfinity\t0.01\r\n"
         "  b\t1,234,567\terror\tns\r\n"
         "   row\t\t1.25\t\r\n"
         " tab here\t7\t0.00\t\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Export(c.start, c.word), c.golden) << c.what;
}

TEST(MapExportLabel, DisplayCodesAreClearedAndNoLabelShiftsTheColumns)
{
    // Each TAB, CR and LF becomes one space, so the CR LF pair leaves two spaces before "c".
    EXPECT_EQ(ExportLabelText("a\tb\r\nc"), "a b  c");
    EXPECT_EQ(ExportLabelText("\xE3\xEF\xE4\xE5"), "code"); // display-coded letters
    EXPECT_EQ(ExportLabelText(nullptr), "");
}

TEST_F(MapExport, ATableIsARectangleWithTheHeaderOverTheCells)
{
    const std::string text = Export(root_, SaveTextToFile | SaveMarkup);
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    // getline splits at LF and keeps the CR, which shows that each line ends in CR LF.
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << "line " << n;
        line.pop_back();
        int fields = 1;
        for (char c : line)
            fields += c == '\t';
        // One label and three visible columns; a TAB left in the label "tab\there" would make five
        // fields.
        EXPECT_EQ(fields, 1 + 3) << "line " << n << ": " << line;
        if (n == 0) {
            EXPECT_EQ(line.front(), '\t') << "the header starts with a TAB";
        }
        ++n;
    }
    // One header and five rows, those below the closed "a" included, since SaveMatch is not set.
    EXPECT_EQ(n, 1 + 5);
}

// The file: "<name>.txt" in the output folder, a name that names no folder,
// and a write that fails leaves neither the file nor its temporary file.
class MapExportFile : public MapExport {
protected:
    void SetUp() override
    {
        MapExport::SetUp();
        saved_ = OutputFolder;
        // The folder is only named here, not created.
        folder_ = (temp_.path() / "out").string();
        // OutputFolder borrows the buffer of folder_, so folder_ must not change until TearDown
        // puts the old pointer back.
        OutputFolder = folder_.data();
    }
    void TearDown() override
    {
        OutputFolder = saved_;
        MapExport::TearDown();
    }
    MapSaveStatus Write(const char* name, std::uint32_t word = SaveTextToFile | SaveMarkup)
    {
        return WriteMapTableFile(name, root_, root_, nullptr, columns_, word);
    }
    std::vector<std::string> Files() const
    {
        // The listing would show a leftover temporary file too. Its order is unspecified, so the
        // tests compare it only with lists of at most one name.
        std::vector<std::string> names;
        // Iterating over a folder that does not exist would throw, and a refused name may leave it
        // unmade.
        if (fs::exists(folder_))
            for (const auto& entry : fs::directory_iterator(folder_))
                names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder temp_;
    std::string folder_;
    char* saved_ = nullptr;
    ErrorServiceDouble errors_;
};

TEST_F(MapExportFile, WritesTheTableInTheOutputFolderItMakes)
{
    EXPECT_EQ(Write("Corpus Map"), MapSaveStatus::Written);
    EXPECT_TRUE(errors_.boxes().empty());
    ASSERT_EQ(Files(), std::vector<std::string>{"Corpus Map.txt"});
    EXPECT_EQ(temp_.read("out/Corpus Map.txt"), Export(root_, SaveTextToFile | SaveMarkup));
    // A name is cut to 32 bytes; nothing is written without "Save...".
    EXPECT_EQ(Write("0123456789012345678901234567890123456789"), MapSaveStatus::Written);
    // The cut leaves three runs of ten digits and "01"; ".txt" is added after the cut and does not
    // count towards the 32.
    EXPECT_TRUE(fs::exists(fs::path(folder_) / "01234567890123456789012345678901.txt"));
    EXPECT_EQ(Write("other", SaveMarkup), MapSaveStatus::Nothing);
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "other.txt"));
}

TEST_F(MapExportFile, ANameThatNamesAFolderIsRefused)
{
    // Either slash, a colon or two dots in a row is enough for refusal, even inside a name as in
    // "x..y".
    for (const char* name : {"../up", "a/b", "a\\b", "..", "x..y", "c:name"}) {
        errors_.clear();
        EXPECT_EQ(Write(name), MapSaveStatus::UnsafeName) << name;
        EXPECT_EQ(errors_.boxes().size(), 1u) << name;
    }
    EXPECT_TRUE(Files().empty());
    // From the output folder, "../up" would have landed here, one level above it.
    EXPECT_FALSE(fs::exists(temp_.path() / "up.txt"));
}

TEST_F(MapExportFile, AFailedWriteSaysSoAndLeavesNoFile)
{
    for (FileFault::Call call :
         {FileFault::Call::Write, FileFault::Call::Flush, FileFault::Call::Close, FileFault::Call::Rename}) {
        SCOPED_TRACE(FileFaultName(call));
        errors_.clear();
        FileFault fault(call, 1);
        EXPECT_EQ(Write("broken"), MapSaveStatus::NotWritten);
        // Shows that the write really reached the failing call, so the status comes from this
        // fault.
        EXPECT_TRUE(fault.fired());
        ASSERT_EQ(errors_.boxes().size(), 1u);
        EXPECT_NE(errors_.boxes()[0].text.find("broken.txt"), std::string::npos);
        EXPECT_TRUE(Files().empty());
    }
    // A table that was there stays as it was when its replacement fails.
    ASSERT_EQ(Write("kept"), MapSaveStatus::Written);
    const std::string before = temp_.read("out/kept.txt");
    {
        // The inner scope ends the fault before the file is read back.
        FileFault fault(FileFault::Call::Rename, 1);
        // The plain export differs from the table already there, so a partial or full overwrite
        // would show in the comparison.
        EXPECT_EQ(Write("kept", SaveTextToFile), MapSaveStatus::NotWritten);
    }
    EXPECT_EQ(temp_.read("out/kept.txt"), before);
    EXPECT_EQ(Files(), std::vector<std::string>{"kept.txt"});
}

} // namespace
