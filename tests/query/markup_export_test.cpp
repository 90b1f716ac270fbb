// The mark-up export: query elements, sentence labels and ids, and the link
// groups of match arrangements, checked against golden files (run with
// VORLAN_UPDATE_GOLDEN=1 to write them anew, then read the difference).
#include "cquery_test_support.h"

#include "corpus/corpus_description.h"
#include "corpus/label_text.h"
#include "corpus/text_codes.h"
#include "query/arrangements.h"
#include "query/highlight.h"
#include "query/markup_export.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const std::string kGoldenFolder = VORLAN_TEST_DATA "/markup/";

void expect_golden(const std::string& name, const std::string& text)
{
    const std::string path = kGoldenFolder + name;
    if (std::getenv("VORLAN_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << path;
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << "differs from " << path;
}

// Nodes numbered in pre-order from 1, as a loaded corpus tree is.
int number_nodes(TreeNode* node, int next = 1)
{
    node->number = next++;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        next = number_nodes(child, next);
    return next;
}

TreeNode* find_node(TreeNode* node, int number)
{
    if (node->number == number)
        return node;
    for (TreeNode* child = node->firstChild; child; child = child->nextSibling)
        if (TreeNode* found = find_node(child, number))
            return found;
    return nullptr;
}

// A sentence whose subject is one word in three ditto parts ("ice cream
// cone"), numbered; the parts in order.
TreePtr ditto_sentence(TreeNode* (&parts)[3])
{
    TreePtr tree = ReadTreeText("[<#3:1:A>]\n"
                                "PU,CL\n"
                                " SU,NP\n"
                                "  NPHD,N(com,sing) {ice}\n"
                                "  NPHD,N(com,sing) {cream}\n"
                                "  NPHD,N(com,sing) {cone}\n"
                                " VB,VP\n"
                                "  MVB,V {melts}\n");
    TreeNode* np = tree->firstChild;
    parts[0] = np->firstChild;
    parts[1] = parts[0]->nextSibling;
    parts[2] = parts[1]->nextSibling;
    parts[0]->LinkDitto(parts[1]);
    parts[1]->LinkDitto(parts[2]);
    np->NumberDittoChains();
    number_nodes(tree.get());
    return tree;
}

char kSectionCode[] = "SCV";
char kSectionName[] = "Spoken";

class MarkupExport : public CQueryTest {
protected:
    void SetUp() override
    {
        CQueryTest::SetUp();
        savedPattern_ = TextCodePatterns[0];
        savedPatterns_ = TextCodePatternCount;
        savedTotal_ = TotalTexts;
        savedDigits_ = SentenceNumberDigits;
        savedSections_ = CorpusSectionCount;
        savedSection_ = CorpusSections[0];
        std::snprintf(savedShort_, sizeof savedShort_, "%s", CorpusShortName);
        TextCodePatterns[0] = {"SCV-%03d", 4};
        TextCodePatternCount = 1;
        TotalTexts = 4;
        SentenceNumberDigits = 5;
        CorpusSectionCount = 0;
        std::snprintf(CorpusShortName, CorpusShortNameSize, "%s", "SMP");
        ResetSentenceExportCache();
        WriteMarkupMode = true;
    }
    void TearDown() override
    {
        WriteMarkupMode = false;
        ExportIdPrefix = "";
        ResetSentenceExportCache();
        TextCodePatterns[0] = savedPattern_;
        TextCodePatternCount = savedPatterns_;
        TotalTexts = savedTotal_;
        SentenceNumberDigits = savedDigits_;
        CorpusSectionCount = savedSections_;
        CorpusSections[0] = savedSection_;
        std::snprintf(CorpusShortName, CorpusShortNameSize, "%s", savedShort_);
        CQueryTest::TearDown();
    }

    // The sentence as exported from text number 1 (code "SCV-002").
    static std::string export_sentence(TreeNode* tree, int mode)
    {
        WordRecord* last = nullptr;
        WordRecord* first = tree->LinkLeafWords(last);
        OutputText out;
        WriteSentenceSgml(tree, out.get(), first, 1, mode);
        return out.text();
    }

private:
    TextCodePattern savedPattern_{};
    int savedPatterns_ = 0;
    int savedTotal_ = 0;
    int savedDigits_ = 0;
    int savedSections_ = 0;
    CorpusSection savedSection_{};
    char savedShort_[CorpusShortNameSize] = "";
};

const char* const kSentence = "[<#12.a-3:4:B> <sent>]\n"
                              "PU,CL(main)\n"
                              " SU,NP\n"
                              "  NPHD,N(prop,sing) {Ann}\n"
                              " VB,VP\n"
                              "  MVB,V {sleeps}\n";

TEST_F(MarkupExport, AndOfFragmentAndNegatedVariable)
{
    QueryPtr fragment = FragmentLeaf("NP\n N\n");
    QueryPtr variable(CQUERY::ConstructLeaf(QueryVariable, "age", MakeVariable("age", 2), 0));
    ASSERT_TRUE(fragment && variable);
    ASSERT_NE(fragment->workingCopy, nullptr);
    variable->flags |= PropNegated;
    QueryPtr query = Group(true, {fragment.release(), variable.release()});
    ASSERT_EQ(CQUERY::PrepareLeavesForMatching(query.get()), 1); // the nodes' numbers
    CQUERY::NumberFragmentLeaves(query.get());
    OutputText out;
    CQUERY::WriteQueryMarkup(query.get(), out.get(), 0);
    expect_golden("query_and.txt", out.text());
}

// Fragment leaves are numbered in the order of the query, wherever they
// stand; every node of a fragment carries its number.
TEST_F(MarkupExport, FragmentLeavesAreNumberedInQueryOrder)
{
    QueryPtr first = FragmentLeaf("CL\n NP\n");
    QueryPtr second = FragmentLeaf("V\n");
    QueryPtr third = FragmentLeaf("PP\n PREP\n");
    CQUERY* inner = Group(true, {first.release(), second.release()}).release();
    QueryPtr query = Group(false, {inner, third.release()});
    ASSERT_EQ(CQUERY::PrepareLeavesForMatching(query.get()), 1);
    CQUERY::NumberFragmentLeaves(query.get());
    OutputText out;
    CQUERY::WriteQueryMarkup(query.get(), out.get(), 2);
    expect_golden("query_nested.txt", out.text());
    const auto* leaf = static_cast<CQUERY*>(query->firstChild->nextSibling);
    EXPECT_EQ(leaf->workingCopy->firstChild->spec->number, 3);
}

TEST_F(MarkupExport, QueryTypeNames)
{
    const struct {
        int type;
        const char* name;
    } cases[] = {{0, "and"},  {1, "and"},  {2, "and"},   {3, "or"},     {7, "and"},   {8, "Var"},
                 {9, "CMap"}, {10, ""},    {11, ""},     {12, "Mark"},  {13, "Rand"}, {14, ""},
                 {15, ""},    {16, "QTF"}, {17, "User"}, {64, "False"}, {96, "True"}};
    for (const auto& c : cases)
        EXPECT_STREQ(QueryTypeName(c.type), c.name) << c.type;
}

// The sentence label of plain exports and the sentence id of mark-up ones,
// from the "<#...>" marker before the tree.
TEST_F(MarkupExport, SentenceLabelsAndIds)
{
    const struct {
        const char* marker; // text line before the tree, none for no marker
        bool sections;
        const char* label;
        const char* id;
    } cases[] = {
        {nullptr, false, "<undefined>", "undef"},
        {"[<#12:4:B>]", false, "<SMP:SCV-002 #00012:4:B>", "SMP_SCV_002_12"},
        {"[<#12.a-3:4:B>]", false, "<SMP:SCV-002 #12.a-3:4:B>", "SMP_SCV_002_12_a_3"},
        {"[<#X7:1>]", true, "<SMP:SCV-002/Spoken: #X00007:1>", "SMP_SCV_002_X7"},
        {"[<#7>]", false, "<SMP:SCV-002 #7>", "SMP_SCV_002_7_"},
        {"[<sent> <#123456:2>]", false, "<SMP:SCV-002 #123456:2>", "SMP_SCV_002_123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CorpusSectionCount = c.sections ? 1 : 0;
        CorpusSections[0] = {kSectionCode, kSectionName};
        ResetSentenceExportCache();
        std::string text = c.marker ? std::string(c.marker) + "\n" : std::string();
        TreePtr tree = ReadTreeText(text + "PU,CL\n NPHD,N {Ann}\n");
        WriteMarkupMode = false;
        export_sentence(tree.get(), WriteRunningText);
        EXPECT_STREQ(SentenceLabel, c.label);
        WriteMarkupMode = true;
        const std::string markup = export_sentence(tree.get(), WriteTreeText);
        EXPECT_EQ(markup.substr(0, markup.find('\n')), std::string("<s id=") + c.id + ">");
        EXPECT_STREQ(ExportIdPrefix, c.id);
    }
}

// A long marker and a long short name are cut to the label's buffer.
TEST_F(MarkupExport, LongMarkerStaysInsideTheLabel)
{
    const std::string marker = "[<#1:" + std::string(300, 'x') + ">]\n";
    TreePtr tree = ReadTreeText(marker + "PU,CL\n NPHD,N {Ann}\n");
    WriteMarkupMode = false;
    const std::string text = export_sentence(tree.get(), WriteRunningText);
    EXPECT_EQ(std::strlen(SentenceLabel), SentenceLabelSize - 1);
    EXPECT_EQ(text.substr(0, SentenceLabelSize - 1), SentenceLabel);
}

// Without a marker the sentence is "undef", and the matched nodes' ids are
// "undefT_" and their numbers.
TEST_F(MarkupExport, SentenceWithoutMarker)
{
    TreePtr tree = ReadTreeText("PU,CL(main)\n SU,NP\n  NPHD,N(prop,sing) {Ann}\n VB,VP\n  MVB,V {sleeps}\n");
    number_nodes(tree.get());
    MarkMatchedNode(find_node(tree.get(), 2), 0, 1, 0);
    MarkMatchedNode(find_node(tree.get(), 5), 0, 1, 0);
    expect_golden("sentence_undef.txt", export_sentence(tree.get(), WriteTreeText));
    FreeMatchRecords(tree.get());
}

TEST_F(MarkupExport, SentenceWithMarker)
{
    TreePtr tree = ReadTreeText(kSentence);
    number_nodes(tree.get());
    MarkMatchedNode(find_node(tree.get(), 3), 0, 1, 0);
    expect_golden("sentence_marker.txt", export_sentence(tree.get(), WriteTreeText));
    FreeMatchRecords(tree.get());
}

// A fragment node that matched a ditto chain of three parts gets one link
// per part, all from the same fragment node; the second fragment leaf of
// the query names fragment 2 in its groups.
TEST_F(MarkupExport, LinkGroupsOfDittoChainAndSecondFragment)
{
    TreeNode* parts[3];
    TreePtr tree = ditto_sentence(parts);
    TreeNode* np = tree->firstChild;
    ASSERT_EQ(parts[2]->LinkRecord()->position, 3);

    QueryPtr other = FragmentLeaf("V\n");
    QueryPtr leaf = FragmentLeaf("NP\n N\n");
    CQUERY* matched = leaf.get();
    QueryPtr query = Group(false, {other.release(), leaf.release()});
    ASSERT_EQ(CQUERY::PrepareLeavesForMatching(query.get()), 1);
    CQUERY::NumberFragmentLeaves(query.get());

    // Two arrangements: the chain as a whole, then its first part alone.
    ArrangementOwner owner{matched, matched->originNode, matched->topNode};
    ArrangementBlock* block = CreateArrangementBlock(&owner, 3, 2, nullptr, 6);
    ASSERT_NE(block, nullptr);
    const ArrangementEntry rows[2][3] = {
        {{{np}, {nullptr}, 0}, {{parts[0]}, {parts[2]}, 0}, {{nullptr}, {nullptr}, WordEntryDepth}},
        {{{np}, {nullptr}, 0}, {{parts[0]}, {nullptr}, 0}, {{nullptr}, {nullptr}, WordEntryDepth}},
    };
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            block->entries[k * 3 + j] = rows[k][j];
    block->used = 6;
    matched->arrangements = block;

    OutputText out;
    CQUERY::WriteQueryMarkup(query.get(), out.get(), 0);
    WordRecord* last = nullptr;
    WriteSentenceSgml(tree.get(), out.get(), tree->LinkLeafWords(last), 1, WriteTreeText);
    CQUERY::WriteLinkGroups(query.get(), out.get());
    matched->arrangements = nullptr;
    FreeArrangementBlocks(block);
    expect_golden("links_ditto.txt", out.text());
}

// The whole export of a query matched by the matcher itself: the fragment
// node standing for a word-less leaf matches the ditto chain as one entry
// and links every part; each matched node carries its id in the sentence.
TEST_F(MarkupExport, ExportOfMatchedQuery)
{
    TreeNode* parts[3];
    TreePtr tree = ditto_sentence(parts);
    ASSERT_EQ(parts[2]->LinkRecord()->position, 3);
    QueryPtr query = Group(false, {FragmentLeaf("VP\n V\n").release(), FragmentLeaf("NP\n N\n").release()});
    ASSERT_EQ(CQUERY::PrepareLeavesForMatching(query.get()), 1);
    CQUERY::NumberFragmentLeaves(query.get());
    WordRecord* last = nullptr;
    WordRecord* first = tree->LinkLeafWords(last);
    int slot = 0;
    for (ABSTREE* child = query->firstChild; child; child = child->nextSibling, ++slot) {
        auto* leaf = static_cast<CQUERY*>(child);
        ASSERT_EQ(leaf->MatchTree(tree.get(), first), 1);
        HighlightArrangementEntries(leaf->arrangements, 0, true, slot);
    }
    OutputText out;
    CQUERY::WriteQueryMarkup(query.get(), out.get(), 0);
    WriteSentenceSgml(tree.get(), out.get(), first, 1, WriteTreeText);
    CQUERY::WriteLinkGroups(query.get(), out.get());
    FreeMatchRecords(tree.get());
    expect_golden("links_matched.txt", out.text());
}

} // namespace
