// file_streams.cpp: stdio streams over descriptors, made with fopencookie so
// that every read, write, seek and close runs through the call table. A small
// registry maps each open stream of ours to its descriptor and path; the close
// function takes the stream out of it, however the stream is closed.
#include "platform/file_streams.h"

#include "platform/file_syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct Cookie {
    int fd;
    std::string path;
    std::FILE* stream = nullptr;
    // Set by the first read, write or seek: a buffer may be given only before it.
    bool used = false;
    // The buffer of a stream read from start to end (UseSequentialBuffer);
    // stdio's own block otherwise.
    std::unique_ptr<char[]> buffer;
};

std::mutex g_registry_lock;
std::unordered_map<std::FILE*, Cookie*>& registry()
{
    static auto* streams = new std::unordered_map<std::FILE*, Cookie*>;
    return *streams;
}

Cookie* cookie_of(std::FILE* file)
{
    std::lock_guard<std::mutex> lock(g_registry_lock);
    auto found = registry().find(file);
    return found == registry().end() ? nullptr : found->second;
}

ssize_t cookie_read(void* cookie, char* buffer, size_t size)
{
    static_cast<Cookie*>(cookie)->used = true;
    const int fd = static_cast<Cookie*>(cookie)->fd;
    for (;;) {
        ssize_t n = FileSystemCalls().read_file(fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

// stdio wants every byte written, or 0 for an error.
ssize_t cookie_write(void* cookie, const char* buffer, size_t size)
{
    static_cast<Cookie*>(cookie)->used = true;
    const int fd = static_cast<Cookie*>(cookie)->fd;
    size_t done = 0;
    while (done < size) {
        ssize_t n = FileSystemCalls().write_file(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int cookie_seek(void* cookie, off64_t* offset, int whence)
{
    static_cast<Cookie*>(cookie)->used = true;
    off_t at =
        FileSystemCalls().seek_file(static_cast<Cookie*>(cookie)->fd, static_cast<off_t>(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int cookie_close(void* raw)
{
    auto* cookie = static_cast<Cookie*>(raw);
    {
        std::lock_guard<std::mutex> lock(g_registry_lock);
        auto found = registry().find(cookie->stream);
        if (found != registry().end() && found->second == cookie)
            registry().erase(found);
    }
    int result = FileSystemCalls().close_file(cookie->fd);
    delete cookie;
    return result == 0 ? 0 : EOF;
}

int open_flags(const char* mode)
{
    bool plus = false;
    for (const char* m = mode + 1; *m; ++m)
        plus = plus || *m == '+';
    int flags = O_CLOEXEC | (plus ? O_RDWR : (*mode == 'r' ? O_RDONLY : O_WRONLY));
    if (*mode == 'w')
        flags |= O_CREAT | O_TRUNC;
    else if (*mode == 'a')
        flags |= O_CREAT | O_APPEND;
    return flags;
}

} // namespace

std::FILE* OpenStream(const char* path, const char* mode)
{
    if (!path || !mode || (*mode != 'r' && *mode != 'w' && *mode != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = ::open(path, open_flags(mode), 0666);
    if (fd < 0)
        return nullptr;
    auto* cookie = new Cookie{fd, path, nullptr, false, nullptr};
    std::FILE* stream = fopencookie(cookie, mode, {cookie_read, cookie_write, cookie_seek, cookie_close});
    if (!stream) {
        const int error = errno;
        ::close(fd);
        delete cookie;
        errno = error;
        return nullptr;
    }
    cookie->stream = stream;
    // The stream keeps stdio's own buffer (BUFSIZ bytes, filled a block at a
    // time): the index and tree readers seek often, and a larger buffer read
    // again after every seek costs them more than it saves sequential reads.
    // stdio gives a stream of ours its own buffer of BUFSIZ bytes at the
    // first read or write (a cookie stream has no block size to go by), so a
    // stream opened only to be mapped or looked at costs no buffer.
    std::lock_guard<std::mutex> lock(g_registry_lock);
    registry()[stream] = cookie;
    return stream;
}

bool UseSequentialBuffer(std::FILE* file)
{
    Cookie* cookie = file ? cookie_of(file) : nullptr;
    if (!cookie || cookie->used || cookie->buffer)
        return false;
    // stdio never frees a buffer it was given, and does not touch it once
    // the close function has run, so the cookie owns it and frees it there.
    auto buffer = std::make_unique<char[]>(kSequentialBufferBytes);
    if (std::setvbuf(file, buffer.get(), _IOFBF, kSequentialBufferBytes) != 0)
        return false;
    cookie->buffer = std::move(buffer);
    return true;
}

int StreamDescriptor(std::FILE* file)
{
    if (!file)
        return -1;
    if (Cookie* cookie = cookie_of(file))
        return cookie->fd;
    return fileno(file);
}

const char* StreamPath(std::FILE* file)
{
    Cookie* cookie = cookie_of(file);
    return cookie ? cookie->path.c_str() : nullptr;
}

FileStatus StreamWriteStatus(std::FILE* file)
{
    return !file || std::ferror(file) ? FileStatus::WriteFailed : FileStatus::Ok;
}

FileStatus SyncStream(std::FILE* file)
{
    if (!file || std::fflush(file) != 0 || std::ferror(file))
        return FileStatus::WriteFailed;
    const int fd = StreamDescriptor(file);
    if (fd >= 0 && FileSystemCalls().flush_file(fd) != 0)
        return FileStatus::WriteFailed;
    return FileStatus::Ok;
}

FileStatus CloseStream(std::FILE* file)
{
    if (!file)
        return FileStatus::WriteFailed;
    const bool failed = std::ferror(file) != 0;
    return std::fclose(file) == 0 && !failed ? FileStatus::Ok : FileStatus::WriteFailed;
}
