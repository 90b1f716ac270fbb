// The variables' files as the builder writes them, read back: the value sets
// of each node, and the per-text, per-subtext and per-speaker value tables.
#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "cmap/variable_files.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_info.h"
#include "corpus/text_info_writer.h"
#include "support/error_double.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Three texts: 0 with one subtext of speakers A and B; 1 with a subtext of
// speakers A and C and a subtext of A alone; 2 without an entry.
class ValueTables : public ::testing::Test {
protected:
    // Writes both sets of files before Load, as no other call in the fixture brings in the text
    // info. gtest skips the test body if an ASSERT here fails, but still runs TearDown.
    void SetUp() override
    {
        // The default paths come first, so that the temporary folder replaces the default one and
        // not the other way round.
        SetDefaultPaths();
        ReplaceText(&VariablesFolder, folder_.path().string().c_str());
        // The values are assigned by position, so their order must match the fields of saved_.
        // They are taken before the globals change, as TearDown puts them back.
        saved_ = {TotalTexts, SentenceShift, SentenceMask, TextMask};
        TotalTexts = 3;
        // Sentence numbers get 12 bits, up to 4095, and text numbers 20 bits; together they fill a
        // 32-bit position.
        SentenceShift = 12;
        SentenceMask = (1u << 12) - 1;
        TextMask = 0xFFFFF;

        std::string tio, ssi, why;
        // A subtext is given as number, first sentence, sentence count and speakers with their
        // sentences: {2, 4, 2, 'A' {4, 5}} below is subtext 2 with two sentences from 4 on. Both
        // calls add to the same strings, so the files are written once, after the second.
        ASSERT_TRUE(AppendTextInfo({0, {{1, 1, 4, {{'A', {1, 3}}, {'B', {2, 4}}}}}}, tio, ssi, why)) << why;
        ASSERT_TRUE(AppendTextInfo({1, {{1, 1, 3, {{'A', {1}}, {'C', {2, 3}}}}, {2, 4, 2, {{'A', {4, 5}}}}}},
                                   tio, ssi, why))
            << why;
        folder_.write("TEXTINFO.TIO", tio);
        folder_.write("textinfo.SSI", ssi);

        // The order in which the variables are added gives the column numbers the tests use: mode
        // 0, gender 1, age 2, role 3. A triple is text, subtext and speaker; zeros for the last
        // two mean the whole text.
        VariableNodeSpec root{"corpus", 0, {}, {}, {}};
        root.children.push_back(
            {"mode", 1, {}, {}, {{"spoken", 1, {{0, 0, 0}, {1, 0, 0}}, {}, {}}, {"written", 1, {}, {}, {}}}});
        // The sentence positions are listed apart from the triples: female names speaker A of text
        // 1, subtext 2, yet has no position for sentences 4 and 5.
        root.children.push_back(
            {"gender",
             3,
             {},
             {},
             {{"female", 3, {{0, 1, 'A'}, {1, 1, 'A'}, {1, 2, 'A'}}, {Pos(0, 1), Pos(0, 3), Pos(1, 1)}, {}},
              {"male", 3, {{0, 1, 'B'}, {1, 1, 'C'}}, {}, {}}}});
        // Only the two ranges carry speakers. The group "adult" has none of its own, so it can
        // turn up as a value only through merging.
        root.children.push_back(
            {"age",
             3,
             {},
             {},
             {{"adult",
               3,
               {},
               {},
               {{"18-25", 3, {{0, 1, 'A'}}, {}, {}}, {"26-45", 3, {{0, 1, 'B'}}, {}, {}}}}}});
        root.children.push_back({"role", 3, {}, {}, {{"friend", 3, {{1, 1, ' '}}, {}, {}}}});
        VariableFileTexts files;
        ASSERT_TRUE(MakeVariableFiles(root, files, why)) << why;
        folder_.write("HEADER.VAR", files.header);
        folder_.write("HEADER.SSO", files.textSets);
        folder_.write("header.SSI", files.sentenceSets);
        Load();
    }

    // The folder is freed while the globals still hold the values it was loaded with; only then do
    // the old ones return.
    void TearDown() override
    {
        FreeVariablesFolder();
        TotalTexts = saved_.texts;
        SentenceShift = saved_.shift;
        SentenceMask = saved_.sentenceMask;
        TextMask = saved_.textMask;
        FreeSettings();
    }

    static SentencePosition Pos(int text, int sentence)
    {
        return MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(sentence));
    }

    // What the loader does with the three files.
    void Load() { ASSERT_TRUE(LoadVariablesFolder(folder_.path().string().c_str())); }

    static VAR* Variable(const char* name) { return CurrentVariables()->FindChildByName(name, true); }
    // Searches in preorder from the variable itself, so nested values such as "18-25" under
    // "adult" are found too. An unknown variable gives nullptr.
    static VAR* Value(const char* variable, const char* value)
    {
        VAR* v = Variable(variable);
        for (ABSTREE* node = v; node; node = ABSTREE::NextPreorder(node))
            if (std::string(node->label) == value)
                return static_cast<VAR*>(node);
        return nullptr;
    }
    static SubtextRecord* Subtext(int text, int number)
    {
        return GetSubtextRecord(TextInfo->subtextChains[text], number);
    }
    // The subtext must exist, as its record is used without a check.
    static SpeakerRecord* Speaker(int text, int subtext, char letter)
    {
        return FindSpeakerRecord(Subtext(text, subtext)->speakers, letter);
    }

    TempFolder folder_;
    ErrorServiceDouble errors_;
    struct {
        int texts, shift;
        std::uint32_t sentenceMask, textMask;
    } saved_{};
};

