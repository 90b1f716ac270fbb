// Expression runs of node formulas: the runs a formula lays out into, the
// wrapping of runs into lines (never after a run that must not break, never
// past the line table), drawing with and without highlight bands, hit tests
// on the last drawing, and descriptions in words with their help-id cycle.
#include "node_formula_support.h"

#include "core/scratch.h"
#include "platform/gdi.h"
#include "platform/gdi_text.h"
#include "platform/gdi_window.h"
#include "query/cquery_services.h"
#include "query/expression_runs.h"
#include "query/formula_words.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace node_formula;

namespace {

// Each run's text, the glyph bytes written as "~" (not), "&" (and), "|" (or).
std::vector<std::string> Texts(WVISFRAME* frame)
{
    std::vector<std::string> texts;
    for (int i = 0; i < ExpressionRunCount(frame); ++i) {
        const ExpressionRun* run = ExpressionRunAt(frame, i);
        std::string text(run->text, static_cast<std::size_t>(run->length));
        for (char& c : text) {
            const auto byte = static_cast<unsigned char>(c);
            c = byte == RunNotByte ? '~' : byte == RunAndByte ? '&' : byte == RunOrByte ? '|' : c;
        }
        texts.push_back(text);
    }
    return texts;
}

// A frame that is freed at the end of the test.
struct FrameHolder {
    WVISFRAME* frame = nullptr;
    FrameHolder()
    {
        CreateExpressionFrame();
        frame = ExpressionFrame;
    }
    ~FrameHolder()
    {
        DLLIST::DeleteList(frame);
        ExpressionFrame = nullptr;
    }
};

class ExpressionRunsTest : public TenCategoryGrammar {};

TEST_F(ExpressionRunsTest, FormulasLayOutAsTheirRuns)
{
    struct Case {
        const char* formula;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        // A negated compound starts with the not-sign and then its bracket.
        {"~(SU or OD)", {"~", "(", "SU", ",", "|", "OD", ",", ")"}},
        {"(SU & OD)", {"(", "SU", ",", "&", "OD", ",", ")"}},
        // A category alone: the comma before it, no function runs.
        {",NP", {",", "NP"}},
        {"SU,NP", {"SU", ",", "NP"}},
        {"{SU OD},NP", {"[", "SU", "|", "OD", "]", ",", "NP"}},
        {"=SU,NP(sing)", {"=", "SU", ",", "NP", "(", "sing", ")"}},
        {",N(sing,~com)", {",", "N", "(", "sing", ",", "~", "com", ")"}},
        {",N(ignore)", {",", "N", "(", "ignore", ")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Tree node = Read(c.formula);
        FrameHolder holder;
        BuildExpressionRuns(node.get(), 6);
        EXPECT_EQ(Texts(holder.frame), c.runs);
    }
}

TEST_F(ExpressionRunsTest, RunsCarryStylesAndFlagsOfTheirPart)
{
    Tree node = Read(",NP");
    FrameHolder holder;
    BuildExpressionRuns(node.get(), 6);
    ASSERT_EQ(ExpressionRunCount(holder.frame), 2);
    // Without a function list the comma may not end a line.
    EXPECT_EQ(ExpressionRunAt(holder.frame, 0)->flags, RunNoBreak);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 0)->style, RunPlain);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 1)->style, RunCategory);

    Tree both = Read("SU,NP");
    FrameHolder second;
    BuildExpressionRuns(both.get(), 6);
    EXPECT_EQ(ExpressionRunAt(second.frame, 1)->flags, 0u);

    // A connective carries the later alternative, the Symbol font, and the gap.
    Tree compound = Read("(SU or OD)");
    FrameHolder third;
    BuildExpressionRuns(compound.get(), -4);
    const ExpressionRun* glyph = ExpressionRunAt(third.frame, 3);
    ASSERT_EQ(Texts(third.frame)[3], "|");
    EXPECT_EQ(glyph->node, Child(compound.get(), 1));
    EXPECT_EQ(glyph->flags, RunSymbolFont | RunNoBreak);
    EXPECT_EQ(glyph->gapBefore, -4);
    EXPECT_EQ(glyph->gapAfter, 0);
}

