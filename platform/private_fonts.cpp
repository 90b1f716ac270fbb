// private_fonts.cpp: the list of loaded font files. Files are keyed by their
// resolved path, so the program's backslash paths and this system's names
// meet.
#include "platform/private_fonts.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/file_paths.h"

namespace {

// Keeps a process-wide list of loaded font files, each with the fonts read from it and a count of
// how often it was added. Adding and removing both turn the path into a key first, so different
// spellings of one file meet in the same entry. Lookups scan the fonts of all entries. The
// generation number moves when entries come or go, which tells callers to drop what they cached.
struct LoadedFile {
    std::string key;
    int additions = 0;
    std::vector<std::shared_ptr<const FntFont>> fonts;
};

std::vector<LoadedFile>& files()
{
    static std::vector<LoadedFile> f;
    return f;
}

// A repeated add, or a removal that only lowers the count, leaves this unchanged, since the
// available fonts stay the same.
unsigned g_generation = 0;

std::string key_of(const std::string& path)
{
    const std::string posix = ResolveExistingPath(path);
    // Given a null buffer, realpath allocates the result, which must be freed here. If it fails,
    // the unresolved name serves as the key.
    if (char* real = realpath(posix.c_str(), nullptr)) {
        std::string k(real);
        std::free(real);
        return k;
    }
    return posix;
}

constexpr std::size_t kMaxFontFileSize = 16u << 20; // no screen font file comes near

bool read_file(const std::string& posix, std::vector<std::uint8_t>& out, std::string& error)
{
    std::FILE* f = std::fopen(posix.c_str(), "rb");
    if (!f) {
        error = "cannot open the font file";
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out.insert(out.end(), buffer, buffer + n);
        // Checked after each block, so memory use passes the limit by at most one 64 KiB buffer.
        if (out.size() > kMaxFontFileSize) {
            std::fclose(f);
            error = "the font file is too large";
            return false;
        }
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        error = "cannot read the font file";
    return !failed;
}

} // namespace

int AddPrivateFontFile(const std::string& path, std::string* error)
{
    const std::string key = key_of(path);
    // A file already loaded is not read again, even if it has changed on disk.
    for (LoadedFile& f : files())
        if (f.key == key) {
            ++f.additions;
            return static_cast<int>(f.fonts.size());
        }
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!read_file(key, bytes, why)) {
        if (error)
            *error = why;
        return 0;
    }
    FonReadResult read = ReadFonImage(bytes);
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return 0;
    }
    // The entry is built only after a successful read, so a failed add leaves the list and the
    // generation alone.
    LoadedFile loaded;
    loaded.key = key;
    loaded.additions = 1;
    // Shared ownership lets a font returned by FindPrivateFont outlive the removal of its file.
    for (FntFont& font : read.fonts)
        loaded.fonts.push_back(std::make_shared<const FntFont>(std::move(font)));
    const int count = static_cast<int>(loaded.fonts.size());
    files().push_back(std::move(loaded));
    ++g_generation;
    return count;
}

bool RemovePrivateFontFile(const std::string& path)
{
    const std::string key = key_of(path);
    auto& all = files();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->key != key)
            continue;
        if (--it->additions == 0) {
            all.erase(it);
            ++g_generation;
        }
        return true;
    }
    return false;
}

std::shared_ptr<const FntFont> FindPrivateFont(const std::string& face, long height)
{
    std::shared_ptr<const FntFont> best;
    long best_distance = std::numeric_limits<long>::max();
    for (const LoadedFile& f : files())
        for (const auto& font : f.fonts) {
            // Equal lengths are required first, so a face that merely begins with the name does
            // not match.
            if (font->face.size() != face.size() ||
                strncasecmp(font->face.c_str(), face.c_str(), face.size()) != 0)
                continue;
            // For height -13, a font 16 high with internal leading 3 has size 13 and distance 0.
            // On equal distances the font added first stays.
            long size = font->pix_height;
            if (height < 0)
                size = font->pix_height - font->internal_leading;
            const long distance = height == 0 ? size : std::labs(size - std::labs(height));
            if (distance < best_distance) {
                best = font;
                best_distance = distance;
            }
        }
    return best;
}

void RemoveAllPrivateFontFiles()
{
    if (files().empty())
        return;
    files().clear();
    ++g_generation;
}

unsigned PrivateFontGeneration() { return g_generation; }
