// Speech playback on the sample corpus: the sound index and recordings
// tables, cd.def and the speech CDs, and a query window playing its rows
// through the media layer with a recording audio sink (the virtual clock
// brings each recording's end).
#include "query_window_program.h"

#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "platform/audio_sink.h"
#include "platform/file_drives.h"
#include "platform/file_paths.h"
#include "platform/mci.h"
#include "platform/wave_file.h"
#include "querywin/audio_tables.h"
#include "querywin/match_set.h"
#include "querywin/result_rows.h"
#include "querywin/speech_playback.h"
#include "querywin/speech_window.h"
#include "shell/winmain.h"
#include "support/audio_sink_log.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The text's code serves as the base name of its sound index, as its recordings folder and as an
// entry in cd.def.
std::string Code(int text)
{
    char code[64] = {};
    FormatTextCode(code, sizeof code, text, false);
    return code;
}

// Titles longer than 511 characters would be cut. The buffer starts zeroed, so a failed call gives
// an empty string.
std::string Title(HWND window)
{
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// Makes a silent mono recording whose length the tests can rely on: 8 samples a millisecond at two
// bytes each, so 1000 ms take 16000 bytes. Advancing the virtual clock by the same number of
// milliseconds reaches its end.
std::string Wave(int ms)
{
    platform::WaveSound sound;
    sound.channels = 1;
    sound.samples_per_second = 8000;
    sound.bits_per_sample = 16;
    sound.pcm.resize(static_cast<std::size_t>(8 * ms) * 2);
    const auto bytes = platform::EncodeWave(sound);
    return std::string(bytes.begin(), bytes.end());
}

// The setting owns its pool string, so the old one is released before the copy is stored.
void SetSetting(char** setting, const std::string& value)
{
    FreeBlock(*setting);
    *setting = DupString(value.c_str());
}

// The text that gets a sound index. It also lies within CD 1 of the rescan test, which runs up to
// text 9.
constexpr int kText = 2;

// Gives one text a sound index and three recordings of a second each, and replaces the audio
// output by a sink that logs its calls. The CD tests start from the same state and then switch the
// mode and build the tables again.
class Speech : public QueryWindowProgram {
protected:
    void SetUp() override
    {
        QueryWindowProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Installed before anything can play, so that each call to the audio output ends up in
        // log_.
        platform::InstallAudioSink(std::make_unique<RecordingSink>(log_));
        // Units 1 and 2 in one recording, 3 none, 4 and 5 in a second, 6 in a third.
        WriteIndex(kText, "rec001  rec001          rec002  rec002  rec003  ");
        speech_ = cwd_.path() / "speech";
        for (const char* name : {"rec001", "rec002", "rec003"})
            cwd_.write("speech/" + Code(kText) + "/" + name + ".WAV", Wave(1000));
        // Folder and mode have to be in place before InitAudioTables, which works out from them
        // what can be played.
        SetSetting(&RecordingsFolder, speech_.string());
        RecordingsFolderSet = true;
        SpeechCdMode = false;
        InitAudioTables();
    }

    void TearDown() override
    {
        // Undoes the global state in turn: tables, sink, media devices, then the mount sources and
        // flags. The sink must go while log_ still exists, and the base class closes down last.
        ReleaseAudioTables();
        platform::InstallAudioSink(nullptr);
        platform::ResetMediaDevices();
        SetMountTableSources(nullptr, nullptr);
        RecordingsFolderSet = false;
        SpeechCdMode = false;
        QueryWindowProgram::TearDown();
    }

    // Each unit has a record of eight characters, padded with blanks, with no separators. Unit n
    // starts at byte (n - 1) * 8, so unit 4 is read from byte 24, and a record of eight blanks
    // means no recording.
    void WriteIndex(int text, const std::string& records)
    {
        std::FILE* file = std::fopen((ToPosixPath(IndexFolder) + "/" + Code(text) + ".SIX").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(records.data(), 1, records.size(), file);
        std::fclose(file);
    }

    // A window listing units 1 to 6 of the text, row 0 current.
    HWND OpenSix()
    {
        // Starts from an empty selection and feeds it units the way a running search reports hits,
        // so the rows come about through the window's normal message path.
        CQUERY* list = SelectionLeaf("Selection #1");
        HWND window = OpenQueryWindow(list, 0);
        headless().pump();
        for (std::uint32_t n = 1; n <= 6; ++n) {
            const SentencePosition unit = MakeSentencePosition(kText, n);
            // The message carries just the record, so the unit and its count have to be stored
            // there first. SendMessage returns after the hit is handled, so the next round may
            // overwrite them.
            SetTreeInResult(list->record, unit, true);
            list->record->lastUnit = unit;
            list->record->lastCount = 1;
            SendMessage(FrameWindow, SearchHitMessage, 0, reinterpret_cast<LPARAM>(list->record));
        }
        headless().pump();
        return window;
    }

    // Pumps after the command so that messages it has posted are handled before the caller checks
    // anything.
    void Command(HWND window, int id)
    {
        SendMessage(window, WM_COMMAND, id, 0);
        headless().pump();
    }

    // The number of the unit within its text, counted from 1, not the row: row 0 shows sentence 1.
    static int CurrentSentence(HWND window) { return State(window)->currentSentence; }

    // Counts the logged calls that begin with "open", one for each recording started, so a test
    // can tell a new start from a recording that merely went on.
    int Opens() const
    {
        int n = 0;
        for (const std::string& call : log_.calls)
            n += call.rfind("open", 0) == 0;
        return n;
    }

    SinkLog log_;
    fs::path speech_;
};

TEST_F(Speech, TablesAndTheSoundIndexAreReadPerText)
{
    EXPECT_EQ(SoundTableTexts, TotalTexts);
    EXPECT_TRUE(TextHasSoundIndex(kText));
    EXPECT_TRUE(TextRecordingsAvailable(kText));
    EXPECT_FALSE(TextHasSoundIndex(kText + 1));
    EXPECT_FALSE(TextRecordingsAvailable(kText + 1));
    // The three kinds of answer: a name, an empty string for a blank record or a unit past the
    // end, and null for unit 0. Unit 7 would start at byte 48, exactly where the six records end.
    struct Case {
        int unit;
        const char* name; // null: no answer
    } cases[] = {{1, "rec001"}, {3, ""}, {6, "rec003"}, {7, ""}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const char* name = ReadSoundIndexEntry(kText, c.unit);
        if (!c.name)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, c.name);
    }
    EXPECT_EQ(ReadSoundIndexEntry(kText + 1, 1), nullptr);
    // Stepping within one text reads from the index opened once: with the
    // file gone after the first read, the next units of the text still answer.
    ASSERT_STREQ(ReadSoundIndexEntry(kText, 1), "rec001");
    // A removed file can still be read through a handle opened earlier, so the reads below succeed
    // only if the index was kept open.
    fs::remove(ToPosixPath(IndexFolder) + "/" + Code(kText) + ".SIX");
    EXPECT_STREQ(ReadSoundIndexEntry(kText, 4), "rec002");
    EXPECT_STREQ(ReadSoundIndexEntry(kText, 6), "rec003");
    // Gives up the open handle; the next read has to open the file again and finds it gone.
    CloseSoundIndex();
    EXPECT_EQ(ReadSoundIndexEntry(kText, 6), nullptr);
    // Outside CD mode the wording depends on whether the recording can be played now. In CD mode
    // the second case names the CD instead, as the CD test shows.
    EXPECT_STREQ(FormatAudioStatus(SpeakerHasRecording | SpeakerRecordingNow, kText), "Audio");
    EXPECT_STREQ(FormatAudioStatus(SpeakerHasRecording, kText), "Audio not installed");
}

TEST_F(Speech, QuickPlayPlaysTheRowAndABlankRecordPlaysNothing)
{
    HWND window = OpenSix();
    QueryWindowState* state = State(window);
    ASSERT_EQ(state->rowCount, 6u);
    // The first row is current without a click, so the command plays unit 1.
    EXPECT_EQ(CurrentSentence(window), 1);
    Command(window, QuickPlayCommand);
    EXPECT_TRUE(RecordingPlaying);
    EXPECT_EQ(PlayingWindow, window);
    EXPECT_EQ(Opens(), 1);
    EXPECT_NE(Title(window).find(" - playing"), std::string::npos) << Title(window);
    // Maximised with the speaker column on for the screenshot; the checks on playback do not
    // depend on it.
    SendMessage(MdiClientWindow, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
    SendMessage(window, WM_COMMAND, 701, 0); // the speaker column, with the recording marks
    headless().pump();
    UpdateWindow(FrameWindow);
    headless().pump();
    SaveScreenshot(FrameWindow, "rows-playing");
    StopPlayback(state);

    // Unit 3's record is blank: no recording flag, nothing plays.
    {
        // SetCurrentRow takes just a row number and works on the window state made current by this
        // scope. Rows count from 0, so row 2 is unit 3.
        QueryWindowScope scope(state);
        SetCurrentRow(2);
    }
    EXPECT_EQ(CurrentSentence(window), 3);
    EXPECT_FALSE(state->slotSpeaker[state->currentSlot] & SpeakerHasRecording);
    Command(window, QuickPlayCommand);
    EXPECT_FALSE(RecordingPlaying);
    // Still the one start from unit 1: the blank record opened nothing.
    EXPECT_EQ(Opens(), 1);
}

TEST_F(Speech, ForwardAndBackStepByRecording)
{
    HWND window = OpenSix();
    Command(window, QuickPlayCommand);
    // Unit 2 is the same recording and unit 3 has none: Forward goes to 4.
    Command(window, ForwardPlayCommand);
    EXPECT_EQ(CurrentSentence(window), 4);
    EXPECT_EQ(Opens(), 2);
    EXPECT_STREQ(Audio.playingName, "rec002");
    // Unit 5 shares rec002 with unit 4, so this step passes over it to unit 6.
    Command(window, ForwardPlayCommand);
    EXPECT_EQ(CurrentSentence(window), 6);
    // Back stops at the nearest unit with another recording, which is 5, the last of rec002, and
    // not at 4 where that recording begins.
    Command(window, BackPlayCommand);
    EXPECT_EQ(CurrentSentence(window), 5);
    EXPECT_STREQ(Audio.playingName, "rec002");
    // At the last recording Forward stays.
    Command(window, ForwardPlayCommand);
    // The first Forward goes from 5 to 6; the second finds no further recording and leaves the row
    // alone.
    Command(window, ForwardPlayCommand);
    EXPECT_EQ(CurrentSentence(window), 6);
}

TEST_F(Speech, ContinuousPlayGoesOnAtEachEndAndStopsAfterTheLast)
{
    HWND window = OpenSix();
    Command(window, ContinuousPlayCommand);
    EXPECT_TRUE(RecordingPlaying);
    EXPECT_EQ(State(window)->continuousPlay, 1);
    // Starting at unit 1, the end of rec001 leads past 2 and 3 to 4, and the end of rec002 past 5
    // to 6.
    const int expected[] = {4, 6};
    for (int sentence : expected) {
        // Each recording lasts 1000 ms, so one advance brings exactly one end; the pump then
        // delivers the notification that starts the next.
        headless().advance(1000);
        headless().pump();
        EXPECT_EQ(CurrentSentence(window), sentence);
        EXPECT_TRUE(RecordingPlaying);
    }
    headless().advance(1000);
    headless().pump();
    EXPECT_FALSE(RecordingPlaying);
    EXPECT_EQ(CurrentSentence(window), 6);
    // Three recordings for six units: shared ones are played once.
    EXPECT_EQ(Opens(), 3);
    EXPECT_EQ(Title(window).find(" - playing"), std::string::npos) << Title(window);
}

TEST_F(Speech, ContinuousPlayCommandWhilePlayingStopsIt)
{
    HWND window = OpenSix();
    Command(window, ContinuousPlayCommand);
    ASSERT_TRUE(RecordingPlaying);
    Command(window, ContinuousPlayCommand);
    EXPECT_FALSE(RecordingPlaying);
    EXPECT_EQ(State(window)->continuousPlay, 0);
    // Twice the length of a recording, so an end notification still pending would have moved the
    // row by now.
    headless().advance(2000);
    headless().pump();
    EXPECT_EQ(CurrentSentence(window), 1); // nothing went on
}

TEST_F(Speech, ClosingThePlayingWindowStopsTheRecording)
{
    HWND window = OpenSix();
    Command(window, ContinuousPlayCommand);
    ASSERT_TRUE(RecordingPlaying);
    SendMessage(window, WM_CLOSE, 0, 0);
    headless().pump();
    EXPECT_FALSE(RecordingPlaying);
    EXPECT_EQ(PlayingWindow, nullptr);
    ASSERT_FALSE(log_.calls.empty());
    // The sink itself was stopped, not just the flag cleared.
    EXPECT_EQ(log_.calls.back(), "stop");
    headless().advance(2000);
    headless().pump(); // no notification reaches the closed window
}

TEST_F(Speech, SpeechCdsServeTheTextsOfTheirNumber)
{
    // The test uses texts up to number 19, counted from 0.
    ASSERT_GE(TotalTexts, 20);
    // CD 1 ends with text 9, CD 2 with text 19; only CD 2 is in a drive.
    std::FILE* def = std::fopen((ToPosixPath(IndexFolder) + "/cd.def").c_str(), "w");
    ASSERT_NE(def, nullptr);
    // Each line gives a CD number and the code of the last text on it, so CD 1 holds texts 0 to 9
    // and CD 2 texts 10 to 19. The line for 99 does not count as a CD: the highest stays 2 and
    // text 25 is on none.
    std::fprintf(def, "1 %s\n2 %s\n99 %s\n", Code(9).c_str(), Code(19).c_str(), Code(30).c_str());
    std::fclose(def);
    const std::string root = cwd_.path().string();
    // Stands in for the drive: a plain file as device, a folder as mount point and a mount table
    // that joins the two. The number at the end of the folder's name tells which CD it is.
    cwd_.write("dev/sr0", "");
    fs::create_directories(cwd_.path() / "media/KAV_TR_S2" / Code(12));
    cwd_.write("media/KAV_TR_S2/" + Code(12) + "/rec009.WAV", Wave(500));
    cwd_.write("mounts",
               "/dev/sda1 / ext4 rw 0 0\n" + root + "/dev/sr0 " + root + "/media/KAV_TR_S2 iso9660 ro 0 0\n");
    SetMountTableSources((root + "/mounts").c_str(), (root + "/by-label").c_str());
    SpeechCdMode = true;
    // SetUp built the tables for the folder mode, so they are built again now that the mode and
    // mount sources have changed.
    InitAudioTables();
    EXPECT_TRUE(Audio.cdMode);
    EXPECT_TRUE(Audio.available);
    EXPECT_EQ(Audio.highestCd, 2);
    // Texts 0 and 9 belong to CD 1, which is in no drive, and 20 lies past the last text of CD 2.
    for (int text : {0, 9, 20})
        EXPECT_FALSE(TextRecordingsAvailable(text)) << text;
    for (int text : {10, 19})
        EXPECT_TRUE(TextRecordingsAvailable(text)) << text;
    // Answers with an index from 0, not the CD's number: 0 is CD 1, 1 is CD 2, and -1 means no CD
    // has the text.
    EXPECT_EQ(FindCdForText(5), 0);
    EXPECT_EQ(FindCdForText(10), 1);
    EXPECT_EQ(FindCdForText(25), -1);
    EXPECT_STREQ(FormatAudioStatus(SpeakerHasRecording, 5), "Audio on CD 1");

    HWND window = OpenSix();
    // Three outcomes in turn: the text's CD is not in a drive, the CD is there but lacks the file,
    // and 0 for a recording that starts.
    EXPECT_EQ(PlayRecording(window, 5, "rec001"), NoSpeechCdError);
    EXPECT_EQ(PlayRecording(window, 12, "nothere"), RecordingMissingError);
    EXPECT_EQ(PlayRecording(window, 12, "rec009"), 0u);
    EXPECT_TRUE(RecordingPlaying);
    StopRecording();
    EXPECT_FALSE(RecordingPlaying);
}

TEST_F(Speech, ARescanFindsACdPutInLater)
{
    std::FILE* def = std::fopen((ToPosixPath(IndexFolder) + "/cd.def").c_str(), "w");
    ASSERT_NE(def, nullptr);
    std::fprintf(def, "1 %s\n", Code(9).c_str());
    std::fclose(def);
    const std::string root = cwd_.path().string();
    // A mount table without a CD, so the first scan finds nothing to play from.
    cwd_.write("mounts", "/dev/sda1 / ext4 rw 0 0\n");
    SetMountTableSources((root + "/mounts").c_str(), (root + "/by-label").c_str());
    SpeechCdMode = true;
    InitAudioTables();
    EXPECT_FALSE(Audio.available);
    EXPECT_FALSE(TextRecordingsAvailable(kText));
    EXPECT_TRUE(TextHasSoundIndex(kText)); // the rows still know which units have recordings

    cwd_.write("dev/sr0", "");
    fs::create_directories(cwd_.path() / "media/KAV_TR_S1");
    cwd_.write("mounts",
               "/dev/sda1 / ext4 rw 0 0\n" + root + "/dev/sr0 " + root + "/media/KAV_TR_S1 iso9660 ro 0 0\n");
    // The tables are not rebuilt by the test itself, so the change seen below comes from the
    // frame's command.
    SendMessage(FrameWindow, WM_COMMAND, DetectSpeechCdCommand, 0);
    headless().pump();
    EXPECT_TRUE(Audio.available);
    EXPECT_TRUE(TextRecordingsAvailable(kText));
}

} // namespace
