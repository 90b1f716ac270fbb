// The Lexicon and the Structary of the sample corpus: every word-tag row and
// node row counted against a brute-force count over the corpus's trees
// (loaded as the program loads them), split rows summing to their parents,
// the letter and category splits, single tags merged into their word row,
// and lines collapsed far from the view coming back as they were.
#include "cmap/column_spec.h"
#include "cmap/lexicon_rows.h"
#include "cmap/map_export.h"
#include "cmap/map_rows.h"
#include "cmap/stat_captions.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "cmap/table_statistics.h"
#include "cmap/variable_services.h"

#include "core/display_coding.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_loading.h"
#include "corpus/hitset.h"
#include "corpus/index_lookups.h"
#include "corpus/services.h"
#include "corpus/tree_loader.h"
#include "corpus/tree_node.h"
#include "corpus/user_options.h"
#include "corpus/word_record.h"
#include "query/fragment_prep.h"
#include "query/index_stage.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef VORLAN_SAMPLE_CORPUS

namespace fs = std::filesystem;

namespace {

const char kTitles[] = "Normal\0\0\0\0\0\0\0\0\0\0"
                       "Ignored\0\0\0\0\0\0\0\0\0"
                       "Both\0\0\0\0\0\0\0\0\0\0\0\0";

struct Counts {
    std::uint32_t normal = 0, ignored = 0;
    bool operator==(const Counts& o) const { return normal == o.normal && ignored == o.ignored; }
};

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The sample corpus, loaded once for the suite, with a brute-force count
// of every leaf's word and every node's label over all its trees.
class LexiconSample : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cwd_ = new TempFolder(TempFolder::Enter::Yes);
        const fs::path corpus = cwd_->path() / "corpus";
        fs::copy(VORLAN_SAMPLE_CORPUS, corpus, fs::copy_options::recursive);
        InstallVariableServices();
        InitApplication(("-" + corpus.string()).c_str());
        ReadUserConfig();
        LoadCorpus();
        LoadStatCaptions();
    }
    static void TearDownTestSuite()
    {
        FreeStatCaptions();
        CloseCorpusAtExit();
        RemoveVariableServices();
        delete cwd_;
        cwd_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(LdbIndex && NodalIndex) << "the sample's indexes did not open";
        columns_ = new HEADFRAME;
        AddPlainColumns(columns_, kTitles, 3, 16, ColumnNormal, MapTypeLexicon);
        SetCurrentColumnList(columns_);
        BuildFixedColumnOrder(columns_);
    }
    void TearDown() override
    {
        Close();
        SetCurrentColumnList(nullptr);
        DLLIST::DeleteList(columns_);
    }

    void Open(bool structary, const std::vector<std::int32_t>& path)
    {
        spec_ = NewColumnSpec(!structary, structary ? StructaryFirstMask : LexiconFirstMask, ~0u);
        ASSERT_NE(spec_, nullptr);
        for (std::int32_t code : path)
            ASSERT_TRUE(AppendColumnSpecCode(spec_, SpecPath, code));
        state_ = NewLexiconState(structary, spec_, nullptr);
        root_ = MakeLexiconOutline(state_, structary ? "Structary" : "Lexicon");
        ASSERT_NE(root_, nullptr);
    }
    void Close()
    {
        if (root_)
            DeleteLexiconOutline(state_, root_);
        root_ = nullptr;
        FreeLexiconState(state_);
        state_ = nullptr;
        FreeColumnSpec(spec_);
        spec_ = nullptr;
    }

    static Counts CellsOf(VAR_V* row)
    {
        Counts c;
        c.normal = GetCell(row->cells, FixedColumnOrder[ColumnNormal]);
        c.ignored = GetCell(row->cells, FixedColumnOrder[ColumnIgnored]);
        EXPECT_EQ(GetCell(row->cells, FixedColumnOrder[ColumnBoth]), c.normal + c.ignored) << row->label;
        return c;
    }

    // Every labelled node of every tree: by the leaf's word (lower-cased)
    // and by the node's label text as the Structary shows it.
    static void BruteForce(std::uint32_t labelMask, std::uint32_t filter,
                           std::map<std::string, Counts>& words, std::map<std::string, Counts>& labels,
                           std::map<std::string, Counts>* tags = nullptr)
    {
        CorpusFileState files;
        for (int t = 0; t < TotalTexts; ++t)
            for (int s = 1; s < 100000; ++s) {
                WordRecord* first = nullptr;
                TreeNode* root = LoadTreeFromCorpusFiles(
                    first, MakeSentencePosition(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(s)),
                    files);
                if (!root)
                    break;
                std::vector<TreeNode*> stack{root};
                while (!stack.empty()) {
                    TreeNode* node = stack.back();
                    stack.pop_back();
                    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
                        stack.push_back(child);
                    if (!node->label)
                        continue;
                    const bool ignored = node->ignored >= 1;
                    char text[1024] = "";
                    WordRecord* word = node->word;
                    node->word = nullptr;
                    node->LabelText(text, sizeof text, labelMask, 1000, filter);
                    node->word = word;
                    Counts& l = labels[text];
                    (ignored ? l.ignored : l.normal) += 1;
                    const WordRecord* w = node->firstChild ? nullptr : node->word;
                    const char* wt = w ? WordOutputText(w) : nullptr;
                    if (wt && *wt) {
                        Counts& c = words[lower(wt)];
                        (ignored ? c.ignored : c.normal) += 1;
                        if (tags) {
                            // The word with its tag as the Lexicon shows the pair.
                            node->word = nullptr;
                            const char* tag = node->ItemDisplayText(labelMask, filter);
                            node->word = word;
                            Counts& t = (*tags)[lower(wt) + '|' + (tag ? tag : "")];
                            (ignored ? t.ignored : t.normal) += 1;
                        }
                    }
                }
                TreeNode::DeleteTree(root);
            }
        CloseCorpusFiles(files);
    }

    // Rows of the subtree: each split row's counts are its children's sum,
    // each row with lines the sum of its word or node rows.
    static void ExpectSums(VAR_V* row)
    {
        if (!row->firstChild)
            return;
        Counts sum;
        for (VAR_V* child = row->FirstChild(); child; child = child->Next()) {
            ExpectSums(child);
            const Counts c = CellsOf(child);
            sum.normal += c.normal;
            sum.ignored += c.ignored;
        }
        EXPECT_EQ(CellsOf(row), sum) << row->label;
    }

    static TempFolder* cwd_;
    HEADFRAME* columns_ = nullptr;
    ColumnSpec* spec_ = nullptr;
    LexiconState* state_ = nullptr;
    VAR_V* root_ = nullptr;
};

