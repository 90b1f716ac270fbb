// speech_playback.cpp: the speech tables, sound indexes, CDs and the one
// recording that plays.
#include "querywin/speech_playback.h"

#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/corpus_description.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "platform/file_drives.h"
#include "platform/file_search.h"
#include "platform/file_system.h"
#include "querywin/audio_tables.h"
#include "shell/services.h"

#include <cstdlib>
#include <cstring>

// Finds which texts have recordings and plays one at a time through MCI. InitAudioTables must run
// first: it sizes the per-text tables, chooses between a recordings folder and speech CDs, and
// fills the tables that the playing and rescan functions rely on. To play a unit, PlayTextUnit
// reads its recording name from the text's sound index, and PlayRecording turns text and name into
// a path on the right drive or folder. The device, the CD tables and the mode are shared in
// `Audio`, which ReleaseAudioTables resets. InstallSpeechServices hands the functions to the rest
// of the program.
AudioState Audio;

namespace {

constexpr char kSpeechLabel[] = "KAV_TR_S";
constexpr char kAudioCdLabel[] = "Audio CD";
// Both labels above have exactly 8 characters, so one length serves for both, and a speech CD's
// number starts right after it.
constexpr std::size_t kLabelPrefix = 8;

// The sound index kept open between reads of one text.
std::FILE* g_index = nullptr;
// Tells which text g_index belongs to; -1 while no index is open.
int g_indexText = -1;
// ReadSoundIndexEntry returns a pointer to this buffer, so the next successful read overwrites the
// name.
char g_entry[RecordingNameLength + 1] = {};

// An empty result means the text has no code; MakeSoundIndexPath passes that on as an empty path.
std::string text_code(int text)
{
    char code[64] = {};
    return FormatTextCode(code, sizeof code, text, false) ? std::string(code) : std::string();
}

// A table of one byte per text, made cleared when missing.
std::uint8_t* ensure_table(std::uint8_t*& table)
{
    if (!table && SoundTableTexts > 0)
        table = static_cast<std::uint8_t*>(AllocBlock(static_cast<std::size_t>(SoundTableTexts)));
    // A table that already exists is cleared as well, so a rescan starts afresh. Its size must
    // match SoundTableTexts, which is why InitAudioTables frees the tables before it changes the
    // count.
    if (table)
        std::memset(table, 0, static_cast<std::size_t>(SoundTableTexts));
    return table;
}

// Null afterwards, which is how the tables say that no text is marked.
void free_table(std::uint8_t*& table)
{
    FreeBlock(table);
    table = nullptr;
}

bool has_prefix(const char* label, const char* prefix)
{
    return std::strncmp(label, prefix, kLabelPrefix) == 0;
}

// Index 0 gives "a:\" and 3 gives "d:\".
std::string drive_root(int index)
{
    std::string root = "a:\\";
    root[0] = static_cast<char>('a' + index);
    return root;
}

// Empty when the volume cannot be read, for instance with no disc in the drive.
std::string volume_label(int index)
{
    char label[64] = {};
    if (!GetVolumeInformation(drive_root(index).c_str(), label, sizeof label, nullptr, nullptr, nullptr,
                              nullptr, 0))
        return {};
    return label;
}

// The CD number of a speech CD's label, 0 for any other.
int speech_cd_number(const std::string& label)
{
    if (!has_prefix(label.c_str(), kSpeechLabel))
        return 0;
    const char* digits = label.c_str() + kLabelPrefix;
    char* end = nullptr;
    const long n = std::strtol(digits, &end, 10);
    // The digits must run to the end of the label: "KAV_TR_S12" gives 12, while "KAV_TR_S" and
    // "KAV_TR_S3x" give 0.
    return end != digits && *end == '\0' && n >= 1 && n <= MaxSpeechCds ? static_cast<int>(n) : 0;
}

// The recording's name into the path layout "<base>\<code>\<name>.WAV".
std::string recording_path(const std::string& base, const std::string& code, const char* name)
{
    return base + "\\" + code + "\\" + name + ".WAV";
}

void recording_name_service(int text, int sentence, char* name, std::size_t size)
{
    if (!name || size == 0)
        return;
    // Set empty first, so the caller gets a valid string even when the unit has no recording.
    name[0] = '\0';
    const char* entry = ReadSoundIndexEntry(text, sentence);
    if (entry) {
        std::strncpy(name, entry, size - 1);
        // strncpy adds no terminator when the name fills the buffer.
        name[size - 1] = '\0';
    }
}

int playing_text_service() { return Audio.playingText; }

} // namespace

