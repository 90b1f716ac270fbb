// sample_oracle.h: the sample corpus as its sources (sample/source) tell
// it, for checking the Corpus Map against: each subtext split into its
// speakers (or kept whole when it has none), each part with its sentences,
// units, elements (leaves) and words (leaves that are neither punctuation
// nor pauses) and its value of every variable. The oracle reads only the
// sources, never the program's files.
#pragma once

#include "cmap/var_v.h"
#include "corpus/sentence_position.h"
#include "sample/sample_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sampleoracle {

// SampleOracle::read_text builds one for each pair of subtext and speaker letter that has a
// sentence, so a speaker heard in two subtexts of a text gives two parts.
struct Part {
    std::string code;
    // Counted from 0 across the patterns; -1 when no pattern makes the text's code.
    int text = 0;               // the text's number, from the code patterns
    // They start at 1, as read_text takes the tree at index number - 1.
    std::vector<int> sentences; // numbers within the text
    int subtext = 0;
    char letter = 0; // 0: a subtext without speakers
    // units counts the sentences that have a tree, so it falls below sentences.size() when a tree
    // is lacking.
    std::uint32_t units = 0, elements = 0, words = 0;
    std::map<std::string, std::string> values; // variable, value (absent: none)
};

// The constructor reads the variables, then the code patterns, then the texts, because read_text
// looks things up in levels_ and numbers_. If either of the first two cannot be read, it records a
// test failure and leaves parts_ empty.
class SampleOracle {
public:
    SampleOracle()
    {
        std::string error;
        auto variables = sample::ReadVariables(sample::SourceFolder() + "/variables.txt", error);
        if (!variables) {
            ADD_FAILURE() << error;
            return;
        }
        for (const sample::Variable& v : *variables) {
            // Each value's parent by the depth of its line.
            std::vector<std::string> stack{v.name};
            for (const sample::VariableValue& value : v.values) {
                // The stack holds the path down to the last value, with the variable's name at
                // index 0. Cutting it to the depth leaves the parent on top: a value at depth 1
                // gets the variable, one at depth 2 the nearest depth 1 value before it. Depth
                // must be at least 1, or back() would meet an empty stack.
                stack.resize(static_cast<std::size_t>(value.depth));
                parent_[v.name][value.name] = stack.back();
                stack.push_back(value.name);
            }
            levels_[v.name] = v.level;
        }
        auto corpus = sample::ReadCorpusSource(sample::SourceFolder() + "/corpus.txt", error);
        if (!corpus) {
            ADD_FAILURE() << error;
            return;
        }
        int number = 0;
        // The number runs on from one pattern to the next: counts of 3 and 2 give 0 to 2, then 3
        // and 4. Reordering the patterns would renumber the texts.
        for (const sample::Pattern& pattern : corpus->patterns)
            for (int i = 1; i <= pattern.count; ++i) {
                char code[64];
                std::snprintf(code, sizeof code, pattern.format.c_str(), i);
                numbers_[code] = number++;
            }
        for (const std::string& file : sample::TextFileNames())
            read_text(sample::ReadTextSource(sample::SourceFolder() + "/texts/" + file));
    }

    const std::vector<Part>& parts() const { return parts_; }
    std::vector<std::string> variable_names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, level] : levels_)
            names.push_back(name);
        return names;
    }

    // The value, its groups and the variable, from the value up.
    std::vector<std::string> chain(const std::string& variable, std::string value) const
    {
        std::vector<std::string> out;
        // at() throws for a variable that the sources do not list.
        const auto& parents = parent_.at(variable);
        // The walk ends at a name without a parent entry, normally the variable's own: a value
        // inside a group gives value, group, variable. A value missing from the map gives just
        // itself.
        while (!value.empty()) {
            out.push_back(value);
            auto up = parents.find(value);
            value = up == parents.end() ? "" : up->second;
        }
        return out;
    }

    // Also true when node is the value itself or the variable's name, since the chain includes
    // both ends.
    bool under(const Part& part, const std::string& variable, const std::string& node) const
    {
        auto v = part.values.find(variable);
        if (v == part.values.end())
            return false;
        const std::vector<std::string> up = chain(variable, v->second);
        return std::find(up.begin(), up.end(), node) != up.end();
    }

    // The lowest node covering the parts' values of the variable; "" when
    // none of them has one.
    std::string cover(const std::vector<const Part*>& parts, const std::string& variable) const
    {
        std::vector<std::string> common;
        bool first = true;
        for (const Part* p : parts) {
            auto v = p->values.find(variable);
            // A part without a value is passed over, so it does not widen the answer.
            if (v == p->values.end())
                continue;
            std::vector<std::string> up = chain(variable, v->second);
            if (first) {
                common = up;
                first = false;
                continue;
            }
            // common starts as the first valued part's chain and loses its front until the other
            // chain has it too: {a, g, V} against {b, g, V} drops a and leaves g. Testing the
            // front is enough, because the nodes above a shared node are shared as well.
            while (!common.empty() && std::find(up.begin(), up.end(), common.front()) == up.end())
                common.erase(common.begin());
        }
        return common.empty() ? "" : common.front();
    }

