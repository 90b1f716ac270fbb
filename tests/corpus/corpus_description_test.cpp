// Tests of "corpus.def": the names, sections and patterns read, the values
// derived from them, the position packing, and the faults reported.
#include "description_fixture.h"

#include "core/fatal.h"
#include "corpus/corpus_description.h"
#include "corpus/sentence_position.h"
#include "support/fatal_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds short corpus descriptions to the reader and checks what it leaves in the global corpus
// variables. Read passes the text in and answers whether a description was read; names, tables,
// counts and masks are then taken from the globals, while errors_ holds the messages shown on the
// way. A fault in the text gives a message, not a false answer. Because the globals outlive a
// read, the tests that read several descriptions call FreeCorpusDefinition before each one.
const char* const SampleDescription = "name SAMPLE (SAMP)\n"
                                      "S Spoken\n"
                                      "W Written\n"
                                      "sections\n"
                                      "SCV-%03d 2\n"
                                      "WNW-%03d 2\n"
                                      "end\n"
                                      "sentences 64\n";

}

TEST_F(DescriptionTest, SampleDescriptionGivesItsNamesSectionsAndDerivedValues)
{
    ASSERT_TRUE(Read(SampleDescription));
    EXPECT_STREQ(CorpusName, "SAMPLE");
    EXPECT_STREQ(CorpusShortName, "SAMP");
    ASSERT_EQ(CorpusSectionCount, 2);
    EXPECT_STREQ(CorpusSections[0].code, "S");
    EXPECT_STREQ(CorpusSections[1].name, "Written");
    ASSERT_EQ(TextCodePatternCount, 2);
    EXPECT_STREQ(TextCodePatterns[1].pattern, "WNW-%03d");
    EXPECT_EQ(TextCodePatterns[1].count, 2);
    // The prefix is the fixed part before the number: "SCV-" and "WNW-" both have four characters.
    EXPECT_EQ(TextCodePrefixLength, 4);
    // Sum of the pattern counts, 2 + 2.
    EXPECT_EQ(TotalTexts, 4);
    EXPECT_EQ(SentenceCapacity, 64);
    // 64 is 2 to the 6th, so the sentence number takes the low 6 bits and its mask is 63.
    EXPECT_EQ(SentenceShift, 6);
    EXPECT_EQ(SentenceMask, 63u);
    // The text mask covers the bits of the text count itself: 4 is binary 100, three bits, hence
    // 7.
    EXPECT_EQ(TextMask, 7u);
    // A code such as "SCV-001" has seven characters; the eighth byte leaves room for the
    // terminating zero.
    EXPECT_EQ(TextCodeSize, 8);
    EXPECT_STREQ(SentenceNumberFormat, "%02d");
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(DescriptionTest, CrLfLineEndsReadTheSame)
{
    std::string text = SampleDescription;
    // Each "\n" found at position at moves to at + 1 when the "\r" goes in before it, so the
    // search must resume at at + 2. A smaller step would find the same line end again and never
    // finish.
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, "\r");
    ASSERT_TRUE(Read(text));
    EXPECT_STREQ(CorpusShortName, "SAMP");
    EXPECT_STREQ(CorpusSections[1].name, "Written");
    EXPECT_EQ(SentenceCapacity, 64);
    EXPECT_TRUE(errors_.boxes().empty());
}