// Reads pairs of a CD number and the code of the last text on that CD, up to the first empty
// token. False means the file could not be opened, and the table is then left cleared.
bool ReadCdDefinitions()
{
    for (std::int32_t& last : Audio.cdLastText)
        last = -1;
    Audio.highestCd = 0;
    // FindCdForText's remembered answer came from the old table and must not outlive it.
    Audio.cachedText = Audio.cachedCd = -1;
    const std::string path = std::string(IndexFolder ? IndexFolder : "") + "\\cd.def";
    std::FILE* file = FileOpen(path.c_str(), "rt");
    if (!file)
        return false;
    SetTokenStream(file);
    for (;;) {
        char number[32] = {};
        char code[64] = {};
        ReadStreamToken(number, sizeof number);
        if (!number[0])
            break;
        ReadStreamToken(code, sizeof code);
        if (!code[0])
            break;
        char* end = nullptr;
        // A pair with a bad number is passed over whole; its code has been read already, so the
        // next token is a number again.
        const long cd = std::strtol(number, &end, 10);
        if (end == number || *end || cd < 1 || cd > MaxSpeechCds)
            continue;
        Audio.cdLastText[cd - 1] = ParseTextCode(code);
        if (cd > Audio.highestCd)
            Audio.highestCd = static_cast<int>(cd);
    }
    // The reader must let go of the stream before it is closed.
    SetTokenStream(nullptr);
    std::fclose(file);
    return true;
}

// Discs labelled as audio CDs are listed too, but speech_cd_number gives 0 for them, so
// MarkCdTexts passes over them.
int FindSpeechCds()
{
    Audio.cdDriveCount = 0;
    for (int index = 0; index < 26; ++index) {
        if (GetDriveType(drive_root(index).c_str()) != DRIVE_CDROM)
            continue;
        const std::string label = volume_label(index);
        if (has_prefix(label.c_str(), kSpeechLabel) || has_prefix(label.c_str(), kAudioCdLabel))
            Audio.cdDrives[Audio.cdDriveCount++] = static_cast<std::uint8_t>(index);
    }
    return Audio.cdDriveCount;
}

void MarkCdTexts()
{
    ensure_table(RecordingsAvailable);
    // 0xFF in every byte means that the CD is in no drive; PlayRecording tests for it.
    std::memset(Audio.cdDriveByNumber, 0xFF, sizeof Audio.cdDriveByNumber);
    bool any = false;
    for (int i = 0; i < Audio.cdDriveCount; ++i) {
        const int n = speech_cd_number(volume_label(Audio.cdDrives[i]));
        if (n == 0)
            continue;
        Audio.cdDriveByNumber[n - 1] = Audio.cdDrives[i];
        any = true;
        if (!RecordingsAvailable)
            continue;
        // A CD starts one past the last text of the CD before it, and the first starts at 0. With
        // last texts 99 and 249, CD 2 marks 100 to 249; the limits keep the loop inside the table.
        const int first = n == 1 ? 0 : Audio.cdLastText[n - 2] + 1;
        const int last = std::min(Audio.cdLastText[n - 1], SoundTableTexts - 1);
        for (int text = std::max(first, 0); text <= last; ++text)
            RecordingsAvailable[text] = 1;
    }
    if (!any)
        free_table(RecordingsAvailable);
}

// Mode 1 looks at folders and mode 0 at files. Names whose code lies outside the table are passed
// over, and when none fits the table is freed.
void ScanAudioFolder(std::uint8_t*& table, int mode, const char* pattern)
{
    if (!ensure_table(table))
        return;
    bool marked = false;
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // In a do-while loop `continue` goes on to the condition, so FindNextFile still moves
            // to the next entry.
            if (folder != (mode == 1))
                continue;
            const int text = ParseTextCode(found.cFileName);
            if (text >= 0 && text < SoundTableTexts) {
                table[text] = 1;
                marked = true;
            }
        } while (FindNextFile(search, &found));
        FindClose(search);
    }
    if (!marked)
        free_table(table);
}

