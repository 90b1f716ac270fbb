// map_bench_corpus.h: the synthetic corpus of the map benchmarks: 5,000
// texts of 2 subtexts with 4 speakers each (24 sentences a text), with a
// speaker variable of six values ("role") and a numeric text variable of
// ten years ("year"), written by the project's own writers into a temporary
// folder and loaded as the program loads them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmap/text_value_tables.h"
#include "cmap/var.h"
#include "cmap/variable_files.h"
#include "cmap/variable_services.h"
#include "corpus/corpus_description.h"
#include "corpus/services.h"
#include "corpus/settings_paths.h"
#include "corpus/text_info.h"
#include "corpus/text_info_writer.h"

namespace mapbench {

namespace fs = std::filesystem;

// Builds a small but complete corpus with two variables on disk, once per process, and loads it
// into the program's global state. The constructor runs write(), which fills the variable trees
// and text records in memory and saves them together at its end, then load(), which reads the
// folder back. One flag links the two steps: it turns true only when write() reaches its last
// line, and load() then replaces it with its own result. Callers reach the single instance through
// corpus() and should check ok() before using a variable.
constexpr int kTexts = 5000;
constexpr int kSubtexts = 2;
constexpr int kSpeakers = 4;
constexpr int kPerSpeaker = 3; // sentences of a speaker in a subtext
constexpr int kRoles = 6;
constexpr int kYears = 10;
const char* const kRoleNames[kRoles] = {"teacher", "tutor", "assistant", "pupil", "visitor", "parent"};

// The sum wraps as unsigned, so the remainder is always 0 to 5. One speaker further adds 31, which
// is 1 modulo 6, so the four speakers of a subtext get four different roles. Text 0, subtext 1,
// speaker 2 gives 97 + 62 = 159, and 159 % 6 = 3, "pupil".
inline int role_of(int text, int subtext, int speaker)
{
    return static_cast<int>((static_cast<unsigned>(text) * 2654435761u +
                             static_cast<unsigned>(subtext) * 97u + static_cast<unsigned>(speaker) * 31u) %
                            kRoles);
}

// The corpus on disk and loaded: its folder, and per role value its
// sentences as plain numbers (offset in the plain file) for the baseline.
class SyntheticCorpus {
public:
    SyntheticCorpus()
    {
        // The process id keeps two benchmarks running at once out of each other's folder.
        folder_ = fs::temp_directory_path() / ("vorlan_map_rows_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "vars");
        write();
        load();
    }
    ~SyntheticCorpus()
    {
        // What was loaded last is freed first.
        FreeVariablesFolder();
        FreeCorpusDefinition();
        FreeSettings();
        // With an error code, a file that cannot be removed does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // A copy's destructor would free the global state and remove the folder a second time.
    SyntheticCorpus(const SyntheticCorpus&) = delete;
    SyntheticCorpus& operator=(const SyntheticCorpus&) = delete;

    bool ok() const { return ok_; }
    VAR* variable(const char* name) const { return CurrentVariables()->FindChildByName(name, true); }
    const fs::path& plain_file() const { return plain_; }
    // One offset per role, in the order of kRoleNames, each pointing at the line that holds the
    // role's sentence count.
    const std::vector<long>& plain_offsets() const { return plain_offsets_; }

private:
    static void save(const fs::path& path, const std::string& bytes)
    {
        // Binary mode keeps the bytes as built, so the offsets counted in the string also hold in
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // Any early return leaves ok_ false, and load() then does nothing.
    void write()
    {
        save(folder_ / "corpus.def",
             "name Bench\nsections\nB-%04d " + std::to_string(kTexts) + "\nend\nsentences 32\n");
        SetDefaultPaths();
        // Set after the defaults, so that this path is the one that stands when the definition is
        // read.
        ReplaceText(&CorpusDefPath, (folder_ / "corpus.def").string().c_str());
        if (!ReadCorpusDefinition())
            return;
        std::string tio, ssi, why;
        VariableNodeSpec root{"bench", 0, {}, {}, {}};
        VariableNodeSpec role{"role", 3, {}, {}, {}};
        for (const char* name : kRoleNames)
            role.children.push_back({name, 3, {}, {}, {}});
        VariableNodeSpec year{"year", 1, {}, {}, {}};
        for (int y = 0; y < kYears; ++y)
            year.children.push_back({std::to_string(2015 + y), 1, {}, {}, {}});
        for (int t = 0; t < kTexts; ++t) {
            TextInfoTextSpec text{t, {}};
            for (int s = 0; s < kSubtexts; ++s) {
                // Sentences are numbered through the whole text from 1: the first subtext starts
                // at 1, the second at 13.
                const std::uint32_t first = static_cast<std::uint32_t>(s * kSpeakers * kPerSpeaker + 1);
                TextInfoSubtextSpec sub{s + 1, first, kSpeakers * kPerSpeaker, {}, 0, 0};
                for (int k = 0; k < kSpeakers; ++k) {
                    TextInfoSpeakerSpec speaker{static_cast<char>('A' + k), {}, 0, 0};
                    // The reference stays valid because all six role values were added before this
                    // loop.
                    VariableNodeSpec& value = role.children[static_cast<std::size_t>(role_of(t, s, k))];
                    value.units.push_back({t, s + 1, 'A' + k});
                    for (int i = 0; i < kPerSpeaker; ++i) {
                        // The speakers take turns: B (k = 1) in the second subtext gets 14, 18 and
                        // 22.
                        const auto n = first + static_cast<std::uint32_t>(i * kSpeakers + k);
                        speaker.sentences.push_back(n);
                        speaker.elements += 12;
                        speaker.words += 10;
                        value.sentences.push_back(MakeSentencePosition(static_cast<std::uint32_t>(t), n));
                    }
                    std::sort(speaker.sentences.begin(), speaker.sentences.end());
                    sub.elements += speaker.elements;
                    sub.words += speaker.words;
                    sub.speakers.push_back(speaker);
                }
                text.subtexts.push_back(sub);
            }
            // Texts go round the ten years, 500 to each. A year owns whole texts, so its unit has
            // zeros for subtext and speaker and it takes all 24 sentences.
            VariableNodeSpec& y = year.children[static_cast<std::size_t>(t % kYears)];
            y.units.push_back({t, 0, 0});
            for (int n = 1; n <= kSubtexts * kSpeakers * kPerSpeaker; ++n)
                y.sentences.push_back(
                    MakeSentencePosition(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(n)));
            if (!AppendTextInfo(text, tio, ssi, why))
                return;
        }
        // The baseline's file: each role's sentences as sorted decimal numbers.
        std::string plain;
        for (VariableNodeSpec& value : role.children) {
            std::sort(value.sentences.begin(), value.sentences.end());
            plain_offsets_.push_back(static_cast<long>(plain.size()));
            plain += std::to_string(value.sentences.size()) + "\n";
            for (SentencePosition p : value.sentences)
                plain += std::to_string(p) + " ";
            plain += "\n";
        }
        // The role tree is moved away here, so the plain text has to be built from it before this.
        root.children.push_back(std::move(role));
        root.children.push_back(std::move(year));
        VariableFileTexts files;
        if (!MakeVariableFiles(root, files, why))
            return;
        save(folder_ / "vars/TEXTINFO.TIO", tio);
        save(folder_ / "vars/textinfo.SSI", ssi);
        save(folder_ / "vars/HEADER.VAR", files.header);
        save(folder_ / "vars/HEADER.SSO", files.textSets);
        save(folder_ / "vars/header.SSI", files.sentenceSets);
        plain_ = folder_ / "vars/plain.txt";
        save(plain_, plain);
        ok_ = true;
    }

    void load()
    {
        if (!ok_)
            return;
        const fs::path vars = folder_ / "vars";
        ReplaceText(&VariablesFolder, vars.string().c_str());
        ok_ = LoadVariablesFolder(vars.string().c_str());
    }

    fs::path folder_, plain_;
    std::vector<long> plain_offsets_;
    bool ok_ = false;
};

inline SyntheticCorpus& corpus()
{
    // Built at the first call. A static object whose constructor calls corpus() is destroyed
    // before it, so it can still use the loaded variables while it is torn down.
    static SyntheticCorpus c;
    return c;
}

} // namespace mapbench
