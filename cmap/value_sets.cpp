// value_sets.cpp: the value sets of the variables: read into memory from the
// value-set files, or read one at a time on request, and walked by a cursor
// per node to find the value of a text, subtext or speaker.
//
// A per-text set ("HEADER.SSO") holds, by the variable's level: the text
// numbers (text level); the text number with the subtext number as the
// entry's count (subtext level); or pairs of entries, both at the text
// number, counting the subtext number and the speaker code (speaker level).
// A text holding several parts with the value is there once per part.
#include "cmap/var.h"

#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/settings_paths.h"
#include "platform/file_system.h"

#include <string>

namespace {

// The speaker code that stands for every speaker of a subtext.
constexpr std::uint32_t kEverySpeaker = 32;

const char* file_extension(int file_kind) { return file_kind == VarSetFileSsi ? "SSI" : "SSO"; }

std::int32_t offset_for(const VAR* node, int file_kind)
{
    return file_kind == VarSetFileSsi ? node->sentenceSetOffset : node->textSetOffset;
}

// The set at the offset of the open file; per-text sets may repeat a text.
HitSetChunk* read_set_at(std::FILE* file, std::int32_t offset, int file_kind, std::uint32_t& count,
                         std::uint32_t& total)
{
    count = total = 0;
    if (offset < 0 || std::fseek(file, offset, SEEK_SET) != 0)
        return nullptr;
    return ReadHitSet(nullptr, file, count, total, CorpusPositionLimit(),
                      file_kind == VarSetFileSso ? HitOrder::Repeats : HitOrder::Strict);
}

void start_cursor(VarSetCursor& cursor, HitSetChunk* set)
{
    cursor = {};
    for (; set; set = set->next)
        if (set->used > 0) {
            cursor.chunk = set;
            cursor.end = set->used;
            return;
        }
}

void advance(VarSetCursor& cursor, std::uint32_t steps = 1)
{
    while (cursor.chunk && steps-- > 0) {
        if (++cursor.index < cursor.end)
            continue;
        HitSetChunk* next = cursor.chunk->next;
        start_cursor(cursor, next);
    }
}

SentencePosition position_at(const VarSetCursor& cursor) { return cursor.chunk->positions[cursor.index]; }
std::uint32_t count_at(const VarSetCursor& cursor) { return cursor.chunk->counts[cursor.index]; }

// The count of the entry after the cursor's (the speaker of a pair); the
// pair broken off at the set's end reads as 0.
std::uint32_t second_count(const VarSetCursor& cursor)
{
    VarSetCursor next = cursor;
    advance(next);
    return next.chunk ? count_at(next) : 0;
}

// An entry's place against the key: below, equal (matching) or above.
enum class Place { Below, Match, Above };

Place compare(std::int64_t entry, std::int64_t key)
{
    return entry < key ? Place::Below : entry > key ? Place::Above : Place::Match;
}

// The key of a lookup, with what the cursor's entry is compared by.
struct ValueKey {
    int text;
    int subtext; // 0: not compared
    int code;    // 0: not compared
    int entries; // entries per step: 2 for speakers

    Place place(const VarSetCursor& cursor) const
    {
        Place p = compare(position_at(cursor), text);
        if (p != Place::Match || subtext == 0)
            return p;
        p = compare(count_at(cursor), subtext);
        if (p != Place::Match || code == 0)
            return p;
        const std::uint32_t entry_code = second_count(cursor);
        return entry_code == kEverySpeaker ? Place::Match : compare(entry_code, code);
    }
};

VAR* find_value(VAR* node, const ValueKey& key)
{
    VarSetCursor& cursor = node->cursor;
    while (cursor.chunk && key.place(cursor) == Place::Below)
        advance(cursor, static_cast<std::uint32_t>(key.entries));
    if (!cursor.chunk || key.place(cursor) != Place::Match)
        return nullptr;
    VAR* result = node;
    for (VAR* child = node->FirstChild(); child; child = child->Next())
        if (VAR* found = find_value(child, key)) {
            result = found;
            break;
        }
    // An entry for every speaker stays for the subtext's next speaker; the
    // next subtext's key passes it.
    if (key.code == 0 || second_count(cursor) != kEverySpeaker)
        advance(cursor, static_cast<std::uint32_t>(key.entries));
    return result;
}

} // namespace

void VAR::ReadValueSets(std::FILE* file, int fileKind)
{
    if (offset_for(this, fileKind) >= 0) {
        DeleteHitSet(valueSet);
        valueSet = read_set_at(file, offset_for(this, fileKind), fileKind, valueSetCount, valueSetTotal);
        start_cursor(cursor, valueSet);
    }
    for (VAR* child = FirstChild(); child; child = child->Next())
        child->ReadValueSets(file, fileKind);
}

void VAR::FreeValueSets()
{
    DeleteHitSet(valueSet);
    valueSet = nullptr;
    valueSetCount = valueSetTotal = 0;
    cursor = {};
    for (VAR* child = FirstChild(); child; child = child->Next())
        child->FreeValueSets();
}

HitSetChunk* VAR::LoadValueSet(std::uint32_t& count, int fileKind) const
{
    count = 0;
    if (valueSet || offset_for(this, fileKind) < 0)
        return LoadValueSetFrom(nullptr, count, fileKind);
    std::FILE* file = OpenValueSetFile(fileKind);
    if (!file)
        return nullptr;
    HitSetChunk* set = LoadValueSetFrom(file, count, fileKind);
    std::fclose(file);
    return set;
}

HitSetChunk* VAR::LoadValueSetFrom(std::FILE* file, std::uint32_t& count, int fileKind) const
{
    count = 0;
    if (valueSet) {
        count = valueSetCount;
        return CopyHitSet(nullptr, valueSet);
    }
    const std::int32_t offset = offset_for(this, fileKind);
    if (offset < 0 || !file)
        return nullptr;
    std::uint32_t total = 0;
    return read_set_at(file, offset, fileKind, count, total);
}

std::FILE* OpenValueSetFile(int fileKind)
{
    const std::string path =
        std::string(VariablesFolder ? VariablesFolder : "") + "\\header." + file_extension(fileKind);
    return FileOpen(path.c_str(), "rt");
}

VAR* VAR::FindValueForText(int text) { return find_value(this, {text, 0, 0, 1}); }

VAR* VAR::FindValueForSubtext(int text, int subtext) { return find_value(this, {text, subtext, 0, 1}); }

VAR* VAR::FindValueForSpeaker(int text, int subtext, int code)
{
    return find_value(this, {text, subtext, code, 2});
}
