// Recordings played through the media layer: WAVE files read with their
// lengths checked, the end notification after the recording's playing time on
// the virtual clock, pausing, stopping and replacing a play, the errors of
// opening, and what the audio sink is told.
#include "platform/audio_sink.h"
#include "platform/mci.h"
#include "platform/wave_file.h"
#include "support/audio_sink_log.h"
#include "support/headless_test.h"
#include "support/message_recorder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A sound of the given length in milliseconds (8 kHz, 16-bit mono).
WaveSound sound_of(int ms, int rate = 8000, int channels = 1, int bits = 16)
{
    WaveSound s;
    s.channels = channels;
    s.samples_per_second = rate;
    s.bits_per_sample = bits;
    // Whole sample frames are counted first and then multiplied by the frame size: 8000 * 1000 /
    // 1000 gives 8000 frames, which at 2 bytes each is 16000 bytes. Dividing first keeps a partial
    // frame out of the data.
    s.pcm.resize(static_cast<std::size_t>(rate) * ms / 1000 * s.block_align());
    // Neighbouring bytes differ, so data read back from a shifted offset does not compare equal.
    for (std::size_t i = 0; i < s.pcm.size(); ++i)
        s.pcm[i] = static_cast<std::uint8_t>(i * 7);
    return s;
}

// Adds a chunk (with its pad byte) to the end of a WAVE file and fixes the
// RIFF length.
std::vector<std::uint8_t> with_chunk_before_data(std::vector<std::uint8_t> file, const char* id,
                                                 std::vector<std::uint8_t> body)
{
    std::vector<std::uint8_t> chunk(id, id + 4);
    const auto n = static_cast<std::uint32_t>(body.size());
    // RIFF lengths are little-endian: a body of 3 bytes is written as 3, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    chunk.insert(chunk.end(), body.begin(), body.end());
    // Chunks start at even offsets. The pad byte is not counted in the chunk's own length, so a
    // reader has to add it when skipping.
    if (n & 1)
        chunk.push_back(0);
    // Offset 36 is 12 bytes of RIFF header, 8 of chunk header and 16 of format data, which holds
    // for a file whose format chunk has the plain 16-byte form.
    file.insert(file.begin() + 36, chunk.begin(), chunk.end()); // after "fmt "
    // The RIFF length leaves out the first 8 bytes, the tag and the length field itself.
    const auto riff = static_cast<std::uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return file;
}

TEST(WaveFileTest, PcmFilesReadBackAndDamagedOnesAreRefused)
{
    // 250 ms at 16000 frames a second are 4000 frames of 4 bytes, so the data is 16000 bytes long.
    const WaveSound stereo = sound_of(250, 16000, 2, 16);
    const auto good = EncodeWave(stereo);
    auto parsed = ParseWave(good);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->channels, 2);
    EXPECT_EQ(parsed->samples_per_second, 16000);
    EXPECT_EQ(parsed->pcm, stereo.pcm);
    EXPECT_EQ(parsed->duration_ms(), 250u);

    // An odd-sized chunk before the data is skipped with its pad byte.
    const auto listed = with_chunk_before_data(good, "LIST", {1, 2, 3});
    parsed = ParseWave(listed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->pcm, stereo.pcm);

    auto not_pcm = good;
    // Offset 20 holds the format tag, which is 1 for PCM.
    not_pcm[20] = 3; // floating point samples
    auto bits_24 = good;
    // Offset 34 holds the bits per sample; the rest of the format stays as it was.
    bits_24[34] = 24;
    auto long_chunk = good;
    // The length at 40 to 43 is little-endian. 16000 is 0x3E80, and with its lowest and highest
    // byte replaced it reads 0x7F003EFF, far beyond the end of the file.
    long_chunk[40] = 0xFF; // data length past the end
    long_chunk[43] = 0x7F;
    auto no_format = good;
    no_format[12] = 'x'; // "fmt " renamed: the data has no format before it
    auto eight_bit = EncodeWave(sound_of(100, 8000, 1, 8));
    // Thirty bytes reach 10 bytes into the 16 of the format data.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 30);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool readable;
    } cases[] = {
        {"8-bit mono", eight_bit, true},
        {"not PCM", not_pcm, false},
        {"24-bit", bits_24, false},
        {"data past the end", long_chunk, false},
        {"no format chunk", no_format, false},
        {"cut inside the format", cut, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseWave(c.bytes).has_value(), c.readable);
    }
}