TEST_F(ExpressionRunsTest, ListsTakeTheirBracketsByMode)
{
    Tree node = NewNode();
    struct Case {
        const char* name;
        TermCell* list;
        int mode;
        std::vector<std::string> runs;
    };
    // One negated function: the outer bracket pair and the not-sign, no inner pair.
    TermCell* negated = list_of({function("SU")}, TermCellNegated);
    TermCell* two = list_of({function("SU"), function("OD")});
    TermCell* features = list_of({feature("sing"), feature("com")});
    TermCell* alone = list_of({feature("sing"), feature("com")});
    alone->next->flag = TermCellNegated;
    const Case cases[] = {
        {"one negated function", negated, RunListTerms, {"[", "~", "SU", "]"}},
        {"two functions", two, RunListTerms, {"[", "SU", "|", "OD", "]"}},
        {"features", features, RunListFeatures, {"(", "sing", ",", "com", ")"}},
        {"a list alone", alone, RunListAlone, {"sing", "~", "com"}},
        // A feature bracket with nothing in it leaves no bracket at all.
        {"no features", nullptr, RunListFeatures, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHolder holder;
        BuildSetExpressionRuns(node.get(), c.list, RunFunction, c.mode, 6, nullptr);
        EXPECT_EQ(Texts(holder.frame), c.runs);
        FreeTermCells(c.list);
    }
}

TEST_F(ExpressionRunsTest, ExactLeafLeavesOutClassCellsAndAnEmptyBracket)
{
    Tree node = Read("=SU,N");
    node->features = list_of({feature_class("number")}, TermCellClass);
    FrameHolder holder;
    BuildExpressionRuns(node.get(), 6);
    EXPECT_EQ(Texts(holder.frame), (std::vector<std::string>{"=", "SU", ",", "N"}));
}

TEST_F(ExpressionRunsTest, NameMarksBecomeRunFlags)
{
    Tree node = NewNode();
    TermCell* list = list_of({category("NP"), category("VP"), category("N")});
    list->order = 128;           // does not fit: mark 16
    list->next->order = '@';     // lacks every listed feature: mark 8
    list->next->next->flag = 64; // looked up: dotted underline
    list->next->next->order = 3; // a running number: no mark
    FrameHolder holder;
    BuildSetExpressionRuns(node.get(), list, RunCategory, RunListAlone, 6, nullptr);
    ASSERT_EQ(ExpressionRunCount(holder.frame), 3);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 0)->flags, 16u);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 1)->flags, 8u);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 2)->flags, RunUnderlined);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 2)->gapAfter, 6);
    FreeTermCells(list);
}

// Runs of given widths and flags, as measuring would leave them.
void FillRuns(WVISFRAME*, const std::vector<std::pair<int, std::uint32_t>>& runs, int gap)
{
    for (const auto& [width, flags] : runs) {
        AppendExpressionRun(nullptr, RunPlain, "x", flags, 0, gap);
        ExpressionRunAt(ExpressionFrame, ExpressionRunCount(ExpressionFrame) - 1)->width = width;
    }
}

