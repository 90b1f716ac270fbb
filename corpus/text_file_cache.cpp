// text_file_cache.cpp: the per-text files kept open across texts and
// searches, each entry checked once a pass against the files on disk.
#include "corpus/text_file_cache.h"

#include "corpus/cix_file.h"
#include "corpus/compact_tree_file.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_cache.h"
#include "platform/file_paths.h"
#include "platform/file_streams.h"
#include "platform/file_syscalls.h"
#include "platform/file_system.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <unordered_map>

namespace {

// A folder of per-text files as last looked at: its generation grows
// whenever it is found changed (or too new to be judged by its stamp).
struct FolderState {
    std::string program; // its program path
    FileStamp stamp;
    bool racy = true;
    std::uint64_t generation = 1;
    std::uint64_t checked = 0; // the pass clock when it was looked at
};

struct Cache {
    std::unordered_map<int, TextFiles*> texts;
    FolderState indexFolder; // the offset files'
    FolderState treeFolder;  // the tree and compact tree files'

    std::size_t alive = 0; // entries cached or held
    std::size_t descriptors = 0;
    std::size_t bound = DefaultTextFileCacheBound;
    std::int64_t racyMargin = DefaultRacyFileMargin;
    bool bypassed = false;
    std::uint64_t clock = 0; // passes begun and entries used
    std::uint64_t opened = 0;
    std::uint64_t dropped = 0;
};

Cache& cache()
{
    static Cache* the = new Cache;
    return *the;
}

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

FileStamp stamp_of(const struct stat& info)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

bool same_stamp(const FileStamp& stamp, const struct stat& info)
{
    return stamp.device == info.st_dev && stamp.inode == info.st_ino && stamp.size == info.st_size &&
           same_time(stamp.modified, info.st_mtim) && same_time(stamp.changed, info.st_ctim);
}

// The time the system stamps files with (its coarse clock), read before a
// file's status is taken.
std::int64_t file_clock_now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

// A file written too shortly before `opened_at` to tell a later write of the
// same size from its stamp.
bool racy(const FileStamp& stamp, std::int64_t opened_at)
{
    const std::int64_t newest = std::max(nanoseconds(stamp.modified), nanoseconds(stamp.changed));
    return newest >= opened_at - cache().racyMargin;
}

// The status of the file the program path names now, found as FileOpen finds
// it (as written, else ignoring case).
bool stat_program_path(const std::string& path, struct stat& info)
{
    FileSyscalls& calls = FileSystemCalls();
    const std::string posix = ToPosixPath(path);
    if (calls.stat_path(posix.c_str(), &info) == 0)
        return true;
    const std::string resolved = ResolveExistingPath(path);
    return resolved != posix && calls.stat_path(resolved.c_str(), &info) == 0;
}

bool still_there(const FileStamp& stamp, const std::string& path)
{
    if (!stamp.known)
        return true;
    struct stat info;
    return stat_program_path(path, info) && same_stamp(stamp, info);
}

// True when every file the entry opened is the file its path names now, and
// a compact tree file found missing is missing still. A missing one is looked
// for as written only: a file that appears beside a tree file that did not
// change gives nothing new (its trees are the tree file's).
bool still_current(const TextFiles& files)
{
    if (files.racy || files.cixPath != TextFilePath(IndexFolder, files.text, "CIX") ||
        files.corPath != TextFilePath(CorpusFileFolder, files.text, "COR") ||
        files.ctrPath != TextFilePath(CorpusFileFolder, files.text, CompactTreeExtension))
        return false;
    if (!still_there(files.cix, files.cixPath) || !still_there(files.cor, files.corPath) ||
        !still_there(files.ctr, files.ctrPath))
        return false;
    if (files.compactLooked && !files.ctr.known) {
        struct stat info;
        if (FileSystemCalls().stat_path(ToPosixPath(files.ctrPath).c_str(), &info) == 0)
            return false;
    }
    return true;
}

// Looks at the folder once a pass: a file renamed into it, made or removed
// changes its modification and change times (and a folder swapped in for it
// has another inode), so while its stamp stays, none of its files was
// replaced.
void look_at_folder(FolderState& folder, const char* program, std::uint64_t pass)
{
    if (folder.checked >= pass && folder.program == (program ? program : ""))
        return;
    const std::int64_t now = file_clock_now();
    const std::string path = program && *program ? program : ".";
    struct stat info;
    const bool found = stat_program_path(path, info);
    const FileStamp stamp = found ? stamp_of(info) : FileStamp{};
    if (folder.racy || !found || folder.program != (program ? program : "") || !folder.stamp.known ||
        !same_stamp(folder.stamp, info))
        ++folder.generation;
    folder.program = program ? program : "";
    folder.stamp = stamp;
    folder.racy = !found || racy(stamp, now);
    folder.checked = cache().clock;
}

// Whether the entry may be used in the pass. While neither folder changed,
// only the tree file is looked at, for a rewrite in place (the one change
// to a file the folders do not show that matters: the offset file is seen
// through its mapping, and this program never rewrites the tree or compact
// tree file in place); else every file is.
bool current_for_pass(TextFiles& files, std::uint64_t pass)
{
    Cache& c = cache();
    look_at_folder(c.indexFolder, IndexFolder, pass);
    look_at_folder(c.treeFolder, CorpusFileFolder, pass);
    if (!files.racy && files.indexGeneration == c.indexFolder.generation &&
        files.treeGeneration == c.treeFolder.generation)
        return files.corPath == TextFilePath(CorpusFileFolder, files.text, "COR") &&
               still_there(files.cor, files.corPath);
    if (!still_current(files))
        return false;
    files.indexGeneration = c.indexFolder.generation;
    files.treeGeneration = c.treeFolder.generation;
    return true;
}

void close_stream(std::FILE*& file)
{
    if (!file)
        return;
    std::fclose(file);
    file = nullptr;
    --cache().descriptors;
}

void close_files(TextFiles& files)
{
    UnmapBytes(files.cixBytes);
    close_stream(files.cixFile);
    close_stream(files.corFile);
    CloseCompactTreeFile(files.compactFile);
    files.compactFile = nullptr;
    files.compactLooked = false;
    files.cix = files.cor = files.ctr = FileStamp{};
    files.racy = false;
}

void free_entry(TextFiles* files)
{
    close_files(*files);
    --cache().alive;
    delete files;
}

// Takes the entry out of the cache; freed now, or when its last user lets go.
void uncache(TextFiles* files)
{
    Cache& c = cache();
    auto at = c.texts.find(files->text);
    if (at != c.texts.end() && at->second == files)
        c.texts.erase(at);
    files->cached = false;
    if (files->users == 0)
        free_entry(files);
}

// Room for one more text: a pass walks the texts in order, so the entry to
// go is the least recently used of those not used in this pass, else the
// most recently used one (which keeps the others for the next pass).
void make_room(std::uint64_t pass)
{
    Cache& c = cache();
    while (c.texts.size() >= c.bound) {
        TextFiles* oldest = nullptr;
        TextFiles* newest = nullptr;
        for (const auto& [text, files] : c.texts) {
            if (files->users > 0)
                continue;
            if (files->lastUse < pass && (!oldest || files->lastUse < oldest->lastUse))
                oldest = files;
            if (!newest || files->lastUse > newest->lastUse)
                newest = files;
        }
        TextFiles* victim = oldest ? oldest : newest;
        if (!victim)
            return; // every entry is held
        uncache(victim);
    }
}

// Opens the program path for reading, counting it.
std::FILE* open_counted(const std::string& path, struct stat& info, bool& known)
{
    std::FILE* file = FileOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    ++cache().opened;
    const int fd = StreamDescriptor(file);
    known = fd >= 0 && FileSystemCalls().stat_open_file(fd, &info) == 0;
    return file;
}

} // namespace

