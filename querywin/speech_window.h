// speech_window.h: a query window's side of the speech playback: which rows
// have recordings, playing the current row once or on through the following
// rows, stepping by recording, the playback menu items and the messages
// (commands 765-769, MM_MCINOTIFY, the speech state message).
#pragma once

#include "platform/window.h"

#include <cstdint>

struct QueryWindowState;

// Playback commands of the query window.
inline constexpr int ContinuousPlayCommand = 765;
inline constexpr int QuickPlayCommand = 766;
inline constexpr int ForwardPlayCommand = 767;
inline constexpr int BackPlayCommand = 768;
inline constexpr int PausePlayCommand = 769;
inline constexpr int DetectSpeechCdCommand = 764;

// Plays the current row's recording when it can be played now; a recording
// missing from its CD makes the frame look for speech CDs again.
void PlayCurrentRow(QueryWindowState* state);
// Continuous play: the next row with another recording, or the end (the
// recording stops); whether a row was played.
bool PlayNextRow(QueryWindowState* state);
// Makes the next (+1) or previous (-1) unit with another recording the
// current row; whether one was found.
bool StepToSoundRow(QueryWindowState* state, int direction);
// Stops the recording and continuous play.
void StopPlayback(QueryWindowState* state);
// The recording bits of every loaded row read again (after a CD rescan); 0
// without a match set.
int RefreshSoundFlags(QueryWindowState* state);
// The speaker tooltip's audio status of a row into the shared text buffer:
// "Audio", and " on CD n" or " not installed" when it cannot be played now.
const char* FormatAudioStatus(std::uint8_t flags, int text);
// The playback items of the frame's menu, when the window is the active one.
void UpdatePlaybackMenu(QueryWindowState* state);

// The messages above for the query window; true when handled (the answer in
// `result`).
bool HandleSpeechMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT& result);
// A closing window stops the recording it plays and is forgotten as the player.
void ForgetPlayingWindow(HWND hwnd);
