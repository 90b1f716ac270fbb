// speech_window.cpp: playback from a query window's rows.
#include "querywin/speech_window.h"

#include "core/scratch.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "platform/mci.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "querywin/audio_tables.h"
#include "querywin/match_set.h"
#include "querywin/query_window.h"
#include "querywin/query_window_layout.h"
#include "querywin/result_rows.h"
#include "querywin/rows_navigation.h"
#include "querywin/speech_playback.h"
#include "shell/window_kinds.h"
#include "shell/winmain.h"

#include <algorithm>

#include <cstdio>

namespace {

// The current row holds a recording that can be played now. A row not in
// the cache is answered from the sound index.
bool current_row_playable(const QueryWindowState* state)
{
    if (!state->matchSet || state->rowCount == 0)
        return false;
    const std::int32_t slot = state->currentSlot;
    // The slot arrays cache loaded rows. The current slot can be negative or hold another unit, so
    // its flags count only when it holds the current unit.
    if (slot >= 0 && state->slotPosition && state->slotPosition[slot] == state->currentUnit)
        return (state->slotSpeaker[slot] & SpeakerRecordingNow) != 0;
    // A name in the sound index only proves that a recording exists; this check asks whether the
    // text's recordings can be had now. Both must hold.
    if (!TextRecordingsAvailable(state->currentText))
        return false;
    const char* name = ReadSoundIndexEntry(state->currentText, state->currentSentence);
    // A blank record, or one past the end of the index, gives an empty name: the unit has no
    // recording.
    return name && *name;
}

// Makes the row current and brings it into view.
void go_to_row(QueryWindowState* state, std::int32_t row)
{
    // GoToRow takes no state, so the scope must name the window before the call.
    QueryWindowScope scope(state);
    GoToRow(row);
    UpdatePlaybackMenu(state);
}

void post_state(HWND window, WPARAM code)
{
    // The message is posted, so it is handled after the running command has returned. A null or
    // destroyed window is skipped.
    if (window && IsWindow(window))
        PostMessage(window, SpeechStateMessage, code, 0);
}

// After a playback command: this window's menu, and the titles of the
// window that plays and of the one that played before.
void notify_playback(QueryWindowState* state, HWND before)
{
    // Code 1 refreshes the playback menu and code 2 the window title, as HandleSpeechMessage reads
    // them.
    post_state(state->hwnd, 1);
    post_state(PlayingWindow, 2);
    if (before != PlayingWindow)
        post_state(before, 2);
}

void check_item(HMENU menu, UINT id, bool enabled, bool checked)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool is_active(HWND hwnd)
{
    // Without an MDI client window there is no active child to ask for, so the recorded active
    // query window decides.
    if (!MdiClientWindow)
        return hwnd == ActiveQueryWindow;
    return reinterpret_cast<HWND>(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0)) == hwnd;
}

LRESULT on_notify(QueryWindowState* state, WPARAM how, LPARAM device)
{
    // The media layer sends the kind of end in wParam and the device in lParam. A success from a
    // device other than the current one changes nothing, so it cannot advance or stop the
    // recording now playing.
    if (how == MCI_NOTIFY_SUCCESSFUL && static_cast<MCIDEVICEID>(device) == Audio.device) {
        if (state->continuousPlay)
            PlayNextRow(state);
        else
            StopRecording();
        // Only the end of playback needs these updates here: the menu belongs to the active
        // window, the title to the player, and they may be different windows.
        if (!RecordingPlaying) {
            post_state(ActiveQueryWindow, 1);
            post_state(PlayingWindow, 2);
        }
    } else if (how == MCI_NOTIFY_FAILURE && Audio.cdMode && FrameWindow) {
        // A failing CD: look for the speech CDs again. A stop or a new play
        // (aborted, superseded) is our own doing and needs nothing.
        PostMessage(FrameWindow, WM_COMMAND, DetectSpeechCdCommand, 0);
    }
    return 0;
}

bool on_command(QueryWindowState* state, int id)
{
    // Read before the command runs, because a play can make another window the player, and the
    // former player's title must be refreshed too.
    const HWND before = PlayingWindow;
    switch (id) {
        case QuickPlayCommand:
            // With the flag cleared, on_notify stops at the end of this recording instead of going
            // on to the next row.
            state->continuousPlay = 0;
            PlayCurrentRow(state);
            break;
        case ContinuousPlayCommand:
            // The command is a toggle: while a recording plays, in whichever window, it stops that
            // recording; otherwise it starts continuous play at the current row.
            if (!RecordingPlaying) {
                state->continuousPlay = 1;
                PlayCurrentRow(state);
            } else {
                StopPlayback(state);
            }
            break;
        case ForwardPlayCommand:
        case BackPlayCommand:
            // Stepping leaves continuousPlay as it was, so a step during continuous play goes on
            // from the new row.
            if (StepToSoundRow(state, id == ForwardPlayCommand ? 1 : -1))
                PlayCurrentRow(state);
            break;
        case PausePlayCommand:
            TogglePauseRecording();
            // Pausing does not change which window plays, so the menu is updated directly and the
            // title messages are left out.
            UpdatePlaybackMenu(state);
            return true;
        default: return false;
    }
    notify_playback(state, before);
    return true;
}

} // namespace

void PlayCurrentRow(QueryWindowState* state)
{
    if (!current_row_playable(state))
        return;
    // The search for CDs is posted to the frame, so it starts after this play attempt has
    // returned.
    if (PlayTextUnit(state->hwnd, state->currentText, state->currentSentence) == RecordingMissingError &&
        FrameWindow)
        PostMessage(FrameWindow, WM_COMMAND, DetectSpeechCdCommand, 0);
}

