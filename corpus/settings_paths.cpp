// settings_paths.cpp: the path settings, the index folder table and the path
// helpers. Paths are Windows-shaped ("\\" separators); the platform's file
// layer maps them onto this file system, so "/" is taken as a separator too.
#include "corpus/settings_paths.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "core/scratch.h"
#include "corpus/corpus_folders.h"
#include "corpus/settings.h"
#include "corpus/tree_cache.h"
#include "corpus/user_options.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

char* BackupFolder = nullptr;
char* CorpusFileFolder = nullptr;
char* DataFolder = nullptr;
char* CorpusDefPath = nullptr;
char* EditFolder = nullptr;
char* FragmentFolder = nullptr;
char* StartFolder = nullptr;
char* SupportFolder = nullptr;
char* TextsFolder = nullptr;
char* IndexFolder = nullptr;
char* LdbFolder = nullptr;
char* LexicalFolder = nullptr;
char* MarkupFolder = nullptr;
char* NodalFolder = nullptr;
char* RecordingsFolder = nullptr;
char* SpeechDrive = nullptr;
char* OutputFolder = nullptr;
char* TagFolder = nullptr;
char* VariablesFolder = nullptr;

char* SettingsCorpusName = nullptr;
bool RecordingsFolderSet = false;
bool SpeechCdMode = false;

char* IndexFolderTable[IndexFolderCount] = {};