TEST(ExpressionRunWrapping, LinesBreakOnlyAfterRunsThatMayEndOne)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint32_t>> runs;
        int width;
        std::vector<std::pair<int, int>> lines; // width, runs
    };
    const Case cases[] = {
        {"all on one line", {{10, 0}, {10, 0}}, 100, {{22, 2}}},
        {"a break between two runs", {{30, 0}, {30, 0}}, 50, {{30, 1}, {30, 1}}},
        // A name keeps the separator that follows it.
        {"a group stays whole", {{10, 0}, {30, RunNoBreak}, {10, 0}}, 45, {{10, 1}, {40, 2}}},
        // A run wider than the box still gets a line of its own.
        {"an overwide run", {{80, 0}, {10, 0}}, 50, {{80, 1}, {10, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHolder holder;
        FillRuns(holder.frame, c.runs, 2);
        const int count = WrapExpressionRuns(holder.frame, c.width);
        ASSERT_EQ(count, static_cast<int>(c.lines.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(ExpressionLineTable()[i].width, c.lines[i].first) << "line " << i;
            EXPECT_EQ(ExpressionLineTable()[i].runs, c.lines[i].second) << "line " << i;
        }
    }
}

TEST(ExpressionRunWrapping, TheLastRunMayAlwaysEndALine)
{
    FrameHolder holder;
    FillRuns(holder.frame, {{10, 0}, {10, RunNoBreak}}, 0);
    WrapExpressionRuns(holder.frame, 100);
    EXPECT_EQ(ExpressionRunAt(holder.frame, 1)->flags & RunNoBreak, 0u);
}

TEST(ExpressionRunWrapping, ManyLinesNeverOverrunTheLineTable)
{
    // Two hundred runs in a 40-pixel box: every line is full after one run,
    // but the table holds 64 lines, so the rest stays on the last one.
    FrameHolder holder;
    FillRuns(holder.frame, std::vector<std::pair<int, std::uint32_t>>(200, {30, 0}), 4);
    const int count = WrapExpressionRuns(holder.frame, 40);
    ASSERT_EQ(count, ExpressionLineLimit);
    int runs = 0;
    for (int i = 0; i < count; ++i)
        runs += ExpressionLineTable()[i].runs;
    EXPECT_EQ(runs, 200);
    EXPECT_EQ(ExpressionLineTable()[ExpressionLineLimit - 1].runs, 200 - (ExpressionLineLimit - 1));
}

// A small canvas to draw runs on.
struct Canvas {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Canvas()
    {
        RECT all{0, 0, 200, 60};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
};

TEST_F(ExpressionRunsTest, DrawingRecordsPlacesAndBandsTheCurrentAlternative)
{
    Tree node = Read("(SU or OD)");
    WILD_PROP* od = Child(node.get(), 1);
    od->flags |= PropMarked;
    FrameHolder holder;
    BuildExpressionRuns(node.get(), 6);
    Canvas canvas;
    MeasureExpressionRuns(holder.frame, canvas.dc, nullptr);
    const int lines = WrapExpressionRuns(holder.frame, 190);
    ASSERT_EQ(lines, 1);
    const int lineHeight = 20;

    // Without the highlight flag: places and line ends only, no band.
    DrawExpressionRuns(holder.frame, canvas.dc, nullptr, false, 100, 30, ExpressionLineTable(), lines,
                       lineHeight);
    const ExpressionRun* odRun = ExpressionRunAt(holder.frame, 4);
    ASSERT_EQ(Texts(holder.frame)[4], "OD");
    const int bandY = odRun->y + 4; // between 0.1 and 0.3 of the line height below
    const int bandX = odRun->x + odRun->width / 2;
    EXPECT_EQ(GetPixel(canvas.dc, bandX, bandY), RGB(255, 255, 255));
    EXPECT_TRUE(ExpressionRunAt(holder.frame, ExpressionRunCount(holder.frame) - 1)->flags & RunLineEnd);
    EXPECT_FALSE(ExpressionRunAt(holder.frame, 0)->flags & RunLineEnd);
    // The line is centred on the centre x.
    const ExpressionRun* last = ExpressionRunAt(holder.frame, ExpressionRunCount(holder.frame) - 1);
    const int left = ExpressionRunAt(holder.frame, 0)->x;
    const int right = last->x + last->gapBefore + last->width;
    EXPECT_LE(std::abs((left + right) / 2 - 100), 1);

    // Hit tests work on the recorded places.
    EXPECT_EQ(HitTestExpressionRuns(holder.frame, odRun->x + 1, odRun->y, lineHeight), odRun);
    EXPECT_EQ(HitTestExpressionRuns(holder.frame, 199, odRun->y, lineHeight), nullptr);
    EXPECT_EQ(HitTestExpressionRuns(holder.frame, odRun->x + 1, odRun->y - 2 * lineHeight, lineHeight),
              nullptr);

    // With it: a red band under the marked alternative, none under the first.
    DrawExpressionRuns(holder.frame, canvas.dc, nullptr, true, 100, 30, ExpressionLineTable(), lines,
                       lineHeight);
    EXPECT_EQ(GetPixel(canvas.dc, bandX, bandY), RGB(255, 0, 0));
    const ExpressionRun* suRun = ExpressionRunAt(holder.frame, 1);
    EXPECT_EQ(GetPixel(canvas.dc, suRun->x + suRun->width / 2, bandY), RGB(255, 255, 255));
}

TEST(GrammarHelpCycle, CyclesBackToTheFirstIdAfterTheLast)
{
    EXPECT_EQ((ResetGrammarHelpIds(), NextGrammarHelpId()), 0);
    for (int id : {201, 276, 322})
        RecordGrammarHelpId(id);
    EXPECT_EQ(NextGrammarHelpId(), 201);
    EXPECT_EQ(NextGrammarHelpId(), 276);
    EXPECT_EQ(NextGrammarHelpId(), 322);
    EXPECT_EQ(NextGrammarHelpId(), 201);
    for (int i = 0; i < 40; ++i)
        RecordGrammarHelpId(400 + i);
    EXPECT_EQ(GrammarHelpIdCount(), GrammarHelpIdLimit);
}

// Describers that write what they were asked for, as the tree windows' do.
char* FakeTerms(const WILD_PROP*, std::size_t size, char* buffer, int kind, bool, const std::uint32_t*)
{
    std::strncat(buffer, kind == 0 ? "f" : "c", size - std::strlen(buffer) - 1);
    return buffer;
}
char* FakeClause(const WILD_PROP* node, std::size_t size, char* buffer, int kind)
{
    std::strncat(buffer, kind == 0 ? "function = " : "category = ", size - std::strlen(buffer) - 1);
    return FakeTerms(node, size, buffer, kind, true, nullptr);
}
char* FakeFeatures(const std::uint32_t*, const WILD_PROP* node, std::size_t size, char* buffer, int, bool)
{
    if (node && node->features)
        std::strncat(buffer, "feat", size - std::strlen(buffer) - 1);
    return buffer;
}

TEST_F(ExpressionRunsTest, DescriptionsNameEachPartOfTheFormula)
{
    ExpressionServices fakes;
    fakes.describeNodeTerms = FakeTerms;
    fakes.appendTermClause = FakeClause;
    fakes.describeNodeFeatures = FakeFeatures;
    const ExpressionServices old = SetExpressionServices(fakes);
    struct Case {
        const char* formula;
        std::string words;
    };
    const std::string open = "\xDB", close = "\xDD", comma = "\xAC\t";
    const Case cases[] = {
        {",NP", "category = c"},
        {"SU", "function = f"},
        {"~SU", "not function = f"},
        {"(SU or ,NP)", "(function = f or\ncategory = c)"},
        {"=SU,NP", "Exact: f" + comma + "c"},
        {"{SU OD},NP(sing)", open + "f" + close + comma + "c" + open + "feat" + close},
        {"SU,NP", "f" + comma + "c"},
        {"(sing)", "features = feat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Tree node = Read(c.formula);
        char buffer[200] = "";
        DescribeWildPropInWords(node.get(), sizeof buffer, buffer);
        EXPECT_EQ(std::string(buffer), c.words);
    }
    SetExpressionServices(old);
}

} // namespace
