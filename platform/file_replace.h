// file_replace.h: writing a file whole, so that a failure never leaves half
// of it. The bytes go to a temporary file beside the target (the target's
// name with the extension ".tmp"), which is flushed to the disk, closed and
// renamed over the target. Until Commit succeeds the target is untouched; a
// replacement that is given up or fails removes its temporary file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/file_streams.h"

class FileReplacement {
public:
    // By a Windows-style path. A read-only target is left alone: no
    // temporary file is made and the status is ReadOnly, unless the caller
    // holds the target's read-only attribute as its own lock (replaceLocked):
    // then the rename replaces it, and the new file is writable, in one step.
    explicit FileReplacement(const char* path, bool replaceLocked = false);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The temporary file to write, or nullptr when it could not be made.
    std::FILE* file() const { return file_; }
    // Why file() is none (CannotOpen, ReadOnly), or Ok.
    FileStatus status() const { return status_; }
    // Flushes the temporary file to the disk and closes it (the rename is
    // left to Commit); the status of the first failure.
    FileStatus Finish();
    // Finish, then renames the temporary file over the target.
    FileStatus Commit();

private:
    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    FileStatus status_ = FileStatus::Ok;
    bool replaceLocked_ = false;
    bool temporaryLeft_ = false; // finished but not yet renamed
};