// Fixture with a one second recording on disk and a hidden window that notes each MM_MCINOTIFY it
// gets. The helpers wrap mciSendCommand, whose parameter block travels as an integer.
class MciTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        const auto bytes = EncodeWave(sound_of(1000));
        // Stored in upper case, which lets a test open the same file by a lower-case path.
        path_ = folder_.write("Speech/T01/A0001.WAV", std::string(bytes.begin(), bytes.end())).string();
        window_ = CreateRecorder("player", WS_POPUP, 0, 0, 10, 10, nullptr, 0,
                                 [this](HWND, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
                                     // wParam says how the play ended and lParam which device it
                                     // was; the clock is read on arrival, so tests can check the
                                     // exact time.
                                     if (m == MM_MCINOTIFY)
                                         notes_.push_back({wp, lp, headless().now_ms()});
                                     return std::nullopt;
                                 });
    }

    // Returns the id found in the parameter block after the call. A failed open is reported but
    // does not stop the test, so callers that depend on the id check it themselves.
    MCIDEVICEID open(const std::string& path)
    {
        MCI_OPEN_PARMS p;
        p.lpstrDeviceType = "waveaudio";
        p.lpstrElementName = path.c_str();
        EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                                 reinterpret_cast<DWORD_PTR>(&p)),
                  0u);
        return p.wDeviceID;
    }
    // Hands back the error instead of checking it, because some tests expect a refusal. The start
    // position is filled in each time but counts only when the flags include MCI_FROM.
    MCIERROR play(MCIDEVICEID device, DWORD flags = MCI_NOTIFY | MCI_FROM, DWORD from = 0)
    {
        MCI_PLAY_PARMS p;
        p.dwCallback = reinterpret_cast<DWORD_PTR>(window_);
        p.dwFrom = from;
        return mciSendCommand(device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&p));
    }
    DWORD_PTR status(MCIDEVICEID device, DWORD item)
    {
        MCI_STATUS_PARMS p;
        p.dwItem = item;
        EXPECT_EQ(mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&p)), 0u);
        return p.dwReturn;
    }

    struct Note {
        WPARAM how;
        LPARAM device;
        ULONGLONG at;
    };
    TempFolder folder_;
    std::string path_;
    HWND window_ = nullptr;
    std::vector<Note> notes_;
};

TEST_F(MciTest, TheEndNotificationArrivesAfterTheRecordingsDurationOnTheVirtualClock)
{
    // A start other than 0 tells clock time from playing time: the end is due at 5000 + 1000 =
    // 6000.
    headless().set_clock(5000);
    // Windows spelling of the path: back slashes, other case.
    const MCIDEVICEID device = open(folder_.path().string() + "\\speech\\t01\\a0001.wav");
    ASSERT_NE(device, 0u);
    EXPECT_EQ(status(device, MCI_STATUS_LENGTH), 1000u);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    ASSERT_EQ(play(device), 0u);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_PLAY);
    // Stops one millisecond short, so that a notification sent too early is caught; the next
    // single step has to bring it.
    headless().advance(999);
    EXPECT_TRUE(notes_.empty());
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 999u);
    headless().advance(1);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].how, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notes_[0].device, static_cast<LPARAM>(device));
    EXPECT_EQ(notes_[0].at, 6000u);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    // Played from the middle, the rest takes half the time.
    ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM, 500), 0u);
    headless().advance(500);
    ASSERT_EQ(notes_.size(), 2u);
    // The second play starts at 6000 and has 500 ms left to run.
    EXPECT_EQ(notes_[1].at, 6500u);
    EXPECT_EQ(mciSendCommand(device, MCI_CLOSE, MCI_WAIT, 0), 0u);
    // A closed id is refused from then on.
    EXPECT_EQ(mciSendCommand(device, MCI_STOP, MCI_WAIT, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MciTest, PausingHoldsTheClockOfTheRecording)
{
    const MCIDEVICEID device = open(path_);
    ASSERT_EQ(play(device), 0u);
    headless().advance(300);
    ASSERT_EQ(mciSendCommand(device, MCI_PAUSE, MCI_WAIT, 0), 0u);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    headless().advance(5000);
    EXPECT_TRUE(notes_.empty());
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 300u);
    ASSERT_EQ(mciSendCommand(device, MCI_RESUME, MCI_WAIT, 0), 0u);
    // 300 ms were played before the pause, so 699 more make 999 and the next one completes the
    // 1000. The 5000 ms spent paused do not count.
    headless().advance(699);
    EXPECT_TRUE(notes_.empty());
    headless().advance(1);
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].how, MCI_NOTIFY_SUCCESSFUL);
}