// Returns the CD's index from 0, or -1 when no CD reaches that far. The first CD whose last text
// is not below `text` is taken: with last texts 99 and 249, text 120 gives 1, which is CD 2.
int FindCdForText(int text)
{
    if (text == Audio.cachedText)
        return Audio.cachedCd;
    int cd = -1;
    for (int i = 0; i < Audio.highestCd; ++i)
        if (Audio.cdLastText[i] >= text) {
            cd = i;
            break;
        }
    // A failed search is remembered too, so asking again for the same text costs nothing.
    Audio.cachedText = text;
    Audio.cachedCd = cd;
    return cd;
}

void InitAudioTables()
{
    // Frees the old tables under their old size and resets `Audio`, so it must come before
    // anything below is set.
    ReleaseAudioTables();
    SoundTableTexts = std::max(TotalTexts, 0);
    Audio.cdMode = SpeechCdMode;
    Audio.configured = !PathIsEmpty(IndexFolder) && (RecordingsFolderSet || Audio.cdMode);
    Audio.available = Audio.configured && SoundTableTexts > 0;
    if (!Audio.available)
        return;
    if (Audio.cdMode) {
        // Without CD definitions the recordings folder is used instead, if one is set.
        if (!ReadCdDefinitions()) {
            Audio.cdMode = false;
            Audio.available = RecordingsFolderSet;
            if (!Audio.available)
                return;
        } else if (FindSpeechCds() == 0) {
            // The sound index is still read, so that a rescan can find the
            // CDs later and the rows know which units have recordings.
            Audio.available = false;
        }
    }
    // Marks the texts that have a sound index file, whichever place the recordings come from.
    ScanAudioFolder(SoundIndexPresence, 0, (std::string(IndexFolder) + "\\*.SIX").c_str());
    if (!Audio.cdMode)
        ScanAudioFolder(RecordingsAvailable, 1, (std::string(RecordingsFolder) + "\\*").c_str());
    else if (Audio.available)
        MarkCdTexts();
}

// Renews which recordings can be reached; the table of sound indexes is left as it is.
void RescanAudioTables()
{
    if (!Audio.configured)
        return;
    if (!Audio.cdMode) {
        ScanAudioFolder(RecordingsAvailable, 1, (std::string(RecordingsFolder) + "\\*").c_str());
        return;
    }
    // The CDs are looked for again: one may have been put in since.
    FindSpeechCds();
    Audio.available = Audio.cdDriveCount > 0;
    // Runs even when no CD was found, so that the drives and marks of removed discs are cleared.
    MarkCdTexts();
}

void ReleaseAudioTables()
{
    // Must come first: it needs the open device's number, which the reset of `Audio` at the end
    // wipes out.
    StopRecording();
    CloseSoundIndex();
    free_table(SoundIndexPresence);
    free_table(RecordingsAvailable);
    PlayingWindow = nullptr;
    Audio = AudioState{};
}

std::string MakeSoundIndexPath(int text)
{
    const std::string code = text_code(text);
    if (code.empty())
        return {};
    return std::string(IndexFolder ? IndexFolder : "") + "\\" + code + ".SIX";
}

std::string ReadSoundIndexName(std::FILE* file)
{
    std::string name;
    for (int i = 0; i < RecordingNameLength; ++i) {
        const int c = std::fgetc(file);
        // Names shorter than the field end at a blank, a control character or the end of the file.
        if (c == EOF || c <= ' ')
            break;
        name += static_cast<char>(c);
    }
    return name;
}

void CloseSoundIndex()
{
    if (g_index)
        std::fclose(g_index);
    g_index = nullptr;
    g_indexText = -1;
}

// Units count from 1. Null means no such unit or no index file; past the file's end the seek still
// succeeds and the name comes back empty, so callers have to test for both.
const char* ReadSoundIndexEntry(int text, int unit)
{
    if (unit < 1)
        return nullptr;
    if (text != g_indexText || !g_index) {
        CloseSoundIndex();
        const std::string path = MakeSoundIndexPath(text);
        if (path.empty())
            return nullptr;
        g_index = FileOpen(path.c_str(), "rt");
        if (!g_index)
            return nullptr;
        // Noted only after a successful open, so a missing file is tried again next time.
        g_indexText = text;
    }
    // Names are stored in fields of fixed width without separators: unit 3 starts at 2 *
    // RecordingNameLength.
    if (std::fseek(g_index, (static_cast<long>(unit) - 1) * RecordingNameLength, SEEK_SET) != 0)
        return nullptr;
    const std::string name = ReadSoundIndexName(g_index);
    std::snprintf(g_entry, sizeof g_entry, "%s", name.c_str());
    return g_entry;
}

