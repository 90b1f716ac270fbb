// sentence_sets.cpp: the sets "changed", "red" and "green": reading with the
// marker files of other copies, writing through a checked temporary file,
// the lock, and the markers.
#include "corpus/sentence_sets.h"

#include "core/errors.h"
#include "corpus/hitset_encoding.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "platform/file_search.h"
#include "platform/file_streams.h"
#include "platform/file_system.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <strings.h>

const char* const SentenceSetNames[SentenceSetCount] = {"changed", "red", "green"};
const char* const SentenceSetLabels[SentenceSetCount] = {"", "< problems >", "< corrected >"};
HitSetChunk* SentenceSets[SentenceSetCount] = {};
std::uint32_t SentenceSetCounts[SentenceSetCount] = {};

namespace {

bool valid_set(int n) { return n >= 0 && n < SentenceSetCount; }

std::string edit_folder() { return EditFolder ? EditFolder : ""; }

std::string set_path(int n, const char* extension)
{
    return edit_folder() + "\\" + SentenceSetNames[n] + "." + extension;
}

std::string marker_folder(int n) { return edit_folder() + "\\" + SentenceSetNames[n]; }

bool is_folder(const std::string& path)
{
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_read_only(const std::string& path)
{
    const DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Sets one sentence's membership; a removal from no set changes nothing.
void set_membership(int n, SentencePosition position, bool member, int& changed)
{
    HitSetChunk*& set = SentenceSets[n];
    if (!set) {
        if (!member) {
            changed = 0;
            return;
        }
        set = NewHitSet();
        if (!set)
            return;
    }
    int did = 0;
    set = SetHitSetMembership(set, position, member, did);
    if (did) {
        if (member)
            ++SentenceSetCounts[n];
        else if (SentenceSetCounts[n] > 0)
            --SentenceSetCounts[n];
        changed = 1;
    }
}

// An empty set is written as an empty file.
bool has_members(int n) { return SentenceSets[n] && SentenceSetCounts[n] > 0; }

// Writes the set to the temporary file and makes it reach the disk; false
// when anything failed (the temporary file is then removed).
bool write_temporary(int n, const std::string& temporary)
{
    std::FILE* file = FileOpen(temporary.c_str(), "wb");
    if (!file)
        return false;
    FileStatus status = FileStatus::Ok;
    if (has_members(n))
        status = WriteHitSet(SentenceSets[n], file, SentenceSetCounts[n], SentenceSetCounts[n]);
    const FileStatus synced = SyncStream(file);
    const FileStatus closed = CloseStream(file);
    if (status == FileStatus::Ok)
        status = synced;
    if (status == FileStatus::Ok)
        status = closed;
    if (status != FileStatus::Ok) {
        DeleteFile(temporary.c_str());
        return false;
    }
    return true;
}

// True when the temporary file reads back as the set in memory.
bool temporary_reads_back(int n, const std::string& temporary)
{
    std::FILE* file = FileOpen(temporary.c_str(), "rb");
    if (!file)
        return false;
    bool same = true;
    if (has_members(n)) {
        std::uint32_t count = 0, total = 0;
        HitSetChunk* back = ReadHitSet(nullptr, file, count, total);
        same = back && HitSetsEqual(back, SentenceSets[n]);
        DeleteHitSet(back);
    } else {
        same = std::fgetc(file) == EOF;
    }
    std::fclose(file);
    return same;
}

// The text whose code the folder is named by, or -1. The code must be the
// text's own: the code reader would take a number past a pattern's texts for
// its last text, and a marker of a text the corpus does not have must not
// change another text's sentence.
int text_of_folder(const std::string& name)
{
    const int text = ParseTextCode(name.c_str());
    char code[64];
    if (text < 0 || !FormatTextCode(code, sizeof code, text, false) || strcasecmp(code, name.c_str()) != 0)
        return -1;
    return text;
}

} // namespace

HitSetChunk* ReadSentenceSet(int n, int& changed, bool delete_markers)
{
    changed = 0;
    if (!valid_set(n))
        return nullptr;
    std::FILE* file = FileOpen(set_path(n, "ssi").c_str(), "rb");
    if (!file)
        return nullptr;
    DeleteHitSet(SentenceSets[n]);
    SentenceSets[n] = nullptr;
    SentenceSetCounts[n] = 0;
    const int c = std::fgetc(file);
    if (c != EOF) {
        std::ungetc(c, file);
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = ReadHitSet(nullptr, file, count, total);
        if (set && total == 0) {
            DeleteHitSet(set);
            set = nullptr;
            count = 0;
        }
        SentenceSets[n] = set;
        SentenceSetCounts[n] = set ? count : 0;
    }
    std::fclose(file);
    ApplySetMarkerFiles(n, changed, delete_markers);
    return SentenceSets[n];
}

void ApplySetMarkerFiles(int n, int& changed, bool delete_markers)
{
    changed = 0;
    if (!valid_set(n))
        return;
    const std::string folder = marker_folder(n);
    if (!is_folder(folder))
        return;
    for (const std::string& text_name : ListMatchingNames(folder, "*")) {
        if (text_name.empty() || text_name[0] == '.')
            continue;
        const std::string text_folder = folder + "\\" + text_name;
        if (!is_folder(text_folder))
            continue;
        const int text = text_of_folder(text_name);
        for (const std::string& name : ListMatchingNames(text_folder, "*.*")) {
            const std::string path = text_folder + "\\" + name;
            const long sentence = name.size() > 1 ? std::strtol(name.c_str() + 1, nullptr, 10) : 0;
            const std::size_t point = name.find('.');
            // A marker of a text or sentence the corpus cannot have names no
            // sentence: it is passed over (and removed with the others).
            if (text >= 0 && sentence >= 1 && static_cast<unsigned long>(sentence) <= SentenceMask &&
                point != std::string::npos) {
                const char letter = point + 1 < name.size() ? name[point + 1] : '\0';
                const bool member = std::tolower(static_cast<unsigned char>(letter)) == 'a';
                int did = 0;
                set_membership(n,
                               MakeSentencePosition(static_cast<std::uint32_t>(text),
                                                    static_cast<std::uint32_t>(sentence)),
                               member, did);
                if (did)
                    changed = 1;
            }
            if (delete_markers)
                DeleteFile(path.c_str());
        }
        if (delete_markers)
            RemoveDirectory(text_folder.c_str());
    }
    // A folder another copy has just put a marker into is not empty and stays.
    if (delete_markers)
        RemoveDirectory(folder.c_str());
}

void WriteSetMarkerFile(int n, SentencePosition position, bool member)
{
    if (!valid_set(n))
        return;
    char code[64];
    if (!FormatTextCode(code, sizeof code, static_cast<int>(TextOfPosition(position)), false))
        return;
    const std::string folder = marker_folder(n);
    const std::string text_folder = folder + "\\" + code;
    char name[32];
    std::snprintf(name, sizeof name, "\\f%04u.%c", SentenceOfPosition(position), member ? 'a' : 'b');
    const std::string path = text_folder + name;
    // The copy holding the lock removes emptied marker folders; should it do
    // so between our making the folders and the file, make them again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        CreateDirectory(edit_folder().c_str(), nullptr);
        CreateDirectory(folder.c_str(), nullptr);
        CreateDirectory(text_folder.c_str(), nullptr);
        if (std::FILE* file = FileOpen(path.c_str(), "wb")) {
            std::fclose(file);
            return;
        }
    }
}

void UpdateSentenceSet(int n, SentencePosition position, bool member, int& changed)
{
    changed = 0;
    if (valid_set(n))
        set_membership(n, position, member, changed);
}

int ToggleSentenceInSet(int n, SentencePosition position, bool member)
{
    if (!valid_set(n))
        return 0;
    int changed = 0;
    // Without a set file the change starts from the set in memory, with the
    // markers of other copies taken in all the same.
    if (GetFileAttributes(set_path(n, "ssi").c_str()) == INVALID_FILE_ATTRIBUTES)
        ApplySetMarkerFiles(n, changed, true);
    else
        ReadSentenceSet(n, changed, true);
    int did = 0;
    UpdateSentenceSet(n, position, member, did);
    if (did)
        changed = 1;
    if (changed)
        WriteSentenceSet(n);
    return changed;
}

void WriteSentenceSet(int n)
{
    if (!valid_set(n))
        return;
    const std::string target = set_path(n, "ssi");
    const std::string temporary = set_path(n, "tmp");
    if (!write_temporary(n, temporary))
        return;
    if (!temporary_reads_back(n, temporary)) {
        ShowError("written text not validated");
        DeleteFile(temporary.c_str());
        return;
    }
    // The read-only attribute is the lock this copy holds: it comes off for
    // the rename, which replaces the old file in one step, and goes back on.
    const bool was_locked = is_read_only(target);
    if (was_locked)
        SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileEx(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFile(temporary.c_str());
        if (was_locked)
            SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_READONLY);
        return;
    }
    if (!is_read_only(target))
        SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_READONLY);
}

int LockSentenceSet(bool lock, int n)
{
    if (!valid_set(n))
        return 1;
    const std::string path = set_path(n, "ssi");
    const DWORD attributes = GetFileAttributes(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 1;
    if (lock) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            return 0;
        SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY);
        return 1;
    }
    SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return 1;
}

void FreeSentenceSets()
{
    for (int n = 0; n < SentenceSetCount; ++n) {
        DeleteHitSet(SentenceSets[n]);
        SentenceSets[n] = nullptr;
    }
}

void ChangeSentenceSet(int n, SentencePosition position, bool member)
{
    if (LockSentenceSet(true, n) == 0) {
        WriteSetMarkerFile(n, position, member);
        return;
    }
    ToggleSentenceInSet(n, position, member);
    LockSentenceSet(false, n);
}