TEST_F(MciTest, StoppingAbortsAndASecondPlaySupersedesTheFirst)
{
    const MCIDEVICEID device = open(path_);
    ASSERT_EQ(play(device), 0u);
    headless().advance(100);
    // The first play still owes its notification; starting again settles it as superseded.
    ASSERT_EQ(play(device), 0u); // again from the start
    headless().advance(100);
    ASSERT_EQ(mciSendCommand(device, MCI_STOP, MCI_WAIT, 0), 0u);
    // Long enough for either play to have run out, so an end notification left over from one of
    // them would show up as a third note.
    headless().advance(2000);
    ASSERT_EQ(notes_.size(), 2u);
    EXPECT_EQ(notes_[0].how, MCI_NOTIFY_SUPERSEDED);
    EXPECT_EQ(notes_[1].how, MCI_NOTIFY_ABORTED);
    // The position stays where the stop caught the second play: 100, not the 200 of both plays
    // together.
    EXPECT_EQ(status(device, MCI_STATUS_POSITION), 100u);
    // Closing a playing device aborts its play too, and frees its id.
    ASSERT_EQ(play(device), 0u);
    ASSERT_EQ(mciSendCommand(device, MCI_CLOSE, MCI_WAIT, 0), 0u);
    // Again longer than the recording, to show that nothing more arrives for a closed device.
    headless().advance(2000);
    ASSERT_EQ(notes_.size(), 3u);
    EXPECT_EQ(notes_[2].how, MCI_NOTIFY_ABORTED);
}

TEST_F(MciTest, BadOpensAndCommandsGiveTheirErrors)
{
    // Starts like a RIFF file but has TEXT where WAVE belongs, so the file is found and then
    // refused for its content.
    folder_.write("not-a-wave.wav", "RIFF....TEXT this is no recording");
    const std::string junk = (folder_.path() / "not-a-wave.wav").string();
    const std::string missing = (folder_.path() / "missing.wav").string();
    struct Case {
        const char* name;
        const char* type;
        // A pointer, so that null can stand for a missing element. The strings it points to live
        // until the end of the test.
        const std::string* element;
        DWORD flags;
        MCIERROR error;
    } cases[] = {
        {"missing file", "waveaudio", &missing, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, MCIERR_FILE_NOT_FOUND},
        {"not a recording", "waveaudio", &junk, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, MCIERR_INVALID_FILE},
        {"another device type", "cdaudio", &path_, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT,
         MCIERR_INVALID_DEVICE_NAME},
        {"no element", "waveaudio", nullptr, MCI_OPEN_TYPE, MCIERR_MISSING_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MCI_OPEN_PARMS p;
        p.lpstrDeviceType = c.type;
        p.lpstrElementName = c.element ? c.element->c_str() : nullptr;
        EXPECT_EQ(mciSendCommand(0, MCI_OPEN, c.flags, reinterpret_cast<DWORD_PTR>(&p)), c.error);
        // A refused open gives out no device id.
        EXPECT_EQ(p.wDeviceID, 0u);
    }
    const MCIDEVICEID device = open(path_);
    // The recording is 1000 ms long, so 1001 lies just past its end.
    EXPECT_EQ(play(device, MCI_FROM, 1001), MCIERR_OUTOFRANGE);
    EXPECT_EQ(play(device, MCI_WAIT), MCIERR_FLAGS_NOT_COMPATIBLE);
    // Only one device is open, so the next number belongs to none.
    EXPECT_EQ(mciSendCommand(device + 1, MCI_PLAY, 0, 0), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(status(device, MCI_STATUS_MODE), MCI_MODE_STOP) << "a refused play leaves the device stopped";
    // Closes every open device at once; the close after it fails because the id is already gone.
    EXPECT_EQ(mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0), 0u);
    EXPECT_EQ(mciSendCommand(device, MCI_CLOSE, MCI_WAIT, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MciTest, TheSinkHearsWhatTheDevicesDo)
{
    SinkLog log;
    InstallAudioSink(std::make_unique<RecordingSink>(log));
    const MCIDEVICEID device = open(path_);
    ASSERT_EQ(play(device, MCI_NOTIFY | MCI_FROM, 250), 0u);
    // Brings the position from 250 to 350, which leaves 650 ms for the advance after the resume.
    headless().advance(100);
    mciSendCommand(device, MCI_PAUSE, MCI_WAIT, 0);
    mciSendCommand(device, MCI_RESUME, MCI_WAIT, 0);
    headless().advance(1000); // the end
    mciSendCommand(device, MCI_CLOSE, MCI_WAIT, 0);
    // "open" carries the length of the recording and "play" the start position, both in
    // milliseconds. After the resume, the end of the recording and the closing account for the two
    // stops, so a sink has to accept a stop when nothing is playing.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"open 1000", "play 250", "pause", "resume", "stop", "stop"}));
    // Pausing and resuming send no notification, and closing after the end adds no aborted one.
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].how, MCI_NOTIFY_SUCCESSFUL);
}

} // namespace