TempFolder* LexiconSample::cwd_ = nullptr;

std::string word_of(const VAR_V* row)
{
    std::string name = row->label ? row->label : "";
    const std::size_t join = name.find(WordTagJoin);
    return join == std::string::npos ? name : name.substr(0, join);
}

TEST_F(LexiconSample, EveryWordRowCountsItsLeavesAndSplitsSumToTheirParents)
{
    Open(false, {SpecCodeCategory});
    std::map<std::string, Counts> words, labels, tags;
    BruteForce(state_->labelMask, state_->slotFilter, words, labels, &tags);
    ASSERT_GT(words.size(), 100u);
    ExpandAllLines(state_, root_);
    ExpectSums(root_);
    // Every word's rows over all categories, and every word-tag row.
    std::map<std::string, Counts> shown, shownTags;
    auto add = [](std::map<std::string, Counts>& to, const std::string& key, const Counts& c) {
        to[key].normal += c.normal;
        to[key].ignored += c.ignored;
    };
    for (VAR_V* split = root_->FirstChild(); split; split = split->Next()) {
        ASSERT_EQ(split->nodeKind, MapRowLexiconSplit);
        VAR_V* previous = nullptr;
        for (VAR_V* w = split->FirstChild(); w; w = w->Next()) {
            ASSERT_EQ(w->nodeKind, MapRowWord);
            // A word is one row however many groups its tags span.
            if (previous) {
                EXPECT_NE(word_of(previous), word_of(w)) << split->label;
            }
            previous = w;
            const Counts c = CellsOf(w);
            add(shown, word_of(w), c);
            const std::string name = w->label;
            if (!w->firstChild) {
                // "word", 171, "tag": the word's one tag.
                add(shownTags, word_of(w) + '|' + name.substr(name.find(WordTagJoin) + 1), c);
                continue;
            }
            for (VAR_V* t = w->FirstChild(); t; t = t->Next()) {
                EXPECT_EQ(t->nodeKind, MapRowTag);
                add(shownTags, word_of(w) + '|' + t->label, CellsOf(t));
            }
        }
    }
    EXPECT_EQ(shown.size(), words.size());
    for (const auto& [word, counts] : words)
        EXPECT_EQ(shown[word], counts) << word;
    EXPECT_EQ(shownTags.size(), tags.size());
    for (const auto& [tag, counts] : tags)
        EXPECT_EQ(shownTags[tag], counts) << tag;
    // The root counts every leaf.
    Counts total;
    for (const auto& [word, counts] : words) {
        total.normal += counts.normal;
        total.ignored += counts.ignored;
    }
    EXPECT_EQ(CellsOf(root_), total);
}

