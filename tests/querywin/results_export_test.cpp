// The results text file of a query window on the sample corpus: each form
// with and without marks, context, table and SGML against golden files, the
// table form's one match a line, context at the start of a subtext, names
// refused or cut, and missing corpus files.
#include "query_window_program.h"

#include "core/pool.h"
#include "corpus/hitset.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "platform/file_dialogs.h"
#include "platform/file_paths.h"
#include "querywin/result_rows.h"
#include "querywin/results_export.h"
#include "support/error_double.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder is fixed when the test is built; each golden in it is a case name with ".txt" added.
const fs::path kGoldens = fs::path(VORLAN_TEST_DATA) / "results_export";

// Reads in binary so that line ends are compared byte for byte. A file that cannot be opened gives
// an empty string, so a missing golden shows up as a mismatch in the caller's comparison.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the export writes for the options, as text.
std::string Export(HitSetChunk* chunk, int options, CQUERY* query, int before, int after, int entry)
{
    // open_memstream lets the exporter write to an ordinary FILE while the bytes gather in a heap
    // buffer. The pointer and size are settled by fclose, so the string is built after the close
    // and before the buffer is freed.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    if (!file)
        return {};
    ExportHitTreesAsText(chunk, file, options, query, before, after, entry);
    std::fclose(file);
    std::string text(data, size);
    std::free(data);
    return text;
}

// Counts occurrences that do not overlap, since the search goes on behind each one: "aa" is found
// twice in "aaaa". The part must not be empty, or the search would stay at the same place for
// ever.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Runs a real search for an NP with an ART and an N below it and hands the tests the resulting
// window state. The match set belongs to that state, so the tests pass it on without deleting it,
// unlike the sets they make themselves.
class ResultsExport : public QueryWindowProgram {
protected:
    void SetUp() override
    {
        QueryWindowProgram::SetUp();
        // A skip or fatal failure in the base class just returns from its own SetUp, so it has to
        // be asked for here before a window is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        window_ = Open(FragmentLeaf("NP\n ART\n N\n"));
        RunSearches();
        state_ = State(window_);
        ASSERT_NE(state_, nullptr);
        ASSERT_NE(state_->matchSet, nullptr);
    }

    // The golden file's text, or (with VORLAN_WRITE_GOLDENS set) the text
    // written as the new golden.
    void ExpectGolden(const std::string& name, const std::string& text)
    {
        // With the variable set, to whatever value, the new golden is written first and then read
        // back by the same comparison, so a failed write is still reported. The temporary stream
        // is closed at the end of its statement, before ReadAll opens the file.
        const fs::path path = kGoldens / (name + ".txt");
        if (std::getenv("VORLAN_WRITE_GOLDENS")) {
            fs::create_directories(kGoldens);
            std::ofstream(path, std::ios::binary) << text;
        }
        EXPECT_EQ(text, ReadAll(path)) << name;
    }

    // The first entry of the match set with the count.
    bool EntryWithCount(std::uint32_t count, HitSetChunk*& chunk, int& entry) const
    {
        // Walks the chain of chunks and looks at the used entries of each. Chunk and entry are
        // left as they were when no entry has the count, so callers assert the result before using
        // them.
        for (HitSetChunk* c = state_->matchSet; c; c = c->next)
            for (std::uint32_t i = 0; i < c->used; ++i)
                if (c->counts[i] == count) {
                    chunk = c;
                    entry = static_cast<int>(i);
                    return true;
                }
        return false;
    }

    HWND window_ = nullptr;
    // Valid while window_ is open; its match set and queries are what the tests export.
    QueryWindowState* state_ = nullptr;
};