// The triples of "spoken" name only texts 0 and 1, so the values of subtext 2 and of speaker C
// must come down from their text.
TEST_F(ValueTables, TextLevelValuesReachTheTextsAndTheirParts)
{
    EXPECT_TRUE(errors_.texts().empty());
    EXPECT_EQ(TextVariableValue(0, 0), Value("mode", "spoken"));
    EXPECT_EQ(TextVariableValue(1, 0), Value("mode", "spoken"));
    EXPECT_EQ(SubtextVariableValue(Subtext(1, 2), 0), Value("mode", "spoken"));
    EXPECT_EQ(SpeakerVariableValue(Speaker(1, 1, 'C'), 0), Value("mode", "spoken"));
    EXPECT_EQ(TextVariableValue(2, 0), nullptr) << "a text without an entry has no values";
    // Four variables make columns 0 to 3, so 9 must give nullptr.
    EXPECT_EQ(TextVariableValue(0, 9), nullptr) << "a column out of range";
}

// A part gets the lowest node that covers the values of all its speakers. In text 0, A is female
// and B male, which meet only at "gender"; their ages "18-25" and "26-45" already meet at "adult".
// A part with one speaker keeps that speaker's value.
TEST_F(ValueTables, SpeakerValuesMergeUpwards)
{
    const int gender = 1;
    EXPECT_EQ(SpeakerVariableValue(Speaker(0, 1, 'A'), gender), Value("gender", "female"));
    EXPECT_EQ(SpeakerVariableValue(Speaker(0, 1, 'B'), gender), Value("gender", "male"));
    // Parts that differ give the variable itself.
    EXPECT_EQ(SubtextVariableValue(Subtext(0, 1), gender), Variable("gender"));
    EXPECT_EQ(TextVariableValue(0, gender), Variable("gender"));
    EXPECT_EQ(SubtextVariableValue(Subtext(1, 2), gender), Value("gender", "female"));
    // Values that share a group give the group.
    EXPECT_EQ(TextVariableValue(0, 2), Value("age", "adult"));
    EXPECT_EQ(SpeakerVariableValue(Speaker(0, 1, 'B'), 2), Value("age", "26-45"));
}

// C is the second speaker here but the third letter, so a place worked out from the letter would
// be wrong.
TEST_F(ValueTables, SpeakersNeedNotBeLetteredWithoutGaps)
{
    // Subtext 1 of text 1 has speakers A and C and no B.
    EXPECT_EQ(SpeakerVariableValue(Speaker(1, 1, 'C'), 1), Value("gender", "male"));
}

// The only triple of "role" is {1, 1, ' '}, so both A and C of that subtext must get "friend",
// while A in subtext 2 must not.
TEST_F(ValueTables, SpeakerCodeBlankAppliesToEverySpeakerOfTheSubtext)
{
    const int role = 3;
    EXPECT_EQ(SpeakerVariableValue(Speaker(1, 1, 'A'), role), Value("role", "friend"));
    EXPECT_EQ(SpeakerVariableValue(Speaker(1, 1, 'C'), role), Value("role", "friend"));
    EXPECT_EQ(SpeakerVariableValue(Speaker(1, 2, 'A'), role), nullptr) << "another subtext";
}

TEST_F(ValueTables, ValueSetsAreReadFromTheirFiles)
{
    std::uint32_t count = 0;
    HitSetChunk* set = Value("gender", "female")->LoadValueSet(count, VarSetFileSsi);
    ASSERT_NE(set, nullptr);
    // Copies the positions of this one chunk, which is enough for a set of three.
    std::vector<SentencePosition> positions(set->positions, set->positions + set->used);
    EXPECT_EQ(positions, (std::vector<SentencePosition>{Pos(0, 1), Pos(0, 3), Pos(1, 1)}));
    EXPECT_EQ(count, 3u);
    // The caller owns the loaded set and must delete it before the pointer is used for the next
    // one.
    DeleteHitSet(set);

    // The per-text set of a speaker value: pairs of subtext and speaker.
    set = Value("gender", "male")->LoadValueSet(count, VarSetFileSso);
    ASSERT_NE(set, nullptr);
    // The count is of stored numbers, not of speakers: two pairs, (1, 'B') for text 0 and (1, 'C')
    // for text 1, make 4.
    EXPECT_EQ(count, 4u);
    std::vector<std::uint32_t> counts(set->counts, set->counts + set->used);
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 'B', 1, 'C'}));
    DeleteHitSet(set);

    set = Value("mode", "written")->LoadValueSet(count, VarSetFileSsi);
    EXPECT_EQ(count, 0u) << "an empty set";
    // An empty set may come back as nullptr or as a chunk with nothing used; callers must be ready
    // for both.
    EXPECT_TRUE(!set || set->used == 0);
    DeleteHitSet(set);
    EXPECT_TRUE(errors_.texts().empty());
}

TEST_F(ValueTables, MissingValueFileGivesNoSet)
{
    // The file goes after the variables are loaded, which shows that a value set is read from disk
    // when asked for and not kept from the load.
    std::filesystem::remove(folder_.path() / "header.SSI");
    // Starts at 7 so that the 0 below proves the count is written even when no set is returned.
    std::uint32_t count = 7;
    EXPECT_EQ(Value("gender", "female")->LoadValueSet(count, VarSetFileSsi), nullptr);
    EXPECT_EQ(count, 0u);
}

} // namespace
