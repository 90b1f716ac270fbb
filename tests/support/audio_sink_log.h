// audio_sink_log.h: an audio sink that makes no sound and writes down what
// the media layer asks of it ("open <ms>", "play <ms>", "pause", "resume",
// "stop"), for the tests of recordings played.
#pragma once

#include "platform/audio_sink.h"

#include <memory>
#include <string>
#include <vector>

struct SinkLog {
    std::vector<std::string> calls;
};

class RecordingVoice : public platform::AudioVoice {
public:
    explicit RecordingVoice(SinkLog& log) : log_(log) {}
    void play_from(std::uint64_t ms) override { log_.calls.push_back("play " + std::to_string(ms)); }
    void pause() override { log_.calls.push_back("pause"); }
    void resume() override { log_.calls.push_back("resume"); }
    void stop() override { log_.calls.push_back("stop"); }

private:
    SinkLog& log_;
};

class RecordingSink : public platform::AudioSink {
public:
    explicit RecordingSink(SinkLog& log) : log_(log) {}
    std::unique_ptr<platform::AudioVoice> open(const platform::WaveSound& sound) override
    {
        log_.calls.push_back("open " + std::to_string(sound.duration_ms()));
        return std::make_unique<RecordingVoice>(log_);
    }

private:
    SinkLog& log_;
};
