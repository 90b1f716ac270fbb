// The sentences of a subtext or a speaker named by a reference, read from the
// text information table and its unit-set file; a variable value by the
// installed variables; stepping through hits by their recordings.
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_lookups.h"
#include "corpus/services.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"
#include "corpus/text_info_writer.h"
#include "description_fixture.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

class CorpusUnitSetTest : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        ASSERT_TRUE(Read("name TEST\nsections\nT-%03d 5\nend\nsentences 1024\n"));
        ReplaceText(&VariablesFolder, folder_.path().string().c_str());
        std::string tio, ssi, why;
        TextInfoTextSpec spoken;
        spoken.textNumber = 0;
        spoken.subtexts.push_back({1, 1, 4, {{'A', {1, 3}}, {'B', {2, 4}}}});
        spoken.subtexts.push_back({2, 5, 3, {{'A', {5, 6, 7}}}});
        ASSERT_TRUE(AppendTextInfo(spoken, tio, ssi, why)) << why;
        // Text T-003: five sentences in two subtexts.
        TextInfoTextSpec third;
        third.textNumber = 2;
        third.subtexts.push_back({1, 1, 2, {{'A', {1, 2}}}});
        third.subtexts.push_back({2, 3, 3, {{'A', {3, 4, 5}}}});
        ASSERT_TRUE(AppendTextInfo(third, tio, ssi, why)) << why;
        folder_.write("textinfo.SSI", ssi);
        TextInfo = new TextInfoTable{};
        const std::string path = folder_.write("TEXTINFO.TIO", tio).string();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ClearTextInfoTable(TextInfo);
        ReadTextInfoFile(TextInfo, file);
        std::fclose(file);
        char code[32];
        FormatTextCode(code, sizeof code, 0, false);
        code_ = code;
    }
    void TearDown() override
    {
        FreeTextInfoTable(TextInfo);
        delete TextInfo;
        TextInfo = nullptr;
        DescriptionTest::TearDown();
    }
    static std::vector<SentencePosition> Positions(HitSetChunk* set)
    {
        std::vector<SentencePosition> positions;
        for (HitSetChunk* chunk = set; chunk; chunk = chunk->next)
            for (std::uint32_t i = 0; i < chunk->used; ++i)
                positions.push_back(chunk->positions[i]);
        DeleteHitSet(set);
        return positions;
    }
    std::string code_;
};

TEST_F(CorpusUnitSetTest, SubtextsAndSpeakersByTheirReferences)
{
    ASSERT_FALSE(code_.empty());
    const auto at = [](std::uint32_t n) { return MakeSentencePosition(0, n); };
    struct Case {
        std::string reference;
        int kind;
        std::vector<SentencePosition> want;
    };
    const Case cases[] = {
        {code_, 3, {at(1), at(2), at(3), at(4)}},   // no number: the first subtext
        {code_ + ":2", 3, {at(5), at(6), at(7)}},   //
        {code_ + ":1:B", 4, {at(2), at(4)}},        //
        {code_ + ":2:A", 4, {at(5), at(6), at(7)}}, //
        {code_ + ":2:B", 4, {}},                    // no such speaker
        {code_ + ":3", 3, {}},                      // no such subtext
        {code_ + ":1", 4, {}},                      // a speaker needs its letter
        {code_ + ":1:A", 5, {}},                    // no such kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference + " kind " + std::to_string(c.kind));
        std::uint32_t count = 99;
        HitSetChunk* set = GetCorpusUnitHits(c.reference.c_str(), c.kind, count);
        if (c.want.empty()) {
            EXPECT_EQ(set, nullptr);
            DeleteHitSet(set);
            continue;
        }
        EXPECT_EQ(count, c.want.size());
        EXPECT_EQ(Positions(set), c.want);
    }
}

