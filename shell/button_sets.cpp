// button_sets.cpp: reading "BUTTS.DEF" into the ten button sets, and the
// removal of the speech buttons when no recordings are configured.
#include "shell/button_sets.h"

#include "core/data_file.h"
#include "core/errors.h"
#include "core/pool.h"
#include "corpus/corpus_loading.h"
#include "corpus/settings_paths.h"
#include "platform/file_system.h"
#include "shell/draw_resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

ButtonSet ButtonSets[ButtonSetCount];

namespace {

// A field holds at most 79 bytes.
constexpr int kFieldLimit = 79;

// The sets in file order: expected name (none: any), button width, whether
// the toolbar window's scale applies.
struct SetSpec {
    const char* name;
    int width;
    bool toolbar;
};
constexpr SetSpec kSets[ButtonSetCount] = {
    {"Main", MainButtonWidth, false},    {"Tree", ToolbarButtonWidth, true},
    {"Tview", ToolbarButtonWidth, true}, {"TMap", ToolbarButtonWidth, true},
    {nullptr, ToolbarButtonWidth, true}, {nullptr, ToolbarButtonWidth, true},
    {nullptr, ToolbarButtonWidth, true}, {nullptr, ToolbarButtonWidth, true},
    {"Logic", LogicButtonWidth, false},  {"DLogic", LogicButtonWidth, false},
};

// What the reader knows of the section it reads, for its messages.
struct SectionReader {
    char name[40];
    bool captionCut = false;
    bool countCut = false;
};

// The next non-blank character of the file, left unread (0 at the end).
int peek() { return PeekNonBlankChar(nullptr); }

// A field: from its first non-blank byte to the next comma (consumed, not
// kept), at most 79 bytes; the end of the file ends it too. Trailing blanks go.
void read_field(char* field)
{
    int length = 0;
    peek();
    for (;;) {
        const int c = ReadSourceChar(nullptr);
        if (c == 0 || c == ',')
            break;
        if (length < kFieldLimit)
            field[length++] = static_cast<char>(c);
        else
            break; // the rest stays unread, as the field's limit says
    }
    while (length > 0 && static_cast<unsigned char>(field[length - 1]) <= 32)
        --length;
    field[length] = '\0';
}

// A number token (which takes a comma that follows it straight).
int read_number()
{
    const char* token = ReadDataToken(nullptr);
    return token ? std::atoi(token) : 0;
}

// A caption field without its quotes, cut to `limit` characters.
void take_caption(SectionReader& reader, const char* field, char* out, int limit)
{
    const char* text = field;
    int length = static_cast<int>(std::strlen(field));
    if (length > 0 && text[0] == '"') {
        ++text;
        length = length >= 2 ? length - 2 : 0;
    }
    if (length > limit) {
        length = limit;
        reader.captionCut = true;
    }
    std::memcpy(out, text, static_cast<std::size_t>(length));
    out[length] = '\0';
}

// The flags field: D, A, d, r, s, C, R in that order, each optional, then
// the number of sub-items.
std::uint32_t parse_flags(SectionReader& reader, const char* field)
{
    const char* p = field;
    while (*p == ' ' || *p == '\t')
        ++p;
    std::uint32_t flags = 0;
    const struct {
        char letter;
        std::uint32_t bit;
    } letters[] = {{'D', ButtonDown},      {'A', ButtonAuto},   {'d', ButtonDisabled}, {'r', ButtonSpinLeft},
                   {'s', ButtonSpinRight}, {'C', ButtonColour}, {'R', ButtonStatus}};
    for (const auto& l : letters)
        if (*p == l.letter) {
            flags |= l.bit;
            ++p;
        }
    int items = std::atoi(p);
    if (items < 0 || items > MaxSubItems) {
        items = std::clamp(items, 0, MaxSubItems);
        reader.countCut = true;
    }
    return flags | (static_cast<std::uint32_t>(items) << SubItemShift);
}

ButtonRecord* new_records(int count)
{
    auto* records =
        static_cast<ButtonRecord*>(PoolAlloc(sizeof(ButtonRecord) * static_cast<std::size_t>(count)));
    if (records)
        std::memset(records, 0, sizeof(ButtonRecord) * static_cast<std::size_t>(count));
    return records;
}

void set_tooltip(ButtonRecord& r, const char* text)
{
    std::strncpy(r.tooltip, text, ButtonCaptionLimit);
    r.tooltip[ButtonCaptionLimit] = '\0';
}

// Splits the tooltip at the separator: the label is what follows it, display
// coded when the program's own font draws it.
void split_label(ButtonRecord& r)
{
    char* separator = std::strchr(r.tooltip, static_cast<char>(LabelSeparator));
    if (!separator)
        return;
    *separator = '\0';
    r.label = separator + 1;
    if (PrivateFontPresent)
        for (char* p = r.label; *p; ++p)
            if (static_cast<unsigned char>(*p) > 31)
                *p = static_cast<char>(static_cast<unsigned char>(*p) | 0x80);
}

// A spin that shows its value: "r" or "s", not both.
bool is_one_sided_spin(std::uint32_t flags)
{
    return ((flags & ButtonSpinLeft) != 0) != ((flags & ButtonSpinRight) != 0);
}

// The sub-items made in code: a spin's "Less" and "More", a colour chooser's twelve.
bool make_spin_items(ButtonRecord& r)
{
    r.subItems = new_records(2);
    if (!r.subItems)
        return false;
    const int faces[2] = {SpinLessFace, SpinMoreFace};
    const char* names[2] = {"Less", "More"};
    for (int i = 0; i < 2; ++i) {
        ButtonRecord& s = r.subItems[i];
        s.face = faces[i];
        s.flags = ButtonAuto;
        set_tooltip(s, names[i]);
        s.command = r.command + i + 1;
        s.columns = 1;
        s.colour = -1;
    }
    r.flags = (r.flags & ButtonStateBits) | (2u << SubItemShift);
    // One-sided: the value follows ": " in the same text field.
    if (is_one_sided_spin(r.flags)) {
        std::strcat(r.tooltip, ": ");
        r.label = r.tooltip + std::strlen(r.tooltip);
    }
    return true;
}

bool make_colour_items(ButtonRecord& r)
{
    r.subItems = new_records(ColourChooserItems);
    if (!r.subItems)
        return false;
    for (int i = 0; i < ColourChooserItems; ++i) {
        ButtonRecord& s = r.subItems[i];
        s.face = r.face;
        s.flags = ButtonColour;
        set_tooltip(s, QueryColourNames[i] ? QueryColourNames[i] : "");
        s.command = r.command + i;
        s.columns = 1;
        s.colour = i;
    }
    r.flags = (r.flags & ButtonStateBits) | (static_cast<std::uint32_t>(ColourChooserItems) << SubItemShift);
    r.columns = ColourChooserColumns;
    return true;
}

// The listed sub-items of a chooser: "(", k entries, ")".
void read_sub_items(SectionReader& reader, ButtonRecord& r)
{
    int k = SubItemCount(r.flags);
    if (!AcceptDataChar('(', nullptr)) {
        ShowCharExpected('(');
    }
    r.subItems = new_records(k);
    if (!r.subItems)
        k = 0;
    char field[kFieldLimit + 1];
    int read = 0;
    for (; read < k; ++read) {
        const int next = peek();
        if (next == ')' || next == 0) {
            reader.countCut = true;
            break;
        }
        ButtonRecord& s = r.subItems[read];
        read_field(field);
        s.face = std::atoi(field);
        read_field(field); // the flags of a sub-item are its live state, which starts at 0
        read_field(field);
        take_caption(reader, field, s.tooltip, ButtonCaptionLimit);
        s.command = read_number();
        s.columns = 1;
        s.colour = -1;
    }
    r.flags = (r.flags & ButtonStateBits) | (static_cast<std::uint32_t>(read) << SubItemShift);
    if (read == 0 && r.subItems) {
        FreeBlock(r.subItems);
        r.subItems = nullptr;
    }
    if (!AcceptDataChar(')', nullptr))
        ShowCharExpected(')');
    AcceptDataChar(',', nullptr); // a comma after the list ends nothing
}

// Whether the corpus description the settings name is there.
bool corpus_described()
{
    if (!CorpusDefPath || !*CorpusDefPath)
        return false;
    return GetFileAttributes(CorpusDefPath) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

ButtonRecord* ReadButtonSection(std::FILE* file, const char* name, int* count, int buttonWidth, double scale,
                                char* nameRead)
{
    *count = 0;
    if (!file || file != CurrentDataFile)
        return nullptr;
    SectionReader reader;
    const char* token = ReadDataToken(nullptr);
    std::strncpy(reader.name, token ? token : "", sizeof reader.name - 1);
    if (nameRead) {
        std::strncpy(nameRead, reader.name, sizeof ButtonSet::name - 1);
        nameRead[sizeof ButtonSet::name - 1] = '\0';
    }
    if (name) {
        if (strcasecmp(reader.name, name) != 0)
            ShowErrorf("`%s' expected", name);
        std::strncpy(reader.name, name, sizeof reader.name - 1);
    }
    int n = read_number();
    if (n < 0 || n > MaxSectionButtons) {
        n = std::clamp(n, 0, MaxSectionButtons);
        reader.countCut = true;
    }
    if (!AcceptDataChar('(', nullptr))
        ShowCharExpected('(');

    ButtonRecord* records = n > 0 ? new_records(n) : nullptr;
    if (!records)
        n = 0;
    const int step = static_cast<int>(buttonWidth * scale);
    int x = 0;
    int buttons = 0;
    char field[kFieldLimit + 1];
    while (buttons < n) {
        const int next = peek();
        if (next == ')' || next == 0) {
            reader.countCut = true; // fewer entries than the count says
            break;
        }
        read_field(field);
        if (field[0] == '-') {
            const int w = read_number();
            x += w ? static_cast<int>(w * scale) : 4;
            continue;
        }
        ButtonRecord& r = records[buttons++];
        r.face = std::atoi(field);
        read_field(field);
        r.flags = parse_flags(reader, field);
        read_field(field);
        take_caption(reader, field, r.tooltip,
                     is_one_sided_spin(r.flags) ? SpinCaptionLimit : ButtonCaptionLimit);
        r.command = read_number();
        r.x = x;
        r.columns = 1;
        r.colour = -1;
        x += step;
        if (IsSpinButton(r.flags))
            make_spin_items(r);
        else if (r.flags & ButtonColour)
            make_colour_items(r);
        else {
            split_label(r);
            if (SubItemCount(r.flags) > 0)
                read_sub_items(reader, r);
        }
    }
    if (!AcceptDataChar(')', nullptr))
        ShowCharExpected(')');
    if (reader.captionCut)
        ShowErrorf("A caption of the button set `%s' is too long and was cut.", reader.name);
    if (reader.countCut)
        ShowErrorf("A count of the button set `%s' is damaged; the set was read as far as it goes.",
                   reader.name);
    if (buttons == 0 && records) {
        FreeBlock(records);
        records = nullptr;
    }
    *count = buttons;
    return records;
}

void FreeButtonSection(ButtonRecord* records, int count)
{
    if (!records)
        return;
    for (int i = 0; i < count; ++i)
        FreeBlock(records[i].subItems);
    FreeBlock(records);
}

double ToolbarButtonScale() { return WideScreen ? LargeButtonScale : 1.0; }

void LoadButtonSets()
{
    FreeButtonSets();
    DataFolderPrefix = SupportFolder;
    std::FILE* file = OpenDataFile(ButtonFileName, false);
    if (!file) {
        // In a folder without a corpus the loader says so ("Corpus not
        // found!") when the frame opens; a missing support file of a corpus
        // that is there ends the program here.
        if (!corpus_described())
            return;
        file = OpenDataFile(ButtonFileName, true);
        if (!file)
            return;
    }
    for (int i = 0; i < ButtonSetCount; ++i) {
        const double scale = kSets[i].toolbar ? ToolbarButtonScale() : 1.0;
        ButtonSet& set = ButtonSets[i];
        set.records = ReadButtonSection(file, kSets[i].name, &set.count, kSets[i].width, scale, set.name);
    }
    CloseDataFile();
}

void FreeButtonSets()
{
    for (ButtonSet& set : ButtonSets) {
        FreeButtonSection(set.records, set.count);
        set = ButtonSet{};
    }
}

void RemoveExtraMainButtons()
{
    ButtonSet& set = ButtonSets[QueryButtonSet];
    int first = -1;
    for (int i = 0; i < set.count; ++i)
        if (set.records[i].face == FirstSpeechButtonKey) {
            first = i;
            break;
        }
    if (first < 0 || first + SpeechButtonCount > set.count)
        return;
    const int last = first + SpeechButtonCount; // first record after the speech buttons
    // The room they took: from the first one's place to the next button's.
    const int room = last < set.count ? set.records[last].x - set.records[first].x : 0;
    for (int i = first; i < last; ++i)
        FreeBlock(set.records[i].subItems);
    for (int i = last; i < set.count; ++i) {
        set.records[i - SpeechButtonCount] = set.records[i];
        set.records[i - SpeechButtonCount].x -= room;
        // A label points into the record's own text field, which moved with it.
        ButtonRecord& moved = set.records[i - SpeechButtonCount];
        if (set.records[i].label)
            moved.label = moved.tooltip + (set.records[i].label - set.records[i].tooltip);
    }
    set.count -= SpeechButtonCount;
}
