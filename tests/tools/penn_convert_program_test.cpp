// The penn_convert program as a script calls it: exit codes, the output
// folder, messages naming file and line, progress and the summary.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Carries one run of the converter back from run_converter to the tests, which check the exit code
// and search the output for messages. The code starts at -1, which no normal exit gives, so a run
// that could not be started fails each check for 0, 1 or 2.
struct ProgramRun {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Passes the arguments to the shell as they stand, so a caller has to quote any path holding a
// blank or a shell character.
ProgramRun run_converter(const std::string& arguments)
{
    ProgramRun run;
    // popen in mode "r" catches standard output alone; the redirection at the end brings the error
    // messages into the same pipe.
    const std::string command = std::string(PENN_CONVERT_PROGRAM) + " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    // Reads until fread gives 0, and only then closes the pipe, so the program can write all its
    // output. Appending by length keeps the short last block exact.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    // pclose waits for the end and answers a wait status, not the exit code. WEXITSTATUS means
    // something only after a normal exit, hence the test with WIFEXITED.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(PennConvertProgram, WritesOneFilePerInputAndSaysWhatItDid)
{
    TempFolder folder;
    folder.write("in/first.ptb", "(ROOT (S (NP (PRP I)) (VP (VBD slept)) (. .)))\n\n"
                                 "(ROOT (INTJ (UH Yes) (. .)))\n");
    folder.write("in/second.tree", "( (S (NP-SBJ (-NONE- *PRO*)) (VP (VB go))) )\n");
    folder.write("in/notes.txt", "not a tree file\n");
    const std::string out = (folder.path() / "out").string();
    // The input is a folder, so the program itself has to pick the tree files out of it; the text
    // file is there to be passed over.
    const ProgramRun run = run_converter("-o " + out + " " + (folder.path() / "in").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(folder.read("out/first.trees"), "PU,CL(main,intr,act,past) \n"
                                              " SU,NP \n"
                                              "  NPHD,PRON(pers,sing) {I}\n"
                                              " VB,VP(intr,past,act) \n"
                                              "  MVB,V(intr,past) {slept}\n"
                                              " PUNCT,PUNC(per) {.}\n"
                                              "\n"
                                              "PU,NONCL \n"
                                              " DISMK,REACT {Yes}\n"
                                              " PUNCT,PUNC(per) {.}\n"
                                              "\n");
    // The subject held nothing but an empty element, so no SU line is left and the clause carries
    // -su and imp instead.
    EXPECT_EQ(folder.read("out/second.trees"), "PU,CL(main,intr,act,imp,-su) \n"
                                               " VB,VP(intr,imp,act) \n"
                                               "  MVB,V(intr,imp) {go}\n"
                                               "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out/notes.trees"));
    EXPECT_TRUE(contains(run.output, "[1/2] first.ptb: 2 trees"));
    // The nodes are 6 for the "slept" tree, 3 for "Yes" and 3 for "go", 12 in all. The two full
    // stops count as words beside I, slept, Yes and go, which makes 6.
    EXPECT_TRUE(contains(run.output, "2 files, 3 trees (0 left out), 12 nodes, 6 words"));
    // The empty element is -NONE-, and the constituent left empty is the NP-SBJ around it.
    EXPECT_TRUE(contains(run.output, "dropped: 1 empty elements, 1 constituents left empty"));
    EXPECT_TRUE(contains(run.output, "unknown labels: none"));
}

TEST(PennConvertProgram, MalformedInputIsNamedByFileAndLineAndTheRestConverts)
{
    TempFolder folder;
    const std::string input = folder
                                  .write("bad.ptb", "(ROOT (S (NP (PRP I)) (VP (VBD went))\n"
                                                    "(ROOT (FRAG (XYZ odd) (. .)))\n"
                                                    "(ROOT (FRAG (NN fine)))\n")
                                  .string();
    const std::string target = (folder.path() / "all.trees").string();
    const ProgramRun run = run_converter("-q -f " + target + " " + input);
    // A run over faulty input ends with 1 although two trees were written; a wrong call gives 2.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(contains(run.output, input + ":1: unbalanced brackets")) << run.output;
    // An unknown word class does not cost the tree: the word stays in the output under UNTAG.
    EXPECT_TRUE(contains(run.output, input + ":2: unknown word class \"XYZ\" (taken as UNTAG)"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "unknown labels: XYZ 1")) << run.output;
    EXPECT_TRUE(contains(run.output, "2 trees (1 left out)")) << run.output;
    const std::string written = folder.read("all.trees");
    EXPECT_TRUE(contains(written, "ELE,UNTAG {odd}")) << written;
    EXPECT_TRUE(contains(written, "{fine}")) << written;
}

TEST(PennConvertProgram, WrongCallsConvertNothing)
{
    TempFolder folder;
    const std::string input = folder.write("a.ptb", "(ROOT (NN a))\n").string();
    // This line is well formed, so reading the table raises no fault; only the comparison with the
    // grammar can find that NOUN is no category.
    const std::string map = folder.write("broken.dat", "tag NN -> NOUN\n").string();
    struct Row {
        const char* name;
        std::string arguments;
        const char* says;
    };
    // The rows after the first two choose -n as their one output, so the check on outputs is met
    // and the fault named by the row is the one reported.
    const Row rows[] = {
        {"no output chosen", input, "give exactly one of --out, --file and --check"},
        {"two outputs", "-n -f x " + input, "give exactly one of"},
        {"no input", "-n", "no input given"},
        {"an unknown option", "-n --frobnicate " + input, "unknown option --frobnicate"},
        {"a missing input", "-n " + input + ".missing", "no such file or folder"},
        {"a table naming no term of the grammar", "-n -m " + map + " " + input,
         ":1: the grammar has no category \"NOUN\""},
        {"a missing table", "-n -m " + map + ".missing " + input, "cannot read the mapping table"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun run = run_converter(row.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(contains(run.output, row.says)) << run.output;
    }
    // Help needs neither an input nor an output, so it must be answered before those checks.
    EXPECT_EQ(run_converter("--help").exitCode, 0);
}

} // namespace
