// map_unit_counts.cpp: the units of a map row, and the Corpus Map's six
// counts (texts, subtexts, speakers, text units, elements, words) with the
// row's value of every other variable.
//
// Text, subtext and speaker rows take their counts and values from the text
// information and its value tables. A grouping row (the root, a variable, a
// value) adds up its children's counts, except that it counts each text and
// subtext once however many of its parts lie below it (a text split between
// values shows under a value once per part); its value of another variable
// is the lowest node covering its children's values.
#include "cmap/lexicon_rows.h"
#include "cmap/var_v.h"

#include "cmap/table_cells.h"
#include "cmap/text_value_tables.h"
#include "core/pool.h"
#include "corpus/hitset.h"
#include "corpus/text_info.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The texts and subtexts (by record) a row's units lie in, for the distinct
// counts of the rows above it (a grouping row's sorted and unique).
struct UnitKeys {
    std::vector<std::int32_t> texts;
    std::vector<std::uintptr_t> subtexts;
};

template <class T>
void sort_unique(std::vector<T>& keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

std::uintptr_t key_of(const SubtextRecord* subtext) { return reinterpret_cast<std::uintptr_t>(subtext); }

class UnitCounter {
public:
    explicit UnitCounter(VAR* variable_root)
    {
        if (!variable_root)
            return;
        for (VAR* v = variable_root->FirstChild(); v; v = v->Next())
            columns_.push_back(VariableColumn(v));
    }

    UnitKeys sum(VAR_V* row);

private:
    // The row's arrays, made when missing and cleared; false without memory.
    bool prepare(VAR_V* row)
    {
        if (!row->fixedCounts) {
            row->fixedCounts = static_cast<std::uint32_t*>(PoolAlloc(MapCountKinds * sizeof(std::uint32_t)));
            if (!row->fixedCounts)
                return false;
        }
        std::fill(row->fixedCounts, row->fixedCounts + MapCountKinds, 0u);
        const int variables = static_cast<int>(columns_.size());
        if (variables > 0 && !row->values) {
            row->values = static_cast<VAR**>(PoolAlloc(static_cast<std::size_t>(variables) * sizeof(VAR*)));
            if (!row->values)
                return false;
            row->valueCount = variables;
        }
        if (row->values)
            std::fill(row->values, row->values + row->valueCount, nullptr);
        return true;
    }

    // The values of a unit from its table entries, through each variable's column.
    template <class Lookup>
    void copy_values(VAR_V* row, Lookup entry)
    {
        for (int i = 0; i < row->valueCount; ++i)
            row->values[i] = columns_[static_cast<std::size_t>(i)] < 0
                                 ? nullptr
                                 : entry(columns_[static_cast<std::size_t>(i)]);
    }

    void merge_values(VAR_V* row, const VAR_V* child)
    {
        for (int i = 0; i < row->valueCount && i < child->valueCount; ++i) {
            VAR* value = child->values ? child->values[i] : nullptr;
            VAR*& entry = row->values[i];
            if (!value || value == entry)
                continue;
            entry = entry ? static_cast<VAR*>(ABSTREE::CommonAncestor(entry, value)) : value;
        }
    }

    UnitKeys sum_text(VAR_V* row);
    UnitKeys sum_subtext(VAR_V* row);
    UnitKeys sum_speaker(VAR_V* row);
    UnitKeys sum_group(VAR_V* row);

    std::vector<int> columns_;   // by position among the root's children
    std::uint32_t speakers_ = 0; // speakers counted so far
};

UnitKeys UnitCounter::sum(VAR_V* row)
{
    if (!prepare(row))
        return {};
    switch (row->nodeKind) {
        case MapRowText: return sum_text(row);
        case MapRowSubtext: return sum_subtext(row);
        case MapRowSpeaker: return sum_speaker(row);
        default: return sum_group(row);
    }
}

UnitKeys UnitCounter::sum_text(VAR_V* row)
{
    const int t = row->itemNumber;
    UnitKeys keys;
    if (!TextInfo || t < 0 || t >= TextInfo->textCount || !TextInfo->subtextChains[t])
        return keys;
    const std::uint32_t speakers_before = speakers_;
    for (VAR_V* child = row->FirstChild(); child; child = child->Next())
        sum(child);
    if (!row->firstChild)
        ++speakers_;
    std::uint32_t units = 0;
    for (const SubtextRecord* sub = TextInfo->subtextChains[t]; sub; sub = sub->next) {
        units += static_cast<std::uint32_t>(std::max(sub->unitCount, 0));
        keys.subtexts.push_back(key_of(sub));
    }
    keys.texts.push_back(t);
    copy_values(row, [t](int column) { return TextVariableValue(t, column); });
    std::uint32_t* c = row->fixedCounts;
    c[MapCountTexts] = 1;
    c[MapCountSubtexts] = static_cast<std::uint32_t>(std::max(TextInfo->subtextCounts[t], 0));
    c[MapCountSpeakers] = speakers_ - speakers_before;
    c[MapCountTextUnits] = units;
    c[MapCountElements] = static_cast<std::uint32_t>(std::max(TextInfo->pairFirst[t], 0));
    c[MapCountWords] = static_cast<std::uint32_t>(std::max(TextInfo->pairSecond[t], 0));
    return keys;
}

UnitKeys UnitCounter::sum_subtext(VAR_V* row)
{
    const auto* sub = static_cast<const SubtextRecord*>(row->itemLink);
    std::uint32_t children = 0;
    for (VAR_V* child = row->FirstChild(); child; child = child->Next()) {
        sum(child);
        ++children;
    }
    if (!sub)
        return {};
    if (children == 0)
        ++speakers_;
    copy_values(row, [sub](int column) { return SubtextVariableValue(sub, column); });
    std::uint32_t* c = row->fixedCounts;
    c[MapCountTexts] = 1;
    c[MapCountSubtexts] = 1;
    c[MapCountSpeakers] = children ? children : 1;
    c[MapCountTextUnits] = static_cast<std::uint32_t>(std::max(sub->unitCount, 0));
    c[MapCountElements] = static_cast<std::uint32_t>(std::max(sub->pairFirst, 0));
    c[MapCountWords] = static_cast<std::uint32_t>(std::max(sub->pairSecond, 0));
    return {{sub->textNumber}, {key_of(sub)}};
}

UnitKeys UnitCounter::sum_speaker(VAR_V* row)
{
    const auto* speaker = static_cast<const SpeakerRecord*>(row->itemLink);
    if (!speaker)
        return {};
    ++speakers_;
    copy_values(row, [speaker](int column) { return SpeakerVariableValue(speaker, column); });
    std::uint32_t* c = row->fixedCounts;
    c[MapCountTexts] = 1;
    c[MapCountSubtexts] = 1;
    c[MapCountSpeakers] = 1;
    c[MapCountTextUnits] = static_cast<std::uint32_t>(std::max(speaker->unitCount, 0));
    c[MapCountElements] = static_cast<std::uint32_t>(std::max(speaker->pairFirst, 0));
    c[MapCountWords] = static_cast<std::uint32_t>(std::max(speaker->pairSecond, 0));
    const SubtextRecord* owner = speaker->owner;
    return {{owner ? owner->textNumber : row->itemNumber}, {key_of(owner)}};
}

UnitKeys UnitCounter::sum_group(VAR_V* row)
{
    UnitKeys keys;
    std::uint32_t* c = row->fixedCounts;
    for (VAR_V* child = row->FirstChild(); child; child = child->Next()) {
        const UnitKeys below = sum(child);
        keys.texts.insert(keys.texts.end(), below.texts.begin(), below.texts.end());
        keys.subtexts.insert(keys.subtexts.end(), below.subtexts.begin(), below.subtexts.end());
        if (child->fixedCounts)
            for (int k = MapCountSpeakers; k < MapCountKinds; ++k)
                c[k] += child->fixedCounts[k];
        if (row->values)
            merge_values(row, child);
    }
    sort_unique(keys.texts);
    sort_unique(keys.subtexts);
    c[MapCountTexts] = static_cast<std::uint32_t>(keys.texts.size());
    c[MapCountSubtexts] = static_cast<std::uint32_t>(keys.subtexts.size());
    return keys;
}

} // namespace

