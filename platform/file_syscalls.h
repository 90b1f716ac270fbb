// file_syscalls.h: the system calls of the file layer, behind one replaceable
// table so that tests can make any open, read, write, flush, close, stat,
// rename or remove fail on cue.
//
// Every file_*.cpp goes through FileSystemCalls() instead of calling the C
// library directly, and so do the streams the layer opens (file_streams.h):
// their reads, writes, seeks, flushes and closes are the entries below. A test
// swaps one entry for a failing double and puts the defaults back with
// ResetFileSystemCalls() (or a FileSyscallOverride guard).
#pragma once

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

struct FileSyscalls {
    int (*stat_path)(const char* path, struct stat* info); // follows links
    int (*stat_open_file)(int fd, struct stat* info);
    std::FILE* (*open_file)(const char* path, const char* mode);
    DIR* (*open_folder)(const char* path);
    struct dirent* (*read_folder)(DIR* folder);
    int (*close_folder)(DIR* folder);
    int (*make_folder)(const char* path, mode_t mode);
    int (*remove_folder)(const char* path);
    int (*unlink_file)(const char* path);
    int (*rename_file)(const char* from, const char* to);
    int (*change_mode)(const char* path, mode_t mode);
    int (*change_folder)(const char* path);
    char* (*current_folder)(char* buffer, size_t size);
    int (*set_file_times)(int fd, const struct timespec times[2]);
    // The descriptor calls under the layer's streams: as read(2), write(2)
    // and lseek(2); `flush_file` makes the bytes written reach the disk
    // (fsync(2)); `close_file` as close(2).
    ssize_t (*read_file)(int fd, void* buffer, size_t size);
    ssize_t (*write_file)(int fd, const void* buffer, size_t size);
    off_t (*seek_file)(int fd, off_t offset, int whence);
    int (*flush_file)(int fd);
    int (*close_file)(int fd);
};

// The live table; entries may be replaced by tests.
FileSyscalls& FileSystemCalls();
// Puts every entry back to the C library's function.
void ResetFileSystemCalls();

// Replaces the whole table for the guard's lifetime.
class FileSyscallOverride {
public:
    FileSyscallOverride() : saved_(FileSystemCalls()) {}
    ~FileSyscallOverride() { FileSystemCalls() = saved_; }
    FileSyscallOverride(const FileSyscallOverride&) = delete;
    FileSyscallOverride& operator=(const FileSyscallOverride&) = delete;

private:
    FileSyscalls saved_;
};
