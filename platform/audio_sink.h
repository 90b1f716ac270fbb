// audio_sink.h: where recordings are heard. The media layer (platform/mci.h)
// keeps the time; a sink only makes the sound. Headless, the null sink makes
// none; the display backend installs one that plays through SDL2 audio.
#pragma once

#include "platform/wave_file.h"

#include <cstdint>
#include <memory>

namespace platform {

// One open recording on its way to the speakers.
class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    // Starts (again) from the given millisecond of the recording.
    virtual void play_from(std::uint64_t ms) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // A voice for the sound (which outlives it), or nullptr when the sink
    // cannot play it; the media layer then still keeps time without sound.
    virtual std::unique_ptr<AudioVoice> open(const WaveSound& sound) = 0;
};

// The installed sink (null: no sound).
AudioSink* CurrentAudioSink();
void InstallAudioSink(std::unique_ptr<AudioSink> sink);

// A sink playing through SDL2's default audio device; where SDL has no
// audio it makes no voices, and recordings are timed without sound.
std::unique_ptr<AudioSink> MakeSdlAudioSink();

} // namespace platform