namespace {

// A unit set read from the pass's open unit-set file, made corpus positions.
HitSetChunk* in_text(HitSetChunk* set, int text)
{
    if (set)
        OffsetHitSet(set,
                     static_cast<std::int32_t>(MakeSentencePosition(static_cast<std::uint32_t>(text), 0)));
    return set;
}

} // namespace

HitSetChunk* VAR_V::GetPositionSet(std::uint32_t& count, std::uint32_t& total, std::uint32_t& second,
                                   MapUnitFiles* files)
{
    count = total = second = 0;
    HitSetChunk* set = nullptr;
    switch (nodeKind) {
        case MapRowText:
            if (itemLink && TextInfo)
                set = MakeTextUnitSet(TextInfo, itemNumber, count);
            break;
        case MapRowSubtext:
            if (const auto* sub = static_cast<const SubtextRecord*>(itemLink))
                set = !files ? LoadSubtextUnitSet(sub, count)
                      : sub->ssiOffset >= 0
                          ? in_text(files->textInfoSet(sub->ssiOffset, count), sub->textNumber)
                          : in_text(ReadSubtextUnitSet(sub, count, nullptr), sub->textNumber);
            break;
        case MapRowSpeaker:
            if (const auto* speaker = static_cast<const SpeakerRecord*>(itemLink);
                speaker && speaker->owner) {
                const int text = speaker->owner->textNumber;
                set = !files                    ? LoadSpeakerUnitSet(speaker, count)
                      : speaker->ssiOffset >= 0 ? in_text(files->textInfoSet(speaker->ssiOffset, count), text)
                                                : in_text(ReadSpeakerUnitSet(speaker, count, nullptr), text);
            }
            break;
        default:
            // The Lexicon's and the Structary's items (kinds 8 and up) come
            // from their index, with those windows.
            if (nodeKind < MapRowLexicon)
                set = files ? LoadValueSetFrom(files->valueSets(), count, VarSetFileSsi)
                            : LoadValueSet(count, VarSetFileSsi);
            else if (CurrentLexicon)
                return LexiconRowPositionSet(this, count, total, second);
            break;
    }
    if (!set)
        count = 0;
    total = count;
    return set;
}

void VAR_V::ComputeUnitCounts(VAR* variableRoot)
{
    UnitCounter counter(variableRoot);
    counter.sum(this);
    // Every row's cells start again from its counts.
    if (CurrentColumnList)
        for (VAR* n = this; n; n = NextWithin(n, this))
            static_cast<VAR_V*>(n)->ResetStatFrame();
}
