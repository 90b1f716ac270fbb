// wave_file.cpp: the RIFF walk. Unknown chunks are skipped (with the pad
// byte of an odd length); "fmt " must come before "data".
#include "platform/wave_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// The span index is unchecked, so the caller must leave four bytes from at; ParseWave does so by
// its size test and by at + 8 <= end.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Each byte is widened to unsigned before its shift, which keeps a high top byte out of int's
    // sign bit. Bytes 10 B1 02 00 give 0x0002B110, or 176400.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool tag(std::span<const std::uint8_t> b, std::size_t at, const char* name)
{
    return b[at] == name[0] && b[at + 1] == name[1] && b[at + 2] == name[2] && b[at + 3] == name[3];
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

std::uint64_t WaveSound::duration_ms() const
{
    // Widened before multiplying, so a high rate cannot overflow int. 44100 Hz in 16-bit stereo is
    // 176400 bytes a second, and 88200 bytes play 500 ms. A default WaveSound has rate 0 and
    // yields 0.
    const std::uint64_t bytes_per_second = static_cast<std::uint64_t>(samples_per_second) * block_align();
    return bytes_per_second ? pcm.size() * 1000ull / bytes_per_second : 0;
}

std::optional<WaveSound> ParseWave(std::span<const std::uint8_t> file)
{
    if (file.size() < 12 || !tag(file, 0, "RIFF") || !tag(file, 8, "WAVE"))
        return std::nullopt;
    // A RIFF length past the end of the file is taken as the file's end.
    const std::size_t end = std::min<std::size_t>(file.size(), std::size_t{8} + u32(file, 4));
    WaveSound sound;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= end) {
        const std::size_t length = u32(file, at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body at or below end, so this subtraction cannot wrap;
        // comparing this way also avoids adding an unchecked length to body.
        if (length > end - body)
            return std::nullopt;
        if (tag(file, at, "fmt ")) {
            if (length < 16 || u16(file, body) != 1) // PCM only
                return std::nullopt;
            sound.channels = u16(file, body + 2);
            // A rate too large for int turns negative here and is then refused by the lower bound
            // below.
            sound.samples_per_second = static_cast<int>(u32(file, body + 4));
            // The byte rate and block size stored at offsets 8 and 12 are not read; block_align()
            // derives the frame size from channels and bits instead.
            sound.bits_per_sample = u16(file, body + 14);
            if (sound.channels < 1 || sound.channels > 8 || sound.samples_per_second < 1 ||
                sound.samples_per_second > 384000 ||
                (sound.bits_per_sample != 8 && sound.bits_per_sample != 16))
                return std::nullopt;
            have_format = true;
        } else if (tag(file, at, "data")) {
            if (!have_format)
                return std::nullopt;
            // Rounds down to whole frames: 10 bytes of 16-bit stereo (4 bytes a frame) keep 8. The
            // format checks put block_align() between 1 and 16, so it is never zero here.
            const std::size_t whole = length / sound.block_align() * sound.block_align();
            sound.pcm.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                             file.begin() + static_cast<std::ptrdiff_t>(body + whole));
            // The first data chunk ends the walk, even when it is empty; later chunks are not
            // looked at.
            return sound;
        }
        // Chunks start on even offsets: a 5-byte body at 20 puts the next header at 26.
        at = body + length + (length & 1);
    }
    return std::nullopt;
}

std::optional<WaveSound> ReadWaveFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    return ParseWave(bytes);
}

std::vector<std::uint8_t> EncodeWave(const WaveSound& sound)
{
    std::vector<std::uint8_t> out;
    const auto data_size = static_cast<std::uint32_t>(sound.pcm.size());
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length leaves out its own 8-byte header: 4 for the form name, 24 for the format
    // chunk and 8 for the data header make 36. Three sample bytes give 36 + 3 + 1 = 40, in a file
    // of 48 bytes.
    put32(out, 36 + data_size + (data_size & 1));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(sound.channels));
    put32(out, static_cast<std::uint32_t>(sound.samples_per_second));
    put32(out, static_cast<std::uint32_t>(sound.samples_per_second * sound.block_align()));
    put16(out, static_cast<std::uint16_t>(sound.block_align()));
    put16(out, static_cast<std::uint16_t>(sound.bits_per_sample));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // The data length excludes the pad byte, though the RIFF length counts it.
    put32(out, data_size);
    out.insert(out.end(), sound.pcm.begin(), sound.pcm.end());
    if (data_size & 1)
        out.push_back(0);
    return out;
}

} // namespace platform