namespace {

// Every path setting, for setting and freeing them all alike.
char** const AllPathSettings[] = {
    &BackupFolder,   &CorpusFileFolder, &DataFolder,    &CorpusDefPath,   &EditFolder,
    &FragmentFolder, &StartFolder,      &SupportFolder, &TextsFolder,     &IndexFolder,
    &LdbFolder,      &LexicalFolder,    &MarkupFolder,  &NodalFolder,     &RecordingsFolder,
    &SpeechDrive,    &OutputFolder,     &TagFolder,     &VariablesFolder,
};

// Numbers whose texts are built here and owned by the table.
constexpr bool IsDerivedFolder(int number) { return (number >= 5 && number <= 7) || number >= 11; }

void free_text(char** slot)
{
    FreeBlock(*slot);
    *slot = nullptr;
}

void clear_index_folders()
{
    for (int number = 0; number < IndexFolderCount; ++number) {
        if (IsDerivedFolder(number))
            FreeBlock(IndexFolderTable[number]);
        IndexFolderTable[number] = nullptr;
    }
}

char* format_folder(const char* format, const char* base)
{
    char text[1024];
    std::snprintf(text, sizeof text, format, base);
    return DupString(text);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Where the last component begins: after the last separator, or after a
// drive prefix ("c:corpus.def" names "corpus.def" on drive c).
const char* last_component(const char* path)
{
    const char* start = path;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        start = path + 2;
    for (const char* p = start; *p; ++p)
        if (is_separator(*p))
            start = p + 1;
    return start;
}

// A component names a file when it holds a "." followed by a letter or digit.
bool names_file(const char* component)
{
    for (const char* p = component; *p; ++p)
        if (*p == '.' && std::isalnum(static_cast<unsigned char>(p[1])))
            return true;
    return false;
}

} // namespace

bool PathIsEmpty(const char* path) { return !path || !*path; }

void ReplaceText(char** slot, const char* text)
{
    char* copy = text ? DupString(text) : nullptr;
    FreeBlock(*slot);
    *slot = copy;
}

void SetDefaultPaths()
{
    // Trees handed to the tree cache are read from the folders they were handed under.
    SettlePendingTrees();
    for (char** setting : AllPathSettings)
        ReplaceText(setting, "");
    ReplaceText(&DataFolder, "kavdata");
    ReplaceText(&SupportFolder, "kavdata");
    free_text(&SettingsCorpusName);
    RecordingsFolderSet = false;
    SpeechCdMode = false;
    clear_index_folders();
}

void FreeSettings()
{
    SettlePendingTrees();
    clear_index_folders();
    for (char** setting : AllPathSettings)
        free_text(setting);
    free_text(&SettingsCorpusName);
    free_text(&SettingsFilePath);
    free_text(&PerUserFilePath);
    FreeCorpusFolderList();
}

char* CurrentFolderText()
{
    DWORD needed = GetCurrentDirectory(0, nullptr);
    std::string text(needed ? needed : 1, '\0');
    if (!needed || GetCurrentDirectory(static_cast<DWORD>(text.size()), text.data()) == 0)
        return DupString("");
    return DupString(text.c_str());
}

char* JoinPath(const char* first, const char* second)
{
    std::string text = first ? first : "";
    text += '\\';
    text += second ? second : "";
    return DupString(text.c_str());
}

char* DirectoryOfPath(const char* path)
{
    if (!path)
        path = "";
    const char* name = last_component(path);
    if (names_file(name) && name != path) {
        // The part before the separator (or the bare drive "c:").
        std::size_t length = static_cast<std::size_t>(name - path);
        bool drive_root = length == 3 && path[1] == ':';
        if (is_separator(path[length - 1]) && length > 1 && !drive_root)
            --length;
        return DupString(std::string(path, length).c_str());
    }
    return DupString(path);
}

char* ResolvePath(const char* path)
{
    if (!path)
        path = "";
    char* remembered = CurrentFolderText();
    char* folder = DirectoryOfPath(path);
    SetCurrentDirectory(folder); // a folder that is missing leaves the current one
    FreeBlock(folder);
    std::string resolved;
    {
        char* current = CurrentFolderText();
        resolved = current;
        FreeBlock(current);
    }
    const char* name = last_component(path);
    if (names_file(name)) {
        resolved += '\\';
        resolved += name;
    }
    SetCurrentDirectory(remembered);
    FreeBlock(remembered);
    return DupString(resolved.c_str());
}

void SetPathSetting(char** setting, const char** cursor)
{
    char* value = ResolvePath(ReadDataToken(cursor));
    FreeBlock(*setting);
    *setting = value;
}

void SetDataSubfolders()
{
    static const char* const formats[] = {"%s\\basic", "%s\\feats", "%s\\cats"};
    for (int i = 0; i < 3; ++i) {
        char** slot = &IndexFolderTable[5 + i];
        FreeBlock(*slot);
        // Without a fragment folder these would name folders at the root.
        *slot = PathIsEmpty(FragmentFolder) ? nullptr : format_folder(formats[i], FragmentFolder);
    }
}

void FillIndexFolderTable()
{
    clear_index_folders();
    IndexFolderTable[0] = LdbFolder;
    IndexFolderTable[1] = NodalFolder;
    IndexFolderTable[2] = MarkupFolder;
    IndexFolderTable[4] = LexicalFolder;
    IndexFolderTable[9] = LdbFolder;
    IndexFolderTable[10] = LdbFolder;
    if (PathIsEmpty(TagFolder))
        return;
    IndexFolderTable[11] = format_folder("%s\\tag", TagFolder);
    IndexFolderTable[12] = format_folder("%s\\tag\\cats", TagFolder);
    IndexFolderTable[13] = format_folder("%s\\tag\\before", TagFolder);
    IndexFolderTable[14] = format_folder("%s\\tag\\after", TagFolder);
    SetDataSubfolders();
}

const char* FileExists(const char* const* prefixes, const char* name)
{
    for (; prefixes && *prefixes; ++prefixes) {
        int written = std::snprintf(ScratchWork, ScratchWorkSize, "%s%s", *prefixes, name);
        if (written < 0 || static_cast<std::size_t>(written) >= ScratchWorkSize)
            continue; // a path that does not fit is not tried
        if (std::FILE* file = FileOpen(ScratchWork, "rb")) {
            std::fclose(file);
            return ScratchWork;
        }
    }
    return nullptr;
}

const char* FindFileBesideProgram(const char* name)
{
    std::string program_folder = ProgramFolder();
    if (!program_folder.empty() && !is_separator(program_folder.back()))
        program_folder += '\\';
    const char* prefixes[] = {".\\", "..\\", program_folder.empty() ? nullptr : program_folder.c_str(),
                              nullptr};
    return FileExists(prefixes, name);
}

char* GetDriveCurrentDirectory(char)
{
    // One drive: its current folder is the process's.
    char* current = CurrentFolderText();
    std::size_t length = std::strlen(current);
    std::size_t size = length + 1 > 260 ? length + 1 : 260;
    char* text = static_cast<char*>(PoolAlloc(size));
    if (text) {
        std::memset(text, 0, size);
        std::memcpy(text, current, length);
    }
    FreeBlock(current);
    return text;
}
