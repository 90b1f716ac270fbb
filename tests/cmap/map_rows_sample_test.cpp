// The Corpus Map of the built sample corpus against an oracle read from its
// sources (sample/source): for each of its seven variables, every row's six
// counts, its unit set and its values of the other variables.
//
// The oracle knows nothing of the program: it reads the texts, the speakers'
// values and the bracketed trees, and splits each subtext into its speakers
// (or keeps it whole when it has none). A row stands for such parts: a value
// for those whose value lies at or below it, a text, subtext or speaker row
// for the parts its name gives. Its texts and subtexts are counted once each,
// its speakers as parts, its units, elements (leaves) and words (leaves that
// are neither punctuation nor pauses) summed.
#include "cmap/map_rows.h"
#include "map_test_support.h"

#include "corpus/hitset.h"
#include "sample/sample_source.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#ifdef VORLAN_SAMPLE_CORPUS

namespace {

struct Part {
    std::string code;
    int subtext = 0;
    char letter = 0; // 0: a subtext without speakers
    std::uint32_t units = 0, elements = 0, words = 0;
    std::map<std::string, std::string> values; // variable, value (absent: none)
};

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
                stack.resize(static_cast<std::size_t>(value.depth));
                parent_[v.name][value.name] = stack.back();
                stack.push_back(value.name);
            }
            levels_[v.name] = v.level;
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
        const auto& parents = parent_.at(variable);
        while (!value.empty()) {
            out.push_back(value);
            auto up = parents.find(value);
            value = up == parents.end() ? "" : up->second;
        }
        return out;
    }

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
            if (v == p->values.end())
                continue;
            std::vector<std::string> up = chain(variable, v->second);
            if (first) {
                common = up;
                first = false;
                continue;
            }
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
        if (!sample::ParseBracketedTrees(all.str(), trees, error)) {
            ADD_FAILURE() << text.code << ": " << error;
            return;
        }
        for (const sample::Subtext& sub : text.subtexts) {
            std::map<char, Part> by_letter;
            for (const sample::Sentence& s : sub.sentences) {
                Part& part = by_letter[s.speaker];
                if (static_cast<std::size_t>(s.number) > trees.size()) {
                    ADD_FAILURE() << text.code << " lacks tree " << s.number;
                    continue;
                }
                ++part.units;
                for (const auto& [tag, word] :
                     sample::TaggedWords(trees[static_cast<std::size_t>(s.number) - 1])) {
                    ++part.elements;
                    part.words += !sample::IsPunctuationTag(tag) && tag != "PAUSE";
                }
            }
            for (auto& [letter, part] : by_letter) {
                part.code = text.code;
                part.subtext = sub.number;
                part.letter = letter;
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

    std::map<std::string, std::map<std::string, std::string>> parent_;
    std::map<std::string, std::string> levels_;
    std::vector<Part> parts_;
};

// The parts a row stands for, by its kind and the names of the unit rows
// down to it ("SCV-001", "SCV-001:2", "SCV-001:1:A", "SCV-001:B").
std::vector<const Part*> parts_of(const SampleOracle& oracle, const VAR_V* row, const std::string& variable)
{
    std::vector<const Part*> out;
    const std::string name = PlainShownName(row->label);
    if (IsGroupingRowKind(row->nodeKind)) {
        for (const Part& p : oracle.parts())
            if (row->nodeKind == MapRowRoot ? p.values.count(variable) > 0 : oracle.under(p, variable, name))
                out.push_back(&p);
        return out;
    }
    std::string reference = name;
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
        if (std::isdigit(static_cast<unsigned char>(pieces[i][0])))
            subtext = std::stoi(pieces[i]);
        else
            letter = pieces[i][0];
    }
    for (const Part& p : oracle.parts())
        if (p.code == code && (!subtext || p.subtext == subtext) && (!letter || p.letter == letter))
            out.push_back(&p);
    return out;
}

void check_rows(const SampleOracle& oracle, VAR_V* root, const std::string& variable, int& rows)
{
    const std::vector<std::string> names = oracle.variable_names();
    for (VAR* n = root; n; n = NextWithin(n, root)) {
        auto* row = static_cast<VAR_V*>(n);
        ++rows;
        const std::vector<const Part*> parts = parts_of(oracle, row, variable);
        SCOPED_TRACE(PlainShownName(row->label) + " (kind " + std::to_string(row->nodeKind) + ")");
        std::set<std::string> texts;
        std::set<std::pair<std::string, int>> subtexts;
        std::uint32_t expected[MapCountKinds] = {};
        for (const Part* p : parts) {
            texts.insert(p->code);
            subtexts.insert({p->code, p->subtext});
            ++expected[MapCountSpeakers];
            expected[MapCountTextUnits] += p->units;
            expected[MapCountElements] += p->elements;
            expected[MapCountWords] += p->words;
        }
        expected[MapCountTexts] = static_cast<std::uint32_t>(texts.size());
        expected[MapCountSubtexts] = static_cast<std::uint32_t>(subtexts.size());
        for (int k = 0; k < MapCountKinds; ++k)
            EXPECT_EQ(row->Count(static_cast<MapCount>(k)), expected[k]) << "count " << k;

        // A unit row stands under the value its parts have.
        if (!IsGroupingRowKind(row->nodeKind)) {
            const VAR_V* value = row->Parent();
            while (!IsGroupingRowKind(value->nodeKind))
                value = value->Parent();
            for (const Part* p : parts)
                EXPECT_TRUE(oracle.under(*p, variable, PlainShownName(value->label)))
                    << p->code << ":" << p->subtext << ":" << p->letter;
        }

        // Its units, as the query columns read them.
        std::uint32_t count = 0, total = 0, second = 0;
        HitSetChunk* set = row->GetPositionSet(count, total, second);
        DeleteHitSet(set);
        EXPECT_EQ(count, expected[MapCountTextUnits]);

        // Its values of the other variables.
        int position = 0;
        for (VAR* v = CurrentVariables()->FirstChild(); v; v = v->Next(), ++position) {
            const std::string other = v->label;
            if (other == variable)
                continue;
            VAR* value = row->ValueOf(position);
            EXPECT_EQ(value ? std::string(value->label) : "", oracle.cover(parts, other)) << other;
        }
    }
}

TEST(MapRowsSample, EveryRowOfEveryVariableMatchesTheSources)
{
    maptest::LoadedVariables variables;
    ASSERT_TRUE(variables.Load(VORLAN_SAMPLE_CORPUS));
    const SampleOracle oracle;
    ASSERT_FALSE(oracle.parts().empty());
    const std::vector<std::string> names = oracle.variable_names();
    ASSERT_EQ(names.size(), 7u);
    ASSERT_EQ(CurrentVariables()->childCount, 7);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        VAR* variable = maptest::LoadedVariables::Variable(name.c_str());
        ASSERT_NE(variable, nullptr);
        VAR_V* root = MakeCorpusMapOutline(variable, "VORLAN Sample", nullptr);
        ASSERT_NE(root, nullptr);
        int rows = 0;
        check_rows(oracle, root, name, rows);
        // Each text of the sample stands in the outline at least once.
        EXPECT_GT(rows, variable->childCount);
        DeleteMapOutline(root);
    }
}

} // namespace

#endif
