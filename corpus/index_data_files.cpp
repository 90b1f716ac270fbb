// index_data_files.cpp: the cache of open index data files (one SSO, one SID
// and one SSI file at a time) and its close timer, and reading the sets the
// entries point at.
//
// A burst of lookups reopens nothing: the files stay open until a windowless
// timer of 1000 ms, started by the first opening, closes them all at its
// first tick. Timer messages only arrive through the message loop, so the
// files stay open through a long search step.
#include "corpus/corpus_index.h"

#include "core/errors.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/index_sid_reader.h"
#include "platform/file_system.h"
#include "platform/window.h"

#include <cstring>
#include <string>

namespace {

struct CachedFile {
    std::FILE* file = nullptr;
    const CorpusIndex* owner = nullptr;
    long size = -1;
};

CachedFile cache[3];
UINT_PTR close_timer = 0;
constexpr UINT_PTR kCloseTimerId = 57;
constexpr UINT kCloseTimerMs = 1000;

constexpr const char* kExtensions[3] = {"SSO", "SID", "SSI"};

void CALLBACK_close_timer(HWND, UINT, UINT_PTR, DWORD) { CloseIndexDataFiles(); }

void close_slot(CachedFile& slot)
{
    if (slot.file)
        std::fclose(slot.file);
    slot = CachedFile{};
}

} // namespace

std::FILE* OpenIndexDataFile(CorpusIndex* index, int which)
{
    if (!index || which < 0 || which > 2 || !index->extension)
        return nullptr;
    CachedFile& slot = cache[which];
    if (slot.file && slot.owner == index)
        return slot.file;
    close_slot(slot);
    std::memcpy(index->extension, kExtensions[which], 4);
    slot.file = FileOpen(index->path, "rt");
    if (!slot.file)
        return nullptr;
    slot.owner = index;
    if (std::fseek(slot.file, 0, SEEK_END) == 0)
        slot.size = std::ftell(slot.file);
    std::rewind(slot.file);
    if (slot.size < 0) {
        close_slot(slot);
        return nullptr;
    }
    if (!close_timer)
        close_timer = SetTimer(nullptr, kCloseTimerId, kCloseTimerMs, CALLBACK_close_timer);
    return slot.file;
}

void CloseIndexDataFiles()
{
    if (close_timer) {
        KillTimer(nullptr, close_timer);
        close_timer = 0;
    }
    for (CachedFile& slot : cache)
        close_slot(slot);
}

long CachedIndexFileSize(const CorpusIndex* index, int which)
{
    if (which < 0 || which > 2 || !index)
        return -1;
    const CachedFile& slot = cache[which];
    return slot.file && slot.owner == index ? slot.size : -1;
}

void ReportIndexDamage(CorpusIndex* index, int which, const char* what)
{
    if (!index || index->damageReported)
        return;
    index->damageReported = true;
    if (index->extension && which >= 0 && which <= 2)
        std::memcpy(index->extension, kExtensions[which], 4);
    std::string text = std::string("Damaged index file \"") + (index->path ? index->path : "") +
                       "\": " + what + ". Its keys find nothing.";
    ShowError(text.c_str());
}

namespace {

// The stream at the offset, or none when the file does not open or the
// offset lies outside it (damage, reported once).
std::FILE* seek_set_at(CorpusIndex* index, std::int32_t offset, int which)
{
    std::FILE* file = OpenIndexDataFile(index, which);
    if (!file)
        return nullptr;
    if (offset < 0 || offset >= CachedIndexFileSize(index, which)) {
        ReportIndexDamage(index, which, "an entry points past the end of the file");
        return nullptr;
    }
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return nullptr;
    return file;
}

} // namespace

HitSetChunk* ReadPostingsAt(CorpusIndex* index, std::int32_t offset, std::uint32_t& count,
                            std::uint32_t& total, int which)
{
    count = 0;
    total = 0;
    std::FILE* file = seek_set_at(index, offset, which);
    if (!file)
        return nullptr;
    // Sets of sentences hold positions of the corpus; the sets of the number
    // indexes, and the fourth sets of the word index, hold offsets of entries.
    const bool offsets =
        index->keyKind == KeyKindNumber || (which == IndexFileSsi && (index->flag & 3) == IndexPostingsInSso);
    HitSetChunk* set =
        ReadHitSet(nullptr, file, count, total, offsets ? MaxHitPosition : CorpusPositionLimit());
    if (!set) {
        count = 0;
        total = 0;
    }
    return set;
}

std::uint32_t ReadPostingsTotalAt(CorpusIndex* index, std::int32_t offset, int which)
{
    std::FILE* file = seek_set_at(index, offset, which);
    std::uint32_t count = 0, total = 0;
    if (!file || !ReadHitSetHeader(file, count, total))
        return 0;
    return total;
}