TEST_F(LexiconSample, StructaryNodeRowsCountTheirNodes)
{
    Open(true, {});
    std::map<std::string, Counts> words, labels;
    BruteForce(state_->labelMask, state_->slotFilter, words, labels);
    ExpandAllLines(state_, root_);
    ExpectSums(root_);
    std::map<std::string, Counts> shown;
    for (VAR_V* node = root_->FirstChild(); node; node = node->Next()) {
        ASSERT_EQ(node->nodeKind, MapRowNode);
        const Counts c = CellsOf(node);
        Counts& s = shown[node->label];
        s.normal += c.normal;
        s.ignored += c.ignored;
    }
    for (const auto& [label, counts] : labels)
        EXPECT_EQ(shown[label], counts) << label;
}

TEST_F(LexiconSample, StructaryNodesComeInTheKeyOrderFunctionFirst)
{
    Open(true, {});
    ExpandAllLines(state_, root_);
    int previous = -1000, rows = 0;
    for (VAR_V* node = root_->FirstChild(); node; node = node->Next(), ++rows) {
        std::string key;
        std::uint32_t n = 0, g = 0;
        ASSERT_TRUE(ReadIndexRecord(state_, node->textSetOffset, key, n, g));
        char decoded[1100];
        std::snprintf(decoded, sizeof decoded, "%s", key.c_str());
        DecodeRecordKey(decoded, sizeof decoded);
        const int function = static_cast<signed char>(decoded[0]);
        EXPECT_GE(function, previous) << node->label;
        previous = function;
    }
    EXPECT_GT(rows, 100);
}

TEST_F(LexiconSample, ThirdLetterSplitListsNotAlphabeticThenLettersInOrder)
{
    Open(false, {LetterPositionCode(3)});
    std::vector<std::string> names;
    for (VAR_V* child = root_->FirstChild(); child; child = child->Next())
        names.push_back(child->label);
    ASSERT_GE(names.size(), 3u);
    std::string notAlphabetic(64, '\0');
    AppendDisplayCoded(notAlphabetic.data(), notAlphabetic.size(), "< not alphabetic >");
    EXPECT_EQ(names.front(), "3rd letter: " + std::string(notAlphabetic.c_str()));
    // Then letters only, in order; the rest row (words of two letters or fewer) comes last.
    char last = 0;
    for (std::size_t k = 1; k < names.size(); ++k) {
        const std::string& n = names[k];
        if (n == "3rd letter:") { // the rest row (its name is trimmed)
            EXPECT_EQ(k, names.size() - 1);
        } else {
            ASSERT_EQ(n.size(), std::string("3rd letter: A").size()) << n;
            EXPECT_GT(n.back(), last);
            EXPECT_TRUE(n.back() >= 'A' && n.back() <= 'Z');
            last = n.back();
        }
    }
    ExpectSums(root_);
}