// Returns as soon as playing has begun, with 0 or an error code; MCI_NOTIFY has the end reported
// to `window` by a message.
MCIERROR PlayRecording(HWND window, int text, const char* name)
{
    if (RecordingPlaying)
        StopRecording();
    const std::string code = text_code(text);
    std::string path;
    if (Audio.cdMode) {
        const int cd = FindCdForText(text);
        if (cd < 0 || Audio.cdDriveByNumber[cd] == 0xFF)
            return NoSpeechCdError;
        std::string root = drive_root(Audio.cdDriveByNumber[cd]);
        // recording_path adds its own backslash, so the one in the drive root is taken off.
        root.pop_back(); // "d:"
        path = recording_path(root, code, name);
        // Looked for before opening, so that a missing file on the CD gets its own error instead
        // of a general MCI one.
        if (GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return RecordingMissingError;
    } else {
        path = recording_path(RecordingsFolder ? RecordingsFolder : "", code, name);
    }
    MCI_OPEN_PARMS open;
    open.lpstrElementName = path.c_str();
    MCIERROR error =
        mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open));
    if (error)
        return error;
    Audio.device = open.wDeviceID;
    MCI_PLAY_PARMS play;
    play.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    play.dwFrom = 0;
    error = mciSendCommand(Audio.device, MCI_PLAY, MCI_NOTIFY | MCI_FROM, reinterpret_cast<DWORD_PTR>(&play));
    if (error) {
        // The device opened above would stay open if playing could not start, so it is closed and
        // its number cleared.
        MCI_GENERIC_PARMS close;
        mciSendCommand(Audio.device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
        Audio.device = 0;
        return error;
    }
    RecordingPlaying = true;
    Audio.paused = false;
    return 0;
}

MCIERROR PlayTextUnit(HWND window, int text, int unit)
{
    const char* name = ReadSoundIndexEntry(text, unit);
    // A unit without a recording counts as success: 0 comes back and nothing that is playing is
    // disturbed.
    if (!name || !*name)
        return 0;
    // Copied because the returned pointer leads to g_entry, which the next index read overwrites.
    std::snprintf(Audio.playingName, sizeof Audio.playingName, "%s", name);
    PlayingWindow = window;
    Audio.playingText = text;
    return PlayRecording(window, text, Audio.playingName);
}

// A device number of 0 means nothing is open. The state is cleared once both stopping and closing
// have succeeded; after a failure it still describes the open device.
void StopRecording()
{
    if (!Audio.device)
        return;
    MCI_GENERIC_PARMS parameters;
    if (mciSendCommand(Audio.device, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parameters)) != 0)
        return;
    if (mciSendCommand(Audio.device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parameters)) != 0)
        return;
    Audio.device = 0;
    Audio.paused = false;
    RecordingPlaying = false;
}

MCIERROR TogglePauseRecording()
{
    if (!RecordingPlaying || !Audio.device)
        return 0;
    MCI_GENERIC_PARMS parameters;
    const MCIERROR error = mciSendCommand(Audio.device, Audio.paused ? MCI_RESUME : MCI_PAUSE, MCI_WAIT,
                                          reinterpret_cast<DWORD_PTR>(&parameters));
    // Turned over only on success, so the flag keeps matching what the device does.
    if (!error)
        Audio.paused = !Audio.paused;
    return error;
}

void InstallSpeechServices()
{
    SoundRecordingService recordings;
    recordings.recordingName = recording_name_service;
    recordings.textHasRecordings = TextHasSoundIndex;
    recordings.playingText = playing_text_service;
    SetSoundRecordingService(recordings);
    SetAudioTablesService(InitAudioTables);
    // Starts from the services already installed and replaces two of them, so the others are kept.
    ShellServices services = InstalledShellServices();
    services.rescanAudio = RescanAudioTables;
    services.freeAudioTables = ReleaseAudioTables;
    SetShellServices(services);
}
