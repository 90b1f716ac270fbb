// file_replace.cpp: the temporary file beside the target and its rename.
#include "platform/file_replace.h"

#include "platform/file_paths.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"

// Stages a file's new contents in a sibling ".tmp" file and swaps it in by rename. The constructor
// picks the temporary's name, refuses a read-only target and opens the stream; the caller writes
// to it; Commit runs Finish, which syncs and closes, and then renames. An open stream or the flag
// for a finished file means a temporary still exists, and the destructor uses both to decide on
// removal.
FileReplacement::FileReplacement(const char* path, bool replaceLocked)
    : target_(path ? path : ""), replaceLocked_(replaceLocked)
{
    temporary_ = target_;
    const std::size_t dot = temporary_.find_last_of('.');
    const std::size_t separator = temporary_.find_last_of("\\/");
    // Only a dot after the last separator starts an extension: "a.idx" gives "a.tmp", but
    // "dir.v2\\file" keeps its folder and gives "dir.v2\\file.tmp".
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        temporary_.resize(dot);
    temporary_ += ".tmp";
    const DWORD attributes = GetFileAttributes(target_.c_str());
    if (!replaceLocked_ && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        status_ = FileStatus::ReadOnly;
        return;
    }
    // An empty target would otherwise create a file called ".tmp" in the current folder.
    file_ = target_.empty() ? nullptr : FileOpen(temporary_.c_str(), "wb");
    if (!file_)
        status_ = FileStatus::CannotOpen;
}

FileReplacement::~FileReplacement()
{
    if (file_)
        std::fclose(file_);
    if (file_ || temporaryLeft_)
        DeleteFile(temporary_.c_str());
}

FileStatus FileReplacement::Finish()
{
    if (!file_)
        return temporaryLeft_ ? FileStatus::Ok : status_;
    FileStatus status = SyncStream(file_);
    // The stream is closed even when the sync failed; the sync's failure is the one reported.
    const FileStatus closed = CloseStream(file_);
    file_ = nullptr;
    if (status == FileStatus::Ok)
        status = closed;
    if (status != FileStatus::Ok) {
        DeleteFile(temporary_.c_str());
        status_ = status;
        return status;
    }
    temporaryLeft_ = true;
    return status;
}

FileStatus FileReplacement::Commit()
{
    FileStatus status = Finish();
    if (status != FileStatus::Ok || !temporaryLeft_)
        return status;
    bool renamed = false;
    // MoveFileEx refuses a read-only target, so a target locked by the caller has to be renamed
    // through the call table directly.
    if (replaceLocked_) {
        // The caller's lock (the read-only attribute) is given up by the same
        // rename that puts the new file in place: there is no moment in which
        // the old file is unlocked.
        const std::string from = ResolveExistingPath(temporary_);
        const std::string to = ResolvePathForCreate(target_);
        renamed = FileSystemCalls().rename_file(from.c_str(), to.c_str()) == 0;
    } else {
        renamed = MoveFileEx(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!renamed) {
        status = FileStatus::RenameFailed;
        status_ = status;
        DeleteFile(temporary_.c_str());
    }
    // Cleared after success and failure alike, so the destructor does not delete again and a
    // repeated Commit just returns the stored status.
    temporaryLeft_ = false;
    return status;
}
