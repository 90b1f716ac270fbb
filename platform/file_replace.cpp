// file_replace.cpp: the temporary file beside the target and its rename.
#include "platform/file_replace.h"

#include "platform/file_system.h"

FileReplacement::FileReplacement(const char* path) : target_(path ? path : "")
{
    temporary_ = target_;
    const std::size_t dot = temporary_.find_last_of('.');
    const std::size_t separator = temporary_.find_last_of("\\/");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        temporary_.resize(dot);
    temporary_ += ".tmp";
    const DWORD attributes = GetFileAttributes(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        status_ = FileStatus::ReadOnly;
        return;
    }
    file_ = target_.empty() ? nullptr : FileOpen(temporary_.c_str(), "wb");
    if (!file_)
        status_ = FileStatus::CannotOpen;
}

FileReplacement::~FileReplacement()
{
    if (file_) {
        std::fclose(file_);
        DeleteFile(temporary_.c_str());
    }
}

FileStatus FileReplacement::Commit()
{
    if (!file_)
        return status_;
    FileStatus status = SyncStream(file_);
    const FileStatus closed = CloseStream(file_);
    file_ = nullptr;
    if (status == FileStatus::Ok)
        status = closed;
    if (status == FileStatus::Ok &&
        !MoveFileEx(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
        status = FileStatus::RenameFailed;
    if (status != FileStatus::Ok)
        DeleteFile(temporary_.c_str());
    return status;
}