TEST_F(LexiconSample, CategorySplitHasNoRestRowWhenEveryItemHasACategory)
{
    Open(false, {SpecCodeCategory});
    for (VAR_V* child = root_->FirstChild(); child; child = child->Next())
        EXPECT_NE(std::string(child->label), "category:");
    EXPECT_EQ(root_->valueSet, nullptr); // the root's set went to its children
}

TEST_F(LexiconSample, SingleTagsJoinTheirWordAndFarLinesComeBackAsTheyWere)
{
    Open(false, {});
    ExpandLexiconRow(state_, root_);
    NumberLexiconRows(state_, root_, 0, 0);
    // Rows 1..40 read; a single-tag word shows "word", 171, "tag".
    ExpandEntriesInRange(state_, root_, 1, 40);
    bool merged = false, several = false;
    for (VAR_V* w = root_->FirstChild(); w; w = w->Next()) {
        const bool single = std::string(w->label).find(WordTagJoin) != std::string::npos;
        merged |= single && !w->firstChild;
        several |= !single && w->firstChild && w->firstChild->nextSibling;
    }
    EXPECT_TRUE(merged);
    EXPECT_TRUE(several);
    // A word row with tags closed, the lines dropped far away and read again.
    VAR_V* closed = nullptr;
    for (VAR_V* w = root_->FirstChild(); w && !closed; w = w->Next())
        if (w->firstChild)
            closed = w;
    ASSERT_NE(closed, nullptr);
    const std::string name = closed->label;
    closed->collapsed = 1;
    NumberLexiconRows(state_, root_, 0, 0);
    const int rowsBefore = root_->rowsBelow;
    CollapseFarEntries(state_, 100000, 100010, nullptr);
    EXPECT_EQ(state_->expanded, nullptr);
    NumberLexiconRows(state_, root_, 0, 0);
    EXPECT_EQ(root_->rowsBelow, rowsBefore);
    ExpandEntriesInRange(state_, root_, 1, 40);
    VAR_V* again = nullptr;
    for (VAR_V* w = root_->FirstChild(); w && !again; w = w->Next())
        if (name == w->label)
            again = w;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->collapsed, 1);
    // The row at each number is found, reading its lines on the way.
    NumberLexiconRows(state_, root_, 0, 0);
    const int last = root_->rowsBelow;
    VAR_V* end = FindLexiconRow(state_, root_, last);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->rowNumber, last);
}

// The positions of a set, in order.
std::vector<SentencePosition> positions_of(const HitSetChunk* set)
{
    std::vector<SentencePosition> out;
    for (const HitSetChunk* c = set; c; c = c->next)
        for (std::uint32_t i = 0; i < c->used; ++i)
            if (c->counts[i])
                out.push_back(c->positions[i]);
    return out;
}

// The index entries a row's query answers.
std::vector<SentencePosition> answer_of(TreeNode* query, bool lexicon)
{
    TreeNode* prepared = CopyFragmentForSearch(query);
    std::uint32_t count = 0;
    HitSetChunk* set = prepared ? EvaluateSingleNodeQuery(prepared, count, lexicon) : nullptr;
    std::vector<SentencePosition> out = positions_of(set);
    DeleteHitSet(set);
    if (prepared)
        TreeNode::DeleteTree(prepared);
    return out;
}

