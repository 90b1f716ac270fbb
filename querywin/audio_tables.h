// audio_tables.h: what the rows read of the speech tables: which texts have a
// sound index and whose recordings can be played now, and which window plays.
// The speech playback (speech_playback.h) fills them when the corpus has
// sound indexes; until then no text has any and nothing plays.
#pragma once

#include "platform/win_handles.h"

#include <cstdint>

// The number of texts the two tables hold (the corpus's text count once
// they are made).
extern int SoundTableTexts;
// Per text number, 1 when the text has a sound index file; none when no text has.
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