std::uint64_t BeginTextFilePass() { return ++cache().clock; }

TextFiles* HoldTextFiles(int text, std::uint64_t pass)
{
    Cache& c = cache();
    TextFiles* files = nullptr;
    if (auto at = c.texts.find(text); !c.bypassed && at != c.texts.end())
        files = at->second;
    if (files && files->checked < pass) {
        if (current_for_pass(*files, pass)) {
            files->checked = c.clock;
        } else {
            ++c.dropped;
            uncache(files);
            files = nullptr;
        }
    }
    if (!files) {
        if (c.bound > 0 && !c.bypassed)
            make_room(pass);
        files = new (std::nothrow) TextFiles;
        if (!files)
            return nullptr;
        ++c.alive;
        files->text = text;
        files->cixPath = TextFilePath(IndexFolder, text, "CIX");
        files->corPath = TextFilePath(CorpusFileFolder, text, "COR");
        files->ctrPath = TextFilePath(CorpusFileFolder, text, CompactTreeExtension);
        look_at_folder(c.indexFolder, IndexFolder, pass);
        look_at_folder(c.treeFolder, CorpusFileFolder, pass);
        files->indexGeneration = c.indexFolder.generation;
        files->treeGeneration = c.treeFolder.generation;
        files->checked = c.clock;
        if (!c.bypassed && c.texts.size() < c.bound) {
            files->cached = true;
            c.texts[text] = files;
        }
    }
    ++files->users;
    files->lastUse = ++c.clock;
    return files;
}

