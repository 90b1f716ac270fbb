// Fuzz target: the byte-level readers of an index's SID file (keys, offset
// numbers, line ends) and of a posting set's header "count[total]". The input
// is a script of calls up to the first zero byte, then the file's bytes. Each
// script byte picks a call (its value modulo 5) and, above that, the key
// buffer's size or whether a number's separator is put back. Every call is
// held to a model read from the same bytes: what it answers and where it
// leaves the file; a key never passes its buffer (a heap block of exactly the
// size given, for the sanitizers to watch).
#include "fuzz_support.h"

#include "corpus/index_sid_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kMaxCalls = 256;

bool is_key_end(unsigned char c) { return c == SidKeyEnd || c == 255; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// A key: every byte up to its end byte (or the file's end) in the buffer,
// cut at size - 1 bytes and ended by a zero; the end byte is consumed.
void check_key(std::FILE* file, std::string_view bytes, std::size_t& at, std::size_t size)
{
    std::unique_ptr<char[]> buffer(size ? new char[size] : nullptr);
    bool whole = false;
    const std::size_t kept = ReadSidKey(file, buffer.get(), size, &whole);
    std::size_t end = at;
    while (end < bytes.size() && !is_key_end(static_cast<unsigned char>(bytes[end])))
        ++end;
    const std::size_t length = end - at;
    FUZZ_CHECK(whole == (end < bytes.size()));
    FUZZ_CHECK(kept == (size == 0 ? 0 : std::min(length, size - 1)));
    if (size > 0) {
        FUZZ_CHECK(std::memcmp(buffer.get(), bytes.data() + at, kept) == 0);
        FUZZ_CHECK(buffer[kept] == '\0');
    }
    at = whole ? end + 1 : end;
}

void check_skip(std::FILE* file, std::string_view bytes, std::size_t& at)
{
    SkipSidKey(file);
    while (at < bytes.size() && !is_key_end(static_cast<unsigned char>(bytes[at])))
        ++at;
    if (at < bytes.size())
        ++at;
}

// A number: the run of digits and "-" (any "-" makes it negative), then its
// separator; -1 for a run without digits or beyond an offset's range.
void check_number(std::FILE* file, std::string_view bytes, std::size_t& at, bool put_back)
{
    std::int32_t value = 0;
    const int separator = ReadSidNumber(file, value, put_back);
    bool negative = false, digits = false, too_large = false;
    std::uint64_t n = 0;
    for (; at < bytes.size() && (is_digit(static_cast<unsigned char>(bytes[at])) || bytes[at] == '-'); ++at) {
        if (bytes[at] == '-') {
            negative = true;
            continue;
        }
        digits = true;
        if (!too_large)
            n = n * 10 + static_cast<unsigned>(bytes[at] - '0');
        too_large = too_large || n > 0x7FFFFFFF;
    }
    const std::int64_t want = !digits || too_large ? -1 : (negative ? -static_cast<std::int64_t>(n) : n);
    FUZZ_CHECK(value == want);
    if (at == bytes.size()) {
        FUZZ_CHECK(separator == EOF);
        return;
    }
    FUZZ_CHECK(separator == static_cast<unsigned char>(bytes[at]));
    if (!put_back)
        ++at;
}

// A line end: "\n", or "\r" with the "\n" after it when there is one; any
// other byte is consumed and is none.
void check_line_end(std::FILE* file, std::string_view bytes, std::size_t& at)
{
    const bool end = ReadSidLineEnd(file);
    if (at == bytes.size()) {
        FUZZ_CHECK(!end);
        return;
    }
    const char c = bytes[at++];
    FUZZ_CHECK(end == (c == '\n' || c == '\r'));
    if (c == '\r' && at < bytes.size() && bytes[at] == '\n')
        ++at;
}

// A header: digits, "[", digits (none reads as 0), "]", each number within
// 32 bits. Where a refused header leaves the file is not promised: the model
// goes on from there.
void check_header(std::FILE* file, std::string_view bytes, std::size_t& at)
{
    std::uint32_t count = 7, total = 7;
    const bool read = ReadHitSetHeader(file, count, total);
    std::size_t i = at;
    const auto number = [&](bool need_digit, std::uint64_t& value) {
        const std::size_t from = i;
        value = 0;
        for (; i < bytes.size() && is_digit(static_cast<unsigned char>(bytes[i])); ++i)
            if (value <= 0xFFFFFFFFu)
                value = value * 10 + static_cast<unsigned>(bytes[i] - '0');
        return (!need_digit || i > from) && value <= 0xFFFFFFFFu;
    };
    std::uint64_t want_count = 0, want_total = 0;
    bool sound = number(true, want_count) && i < bytes.size() && bytes[i] == '[';
    if (sound) {
        ++i;
        sound = number(false, want_total) && i < bytes.size() && bytes[i] == ']';
    }
    FUZZ_CHECK(read == sound);
    const long now = std::ftell(file);
    FUZZ_CHECK(now >= static_cast<long>(at) && now <= static_cast<long>(bytes.size()));
    if (sound) {
        FUZZ_CHECK(count == want_count && total == want_total);
        FUZZ_CHECK(now == static_cast<long>(i + 1));
    }
    at = static_cast<std::size_t>(now);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    const std::string_view script = input.part('\0');
    const std::string_view bytes = input.rest();
    const std::string path = fuzz::WriteFile("index.SID", bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    std::size_t at = 0;
    int calls = 0;
    for (const char op : script) {
        if (++calls > kMaxCalls)
            break;
        const auto code = static_cast<unsigned char>(op);
        switch (code % 5) {
            case 0: check_key(file, bytes, at, code / 5 % 40); break;
            case 1: check_skip(file, bytes, at); break;
            case 2: check_number(file, bytes, at, (code / 5) & 1); break;
            case 3: check_line_end(file, bytes, at); break;
            default: check_header(file, bytes, at); break;
        }
        FUZZ_CHECK(std::ftell(file) == static_cast<long>(at));
    }
    std::fclose(file);
    return 0;
}