bool PlayNextRow(QueryWindowState* state)
{
    if (StepToSoundRow(state, 1)) {
        PlayCurrentRow(state);
        return true;
    }
    StopRecording();
    return false;
}

bool StepToSoundRow(QueryWindowState* state, int direction)
{
    if (!state->matchSet || !state->currentChunk)
        return false;
    // The index goes in as the current hit's place in its chunk and is read afterwards as the
    // found hit's place in the returned chunk, which may be another one.
    std::int32_t index = static_cast<std::int32_t>(state->currentIndex);
    HitSetChunk* chunk = FindNextHitWithOtherSoundName(state->currentChunk, index, direction);
    if (!chunk)
        return false;
    std::int32_t row = 0;
    {
        // This scope closes before go_to_row opens its own for the same window.
        QueryWindowScope scope(state);
        row = RowOfUnit(chunk->positions[index], 0);
    }
    go_to_row(state, row);
    return true;
}

void StopPlayback(QueryWindowState* state)
{
    StopRecording();
    state->continuousPlay = 0;
}

int RefreshSoundFlags(QueryWindowState* state)
{
    if (!state->matchSet || !state->slotPosition)
        return 0;
    // Neighbouring slots can hold the same unit. The last filled slot is remembered, so such a
    // unit is looked up once and its flags are copied; empty slots (-1) are passed over without
    // breaking the run.
    std::int32_t previous = -1;
    for (std::int32_t slot = 0; slot < state->slotCount; ++slot) {
        const SentencePosition unit = state->slotPosition[slot];
        if (unit == static_cast<SentencePosition>(-1))
            continue;
        if (previous >= 0 && state->slotPosition[previous] == unit) {
            state->slotSpeaker[slot] = state->slotSpeaker[previous];
        } else {
            // Only the speaker code is kept. Both recording bits start cleared, so a recording
            // that is no longer reachable loses its mark.
            std::uint8_t flags = state->slotSpeaker[slot] & SpeakerCodeMask;
            const int text = static_cast<int>(TextOfPosition(unit));
            if (TextHasSoundIndex(text)) {
                const char* name = ReadSoundIndexEntry(text, static_cast<int>(SentenceOfPosition(unit)));
                if (name && *name) {
                    flags |= SpeakerHasRecording;
                    if (TextRecordingsAvailable(text))
                        flags |= SpeakerRecordingNow;
                }
            }
            state->slotSpeaker[slot] = flags;
        }
        previous = slot;
    }
    // ReadSoundIndexEntry keeps the last text's index open between calls, so it is closed once the
    // loop is done.
    CloseSoundIndex();
    return 1;
}

const char* FormatAudioStatus(std::uint8_t flags, int text)
{
    // The count is 5, the length of "Audio", so a suffix starts on its terminating null: an index
    // of 2 from FindCdForText gives "Audio on CD 3".
    int n = std::snprintf(ScratchText, ScratchTextSize, "Audio");
    if (!(flags & SpeakerRecordingNow)) {
        if (Audio.cdMode)
            std::snprintf(ScratchText + n, ScratchTextSize - n, " on CD %d", FindCdForText(text) + 1);
        else
            std::snprintf(ScratchText + n, ScratchTextSize - n, " not installed");
    }
    return ScratchText;
}

void UpdatePlaybackMenu(QueryWindowState* state)
{
    // The menu belongs to the frame and is shared by its windows, so a window in the background
    // must not write its own state into it.
    if (!FrameWindow || !is_active(state->hwnd))
        return;
    HMENU menu = GetMenu(FrameWindow);
    if (!menu)
        return;
    const bool sound = SoundIndexPresence != nullptr;
    // Stepping needs only a match set and recordings, while quick play also needs the current row
    // to be playable. Continuous play stays enabled during playback because the same item stops
    // it.
    const bool p = sound && RecordingsAvailable && state->matchSet;
    const bool q = p && current_row_playable(state);
    check_item(menu, ContinuousPlayCommand, sound && (q || RecordingPlaying), RecordingPlaying);
    check_item(menu, QuickPlayCommand, q, false);
    check_item(menu, ForwardPlayCommand, p, false);
    check_item(menu, BackPlayCommand, p, false);
    check_item(menu, PausePlayCommand, p && RecordingPlaying, Audio.paused);
    check_item(menu, DetectSpeechCdCommand, sound, false);
}

bool HandleSpeechMessage(QueryWindowState* state, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT& result)
{
    result = 0;
    switch (message) {
        case MM_MCINOTIFY: result = on_notify(state, wparam, lparam); return true;
        case WM_COMMAND: return on_command(state, LOWORD(wparam));
        case SpeechStateMessage:
            // Code 0 rereads the recording bits, repaints the rows if the speaker column is shown,
            // and then updates the menu as code 1 does.
            if (wparam == 0) {
                RefreshSoundFlags(state);
                if (state->showSpeaker && state->rowsView)
                    InvalidateRect(state->rowsView, nullptr, FALSE);
            }
            if (wparam <= 1)
                UpdatePlaybackMenu(state);
            if (wparam == 2)
                SetQueryWindowTitle(state);
            return true;
        case WM_QUERYENDSESSION:
            if (IsPlayingWindow(hwnd))
                StopPlayback(state);
            // Answering 1 lets the session end.
            result = 1;
            return true;
        default: return false;
    }
}

void ForgetPlayingWindow(HWND hwnd)
{
    if (!hwnd || PlayingWindow != hwnd)
        return;
    StopRecording();
    PlayingWindow = nullptr;
}
