// file_syscalls.cpp: the default entries of the file layer's call table.
#include "platform/file_syscalls.h"

#include "platform/file_streams.h"

namespace {

// Forwards each file operation to its C library or system call, apart from opening, which goes to
// the stream layer. The wrappers fill a constant default table, and a mutable copy of it is what
// callers reach through FileSystemCalls. Results and errno pass through unchanged, so callers do
// their own retries and error handling.
int stat_path(const char* path, struct stat* info) { return ::stat(path, info); }
int stat_open_file(int fd, struct stat* info) { return ::fstat(fd, info); }
std::FILE* open_file(const char* path, const char* mode) { return OpenStream(path, mode); }
DIR* open_folder(const char* path) { return ::opendir(path); }
struct dirent* read_folder(DIR* folder) { return ::readdir(folder); }
int close_folder(DIR* folder) { return ::closedir(folder); }
int make_folder(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int remove_folder(const char* path) { return ::rmdir(path); }
int unlink_file(const char* path) { return ::unlink(path); }
int rename_file(const char* from, const char* to) { return std::rename(from, to); }
int change_mode(const char* path, mode_t mode) { return ::chmod(path, mode); }
int change_folder(const char* path) { return ::chdir(path); }
char* current_folder(char* buffer, size_t size) { return ::getcwd(buffer, size); }
int set_file_times(int fd, const struct timespec times[2]) { return ::futimens(fd, times); }
ssize_t read_file(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t write_file(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
off_t seek_file(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
int flush_file(int fd) { return ::fsync(fd); }
int close_file(int fd) { return ::close(fd); }

// Entries are matched by position and must follow the struct's field order. Several share a
// signature, such as remove_folder and unlink_file, so swapping them would still compile.
constexpr FileSyscalls kDefaults = {
    stat_path,     stat_open_file, open_file,   open_folder, read_folder,   close_folder,   make_folder,
    remove_folder, unlink_file,    rename_file, change_mode, change_folder, current_folder, set_file_times,
    read_file,     write_file,     seek_file,   flush_file,  close_file,
};

// One table for the whole process, with no lock: replacing entries while other threads use files
// is a data race.
FileSyscalls g_calls = kDefaults;

} // namespace

// Returns a reference, so an assignment to an entry takes effect from the next call.
FileSyscalls& FileSystemCalls() { return g_calls; }

void ResetFileSystemCalls() { g_calls = kDefaults; }
