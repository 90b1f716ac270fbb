// user_options.cpp: finding, reading and writing "vorlan3.cfg".
#include "corpus/user_options.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/settings_keys.h"
#include "corpus/settings_paths.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/system_folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// Holds the option words as globals and moves them to and from the per-user file. OpenUserConfig
// decides the path that both reading and saving use; ReadUserConfig calls it itself, while
// SaveUserConfig relies on it having run. Deciding the path may also change the current folder and
// the folder settings, so relative paths can mean something else afterwards.
int DisplayOptions = 0x73;
int TreeJustification = 0;
int TreeOrientation = 0;
int TreeArcs = 1;
int TreeBoxes = 0;
int IgnoreOptions = 1;
int LexicalOptions = 0;
int ShowInQueryEditor = 0;
std::uint32_t WizardFlags = 260;

char* PerUserFilePath = nullptr;

namespace {

// The standard decimal conversion: leading digits, a non-number gives 0.
int decimal_value(const char* text)
{
    // Where long is wider than int, the value is clamped here; where both have the same size,
    // strtol has already limited it.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Stores a value by the key's first letters; other keys are dropped.
void store_option(const SettingsKey& key, int value)
{
    const char* k = key.text;
    switch (k[0]) {
        // Two keys begin with "o", so the second letter parts "options" from "orient". For the
        // others the first letter is enough, and a new key must not share one.
        case 'o': (k[1] == 'p' ? DisplayOptions : TreeOrientation) = value; break;
        case 'j': TreeJustification = value; break;
        case 'a': TreeArcs = value; break;
        case 'b': TreeBoxes = value; break;
        case 'i': IgnoreOptions = value; break;
        case 'l': LexicalOptions = value; break;
        case 's': ShowInQueryEditor = value; break;
        // The flags are written as a signed number, so a set top bit comes back as a negative
        // value, and this cast restores the same bits.
        case 'f': WizardFlags = static_cast<std::uint32_t>(value); break;
        default: break;
    }
}

// Bit 4 of a stored search option word stands for all three skip bits.
void normalise_search_options()
{
    // A stored 5 (1 and 4) becomes 57 (1, 8, 16 and 32). Bit 4 is then cleared, so running this
    // again changes nothing.
    if (IgnoreOptions & 4)
        IgnoreOptions |= 8 | 16 | 32;
    IgnoreOptions &= ~4;
}

bool opens_for_appending(const char* path)
{
    // Append mode tests for write access without emptying a file that is already there.
    std::FILE* file = FileOpen(path, "a+t");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool is_absolute(const char* path)
{
    return path[0] == '\\' || path[0] == '/' || (path[0] && path[1] == ':');
}

// A relative default folder ("kavdata") means the folder under the current
// one; it is fixed to that before the current folder moves away from it.
void anchor_relative_folder(char** setting, const char* current)
{
    if (PathIsEmpty(*setting) || is_absolute(*setting))
        return;
    // The joined path is built before the old block is freed, because it is made from that block's
    // text.
    char* anchored = JoinPath(current, *setting);
    FreeBlock(*setting);
    *setting = anchored;
}

} // namespace

// Repeats the initial values of the variables above; a changed default has to be changed in both
// places.
void SetDefaultUserOptions()
{
    DisplayOptions = 0x73;
    TreeJustification = 0;
    TreeOrientation = 0;
    TreeArcs = 1;
    TreeBoxes = 0;
    IgnoreOptions = 1;
    LexicalOptions = 0;
    ShowInQueryEditor = 0;
    WizardFlags = 260;
}

bool OpenUserConfig()
{
    // Set first, so that the bare name remains when neither place can be opened.
    ReplaceText(&PerUserFilePath, UserConfigFileName);
    if (opens_for_appending(UserConfigFileName)) {
        // The full path is stored so that a later change of the current folder does not change
        // which file is saved.
        char* current = CurrentFolderText();
        FreeBlock(PerUserFilePath);
        PerUserFilePath = JoinPath(current, UserConfigFileName);
        FreeBlock(current);
        return true;
    }
    std::string app_data = AppDataFolder();
    if (app_data.empty())
        return false;
    std::string folder = app_data + "\\KAV";
    std::string path = folder + "\\" + UserConfigFileName;
    if (!opens_for_appending(path.c_str()))
        return false;
    ReplaceText(&PerUserFilePath, path.c_str());
    char* current = CurrentFolderText();
    anchor_relative_folder(&DataFolder, current);
    anchor_relative_folder(&SupportFolder, current);
    FreeBlock(current);
    // Comes after the folders were anchored, since they are relative to the folder being left.
    SetCurrentDirectory(folder.c_str());
    // An output folder already set is kept. The result of making the folder is not looked at, so
    // one that exists already is no obstacle.
    if (PathIsEmpty(OutputFolder)) {
        ReplaceText(&OutputFolder, (folder + "\\output").c_str());
        CreateDirectory(OutputFolder, nullptr);
    }
    return true;
}

void ReadUserConfig()
{
    OpenUserConfig();
    const char* saved_prefix = DataFolderPrefix;
    // The prefix is off only while the per-user file is read, and is put back whether or not the
    // file opened.
    DataFolderPrefix = nullptr;
    if (PerUserFilePath && OpenDataFile(PerUserFilePath, false)) {
        SettingsKey key;
        while (ReadSettingsKey(key)) {
            if (key.is_section())
                continue; // [view], [search] and [wizard] change nothing
            // The value is read even for an unknown key, so that the reader stands at the next key
            // afterwards. Section lines have no value and must not read one.
            store_option(key, decimal_value(ReadDataToken(nullptr)));
        }
        CloseDataFile();
    }
    DataFolderPrefix = saved_prefix;
    normalise_search_options();
}

FileStatus WriteUserConfig(std::FILE* file)
{
    if (!file)
        return FileStatus::WriteFailed;
    // The CR is spelt out in the text, so the stream must be binary: a Windows text stream would
    // turn each line end into CR CR LF.
    std::fprintf(file,
                 "[view]\r\n"
                 "options: %d\r\n"
                 "\r\n"
                 "just: %d\r\n"
                 "orient: %d\r\n"
                 "arcs: %d\r\n"
                 "box: %d\r\n"
                 "\r\n"
                 "[search]\r\n"
                 "ignore: %d\r\n"
                 "lexical: %d\r\n"
                 "show: %d\r\n"
                 "\r\n"
                 "[wizard]\r\n"
                 "flags: %d\r\n",
                 DisplayOptions, TreeJustification, TreeOrientation, TreeArcs, TreeBoxes, IgnoreOptions,
                 LexicalOptions, ShowInQueryEditor, static_cast<int>(WizardFlags));
    return StreamWriteStatus(file);
}

FileStatus SaveUserConfig()
{
    if (PathIsEmpty(PerUserFilePath))
        return FileStatus::CannotOpen;
    // "vorlan3.cfg" is written as "vorlan3.tmp" in the same folder, then renamed.
    FileReplacement replacement(PerUserFilePath);
    if (replacement.status() == FileStatus::ReadOnly)
        return FileStatus::ReadOnly; // the user's lock: a plain write would fail too
    // Without a temporary file its own status is passed on. The old file is replaced only after
    // the write succeeded, so a failure on the way leaves the earlier settings in place.
    FileStatus status = replacement.file() ? WriteUserConfig(replacement.file()) : replacement.status();
    if (status == FileStatus::Ok)
        status = replacement.Commit();
    if (status != FileStatus::Ok)
        ShowErrorf("Could not save the settings in \"%s\".", PerUserFilePath);
    return status;
}
