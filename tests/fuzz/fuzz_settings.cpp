// Fuzz target: the settings files, read as "vorlan3.ini" (path settings,
// then the corpus folder name) and as the per-user "vorlan3.cfg". Every path
// setting stays a text, and the option words read from the per-user file
// must be written and read back unchanged.
#include "fuzz_support.h"

#include "core/data_file.h"
#include "core/pool.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/user_options.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

// The options are copied by value, so a snapshot outlives the resets and reads that later change
// the globals.
std::array<std::int64_t, 9> option_words()
{
    return {DisplayOptions, TreeJustification, TreeOrientation,   TreeArcs,   TreeBoxes,
            IgnoreOptions,  LexicalOptions,    ShowInQueryEditor, WizardFlags};
}

void read_paths(const std::string& path)
{
    // Starting from the defaults keeps the settings of an earlier input out of this one.
    SetDefaultPaths();
    FUZZ_CHECK(OpenDataFile(path.c_str(), false) != nullptr);
    ReadPathsSection();
    // ReadPathsSection must leave no data file open, which is why the folder name below needs a
    // second open and its own CloseDataFile.
    FUZZ_CHECK(CurrentDataFile == nullptr);
    for (char* setting :
         {BackupFolder, CorpusFileFolder, DataFolder, CorpusDefPath, EditFolder, FragmentFolder, StartFolder,
          SupportFolder, TextsFolder, IndexFolder, LdbFolder, LexicalFolder, MarkupFolder, NodalFolder,
          RecordingsFolder, SpeechDrive, OutputFolder, TagFolder, VariablesFolder})
        FUZZ_CHECK(setting != nullptr);
    // These compare pointers, not text: the table must share the very strings the settings hold.
    FUZZ_CHECK(IndexFolderTable[0] == LdbFolder && IndexFolderTable[4] == LexicalFolder);
    FUZZ_CHECK((IndexFolderTable[11] != nullptr) == !PathIsEmpty(TagFolder));

    FUZZ_CHECK(OpenDataFile(path.c_str(), false) != nullptr);
    // The returned name is the caller's to free.
    FreeBlock(ReadCorpusFolderName());
    CloseDataFile();
}

void read_user_options(std::span<const std::uint8_t> bytes)
{
    SetDefaultUserOptions();
    fuzz::WriteFile(UserConfigFileName, bytes);
    ReadUserConfig();
    auto first = option_words();

    // This overwrites the input just read, so the second ReadUserConfig sees only what
    // WriteUserConfig wrote; the fclose flushes it first.
    std::FILE* file = std::fopen((fuzz::WorkFolder() + "/" + UserConfigFileName).c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(WriteUserConfig(file) == FileStatus::Ok);
    std::fclose(file);
    // Without this reset, an option missing from the written file would keep its value in memory
    // and still compare equal.
    SetDefaultUserOptions();
    ReadUserConfig();
    FUZZ_CHECK(option_words() == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    // Needs Setup first, and must live through read_user_options, which reads the per-user file
    // without naming a folder.
    fuzz::InWorkFolder current;
    std::span<const std::uint8_t> bytes(data, size);
    read_paths(fuzz::WriteFile(SettingsFileName, bytes));
    read_user_options(bytes);
    FreeSettings();
    SetDefaultUserOptions();
    fuzz::TakeErrorCount();
    return 0;
}
