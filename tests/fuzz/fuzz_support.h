// fuzz_support.h: what every fuzz target shares: a quiet, private set-up (a
// work folder made current, error boxes counted instead of shown, a fatal
// exit taken for a fault), files written from the input, and a small reader
// that cuts one input into the parts a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Stops the run with a message when a reader breaks one of its promises, so
// that the fuzzer (and the seed replay in CI) reports it as a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzz::Fail(__FILE__, __LINE__, #condition);                                                    \
    } while (false)

namespace fuzz {

[[noreturn]] void Fail(const char* file, int line, const char* what);

// Once per process: makes a fresh work folder (removed at exit), counts
// error boxes instead of showing them, and makes a fatal exit of the program
// a fault of the run. Every target calls it first.
void Setup();
// The work folder, absolute, without a separator at the end.
const std::string& WorkFolder();
// Makes the work folder the current folder while it lives, for readers that
// look in the current folder. The fuzzer's own paths stay relative to the
// folder it was started in.
class InWorkFolder {
public:
    InWorkFolder();
    ~InWorkFolder();
    InWorkFolder(const InWorkFolder&) = delete;
    InWorkFolder& operator=(const InWorkFolder&) = delete;

private:
    std::string previous_;
};

// Error boxes shown since the last call, which sets the count back to 0.
int TakeErrorCount();

// Writes the bytes to a file below the work folder (sub-folders are made)
// and returns its absolute path.
std::string WriteFile(std::string_view relative, std::span<const std::uint8_t> bytes);
std::string WriteFile(std::string_view relative, std::string_view text);
// The whole file, or nothing when it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::string& path);
// Copies every file of a folder (not its sub-folders) into a folder below
// the work folder and returns that folder's path.
std::string CopyFolder(const std::string& from, std::string_view relative);

// The source tree, for the valid files a target fuzzes among.
std::string SourcePath(std::string_view relative);

// Takes an input apart from the front: single bytes, and parts that end at a
// separator byte (the separator is dropped) or at the end of the input.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}
    bool empty() const { return at_ == bytes_.size(); }
    // The next byte, or 0 when none is left.
    std::uint8_t byte();
    // Up to the next separator, or the rest.
    std::string_view part(char separator);
    // Everything not yet taken.
    std::string_view rest();

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

} // namespace fuzz
