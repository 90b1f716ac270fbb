// Data files and token streams are read from start to end through a 64 KB
// buffer of their own: a whole file takes a read call per 64 KB, and the
// readers cut the same tokens from it.
#include "core/data_file.h"
#include "core/token_reader.h"
#include "platform/file_streams.h"
#include "platform/file_system.h"
#include "support/read_counter.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The data-file opener and the token stream give their files the buffer; a
// reader cutting a long file gets every token either way.
TEST(FileStreams, DataFilesAndTokenStreamsReadWholeFilesInLargeBlocks)
{
    TempFolder folder(TempFolder::Enter::Yes);
    const std::string text = LongTreeLines();
    folder.write("long.txt", text);
    const std::string path = (folder.path() / "long.txt").string();

    ReadCounter counter;
    ASSERT_NE(OpenDataFile(path.c_str(), false), nullptr);
    int data_tokens = 0;
    while (PeekNonBlankChar(nullptr) != 0) {
        ReadDataToken(nullptr);
        ++data_tokens;
    }
    CloseDataFile();
    const int data_reads = counter.count();

    counter.reset();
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
    const int stream_reads = counter.count();

    const int fills = static_cast<int>((text.size() + kSequentialBufferBytes - 1) / kSequentialBufferBytes);
    EXPECT_LE(data_reads, fills + 1);
    EXPECT_LE(stream_reads, fills + 1);
    // Two tokens a line.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(data_tokens, 2 * lines);
    EXPECT_EQ(stream_tokens, 2 * lines);
}

} // namespace
