// set_file_window.cpp: hit sets read through a window of their file.
#include "cmap/set_file_window.h"

#include "corpus/hitset_encoding.h"

namespace {
constexpr std::size_t kWindow = 1 << 16;
}

void SetFileWindow::reset(std::FILE* file)
{
    file_ = file;
    window_.clear();
    start_ = -1;
    at_end_ = false;
}

HitSetChunk* SetFileWindow::read(std::int32_t offset, std::uint32_t& count, std::uint32_t& total)
{
    count = total = 0;
    if (!file_ || offset < 0)
        return nullptr;
    std::size_t want = kWindow;
    bool refilled = false;
    for (;;) {
        if (start_ >= 0 && offset >= start_ && static_cast<std::size_t>(offset - start_) < window_.size()) {
            // A set ends with its line end (at the file's end it may not).
            const std::size_t at = static_cast<std::size_t>(offset - start_);
            const std::size_t end = window_.find('\n', at);
            if (end != std::string::npos || at_end_) {
                const char* cursor = window_.data() + at;
                const char* stop = window_.data() + (end == std::string::npos ? window_.size() : end + 1);
                return ReadHitSetFromMemory(nullptr, cursor, stop, count, total);
            }
        }
        if (refilled && at_end_)
            return nullptr; // the offset lies past the file's end
        if (refilled)
            want *= 2; // a set longer than the window
        window_.assign(want, '\0');
        if (std::fseek(file_, offset, SEEK_SET) != 0)
            return nullptr;
        window_.resize(std::fread(window_.data(), 1, want, file_));
        start_ = offset;
        at_end_ = window_.size() < want;
        refilled = true;
    }
}
