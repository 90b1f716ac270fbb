// Data files and token streams are read from start to end through a 64 KB
// buffer of their own: a whole file takes a read call per 64 KB, and the
// readers cut the same tokens from it.
#include "core/data_file.h"
#include "core/token_reader.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <unistd.h>

namespace {

int g_reads = 0;

ssize_t counting_read(int fd, void* buffer, size_t size)
{
    ++g_reads;
    return ::read(fd, buffer, size);
}

// 300 KB of lines of two tokens each: a label and a quoted word with a blank.
std::string long_text()
{
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += "NP,sing \"w " + std::to_string(i) + "\"\r\n";
    return text;
}

// The data-file opener and the token stream give their files the buffer; a
// reader cutting a long file gets every token either way.
TEST(FileStreams, DataFilesAndTokenStreamsReadWholeFilesInLargeBlocks)
{
    TempFolder folder(TempFolder::Enter::Yes);
    const std::string text = long_text();
    folder.write("long.txt", text);
    const std::string path = (folder.path() / "long.txt").string();

    FileSyscallOverride guard;
    FileSystemCalls().read_file = counting_read;

    g_reads = 0;
    ASSERT_NE(OpenDataFile(path.c_str(), false), nullptr);
    int data_tokens = 0;
    while (PeekNonBlankChar(nullptr) != 0) {
        ReadDataToken(nullptr);
        ++data_tokens;
    }
    CloseDataFile();
    const int data_reads = g_reads;

    g_reads = 0;
    std::FILE* file = FileOpen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    SetTokenStream(file);
    int stream_tokens = 0;
    while (SkipBlanks() >= 0) {
        ReadStreamToken();
        ++stream_tokens;
    }
    TokenStream = nullptr;
    std::fclose(file);
    const int stream_reads = g_reads;

    const int fills = static_cast<int>((text.size() + kSequentialBufferBytes - 1) / kSequentialBufferBytes);
    EXPECT_LE(data_reads, fills + 1);
    EXPECT_LE(stream_reads, fills + 1);
    // Two tokens a line.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(data_tokens, 2 * lines);
    EXPECT_EQ(stream_tokens, 2 * lines);
}

} // namespace
