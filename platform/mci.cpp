// mci.cpp: open devices, each with its recording, its place and a windowless
// timer that ends the play on the backend's clock.
#include "platform/mci.h"

#include "platform/audio_sink.h"
#include "platform/backend.h"
#include "platform/file_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// An open device. While Playing, position stays fixed at the value it had at started_at and the
// live place is worked out from the clock; when Stopped or Paused, position is the place itself.
// voice may be null, in which case the play is still timed but silent.
struct Device {
    WaveSound sound;
    std::unique_ptr<AudioVoice> voice;
    enum class Mode { Stopped, Playing, Paused } mode = Mode::Stopped;
    std::uint64_t position = 0;   // ms, as of started_at while playing
    std::uint64_t started_at = 0; // the clock when play (re)started
    std::uint64_t to = 0;         // where the play ends
    UINT_PTR timer = 0;
    HWND notify = nullptr; // the window waiting for the end, if any
};

struct MediaState {
    std::map<MCIDEVICEID, std::unique_ptr<Device>> devices;
    MCIDEVICEID next_id = 1;
    std::unique_ptr<AudioSink> sink;
};

// Built on first use and shared by the commands, the timer callback and the sink functions.
MediaState& media()
{
    static MediaState m;
    return m;
}

std::uint64_t now() { return CurrentBackend().now_ms(); }

// Capped at to because the timer can arrive late. With position 1000, to 4000 and 500 ms elapsed
// it gives 1500; after 3200 ms it gives 4000, not 4200.
std::uint64_t current_position(const Device& d)
{
    if (d.mode != Device::Mode::Playing)
        return d.position;
    return std::min(d.to, d.position + (now() - d.started_at));
}

void notify(Device& d, MCIDEVICEID id, WPARAM how)
{
    // The exchange clears the window before posting, so one play request yields at most one
    // notification, whichever of end, stop or a newer play comes first.
    if (HWND window = std::exchange(d.notify, nullptr))
        PostMessage(window, MM_MCINOTIFY, how, static_cast<LPARAM>(id));
}

void cancel_timer(Device& d)
{
    if (d.timer)
        KillTimer(nullptr, std::exchange(d.timer, 0));
}

void play_ended(HWND, UINT, UINT_PTR timer, DWORD);

// Works from the stored position, so callers must set position, to and started_at for the same
// moment first. Paused at 1500 with to at 4000, a resume waits 2500 ms.
void start_timer(Device& d)
{
    cancel_timer(d);
    const std::uint64_t left = d.to > d.position ? d.to - d.position : 0;
    // With no window, SetTimer picks the id itself and that id is the only link back to the
    // device. The callback runs when the thread dispatches messages.
    d.timer = SetTimer(nullptr, 0, static_cast<UINT>(std::min<std::uint64_t>(left, 0x7FFFFFFF)), play_ended);
}

// The play reached its end.
void play_ended(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The callback receives only a timer id, so the owning device is found by comparing ids.
    for (auto& [id, d] : media().devices) {
        if (d->timer != timer)
            continue;
        // Windows timers repeat until killed, so this one has to be cancelled at its first tick.
        cancel_timer(*d);
        d->position = d->to;
        d->mode = Device::Mode::Stopped;
        if (d->voice)
            d->voice->stop();
        notify(*d, id, MCI_NOTIFY_SUCCESSFUL);
        return;
    }
    // No device owns this timer any more, so it is killed to stop it from ticking again.
    KillTimer(nullptr, timer);
}

void stop(Device& d, MCIDEVICEID id)
{
    // Must come before the mode changes: current_position reads the clock only while Playing, and
    // would otherwise return the place where the play began.
    d.position = current_position(d);
    d.mode = Device::Mode::Stopped;
    cancel_timer(d);
    if (d.voice)
        d.voice->stop();
    notify(d, id, MCI_NOTIFY_ABORTED);
}

bool equals_nocase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may have,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

