// sdl_audio.cpp: recordings queued whole on an SDL audio device of their own
// format; pausing pauses the device, playing from a point queues the rest.
#include "platform/audio_sink.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace platform {
namespace {

// Plays one recording per voice by handing SDL its samples in a single call. SdlSink::open()
// starts the audio subsystem when first needed, opens a device for the recording and gives it to
// an SdlVoice, which closes it on destruction. The voice keeps only a reference to the WaveSound,
// so the sound must outlive it.
class SdlVoice : public AudioVoice {
public:
    SdlVoice(const WaveSound& sound, SDL_AudioDeviceID device) : sound_(sound), device_(device) {}
    ~SdlVoice() override { SDL_CloseAudioDevice(device_); }

    void play_from(std::uint64_t ms) override
    {
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
        const std::uint64_t frame_bytes = static_cast<std::uint64_t>(sound_.block_align());
        // Dividing before multiplying by the frame size keeps the offset on a whole frame, so
        // channels and bytes stay in step. At 22050 Hz with 4-byte frames, 1 ms gives 22 frames
        // and offset 88.
        std::uint64_t offset =
            ms * static_cast<std::uint64_t>(sound_.samples_per_second) / 1000 * frame_bytes;
        offset = std::min<std::uint64_t>(offset, sound_.pcm.size());
        if (offset < sound_.pcm.size())
            SDL_QueueAudio(device_, sound_.pcm.data() + offset,
                           static_cast<Uint32>(sound_.pcm.size() - offset));
        SDL_PauseAudioDevice(device_, 0);
    }
    void pause() override { SDL_PauseAudioDevice(device_, 1); }
    void resume() override { SDL_PauseAudioDevice(device_, 0); }
    void stop() override
    {
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
    }

private:
    const WaveSound& sound_;
    SDL_AudioDeviceID device_;
};

// SDL's audio starts with the first recording, so a program that plays
// none never opens the sound system.
class SdlSink : public AudioSink {
public:
    ~SdlSink() override
    {
        if (started_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::unique_ptr<AudioVoice> open(const WaveSound& sound) override
    {
        // A failed start is remembered, so later recordings return null at once instead of trying
        // again.
        if (!started_ && !failed_) {
            started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            failed_ = !started_;
        }
        if (!started_)
            return nullptr;
        // The zeroed spec leaves the callback null, which is what lets SDL_QueueAudio feed the
        // device.
        SDL_AudioSpec want{};
        want.freq = sound.samples_per_second;
        want.format = sound.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = static_cast<Uint8>(sound.channels);
        want.samples = 4096;
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device == 0)
            return nullptr;
        return std::make_unique<SdlVoice>(sound, device);
    }

private:
    bool started_ = false;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<AudioSink> MakeSdlAudioSink() { return std::make_unique<SdlSink>(); }

} // namespace platform
