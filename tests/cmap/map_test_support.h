// map_test_support.h: a corpus's variables loaded as the program loads them
// (corpus description, variable header, text information and value tables)
// for the tests of the Corpus Map's rows, and the small fixture corpus they
// share, written by the project's own writers.
//
// The fixture, five texts "T-001" to "T-005" (sentence s of any text has
// s + 4 elements and s + 2 words):
//   T-001  subtext 1: sentences 1-4, speakers A {1,2}, C {3}, ? {4}
//          subtext 2: sentences 5-6, speaker A {5,6}
//   T-002  one subtext: sentences 1-3, speakers A {1,2}, B {3}
//   T-003  subtext 1: sentences 1-2; subtext 2: sentences 3-5; no speakers
//   T-004  no entry in the text information
//   T-005  one subtext: sentences 1-2, no speakers
// and four variables, in this order:
//   notes  (level 4: no column in the tables)  x: T-001:1:A
//   genre  (text)    spoken (talk: T-001, other: T-002),
//                    written (letter: T-004, T-005, other: T-003)
//   region (subtext) north: T-001:1, T-002, T-005; south: T-001:2, T-003
//   age    (speaker) <unknown>: T-002:B, 50: none, 26-45: T-002:A,
//                    30: T-001:1:C, 18-25: T-001:1:A, T-001:2:A
#pragma once

#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "cmap/var_v.h"
#include "cmap/variable_files.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_description.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_info.h"
#include "corpus/text_info_writer.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace maptest {

// Loads the variables of the corpus whose "corpus.def" lies in `folder`
// (its variables in `folder`/vars) and releases them again.
class LoadedVariables {
public:
    bool Load(const std::filesystem::path& folder)
    {
        SetDefaultPaths();
        ReplaceText(&CorpusDefPath, (folder / "corpus.def").string().c_str());
        if (!ReadCorpusDefinition())
            return false;
        const std::filesystem::path vars = folder / "vars";
        ReplaceText(&VariablesFolder, vars.string().c_str());
        return LoadVariablesFolder(vars.string().c_str());
    }

    ~LoadedVariables()
    {
        FreeVariablesFolder();
        FreeCorpusDefinition();
        FreeSettings();
    }

    static VAR* Variable(const char* name) { return CurrentVariables()->FindChildByName(name, true); }
};

inline SentencePosition Pos(int text, int sentence)
{
    return MakeSentencePosition(static_cast<std::uint32_t>(text), static_cast<std::uint32_t>(sentence));
}

// A text-information part: its sentences and their elements and words.
inline TextInfoSpeakerSpec Speaker(char letter, std::vector<std::uint32_t> sentences)
{
    TextInfoSpeakerSpec s{letter, sentences, 0, 0};
    for (std::uint32_t n : sentences) {
        s.elements += n + 4;
        s.words += n + 2;
    }
    return s;
}

inline TextInfoSubtextSpec Subtext(std::int32_t number, std::uint32_t first, std::uint32_t count,
                                   std::vector<TextInfoSpeakerSpec> speakers)
{
    TextInfoSubtextSpec s{number, first, count, std::move(speakers), 0, 0};
    for (std::uint32_t n = first; n < first + count; ++n) {
        s.elements += n + 4;
        s.words += n + 2;
    }
    return s;
}

