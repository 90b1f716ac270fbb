// audio_tables.cpp: the speech tables as the rows read them.
#include "querywin/audio_tables.h"

// Answers the rows' questions from per-text byte tables and a playing flag; a null table or a text
// number outside 0 to SoundTableTexts - 1 simply gives false.
int SoundTableTexts = 0;
std::uint8_t* SoundIndexPresence = nullptr;
std::uint8_t* RecordingsAvailable = nullptr;
HWND PlayingWindow = nullptr;
bool RecordingPlaying = false;

bool TextHasSoundIndex(int text)
{
    return SoundIndexPresence && text >= 0 && text < SoundTableTexts && SoundIndexPresence[text];
}

bool TextRecordingsAvailable(int text)
{
    return RecordingsAvailable && text >= 0 && text < SoundTableTexts && RecordingsAvailable[text];
}

bool IsPlayingWindow(HWND window) { return RecordingPlaying && window && PlayingWindow == window; }
