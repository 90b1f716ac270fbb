// file_streams.h: the streams the file layer hands out (FileOpen). They are
// stdio streams, so every reader and writer uses them as any FILE, but their
// reads, writes, seeks and closes go through the call table of
// file_syscalls.h, where tests make them fail; each is fully
// buffered, in stdio's own block-sized buffer or, for a file read from start
// to end, in a larger one of its own (UseSequentialBuffer).
//
// Errors stay apart from the end of a file as stdio keeps them: a failed read
// sets the stream's error flag (ferror), the end its end flag (feof).
#pragma once

#include <cstddef>
#include <cstdio>

// How a write of a file ended. Callers must look at it.
enum class [[nodiscard]] FileStatus{
    Ok,
    CannotOpen,   // the file (or its temporary file) could not be made
    ReadOnly,     // the file is read-only and stays as it is
    WriteFailed,  // a write, the flush to the disk or the close failed
    RenameFailed, // the temporary file could not take the file's place
};

// Opens a stream by a POSIX path with an fopen mode ("r", "w", "a", each with
// "+" and "b"); nullptr with errno set when the file does not open.
std::FILE* OpenStream(const char* path, const char* mode);

// Gives a stream of ours that has not yet been read, written or sought a
// buffer of kSequentialBufferBytes of its own, for a file read from start to
// end (data, grammar and description files): a read call then fills 64 KB
// instead of a block. False, and the stream as it was, for any other stream.
inline constexpr std::size_t kSequentialBufferBytes = 64 * 1024;
bool UseSequentialBuffer(std::FILE* file);

// The descriptor under a stream of ours or of any other stdio stream; -1 for
// none.
int StreamDescriptor(std::FILE* file);
// The path a stream of ours was opened with, or nullptr for other streams.
const char* StreamPath(std::FILE* file);

// Writes out the stream's buffered bytes and makes them reach the disk.
FileStatus SyncStream(std::FILE* file);
// Closes the stream; WriteFailed when a buffered write or the close failed.
FileStatus CloseStream(std::FILE* file);
// Ok while no write to the stream has failed.
FileStatus StreamWriteStatus(std::FILE* file);
