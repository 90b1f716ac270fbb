// wave_file.h: PCM recordings in RIFF WAVE files (the speech recordings),
// read with every chunk length checked against the bytes there are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct WaveSound {
    int channels = 0;
    int samples_per_second = 0;
    int bits_per_sample = 0;       // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<std::uint8_t> pcm; // whole sample frames only

    int block_align() const { return channels * bits_per_sample / 8; }
    // The playing time in milliseconds, rounded down.
    std::uint64_t duration_ms() const;
};

// The sound, or nothing when the bytes are not a whole PCM WAVE file
// (8 or 16 bits, 1 to 8 channels, 1 Hz to 384 kHz).
std::optional<WaveSound> ParseWave(std::span<const std::uint8_t> file);
// Reads and parses a file; nothing when it cannot be read or is no WAVE.
std::optional<WaveSound> ReadWaveFile(const std::string& path);

// A PCM WAVE file of the sound (for tests and fixtures).
std::vector<std::uint8_t> EncodeWave(const WaveSound& sound);

} // namespace platform
