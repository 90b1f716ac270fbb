// Runs the built program as a user would and checks how it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "support/temp_folder.h"

namespace {
struct ProgramRun {
    int status;
    std::string output;
};

// Runs the program in a fresh process with its own per-user folder, so a
// settings file of the user's never takes part. A fatal error ends the
// program at once, with its windows still standing, so a sanitizer build is
// told not to count what they hold as leaked (its own exit status would
// hide the program's).
enum class Ending { Normal, Fatal };
ProgramRun run_program(const std::string& arguments, const TempFolder& config, Ending ending = Ending::Normal)
{
    std::string command = std::string(ending == Ending::Fatal ? "ASAN_OPTIONS=detect_leaks=0 " : "") +
                          "XDG_CONFIG_HOME='" + config.path().string() + "' '" + VORLAN_PROGRAM + "' " +
                          arguments + " 2>&1";
    ProgramRun run{-1, {}};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            run.output.append(buffer, n);
        int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status));
        run.status = WEXITSTATUS(status);
    }
    return run;
}

// A corpus folder: settings, a corpus description, and a copy of the
// program's grammar under its default folder name.
void make_corpus_folder(const TempFolder& folder)
{
    folder.write("vorlan3.ini", "[paths]\r\ndef corpus.def\r\n");
    folder.write("corpus.def", "name TESTCORPUS (TEST)\r\nsections\r\nT-%03d 4 end\r\nsentences 64\r\n");
    std::filesystem::copy(std::filesystem::path(VORLAN_SOURCE_DIR) / "sample" / "kavdata",
                          folder.path() / "kavdata");
}
} // namespace

TEST(Program, FolderWithoutCorpusEndsWithStatus255)
{
    TempFolder empty, config;
    ProgramRun run = run_program("'-" + empty.path().string() + "'", config, Ending::Fatal);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.output.find("Corpus not found!"), std::string::npos) << run.output;
}

TEST(Program, CorpusFolderLoadsItsDescriptionGrammarAndCharacterSets)
{
    TempFolder folder, config;
    make_corpus_folder(folder);
    ProgramRun run = run_program("'-" + folder.path().string() + "'", config);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("corpus \"TESTCORPUS\": 4 texts; grammar of 63 functions, 40 categories, "
                              "128 features; 14 predefined character sets"),
              std::string::npos)
        << run.output;
}

TEST(Program, MissingGrammarFileEndsWithStatus1AndNamesTheFile)
{
    TempFolder folder, config;
    make_corpus_folder(folder);
    std::filesystem::remove(folder.path() / "kavdata" / "link.dat");
    ProgramRun run = run_program("'-" + folder.path().string() + "'", config, Ending::Fatal);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Could not open file \""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("link.dat\""), std::string::npos) << run.output;
}

#ifdef VORLAN_SAMPLE_CORPUS
TEST(Program, SampleCorpusLoadsWithItsVariablesAndIndexesAndSavesTheUserSettings)
{
    TempFolder folder, config;
    const std::filesystem::path corpus = folder.path() / "corpus";
    std::filesystem::copy(VORLAN_SAMPLE_CORPUS, corpus, std::filesystem::copy_options::recursive);
    ProgramRun run = run_program("'-" + corpus.string() + "'", config);
    EXPECT_EQ(run.status, 0) << run.output;
    // The name as written in the description, in its own quotes, and the
    // sample allows editing.
    EXPECT_NE(run.output.find("corpus \"VORLAN Sample\": 40 texts;"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(
                  "7 variables with text information; indexes: nodal, mark-up, ldb; editing allowed; own "
                  "screen font loaded."),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(corpus / "vorlan3.cfg"));
}
#endif
