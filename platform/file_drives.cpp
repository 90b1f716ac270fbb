// file_drives.cpp: drive letters from the mount table.
#include "platform/file_drives.h"

#include "platform/file_syscalls.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Answers questions about drive letters by reading the mount table anew each time, with nothing
// cached between calls. A root path is reduced to a letter; "c" is answered directly, and other
// letters go through disc_of, which indexes the list of mounted optical discs. Because a letter is
// just a position in that list, unmounting one disc moves the later ones down a letter. The two
// source paths here are shared by all the lookups and can be replaced through
// SetMountTableSources.
std::string g_mount_table = "/proc/mounts";
std::string g_label_folder = "/dev/disk/by-label";

// One optical disc from the table, with the escapes in its device and mount point already decoded.
struct Disc {
    std::string device;
    std::string mount_point;
    std::string file_system;
};

// The mount table escapes blanks and backslashes as "\ooo".
std::string unescape_octal(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs the backslash and three digits all inside the text; otherwise the backslash is
        // copied as it is. "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            out +=
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Label links escape characters as "\xhh".
std::string unescape_hex(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            // The two hex digits were checked above, so stoi has a valid number to read: "\x20"
            // gives 32, a blank.
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The mounted discs, in mount-table order.
std::vector<Disc> mounted_discs()
{
    std::vector<Disc> discs;
    std::FILE* table = FileSystemCalls().open_file(g_mount_table.c_str(), "r");
    if (!table)
        return discs;
    char line[4096];
    while (std::fgets(line, sizeof line, table)) {
        char device[1024], mount_point[1024], file_system[64];
        // Each width is one less than its buffer, leaving room for the closing zero. Splitting on
        // blanks works because blanks inside a path are escaped in the table. Lines with fewer
        // than three fields are skipped.
        if (std::sscanf(line, "%1023s %1023s %63s", device, mount_point, file_system) != 3)
            continue;
        if (std::strcmp(file_system, "iso9660") != 0 && std::strcmp(file_system, "udf") != 0)
            continue;
        // Decoded only after the split, since a decoded blank would have broken a path into two
        // fields.
        discs.push_back({unescape_octal(device), unescape_octal(mount_point), file_system});
    }
    std::fclose(table);
    return discs;
}

// The file system mounted at "/", from the same table.
std::string root_file_system()
{
    std::FILE* table = FileSystemCalls().open_file(g_mount_table.c_str(), "r");
    if (!table)
        return {};
    std::string found;
    char line[4096];
    while (std::fgets(line, sizeof line, table)) {
        char device[1024], mount_point[1024], file_system[64];
        if (std::sscanf(line, "%1023s %1023s %63s", device, mount_point, file_system) == 3 &&
            std::strcmp(mount_point, "/") == 0)
            found = file_system; // the last mount over "/" is the one in use
    }
    std::fclose(table);
    return found;
}

// The disc behind a drive letter ("d" the first), if any.
bool disc_of(char letter, Disc& disc)
{
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (letter < 'd' || letter > 'z')
        return false;
    std::vector<Disc> discs = mounted_discs();
    // "d" gives index 0, "e" index 1. A letter beyond the number of discs has no disc, and the
    // output is then left untouched.
    std::size_t index = static_cast<std::size_t>(letter - 'd');
    if (index >= discs.size())
        return false;
    disc = discs[index];
    return true;
}

// The label of a device: the label link that leads to it, else the last
// component of its mount point (where desktops mount discs by label).
std::string label_of(const Disc& disc)
{
    FileSyscalls& calls = FileSystemCalls();
    if (DIR* dir = calls.open_folder(g_label_folder.c_str())) {
        char device[4096];
        // Both sides are compared as resolved paths, because the label entries are links and the
        // device itself may be one. A device that cannot be resolved is compared as written.
        std::string wanted = realpath(disc.device.c_str(), device) ? device : disc.device;
        std::string found;
        while (struct dirent* entry = calls.read_folder(dir)) {
            std::string link = g_label_folder + "/" + entry->d_name;
            char target[4096];
            if (entry->d_name[0] != '.' && realpath(link.c_str(), target) && wanted == target) {
                // Copied out before close_folder, as the entry belongs to the open folder.
                found = unescape_hex(entry->d_name);
                break;
            }
        }
        calls.close_folder(dir);
        if (!found.empty())
            return found;
    }
    // "/media/KAV" gives "KAV"; a mount point without a slash is used whole.
    std::size_t slash = disc.mount_point.find_last_of('/');
    return slash == std::string::npos ? disc.mount_point : disc.mount_point.substr(slash + 1);
}

// Accepts a root by its first two characters: "D:\\" gives 'd'. Null or empty means 'c'. Anything
// without a colon in second place gives a zero character, which disc_of rejects because it lies
// below 'd'.
char letter_of_root(LPCSTR root)
{
    if (!root || !root[0])
        return 'c';
    if (root[1] != ':')
        return '\0';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(root[0])));
}

void copy_cut(LPSTR buffer, DWORD size, const std::string& text)
{
    // snprintf cuts the text to size - 1 characters and still ends it with a zero: a buffer of 5
    // receives at most 4 characters.
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", text.c_str());
}

} // namespace

std::string DriveRootFolder(char letter)
{
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (letter == 'c')
        return "/";
    Disc disc;
    // An empty result tells ToPosixPath to drop the drive prefix without putting a mount point in
    // its place.
    return disc_of(letter, disc) ? disc.mount_point : std::string();
}

UINT GetDriveType(LPCSTR root)
{
    char letter = letter_of_root(root);
    if (letter == 'c')
        return DRIVE_FIXED;
    Disc disc;
    return disc_of(letter, disc) ? DRIVE_CDROM : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformation(LPCSTR root, LPSTR label, DWORD label_size, DWORD* serial, DWORD* longest_name,
                          DWORD* flags, LPSTR file_system, DWORD file_system_size)
{
    char letter = letter_of_root(root);
    // For "c" the name stays empty, so the caller gets an empty label along with the root's file
    // system.
    std::string name, system;
    if (letter == 'c') {
        system = root_file_system();
    } else {
        Disc disc;
        // Returns before any output is written, so the caller's buffers keep their contents on
        // FALSE.
        if (!disc_of(letter, disc))
            return FALSE;
        name = label_of(disc);
        system = disc.file_system == "iso9660" ? "CDFS" : "UDF";
    }
    copy_cut(label, label_size, name);
    copy_cut(file_system, file_system_size, system);
    if (serial)
        *serial = 0;
    if (longest_name)
        *longest_name = 255;
    if (flags)
        *flags = 0;
    return TRUE;
}

void SetMountTableSources(const char* mount_table, const char* label_folder)
{
    g_mount_table = mount_table ? mount_table : "/proc/mounts";
    g_label_folder = label_folder ? label_folder : "/dev/disk/by-label";
}
