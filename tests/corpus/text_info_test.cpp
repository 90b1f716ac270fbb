// Tests of the text information table: the file's layout read field by
// field, unit sets of texts, subtexts and speakers, references stripped of a
// lone subtext, hostile numbers, and the writer read back.
#include "corpus/text_info.h"

#include "corpus/hitset_encoding.h"
#include "corpus/text_info_writer.h"
#include "description_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Parses small text information tables and checks the records, unit sets and error boxes that come
// out. A test passes a table as a string to Load, which writes it to the test folder and reads it
// into the global TextInfo; the test then walks the subtext and speaker chains from the returned
// reference. Unit sets come from a second file, textinfo.SSI, which has to be in the same folder
// before a set is loaded by its offset. SetUp's description fixes the limits the tests lean on:
// five texts, numbered 0 to 4 in the table but T-001 to T-005 in references.
class TextInfoTest : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        ASSERT_TRUE(Read("name TEST\nsections\nT-%03d 5\nend\nsentences 1024\n"));
        // The loaders look for textinfo.SSI under this setting, so it must name the folder the
        // tests write to.
        ReplaceText(&VariablesFolder, folder_.path().string().c_str());
    }
    void TearDown() override
    {
        // Resetting the global to null keeps the next test's Load from freeing this table a second
        // time.
        if (TextInfo) {
            FreeTextInfoTable(TextInfo);
            delete TextInfo;
            TextInfo = nullptr;
        }
        DescriptionTest::TearDown();
    }

    // Reads the text as "TEXTINFO.TIO" into TextInfo.
    TextInfoTable& Load(const std::string& text)
    {
        // A second Load in one test frees the earlier table, so references and record pointers
        // taken from it are dead afterwards.
        if (TextInfo) {
            FreeTextInfoTable(TextInfo);
            delete TextInfo;
        }
        TextInfo = new TextInfoTable{};
        const std::string path = folder_.write("TEXTINFO.TIO", text).string();
        // Binary mode gives the reader the bytes as written, without line-end translation on
        // Windows.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ClearTextInfoTable(TextInfo);
        ReadTextInfoFile(TextInfo, file);
        std::fclose(file);
        return *TextInfo;
    }

    // Copies the positions out in chain order and deletes the set, so the caller must not use the
    // set again. Null gives an empty vector just as an empty set does; tests that care about the
    // difference compare the pointer itself.
    static std::vector<SentencePosition> Positions(HitSetChunk* set)
    {
        std::vector<SentencePosition> positions;
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i)
                positions.push_back(chunk->positions[i]);
        DeleteHitSet(set);
        return positions;
    }

    // Builds n consecutive sentences of a text: Range(3, 1, 5) is sentences 1 to 5 of text 3. With
    // n zero the text number is never used, so even a converted -1 does no harm.
    static std::vector<SentencePosition> Range(std::uint32_t text, std::uint32_t from, std::uint32_t n)
    {
        std::vector<SentencePosition> positions;
        for (std::uint32_t i = 0; i < n; ++i)
            positions.push_back(MakeSentencePosition(text, from + i));
        return positions;
    }
};

TEST_F(TextInfoTest, AnEntryWithOneSubtextAndOneSpeakerReadsFieldByField)
{
    // The 120 filler bytes put the set at byte 120, the offset named by the subtext line "5,120,-"
    // below.
    folder_.write("textinfo.SSI", std::string(120, 'x') + "5[5]*5*\r\n");
    // The head gives text 3, one subtext and the pair 0:0. The subtext line gives number 1, first
    // unit 1, one speaker, the pair, then 5 units, offset 120 and "-", which is stored as -1.
    // Speaker A has 5 units and "-" for its offset.
    TextInfoTable& table = Load("3[1,0:0]\n 1,1,1,0:0 5,120,-\nA 0:0 5,-\n\n");
    ASSERT_EQ(table.textCount, 5);
    SubtextRecord* subtext = table.subtextChains[3];
    ASSERT_NE(subtext, nullptr);
    EXPECT_EQ(table.subtextCounts[3], 1);
    EXPECT_EQ(subtext->leadingNumber, 1);
    EXPECT_EQ(subtext->firstUnit, 1);
    EXPECT_EQ(subtext->speakerCount, 1);
    EXPECT_EQ(subtext->pairFirst, 0);
    EXPECT_EQ(subtext->pairSecond, 0);
    EXPECT_EQ(subtext->unitCount, 5);
    EXPECT_EQ(subtext->ssiOffset, 120);
    EXPECT_EQ(subtext->extraNumber, -1);
    EXPECT_EQ(subtext->textNumber, 3);
    EXPECT_EQ(subtext->next, nullptr);
    SpeakerRecord* speaker = subtext->speakers;
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->letter, 'A');
    EXPECT_EQ(speaker->unitCount, 5);
    EXPECT_EQ(speaker->ssiOffset, -1);
    EXPECT_EQ(speaker->owner, subtext);
    EXPECT_EQ(speaker->next, nullptr);
    for (int t : {0, 1, 2, 4})
        EXPECT_EQ(table.subtextChains[t], nullptr) << t;
    // The array exists only once some entry carries an extra number; the next test has one.
    EXPECT_EQ(table.extraNumbers, nullptr);

    // A preset no set here would yield, so it shows whether a call wrote the count.
    std::uint32_t count = 99;
    EXPECT_EQ(Positions(LoadSubtextUnitSet(subtext, count)), Range(3, 1, 5));
    EXPECT_EQ(count, 5u);
    count = 99;
    // Offset -1 means no stored set: the result is null and the count keeps its old value.
    EXPECT_EQ(LoadSpeakerUnitSet(speaker, count), nullptr);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(Positions(MakeTextUnitSet(&table, 3, count)), Range(3, 1, 5));
    EXPECT_EQ(count, 5u);
    EXPECT_TRUE(errors_.boxes().empty());
}

