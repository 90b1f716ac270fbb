// audio_tables.h: what the rows read of the speech tables: which texts have a
// sound index and whose recordings can be played now, and which window plays.
// The speech playback fills them when the corpus has sound indexes; until
// then no text has any and nothing plays.
#pragma once

#include "platform/win_handles.h"

#include <cstdint>

// Per text number (at most SoundTableTexts), 1 when the text has a sound
// index file; none when no text has.
inline constexpr int SoundTableTexts = 500;
extern std::uint8_t* SoundIndexPresence;
// Per text number, 1 when its recordings can be played now; none when none can.
extern std::uint8_t* RecordingsAvailable;
// The window whose recording plays (or played last), none.
extern HWND PlayingWindow;
extern bool RecordingPlaying;

// The text has a sound index / its recordings can be played now.
bool TextHasSoundIndex(int text);
bool TextRecordingsAvailable(int text);
// A recording plays and the window is the one playing it.
bool IsPlayingWindow(HWND window);
