// Tests of text codes: code to text number and back, partial codes,
// references with subtexts and speakers, and the folders of edited trees.
#include "description_fixture.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/text_codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Two sections of 100 texts each.
class TextCodeTest : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        ASSERT_TRUE(Read("name TWO\nS Spoken\nW Written\nsections\nSCV-%03d 100\nWNW-%03d 100\nend\n"
                         "sentences 1024\n"));
    }
    void TearDown() override
    {
        TextMappingCode = nullptr;
        TextMappingLookup = nullptr;
        DescriptionTest::TearDown();
    }
};

std::string code_of(int text_number, bool add_point = false)
{
    char buffer[64];
    const char* code = FormatTextCode(buffer, sizeof buffer, text_number, add_point);
    return code ? code : "(none)";
}

} // namespace

TEST_F(TextCodeTest, FullCodesGiveTextNumbersWithTheNumberLimitedToItsPattern)
{
    struct Case {
        const char* code;
        int text;
    };
    const Case cases[] = {
        {"SCV-001", 0},        {"SCV-100", 99},  {"WNW-001", 100},
        {"WNW-007", 106},      {"WNW-000", 100}, {"WNW-250", 199},
        {"wnw-007", 106},      {"SCV-7", 6},     {"c:\\edit\\WNW-007", 106},
        {"edit/WNW-007", 106}, {"X9Z-001", -1},  {"WNW-", 100},
        {"WNW", -1},           {"WN", -1},       {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ParseTextCode(c.code), c.text);
    }
    EXPECT_EQ(ParseTextCode(nullptr), -1);
}

TEST_F(TextCodeTest, DisplayCodesComeFromThePatterns)
{
    EXPECT_EQ(code_of(0), "SCV-001");
    EXPECT_EQ(code_of(99), "SCV-100");
    EXPECT_EQ(code_of(100), "WNW-001");
    EXPECT_EQ(code_of(199), "WNW-100");
    EXPECT_EQ(code_of(200), "(none)");
    EXPECT_EQ(code_of(-1), "(none)");
    EXPECT_EQ(code_of(106, true), "WNW-007.");
    for (int text = 0; text < TotalTexts; ++text) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseTextCode(code_of(text).c_str()), text);
    }
}

TEST_F(TextCodeTest, DisplayCodeIsCutToItsBuffer)
{
    char buffer[5];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_NE(FormatTextCode(buffer, sizeof buffer, 106, true), nullptr);
    EXPECT_STREQ(buffer, "WNW-");
    char tight[9];
    ASSERT_NE(FormatTextCode(tight, sizeof tight, 106, true), nullptr);
    EXPECT_STREQ(tight, "WNW-007.");
}

TEST_F(TextCodeTest, AliasTableCodeIsShownWhenItHasOne)
{
    TextMappingCode = [](int text) -> const char* { return text == 5 ? "Interview-6" : nullptr; };
    EXPECT_EQ(code_of(5), "Interview-6");
    EXPECT_EQ(code_of(6), "SCV-007");
    EXPECT_EQ(code_of(5, true), "Interview-6.");
}

TEST_F(TextCodeTest, TextCodeSizeIsTheFirstCodeWithItsTerminator) { EXPECT_EQ(TextCodeSize, 8); }

