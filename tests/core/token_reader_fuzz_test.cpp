// Random bytes and overlong tokens through every token reader, from files and
// from texts in memory: no read may leave its buffer or run past a text's
// terminator (the sanitizer build checks the bounds; these checks the results).
#include "core/data_file.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "token_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Random bytes weighted towards the characters the readers treat specially.
std::string random_bytes(std::mt19937& random, std::size_t length)
{
    // The modulus below uses the size less one, so the literal's own terminator is not picked from
    // here. NULs can still come from the branch that takes any byte value.
    static const char kSpecial[] = " \t\r\n\"#()[]{}<>,.:;~&|-0123456789";
    std::string bytes(length, '\0');
    for (char& c : bytes) {
        // Of the four picks, 0 gives a special character, 1 any byte, and 2 and 3 a lower-case
        // letter, so about half the text forms ordinary words.
        unsigned pick = random() % 4;
        if (pick == 0)
            c = kSpecial[random() % (sizeof kSpecial - 1)];
        else if (pick == 1)
            c = static_cast<char>(random() % 256);
        else
            c = static_cast<char>('a' + random() % 26);
    }
    return bytes;
}

// Long runs of one kind of token, longer than any buffer.
std::string overlong_tokens(std::mt19937& random)
{
    std::string bytes;
    for (int i = 0; i < 6; ++i) {
        // From 300 to 3299 bytes, so six runs give between 1800 and 19794 bytes before separators
        // and quotes.
        std::size_t length = 300 + random() % 3000;
        switch (random() % 4) {
            case 0: bytes += std::string(length, 'x'); break;
            case 1: bytes += "\"" + std::string(length, 'q'); break; // maybe never closed
            case 2: bytes += std::string(length, '7'); break;
            case 3: bytes += std::string(length, '\xe9'); break;
        }
        bytes += (random() % 2) ? " " : "\r\n";
    }
    return bytes;
}

// Looks for the terminator within `size` bytes only, where strlen would run on past a missing one.
// A failed ASSERT leaves just this function, so callers that must stop have to ask
// HasFatalFailure.
void expect_terminated(const char* text, std::size_t size)
{
    ASSERT_NE(std::memchr(text, '\0', size), nullptr) << "text runs past its buffer";
}

// One random read of the stream reader; buffers of the exact asked size live
// on the heap so that the sanitizer sees any byte written past them.
void random_stream_read(std::mt19937& random)
{
    std::size_t size = 1 + random() % 100;
    auto own = std::make_unique<char[]>(size);
    // make_unique zeroes the array, and those zeros would hide a terminator that a reader failed
    // to write.
    std::memset(own.get(), 'Z', size);
    own[0] = '\0'; // a waiting token comes back in the caller's buffer unchanged
    switch (random() % 9) {
        case 0: expect_terminated(ReadStreamToken(), TokenBufferSize); break;
        case 1: expect_terminated(ReadStreamToken(own.get(), size), size); break;
        case 2: AcceptStreamChar(static_cast<int>(random() % 256)); break;
        case 3: expect_terminated(ReadUntilChar(own.get(), size, '\n'), size); break;
        // The last argument goes up to 1999 while the buffer has at most 100 bytes, so the size
        // has to limit the writing.
        case 4: expect_terminated(ReadDelimited(own.get(), size, '\n', random() % 2000), size); break;
        case 5: EXPECT_GE(ReadIndent(), 0); break;
        case 6: {
            int c = SkipBlanks();
            // Either -1 or a byte as an unsigned value; a sign-extended high byte such as 0xE9
            // would show up as -23.
            EXPECT_GE(c, -1);
            EXPECT_LE(c, 255);
            break;
        }
        // One time in four the next read finds a token marked as waiting, whatever was read
        // before.
        case 7: TokenPending = (random() % 4) == 0; break;
        case 8:
            if (TokenStream)
                ReadIntegerFromFile(TokenStream, random() % 2);
            expect_terminated(TokenBuffer, TokenBufferSize);
            break;
    }
}

