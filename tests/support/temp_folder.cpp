/*
 * Makes a uniquely named folder, reads and writes files below it, and removes it when the object
 * ends. If the folder was entered, the destructor first returns to the previous one. The current
 * folder belongs to the whole process, so objects that enter theirs must end in reverse order.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder(Enter enter)
{
    std::string pattern = (fs::temp_directory_path() / "vorlan-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    if (enter == Enter::Yes) {
        previous_ = fs::current_path();
        fs::current_path(path_);
        entered_ = true;
    }
}

TempFolder::~TempFolder()
{
    // The error-code overloads keep file system errors from throwing out of the destructor.
    std::error_code ec;
    if (entered_)
        fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

fs::path TempFolder::write(const std::string& relative, const std::string& bytes) const
{
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

// A missing file reads as empty text.
std::string TempFolder::read(const std::string& relative) const
{
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