TEST_F(ResultsExport, EachFormWithItsOptionsMatchesItsGolden)
{
    // The first units of the set: the first two chunks' first entries are
    // enough to show every option; the set's own first chunk is written whole
    // only for the plain form.
    HitSetChunk* chunk = nullptr;
    int entry = 0;
    ASSERT_TRUE(EntryWithCount(3, chunk, entry));
    // One export: the options word, whether the evaluable query goes along, and how many sentences
    // of context are asked for on each side.
    struct Case {
        const char* name;
        std::uint32_t options;
        bool query;
        int before, after;
    };
    // The form number sits above the flag bits. A shift binds tighter than the bar, so 2u <<
    // SaveFormShift | SaveMatch is form 2 with the match flag added. Form 0 is plain, 1 tagged and
    // 2 parsed, as the case names show.
    const Case cases[] = {
        {"plain", 0, false, 0, 0},
        {"plain-marks", SaveMatch, true, 0, 0},
        {"plain-markup", SaveMarkup, false, 0, 0},
        {"tagged-marks", 1u << SaveFormShift | SaveMatch, true, 0, 0},
        {"parsed-marks", 2u << SaveFormShift | SaveMatch, true, 0, 0},
        {"plain-context", SaveContext, false, 1, 1},
        {"parsed-context", 2u << SaveFormShift | SaveContext, false, 1, 1},
        {"plain-table", SaveTable | SaveMatch, true, 0, 0},
        {"tagged-table", 1u << SaveFormShift | SaveTable | SaveMatch, true, 0, 0},
        {"plain-sgml", SaveSgml | SaveMatch, true, 0, 0},
        {"parsed-sgml", 2u << SaveFormShift | SaveSgml | SaveMatch, true, 0, 0},
    };
    for (const Case& c : cases) {
        // A mismatch does not end the loop, so one run reports every form that differs, or
        // rewrites the whole group of goldens.
        SCOPED_TRACE(c.name);
        ExpectGolden(c.name, Export(chunk, c.options, c.query ? state_->evaluableQuery : nullptr, c.before,
                                    c.after, entry));
    }
}

// Exports one entry with three matches twice, with the table flag as the sole difference. The
// label line therefore has to turn up once in the plain text and three times in the table.
TEST_F(ResultsExport, ATableWritesASentenceOnceForEachOfItsMatches)
{
    HitSetChunk* chunk = nullptr;
    int entry = 0;
    ASSERT_TRUE(EntryWithCount(3, chunk, entry));
    const std::string whole = Export(chunk, SaveMatch, state_->evaluableQuery, 0, 0, entry);
    const std::string table = Export(chunk, SaveTable | SaveMatch, state_->evaluableQuery, 0, 0, entry);
    // The label line opens every sentence written.
    const std::string label = whole.substr(0, whole.find('\n'));
    // Count needs a part that is not empty, so this has to stop the test before the label is
    // counted.
    ASSERT_FALSE(label.empty());
    EXPECT_EQ(Count(whole, label), 1);
    EXPECT_EQ(Count(table, label), 3);
    // Each line frames one match between tabs, a different one each time,
    // in the order of the sentence.
    std::istringstream lines(table);
    std::string line;
    std::vector<std::size_t> starts;
    std::vector<std::string> hits;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        // Three tabs make four fields, and the match is the third. For the fields a, b, c and d of
        // one letter each, open is 3 and close is 5, so one character is taken from position 4,
        // which is c.
        ASSERT_EQ(Count(line, "\t"), 3) << line;
        const std::size_t open = line.find('\t', line.find('\t') + 1);
        const std::size_t close = line.find('\t', open + 1);
        starts.push_back(open);
        hits.push_back(line.substr(open + 1, close - open - 1));
    }
    ASSERT_EQ(hits.size(), 3u);
    // The column of the tab before the match grows from line to line. Strictly smaller also rules
    // out the same match being framed twice.
    EXPECT_LT(starts[0], starts[1]);
    EXPECT_LT(starts[1], starts[2]);
    // Looks up just the first word of each match in the plain export; a match without a space is
    // looked up entire.
    for (const std::string& hit : hits)
        EXPECT_NE(whole.find(hit.substr(0, hit.find(' '))), std::string::npos) << hit;
}