TEST_F(LexiconSample, SplitRowQueriesAnswerTheRowsItems)
{
    for (std::int32_t code : {SpecCodeCategory, SpecCodeFunction}) {
        for (bool structary : {false, true}) {
            SCOPED_TRACE(std::string(structary ? "structary " : "lexicon ") + std::to_string(code));
            Open(structary, {code});
            CurrentLexicon = state_;
            int checked = 0;
            for (VAR_V* row = root_->FirstChild(); row; row = row->Next()) {
                TreeNode* query = MakeItemQuery(state_, row);
                ASSERT_NE(query, nullptr) << row->label;
                if (row->itemNumber != SplitRestMark) {
                    EXPECT_EQ(answer_of(query, !structary), positions_of(row->valueSet)) << row->label;
                    ++checked;
                }
                TreeNode::DeleteTree(query);
            }
            EXPECT_GT(checked, 3);
            Close();
        }
    }
}

TEST_F(LexiconSample, TagRowQueriesFindTheirRecords)
{
    Open(false, {SpecCodeCategory});
    CurrentLexicon = state_;
    ExpandAllLines(state_, root_);
    int checked = 0;
    for (VAR_V* split = root_->FirstChild(); split && checked < 200; split = split->Next())
        for (VAR_V* w = split->FirstChild(); w && checked < 200; w = w->Next()) {
            VAR_V* item = w->firstChild ? w->FirstChild() : w;
            TreeNode* query = MakeItemQuery(state_, item);
            ASSERT_NE(query, nullptr) << item->label;
            const std::vector<SentencePosition> found = answer_of(query, true);
            // The tag row's own record is among those its query finds.
            EXPECT_TRUE(std::find(found.begin(), found.end(),
                                  static_cast<SentencePosition>(item->textSetOffset)) != found.end())
                << w->label;
            TreeNode::DeleteTree(query);
            ++checked;
        }
    EXPECT_EQ(checked, 200);
    // The context: pushes and pops balance whatever the rows.
    ContextStack stack;
    stack.base = spec_->itemQuery;
    VAR_V* deep = root_->FirstChild()->FirstChild();
    PushAncestorContexts(deep, stack, true);
    EXPECT_EQ(ContextDepth(stack), 1); // only the category row restricts
    for (const VAR_V* r : AncestorArray(deep))
        PopContext(r, stack, true);
    EXPECT_EQ(ContextDepth(stack), 0);
    FreeContextStack(stack);
}

TEST_F(LexiconSample, SpecCodesDecodeToOneMeaningEach)
{
    std::map<SpecCodeKind, int> seen;
    for (std::int32_t code = 1; code < SpecCodeFirstSlot + SpecSlotCount(); ++code) {
        const SpecCodeMeaning m = DecodeSpecCode(code);
        ++seen[m.kind];
        if (m.kind == SpecCodeKind::Letter) {
            EXPECT_EQ(LetterPositionCode(m.value), code);
        }
    }
    EXPECT_EQ(seen[SpecCodeKind::FeatureClass], SpecClassCount());
    EXPECT_EQ(seen[SpecCodeKind::Letter], 2 * SpecLetterLimit());
    EXPECT_EQ(seen[SpecCodeKind::Slot], SpecSlotCount());
    // The default masks: category and every slot revealed, the function not.
    ColumnSpec* spec = NewColumnSpec(true, LexiconFirstMask, ~0u);
    // A new Lexicon's item query has neither node logic nor a word.
    ASSERT_NE(spec->itemQuery, nullptr);
    EXPECT_EQ(spec->itemQuery->word, nullptr);
    EXPECT_TRUE(ColumnQueryIsEmpty(spec));
    std::uint32_t second = 0;
    EXPECT_EQ(ColumnSpecMasks(spec, second), (1u << FirstMaskCategoryBit) | (1u << FirstMaskSlotsBit) | 4u);
    EXPECT_EQ(second, ~0u);
    // A full array keeps its terminator.
    for (std::int32_t code = 1; code <= spec->capacity + 3; ++code)
        AppendColumnSpecCode(spec, SpecSort, code);
    EXPECT_EQ(ColumnSpecArrayLength(spec, SpecSort), spec->capacity);
    EXPECT_EQ(spec->arrays[SpecSort][spec->capacity], 0);
    FreeColumnSpec(spec);
}

