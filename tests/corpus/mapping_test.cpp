// The alias table of the texts ("MAPPING.TXT"): read when the description has
// sections, connected to the text codes when it names every text, shown as
// insufficient when it does not.
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_terms.h"
#include "corpus/mapping.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "grammar_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A description of one section and four texts "SCV-001" to "SCV-004", with
// the texts folder given; everything put back afterwards.
class MappingCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_sections_ = CorpusSectionCount;
        saved_total_ = TotalTexts;
        saved_folder_ = TextsFolder;
        saved_pattern_ = TextCodePatterns[0];
        saved_pattern_count_ = TextCodePatternCount;
        CorpusSectionCount = 1;
        TotalTexts = 4;
        TextCodePatterns[0] = {"SCV-%03d", 4};
        TextCodePatternCount = 1;
        ServeGrammarStrings(errors_);
    }
    void TearDown() override
    {
        FreeMappingData();
        FreeBlock(TextsFolder == saved_folder_ ? nullptr : TextsFolder);
        TextsFolder = saved_folder_;
        CorpusSectionCount = saved_sections_;
        TotalTexts = saved_total_;
        TextCodePatterns[0] = saved_pattern_;
        TextCodePatternCount = saved_pattern_count_;
    }
    void use_folder(const std::string& folder) { TextsFolder = DupString(folder.c_str()); }

    std::string code_of(int text)
    {
        char buffer[32];
        const char* code = FormatTextCode(buffer, sizeof buffer, text, false);
        return code ? code : "(none)";
    }

    ErrorServiceDouble errors_;

private:
    int saved_sections_ = 0;
    int saved_total_ = 0;
    char* saved_folder_ = nullptr;
    TextCodePattern saved_pattern_{};
    int saved_pattern_count_ = 0;
};

} // namespace

TEST_F(MappingCorpus, AFullTableGivesDisplayCodesAndAliases)
{
    use_folder(VORLAN_TEST_DATA "/grammar/mapping");
    ReadMappingFile();
    EXPECT_TRUE(errors_.texts().empty());
    ASSERT_EQ(TextMappingCount, 4);
    ASSERT_NE(TextMappingArray, nullptr);
    ASSERT_NE(TextMappingIndex, nullptr);
    EXPECT_STREQ(TextMappingArray[0]->longName, "Letter 1"); // the header line is skipped
    EXPECT_EQ(TextMappingArray[3]->number, 3u);

    EXPECT_EQ(code_of(0), "Letter 1");
    EXPECT_EQ(code_of(3), "Letter 4");
    bool use_aliases = true;
    EXPECT_EQ(LookupTextNumber("let3", &use_aliases), 2); // by the index
    EXPECT_TRUE(use_aliases);
    EXPECT_EQ(LookupTextNumber("THIRD", &use_aliases), 2); // by alias, ignoring case
    EXPECT_EQ(LookupTextNumber("nothing", &use_aliases), -1);
    EXPECT_EQ(LookupTextNumber("SCV-002", &use_aliases), 1); // the patterns come first
    EXPECT_FALSE(use_aliases);
}

TEST_F(MappingCorpus, ATableOneLineShortIsInsufficient)
{
    use_folder(VORLAN_TEST_DATA "/grammar/mapping/short");
    ReadMappingFile();
    EXPECT_EQ(errors_.texts(), (std::vector<std::string>{"Mapping insufficient."}));
    EXPECT_EQ(TextMappingCount, 3);
    EXPECT_NE(TextMapping, nullptr);      // the terms are kept
    EXPECT_EQ(TextMappingArray, nullptr); // without array and index
    EXPECT_EQ(TextMappingIndex, nullptr);
    EXPECT_EQ(code_of(1), "SCV-002"); // display codes stay the patterns'
    bool use_aliases = true;
    EXPECT_EQ(LookupTextNumber("let2", &use_aliases), 1);
}

TEST_F(MappingCorpus, NothingIsReadWithoutSectionsOrWithoutTheFile)
{
    use_folder(VORLAN_TEST_DATA "/grammar/mapping");
    CorpusSectionCount = 0;
    ReadMappingFile();
    EXPECT_EQ(TextMapping, nullptr);
    EXPECT_EQ(TextMappingCode, nullptr);

    CorpusSectionCount = 1;
    FreeBlock(TextsFolder);
    use_folder(VORLAN_TEST_DATA "/grammar/no such folder");
    ReadMappingFile();
    EXPECT_EQ(TextMapping, nullptr);
    EXPECT_TRUE(errors_.texts().empty());
    EXPECT_EQ(code_of(0), "SCV-001");
}

TEST_F(MappingCorpus, FreeingDisconnectsTheTextCodes)
{
    use_folder(VORLAN_TEST_DATA "/grammar/mapping");
    ReadMappingFile();
    EXPECT_EQ(code_of(1), "Letter 2");
    FreeMappingData();
    EXPECT_EQ(TextMapping, nullptr);
    EXPECT_EQ(TextMappingCount, 0);
    EXPECT_EQ(code_of(1), "SCV-002");
}
