// corpus_folders.cpp: the scan for corpus sub-folders and the switch into one.
#include "corpus/corpus_folders.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "platform/file_search.h"
#include "platform/file_system.h"

#include <string>
#include <vector>

// Finds the sub-folders of the current folder whose settings file opens, and later makes a chosen
// one current. The scan collects names and folders in step, then moves them into two pool arrays
// that share one index and one count. HomeFolder keeps the folder scanned, so a switch starts from
// there even after an earlier switch; before a successful scan a switch does nothing.
char* HomeFolder = nullptr;
int CorpusFolderCount = 0;
char** CorpusFolderNames = nullptr;
char** CorpusFolderList = nullptr;

namespace {

// A pool array of the texts (the array owns them from now on).
char** make_text_array(const std::vector<char*>& texts)
{
    auto* array = static_cast<char**>(PoolAlloc(texts.size() * sizeof(char*)));
    if (!array) {
        for (char* text : texts)
            FreeBlock(text);
        return nullptr;
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        array[i] = texts[i];
    return array;
}

} // namespace

void FreeCorpusFolderList()
{
    for (int i = 0; i < CorpusFolderCount; ++i) {
        // Either array can be null here, when the scan could allocate only the other.
        if (CorpusFolderNames)
            FreeBlock(CorpusFolderNames[i]);
        if (CorpusFolderList)
            FreeBlock(CorpusFolderList[i]);
    }
    FreeBlock(CorpusFolderNames);
    FreeBlock(CorpusFolderList);
    FreeBlock(HomeFolder);
    CorpusFolderNames = nullptr;
    CorpusFolderList = nullptr;
    HomeFolder = nullptr;
    CorpusFolderCount = 0;
}

void ScanCorpusFolders()
{
    FreeCorpusFolderList();
    HomeFolder = CurrentFolderText();
    std::vector<char*> names;
    std::vector<char*> folders;
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile("*", &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFile(search, &found)) {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == '.')
            continue;
        if (folders.size() >= static_cast<std::size_t>(MaxCorpusFolders))
            break; // the chooser lists 125 corpora; further ones are not offered
        std::string settings = std::string(found.cFileName) + "\\" + SettingsFileName;
        if (!OpenDataFile(settings.c_str(), false))
            continue;
        // Both lists grow together, even when the name is none, so index i means the same folder
        // in each.
        names.push_back(ReadCorpusFolderName());
        folders.push_back(DupString(found.cFileName));
        CloseDataFile();
    }
    FindClose(search);
    if (folders.empty()) {
        FreeBlock(HomeFolder);
        HomeFolder = nullptr;
        return;
    }
    CorpusFolderNames = make_text_array(names);
    CorpusFolderList = make_text_array(folders);
    if (!CorpusFolderNames || !CorpusFolderList) {
        // The count is still 0 from the start of the scan; without this the texts of an array that
        // was made would leak.
        CorpusFolderCount = static_cast<int>(folders.size());
        FreeCorpusFolderList();
        return;
    }
    CorpusFolderCount = static_cast<int>(folders.size());
}

void SwitchCorpusFolder(int index)
{
    if (!HomeFolder || index < 0 || index >= CorpusFolderCount)
        return;
    char* folder = JoinPath(HomeFolder, CorpusFolderList[index]);
    SetCurrentDirectory(folder);
    FreeBlock(folder);
    const char* saved_prefix = DataFolderPrefix;
    // The prefix is set aside while this folder's settings are read, and put back whether or not
    // they open.
    DataFolderPrefix = nullptr;
    if (OpenDataFile(SettingsFileName, false)) {
        ReadPathsSection();
        if (!PathIsEmpty(StartFolder))
            SetCurrentDirectory(StartFolder);
    }
    DataFolderPrefix = saved_prefix;
}
