// corpus_index.cpp: opening an index from its IDX file, its path and own
// files, and releasing it.
#include "corpus/corpus_index.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/hitset.h"
#include "corpus/index_entry.h"
#include "corpus/settings_paths.h"
#include "platform/file_search.h"
#include "platform/file_system.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Reads an IDX file into per-bucket tables of slot offsets and manages the index object that owns
// them. OpenIndex leaves the file's path in ScratchWork, CreateIndexOfKind picks the bucket count
// and hash function for the key kind, and InitCorpusIndex fills the table; a failure on the way
// gives no index. The index keeps one path whose extension is rewritten in place to reach its
// other files. DeleteCorpusIndex undoes all of this, also for an index that was only partly
// filled.
std::int8_t CurrentKeyKind = 0;
HitSetChunk KeyFoundMarker{};

CorpusIndex* NodalIndex = nullptr;
CorpusIndex* NodalNumberIndex = nullptr;
CorpusIndex* NodalWordIndex = nullptr;
CorpusIndex* MarkupIndex = nullptr;
CorpusIndex* LdbIndex = nullptr;
CorpusIndex* LdbNumberIndex = nullptr;
CorpusIndex* LdbTIndex = nullptr;
CorpusIndex* LexicalIndex = nullptr;
CorpusIndex* TopTagIndex = nullptr;

