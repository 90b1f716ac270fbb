// main.cpp: the program entry of vorlan3 and vorlan3-xp.
//
// Start-up as far as this build goes: the application (settings, pool,
// letter classes, the own screen font beside the program, statistics captions; a command line that begins with a
// minus sign names the folder to change to first), the per-user settings,
// then the loading the start-up box runs: the corpus description, the
// grammar files, the predefined character sets, the variables with the text
// information and their value tables, and the corpus index files. A missing
// corpus description ends the program with code -1 ("Corpus not found!"), a
// missing grammar file with code 1. The windows are not part of this build
// yet, so the program says what it loaded, releases the corpus as at the end
// of a run (which writes the per-user settings) and ends.
#include "cmap/stat_captions.h"
#include "cmap/variable_services.h"
#include "core/abstree.h"
#include "core/pool.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_loading.h"
#include "corpus/grammar_state.h"
#include "corpus/services.h"
#include "corpus/text_info.h"
#include "corpus/user_options.h"
#include "platform/sdl_backend.h"
#include "query/predefined_sets.h"
#include "query/word_pattern.h"
#include "shell/screen_fonts.h"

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

// The index files that opened, named by their folders.
std::string opened_indexes()
{
    const std::pair<CorpusIndex*, const char*> indexes[] = {
        {NodalIndex, "nodal"}, {MarkupIndex, "mark-up"}, {LdbIndex, "ldb"}, {LexicalIndex, "lexical"}};
    std::string names;
    for (const auto& [index, name] : indexes)
        if (index)
            names += (names.empty() ? "" : ", ") + std::string(name);
    return names.empty() ? "none" : names;
}
} // namespace

int main(int argc, char** argv)
{
    OutOfMemoryFlag = 0;
#ifdef VORLAN_XP
    // The XP build's platform has no horizontal mouse wheel.
    platform::SetHorizontalWheelMessages(false);
#endif
    InstallVariableServices();
    InstallScreenFontService();
    InitApplication(command_line(argc, argv).c_str());
    ReadUserConfig();
    LoadCorpus();

    // The description's name keeps the quotes it was written with.
    const bool quoted = CorpusName[0] == '"';
    std::printf("VORLAN III: corpus %s%s%s: %d texts; grammar of %d functions, %d categories, "
                "%d features; %d predefined character sets; %d variables%s; indexes: %s; editing %s; own "
                "screen font %s.\n"
                "The windows of the program are not part of this build yet.\n",
                quoted ? "" : "\"", CorpusName, quoted ? "" : "\"", TotalTexts, FunctionCount, CategoryCount,
                FeatureCount, PredefCount, VariablesTree ? VariablesTree->childCount : 0,
                TextInfo ? " with text information" : "", opened_indexes().c_str(),
                EditAllowed ? "allowed" : "not allowed", PrivateFontPresent ? "loaded" : "not found");

    FreeStatCaptions();
    CloseCorpusAtExit();
    return 0;
}
