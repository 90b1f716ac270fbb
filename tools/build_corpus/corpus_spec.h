// corpus_spec.h: the description of a corpus that the builder reads: the
// corpus file (name, short name, sections, text-code patterns, sentence
// capacity) and one description file per text (its code, title, variable
// values, speakers, subtexts and sentences), in the line format of the
// sample's sources (sample/source/FORMAT.md):
//
//   corpus file                     text file
//   name NAME                       @text CODE
//   short NAME                      @title TITLE
//   section CODE | NAME             @var NAME = VALUE
//   pattern FORMAT | COUNT          @speaker L | NAME = VALUE | ...
//   sentences N                     @subtext N [| TITLE]
//                                   @trees FILE        (optional: the tree file)
//                                   [L: ]word word ... (one sentence a line)
//
// "#" begins a comment line; empty lines are skipped. A text file without
// sentence lines takes every tree of its tree file as one subtext with no
// speakers.
#pragma once

#include "cmap/variable_files.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace build {

// A fault of the input: the file, its line (0: the file as a whole) and what.
struct Fault {
    std::string file;
    int line = 0;
    std::string message;
    std::string Text() const;
};
using FaultSink = std::function<void(const Fault&)>;

struct SpeakerSpec {
    char letter = 0;
    std::vector<std::pair<std::string, std::string>> values; // variable, value
};

struct SentenceSpec {
    int subtext = 1;
    char speaker = 0; // 0 in texts without speakers
    int line = 0;     // its line in the text file
};

struct SubtextSpec {
    int number = 1;
    std::string title;
};

struct TextSpec {
    std::string code;
    std::string path; // the text file ("" when the text has none)
    std::string title;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<SpeakerSpec> speakers;
    std::vector<SubtextSpec> subtexts;
    std::vector<SentenceSpec> sentences; // empty: the tree file decides
    std::string treeFile;                // from "@trees", relative to the text file's folder
    int treeFileLine = 0;
};

struct CorpusSpec {
    std::string name;
    std::string shortName;
    std::vector<std::pair<std::string, std::string>> sections; // code, name
    std::vector<std::pair<std::string, int>> patterns;         // format, count
    int sentenceCapacity = 0;
};

// Reads the corpus file; false (with faults given) when it cannot be used.
bool ReadCorpusSpec(const std::string& path, CorpusSpec& spec, const FaultSink& faults);
// Reads one text file; false (with faults given) when it cannot be used.
bool ReadTextSpec(const std::string& path, TextSpec& spec, const FaultSink& faults);
// Reads the variables file (sample/source/FORMAT.md): each variable with
// its level and its values as a tree, without units; false (with faults
// given) when a line cannot be placed.
bool ReadVariablesSpec(const std::string& path, std::vector<VariableNodeSpec>& variables,
                       const FaultSink& faults);

} // namespace build