// A whole text's sentences come from the text information, with no set of
// all sentences in the variables folder.
TEST_F(CorpusUnitSetTest, AWholeTextIsItsSentencesByTheTextInformation)
{
    ASSERT_FALSE(std::filesystem::exists(folder_.path() / "corpus.SSI"));
    std::uint32_t count = 0;
    std::vector<SentencePosition> want;
    for (std::uint32_t n = 1; n <= 5; ++n)
        want.push_back(MakeSentencePosition(2, n));
    EXPECT_EQ(Positions(GetCorpusUnitHits("T-003", 2, count)), want);
    EXPECT_EQ(count, 5u);
    // A text the table holds no entry for has no set.
    count = 9;
    EXPECT_EQ(GetCorpusUnitHits("T-002", 2, count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(CorpusUnitSetTest, WithoutTheTableThereAreNoSubtextSets)
{
    FreeTextInfoTable(TextInfo);
    delete TextInfo;
    TextInfo = nullptr;
    std::uint32_t count = 0;
    EXPECT_EQ(GetCorpusUnitHits(code_.c_str(), 3, count), nullptr);
    // Nor a whole text's, even with the set of all sentences there.
    HitSetChunk* all = NewHitSet();
    InitConsecutiveHitSet(all, MakeSentencePosition(2, 1), 5);
    std::string text;
    AppendHitSetText(text, all, 5, 5);
    DeleteHitSet(all);
    folder_.write("corpus.SSI", text);
    EXPECT_EQ(GetCorpusUnitHits("T-003", 2, count), nullptr);
    EXPECT_EQ(count, 0u);
    TextInfo = new TextInfoTable{};
    ClearTextInfoTable(TextInfo);
}

} // namespace

namespace {

HitSetChunk* two_sentences(const char* reference, std::uint32_t& count)
{
    if (std::string(reference) != "year = 1990") {
        count = 0;
        return nullptr;
    }
    HitSetChunk* set = NewHitSet();
    AppendToHitSet(set, MakeSentencePosition(0, 3), 1);
    AppendToHitSet(set, MakeSentencePosition(1, 2), 1);
    count = 2;
    return set;
}

// Sentence positions are packed by the corpus description, so each test
// reads one of its own rather than relying on what an earlier test left.
class DescribedPositionsTest : public DescriptionTest {
protected:
    void SetUp() override
    {
        DescriptionTest::SetUp();
        ASSERT_TRUE(Read("name TEST\nsections\nT-%03d 5\nend\nsentences 1024\n"));
    }
};

// A variable value's set comes from the variables when they are installed;
// without them, or for an unknown value, there is none.
using VariableValueLookup = DescribedPositionsTest;

TEST_F(VariableValueLookup, TheInstalledVariablesAnswerAndNothingElse)
{
    std::uint32_t count = 7, total = 7;
    int flag = 2;
    const int kind = IndexSearchVariable;
    EXPECT_EQ(SearchIndexByKind("year = 1990", count, total, 3, nullptr, false, nullptr, flag, kind),
              nullptr);
    EXPECT_EQ(count, 0u);
    const VariableReferenceService old = SetVariableReferenceService(two_sentences);
    HitSetChunk* set = SearchIndexByKind("year = 1990", count, total, 3, nullptr, false, nullptr, flag, kind);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(total, 2u);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->positions[1], MakeSentencePosition(1, 2));
    DeleteHitSet(set);
    EXPECT_EQ(SearchIndexByKind("year = 1991", count, total, 3, nullptr, false, nullptr, flag, kind),
              nullptr);
    EXPECT_EQ(total, 0u);
    SetVariableReferenceService(old);
}

} // namespace

namespace {

// Text 0 has recordings, text 1 none; names by sentence.
void recording_name(int text, int sentence, char* name, std::size_t size)
{
    static const char* const names[] = {"", "take1", "TAKE1", "", "take2", "take1longername", "take1lon"};
    std::snprintf(name, size, "%s", text == 0 && sentence >= 1 && sentence <= 6 ? names[sentence] : "");
}
bool has_recordings(int text) { return text == 0; }
int playing_text = 0;
int now_playing() { return playing_text; }

class SoundStepTest : public DescribedPositionsTest {
protected:
    void SetUp() override
    {
        DescribedPositionsTest::SetUp();
        SoundRecordingService service;
        service.recordingName = recording_name;
        service.textHasRecordings = has_recordings;
        service.playingText = now_playing;
        old_ = SetSoundRecordingService(service);
        playing_text = 0;
        // Two chunks: sentences 1 to 4 of text 0 and one of text 1, then 5 and 6.
        first_ = NewHitSet();
        for (std::uint32_t s = 1; s <= 4; ++s)
            AppendToHitSet(first_, MakeSentencePosition(0, s), 1);
        AppendToHitSet(first_, MakeSentencePosition(1, 1), 1);
        second_ = NewHitSet();
        for (std::uint32_t s = 5; s <= 6; ++s)
            AppendToHitSet(second_, MakeSentencePosition(0, s), 1);
        first_->next = second_;
        second_->prev = first_;
    }
    void TearDown() override
    {
        SetSoundRecordingService(old_);
        DeleteHitSet(first_);
        DescribedPositionsTest::TearDown();
    }
    SoundRecordingService old_;
    HitSetChunk* first_ = nullptr;
    HitSetChunk* second_ = nullptr;
};

TEST_F(SoundStepTest, StepsToTheNextHitWithAnotherRecording)
{
    struct Case {
        int chunk, index, step, playing;
        int wantChunk, wantIndex; // -1: none
    };
    const Case cases[] = {
        {0, 0, +1, 0, 0, 3},  // "TAKE1" is "take1"; sentence 3 has no name; "take2"
        {0, 3, -1, 0, 0, 1},  // back to a "take1"
        {0, 3, +1, 0, 1, 0},  // past text 1 (no recordings) into the next chunk
        {1, 0, +1, 0, -1, 0}, // "take1lon" is the part of "take1longername" kept
        {1, 1, -1, 0, 0, 3},  // back across the chunks
        {0, 0, +1, 1, 0, 0},  // another text is playing: the hit itself
        {0, 0, 0, 0, -1, 0},  // no step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chunk) + ":" + std::to_string(c.index) + " step " +
                     std::to_string(c.step));
        playing_text = c.playing;
        std::int32_t index = c.index;
        HitSetChunk* found = FindNextHitWithOtherSoundName(c.chunk == 0 ? first_ : second_, index, c.step);
        if (c.wantChunk < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        EXPECT_EQ(found, c.wantChunk == 0 ? first_ : second_);
        EXPECT_EQ(index, c.wantIndex);
    }
}

TEST_F(SoundStepTest, WithoutTheSoundPlayerNoHitHasARecording)
{
    SetSoundRecordingService(SoundRecordingService{});
    std::int32_t index = 0;
    EXPECT_EQ(FindNextHitWithOtherSoundName(first_, index, +1), nullptr);
}

} // namespace
