// corpus_loading.cpp: start-up, corpus loading and the release at exit, each
// in its one order (see corpus_loading.h). What other layers do on the way
// (fonts, variables, sound indexes, the tree editor's sources) comes through
// the hooks of corpus/services.h.
#include "corpus/corpus_loading.h"

#include "core/abstree.h"
#include "core/data_file.h"
#include "core/errors.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "core/sort_keys.h"
#include "core/text_util.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/index_lookups.h"
#include "corpus/mapping.h"
#include "corpus/services.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "corpus/text_file_cache.h"
#include "corpus/text_info.h"
#include "corpus/tree_reader_state.h"
#include "corpus/user_options.h"
#include "corpus/word_class_ids.h"
#include "platform/file_system.h"
#include "query/letter_sets.h"
#include "query/predefined_sets.h"
#include "query/word_pattern.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Loads the corpus at start-up and releases it at exit. InitApplication prepares paths, settings
// and the pool, LoadCorpus reads the grammar data and opens the indexes, and CloseCorpusAtExit
// frees the indexes before ShutdownApplication frees the rest. The steps share DataFolderPrefix,
// which is set to a folder for a group of reads and then put back to null. Work of other layers
// runs through service hooks, each tested for null before its call.
bool EditAllowed = false;
bool HasValueSets = false;
bool PrivateFontPresent = false;
int NodeMenuCommandBase = 0;

namespace {

constexpr int kNodeMenuCommandBase = 321;

// A file of a folder setting, Windows-style ("%s\\NAME").
std::string folder_file(const char* folder, const char* name)
{
    return std::string(folder ? folder : "") + "\\" + name;
}

// The per-text value tables and the variable tree, read when the services
// of the variables are installed.
void read_variables()
{
    const VariableServices& variables = InstalledVariableServices();
    // Holds for all three reads below and is cleared at the end, so an early return added between
    // them would leave later files looked up in this folder.
    DataFolderPrefix = VariablesFolder;
    if (variables.readVariableTree && OpenDataFile(VariableHeaderName, false)) {
        VariablesTree = variables.readVariableTree(CurrentDataFile);
        CloseDataFile();
    }
    if (std::FILE* file = OpenDataFile(TextInfoFileName, false)) {
        auto* table = static_cast<TextInfoTable*>(PoolAlloc(sizeof(TextInfoTable)));
        if (table) {
            std::memset(table, 0, sizeof *table);
            ClearTextInfoTable(table);
            TextInfo = ReadTextInfoFile(table, file);
        }
        CloseDataFile();
    }
    // The value tables come last because they need both earlier results: the arrays are sized by
    // the tree's childCount and must exist before the loader fills them.
    if (VariablesTree && TextInfo && variables.allocTextValueArrays && variables.loadVariableValueTables) {
        if (std::FILE* file = OpenDataFile(ValueSetHeaderName, false)) {
            variables.allocTextValueArrays(VariablesTree->childCount);
            variables.loadVariableValueTables(file);
            CloseDataFile();
        }
    }
    DataFolderPrefix = nullptr;
}

// Addresses of the globals, not their values, so that the exit loop can delete each index and also
// set its global to null.
CorpusIndex** const kIndexObjects[] = {&MarkupIndex,  &NodalNumberIndex, &NodalWordIndex, &NodalIndex,
                                       &LexicalIndex, &LdbIndex,         &LdbNumberIndex, &LdbTIndex};

} // namespace

void InitApplication(const char* command_line)
{
    PrivateFontPresent = false;
    // The drive of the current folder would be remembered here and made
    // current again at the end; this system has one drive, and going back to
    // its folder would undo the folder the command line chose.
    SetDefaultPaths();
    ReadSettings(command_line);
    // A pool that already exists is kept, as blocks may have been taken from it.
    if (!PoolRoot)
        CreatePool();
    BuildLetterClasses();
    if (const ScreenFontService& fonts = InstalledScreenFontService(); fonts.load)
        PrivateFontPresent = fonts.load();
    if (const VariableServices& variables = InstalledVariableServices(); variables.loadStatCaptions)
        variables.loadStatCaptions();
}

// The function list stands for the whole grammar: LoadCorpus and LoadGrammarData both turn back
// once it is set.
bool CorpusLoaded() { return FunctionList != nullptr; }

void LoadCorpus()
{
    if (CorpusLoaded())
        return;
    LoadGrammarData();
    InitAudio();
    OpenCorpusIndexes();
}

void LoadGrammarData()
{
    if (CorpusLoaded())
        return;
    ReadCorpusDefinitionOrExit();
    EditAllowed = IsMarkFileWritable();
    HasValueSets = HasSsoHeader();
    ReadGrammarFiles(DataFolder, SupportFolder);
    // The predefined character sets hang on the grammar's entities.
    DataFolderPrefix = SupportFolder;
    ReadPredefsFile();
    DataFolderPrefix = nullptr;
    // Has to follow the grammar files, since the ids are taken from the loaded grammar;
    // ShutdownApplication calls it again once that grammar is gone.
    CacheWordClassIds();
    if (const TreeEditorLoadService& editor = InstalledTreeEditorLoadService(); editor.setTreeOrientation)
        editor.setTreeOrientation(-1);
    read_variables();
    ReadMappingFile();
    NodeMenuCommandBase = kNodeMenuCommandBase;
}