MCIERROR open_device(DWORD_PTR flags, MCI_OPEN_PARMS* p)
{
    if (!p || !(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName)
        return MCIERR_MISSING_PARAMETER;
    // The device type is optional, but if given it must be waveaudio in any letter case.
    if ((flags & MCI_OPEN_TYPE) && (!p->lpstrDeviceType || !equals_nocase(p->lpstrDeviceType, "waveaudio")))
        return MCIERR_INVALID_DEVICE_NAME;
    const std::string path = ResolveExistingPath(p->lpstrElementName);
    // With an error code the check returns false instead of throwing, so an unreadable path also
    // ends as file not found.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return MCIERR_FILE_NOT_FOUND;
    std::optional<WaveSound> sound = ReadWaveFile(path);
    if (!sound)
        return MCIERR_INVALID_FILE;
    auto device = std::make_unique<Device>();
    device->sound = std::move(*sound);
    device->to = device->sound.duration_ms();
    if (AudioSink* sink = CurrentAudioSink())
        device->voice = sink->open(device->sound);
    MediaState& m = media();
    // Skips zero, the id that means all devices, and ids still open, which matters once the
    // counter has wrapped.
    while (m.next_id == 0 || m.next_id == MCI_ALL_DEVICE_ID || m.devices.count(m.next_id))
        ++m.next_id;
    p->wDeviceID = m.next_id++;
    m.devices[p->wDeviceID] = std::move(device);
    return 0;
}

MCIERROR play(Device& d, MCIDEVICEID id, DWORD_PTR flags, const MCI_PLAY_PARMS* p)
{
    // The end is reported later through the timer, so a play that blocks until it is done is
    // refused.
    if (flags & MCI_WAIT)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if ((flags & (MCI_FROM | MCI_TO | MCI_NOTIFY)) && !p)
        return MCIERR_MISSING_PARAMETER;
    const std::uint64_t length = d.sound.duration_ms();
    // Without MCI_FROM the play goes on from the current place, even when the device is already
    // playing.
    const std::uint64_t from = (flags & MCI_FROM) ? p->dwFrom : current_position(d);
    const std::uint64_t to = (flags & MCI_TO) ? p->dwTo : length;
    // Checked before anything changes, so a rejected play leaves the running one and its pending
    // notification alone. Equal from and to are allowed and end at the first timer tick.
    if (from > length || to > length || from > to)
        return MCIERR_OUTOFRANGE;
    // A play waiting for its end is replaced by this one.
    notify(d, id, MCI_NOTIFY_SUPERSEDED);
    d.position = from;
    d.to = to;
    d.started_at = now();
    d.mode = Device::Mode::Playing;
    if (flags & MCI_NOTIFY)
        d.notify = reinterpret_cast<HWND>(p->dwCallback);
    if (d.voice)
        d.voice->play_from(from);
    start_timer(d);
    return 0;
}

MCIERROR status(const Device& d, DWORD_PTR flags, MCI_STATUS_PARMS* p)
{
    if (!p || !(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_PARAMETER;
    switch (p->dwItem) {
        case MCI_STATUS_LENGTH: p->dwReturn = d.sound.duration_ms(); return 0;
        // While playing this is the live place, not the stored one.
        case MCI_STATUS_POSITION: p->dwReturn = current_position(d); return 0;
        case MCI_STATUS_MODE:
            p->dwReturn = d.mode == Device::Mode::Playing  ? MCI_MODE_PLAY
                          : d.mode == Device::Mode::Paused ? MCI_MODE_PAUSE
                                                           : MCI_MODE_STOP;
            return 0;
        default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

// Tells the caller a command that asked for it has been carried out.
void acknowledge(MCIDEVICEID id, DWORD_PTR flags, DWORD_PTR parameters)
{
    if ((flags & MCI_NOTIFY) && parameters)
        if (HWND window =
                reinterpret_cast<HWND>(reinterpret_cast<MCI_GENERIC_PARMS*>(parameters)->dwCallback))
            PostMessage(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(id));
}

} // namespace

AudioSink* CurrentAudioSink() { return media().sink.get(); }

// Devices stay open with their position, mode and timer, but without a voice they carry on
// silently.
void InstallAudioSink(std::unique_ptr<AudioSink> sink)
{
    // Voices of the old sink go with it.
    for (auto& [id, d] : media().devices)
        d->voice.reset();
    media().sink = std::move(sink);
}

void ResetMediaDevices()
{
    // Windowless timers outlive the Device, so each is killed before the map is cleared. No
    // notifications are posted, and the installed sink stays.
    for (auto& [id, d] : media().devices) {
        d->notify = nullptr;
        cancel_timer(*d);
    }
    media().devices.clear();
    media().next_id = 1;
}

} // namespace platform

MCIERROR mciSendCommand(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR parameters)
{
    using namespace platform;
    // Handled before the lookup because an open has no device id yet.
    if (message == MCI_OPEN)
        return open_device(flags, reinterpret_cast<MCI_OPEN_PARMS*>(parameters));
    auto& devices = media().devices;
    if (message == MCI_CLOSE && id == MCI_ALL_DEVICE_ID) {
        while (!devices.empty()) {
            auto it = devices.begin();
            // Stopping before erasing kills the timer and tells a waiting window that its play was
            // aborted.
            stop(*it->second, it->first);
            devices.erase(it);
        }
        return 0;
    }
    auto found = devices.find(id);
    if (found == devices.end())
        return MCIERR_INVALID_DEVICE_ID;
    Device& d = *found->second;
    MCIERROR result = 0;
    switch (message) {
        // Returns directly, skipping acknowledge: for a play, MCI_NOTIFY asks for a message at its
        // end, not at its start.
        case MCI_PLAY: return play(d, id, flags, reinterpret_cast<const MCI_PLAY_PARMS*>(parameters));
        case MCI_STOP: stop(d, id); break;
        case MCI_PAUSE:
            if (d.mode == Device::Mode::Playing) {
                // Freezes the live place before the mode changes. to and notify are kept, so a
                // resumed play still ends and notifies as first requested.
                d.position = current_position(d);
                d.mode = Device::Mode::Paused;
                cancel_timer(d);
                if (d.voice)
                    d.voice->pause();
            }
            break;
        case MCI_RESUME:
            // Resuming a device that isn't paused changes nothing but still succeeds, as does
            // pausing one that isn't playing.
            if (d.mode == Device::Mode::Paused) {
                // Restarting the clock here keeps the paused time out of the position.
                d.started_at = now();
                d.mode = Device::Mode::Playing;
                if (d.voice)
                    d.voice->resume();
                start_timer(d);
            }
            break;
        case MCI_STATUS: result = status(d, flags, reinterpret_cast<MCI_STATUS_PARMS*>(parameters)); break;
        case MCI_CLOSE:
            stop(d, id);
            // Destroys the Device, so d must not be used below; acknowledge needs only the id.
            devices.erase(found);
            acknowledge(id, flags, parameters);
            return 0;
        default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (result == 0)
        acknowledge(id, flags, parameters);
    return result;
}
