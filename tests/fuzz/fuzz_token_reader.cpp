// Fuzz target: the two token readers, which cut every text file the program
// reads. The input is a short script of reader calls and a text; the script
// runs over the text with the stream reader, then with the data-file reader
// over the text as a file (with the file layer's buffer and with a stdio
// buffer of a few bytes) and as a text in memory. Every answer must fit its
// buffer, and the data-file reader must answer the same from every source.
#include "fuzz_support.h"

#include "core/data_file.h"
#include "core/token_reader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kCharsToAccept[] = "()[]{}\",# \n#<";

// A heap buffer of exactly the size a call is given, so that the sanitizers
// see a byte written past it.
struct Buffer {
    explicit Buffer(std::size_t n) : size(n), bytes(std::make_unique<char[]>(n))
    {
        std::memset(bytes.get(), 'Z', n);
    }
    std::size_t size;
    std::unique_ptr<char[]> bytes;
};

void check_text(const char* text, std::size_t size)
{
    FUZZ_CHECK(text != nullptr);
    FUZZ_CHECK(std::memchr(text, '\0', size) != nullptr);
}

void stream_step(std::uint8_t op)
{
    Buffer buffer(1 + (op >> 3));
    switch (op % 10) {
        case 0: check_text(ReadStreamToken(), TokenBufferSize); break;
        case 1: check_text(ReadStreamToken(buffer.bytes.get(), buffer.size), buffer.size); break;
        case 2: AcceptStreamChar(kCharsToAccept[(op >> 4) % (sizeof kCharsToAccept - 1)]); break;
        case 3:
            check_text(ReadUntilChar(buffer.bytes.get(), buffer.size, (op & 16) ? ' ' : '\n'), buffer.size);
            break;
        case 4:
            check_text(ReadDelimited(buffer.bytes.get(), buffer.size, '\n', (op >> 4) * 7u), buffer.size);
            break;
        case 5: FUZZ_CHECK(ReadIndent() >= 0); break;
        case 6: {
            int c = SkipBlanks();
            FUZZ_CHECK(c >= -1 && c <= 255);
            break;
        }
        case 7: TokenPending = true; break;
        case 8: FUZZ_CHECK(ReadIntegerFromFile(TokenStream, (op & 16) != 0) >= -1); break;
        case 9: FUZZ_CHECK(ReadTextByte(TokenStream) >= -1); break;
    }
}

// One call of the data-file reader, its answer written to the transcript.
void data_step(std::uint8_t op, const char** cursor, std::string& transcript)
{
    switch (op % 8) {
        case 0: transcript += std::to_string(ReadSourceChar(cursor)); break;
        case 1: transcript += std::to_string(PeekNonBlankChar(cursor)); break;
        case 2: transcript += ReadDataToken(cursor); break;
        case 3: transcript += ReadRestOfLine(cursor); break;
        case 4: {
            int delimiter = -1;
            transcript += ReadTokenUntil(cursor, (op >> 3) & 63, &delimiter);
            transcript += ":" + std::to_string(delimiter);
            break;
        }
        case 5:
            transcript +=
                AcceptDataChar(kCharsToAccept[(op >> 3) % (sizeof kCharsToAccept - 1)], cursor) ? "+" : "-";
            break;
        case 6: CommentsOff = !CommentsOff; break;
        case 7: TokenPending = true; break;
    }
    check_text(TokenBuffer, TokenBufferSize);
    transcript += '\x01';
}

// Runs the script over the text from the open data file (cursor null) or
// from memory, where the cursor must stay between the text's start and its
// terminator; answers the transcript.
std::string run_data_reader(const std::vector<std::uint8_t>& script, std::size_t steps, const char** cursor)
{
    const char* begin = cursor ? *cursor : nullptr;
    const char* end = begin ? begin + std::strlen(begin) : nullptr;
    TokenPending = false;
    CommentsOff = false;
    TokenBuffer[0] = '\0';
    std::string transcript;
    for (std::size_t i = 0; i < steps; ++i) {
        data_step(script[i % script.size()], cursor, transcript);
        if (cursor)
            FUZZ_CHECK(*cursor >= begin && *cursor <= end);
    }
    CommentsOff = false;
    TokenPending = false;
    return transcript;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    std::vector<std::uint8_t> script(1 + input.byte() % 32);
    for (std::uint8_t& op : script)
        op = input.byte();
    std::string text(input.rest());
    std::string path = fuzz::WriteFile("tokens.txt", text);
    // Enough calls to read every byte, and a few more at the end.
    const std::size_t steps = 2 * text.size() + 2 * script.size() + 8;

    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    SetTokenStream(file);
    TokenBuffer[0] = '\0';
    for (std::size_t i = 0; i < steps; ++i)
        stream_step(script[i % script.size()]);
    TokenStream = nullptr;
    TokenPending = false;
    std::fclose(file);

    FUZZ_CHECK(OpenDataFile(path.c_str(), false) != nullptr);
    std::string from_file = run_data_reader(script, steps, nullptr);
    CloseDataFile();

    // The same file through a stdio buffer of a few bytes, which cuts runs,
    // CR LF pairs and comments at every place: the same answers.
    char small_buffer[16];
    CurrentDataFile = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(CurrentDataFile != nullptr);
    std::setvbuf(CurrentDataFile, small_buffer, _IOFBF, 1 + script[0] % sizeof small_buffer);
    FUZZ_CHECK(run_data_reader(script, steps, nullptr) == from_file);
    CloseDataFile();

    const char* cursor = text.c_str();
    std::string from_memory = run_data_reader(script, steps, &cursor);
    // The text in memory ends at its first zero byte, where the file goes on.
    if (text.find('\0') == std::string::npos)
        FUZZ_CHECK(from_file == from_memory);
    return 0;
}
