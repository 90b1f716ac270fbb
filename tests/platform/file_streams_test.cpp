// Tests of the streams the file layer hands out: the larger buffer of a file
// read from start to end, and when a stream may take it.
#include "platform/file_streams.h"
#include "platform/file_system.h"
#include "support/read_counter.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The whole stream, a byte at a time, and the read calls it took.
std::string read_all(std::FILE* file, int& reads)
{
    ReadCounter counter;
    std::string bytes;
    for (int c; (c = std::getc(file)) != EOF;)
        bytes += static_cast<char>(c);
    reads = counter.count();
    return bytes;
}

TEST(FileStreams, SequentialBufferReadsTheSameBytesInFewerCalls)
{
    TempFolder folder(TempFolder::Enter::Yes);
    const std::string text = LongTreeLines();
    folder.write("long.txt", text);

    std::FILE* plain = FileOpen("long.txt", "rb");
    ASSERT_NE(plain, nullptr);
    int plain_reads = 0;
    EXPECT_EQ(read_all(plain, plain_reads), text);
    std::fclose(plain);

    std::FILE* sequential = FileOpen("long.txt", "rb");
    ASSERT_NE(sequential, nullptr);
    ASSERT_TRUE(UseSequentialBuffer(sequential));
    int sequential_reads = 0;
    EXPECT_EQ(read_all(sequential, sequential_reads), text);
    std::fclose(sequential);

    // Each fill takes the whole buffer, and one more call sees the end.
    const int fills = static_cast<int>((text.size() + kSequentialBufferBytes - 1) / kSequentialBufferBytes);
    EXPECT_EQ(sequential_reads, fills + 1);
    EXPECT_GT(plain_reads, 2 * sequential_reads);
}

TEST(FileStreams, SequentialBufferOnlyForAFreshStreamOfOurs)
{
    TempFolder folder(TempFolder::Enter::Yes);
    folder.write("a.txt", "abc");

    EXPECT_FALSE(UseSequentialBuffer(nullptr));
    std::FILE* foreign = std::tmpfile();
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(UseSequentialBuffer(foreign));
    std::fclose(foreign);

    struct Case {
        const char* what;
        void (*use)(std::FILE*);
    };
    const Case cases[] = {
        {"read", [](std::FILE* f) { EXPECT_EQ(std::getc(f), 'a'); }},
        {"sought", [](std::FILE* f) { EXPECT_EQ(std::fseek(f, 1, SEEK_SET), 0); }},
        {"given one already", [](std::FILE* f) { EXPECT_TRUE(UseSequentialBuffer(f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* file = FileOpen("a.txt", "rb");
        ASSERT_NE(file, nullptr);
        c.use(file);
        EXPECT_FALSE(UseSequentialBuffer(file));
        // The stream reads on as before.
        std::string rest;
        for (int ch; (ch = std::getc(file)) != EOF;)
            rest += static_cast<char>(ch);
        EXPECT_FALSE(rest.empty());
        EXPECT_EQ(std::string("abc").substr(3 - rest.size()), rest);
        std::fclose(file);
    }
}

} // namespace
