// The token readers take runs of ordinary bytes straight from a stream's
// buffer and leave every byte that needs a decision to the byte-by-byte path.
// The same reads through streams whose buffers hold from one byte to many
// (so that runs, CR LF pairs and comments are cut at every place), and for
// the data-file reader from the same text in memory, must give the same
// results and leave the file at the same place.
#include "core/data_file.h"
#include "core/token_reader.h"
#include "token_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Text of the shape the readers meet, with every special byte often: line
// ends of both kinds and lone CRs, comments, quotes, brackets, NULs (when
// `nul`), long tokens.
std::string random_text(std::mt19937& random, bool nul)
{
    static const char* const kPieces[] = {" ",    "\t",    "\r\n", "\n",     "\r",    "#",   "# note\r\n",
                                          "\"",   "\"q\"", ")",    "]",      "}",     "(",   "NP,sing",
                                          "x",    "word",  "<",    ",",      ".",     ":",   "~",
                                          "\xe9", "12",    "-",    "\t\t\t", "\"a b", "a#b", "\r\r\n"};
    std::string text;
    const std::size_t pieces = 20 + random() % 400;
    for (std::size_t i = 0; i < pieces; ++i) {
        if (random() % 40 == 0)
            text += std::string(300 + random() % 300, static_cast<char>('a' + random() % 26));
        else if (nul && random() % 30 == 0)
            text += '\0';
        else
            text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    }
    return text;
}

// A file holding the text, opened for reading with a buffer of `buffer`
// bytes (0: the library's own), which lives until the next call.
std::FILE* open_with_buffer(const std::string& text, std::size_t buffer)
{
    static std::vector<char> storage;
    // A name of this process's own: the tests of this file run side by side.
    const std::string path =
        ::testing::TempDir() + "token_reader_buffer_" + std::to_string(getpid()) + ".txt";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return nullptr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::remove(path.c_str()); // the open file stays readable
    if (in && buffer > 0) {
        storage.assign(buffer, '\0');
        std::setvbuf(in, storage.data(), _IOFBF, buffer);
    }
    return in;
}

std::string token_text(const char* token) { return std::string(token) + "|"; }

// A run of data-file reads chosen by the seed; each result and, reading a
// file, the place in it go into the log.
std::vector<std::string> data_reads(unsigned seed, const char** cursor)
{
    std::mt19937 random(seed);
    std::vector<std::string> log;
    for (int step = 0; step < 400; ++step) {
        std::string entry;
        switch (random() % 8) {
            case 0:
            case 1: entry = "token " + token_text(ReadDataToken(cursor)); break;
            case 2: entry = "peek " + std::to_string(PeekNonBlankChar(cursor)); break;
            case 3: entry = "accept ) " + std::to_string(AcceptDataChar(')', cursor)); break;
            case 4: entry = "accept \" " + std::to_string(AcceptDataChar('"', cursor)); break;
            case 5: entry = "line " + token_text(ReadRestOfLine(cursor)); break;
            case 6: {
                int delimiter = -1;
                const int mask = static_cast<int>(random() % 64);
                entry = "until " + token_text(ReadTokenUntil(cursor, mask, &delimiter)) +
                        std::to_string(delimiter);
                break;
            }
            default: entry = "char " + std::to_string(ReadSourceChar(cursor)); break;
        }
        if (CurrentDataFile)
            entry += " @" + std::to_string(std::ftell(CurrentDataFile));
        log.push_back(entry);
    }
    return log;
}

std::vector<std::string> stream_reads(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::string> log;
    char small[6];
    for (int step = 0; step < 400; ++step) {
        std::string entry;
        switch (random() % 8) {
            case 0:
            case 1: entry = "token " + token_text(ReadStreamToken()); break;
            case 2: entry = "small " + token_text(ReadStreamToken(small, sizeof small)); break;
            case 3: entry = "skip " + std::to_string(SkipBlanks()); break;
            case 4: entry = "accept ) " + std::to_string(AcceptStreamChar(')')); break;
            case 5: entry = "accept \" " + std::to_string(AcceptStreamChar('"')); break;
            case 6: entry = "indent " + std::to_string(ReadIndent()); break;
            default: entry = "until " + token_text(ReadDelimited(nullptr, 0, '\n', 20)); break;
        }
        entry += " @" + std::to_string(std::ftell(TokenStream));
        log.push_back(entry);
    }
    return log;
}

constexpr std::size_t kBuffers[] = {1, 2, 3, 5, 64, 0};

} // namespace

TEST(TokenReaderBuffer, DataFileReadsAgreeAtEveryBufferSizeAndWithTheTextInMemory)
{
    std::mt19937 random(2104);
    for (int round = 0; round < 150; ++round) {
        const bool nul = round % 3 == 0;
        const std::string text = random_text(random, nul);
        const unsigned seed = static_cast<unsigned>(random());
        const bool commentsOff = round % 4 == 1;
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> first;
        for (std::size_t buffer : kBuffers) {
            SCOPED_TRACE("buffer " + std::to_string(buffer));
            TokenReaderState state;
            CommentsOff = commentsOff;
            CurrentDataFile = open_with_buffer(text, buffer);
            ASSERT_NE(CurrentDataFile, nullptr);
            std::vector<std::string> log = data_reads(seed, nullptr);
            if (first.empty())
                first = log;
            else
                ASSERT_EQ(log, first);
        }
        if (nul)
            continue; // a text in memory ends at its first NUL
        TokenReaderState state;
        CommentsOff = commentsOff;
        const char* cursor = text.c_str();
        std::vector<std::string> memory = data_reads(seed, &cursor);
        ASSERT_EQ(memory.size(), first.size());
        for (std::size_t i = 0; i < memory.size(); ++i) {
            // The file's log carries its places; the text's results are the same.
            ASSERT_EQ(memory[i], first[i].substr(0, first[i].rfind(" @"))) << "read " << i;
        }
    }
}

TEST(TokenReaderBuffer, StreamReadsAgreeAtEveryBufferSize)
{
    std::mt19937 random(2105);
    for (int round = 0; round < 150; ++round) {
        const std::string text = random_text(random, round % 3 == 0);
        const unsigned seed = static_cast<unsigned>(random());
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> first;
        for (std::size_t buffer : kBuffers) {
            SCOPED_TRACE("buffer " + std::to_string(buffer));
            TokenReaderState state;
            std::FILE* file = open_with_buffer(text, buffer);
            ASSERT_NE(file, nullptr);
            SetTokenStream(file);
            std::vector<std::string> log = stream_reads(seed);
            std::fclose(file);
            TokenStream = nullptr;
            if (first.empty())
                first = log;
            else
                ASSERT_EQ(log, first);
        }
    }
}
