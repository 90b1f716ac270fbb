// main.cpp: the program entry of vorlan3 and vorlan3-xp.
//
// Start-up as far as this build goes: the pool, the default paths, the settings
// file (a command line that begins with a minus sign names the folder to change
// to first), the corpus description, the grammar files and the predefined
// character sets. A missing corpus description ends the program with code -1
// ("Corpus not found!"), a missing grammar file with code 1. The corpus index
// and the windows are not part of this build yet, so after loading the grammar
// the program says what it loaded and ends.
#include "core/data_file.h"
#include "core/fatal.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/settings.h"
#include "corpus/settings_paths.h"
#include "platform/sdl_backend.h"
#include "query/predefined_sets.h"

#include <cstdio>
#include <string>

namespace {
// The command line as one text, the way the settings reader takes it.
std::string command_line(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}
} // namespace

int main(int argc, char** argv)
{
    OutOfMemoryFlag = 0;
#ifdef VORLAN_XP
    // The XP build's platform has no horizontal mouse wheel.
    platform::SetHorizontalWheelMessages(false);
#endif
    CreatePool();
    SetDefaultPaths();
    ReadSettings(command_line(argc, argv).c_str());
    ReadCorpusDefinitionOrExit();
    ReadGrammarFiles(DataFolder, SupportFolder);
    // The predefined character sets hang on the grammar's entities, so they
    // come after it, from the support folder.
    DataFolderPrefix = SupportFolder;
    ReadPredefsFile();
    DataFolderPrefix = nullptr;

    std::printf("VORLAN III: corpus \"%s\": %d texts; grammar of %d functions, %d categories, "
                "%d features; %d predefined character sets.\nThe windows of the program are not part of this "
                "build yet.\n",
                CorpusName, TotalTexts, FunctionCount, CategoryCount, FeatureCount, PredefCount);
    FreePredefs();
    FreeGrammarData();
    FreeCorpusDefinition();
    FreeSettings();
    DestroyPool();
    return 0;
}
