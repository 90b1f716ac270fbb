// corpus_builder.h: the corpus builder: from a corpus description, the
// description of each text and a folder of tree text files (one file per
// text, one tree per sentence, an empty line after each), it writes a corpus
// folder the program opens, through the program's own readers and writers.
//
// The corpus folder it writes:
//   vorlan3.ini          the settings: the folders below, relative to it
//   corpus.def           name, sections, text-code patterns, sentence capacity
//   kavdata/             the grammar files, copied
//   trees/CODE.COR       each text's trees, each with its sentence marker
//   offsets/CODE.CIX     each text's sentence offsets
//   vars/corpus.SSI      every sentence of the corpus
//   vars/TEXTINFO.TIO    subtexts and speakers, with vars/textinfo.SSI
//   vars/HEADER.VAR      the variables, with vars/HEADER.SSO and vars/header.SSI
//                        (the variables step, when a variables file is given)
//   ldb/maxl.dat         the longest word, at most 40
//   edits/               the empty sentence sets changed, red and green
//   nodal/ markup/ lexical/   the index folders, for the index steps
//
// Everything is written into "<out>.partial" first, the settings file last,
// and that folder then takes the place of the old one: a corpus is never
// half written where the program would look for one. A text whose files
// cannot be read or whose trees do not read is reported with its file and
// line and left empty (no sentences); the others are built all the same.
#pragma once

#include "tools/build_corpus/corpus_spec.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace build {

inline constexpr const char* GrammarFolderName = "kavdata";
inline constexpr const char* TreeFolderName = "trees";
inline constexpr const char* OffsetFolderName = "offsets";
inline constexpr const char* VariablesFolderName = "vars";
inline constexpr const char* EditFolderName = "edits";
inline constexpr const char* LdbFolderName = "ldb";
inline constexpr const char* NodalFolderName = "nodal";
inline constexpr const char* MarkupFolderName = "markup";
inline constexpr const char* LexicalFolderName = "lexical";

struct BuildOptions {
    std::string corpusFile;  // the corpus description
    std::string textsFolder; // the text descriptions CODE.txt; "" for none (one subtext a text)
    std::string treesFolder; // the tree files CODE + treeExtension
    std::string treeExtension = ".trees";
    std::string grammarFolder;     // the grammar files, copied into the corpus
    std::string outFolder;         // the corpus folder to make
    bool editable = false;         // the corpus allows editing: its edit folder gets "MARK.TXT"
    std::FILE* progress = nullptr; // progress lines go here; none: quiet
};

// A text as built.
struct BuiltText {
    int number = 0;
    std::string code;
    int sentences = 0; // 0 for a text left empty
};

// What a later step of the build sees: the folder being written (the
// program's description and grammar are loaded, and its path settings point
// into it), the description and the texts built.
struct BuiltCorpus {
    std::string folder;
    CorpusSpec spec;
    std::vector<TextSpec> texts; // by text number
    std::vector<BuiltText> built;
};

// A step run after the per-text files and sets are written and before the
// settings file (the indexes): false when it failed, which fails the build.
using BuildStep = std::function<bool(const BuiltCorpus& corpus, const FaultSink& faults)>;

struct BuildReport {
    int texts = 0;      // texts built with their trees
    int emptyTexts = 0; // texts left empty for a fault
    long trees = 0;
    int faults = 0;
    double seconds = 0;
    // The folder the corpus it replaced was moved to, because the user had
    // edited trees or sentence sets in it; empty when nothing was kept.
    std::string keptEdited;
};

enum class BuildResult {
    Built,           // the corpus is in place, without a fault
    BuiltWithFaults, // the corpus is in place; faults were reported and texts left empty
    Failed,          // nothing was put in place
};

// Writes a file whole (made or truncated); false when any write failed.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

BuildResult BuildCorpus(const BuildOptions& options, const std::vector<BuildStep>& steps,
                        const FaultSink& faults, BuildReport& report);

} // namespace build
