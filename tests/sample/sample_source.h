// Reader of the sample corpus sources (sample/source/) for the checks of test_sample:
// corpus description, variables, texts with speakers and sentences, bracketed trees.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sample {

struct Pattern {
    std::string format; // "SCV-%03d"
    int count = 0;
};

struct CorpusSource {
    std::string name;
    std::string short_name;
    int sentence_capacity = 0;
    std::vector<std::pair<std::string, std::string>> sections;
    std::vector<Pattern> patterns;
};

struct VariableValue {
    int depth = 1; // 1 directly below the variable
    std::string name;
};

struct Variable {
    std::string name;
    std::string level; // "text", "subtext" or "speaker"
    std::vector<VariableValue> values;
    // Values with nothing below them: the ones texts and speakers may name.
    std::vector<std::string> LeafValues() const;
};

struct Sentence {
    int number = 0; // from 1 within the text
    int line = 0;
    char speaker = 0; // 0 in written texts
    std::vector<std::string> words;
};

struct Subtext {
    int number = 0;
    std::string title;
    std::vector<Sentence> sentences;
};

struct Speaker {
    char letter = 0;
    std::map<std::string, std::string> values;
};

struct TextSource {
    std::string file_name; // without folder
    std::string code;
    std::string title;
    std::vector<std::pair<std::string, std::string>> values; // in file order
    std::vector<Speaker> speakers;
    std::vector<Subtext> subtexts;
    std::vector<std::string> errors; // syntax faults met while reading

    std::vector<const Sentence*> Sentences() const;
    std::optional<std::string> Value(const std::string& variable) const;
};

// A node of a bracketed tree; a word leaf has an empty label and no children.
struct BracketNode {
    std::string label;
    std::string word;
    std::vector<BracketNode> children;
    bool IsWord() const { return label.empty() && children.empty(); }
    bool IsPreterminal() const { return children.size() == 1 && children[0].IsWord(); }
};

// Reads every tree of a bracketed text; false with a message on a fault.
bool ParseBracketedTrees(const std::string& text, std::vector<BracketNode>& trees, std::string& error);

// (tag, word) pairs of a tree in order, with -LRB- and -RRB- read back as "(" and ")";
// a word that is not under a preterminal of its own gets an empty tag.
std::vector<std::pair<std::string, std::string>> TaggedWords(const BracketNode& tree);

std::string SourceFolder();
bool ReadLines(const std::string& path, std::vector<std::string>& lines);
std::optional<CorpusSource> ReadCorpusSource(const std::string& path, std::string& error);
std::optional<std::vector<Variable>> ReadVariables(const std::string& path, std::string& error);
TextSource ReadTextSource(const std::string& path);
std::vector<std::string> TextFileNames();

bool IsPause(const std::string& word);
bool IsPunctuationTag(const std::string& tag);

// Does a value name such as "400-599" or "1000+" hold the number?
bool RangeHolds(const std::string& range, long number);

} // namespace sample