private:
    void read_text(const sample::TextSource& text)
    {
        std::ifstream in(sample::SourceFolder() + "/trees/" + text.code + ".ptb");
        std::stringstream all;
        all << in.rdbuf();
        std::vector<sample::BracketNode> trees;
        std::string error;
        // A tree file that does not parse costs the whole text its parts, but the other texts are
        // still read.
        if (!sample::ParseBracketedTrees(all.str(), trees, error)) {
            ADD_FAILURE() << text.code << ": " << error;
            return;
        }
        for (const sample::Subtext& sub : text.subtexts) {
            // Sentences without a speaker gather under letter 0, which the map's order puts before
            // the lettered parts.
            std::map<char, Part> by_letter;
            for (const sample::Sentence& s : sub.sentences) {
                Part& part = by_letter[s.speaker];
                part.sentences.push_back(s.number);
                // The number is already in sentences here, so a lacking tree leaves the position
                // in place and just skips the counts.
                if (static_cast<std::size_t>(s.number) > trees.size()) {
                    ADD_FAILURE() << text.code << " lacks tree " << s.number;
                    continue;
                }
                ++part.units;
                for (const auto& [tag, word] :
                     sample::TaggedWords(trees[static_cast<std::size_t>(s.number) - 1])) {
                    ++part.elements;
                    // The condition adds 1 or 0: a leaf tagged PAUSE raises elements but not
                    // words.
                    part.words += !sample::IsPunctuationTag(tag) && tag != "PAUSE";
                }
            }
            for (auto& [letter, part] : by_letter) {
                part.code = text.code;
                part.text = numbers_.count(text.code) ? numbers_.at(text.code) : -1;
                part.subtext = sub.number;
                part.letter = letter;
                // A text's value is copied to all its parts, a speaker's to the parts with that
                // letter. A variable of another level, or one without a value here, gets no entry,
                // which under and cover read as no value.
                for (const auto& [variable, level] : levels_) {
                    if (level == "text") {
                        if (auto value = text.Value(variable))
                            part.values[variable] = *value;
                    } else if (level == "speaker" && letter) {
                        for (const sample::Speaker& speaker : text.speakers)
                            if (speaker.letter == letter && speaker.values.count(variable))
                                part.values[variable] = speaker.values.at(variable);
                    }
                }
                parts_.push_back(part);
            }
        }
    }

    // By variable, then by value or group: the node directly above it. The topmost values point to
    // the variable's name.
    std::map<std::string, std::map<std::string, std::string>> parent_;
    std::map<std::string, std::string> levels_;
    std::map<std::string, int> numbers_;
    std::vector<Part> parts_;
};

// The parts a row stands for, by its kind and the names of the unit rows
// down to it ("SCV-001", "SCV-001:2", "SCV-001:1:A", "SCV-001:B").
inline std::vector<const Part*> PartsOf(const SampleOracle& oracle, const VAR_V* row,
                                        const std::string& variable)
{
    std::vector<const Part*> out;
    const std::string name = PlainShownName(row->label);
    if (IsGroupingRowKind(row->nodeKind)) {
        // The root row takes the parts with some value of the variable; another grouping row takes
        // those whose value lies at or below its name.
        for (const Part& p : oracle.parts())
            if (row->nodeKind == MapRowRoot ? p.values.count(variable) > 0 : oracle.under(p, variable, name))
                out.push_back(&p);
        return out;
    }
    std::string reference = name;
    // Climbs to the nearest grouping row, putting each unit row's name in front: A under 1 under
    // SCV-001 becomes SCV-001:1:A.
    for (const VAR_V* up = row->Parent(); up && !IsGroupingRowKind(up->nodeKind); up = up->Parent())
        reference = PlainShownName(up->label) + ":" + reference;
    std::vector<std::string> pieces;
    std::stringstream in(reference);
    for (std::string piece; std::getline(in, piece, ':');)
        pieces.push_back(piece);
    const std::string code = pieces[0];
    int subtext = 0;
    char letter = 0;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // A piece that starts with a digit is a subtext and another a speaker, so SCV-001:B sets
        // the letter and leaves subtext at 0.
        if (std::isdigit(static_cast<unsigned char>(pieces[i][0])))
            subtext = std::stoi(pieces[i]);
        else
            letter = pieces[i][0];
    }
    // A 0 matches everything: SCV-001:B finds speaker B in all subtexts of the text.
    for (const Part& p : oracle.parts())
        if (p.code == code && (!subtext || p.subtext == subtext) && (!letter || p.letter == letter))
            out.push_back(&p);
    return out;
}

// The corpus positions of the parts' sentences.
inline std::set<SentencePosition> PositionsOf(const std::vector<const Part*>& parts)
{
    std::set<SentencePosition> out;
    for (const Part* p : parts)
        for (int s : p->sentences)
            out.insert(
                MakeSentencePosition(static_cast<std::uint32_t>(p->text), static_cast<std::uint32_t>(s)));
    return out;
}

} // namespace sampleoracle