TEST_F(ResultsExport, ContextStopsAtTheStartOfTheSubtext)
{
    // The first sentence of a subtext: nothing before it, the sentence after
    // it, then an empty line.
    const SubtextRecord* subtext = nullptr;
    int text = -1;
    // Passes over the head of each chain, so the subtext found is not the sole one of its text,
    // and asks for more than two units, so its first sentence has a following one inside it. The
    // inner break leaves one loop; the test on subtext ends the outer one.
    for (int t = 0; TextInfo && t < TextInfo->textCount && !subtext; ++t)
        for (SubtextRecord* s = TextInfo->subtextChains[t]; s; s = s->next)
            if (s != TextInfo->subtextChains[t] && s->unitCount > 2) {
                subtext = s;
                text = t;
                break;
            }
    ASSERT_NE(subtext, nullptr);
    const SentencePosition first = MakeSentencePosition(text, subtext->firstUnit);
    HitSetChunk* set = NewHitSet();
    std::uint32_t index = 0;
    set = InsertHitSetEntry(set, index, first, 1);
    // An entry of -1 picks no single entry, so the set is exported as a whole; here it holds one
    // sentence.
    const std::string alone = Export(set, 0, nullptr, 0, 0, -1);
    // Asks for two sentences before and one after. Anything taken from the preceding subtext would
    // stand in front of the text of "alone" and break the comparison below.
    const std::string with = Export(set, SaveContext, nullptr, 2, 1, -1);
    // Adding one to a position gives the next unit of the same text, so this second set yields the
    // expected following sentence on its own.
    HitSetChunk* next = NewHitSet();
    index = 0;
    next = InsertHitSetEntry(next, index, first + 1, 1);
    const std::string after = Export(next, 0, nullptr, 0, 0, -1);
    EXPECT_EQ(with, alone + after + "\n");
    DeleteHitSet(set);
    DeleteHitSet(next);
}

TEST_F(ResultsExport, NamesAreCutOrRefusedAndTheFileIsWrittenInTheOutputFolder)
{
    ErrorServiceDouble errors;
    // The test does not create this folder, so a successful write also shows that the export makes
    // it.
    const fs::path output = cwd_.path() / "results";
    // The setting holds a pool string, so the old one is released before a new copy takes its
    // place.
    FreeBlock(OutputFolder);
    OutputFolder = DupString(output.string().c_str());
    // Forty letters are cut to 32, and the extension is added after the cut, so it survives whole.
    const std::string name(40, 'n');
    ASSERT_TRUE(WriteResultsFile(window_, name.c_str(), SaveTextToFile, state_->matchSet, 0, nullptr, 0, 0));
    const fs::path written = output / (std::string(32, 'n') + ".txt");
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(ReadAll(written), Export(state_->matchSet, 0, nullptr, 0, 0, 0));
    for (const char* bad : {"../escape", "sub/dir", "back\\slash", ".."}) {
        SCOPED_TRACE(bad);
        // Cleared on each round so that the count below stands for this name alone: one refusal,
        // one message.
        errors.clear();
        EXPECT_FALSE(WriteResultsFile(window_, bad, SaveTextToFile, state_->matchSet, 0, nullptr, 0, 0));
        EXPECT_EQ(errors.texts().size(), 1u);
    }
    // From the results folder, "../escape" would have landed here, one level up.
    EXPECT_FALSE(fs::exists(cwd_.path() / "escape.txt"));
    // A folder that cannot be made: the failure names the path.
    FreeBlock(OutputFolder);
    OutputFolder = DupString((cwd_.path() / "no" / "such" / "folder").string().c_str());
    errors.clear();
    // Form 2 takes the extension .tre instead of .txt, which is why the message is searched for
    // "r.tre".
    EXPECT_FALSE(WriteResultsFile(window_, "r", SaveTextToFile | 2u << SaveFormShift, state_->matchSet, 0,
                                  nullptr, 0, 0));
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_NE(errors.texts()[0].find("r.tre"), std::string::npos) << errors.texts()[0];
}