// The shift is the exponent of the largest power of two not above the capacity: 1024 gives 10,
// 1000 gives 9 and 65535 gives 15. The text mask is all ones over the bit length of the text
// count, so 500 and 256 give 511 but 512 needs a tenth bit and gives 1023.
TEST_F(DescriptionTest, CapacityAndTextCountFixTheSplitOfAPosition)
{
    struct Case {
        int texts;
        int capacity;
        int shift;
        std::uint32_t sentence_mask;
        std::uint32_t text_mask;
        // The width is the number of decimal digits in the capacity itself, so 1000 gives "%04d"
        // although 999 would fit in three.
        const char* number_format;
    };
    const Case cases[] = {
        {500, 1024, 10, 1023, 511, "%04d"},   {500, 1000, 9, 511, 511, "%04d"},
        {512, 64, 6, 63, 1023, "%02d"},       {1, 2, 1, 1, 1, "%01d"},
        {255, 65536, 16, 65535, 255, "%05d"}, {256, 65535, 15, 32767, 511, "%05d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.texts) + " texts, capacity " + std::to_string(c.capacity));
        // Drops the tables of the previous case, so that its pattern cannot count towards the
        // texts of this one.
        FreeCorpusDefinition();
        ASSERT_TRUE(Read("name C\nsections\nT-%03d " + std::to_string(c.texts) + " end\nsentences " +
                         std::to_string(c.capacity) + "\n"));
        EXPECT_EQ(TotalTexts, c.texts);
        EXPECT_EQ(SentenceShift, c.shift);
        EXPECT_EQ(SentenceMask, c.sentence_mask);
        EXPECT_EQ(TextMask, c.text_mask);
        EXPECT_STREQ(SentenceNumberFormat, c.number_format);
    }
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(DescriptionTest, TextThreeSentenceSevenPacksTo3079)
{
    ASSERT_TRUE(Read("name C\nsections\nT-%03d 500 end\nsentences 1024\n"));
    // The text index sits above the 10 sentence bits: 3 x 1024 + 7 = 3079.
    SentencePosition position = MakeSentencePosition(3, 7);
    EXPECT_EQ(position, 3079u);
    EXPECT_EQ(TextOfPosition(position), 3u);
    EXPECT_EQ(SentenceOfPosition(position), 7u);
    EXPECT_EQ(MakeSentencePosition(0, 1), 1u);
    // Highest text index of 500 with the highest sentence number of 10 bits. Both fields are
    // nearly or wholly full, so an overlap between them would show when they are taken apart
    // again.
    SentencePosition last = MakeSentencePosition(499, 1023);
    EXPECT_EQ(TextOfPosition(last), 499u);
    EXPECT_EQ(SentenceOfPosition(last), 1023u);
}

// The name keeps 15 characters and the short name 7. Without a short name in parentheses the start
// of the name serves for it, cut to the shorter limit. Quotation marks do not delimit the name:
// they are kept as part of it, together with the space inside.
TEST_F(DescriptionTest, NamesLongerThanTheirFieldsAreCut)
{
    struct Case {
        const char* description;
        const char* name;
        const char* short_name;
    };
    const Case cases[] = {
        {"name ABCDEFGHIJKLMNOPQRST\n", "ABCDEFGHIJKLMNO", "ABCDEFG"},
        {"name ABCDEFGHIJKLMNO\n", "ABCDEFGHIJKLMNO", "ABCDEFG"},
        {"name ABCDEFG\n", "ABCDEFG", "ABCDEFG"},
        {"name ABC (LONGSHORTNAME)\n", "ABC", "LONGSHO"},
        {"name \"Two words\" (TW)\n", "\"Two words\"", "TW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        FreeCorpusDefinition();
        // The messages pile up over the cases, so they are emptied to let the check below speak
        // for this description alone.
        errors_.clear();
        ASSERT_TRUE(Read(std::string(c.description) + "sections\nT-%d 1 end\nsentences 8\n"));
        EXPECT_STREQ(CorpusName, c.name);
        EXPECT_STREQ(CorpusShortName, c.short_name);
        EXPECT_TRUE(errors_.boxes().empty());
    }
}

// A missing or wrong keyword costs one message and the reader carries on with what follows. "title
// X" still leaves the section part and the capacity of 8 readable, and "sentence 8" still yields
// 8. Where the text ends before the capacity, it stays 0.
TEST_F(DescriptionTest, KeywordFaultsAreReportedAndReadingGoesOn)
{
    struct Case {
        const char* description;
        const char* message;
        int capacity;
    };
    const Case cases[] = {
        {"title X\nsections\nT-%d 1 end\nsentences 8\n", "`name' expected", 8},
        {"name X (SHORT\nsections\nT-%d 1 end\nsentences 8\n", "\")\" expected", 8},
        {"name X\nsections\nT-%d 1 end\nsentence 8\n", "`sentences' expected", 8},
        {"name X\nsections\nT-%d 1 end\n", "`sentences' expected", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        FreeCorpusDefinition();
        errors_.clear();
        // The answer is true despite the fault, so a caller learns of it from the message alone.
        ASSERT_TRUE(Read(c.description));
        ASSERT_EQ(errors_.texts().size(), 1u);
        EXPECT_EQ(errors_.texts()[0], c.message);
        EXPECT_EQ(SentenceCapacity, c.capacity);
        EXPECT_EQ(TotalTexts, 1);
    }
}

// The word "sentences" closes the pattern list when "end" is left out. It must not be taken for a
// third pattern with a count of 128, which would raise the total from 7 to 135.
TEST_F(DescriptionTest, SentencesRightAfterThePatternsEndsThemToo)
{
    ASSERT_TRUE(Read("name X\nsections\nA-%02d 3\nB-%02d 4\nsentences 128\n"));
    EXPECT_EQ(TotalTexts, 7);
    EXPECT_EQ(SentenceCapacity, 128);
    EXPECT_EQ(SentenceShift, 7);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(DescriptionTest, CapacityBelowTwoLeavesNoSentenceField)
{
    // Zero, one, a negative number and a word that is no number all leave the sentence part zero
    // bits wide. The text part is unaffected: four texts still need three bits, mask 7.
    for (const char* capacity : {"0", "1", "-4", "many"}) {
        SCOPED_TRACE(capacity);
        FreeCorpusDefinition();
        ASSERT_TRUE(Read(std::string("name X\nsections\nT-%d 4 end\nsentences ") + capacity + "\n"));
        EXPECT_EQ(SentenceShift, 0);
        EXPECT_EQ(SentenceMask, 0u);
        EXPECT_EQ(TextMask, 7u);
    }
}

// "many" and -3 are both stored as 0, and their patterns keep their places in the table. The total
// is therefore 0 + 5 + 0, with the negative count taking nothing away from it.
TEST_F(DescriptionTest, CountThatDoesNotParseCountsAsNothing)
{
    ASSERT_TRUE(Read("name X\nsections\nA-%d many\nB-%d 5\nC-%d -3\nend\nsentences 16\n"));
    ASSERT_EQ(TextCodePatternCount, 3);
    EXPECT_EQ(TextCodePatterns[0].count, 0);
    EXPECT_EQ(TextCodePatterns[2].count, 0);
    EXPECT_EQ(TotalTexts, 5);
}

TEST_F(DescriptionTest, TablesKeepTenSectionsAndThirtyPatterns)
{
    std::string text = "name X\n";
    // Two sections more than the table holds; the loop further down writes two patterns too many
    // as well.
    for (int i = 0; i < 12; ++i)
        text += "S" + std::to_string(i) + " Section" + std::to_string(i) + "\n";
    text += "sections\n";
    for (int i = 0; i < 32; ++i)
        text += "P" + std::to_string(i) + "-%d 2\n";
    text += "end\nsentences 16\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(CorpusSectionCount, MaxCorpusSections);
    EXPECT_EQ(TextCodePatternCount, MaxTextCodePatterns);
    // 30 kept patterns of 2 texts each: the two that found no room do not count.
    EXPECT_EQ(TotalTexts, 60);
    EXPECT_STREQ(CorpusSections[9].name, "Section9");
    EXPECT_STREQ(TextCodePatterns[29].pattern, "P29-%d");
    // One message for each table that overflowed, not one for each of the four entries dropped.
    EXPECT_EQ(errors_.boxes().size(), 2u);
    // The surplus entries are read past, so the capacity after them is still found.
    EXPECT_EQ(SentenceCapacity, 16);
}

// 100000 texts need 17 bits and a capacity of 1048576, 2 to the 20th, needs 20. The sum of 37 does
// not fit a 32-bit position; the read itself still answers true.
TEST_F(DescriptionTest, PositionWiderThan32BitsIsReported)
{
    ASSERT_TRUE(Read("name X\nsections\nT-%d 100000 end\nsentences 1048576\n"));
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_NE(errors_.texts()[0].find("37 bits"), std::string::npos) << errors_.texts()[0];
}

TEST_F(DescriptionTest, SectionNameByCaseInsensitivePrefix)
{
    // "SCV-001" begins with both SC and S. SC stands first here and gives the answer, while
    // "siv-001" matches S alone.
    ASSERT_TRUE(Read("name X\nSC Conversation S Spoken W Written sections\nSCV-%03d 2 end\nsentences 8\n"));
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"SCV-001", "Conversation"},
        {"siv-001", "Spoken"},
        {"WNW-001", "Written"},
        {"X", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* name = GetSectionName(c.text);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr);
    }
}

// A path to no file and an empty path both give false without a message. Telling the user is left
// to ReadCorpusDefinitionOrExit.
TEST_F(DescriptionTest, MissingDescriptionIsFalse)
{
    ReplaceText(&CorpusDefPath, (folder_.path() / "nothing.def").string().c_str());
    EXPECT_FALSE(ReadCorpusDefinition());
    ReplaceText(&CorpusDefPath, "");
    EXPECT_FALSE(ReadCorpusDefinition());
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(DescriptionTest, MissingDescriptionEndsTheProgramWithCodeMinusOne)
{
    // With the guard in place the end of the program arrives as a FatalExitError, so the test can
    // catch it and look at the exit code.
    FatalExitGuard guard;
    errors_.set_string(CorpusNotFoundStringId,
                       "Corpus not found!\n\nEither the corpus has not been installed properly\n"
                       "or VORLAN was run incorrectly.");
    ReplaceText(&CorpusDefPath, (folder_.path() / "nothing.def").string().c_str());
    try {
        ReadCorpusDefinitionOrExit();
        // Reached when the call returns normally; FAIL leaves the test at once, so the checks
        // below are not run.
        FAIL() << "the program went on";
    } catch (const FatalExitError& exit) {
        EXPECT_EQ(exit.code(), -1);
    }
    ASSERT_EQ(errors_.texts().size(), 1u);
    EXPECT_EQ(errors_.texts()[0], "Corpus not found!\n\nEither the corpus has not been installed properly\n"
                                  "or VORLAN was run incorrectly.");
}

TEST_F(DescriptionTest, PresentDescriptionDoesNotEndTheProgram)
{
    FatalExitGuard guard;
    // The path is held in a named string because path.c_str() is valid no longer than the string
    // itself.
    std::string path = folder_.write("corpus.def", SampleDescription).string();
    ReplaceText(&CorpusDefPath, path.c_str());
    EXPECT_NO_THROW(ReadCorpusDefinitionOrExit());
    EXPECT_EQ(TotalTexts, 4);
}

TEST_F(DescriptionTest, BitLengthBoundaries)
{
    struct Case {
        std::uint64_t value;
        int bits;
    };
    // The length steps up at each power of two: 255 takes 8 bits, 256 takes 9. Zero has length 0,
    // and the last value needs a 64-bit argument, since cut to 32 bits it would be 0.
    const Case cases[] = {{0, 0},
                          {1, 1},
                          {2, 2},
                          {3, 2},
                          {255, 8},
                          {256, 9},
                          {1023, 10},
                          {1024, 11},
                          {0xFFFFFFFFu, 32},
                          {0x100000000u, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BitLength(c.value), c.bits);
    }
}