void ReleaseTextFiles(TextFiles*& files)
{
    if (!files)
        return;
    if (--files->users == 0 && !files->cached)
        free_entry(files);
    files = nullptr;
}

bool OpenTextOffsetFile(TextFiles& files)
{
    if (files.cixBytes.data || files.cixFile)
        return true;
    if (files.cixPath.empty())
        return false;
    const std::int64_t now = file_clock_now();
    struct stat info;
    bool known = false;
    std::FILE* file = open_counted(files.cixPath, info, known);
    if (!file)
        return false;
    if (known) {
        files.cix = stamp_of(info);
        files.racy = files.racy || racy(files.cix, now);
    } else {
        files.racy = true;
    }
    // Looked at through its mapping, a lookup costs no call to the system;
    // the mapping outlives the stream.
    files.cixBytes = MapStreamBytes(file);
    if (files.cixBytes.data) {
        std::fclose(file);
    } else {
        files.cixFile = file;
        ++cache().descriptors;
    }
    return true;
}

bool OpenTextTreeFile(TextFiles& files)
{
    if (files.corFile)
        return true;
    if (files.corPath.empty())
        return false;
    const std::int64_t now = file_clock_now();
    struct stat info;
    bool known = false;
    files.corFile = open_counted(files.corPath, info, known);
    if (!files.corFile)
        return false;
    ++cache().descriptors;
    if (known) {
        files.cor = stamp_of(info);
        files.racy = files.racy || racy(files.cor, now);
    } else {
        files.racy = true;
    }
    return true;
}

CompactTreeFile* OpenTextCompactFile(TextFiles& files)
{
    if (files.compactLooked || !files.corFile)
        return files.compactFile;
    files.compactLooked = true;
    if (files.ctrPath.empty())
        return nullptr;
    const std::int64_t now = file_clock_now();
    struct stat info {};
    files.compactFile = OpenCompactTreeFile(files.ctrPath.c_str(), files.corFile, &info);
    if (info.st_nlink > 0) {
        ++cache().opened;
        files.ctr = stamp_of(info);
        files.racy = files.racy || racy(files.ctr, now);
    } else if (files.compactFile) {
        files.racy = true; // opened, but its status is not known
    }
    return files.compactFile;
}

void CloseTextFileCache()
{
    // Trees handed to the tree cache unread are read while the corpus is open.
    SettlePendingTrees();
    Cache& c = cache();
    std::unordered_map<int, TextFiles*> texts;
    texts.swap(c.texts);
    for (const auto& [text, files] : texts) {
        files->cached = false;
        if (files->users == 0)
            free_entry(files);
    }
}

void SetTextFileCacheBound(std::size_t texts)
{
    cache().bound = texts;
    if (texts == 0) {
        CloseTextFileCache();
        return;
    }
    make_room(cache().clock + 1);
}

std::size_t TextFileCacheBound() { return cache().bound; }

void SetRacyFileMargin(std::int64_t nanoseconds) { cache().racyMargin = nanoseconds; }

void BypassTextFileCache(bool bypass) { cache().bypassed = bypass; }

TextFileCacheCounts TextFileCacheStatistics()
{
    const Cache& c = cache();
    return {c.alive, c.descriptors, c.opened, c.dropped};
}