TEST_F(TextInfoTest, StarredPairsAndExtraNumbersAreKeptPerText)
{
    // Text 3 comes before text 1, so entries are filed by their own number and not by their place
    // in the file.
    TextInfoTable& table = Load("3[1,0:0*4,5,77]\n 1,1,0,0:0*6,7 2\n\n1[1,2:3]\n 1,1,0,0:0 1\n\n");
    EXPECT_EQ(table.starredFirst[3], 4);
    EXPECT_EQ(table.starredSecond[3], 5);
    ASSERT_NE(table.extraNumbers, nullptr);
    EXPECT_EQ(table.extraNumbers[3], 77);
    // Text 1 has an entry but no extra number, and reads -1 just like the texts with no entry.
    for (int t : {0, 1, 2, 4})
        EXPECT_EQ(table.extraNumbers[t], -1) << t;
    EXPECT_EQ(table.pairFirst[1], 2);
    EXPECT_EQ(table.pairSecond[1], 3);
    SubtextRecord* subtext = table.subtextChains[3];
    EXPECT_EQ(subtext->starredFirst, 6);
    EXPECT_EQ(subtext->starredSecond, 7);
    EXPECT_EQ(subtext->unitCount, 2);
    // A subtext without speakers still has one zero speaker record.
    ASSERT_NE(subtext->speakers, nullptr);
    EXPECT_EQ(subtext->speakers->letter, 0);
    EXPECT_EQ(subtext->speakers->ssiOffset, -1);
    EXPECT_EQ(table.subtextChains[1]->unitCount, 1);
}