namespace {

// The most slots a bucket can have: a hash never answers a slot of 65536 or
// more, so a larger header is damage.
constexpr std::uint32_t kMaxSlotsPerBucket = 65536;

// Reads one number of the slot table: the first byte (a line end there, or
// the end of the file, gives -1), then the bytes above 32, converted as a
// decimal number (sign, digits, 0 without digits). A CR before the line end
// belongs to the line end. `ended` is set at the end of the file.
std::int32_t read_slot_number(const char*& p, const char* end, bool& ended)
{
    // The -1 given here equals that of an empty line, so only `ended` tells a cut-off table from
    // an empty slot.
    if (p >= end) {
        ended = true;
        return -1;
    }
    auto byte = static_cast<unsigned char>(*p);
    if (byte == '\r' && p + 1 < end && p[1] == '\n')
        ++p, byte = '\n';
    // An empty line is an empty slot: "120", an empty line and "45" read as 120, -1 and 45.
    if (byte == '\n') {
        ++p;
        return -1;
    }
    const char* start = p;
    // As signed characters, bytes from 128 up are negative, so they end a number just as blanks
    // and control bytes do.
    while (p<end&& static_cast<signed char>(*p)> 32)
        ++p;
    // The terminator (one byte of 32 or less) goes with the number; a CR LF
    // pair counts as one.
    if (p < end) {
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
    }
    // p already stands behind the terminator, but that byte is no digit, so the conversion stops
    // before it.
    const char* q = start;
    bool negative = false;
    if (q < p && (*q == '-' || *q == '+'))
        negative = *q++ == '-';
    long long value = 0;
    while (q < p && *q >= '0' && *q <= '9') {
        value = value * 10 + (*q++ - '0');
        // Tested after each digit, so `value` cannot overflow its 64 bits however long the number
        // is. The answer -2 lies below -1, the lowest offset InitCorpusIndex takes.
        if (value > 0x7FFFFFFF)
            return -2; // too large for an offset: damage
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::vector<char> read_rest(std::FILE* file)
{
    std::vector<char> bytes;
    char buffer[65536];
    std::size_t n;
    // A read error ends the loop like the end of the file; the missing bytes then show up as a
    // table that ends too early.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

void free_offset_table(std::int32_t** table, std::uint32_t buckets)
{
    if (!table)
        return;
    for (std::uint32_t b = 0; b < buckets; ++b)
        FreeBlock(table[b]);
    FreeBlock(table);
}

void show_idx_damage(const char* path, const char* what)
{
    std::string text = std::string("Damaged index file \"") + (path ? path : "") + "\": " + what +
                       ". Its keys find nothing.";
    ShowError(text.c_str());
}

} // namespace

// Being noexcept, this may answer null, and the new-expression then gives null without running the
// constructor; CreateIndexOfKind relies on that for its test.
void* CorpusIndex::operator new(std::size_t size) noexcept { return PoolAlloc(size); }
void CorpusIndex::operator delete(void* block) noexcept { FreeBlock(block); }

PostingTotals* NewPostingTotals()
{
    auto* totals = static_cast<PostingTotals*>(PoolAlloc(sizeof(PostingTotals)));
    if (totals)
        std::memset(totals, 0, sizeof *totals);
    return totals;
}

void FreePostingTotals(PostingTotals* totals) { FreeBlock(totals); }

std::FILE* OpenIndexFile(int folder, const char* stem)
{
    if (folder < 0 || folder >= IndexFolderCount || PathIsEmpty(IndexFolderTable[folder]) || !stem)
        return nullptr;
    // The path has to stay in ScratchWork after the call, because CreateIndexOfKind takes the
    // index's path from there.
    std::snprintf(ScratchWork, ScratchWorkSize, "%s\\%s.IDX", IndexFolderTable[folder], stem);
    // The folder is a path of its own: no data-folder prefix goes before it.
    const char* prefix = DataFolderPrefix;
    DataFolderPrefix = nullptr;
    std::FILE* file = OpenDataFile(ScratchWork, false);
    // Put back whether or not the file opened, so that the caller's folder still holds for its
    // next data file.
    DataFolderPrefix = prefix;
    return file;
}

CorpusIndex* CreateIndexOfKind(std::FILE* file, int kind, std::uint8_t flag)
{
    std::uint32_t buckets = 0;
    IndexHashFunction hash = nullptr;
    // The hash must match the kind, since the bucket and slot it gives are positions in the table
    // read from the file. The file stays open for an unknown kind too; OpenIndex closes it.
    switch (kind) {
        case KeyKindNodeWord: buckets = LetterKeyBuckets, hash = HashNodeWordKey; break;
        case KeyKindCode: buckets = CodeKeyBuckets, hash = HashCodeKey; break;
        case KeyKindText: buckets = CodeKeyBuckets, hash = HashTextKey; break;
        case KeyKindWord: buckets = LetterKeyBuckets, hash = HashWordKey; break;
        case KeyKindNumber: buckets = NumberKeyBuckets, hash = HashNumberKey; break;
        default: return nullptr;
    }
    auto* index = new CorpusIndex;
    if (!index)
        return nullptr;
    // The path is copied out of ScratchWork first: reading may show a message.
    std::string path = ScratchWork;
    // A failed fill may leave a path behind, so the index is deleted as a whole, not just its
    // memory block.
    if (!InitCorpusIndex(index, file, buckets, path.c_str(), hash, kind, flag)) {
        DeleteCorpusIndex(index);
        return nullptr;
    }
    return index;
}

CorpusIndex* InitCorpusIndex(CorpusIndex* index, std::FILE* file, std::uint32_t bucketCount, const char* path,
                             IndexHashFunction hash, int keyKind, std::uint8_t flag)
{
    // Goes first because SetIndexFileName frees the path it finds. Nothing is freed here, so an
    // index that already owns a path or table must not be passed in.
    ClearCorpusIndex(index);
    index->hashKey = hash;
    index->flag = flag;
    index->keyKind = static_cast<std::int8_t>(keyKind);
    index->bucketCount = bucketCount;
    SetIndexFileName(index, path);
    if (!file || bucketCount == 0)
        return nullptr;
    const std::vector<char> bytes = read_rest(file);
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    bool ended = false;
    const std::int32_t n = read_slot_number(p, end, ended);
    // The header counts the slots of all buckets together. It must give each bucket at least one
    // slot, and the division is done in 64 bits before it is held against the limit.
    if (n <= 0 || static_cast<std::uint32_t>(n) < bucketCount ||
        static_cast<std::uint64_t>(n) / bucketCount > kMaxSlotsPerBucket) {
        show_idx_damage(path, "its first line is no slot count");
        return nullptr;
    }
    index->slotsPerBucket = static_cast<std::uint32_t>(n) / bucketCount;
    auto** table = static_cast<std::int32_t**>(PoolAlloc(bucketCount * sizeof(std::int32_t*)));
    if (!table)
        return nullptr;
    // Zeroed before the buckets are allocated, so that a failure halfway leaves null pointers, not
    // stray ones, for FreeIndexOffsetTable.
    std::memset(table, 0, bucketCount * sizeof(std::int32_t*));
    index->slotOffsets = table;
    for (std::uint32_t b = 0; b < bucketCount; ++b) {
        table[b] = static_cast<std::int32_t*>(PoolAlloc(index->slotsPerBucket * sizeof(std::int32_t)));
        if (!table[b]) {
            FreeIndexOffsetTable(index);
            return nullptr;
        }
        // Numbers come bucket by bucket: with 2 slots per bucket, slot 1 of bucket 3 is number 3 *
        // 2 + 1 = 7 after the header, counted from 0.
        for (std::uint32_t s = 0; s < index->slotsPerBucket; ++s) {
            std::int32_t offset = read_slot_number(p, end, ended);
            // The last number may lack its line end, since `ended` is set only when a read starts
            // at the end of the data.
            if (offset < -1 || ended) {
                FreeIndexOffsetTable(index);
                show_idx_damage(path, ended ? "it ends before its slot table" : "a slot offset is no offset");
                return nullptr;
            }
            table[b][s] = offset;
        }
    }
    return index;
}

void SetIndexFileName(CorpusIndex* index, const char* path)
{
    // The old path goes before the new one is read, so `path` must not point into the index's own
    // path.
    FreeBlock(index->path);
    index->path = nullptr;
    index->extension = nullptr;
    index->pathSize = 0;
    if (!path)
        path = "";
    const std::size_t length = std::strlen(path);
    // Room for a "." that may be appended and any three-letter extension.
    auto* copy = static_cast<char*>(PoolAlloc(length + 6));
    // Without memory the extension stays null, which GetIndexSidPath and OpenIndexOwnFiles test
    // before they write to it.
    if (!copy)
        return;
    std::memcpy(copy, path, length + 1);
    char* dot = std::strrchr(copy, '.');
    if (!dot) {
        copy[length] = '.';
        copy[length + 1] = '\0';
        dot = copy + length;
    }
    // Longest case: a path of 3 characters without a dot gets "." at 3, the extension at 4 to 6
    // and the terminator at 7, which is 8 bytes or length + 5.
    index->path = copy;
    index->extension = dot + 1;
    index->pathSize = length + 5;
}

CorpusIndex* OpenIndex(const char* stem, std::uint8_t flag, int kind, int folder)
{
    std::FILE* file = OpenIndexFile(folder < 0 ? kind : folder, stem);
    if (!file)
        return nullptr;
    CorpusIndex* index = CreateIndexOfKind(file, kind, flag);
    // The slot table is in memory by now, so the IDX file is closed after success and failure
    // alike.
    CloseDataFile();
    return index;
}

char* FindIndexFileStem(int folder)
{
    if (folder < 0 || folder >= IndexFolderCount || PathIsEmpty(IndexFolderTable[folder]))
        return nullptr;
    const std::vector<std::string> names = ListMatchingNames(IndexFolderTable[folder], "*.idx");
    if (names.empty())
        return nullptr;
    std::string stem = names.front();
    // Only the last extension is cut: "a.b.idx" gives "a.b".
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    return DupString(stem.c_str());
}

void ClearCorpusIndex(CorpusIndex* index)
{
    // Only forgets the pointers; whatever they own must be freed before. The bucket and slot
    // counts stay, but with slotOffsets null IndexSlotOffset answers -1.
    index->path = nullptr;
    index->extension = nullptr;
    index->entryTable = nullptr;
    index->slotOffsets = nullptr;
    index->hashKey = nullptr;
    index->ownSid = nullptr;
    index->ownSsi = nullptr;
}

void FreeIndexOffsetTable(CorpusIndex* index)
{
    // Needs the bucketCount the table was made with. The null set afterwards lets
    // DeleteCorpusIndex call this again after a failed fill.
    free_offset_table(index->slotOffsets, index->bucketCount);
    index->slotOffsets = nullptr;
}

void DeleteCorpusIndex(CorpusIndex* index)
{
    if (!index)
        return;
    // A cached file of this index must not be taken for one of a later index
    // that the pool happens to place at the same address.
    for (int which : {IndexFileSso, IndexFileSid, IndexFileSsi})
        if (CachedIndexFileSize(index, which) >= 0) {
            // This closes the cached files of every index, so one match is enough and the loop can
            // stop.
            CloseIndexDataFiles();
            break;
        }
    if (index->ownSid)
        std::fclose(index->ownSid);
    if (index->ownSsi)
        std::fclose(index->ownSsi);
    FreeIndexEntryTable(index);
    FreeIndexOffsetTable(index);
    FreeBlock(index->path);
    ClearCorpusIndex(index);
    delete index;
}

const char* GetIndexSidPath(CorpusIndex* index)
{
    if (!index || !index->extension)
        return nullptr;
    // Four bytes: the letters and the terminator. The caller gets the index's own buffer, whose
    // text changes when OpenIndexOwnFiles next rewrites the extension.
    std::memcpy(index->extension, "SID", 4);
    return index->path;
}

bool OpenIndexOwnFiles(CorpusIndex* index)
{
    if (!index || !index->extension)
        return false;
    if (index->ownSid && index->ownSsi)
        return true;
    if (!index->ownSid) {
        std::memcpy(index->extension, "SID", 4);
        index->ownSid = FileOpen(index->path, "rt");
        if (!index->ownSid)
            return false;
    }
    if (!index->ownSsi) {
        std::memcpy(index->extension, "SSI", 4);
        index->ownSsi = FileOpen(index->path, "rt");
        if (!index->ownSsi) {
            // The SID stream goes too, even one opened by an earlier call, so that a failure here
            // does not leave half a pair open.
            std::fclose(index->ownSid);
            index->ownSid = nullptr;
            return false;
        }
    }
    return true;
}

std::int32_t IndexSlotOffset(const CorpusIndex* index, std::uint32_t bucket, std::uint32_t slot)
{
    if (!index || !index->slotOffsets || bucket >= index->bucketCount || slot >= index->slotsPerBucket)
        return -1;
    return index->slotOffsets[bucket][slot];
}
