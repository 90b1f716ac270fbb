// variables_step.cpp: the variables' files of the built corpus.
#include "tools/build_corpus/variables_step.h"

#include "cmap/variable_files.h"
#include "corpus/sentence_position.h"

#include <filesystem>
#include <map>

namespace build {

namespace {

// The value of that name with no values below it, searched depth first.
VariableNodeSpec* find_leaf(VariableNodeSpec& node, const std::string& name)
{
    // A value that has values below it is never the match itself, even when its name fits; only
    // its descendants are tried. Of several leaves with the same name the first in file order
    // wins.
    for (VariableNodeSpec& child : node.children) {
        if (child.children.empty() && child.name == name)
            return &child;
        if (VariableNodeSpec* found = find_leaf(child, name))
            return found;
    }
    return nullptr;
}

// Null means the variable is not given, which differs from a given but empty value. With a name
// given twice the first counts. The pointer leads into values and holds only while that vector is
// unchanged.
const std::string* value_of(const std::vector<std::pair<std::string, std::string>>& values,
                            const std::string& variable)
{
    for (const auto& [name, value] : values)
        if (name == variable)
            return &value;
    return nullptr;
}

// The sentences of one text as the builder numbered them.
std::vector<SentenceSpec> sentences_of(const TextSpec& text, const BuiltText& built)
{
    if (!text.sentences.empty())
        return text.sentences;
    // The text file lists no sentences, so the count comes from the trees built. Each has the
    // defaults, subtext 1 and speaker 0, and so matches no speaker's letter.
    return std::vector<SentenceSpec>(static_cast<std::size_t>(built.sentences), SentenceSpec{});
}

// Hangs each text's units and sentence positions on the leaves of the variables' trees, in place.
// It keeps references to the trees and to the fault sink, so both must outlive it.
class VariableUnits {
public:
    VariableUnits(std::vector<VariableNodeSpec>& variables, const FaultSink& faults)
        : variables_(variables), faults_(faults)
    {
    }

    void add_text(const TextSpec& text, const BuiltText& built)
    {
        const std::vector<SentenceSpec> sentences = sentences_of(text, built);
        if (sentences.empty())
            return;
        for (VariableNodeSpec& variable : variables_) {
            if (variable.level == 1)
                add_text_value(variable, text, built, sentences);
            else if (variable.level == 3)
                for (const SpeakerSpec& speaker : text.speakers)
                    add_speaker_value(variable, text, built, sentences, speaker);
        }
    }

private:
    // Finds the leaf that a text or speaker names for the variable. Null has two causes, nothing
    // given (silent) and an unknown value (reported); the callers add nothing in either case, and
    // the step itself goes on.
    VariableNodeSpec* value_node(VariableNodeSpec& variable, const TextSpec& text, const std::string* name,
                                 const std::string& who)
    {
        if (!name)
            return nullptr; // the text or speaker leaves the variable open
        VariableNodeSpec* node = find_leaf(variable, *name);
        if (!node)
            faults_(Fault{text.path, 0,
                          who + " gives \"" + *name + "\", which is no value of \"" + variable.name + "\""});
        return node;
    }

    void add_text_value(VariableNodeSpec& variable, const TextSpec& text, const BuiltText& built,
                        const std::vector<SentenceSpec>& sentences)
    {
        VariableNodeSpec* node = value_node(variable, text, value_of(text.values, variable.name), "the text");
        if (!node)
            return;
        // One unit stands for the whole text, with 0 for subtext and speaker, while every sentence
        // is entered singly.
        node->units.push_back({built.number, 0, 0});
        for (std::size_t i = 0; i < sentences.size(); ++i)
            node->sentences.push_back(position(built, i));
    }

    void add_speaker_value(VariableNodeSpec& variable, const TextSpec& text, const BuiltText& built,
                           const std::vector<SentenceSpec>& sentences, const SpeakerSpec& speaker)
    {
        VariableNodeSpec* node = value_node(variable, text, value_of(speaker.values, variable.name),
                                            std::string("speaker ") + speaker.letter);
        if (!node)
            return;
        // Units and sentences grow together, one of each per sentence spoken. If speaker A has
        // sentences 1 and 3 of text 2, both in subtext 1, the unit {2, 1, 'A'} is added twice and
        // the positions are those of sentences 1 and 3.
        for (std::size_t i = 0; i < sentences.size(); ++i)
            if (sentences[i].speaker == speaker.letter) {
                node->units.push_back({built.number, sentences[i].subtext, speaker.letter});
                node->sentences.push_back(position(built, i));
            }
    }

    // i counts from 0 and sentences from 1, as in the index step, so both steps give a sentence
    // the same position.
    static SentencePosition position(const BuiltText& built, std::size_t i)
    {
        return MakeSentencePosition(static_cast<std::uint32_t>(built.number),
                                    static_cast<std::uint32_t>(i + 1));
    }

    std::vector<VariableNodeSpec>& variables_;
    const FaultSink& faults_;
};

} // namespace

// The path is captured by value because the step runs after this call has returned. A line of the
// variables file that cannot be placed fails the step before anything is written; a text naming an
// unknown value is only reported.
BuildStep MakeVariablesStep(const std::string& path)
{
    return [path](const BuiltCorpus& corpus, const FaultSink& faults) {
        VariableNodeSpec root;
        root.name = corpus.spec.name;
        if (!ReadVariablesSpec(path, root.children, faults))
            return false;
        VariableUnits units(root.children, faults);
        // Texts and built texts are paired by index, so the two lists must be in the same order.
        for (std::size_t t = 0; t < corpus.built.size() && t < corpus.texts.size(); ++t)
            units.add_text(corpus.texts[t], corpus.built[t]);
        VariableFileTexts files;
        std::string why;
        // The units must all be in place by now, since the files are made from the tree under
        // root. All three are made in memory first, so a failure here leaves none of them written.
        if (!MakeVariableFiles(root, files, why)) {
            faults(Fault{path, 0, why});
            return false;
        }
        const std::filesystem::path vars = std::filesystem::path(corpus.folder) / VariablesFolderName;
        const std::pair<const char*, const std::string*> outputs[] = {{"HEADER.VAR", &files.header},
                                                                      {"HEADER.SSO", &files.textSets},
                                                                      {"header.SSI", &files.sentenceSets}};
        for (const auto& [name, bytes] : outputs)
            if (!WriteWholeFile((vars / name).string(), *bytes)) {
                faults(Fault{(vars / name).string(), 0, "cannot be written"});
                return false;
            }
        return true;
    };
}

} // namespace build