// The distribution tests of a row whose lines are read lazily run over all
// of its items: the same figures wherever the view stands and with nothing
// read, equal to the tests over a plain outline of the corpus's own word
// counts, and the outline's rows and numbering are left as they were.
TEST_F(LexiconSample, DistributionTestsOfLazyLinesUseEveryItemWhereverTheViewStands)
{
    const int kinds[] = {ColumnTestFirst + 3 * TestChiSquare + OutputStatistic,
                         ColumnTestFirst + 3 * TestChiSquare + OutputDegrees,
                         ColumnTestFirst + 3 * TestLogLikelihood + OutputStatistic};
    for (int k = 0; k < 3; ++k)
        ASSERT_NE(AddDerivedColumn(columns_, 3 + k, kinds[k], 0, 2, 3, MapTypeLexicon), nullptr);
    SetCurrentColumnList(columns_);
    BuildFixedColumnOrder(columns_);
    Open(false, {});
    CurrentLexicon = state_;
    ExpandLexiconRow(state_, root_);
    NumberLexiconRows(state_, root_, 0, 0);
    ExpandEntriesInRange(state_, root_, 1, 40);
    NumberLexiconRows(state_, root_, 0, 0);
    const int rows = root_->rowsBelow;
    auto expanded = [this] {
        int n = 0;
        for (MatchEntry* e = state_->expanded; e; e = e->expandedNext)
            ++n;
        return n;
    };
    auto figures = [this] {
        std::vector<std::uint32_t> words;
        for (int k = 0; k < 3; ++k)
            SetCell(root_->cells, 3 + k, CellEmpty);
        ComputeDerivedCells(root_);
        for (int k = 0; k < 3; ++k)
            words.push_back(GetCell(root_->cells, 3 + k));
        return words;
    };
    const int readNearTop = expanded();
    const std::vector<std::uint32_t> nearTop = figures();
    EXPECT_EQ(expanded(), readNearTop);
    NumberLexiconRows(state_, root_, 0, 0);
    EXPECT_EQ(root_->rowsBelow, rows);
    // Scrolled to the end: other lines read, the first ones dropped.
    CollapseFarEntries(state_, rows - 40, rows, nullptr);
    ExpandEntriesInRange(state_, root_, rows - 40, rows);
    EXPECT_EQ(figures(), nearTop);
    CollapseFarEntries(state_, rows + 1000, rows + 1010, nullptr);
    ASSERT_EQ(state_->expanded, nullptr);
    EXPECT_EQ(figures(), nearTop);
    EXPECT_EQ(state_->expanded, nullptr);

    // The same test over a plain outline: a row per word, in the Lexicon's
    // order, with the brute-force counts.
    std::map<std::string, Counts> words, labels;
    BruteForce(state_->labelMask, state_->slotFilter, words, labels);
    std::vector<std::string> order;
    ASSERT_TRUE(
        ForEachItemRow(state_, root_, [&order](VAR_V* w, bool) { order.push_back(lower(word_of(w))); }));
    ASSERT_EQ(order.size(), words.size());
    auto* plain = new VAR_V;
    plain->InitNamed(nullptr, "plain", nullptr, 0, false, MapRowValue, nullptr, 0, false);
    auto set_counts = [](VAR_V* r, const Counts& c) {
        r->EnsureStatFrame();
        SetCell(r->cells, 0, c.normal);
        SetCell(r->cells, 1, c.ignored);
        SetCell(r->cells, 2, c.normal + c.ignored);
        for (int k = 0; k < 3; ++k)
            SetCell(r->cells, 3 + k, CellEmpty);
    };
    set_counts(plain, CellsOf(root_));
    ABSTREE** tail = &plain->firstChild;
    for (const std::string& w : order) {
        auto* r = new VAR_V;
        r->InitNamed(nullptr, w.c_str(), plain, 1, false, MapRowValue, nullptr, 0, false);
        set_counts(r, words[w]);
        *tail = r;
        tail = &r->nextSibling;
        ++plain->childCount;
    }
    ComputeDerivedCells(plain);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(GetCell(plain->cells, 3 + k), nearTop[static_cast<std::size_t>(k)]) << "column " << 3 + k;
    // More cells than the lines near the view hold.
    EXPECT_GT(std::bit_cast<float>(nearTop[1]), 4.0f * readNearTop);
    ABSTREE::DeleteTree(plain);
}

