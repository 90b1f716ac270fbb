// text_value_tables.cpp: the per-text, per-subtext and per-speaker value
// tables of the variables, filled at start-up from "HEADER.SSO".
#include "cmap/text_value_tables.h"

#include "cmap/var.h"
#include "core/pool.h"
#include "corpus/services.h"
#include "corpus/text_info.h"

#include <algorithm>
#include <vector>

namespace {

// The width every value array is allocated with and the bound each column is checked against.
// AllocTextValueArrays sets it before the first array is made; FreeTextValueArrays puts it back to
// 0, after which no column passes a range check.
int g_columns = 0;

// Entries start as null, the mark for "no value" that merge_value and pass_down test. A failed
// allocation is returned as null, which the functions that read or write entries check for.
VAR** new_array()
{
    auto* array = static_cast<VAR**>(PoolAlloc(static_cast<std::size_t>(g_columns) * sizeof(VAR*)));
    if (array)
        std::fill(array, array + g_columns, nullptr);
    return array;
}

VAR** entries(void* array) { return static_cast<VAR**>(array); }

VAR* entry_of(void* array, int column)
{
    return array && column >= 0 && column < g_columns ? entries(array)[column] : nullptr;
}

VAR* common_ancestor(VAR* a, VAR* b) { return static_cast<VAR*>(ABSTREE::CommonAncestor(a, b)); }

// Rule M: a value merged into an entry. `later_part` is set for a subtext
// after the first or a speaker after "A": an empty entry then means the
// earlier parts had no value, so the values differ.
void merge_value(void* array, int column, VAR* variable, VAR* value, bool later_part)
{
    if (!array || column < 0 || column >= g_columns)
        return;
    // A reference, so that the branches write into the array itself. A missing value leaves an
    // empty entry empty but turns a filled one into the variable: subtext 1 with value V and
    // subtext 2 with none give the variable. In the opposite order the first call leaves null and
    // the second, with later_part set, gives the variable too.
    VAR*& entry = entries(array)[column];
    if (!value) {
        if (entry)
            entry = variable;
    } else if (entry) {
        entry = common_ancestor(entry, value);
    } else {
        entry = later_part ? variable : value;
    }
}

// Rule L: a value passed down to a part.
void pass_down(void* array, int column, VAR* value)
{
    if (!array || column < 0 || column >= g_columns)
        return;
    VAR*& entry = entries(array)[column];
    // An empty entry takes the value as it is; a filled one is widened to the node covering both,
    // so what was stored before still counts.
    entry = entry ? common_ancestor(entry, value) : value;
}

void pass_down_to_speakers(SubtextRecord* subtext, int column, VAR* value)
{
    for (SpeakerRecord* speaker = subtext->speakers; speaker; speaker = speaker->next)
        pass_down(speaker->valueArray, column, value);
}

// Speakers are given the text's value itself, not the entry their subtext ends up with after its
// own merge.
void pass_down_to_subtexts(int text, int column, VAR* value)
{
    for (SubtextRecord* subtext = TextInfo->subtextChains[text]; subtext; subtext = subtext->next) {
        pass_down(subtext->valueArray, column, value);
        pass_down_to_speakers(subtext, column, value);
    }
}

// The codes of a subtext's speakers that have entries, ascending (the
// lookups' keys must grow). Speakers need not be lettered from "A" without
// gaps: each real speaker is asked by its own code.
std::vector<int> speaker_codes(const SubtextRecord* subtext)
{
    std::vector<int> codes;
    // Going through unsigned char keeps a letter above 127 from turning into a negative code where
    // char is signed, which would sort it before "A". Letters C, A, ?, A come out as 65, 67.
    for (const SpeakerRecord* speaker = subtext->speakers; speaker; speaker = speaker->next)
        if (speaker->letter && !IsUnvaluedSpeaker(speaker->letter))
            codes.push_back(static_cast<unsigned char>(speaker->letter));
    std::sort(codes.begin(), codes.end());
    // Removes neighbouring repeats only, so it relies on the sort above. Without it a letter
    // listed twice would be looked up and merged twice.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

void fill_column(VAR* variable, int column)
{
    const int texts = TextInfo->textCount;
    for (int t = 0; t < texts; ++t) {
        if (!TextInfo->subtextChains[t])
            continue;
        // A level 1 variable has one value for the whole text, so it goes straight into the text's
        // entry and down. Levels 2 and 3 work upwards instead: each part's value is merged into
        // the entries above it.
        if (variable->level == 1) {
            VAR* value = variable->FindValueForText(t);
            merge_value(TextInfo->valueArrays[t], column, variable, value, false);
            pass_down_to_subtexts(t, column, value);
            continue;
        }
        // Subtexts are numbered from 1, and the loop stops at the end of the chain or at the
        // text's count, whichever comes first.
        int j = 1;
        for (SubtextRecord* subtext = TextInfo->subtextChains[t]; subtext && j <= TextInfo->subtextCounts[t];
             subtext = subtext->next, ++j) {
            if (variable->level == 2) {
                SetTextVariableValue(variable, variable->FindValueForSubtext(t, j), column, t, j, '*');
                continue;
            }
            for (int code : speaker_codes(subtext))
                SetTextVariableValue(variable, variable->FindValueForSpeaker(t, j, code), column, t, j, code);
        }
    }
}

} // namespace

void AllocTextValueArrays(int variables)
{
    if (!TextInfo || variables <= 0)
        return;
    // Has to come before g_columns is set, because freeing resets it to 0 and the new arrays would
    // then get no entries.
    FreeTextValueArrays();
    g_columns = variables;
    const int texts = TextInfo->textCount;
    TextInfo->valueArrays =
        static_cast<void**>(PoolAlloc(static_cast<std::size_t>(std::max(texts, 1)) * sizeof(void*)));
    if (!TextInfo->valueArrays)
        return;
    // Texts without subtexts are skipped below and keep this null, which the lookups read as no
    // value.
    std::fill(TextInfo->valueArrays, TextInfo->valueArrays + std::max(texts, 1), nullptr);
    for (int t = 0; t < texts; ++t) {
        if (!TextInfo->subtextChains[t])
            continue;
        TextInfo->valueArrays[t] = new_array();
        for (SubtextRecord* subtext = TextInfo->subtextChains[t]; subtext; subtext = subtext->next) {
            subtext->valueArray = new_array();
            for (SpeakerRecord* speaker = subtext->speakers; speaker; speaker = speaker->next)
                if (!IsUnvaluedSpeaker(speaker->letter))
                    speaker->valueArray = new_array();
        }
    }
}

void LoadVariableValueTables(std::FILE* file)
{
    VAR* root = CurrentVariables();
    if (!root || !TextInfo || !TextInfo->valueArrays || !file)
        return;
    int column = 0;
    for (VAR* variable = root->FirstChild(); variable; variable = variable->Next()) {
        if (variable->level < 1 || variable->level > 3)
            continue;
        variable->ReadValueSets(file, VarSetFileSso);
        // The column advances only for variables of levels 1 to 3, the same count VariableColumn
        // makes; the two must stay in step. The sets have to be read before this call and kept
        // until it returns, since it looks values up in them.
        fill_column(variable, column++);
        variable->FreeValueSets();
    }
}

void FreeTextValueArrays()
{
    if (!TextInfo || !TextInfo->valueArrays) {
        g_columns = 0;
        return;
    }
    // Walks the same chains as the allocation did, so the text records must still be in place. The
    // inner arrays go first, as the text arrays are reachable only through the table freed last.
    for (int t = 0; t < TextInfo->textCount; ++t) {
        for (SubtextRecord* subtext = TextInfo->subtextChains[t]; subtext; subtext = subtext->next) {
            for (SpeakerRecord* speaker = subtext->speakers; speaker; speaker = speaker->next) {
                FreeBlock(speaker->valueArray);
                speaker->valueArray = nullptr;
            }
            FreeBlock(subtext->valueArray);
            subtext->valueArray = nullptr;
        }
        FreeBlock(TextInfo->valueArrays[t]);
    }
    FreeBlock(TextInfo->valueArrays);
    TextInfo->valueArrays = nullptr;
    g_columns = 0;
}

void SetTextVariableValue(VAR* variable, VAR* value, int column, int text, int subtext, int code)
{
    if (!TextInfo || !TextInfo->valueArrays || text < 0 || text >= TextInfo->textCount)
        return;
    // For the text's entry, both a second subtext and a second speaker are later parts: subtext 2
    // with code "*" counts, and so does subtext 1 with code "B".
    const bool later_part = subtext > 1 || (code != '*' && code > 'A');
    merge_value(TextInfo->valueArrays[text], column, variable, value, later_part);
    if (subtext == -1) {
        pass_down_to_subtexts(text, column, value);
        return;
    }
    if (SubtextRecord* record = GetSubtextRecord(TextInfo->subtextChains[text], subtext))
        SetSubtextValue(record, variable, value, column, code);
}

void SetSubtextValue(SubtextRecord* subtext, VAR* variable, VAR* value, int column, int code)
{
    // Only the code decides here, because this entry spans one subtext: speaker "A" of subtext 2
    // is a later part of the text but the first of its subtext.
    merge_value(subtext->valueArray, column, variable, value, code != '*' && code > 'A');
    if (code == '*') {
        pass_down_to_speakers(subtext, column, value);
        return;
    }
    // Code "A" with a single speaker in the chain means that speaker, whatever its letter;
    // otherwise the record is looked up by letter.
    SpeakerRecord* speaker = code == 'A' && subtext->speakers && !subtext->speakers->next
                                 ? subtext->speakers
                                 : FindSpeakerRecord(subtext->speakers, static_cast<char>(code));
    if (speaker)
        merge_value(speaker->valueArray, column, variable, value, false);
}

VAR* TextVariableValue(int text, int column)
{
    if (!TextInfo || !TextInfo->valueArrays || text < 0 || text >= TextInfo->textCount)
        return nullptr;
    return entry_of(TextInfo->valueArrays[text], column);
}

VAR* SubtextVariableValue(const SubtextRecord* subtext, int column)
{
    return subtext ? entry_of(subtext->valueArray, column) : nullptr;
}

VAR* SpeakerVariableValue(const SpeakerRecord* speaker, int column)
{
    return speaker ? entry_of(speaker->valueArray, column) : nullptr;
}

int TextValueColumns() { return g_columns; }

int VariableColumn(const VAR* variable)
{
    if (!variable || !variable->parent)
        return -1;
    int column = 0;
    // Counts the columns taken by the siblings before the variable. With children of levels 1, 0
    // and 3 the first gets 0, the second -1 and the third 1.
    for (const VAR* v = variable->Parent()->FirstChild(); v; v = v->Next()) {
        const bool has_column = v->level >= 1 && v->level <= 3;
        if (v == variable)
            return has_column ? column : -1;
        column += has_column;
    }
    return -1;
}
