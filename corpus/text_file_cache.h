// text_file_cache.h: the per-text files (offset file "CIX", tree file "COR",
// compact tree file "CTR") kept open across texts and searches while the
// corpus is open, so that a text touched again costs no open and no mapping.
//
// Every caller's file state (tree_loader.h) holds the entry of the text it is
// on; entries are shared. The cache keeps at most a fixed number of texts
// (TextFileCacheBound); each holds one descriptor, its tree file's stream,
// plus the offset file's stream only when that file could not be mapped. The
// offset file and the compact tree file are read through their mappings,
// whose descriptors are closed at once (a mapping keeps its file alive).
//
// A file that changed on disk is never read through what was opened before
// it changed. A caller's pass (the life of its file state between two
// CloseCorpusFiles, one search for the search's state) looks at each entry
// once, when it first holds it. The two folders (offset files; tree and
// compact tree files) are looked at once a pass: a file renamed into a
// folder, made or removed there changes the folder's modification and change
// times, and a folder swapped in for it has another inode. While neither
// folder changed, the entry's tree file alone is looked up again; once one
// did, every file of the entry is, and a compact tree file once missing must
// still be missing. A file's device, inode, size and nanosecond modification
// and change times must be those of the file opened; else the entry is
// dropped and the text's files are opened anew (by one caller after another:
// a caller holding the old entry keeps it whole until it lets go).
// That is sound for how this program changes these files:
// - the builder writes a whole new corpus folder and swaps it in by rename,
//   and other writers write a temporary file and rename it over the old one:
//   the folder changes, and the new file has another inode, since the old
//   inode, held open or mapped here, cannot be given to another file;
// - the replacement mark is written into the offset file in place, at a
//   fixed size: the shared mapping sees it at once, and the offset file is
//   never read through a stream buffer that outlives a load (the lookups read
//   the descriptor at positions, or a stream made over the mapping per load);
// - edited trees live in their own files, read anew by each load;
// - a tree file rewritten in place (by hand, with another program) is seen by
//   the look at it each pass; the compact tree file, whose soundness is
//   judged against the tree file, is then dropped with it.
// Only a rewrite in place of an offset or compact tree file by another
// program goes unseen until a folder changes; this program never does that.
// File times tick coarsely: a second write within the tick of a first would
// leave size and times as they were. A file or folder whose modification or
// change time is not older than the moment it was looked at by a margin (two
// seconds, beyond the coarsest file-system tick and small clock differences
// with a file server) is therefore "racy": its entry is opened anew (for a
// folder: every entry is looked at whole) in every pass until it is old
// enough. Corpus files are written long before they are searched, so only
// just-written files pay for this.
#pragma once

#include "platform/file_mapping.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

class CompactTreeFile;

// What identifies the content of a file opened (or looked at) by path.
struct FileStamp {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

// The open files of one text.
struct TextFiles {
    int text = -1;
    std::string cixPath; // the program paths, as messages name them
    std::string corPath;
    std::string ctrPath;
    MappedBytes cixBytes;                   // the offset file in memory, when it maps
    std::FILE* cixFile = nullptr;           // the offset file's stream, only while it does not map
    std::FILE* corFile = nullptr;           // the tree file
    CompactTreeFile* compactFile = nullptr; // the compact tree file (compact_tree_file.h), if sound
    bool compactLooked = false;             // the compact tree file was looked for
    FileStamp cix, cor, ctr;                // the files as opened
    bool racy = false;                      // a file was too new at its opening to be judged by its stamp
    std::uint64_t checked = 0;              // the pass clock when the entry was last found current
    std::uint64_t indexGeneration = 0;      // the folders' generations then (text_file_cache.cpp)
    std::uint64_t treeGeneration = 0;
    std::uint64_t lastUse = 0;
    int users = 0;       // file states holding the entry
    bool cached = false; // still found by its text (else freed when its last user lets go)
};

// A new pass: its number is above that of every check made before it.
std::uint64_t BeginTextFilePass();

// The entry of the text, found current for the pass (see above) or opened
// anew, held by the caller until ReleaseTextFiles; none only when memory
// fails. Opens no file itself: the Open* calls below do, as needed.
TextFiles* HoldTextFiles(int text, std::uint64_t pass);
// Lets go of the entry; none does nothing.
void ReleaseTextFiles(TextFiles*& files);

// Opens the text's offset file (mapped, or as a stream when it does not
// map) unless it is open; false when it does not open.
bool OpenTextOffsetFile(TextFiles& files);
// Opens the text's tree file unless it is open; false when it does not open.
bool OpenTextTreeFile(TextFiles& files);
// The text's compact tree file beside its open tree file, looked for once;
// none when it is missing, stale or damaged.
CompactTreeFile* OpenTextCompactFile(TextFiles& files);

// Closes every file of every entry (held entries when let go). Called when
// the corpus closes.
void CloseTextFileCache();

// The most texts kept (held entries apart); texts beyond are opened and
// closed as before. The default keeps every text of a corpus of a few
// hundred texts while leaving most descriptors of the usual limit free.
inline constexpr std::size_t DefaultTextFileCacheBound = 256;
void SetTextFileCacheBound(std::size_t texts);
std::size_t TextFileCacheBound();
// The age below which a file is racy (see above), in nanoseconds.
inline constexpr std::int64_t DefaultRacyFileMargin = 2'000'000'000;
void SetRacyFileMargin(std::int64_t nanoseconds);

// While bypassed, every text's files are opened and closed as if nothing
// were kept (what is kept stays, unused): the benchmarks' baseline.
void BypassTextFileCache(bool bypass);

struct TextFileCacheCounts {
    std::size_t texts = 0;       // entries alive (cached or held)
    std::size_t descriptors = 0; // descriptors they hold
    std::uint64_t opened = 0;    // files opened since the start
    std::uint64_t dropped = 0;   // entries dropped as changed on disk since the start
};
TextFileCacheCounts TextFileCacheStatistics();