// An export of every row of a Lexicon whose split rows were never opened
// reads their lines from the index: each word with its counts (single tags
// joined to their word), as a table of as many fields on every line, counts
// that are numbers once the commas go; and the outline stays as it was.
TEST_F(LexiconSample, AnEveryRowExportListsTheUnreadWordsAndLeavesTheOutlineAsItWas)
{
    Open(false, {SpecCodeCategory});
    NumberLexiconRows(state_, root_, 0, 0);
    const int rows = root_->rowsBelow;
    std::map<std::string, Counts> words, labels;
    BruteForce(state_->labelMask, state_->slotFilter, words, labels);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteTableHeader(file, columns_);
    MapExportOptions options;
    options.table = true;
    const long written = ExportMap(root_, root_, state_, columns_, file, options);
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);

    struct Line {
        int depth;
        std::string label;
        std::uint32_t normal, ignored;
    };
    std::vector<Line> lines;
    std::size_t at = 0;
    bool header = true;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        std::vector<std::string> fields{""};
        for (char c : text.substr(at, end - at))
            if (c == '\t')
                fields.emplace_back();
            else
                fields.back().push_back(c);
        at = end + 2;
        ASSERT_EQ(fields.size(), 4u) << "line " << lines.size();
        if (header) {
            EXPECT_EQ(fields, (std::vector<std::string>{"", "Normal", "Ignored", "Both"}));
            header = false;
            continue;
        }
        std::uint32_t numbers[3] = {};
        for (int k = 0; k < 3; ++k) {
            std::string digits = fields[static_cast<std::size_t>(k + 1)];
            std::erase(digits, ',');
            ASSERT_FALSE(digits.empty());
            ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << fields[0];
            numbers[k] = static_cast<std::uint32_t>(std::stoul(digits));
        }
        EXPECT_EQ(numbers[2], numbers[0] + numbers[1]) << fields[0];
        const std::size_t depth = fields[0].find_first_not_of(' ');
        lines.push_back(Line{static_cast<int>(depth), fields[0].substr(depth), numbers[0], numbers[1]});
    }
    EXPECT_EQ(written, static_cast<long>(lines.size()));
    // Each word's rows over all categories: its counts in the corpus.
    std::map<std::string, Counts> shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].depth != 2)
            continue;
        std::string word = lines[i].label;
        const bool tags = i + 1 < lines.size() && lines[i + 1].depth == 3;
        if (!tags && word.rfind('+') != std::string::npos && word.rfind('+') > 0)
            word.resize(word.rfind('+')); // "word", 171, "tag" with the display bit cleared
        shown[word].normal += lines[i].normal;
        shown[word].ignored += lines[i].ignored;
    }
    EXPECT_EQ(shown.size(), words.size());
    int differ = 0;
    for (const auto& [word, counts] : words)
        differ += !(shown[word] == counts);
    EXPECT_EQ(differ, 0);
    // Nothing was opened, read or renumbered.
    EXPECT_EQ(state_->expanded, nullptr);
    NumberLexiconRows(state_, root_, 0, 0);
    EXPECT_EQ(root_->rowsBelow, rows);
    for (VAR_V* split = root_->FirstChild(); split; split = split->Next())
        EXPECT_EQ(split->firstChild, nullptr) << split->label;
}

} // namespace

#endif
