// build_corpus: builds a corpus folder that VORLAN opens from tree text files
// and a description of the corpus and its texts.
//
//   build_corpus --corpus FILE --trees FOLDER --grammar FOLDER --out FOLDER
//                [--texts FOLDER] [--variables FILE] [--ext EXT] [--lexical] [--editable] [-q]
//
//   --corpus FILE     the corpus description (name, sections, patterns, capacity)
//   --texts FOLDER    the text descriptions CODE.txt (subtexts, speakers,
//                     sentences); without it each text is one subtext
//   --variables FILE  the variables and their values (sample/source/FORMAT.md),
//                     whose values the texts and speakers give
//   --trees FOLDER    the tree files CODE.trees, one tree per sentence
//   --ext EXT         the extension of the tree files (.trees)
//   --grammar FOLDER  the grammar files, copied into the corpus
//   --out FOLDER      the corpus folder, replaced as a whole once it is built;
//                     one that holds edits is first moved to FOLDER.edited
//   --editable        the corpus allows editing (its edit folder gets "MARK.TXT")
//   --lexical         also the lexical index (read only by a program without the ldb index)
//   -q, --quiet       no progress lines
//
// Faults name the file and line and the build goes on with the next text;
// the exit code is 0 when the corpus was built without a fault, 1 when it was
// built with texts left empty, 2 when nothing was built.
#include "tools/build_corpus/corpus_builder.h"
#include "tools/build_corpus/index_step.h"
#include "tools/build_corpus/variables_step.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: build_corpus --corpus FILE --trees FOLDER --grammar FOLDER --out FOLDER\n"
    "                    [--texts FOLDER] [--variables FILE] [--ext EXT] [--lexical] [--editable] [-q]\n";

int usage_error(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "build_corpus: %s%s\n%s", message, detail, kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    build::BuildOptions options;
    options.progress = stderr;
    bool lexical = false;
    std::string variables;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--lexical") {
            lexical = true;
            continue;
        }
        if (arg == "--editable") {
            options.editable = true;
            continue;
        }
        if (arg == "-q" || arg == "--quiet") {
            options.progress = nullptr;
            continue;
        }
        std::string* value = arg == "--corpus"      ? &options.corpusFile
                             : arg == "--texts"     ? &options.textsFolder
                             : arg == "--variables" ? &variables
                             : arg == "--trees"     ? &options.treesFolder
                             : arg == "--ext"       ? &options.treeExtension
                             : arg == "--grammar"   ? &options.grammarFolder
                             : arg == "--out"       ? &options.outFolder
                                                    : nullptr;
        if (!value)
            return usage_error("unknown option ", arg.c_str());
        if (i + 1 >= argc)
            return usage_error("a value is missing after ", arg.c_str());
        *value = argv[++i];
    }
    if (options.corpusFile.empty() || options.treesFolder.empty() || options.grammarFolder.empty() ||
        options.outFolder.empty())
        return usage_error("--corpus, --trees, --grammar and --out are needed");

    std::vector<build::BuildStep> steps{build::MakeIndexStep(lexical)};
    if (!variables.empty())
        steps.push_back(build::MakeVariablesStep(variables));
    build::BuildReport report;
    const build::BuildResult result = build::BuildCorpus(
        options, steps, [](const build::Fault& fault) { std::fprintf(stderr, "%s\n", fault.Text().c_str()); },
        report);
    if (options.progress || result != build::BuildResult::Built)
        std::fprintf(stderr, "build_corpus: %d texts built, %d left empty, %ld trees, %d faults, %.2f s%s\n",
                     report.texts, report.emptyTexts, report.trees, report.faults, report.seconds,
                     result == build::BuildResult::Failed ? "; nothing was built" : "");
    // Said even when quiet: the user's edits are no longer where they were.
    if (!report.keptEdited.empty())
        std::fprintf(stderr, "build_corpus: the corpus replaced held edits; it is kept in %s\n",
                     report.keptEdited.c_str());
    switch (result) {
        case build::BuildResult::Built: return 0;
        case build::BuildResult::BuiltWithFaults: return 1;
        case build::BuildResult::Failed: return 2;
    }
    return 2;
}
