// fuzz_support.cpp: the shared set-up and helpers of the fuzz targets.
#include "fuzz_support.h"

#include "core/fatal.h"
#include "core/services.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {
namespace {

std::string g_work_folder;
int g_error_count = 0;

void count_error_box(const char*, const char*, bool) { ++g_error_count; }

// Aborting turns an exit, which could pass for a normal end, into a crash the fuzzer reports.
[[noreturn]] void fatal_exit_is_a_fault(int code)
{
    std::fprintf(stderr, "fuzz: the reader ended the program with code %d\n", code);
    std::abort();
}

void remove_work_folder()
{
    // The error_code overload reports failure without throwing; an exception leaving an atexit
    // handler would terminate the process.
    std::error_code ignored;
    fs::remove_all(g_work_folder, ignored);
}

// Memory-backed when the system has it: the targets write a file per input.
fs::path temp_base()
{
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

} // namespace

void Fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::abort();
}

void Setup()
{
    // A non-empty folder name marks the set-up as done, so calling this for each input costs
    // almost nothing.
    if (!g_work_folder.empty())
        return;
    // mkdtemp replaces the six X's in place, so the pattern must be writable and afterwards holds
    // the real path.
    std::string pattern = (temp_base() / "vorlan-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: cannot make a work folder");
        std::abort();
    }
    g_work_folder = pattern;
    std::atexit(remove_work_folder);
    SetErrorBoxService(count_error_box);
    SetFatalExitHandler(fatal_exit_is_a_fault);
}

const std::string& WorkFolder() { return g_work_folder; }

// The old folder is saved in the initializer, before the body switches away from it. Setup must
// have run, since an empty path makes current_path throw.
InWorkFolder::InWorkFolder() : previous_(fs::current_path().string()) { fs::current_path(g_work_folder); }

InWorkFolder::~InWorkFolder() { fs::current_path(previous_); }

int TakeErrorCount()
{
    int count = g_error_count;
    g_error_count = 0;
    return count;
}

std::string WriteFile(std::string_view relative, std::span<const std::uint8_t> bytes)
{
    // The path must be relative: joining an absolute one with "/" would discard the work folder.
    fs::path file = fs::path(g_work_folder) / relative;
    fs::create_directories(file.parent_path());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    // An empty input skips fwrite and leaves an empty file. The result of fclose counts too,
    // because buffered bytes may fail only when flushed.
    if (!out || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) ||
        std::fclose(out) != 0) {
        std::perror(file.c_str());
        std::abort();
    }
    return file.string();
}

std::string WriteFile(std::string_view relative, std::string_view text)
{
    return WriteFile(relative, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // Stream-buffer iterators take the raw bytes, white space included. An empty result can mean
    // an empty file as well as an unreadable one.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Files of the same name are replaced, but others already in the target stay, so repeated copies
// add up.
std::string CopyFolder(const std::string& from, std::string_view relative)
{
    fs::path to = fs::path(g_work_folder) / relative;
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    return to.string();
}

std::string SourcePath(std::string_view relative) { return std::string(VORLAN_SOURCE_DIR "/") += relative; }

// At the end the position stays put, so a short input reads as if padded with zeros.
std::uint8_t InputReader::byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

// With the bytes "ab,cd", part(',') returns "ab" and moves at_ from 0 to 3, so rest() gives "cd".
// The views point into the caller's input and are valid only as long as it is.
std::string_view InputReader::part(char separator)
{
    std::size_t start = at_;
    // The cast matters where char is signed: a separator of 0xFF would otherwise compare as -1 and
    // never match the byte 255.
    while (at_ < bytes_.size() && bytes_[at_] != static_cast<std::uint8_t>(separator))
        ++at_;
    std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + start, at_ - start);
    if (at_ < bytes_.size())
        ++at_;
    return text;
}

std::string_view InputReader::rest()
{
    std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + at_, bytes_.size() - at_);
    at_ = bytes_.size();
    return text;
}

} // namespace fuzz
