// file_faults.cpp: one table entry replaced by a counting double.
#include "file_faults.h"

#include <cerrno>

#include "platform/file_syscalls.h"

namespace {

// Counts the calls of one kind made through the shared file table and fails a chosen one. The
// constructor copies the whole table here and points one entry at its double; the double counts,
// then fails or forwards through this copy, and the destructor writes the copy back. Copy and
// counter are file-wide, so only one FileFault may be alive at a time.
FileSyscalls g_saved;
FileFault::Call g_call = FileFault::Call::Read;
int g_nth = 0;
int g_calls = 0;

// True when this call is the one to fail.
bool fails() { return ++g_calls == g_nth; }

ssize_t read_file(int fd, void* buffer, size_t size)
{
    if (fails()) {
        errno = EIO;
        return -1;
    }
    return g_saved.read_file(fd, buffer, size);
}

ssize_t write_file(int fd, const void* buffer, size_t size)
{
    if (fails()) {
        errno = EIO;
        return -1;
    }
    return g_saved.write_file(fd, buffer, size);
}

int flush_file(int fd)
{
    if (fails()) {
        errno = EIO;
        return -1;
    }
    return g_saved.flush_file(fd);
}

int close_file(int fd)
{
    if (fails()) {
        // The real close runs first so that the descriptor is released; errno is set after it
        // because close may change errno itself.
        g_saved.close_file(fd);
        errno = EIO;
        return -1;
    }
    return g_saved.close_file(fd);
}

int rename_file(const char* from, const char* to)
{
    if (fails()) {
        errno = EIO;
        return -1;
    }
    return g_saved.rename_file(from, to);
}

} // namespace

FileFault::FileFault(Call call, int nth)
{
    // Saved before an entry is replaced, or the double would forward to itself. With nth 2 the
    // first call is forwarded, the second fails and the third is forwarded again.
    g_saved = FileSystemCalls();
    g_call = call;
    g_nth = nth;
    g_calls = 0;
    FileSyscalls& calls = FileSystemCalls();
    switch (call) {
        case Call::Read: calls.read_file = read_file; break;
        case Call::Write: calls.write_file = write_file; break;
        case Call::Flush: calls.flush_file = flush_file; break;
        case Call::Close: calls.close_file = close_file; break;
        case Call::Rename: calls.rename_file = rename_file; break;
    }
}

FileFault::~FileFault() { FileSystemCalls() = g_saved; }

bool FileFault::fired() const { return g_calls >= g_nth; }

int FileFault::calls() const { return g_calls; }

const char* FileFaultName(FileFault::Call call)
{
    switch (call) {
        case FileFault::Call::Read: return "read";
        case FileFault::Call::Write: return "write";
        case FileFault::Call::Flush: return "flush";
        case FileFault::Call::Close: return "close";
        case FileFault::Call::Rename: return "rename";
    }
    return "?";
}
