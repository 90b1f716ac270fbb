// temp_folder.h: a fresh folder under the system's temporary folder, removed
// with everything in it when the object goes; optionally the current folder
// for its lifetime (the old one is put back).
#pragma once

#include <filesystem>
#include <string>

class TempFolder {
public:
    enum class Enter { No, Yes };
    explicit TempFolder(Enter enter = Enter::No);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (creating sub-folders) and returns its path.
    std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
    // Reads a whole file below the folder.
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_ = false;
};
