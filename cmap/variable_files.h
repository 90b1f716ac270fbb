// variable_files.h: the writer of the variables' files: the header
// "HEADER.VAR", the per-text value sets "HEADER.SSO" and the sentence sets
// "header.SSI", from a description of every node's units. The reader is
// var.cpp with value_sets.cpp; what one writes the other reads.
#pragma once

#include "corpus/sentence_position.h"

#include <string>
#include <vector>

// One unit a value applies to: a text (subtext and code 0), a subtext of it
// (code 0), or a speaker of a subtext (code its letter; 32 every speaker).
struct ValueUnit {
    int text = 0;
    int subtext = 0;
    int code = 0;
    auto operator<=>(const ValueUnit&) const = default;
};

// A node of the tree to write: the root (level 0), a variable (level 1 text,
// 2 subtext, 3 speaker) or a value with its variable's level. The units and
// sentences of a node with children are those of its descendants, added
// when the files are made.
struct VariableNodeSpec {
    std::string name; // at most 78 bytes, no double quote
    int level = 0;
    std::vector<ValueUnit> units;
    std::vector<SentencePosition> sentences;
    std::vector<VariableNodeSpec> children;
};

struct VariableFileTexts {
    std::string header;       // "HEADER.VAR"
    std::string textSets;     // "HEADER.SSO"
    std::string sentenceSets; // "header.SSI"
};

// The three files' bytes. Every node gets both sets (an empty one where it
// has no units), so each row of the map counts from its own set. False, with
// `why`, for a name the header cannot hold.
bool MakeVariableFiles(const VariableNodeSpec& root, VariableFileTexts& files, std::string& why);
