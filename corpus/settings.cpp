// settings.cpp: finding and reading "vorlan3.ini".
#include "corpus/settings.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/text_util.h"
#include "core/token_reader.h"
#include "corpus/corpus_folders.h"
#include "corpus/settings_keys.h"
#include "corpus/settings_paths.h"
#include "corpus/tree_cache.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"

#include <cstdio>
#include <cstring>
#include <string>

char* SettingsFilePath = nullptr;

namespace {

enum SectionIndex { SectionPaths = 0, SectionDef = 1, SectionParsing = 2 };

// The path setting a key sets, or none for keys whose value is dropped or
// kept elsewhere. The letters examined are those of the key table; a key
// shorter than a letter's position reads a terminator there.
char** path_setting_for(const SettingsKey& key, int section)
{
    const char* k = key.text;
    switch (k[0]) {
        case 'b': return &BackupFolder;
        case 'c': return &CorpusFileFolder;
        case 'd': return k[2] == 'f' ? &CorpusDefPath : &DataFolder;
        case 'e': return &EditFolder;
        case 'f':
            if (k[1] == 'r')
                return &FragmentFolder;
            return k[3] == 'e' ? &StartFolder : &SupportFolder;
        case 'h': return k[3] == 'p' ? nullptr : &TextsFolder;
        case 'i': return &IndexFolder;
        case 'l':
            if (k[1] == 'a')
                return nullptr;
            return k[1] == 'd' ? &LdbFolder : &LexicalFolder;
        case 'm': return &MarkupFolder;
        case 'n': return k[1] == 'o' ? &NodalFolder : nullptr;
        case 's':
            if (section == SectionParsing)
                return nullptr;
            if (k[1] == 'n')
                return k[3] == 'v' ? &SpeechDrive : &RecordingsFolder;
            return &OutputFolder;
        case 't': return &TagFolder;
        case 'v': return &VariablesFolder;
        default: return nullptr;
    }
}

// Reads one key's value into its setting, or reads and drops it.
void read_setting_value(const SettingsKey& key, int section)
{
    char** setting = path_setting_for(key, section);
    if (!setting) {
        const char* value = ReadDataToken(nullptr);
        if (key.text[0] == 'n' && key.text[1] != 'o')
            ReplaceText(&SettingsCorpusName, value);
        return;
    }
    if (setting == &SpeechDrive) {
        // The mode is read from the value as written: the stored setting is
        // absolute and could never begin with "!".
        const char* value = ReadDataToken(nullptr);
        SpeechCdMode = value[0] == '!';
        TokenPending = true;
    }
    SetPathSetting(setting, nullptr);
    if (setting == &RecordingsFolder)
        RecordingsFolderSet = true;
}

} // namespace

void ReadPathsSection()
{
    static const char* const section_names[] = {"paths", "def", "parsing"};
    int section = SectionPaths;
    SettingsKey key;
    while (ReadSettingsKey(key)) {
        if (key.is_section()) {
            int known = FindSectionName(key, section_names, 3);
            if (known >= 0)
                section = known;
            continue;
        }
        read_setting_value(key, section);
    }
    CloseDataFile();
    FillIndexFolderTable();
}

char* ReadCorpusFolderName()
{
    SettingsKey key;
    while (ReadSettingsKey(key)) {
        if (key.is_section())
            continue;
        const char* value = ReadDataToken(nullptr);
        if (std::strncmp(key.text, "name", 4) == 0)
            return DupString(StripQuotes(value));
    }
    return nullptr;
}

const char* FindSettingsFile(bool use_fallback_folder)
{
    if (SettingsFilePath)
        return SettingsFilePath;
    if (!use_fallback_folder) {
        std::FILE* file = FileOpen(SettingsFileName, "rt");
        if (!file)
            return nullptr;
        std::fclose(file);
        char* current = CurrentFolderText();
        SettingsFilePath = JoinPath(current, SettingsFileName);
        FreeBlock(current);
        return SettingsFilePath;
    }
    // What the Windows folder was for the program is the user's configuration
    // folder here: settings shared by all users need no file of their own.
    std::string folder = AppDataFolder();
    if (folder.empty())
        return nullptr;
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    folder += SettingsFileName;
    SettingsFilePath = DupString(folder.c_str());
    return SettingsFilePath;
}

void ReadSettings(const char* command_line)
{
    // Trees handed to the tree cache are read from the folders they were handed under.
    SettlePendingTrees();
    if (command_line && command_line[0] == '-')
        SetCurrentDirectory(command_line + 1);
    // The settings are read before any data folder applies.
    const char* saved_prefix = DataFolderPrefix;
    DataFolderPrefix = nullptr;
    const char* path = FindSettingsFile(false);
    if (path && OpenDataFile(path, false)) {
        ReadPathsSection();
    } else {
        ScanCorpusFolders();
        if (CorpusFolderCount == 1) {
            SwitchCorpusFolder(0);
            FreeCorpusFolderList();
        } else if (CorpusFolderCount == 0) {
            path = FindSettingsFile(true);
            if (path && OpenDataFile(path, false))
                ReadPathsSection();
        }
    }
    DataFolderPrefix = saved_prefix;
}
