// variable_files.cpp: writing the header and value-set files of the variables.
#include "cmap/variable_files.h"

#include "cmap/var.h"
#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"

#include <algorithm>
#include <functional>

namespace {

// The per-text set of a node at its level: texts; texts counting subtexts;
// or pairs counting the subtext and the speaker code.
void append_text_set(std::string& out, const std::vector<ValueUnit>& units, int level)
{
    // The set is made only on the first add, so a node without units passes a null set with count
    // 0 to AppendHitSetText.
    HitSetChunk* set = nullptr;
    std::uint32_t count = 0;
    auto add = [&](int text, int n) {
        if (!set)
            set = NewHitSet();
        if (set && AppendRepeatedHit(set, static_cast<SentencePosition>(text), static_cast<std::uint32_t>(n)))
            ++count;
    };
    // The units arrive sorted from gathered, so equal texts stand together: units of texts 3, 3
    // and 5 add 3 and 5 once each.
    int previous_text = -1;
    for (const ValueUnit& unit : units) {
        if (level <= 1) {
            if (unit.text != previous_text)
                add(unit.text, 1);
            previous_text = unit.text;
        } else {
            // A unit (3, 2, 65) adds text 3 with 2 at level 2; at level 3 it adds text 3 again
            // with 65, so entries come in pairs and their order matters.
            add(unit.text, unit.subtext);
            if (level >= 3)
                add(unit.text, unit.code);
        }
    }
    std::uint32_t total = 0;
    if (set)
        CountHitSet(set, total);
    AppendHitSetText(out, set, count, total);
    DeleteHitSet(set);
}

void append_sentence_set(std::string& out, const std::vector<SentencePosition>& sentences)
{
    HitSetChunk* set = sentences.empty() ? nullptr : NewHitSet();
    std::uint32_t count = 0;
    // Each position goes in with 1, so the same sum serves below as both the entry count and the
    // total.
    for (SentencePosition position : sentences)
        count += static_cast<std::uint32_t>(AppendToHitSet(set, position, 1));
    AppendHitSetText(out, set, count, count);
    DeleteHitSet(set);
}

// A node with its descendants' units and sentences gathered, in order.
VariableNodeSpec gathered(const VariableNodeSpec& node, int variable_level)
{
    // Works on a copy, so the caller's tree stays as it was. The root call passes 0 and keeps its
    // own level; each child then hands its level down, so a value below a level 3 variable is
    // written with level 3 whatever it held.
    VariableNodeSpec out = node;
    if (variable_level)
        out.level = variable_level;
    out.children.clear();
    for (const VariableNodeSpec& child : node.children) {
        VariableNodeSpec done = gathered(child, variable_level ? variable_level : child.level);
        out.units.insert(out.units.end(), done.units.begin(), done.units.end());
        out.sentences.insert(out.sentences.end(), done.sentences.begin(), done.sentences.end());
        out.children.push_back(std::move(done));
    }
    // unique drops only neighbours, so the sort must come first. A unit shared by two children
    // then counts once in their parent.
    std::sort(out.units.begin(), out.units.end());
    out.units.erase(std::unique(out.units.begin(), out.units.end()), out.units.end());
    std::sort(out.sentences.begin(), out.sentences.end());
    out.sentences.erase(std::unique(out.sentences.begin(), out.sentences.end()), out.sentences.end());
    return out;
}

bool write_node(const VariableNodeSpec& node, VariableFileTexts& files, std::string& why, int depth)
{
    // The header puts the name between double quotes with no escaping, so a quote inside would end
    // it early.
    if (node.name.size() >= static_cast<std::size_t>(VarNameReadLimit) ||
        node.name.find('"') != std::string::npos) {
        why = "the name \"" + node.name + "\" is longer than 78 bytes or holds a double quote";
        return false;
    }
    // Both offsets are taken before their set is appended: with 120 bytes already in textSets,
    // this node's set starts at 120.
    const std::size_t text_offset = files.textSets.size();
    append_text_set(files.textSets, node.units, node.level);
    const std::size_t sentence_offset = files.sentenceSets.size();
    append_sentence_set(files.sentenceSets, node.sentences);
    // The level becomes a letter, 0 giving 'a' and 3 giving 'd'. A level 1 node at depth 1 with
    // offsets 40 and 12 ends in ",b,40 12".
    files.header += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "\"" + node.name + "\"," +
                    static_cast<char>('a' + node.level) + "," + std::to_string(text_offset) + " " +
                    std::to_string(sentence_offset) + "\r\n";
    if (node.children.empty())
        return true;
    files.header += std::string(static_cast<std::size_t>(depth) * 2, ' ') + "(\r\n";
    // Children follow their parent in all three texts. A failure stops the walk at once and leaves
    // what was written so far in `files`.
    for (const VariableNodeSpec& child : node.children)
        if (!write_node(child, files, why, depth + 1))
            return false;
    files.header += std::string(static_cast<std::size_t>(depth) * 2, ' ') + ")\r\n";
    return true;
}

} // namespace

bool MakeVariableFiles(const VariableNodeSpec& root, VariableFileTexts& files, std::string& why)
{
    files = {};
    return write_node(gathered(root, 0), files, why, 0);
}