// One random read of the data-file reader.
void random_data_read(std::mt19937& random, const char** cursor)
{
    // A null cursor makes the readers use CurrentDataFile; otherwise they move the caller's cursor
    // through the text.
    int delimiter = 0;
    switch (random() % 8) {
        case 0: expect_terminated(ReadDataToken(cursor), TokenBufferSize); break;
        case 1: expect_terminated(ReadRestOfLine(cursor), TokenBufferSize); break;
        case 2:
            expect_terminated(ReadTokenUntil(cursor, static_cast<int>(random() % 64), &delimiter),
                              TokenBufferSize);
            // The delimiter must come back as an unsigned byte value, also at the end of the
            // input.
            EXPECT_GE(delimiter, 0);
            EXPECT_LE(delimiter, 255);
            break;
        case 3: AcceptDataChar(static_cast<int>(random() % 256), cursor); break;
        case 4: PeekNonBlankChar(cursor); break;
        case 5: ReadSourceChar(cursor); break;
        // Changes comment handling between reads, so one text is read partly with comments and
        // partly without.
        case 6: CommentsOff = (random() % 2) == 0; break;
        case 7: TokenPending = (random() % 4) == 0; break;
    }
}

class TokenReaderFuzz : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so this is constructed before the test body
    // and destroyed after it.
    TokenReaderState state_;
};

TEST_F(TokenReaderFuzz, StreamReaderStaysInBoundsOnRandomInput)
{
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(20240501);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = (round % 3 == 0) ? overlong_tokens(random) : random_bytes(random, random() % 600);
        ByteStream stream(bytes);
        SetTokenStream(stream.file());
        // The reads go on long after short inputs are used up, so reading at the end of the file
        // is covered as well.
        for (int step = 0; step < 200 && !::testing::Test::HasFatalFailure(); ++step)
            random_stream_read(random);
        // The global must let go of the file before `stream` is destroyed at the end of the round.
        TokenStream = nullptr;
        // A token still marked as waiting would be handed out in the next round in place of a
        // fresh read.
        TokenPending = false;
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "round " << round;
    }
}

TEST_F(TokenReaderFuzz, DataReaderStaysInBoundsOnRandomTexts)
{
    std::mt19937 random(77);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = (round % 3 == 0) ? overlong_tokens(random) : random_bytes(random, random() % 600);
        // A heap copy of exactly the text and its terminator.
        std::size_t length = std::strlen(bytes.c_str());
        // The length stops at the first NUL, so the block is often shorter than `bytes`, and a
        // read past the terminator leaves the allocation.
        auto text = std::make_unique<char[]>(length + 1);
        std::memcpy(text.get(), bytes.c_str(), length + 1);
        const char* cursor = text.get();
        for (int step = 0; step < 200; ++step) {
            random_data_read(random, &cursor);
            ASSERT_GE(cursor, text.get()) << "round " << round;
            // The cursor may rest on the terminator, at offset `length`, but not beyond it.
            ASSERT_LE(cursor, text.get() + length) << "round " << round;
        }
        TokenPending = false;
    }
}

TEST_F(TokenReaderFuzz, DataReaderStaysInBoundsOnRandomFiles)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = (round % 3 == 0) ? overlong_tokens(random) : random_bytes(random, random() % 600);
        ByteStream stream(bytes);
        // Ownership passes to CurrentDataFile, so CloseDataFile below ends the file's life and not
        // `stream`.
        CurrentDataFile = stream.release();
        for (int step = 0; step < 200 && !::testing::Test::HasFatalFailure(); ++step)
            random_data_read(random, nullptr);
        CloseDataFile();
        TokenPending = false;
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "round " << round;
    }
}

TEST_F(TokenReaderFuzz, TextUtilitiesStayInBoundsOnRandomTexts)
{
    std::mt19937 random(99);
    for (int round = 0; round < 500; ++round) {
        std::string bytes = random_bytes(random, random() % 120);
        std::size_t length = std::strlen(bytes.c_str());
        auto text = std::make_unique<char[]>(length + 1);
        std::memcpy(text.get(), bytes.c_str(), length + 1);
        char* trimmed = TrimBlanks(text.get());
        ASSERT_LE(std::strlen(trimmed), length);

        // TrimBlanks has edited the text in place, so the next helper gets a fresh copy.
        std::memcpy(text.get(), bytes.c_str(), length + 1);
        ParseKeepOptions(random_bytes(random, random() % 12).c_str());
        int deleted = ApplyKeepOptions(text.get());
        // The cast keeps the comparison signed; against an unsigned length, the -1 for no deletion
        // would turn into a huge number.
        ASSERT_LT(deleted, static_cast<int>(length) + 1);
        // Keeping characters may replace or drop them but must not lengthen the text.
        ASSERT_LE(std::strlen(text.get()), length);

        // Unquoted text comes back as the same pointer, in a block that may be smaller than
        // TokenBufferSize; the search ends at the terminator.
        expect_terminated(StripQuotes(text.get()), TokenBufferSize);
    }
}

} // namespace