void OpenCorpusIndexes()
{
    if (NodalIndex)
        return;
    DataFolderPrefix = nullptr;
    BlankLineMode = true;
    char stem[16];
    // Every call overwrites the same buffer, so a stem is good only until the next one. For a
    // short name "abc" the stems are "abc", "abcn", "abc2" and "abct"; longer ones are cut to 15
    // characters.
    auto with_suffix = [&stem](const char* suffix) {
        std::snprintf(stem, sizeof stem, "%s%s", CorpusShortName, suffix);
        return stem;
    };
    NodalIndex = OpenIndex(with_suffix(""), 0, KeyKindCode, IndexFolderNodal);
    // Flag 2 leaves the two low bits unequal to 1, so the postings of the number indexes are in
    // the SSI file, as with flag 0; NodalWordIndex alone is opened here with postings in the SSO
    // file.
    NodalNumberIndex = OpenIndex(with_suffix("n"), 2, KeyKindNumber, IndexFolderNodal);
    NodalWordIndex = OpenIndex(with_suffix("2"), IndexPostingsInSso, KeyKindCode, IndexFolderNodal);
    MarkupIndex = OpenIndex(with_suffix(""), 0, KeyKindText, IndexFolderMarkup);
    LdbIndex = OpenIndex(with_suffix(""), 0, KeyKindNodeWord, IndexFolderLdb);
    // The lexical index is a substitute: it is opened only when the ldb folder gives no index, so
    // this function never opens both.
    if (LdbIndex) {
        LdbNumberIndex = OpenIndex(with_suffix("n"), 2, KeyKindNumber, IndexFolderLdb);
        LdbTIndex = OpenIndex(with_suffix("t"), 2, KeyKindNumber, IndexFolderLdb);
        ReadWordLengthLimit();
        BuildLetterSets();
    } else {
        LexicalIndex = OpenIndex(with_suffix(""), 0, KeyKindWord, IndexFolderLexical);
    }
    if (const TreeEditorLoadService& editor = InstalledTreeEditorLoadService(); editor.openTopTagSources)
        editor.openTopTagSources();
    ProbeCodedWordKey();
}

void ReadWordLengthLimit()
{
    const std::string path = folder_file(LdbFolder, WordLengthFileName);
    std::FILE* file = FileOpen(path.c_str(), "rt");
    if (!file)
        return;
    char line[64] = "";
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read)
        return;
    // The limit bounds loops over word lengths in every wildcard search, so
    // a number no word can have is refused rather than taken.
    const long limit = std::strtol(line, nullptr, 10);
    // A line without digits converts to 0 and is refused like "300"; "32" is taken. After a
    // refusal WordLengthLimit keeps its former value.
    if (limit < 1 || limit > MaxWordLengthSetting) {
        ShowErrorf("The longest word in \"%s\" is not a length from 1 to 255; it is not used.", path.c_str());
        return;
    }
    WordLengthLimit = static_cast<int>(limit);
}

bool IsMarkFileWritable()
{
    if (!EditFolder || std::strlen(EditFolder) < 2)
        return false;
    const std::string path = folder_file(EditFolder, MarkFileName);
    const DWORD attributes = GetFileAttributes(path.c_str());
    // A read-only marker forbids editing for every user, root included.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // Setting the hidden bit is only a trial of whether the attributes can be changed. The next
    // call puts the old ones back; without it the marker would stay hidden.
    if (!SetFileAttributes(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN))
        return false;
    SetFileAttributes(path.c_str(), attributes);
    return true;
}

bool HasSsoHeader()
{
    const std::string path = folder_file(VariablesFolder, ValueSetHeaderName);
    std::FILE* file = FileOpen(path.c_str(), "rt");
    if (!file)
        return false;
    char bytes[10];
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    // Three bytes are enough for a yes; an empty file or one that gives two bytes counts as having
    // no values.
    return read > 2;
}

void CloseCorpusAtExit()
{
    // Runs before ShutdownApplication because the index objects, paths and slot tables are pool
    // blocks and the pool is destroyed there.
    for (CorpusIndex** index : kIndexObjects) {
        DeleteCorpusIndex(*index);
        *index = nullptr;
    }
    if (const TreeEditorLoadService& editor = InstalledTreeEditorLoadService(); editor.closeTopTagSources)
        editor.closeTopTagSources();
    FreeLetterSets();
    ShutdownApplication();
}

void ShutdownApplication()
{
    CloseIndexDataFiles();
    CloseTextFileCache();
    FreeBaseSelections();
    FreeCorpusDefinition();
    FreeKeyOrder();

    FreePredefs();
    FreeGrammarData();
    CacheWordClassIds(); // forgets the freed grammar's ids

    const VariableServices& variables = InstalledVariableServices();
    if (TextInfo) {
        // The hook runs while the text information and the variable tree still exist; both are
        // freed only afterwards.
        if (variables.freeTextValueArrays)
            variables.freeTextValueArrays();
        FreeTextInfoTable(TextInfo);
        // FreeTextInfoTable is followed by freeing the table's own block, which read_variables
        // took from the pool.
        FreeBlock(TextInfo);
        TextInfo = nullptr;
    }
    if (VariablesTree && variables.freeVariableTree)
        variables.freeVariableTree(VariablesTree);
    // Set to null even when no hook is there to free the tree, so nothing can reach it after the
    // pool is gone.
    VariablesTree = nullptr;

    FreeLetterClasses();
    if (const ScreenFontService& fonts = InstalledScreenFontService(); fonts.free)
        fonts.free();
    PrivateFontPresent = false;
    FreeMappingData();

    (void)SaveUserConfig(); // reports its own failures

    // Stays behind SaveUserConfig, so that the per-user file is written while the settings are
    // still in memory.
    FreeSettings();
    EditAllowed = HasValueSets = false;
    NodeMenuCommandBase = 0;
    // Must be last: the steps above still give blocks back to the pool.
    DestroyPool();
}