TEST_F(TextInfoTest, TextUnitSetsSumTheirSubtextsUnitCounts)
{
    // Text 0 sums to 10 + 0 + 5 = 15 units; text 1 has two empty subtexts and text 2 has none.
    TextInfoTable& table = Load("0[3,0:0]\n 1,1,0,0:0 10\n 2,11,0,0:0 0\n 3,11,0,0:0 5\n\n"
                                "1[2,0:0]\n 1,1,0,0:0 0\n 2,1,0,0:0 0\n\n"
                                "2[0,0:0]\n\n");
    // Text 3 has no entry, while -1 and 5 lie just outside the valid 0 to 4.
    const struct {
        int text;
        std::uint32_t count;
    } cases[] = {{0, 15}, {1, 0}, {2, 0}, {3, 0}, {-1, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Unlike the loaders by offset, this call must overwrite the count even when the answer is
        // zero.
        std::uint32_t count = 77;
        HitSetChunk* set = MakeTextUnitSet(&table, c.text, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(Positions(set), Range(static_cast<std::uint32_t>(c.text), 1, c.count));
    }
    // A text declared with no subtexts has one zero record.
    ASSERT_NE(table.subtextChains[2], nullptr);
    EXPECT_EQ(table.subtextChains[2]->textNumber, 0);
    EXPECT_EQ(table.subtextChains[2]->ssiOffset, -1);

    SubtextRecord* first = table.subtextChains[0];
    // Both 0 and 1 give the first record; a number past the last gives null.
    EXPECT_EQ(GetSubtextRecord(first, 0), first);
    EXPECT_EQ(GetSubtextRecord(first, 1), first);
    EXPECT_EQ(GetSubtextRecord(first, 3)->leadingNumber, 3);
    EXPECT_EQ(GetSubtextRecord(first, 4), nullptr);
}

TEST_F(TextInfoTest, SpeakersAreFoundByTheirExactLetter)
{
    TextInfoTable& table = Load("0[1,0:0]\n 1,1,2,0:0 4\nA 0:0 2\nb 0:0 2\n\n");
    SpeakerRecord* first = table.subtextChains[0]->speakers;
    EXPECT_EQ(FindSpeakerRecord(first, 'A'), first);
    EXPECT_EQ(FindSpeakerRecord(first, 'a'), nullptr);
    EXPECT_EQ(FindSpeakerRecord(first, 'b'), first->next);
    EXPECT_EQ(FindSpeakerRecord(first, 'B'), nullptr);
}

TEST_F(TextInfoTest, ReferencesLoseTheirSubtextOnlyWhenTheTextHasOne)
{
    // Text 0, written T-001, has one subtext and text 1, written T-002, has two.
    Load("0[1,0:0]\n 1,1,0,0:0 4\n\n1[2,0:0]\n 1,1,0,0:0 2\n 2,3,0,0:0 2\n\n");
    // Only a reference with both subtext and speaker is shortened: "T-001:1" keeps its number
    // because no speaker follows. T-003 has no entry and X-001 doesn't fit the section pattern, so
    // both stay as they are.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"T-001:1:A", "T-001:A"}, {"T-002:1:A", "T-002:1:A"}, {"T-001:1", "T-001:1"},
        {"T-001:A", "T-001:A"},   {"T-003:1:A", "T-003:1:A"}, {"X-001:1:A", "X-001:1:A"},
        {"T-001", "T-001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // The reference is edited in place, so the literal is first copied to a writable buffer.
        char reference[32];
        std::snprintf(reference, sizeof reference, "%s", c.in);
        StripSingleSubtext(reference);
        EXPECT_STREQ(reference, c.out);
    }
}

TEST_F(TextInfoTest, AFileThatEndsEarlyStillMakesEveryDeclaredRecord)
{
    // Three subtexts and two speakers are declared, but the text stops after one of each.
    TextInfoTable& table = Load("1[3,0:0]\n 1,1,2,0:0 4\nA 0:0 2");
    SubtextRecord* first = table.subtextChains[1];
    ASSERT_NE(first, nullptr);
    int subtexts = 0;
    for (SubtextRecord* s = first; s; s = s->next)
        ++subtexts;
    EXPECT_EQ(subtexts, 3);
    EXPECT_EQ(first->speakers->next->letter, 0);
    // A record that was never filled has unit count -1, which tells it from a subtext of zero
    // units, though its leading number is 0.
    EXPECT_EQ(first->next->unitCount, -1);
    EXPECT_EQ(first->next->leadingNumber, 0);
}

TEST_F(TextInfoTest, NumbersOutsideTheCorpusAreReportedAndNeverWrittenOutside)
{
    // Four entries are faulty: texts 9 and -2 are out of range, text 0 declares two billion
    // subtexts and text 1 declares 200 speakers. Only the last is sound.
    TextInfoTable& table = Load("9[1,0:0]\n 1,1,1,0:0 4\nA 0:0 4\n\n"
                                "-2[1,0:0]\n 1,1,0,0:0 4\n\n"
                                "0[2000000000,0:0]\n\n"
                                "1[1,0:0]\n 1,1,200,0:0 4\n\n"
                                "2[1,0:0]\n 1,1,0,0:0 3\n\n");
    EXPECT_EQ(errors_.boxes().size(), 4u);
    // A refused count is stored as 0, so later walks don't trust the declared number.
    EXPECT_EQ(table.subtextCounts[0], 0);
    EXPECT_EQ(table.subtextChains[1]->speakerCount, 0);
    // The entries after the faulty ones are still read from their own start.
    ASSERT_NE(table.subtextChains[2], nullptr);
    EXPECT_EQ(table.subtextChains[2]->unitCount, 3);
}

TEST_F(TextInfoTest, WhatTheWriterWritesReadsBack)
{
    std::string tio, ssi, why;
    TextInfoTextSpec spoken;
    spoken.textNumber = 0;
    // Number, first unit, unit count, then speakers with their units. Units are numbered through
    // the whole text, so the second subtext starts at 5, after the first one's 4.
    spoken.subtexts.push_back({1, 1, 4, {{'A', {1, 3}}, {'B', {2, 4}}}});
    spoken.subtexts.push_back({2, 5, 3, {{'A', {5, 6, 7}}}});
    TextInfoTextSpec written;
    written.textNumber = 4;
    written.subtexts.push_back({1, 1, 6, {}});
    ASSERT_TRUE(AppendTextInfo(spoken, tio, ssi, why)) << why;
    // Both calls append to the same two strings, so one pair of files holds both texts.
    ASSERT_TRUE(AppendTextInfo(written, tio, ssi, why)) << why;
    folder_.write("textinfo.SSI", ssi);
    TextInfoTable& table = Load(tio);
    EXPECT_TRUE(errors_.boxes().empty());

    SubtextRecord* first = table.subtextChains[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(table.subtextCounts[0], 2);
    std::uint32_t count = 0;
    EXPECT_EQ(Positions(LoadSubtextUnitSet(first, count)), Range(0, 1, 4));
    // In text 0 a position equals its sentence number, so plain 2 and 4 will do.
    EXPECT_EQ(Positions(LoadSpeakerUnitSet(FindSpeakerRecord(first->speakers, 'B'), count)),
              (std::vector<SentencePosition>{2, 4}));
    SubtextRecord* second = GetSubtextRecord(first, 2);
    EXPECT_EQ(second->firstUnit, 5);
    EXPECT_EQ(second->leadingNumber, 2);
    EXPECT_EQ(Positions(LoadSpeakerUnitSet(second->speakers, count)), Range(0, 5, 3));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(Positions(LoadSubtextUnitSet(table.subtextChains[4], count)), Range(4, 1, 6));
    // The two subtexts join into one run: 4 + 3 = 7 units.
    EXPECT_EQ(Positions(MakeTextUnitSet(&table, 0, count)), Range(0, 1, 7));

    TextInfoTextSpec bad;
    bad.subtexts.push_back({1, 1, 2, {{' ', {1}}}});
    EXPECT_FALSE(AppendTextInfo(bad, tio, ssi, why));
    // The letter is now valid, leaving the descending units 2, 1 as the reason for refusal.
    bad.subtexts[0].speakers[0] = {'A', {2, 1}};
    EXPECT_FALSE(AppendTextInfo(bad, tio, ssi, why));
}

TEST_F(TextInfoTest, AUnitSetIsBoundedByItsOwnTextsSentences)
{
    // Text 1 has four sentences: a speaker's set naming sentence 5 is damaged
    // (placed in the text, it would be another text's or no sentence at all).
    std::string ssi;
    // Appends one set to the file text and returns, as decimal digits, the byte offset where it
    // starts. The offset must be taken before the set's text is added.
    const auto append = [&ssi](std::vector<SentencePosition> positions) {
        const std::size_t at = ssi.size();
        HitSetChunk* set = NewHitSet();
        for (SentencePosition p : positions)
            AppendToHitSet(set, p, 1);
        AppendHitSetText(ssi, set, static_cast<std::uint32_t>(positions.size()),
                         static_cast<std::uint32_t>(positions.size()));
        DeleteHitSet(set);
        return std::to_string(at);
    };
    // Sentence 4 is the last one allowed, 5 is the first beyond it, and 1023 is far beyond but
    // still under the description's 1024.
    const std::string sound = append({1, 4}), beyond = append({2, 5}), far = append({3, 1023});
    folder_.write("textinfo.SSI", ssi);
    TextInfoTable& table = Load("1[1,0:0]\n 1,1,3,0:0 4\nA 0:0 2," + sound + "\nB 0:0 2," + beyond +
                                "\nC 0:0 2," + far + "\n\n");
    ASSERT_NE(table.subtextChains[1], nullptr);
    SpeakerRecord* speakers = table.subtextChains[1]->speakers;
    std::uint32_t count = 0;
    // The file holds sentence numbers within the text; loading turns 1 and 4 into positions of
    // text 1.
    EXPECT_EQ(Positions(LoadSpeakerUnitSet(FindSpeakerRecord(speakers, 'A'), count)),
              (std::vector<SentencePosition>{MakeSentencePosition(1, 1), MakeSentencePosition(1, 4)}));
    EXPECT_TRUE(errors_.boxes().empty());
    for (char letter : {'B', 'C'}) {
        SCOPED_TRACE(letter);
        // Emptied for each letter, so that exactly two messages are expected: one from the loader
        // that opens the file itself and one from the reader given an open file.
        errors_.clear();
        EXPECT_EQ(LoadSpeakerUnitSet(FindSpeakerRecord(speakers, letter), count), nullptr);
        std::FILE* file = std::fopen((folder_.path() / "textinfo.SSI").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadSpeakerUnitSet(FindSpeakerRecord(speakers, letter), count, file), nullptr);
        std::fclose(file);
        EXPECT_EQ(errors_.texts(),
                  std::vector<std::string>(2, "Damaged hit set: a position beyond the corpus."));
    }
}

TEST_F(TextInfoTest, WithoutTheUnitSetFileSetsAreNoneAndCountsUntouched)
{
    // Both records name offset 0, so the null results come from the absent file and not from a
    // missing offset.
    TextInfoTable& table = Load("0[1,0:0]\n 1,1,1,0:0 4,0,-\nA 0:0 4,0,-\n\n");
    std::uint32_t count = 42;
    EXPECT_EQ(LoadSubtextUnitSet(table.subtextChains[0], count), nullptr);
    EXPECT_EQ(LoadSpeakerUnitSet(table.subtextChains[0]->speakers, count), nullptr);
    EXPECT_EQ(count, 42u);
}

} // namespace