TEST(TextCodePatternTest, PatternsPrintOnlyTheirOneIntegerConversion)
{
    struct Case {
        const char* pattern;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {"SCV-%03d", 7, "SCV-007"},
        {"T%d", 12, "T12"},
        {"T%5d|", 3, "T    3|"},
        {"T%-3d|", 3, "T3  |"},
        {"T%x", 255, "Tff"},
        {"T%02ld", 4, "T04"},
        {"T%s", 3, "T%s"},
        {"T%n", 3, "T%n"},
        {"T%d-%d", 3, "T3-%d"},
        {"100%%-%d", 5, "100%-5"},
        {"T%", 1, "T%"},
        {"T%*d", 2, "T%*d"},
        {"T%123456789d", 1, "T%123456789d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        char buffer[32];
        EXPECT_STREQ(FormatPatternNumber(buffer, sizeof buffer, c.pattern, c.number), c.text);
    }
    char small[4];
    EXPECT_STREQ(FormatPatternNumber(small, sizeof small, "ABC-%03d", 1), "ABC");
}

TEST_F(TextCodeTest, PartialCodeTakesTheClosestPatternNotAboveTheTypedCharacter)
{
    FreeCorpusDefinition();
    ASSERT_TRUE(Read("name P\nsections\nSKA-%03d 10\nSKC-%03d 10\nWKA-%03d 10\nend\nsentences 64\n"));
    struct Case {
        const char* code;
        int position;
        int text;
    };
    const Case cases[] = {
        {"SKB-005", 2, 4},                       // A <= B < C: the first
        {"SKD-005", 2, 14},                      // C <= D: the second
        {"SKC-005", 2, 14},  {"SK.-005", 2, 4},  // below every candidate: the first
        {"sKB-005", 2, 4},                       // other positions ignore case
        {"skb-005", 2, 14},                      // the typed character counts as it is: b is above A and C
        {"XKA-005", 0, 24},                      // S and W are both below X: the last
        {"TKA-005", 0, 4},   {"SKB-050", 2, 49}, // the number is not limited
        {"SKB-005", 4, -1},                      // not inside the prefix
        {"SKB-005", -1, -1}, {"SLB-005", 2, -1}, // no pattern agrees elsewhere
        {"SK", 2, -1},                           // shorter than the prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.position));
        std::strcpy(ScratchWork, c.code);
        EXPECT_EQ(TextNumberFromPartialCode(c.position), c.text);
    }
}

// Counts past the largest text number (2^31 - 1) are the description's fault: the
// pattern that passes it is cut to what is left, the next ones name no text, and
// no lookup sums past the limit (it used to overflow a signed sum).
TEST_F(TextCodeTest, CountsPastTheLargestTextNumberAreCutAndNoLookupOverflows)
{
    FreeCorpusDefinition();
    errors_.clear();
    ASSERT_TRUE(Read("name BIG\nsections\nA-%d 99999999999\nB-%d 99999999999\nC-%d 7\nend\nsentences 2\n"));
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_NE(errors_.texts()[0].find("more texts than can be numbered"), std::string::npos)
        << errors_.texts()[0];
    EXPECT_EQ(TotalTexts, INT_MAX);
    EXPECT_EQ(TextCodePatterns[0].count, INT_MAX);
    EXPECT_EQ(TextCodePatterns[1].count, 0);
    EXPECT_EQ(TextCodePatterns[2].count, 0);
    struct Case {
        const char* code;
        int text;
    };
    const Case cases[] = {
        {"A-1", 0}, {"A-99999999999", INT_MAX - 1}, {"B-5", -1}, {"C-1", -1}, {"C-99999999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ParseTextCode(c.code), c.text);
    }
    const Case partial[] = {
        {"A-99999999999", INT_MAX - 1}, // the number is not limited, but stays a text number
        {"B-99999999999", -1},
        {"C-2", -1},
    };
    for (const Case& c : partial) {
        SCOPED_TRACE(std::string("partial ") + c.code);
        std::strcpy(ScratchWork, c.code);
        EXPECT_EQ(TextNumberFromPartialCode(0), c.text);
    }
}

TEST_F(TextCodeTest, EditedTreeFolderIsTheEditFolderAndTheCode)
{
    ReplaceText(&EditFolder, "/corpus/edit");
    char* path = GetTextFilePath(MakeSentencePosition(106, 3));
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "/corpus/edit\\WNW-007");
    FreeBlock(path);
    EXPECT_EQ(GetTextFilePath(MakeSentencePosition(250, 1)), nullptr);
}

TEST_F(TextCodeTest, LookupGoesThroughTheTextNamesThenTheAliases)
{
    struct Case {
        const char* code;
        bool aliases_before;
        int text;
        bool aliases_after;
    };
    TextMappingLookup = [](const char* code) { return std::strcmp(code, "spoken7") == 0 ? 6 : -1; };
    const Case cases[] = {
        {"WNW-007", true, 106, false}, // the patterns answer: aliases are not needed
        {"wnw7", true, 106, false},    // hyphens and leading zeros do not count
        {"WNW-250", true, 199, false}, {"spoken7", true, 6, true},
        {"spoken7", false, -1, false}, // aliases not asked for
        {"nothing", true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bool aliases = c.aliases_before;
        EXPECT_EQ(LookupTextNumber(c.code, &aliases), c.text);
        EXPECT_EQ(aliases, c.aliases_after);
    }
    TextMappingLookup = nullptr;
    bool aliases = true;
    EXPECT_EQ(LookupTextNumber("spoken7", &aliases), -1) << "no alias table yet";
    EXPECT_EQ(LookupTextNumber(nullptr, &aliases), -1);
}

TEST_F(TextCodeTest, ReferencesCarrySubtextAndSpeaker)
{
    struct Case {
        const char* reference;
        int text;
        int subtext;
        int speaker;
    };
    const Case cases[] = {
        {"WNW-007:12:A", 106, 12, 'A'},
        {"WNW-007:B", 106, 0, 'B'},
        {"WNW-007:12", 106, 12, 0},
        {"WNW-007:3:", 106, 3, 0},
        {"WNW-007:", 106, 0, 0},
        {"WNW-007", 106, 0, 0},
        {"SCV-001:300:C", 0, 300 % 256, 'C'}, // the subtext number is kept in one byte
        {"X9Z-001:2:A", -1, 2, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        int subtext = -5;
        int speaker = -5;
        bool aliases = true;
        std::string reference = c.reference;
        EXPECT_EQ(ParseTextCodeWithSubtext(reference.c_str(), &subtext, &speaker, &aliases), c.text);
        EXPECT_EQ(subtext, c.subtext);
        EXPECT_EQ(speaker, c.speaker);
        EXPECT_EQ(reference, c.reference) << "the reference is left as it was";
    }
}
