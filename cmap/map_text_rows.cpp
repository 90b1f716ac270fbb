// map_text_rows.cpp: the text, subtext and speaker rows of the Corpus Map,
// placed under the value rows from the per-text value tables.
//
// A text whose subtexts and speakers all have the value of its row is one
// text row under that value (with its subtexts, or the speakers of its one
// subtext, below it). Otherwise each part is listed under its own value:
// a subtext whose speakers agree as "CODE:n", else each speaker as "CODE:L"
// (one subtext) or "CODE:n:L".
#include "cmap/map_rows.h"

#include "cmap/text_value_tables.h"
#include "corpus/text_codes.h"
#include "corpus/text_info.h"

#include <string>
#include <unordered_map>

namespace {

bool is_real_speaker(char letter) { return letter != 0 && !IsUnvaluedSpeaker(letter); }

VAR_V* row_of(VAR* value) { return value ? static_cast<VAR_V*>(value->mapRow) : nullptr; }

bool at_or_below(const VAR_V* row, const VAR_V* top)
{
    for (const ABSTREE* n = row; n; n = n->parent)
        if (n == top)
            return true;
    return false;
}

int real_speakers(const SubtextRecord* subtext)
{
    int n = 0;
    for (const SpeakerRecord* s = subtext->speakers; s; s = s->next)
        n += is_real_speaker(s->letter);
    return n;
}

// Every real speaker with a value has it at `row`.
bool all_speakers_share_row(const SubtextRecord* subtext, int column, const VAR_V* row)
{
    for (const SpeakerRecord* s = subtext->speakers; s; s = s->next) {
        if (!is_real_speaker(s->letter))
            continue;
        VAR* value = SpeakerVariableValue(s, column);
        if (value && row_of(value) != row)
            return false;
    }
    return true;
}

bool all_subtexts_share_row(int text, int column, const VAR_V* row)
{
    for (const SubtextRecord* sub = TextInfo->subtextChains[text]; sub; sub = sub->next) {
        VAR* value = SubtextVariableValue(sub, column);
        if (value && row_of(value) != row)
            return false;
        if (!all_speakers_share_row(sub, column, row))
            return false;
    }
    return true;
}

// The children of the rows being filled, by name as the lookups compare
// names (shown name, ignoring case), so that finding a row already made
// costs no walk over its siblings. Each parent's entry is built from its
// children at the first visit.
class ChildIndex {
public:
    explicit ChildIndex(HDC font) : font_(font) {}

    // The child of that name, or a new row at the end of the parent's list;
    // none when memory runs out.
    VAR_V* child(VAR_V* parent, const std::string& name, int kind, void* link, int number)
    {
        Children& children = children_of(parent);
        const std::string key = key_of(name.c_str());
        if (auto found = children.byName.find(key); found != children.byName.end())
            return found->second;
        VAR_V* row = parent->FindOrCreateChild(children.tail, font_, name.c_str(), 0, false, false, kind,
                                               link, number);
        if (row)
            children.byName.emplace(key, row);
        return row;
    }

private:
    struct Children {
        ABSTREE** tail = nullptr;
        std::unordered_map<std::string, VAR_V*> byName;
    };

    static std::string key_of(const char* name)
    {
        std::string key = PlainShownName(name);
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return key;
    }

    Children& children_of(VAR_V* parent)
    {
        auto [at, made] = index_.try_emplace(parent);
        Children& children = at->second;
        if (made) {
            children.tail = &parent->firstChild;
            for (VAR_V* c = parent->FirstChild(); c; c = c->Next()) {
                children.byName.emplace(key_of(c->label ? c->label : ""), c);
                children.tail = &c->nextSibling;
            }
        }
        return children;
    }

    HDC font_;
    std::unordered_map<VAR_V*, Children> index_;
};

class TextRows {
public:
    TextRows(int column, HDC font) : column_(column), index_(font) {}

    bool add_text(int t);

private:
    void add_subtexts(int t, VAR_V* value_row, VAR_V* text_row, const std::string& code);
    void add_speakers(SubtextRecord* subtext, VAR_V* value_row, VAR_V* place, const std::string& prefix);
    VAR_V* unit_row(VAR_V* parent, const std::string& name, int kind, void* link, int t, std::int32_t offset)
    {
        VAR_V* row = index_.child(parent, name, kind, link, t);
        if (!row)
            failed_ = true;
        else
            row->sentenceSetOffset = offset;
        return row;
    }

    int column_;
    ChildIndex index_;
    bool failed_ = false;
};

bool TextRows::add_text(int t)
{
    VAR_V* value_row = row_of(TextVariableValue(t, column_));
    if (!value_row)
        return true;
    char buffer[TextInfoNameBufferSize];
    const char* formatted = FormatTextCode(buffer, sizeof buffer, t, false);
    const std::string code = formatted ? formatted : std::to_string(t);
    VAR_V* text_row = nullptr;
    if (value_row->parent && all_subtexts_share_row(t, column_, value_row))
        text_row = unit_row(value_row, code, MapRowText, TextInfo, t, -1);
    if (!failed_)
        add_subtexts(t, value_row, text_row, code);
    return !failed_;
}

void TextRows::add_subtexts(int t, VAR_V* value_row, VAR_V* text_row, const std::string& code)
{
    const std::string prefix = text_row ? std::string() : code;
    SubtextRecord* first = TextInfo->subtextChains[t];
    if (!first->next) {
        add_speakers(first, value_row, text_row ? text_row : value_row, prefix);
        return;
    }
    int number = 1;
    for (SubtextRecord* sub = first; sub && !failed_; sub = sub->next, ++number) {
        VAR_V* sub_value_row = row_of(SubtextVariableValue(sub, column_));
        if (!sub_value_row || !at_or_below(sub_value_row, value_row))
            continue;
        const int shown = sub->leadingNumber > 0 ? sub->leadingNumber : number;
        const std::string name = text_row ? std::to_string(shown) : code + ":" + std::to_string(shown);
        VAR_V* place = text_row ? text_row : sub_value_row;
        if (place->parent &&
            (real_speakers(sub) == 0 || all_speakers_share_row(sub, column_, sub_value_row))) {
            VAR_V* sub_row = unit_row(place, name, MapRowSubtext, sub, t, sub->ssiOffset);
            if (sub_row)
                add_speakers(sub, sub_value_row, sub_row, std::string());
        } else {
            add_speakers(sub, value_row, place, name);
        }
    }
}

void TextRows::add_speakers(SubtextRecord* subtext, VAR_V* value_row, VAR_V* place, const std::string& prefix)
{
    if (prefix.empty() && real_speakers(subtext) < 2)
        return;
    const int t = subtext->textNumber;
    for (SpeakerRecord* s = subtext->speakers; s && !failed_; s = s->next) {
        if (!is_real_speaker(s->letter))
            continue;
        VAR_V* own_row = row_of(SpeakerVariableValue(s, column_));
        if (!own_row || !at_or_below(own_row, value_row))
            continue;
        const std::string letter(1, s->letter);
        if (prefix.empty())
            unit_row(place, letter, MapRowSpeaker, s, t, s->ssiOffset);
        else
            unit_row(own_row, prefix + ":" + letter, MapRowSpeaker, s, t, s->ssiOffset);
    }
}

} // namespace

bool AddTextCodeValues(int column, HDC font)
{
    if (!TextInfo || !TextInfo->valueArrays || column < 0)
        return true;
    TextRows rows(column, font);
    for (int t = 0; t < TextInfo->textCount; ++t)
        if (TextInfo->valueArrays[t] && TextInfo->subtextChains[t] && !rows.add_text(t))
            return false;
    return true;
}
