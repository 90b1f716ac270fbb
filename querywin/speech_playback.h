// speech_playback.h: the recordings of spoken texts. A text's sound index
// ("<code>.SIX" in the index folder) holds one 8-byte record per unit, the
// name of the recording that holds it, padded with blanks; the recordings
// ("<name>.WAV") lie in the recordings folder, one sub-folder per text code,
// or, in CD mode, in the same layout at the root of the speech CDs, which
// "cd.def" in the index folder assigns texts to ("<cd> <code of its last
// text>" pairs) and whose volume labels are "KAV_TR_S<cd>". One recording
// plays at a time, program-wide, through the platform's media layer; its end
// reaches the window that started it as MM_MCINOTIFY.
#pragma once

#include "platform/mci.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The answers of PlayRecording beside the media layer's errors.
inline constexpr MCIERROR NoSpeechCdError = 257;       // the text's CD is in no drive
inline constexpr MCIERROR RecordingMissingError = 276; // the recording is not on its CD

inline constexpr int MaxSpeechCds = 15;
inline constexpr int RecordingNameLength = 8;

// The state of the speech tables.
struct AudioState {
    bool configured = false; // an index folder and recordings (folder or CDs) are set
    bool available = false;  // sound can be had: configured, and in CD mode a CD was found
    bool cdMode = false;
    int highestCd = 0;                // the highest CD number in cd.def
    std::int32_t cdLastText[16] = {}; // per CD number - 1, its last text, -1 not given
    std::uint8_t cdDrives[26] = {};   // drive indexes (0 for a:) of the CDs found
    int cdDriveCount = 0;
    std::uint8_t cdDriveByNumber[16] = {}; // per CD number - 1, its drive index, 0xFF absent
    int cachedText = -1, cachedCd = -1;    // FindCdForText's last answer
    bool paused = false;
    MCIDEVICEID device = 0;
    int playingText = -1; // the text played last, -1 none
    char playingName[RecordingNameLength + 1] = {};
};
extern AudioState Audio;

// At corpus loading: reads cd.def and looks for the CDs in CD mode, and
// marks the texts with a sound index and those whose recordings are there.
void InitAudioTables();
// Command 764: the recordings folder scanned again, or in CD mode the drives
// searched for speech CDs again and their texts marked.
void RescanAudioTables();
// At shut-down (and before tables are made again): stops playback and frees
// both tables.
void ReleaseAudioTables();

// cd.def into the CD table; false (CD mode off) when it cannot be read.
bool ReadCdDefinitions();
// Drives whose volume is a speech CD or an audio CD; their count.
int FindSpeechCds();
// The texts of the speech CDs in the drives found, marked available.
void MarkCdTexts();
// Marks the texts named by the entries matching the pattern: folders (mode
// 1) or files (mode 0) whose names are text codes. The table is made when
// missing and freed (none) when nothing was marked.
void ScanAudioFolder(std::uint8_t*& table, int mode, const char* pattern);
// The index (CD number - 1) of the CD holding the text, -1 none.
int FindCdForText(int text);

// The sound index path of a text: "<index folder>\<code>.SIX"; empty when
// the text has no code.
std::string MakeSoundIndexPath(int text);
// Up to 8 characters of the record at the file's position, ending at a
// blank, a control byte or the end of the file (a record past the end is
// an empty name).
std::string ReadSoundIndexName(std::FILE* file);
// The recording name of unit `unit` (from 1) of the text; null when the
// index cannot be opened or the record cannot be reached; valid until the
// next call. The text's index stays open while units of one text are read.
const char* ReadSoundIndexEntry(int text, int unit);
// Closes the sound index kept open by ReadSoundIndexEntry.
void CloseSoundIndex();

// Plays the named recording of the text, the end notified to the window;
// 0 or an error (NoSpeechCdError, RecordingMissingError, MCI errors).
MCIERROR PlayRecording(HWND window, int text, const char* name);
// Plays the recording of a unit; 0 when it has none.
MCIERROR PlayTextUnit(HWND window, int text, int unit);
void StopRecording();
MCIERROR TogglePauseRecording();

// The corpus's hooks (recording names for the hit-set stepping) and the
// shell's (tables at loading, rescans, release), installed once.
void InstallSpeechServices();