TEST_F(ResultsExport, AMissingOffsetFileSkipsThatTextOnly)
{
    ErrorServiceDouble errors;
    // Two units in each of two texts; the first text's offset file goes.
    const SentencePosition units[] = {MakeSentencePosition(1, 1), MakeSentencePosition(1, 2),
                                      MakeSentencePosition(2, 1), MakeSentencePosition(2, 2)};
    HitSetChunk* set = NewHitSet();
    for (SentencePosition unit : units) {
        std::uint32_t index = 0;
        HitSetChunk* at = set;
        // Finds the chunk and index where the unit belongs; the insertion then uses both, which
        // keeps the set in order.
        FindInHitSet(set, unit, at, index);
        InsertHitSetEntry(at, index, unit, 1);
    }
    // Holds the two units of text 2, which is what should be left of the four once text 1 cannot
    // be read.
    HitSetChunk* second = NewHitSet();
    for (SentencePosition unit : {units[2], units[3]}) {
        std::uint32_t index = 0;
        HitSetChunk* at = second;
        FindInHitSet(second, unit, at, index);
        InsertHitSetEntry(at, index, unit, 1);
    }
    // Taken before the offset file is removed, so the expected text comes from a complete corpus.
    const std::string expected = Export(second, 0, nullptr, 0, 0, -1);
    char code[64] = {};
    FormatTextCode(code, sizeof code, 1, false);
    fs::remove(ToPosixPath(IndexFolder) + "/" + code + ".CIX");
    EXPECT_EQ(Export(set, 0, nullptr, 0, 0, -1), expected);
    // Both units of text 1 are lost, yet one message is expected: the failure is reported per
    // text, not per unit.
    ASSERT_EQ(errors.texts().size(), 1u);
    EXPECT_NE(errors.texts()[0].find(".CIX"), std::string::npos) << errors.texts()[0];
    DeleteHitSet(set);
    DeleteHitSet(second);
}

} // namespace

namespace {

TEST_F(ResultsExport, TheSaveCommandWritesWhatTheSaveBoxAsks)
{
    ErrorServiceDouble errors;
    const fs::path output = cwd_.path() / "out";
    FreeBlock(OutputFolder);
    OutputFolder = DupString(output.string().c_str());
    // Sets the options before the box opens; the parsed form is what makes the file found.tre.
    SaveOptions.query = SaveTextToFile | SaveFormParsed << SaveFormShift;
    bool shown = false;
    // The box runs inside the SendMessage below, so the handler that fills it in must be
    // registered beforehand.
    headless().expect_modal({SaveQueryTemplate, {}}, [&](HWND dialog) {
        shown = true;
        SetDlgItemText(dialog, 52, "found");
        headless().pump();
        SaveScreenshot(dialog, "path-save-box");
        // Posted rather than sent, so the dialog's own loop handles OK after this handler has
        // returned.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessage(window_, WM_COMMAND, 565, 0);
    headless().pump();
    EXPECT_TRUE(shown);
    const fs::path written = output / "found.tre";
    ASSERT_TRUE(fs::exists(written));
    // The command saves the entire match set, hence -1 for the entry, without query or context.
    EXPECT_EQ(ReadAll(written), Export(state_->matchSet, SaveFormParsed << SaveFormShift, nullptr, 0, 0, -1));
    EXPECT_TRUE(errors.texts().empty());
    // These options are global and would carry over into later tests.
    SaveOptions = SaveOptionWords{};
}

TEST_F(ResultsExport, QueriesForReuseWriteTheFragmentLeafsResultFile)
{
    ErrorServiceDouble errors;
    const fs::path path = cwd_.path() / "np.qtf";
    bool asked = false;
    // The name passed below is empty, so the export asks for one through the common file dialog.
    // The handler types a full path, which keeps the file in the test's own folder.
    headless().expect_modal({FILEOPENORD, {}}, [&](HWND dialog) {
        asked = true;
        SetDlgItemText(dialog, edt1, path.string().c_str());
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(
        WriteResultsFile(window_, "", SaveQueriesForReuse, state_->matchSet, -1, state_->query, 0, 0));
    headless().pump();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(fs::exists(path));
    const std::string text = ReadAll(path);
    // Searching backwards from position 0 can match at the very start alone, so this checks how
    // the text begins.
    EXPECT_EQ(text.rfind(",NP", 0), 0u) << text; // the fragment in tree text
    EXPECT_NE(text.find(",ART"), std::string::npos) << text;
    EXPECT_TRUE(errors.texts().empty());
}

} // namespace
