// set_file_window.h: reading many hit sets of one set file (the value sets,
// the text information's unit sets) through a window of the file held in
// memory, so that sets met in file order come from one read of the disk and
// are decoded from memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct HitSetChunk;

class SetFileWindow {
public:
    // The window reads the file, which the caller opens and closes.
    explicit SetFileWindow(std::FILE* file = nullptr) : file_(file) {}
    void reset(std::FILE* file);
    // The set (strictly ascending, as the sentence-set files hold them) at
    // the offset, with its entry count and total; none (count 0) past the
    // file's end or for a damaged set.
    HitSetChunk* read(std::int32_t offset, std::uint32_t& count, std::uint32_t& total);

private:
    std::FILE* file_;
    std::string window_; // bytes of the file from start_ on
    long start_ = -1;
    bool at_end_ = false;
};
