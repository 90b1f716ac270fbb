// read_counter.h: counts the read calls under the file layer's streams, and
// a long text of tree lines for the tests that read files whole.
#pragma once

#include "platform/file_syscalls.h"

#include <string>

#include <unistd.h>

// While it lives, every read call under the layer's streams is counted.
class ReadCounter {
public:
    ReadCounter() // the guard keeps the table as it was before the count is put in
    {
        calls() = 0;
        FileSystemCalls().read_file = counting_read;
    }
    int count() const { return calls(); }
    void reset() { calls() = 0; }

private:
    static int& calls()
    {
        static int n = 0;
        return n;
    }
    static ssize_t counting_read(int fd, void* buffer, size_t size)
    {
        ++calls();
        return ::read(fd, buffer, size);
    }
    FileSyscallOverride guard_;
};

// 300 KB of lines of two tokens each, a label and a quoted word with a
// blank, so that any buffer needs several fills.
inline std::string LongTreeLines()
{
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += "NP,sing \"w " + std::to_string(i) + "\"\r\n";
    return text;
}