// Writes the fixture's corpus description and variables' files into the
// folder; false (with a failure reported) when a writer refuses.
inline bool WriteFixture(const TempFolder& folder)
{
    folder.write("corpus.def", "name Fixture\nsections\nT-%03d 5\nend\nsentences 16\n");
    // The sentence positions of the variables' sets use the description's widths.
    SetDefaultPaths();
    ReplaceText(&CorpusDefPath, (folder.path() / "corpus.def").string().c_str());
    if (!ReadCorpusDefinition()) {
        ADD_FAILURE() << "the fixture's corpus description does not read";
        return false;
    }

    std::string tio, ssi, why;
    const TextInfoTextSpec texts[] = {
        {0,
         {Subtext(1, 1, 4, {Speaker('A', {1, 2}), Speaker('C', {3}), Speaker('?', {4})}),
          Subtext(2, 5, 2, {Speaker('A', {5, 6})})}},
        {1, {Subtext(1, 1, 3, {Speaker('A', {1, 2}), Speaker('B', {3})})}},
        {2, {Subtext(1, 1, 2, {}), Subtext(2, 3, 3, {})}},
        {4, {Subtext(1, 1, 2, {})}},
    };
    for (const TextInfoTextSpec& text : texts)
        if (!AppendTextInfo(text, tio, ssi, why)) {
            ADD_FAILURE() << why;
            return false;
        }
    folder.write("vars/TEXTINFO.TIO", tio);
    folder.write("vars/textinfo.SSI", ssi);

    auto sentences = [](int text, std::vector<int> numbers) {
        std::vector<SentencePosition> out;
        for (int n : numbers)
            out.push_back(Pos(text, n));
        return out;
    };
    VariableNodeSpec root{"corpus", 0, {}, {}, {}};
    root.children.push_back({"notes", 4, {}, {}, {{"x", 4, {{0, 1, 'A'}}, sentences(0, {1}), {}}}});
    root.children.push_back({"genre",
                             1,
                             {},
                             {},
                             {{"spoken",
                               1,
                               {},
                               {},
                               {{"talk", 1, {{0, 0, 0}}, sentences(0, {1, 2, 3, 4, 5, 6}), {}},
                                {"other", 1, {{1, 0, 0}}, sentences(1, {1, 2, 3}), {}}}},
                              {"written",
                               1,
                               {},
                               {},
                               {{"letter", 1, {{3, 0, 0}, {4, 0, 0}}, sentences(4, {1, 2}), {}},
                                {"other", 1, {{2, 0, 0}}, sentences(2, {1, 2, 3, 4, 5}), {}}}}}});
    std::vector<SentencePosition> north = sentences(0, {1, 2, 3, 4});
    for (SentencePosition p : sentences(1, {1, 2, 3}))
        north.push_back(p);
    for (SentencePosition p : sentences(4, {1, 2}))
        north.push_back(p);
    std::vector<SentencePosition> south = sentences(0, {5, 6});
    for (SentencePosition p : sentences(2, {1, 2, 3, 4, 5}))
        south.push_back(p);
    root.children.push_back({"region",
                             2,
                             {},
                             {},
                             {{"north", 2, {{0, 1, 0}, {1, 1, 0}, {4, 1, 0}}, north, {}},
                              {"south", 2, {{0, 2, 0}, {2, 1, 0}, {2, 2, 0}}, south, {}}}});
    root.children.push_back({"age",
                             3,
                             {},
                             {},
                             {{"<unknown>", 3, {{1, 1, 'B'}}, sentences(1, {3}), {}},
                              {"50", 3, {}, {}, {}},
                              {"26-45", 3, {{1, 1, 'A'}}, sentences(1, {1, 2}), {}},
                              {"30", 3, {{0, 1, 'C'}}, sentences(0, {3}), {}},
                              {"18-25", 3, {{0, 1, 'A'}, {0, 2, 'A'}}, sentences(0, {1, 2, 5, 6}), {}}}});
    VariableFileTexts files;
    if (!MakeVariableFiles(root, files, why)) {
        ADD_FAILURE() << why;
        return false;
    }
    folder.write("vars/HEADER.VAR", files.header);
    folder.write("vars/HEADER.SSO", files.textSets);
    folder.write("vars/header.SSI", files.sentenceSets);
    FreeCorpusDefinition();
    FreeSettings();
    return true;
}

// The row of that path of labels below the root ("spoken/talk/T-001"),
// compared as shown names; none when a step is missing.
inline VAR_V* RowAt(VAR_V* root, const std::string& path)
{
    VAR_V* row = root;
    std::size_t start = 0;
    while (row && start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        VAR_V* child = row->FirstChild();
        while (child && PlainShownName(child->label) != name)
            child = child->Next();
        row = child;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return row;
}

} // namespace maptest
