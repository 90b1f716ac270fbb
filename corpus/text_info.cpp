// text_info.cpp: reading "TEXTINFO.TIO" into the text information table, the
// unit sets of texts, subtexts and speakers, and the release of the table.
#include "corpus/text_info.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/corpus_description.h"
#include "corpus/hitset_encoding.h"
#include "corpus/sentence_position.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

TextInfoTable* TextInfo = nullptr;

namespace {

// A speaker count is kept in 8 bits; a subtext count is bounded by the
// sentences a text can hold, so that no count read can make the reader build
// records without end.
constexpr int MaxSpeakers = 127;

int max_subtexts() { return SentenceCapacity > 0 ? SentenceCapacity : 9999; }

// Reads characters up to and including `terminator` (or the end) and
// converts what came before it as a decimal number: blanks and line ends
// skipped, an optional sign, digits up to the first other character; 0
// without digits. Only the first 399 characters count, as in the token buffer.
long field_up_to(std::FILE* file, int terminator)
{
    char text[TokenBufferSize];
    std::size_t length = 0;
    int c;
    while ((c = ReadTextByte(file)) != EOF && c != terminator)
        if (length + 1 < sizeof text)
            text[length++] = static_cast<char>(c);
    text[length] = '\0';
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (value < INT_MAX)
            value = value * 10 + (*p - '0');
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<long>(negative ? -value : value);
}

// A run of digits and "-": the character after it is left unread (kept) or
// consumed (taken). An empty run, or one that begins with "-", is -1.
std::int32_t run_kept(std::FILE* file) { return ReadIntegerFromFile(file, true); }
std::int32_t run_taken(std::FILE* file) { return ReadIntegerFromFile(file, false); }

int read_char(std::FILE* file) { return ReadTextByte(file); }

void clear_subtext(SubtextRecord* record)
{
    std::memset(record, 0, sizeof *record);
    record->ssiOffset = -1;
    record->extraNumber = -1;
}

void clear_speaker(SpeakerRecord* record)
{
    std::memset(record, 0, sizeof *record);
    record->ssiOffset = -1;
    record->extraNumber = -1;
}

template <class Record>
Record* new_record()
{
    return static_cast<Record*>(PoolAlloc(sizeof(Record)));
}

std::int32_t* new_numbers(int count, std::int32_t value)
{
    auto* numbers =
        static_cast<std::int32_t*>(PoolAlloc(static_cast<std::size_t>(count > 0 ? count : 1) * 4));
    if (numbers)
        for (int i = 0; i < count; ++i)
            numbers[i] = value;
    return numbers;
}

void free_speaker_chain(SpeakerRecord* speaker)
{
    while (speaker) {
        SpeakerRecord* next = speaker->next;
        DeleteHitSet(speaker->memorySet);
        FreeBlock(speaker);
        speaker = next;
    }
}

void free_subtext_chain(SubtextRecord* subtext)
{
    while (subtext) {
        SubtextRecord* next = subtext->next;
        free_speaker_chain(subtext->speakers);
        DeleteHitSet(subtext->memorySet);
        FreeBlock(subtext);
        subtext = next;
    }
}

// The pair after a record's first fields: "a:b", then one character; after
// "*" the starred pair "c,d" (its end taken or kept as the record says).
// Answers the last character read when the caller must look at it.
int read_pairs(std::FILE* file, std::int32_t& first, std::int32_t& second, std::int32_t& starred_first,
               std::int32_t& starred_second, bool take_starred_end)
{
    first = static_cast<std::int32_t>(field_up_to(file, ':'));
    second = run_kept(file);
    const int c = read_char(file);
    if (c == '*') {
        starred_first = static_cast<std::int32_t>(field_up_to(file, ','));
        starred_second = take_starred_end ? run_taken(file) : run_kept(file);
    }
    return c;
}

// The unit count, and the optional set offset and extra number, of a
// subtext or speaker record.
void read_units(std::FILE* file, std::int32_t& units, std::int32_t& ssi, std::int32_t& extra)
{
    units = run_kept(file);
    if (read_char(file) != ',')
        return;
    ssi = run_kept(file);
    if (read_char(file) == ',')
        extra = run_taken(file);
}

// The sentences of a text: its subtexts' unit counts added up, within the
// sentence field of a text.
std::uint32_t text_sentence_count(const TextInfoTable* table, int text_number)
{
    if (!table || !table->subtextChains || text_number < 0 || text_number >= table->textCount)
        return 0;
    std::uint64_t sum = 0;
    for (const SubtextRecord* s = table->subtextChains[text_number]; s; s = s->next)
        if (s->unitCount > 0)
            sum += static_cast<std::uint64_t>(s->unitCount);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, SentenceMask));
}

// The highest sentence number a unit set of the subtext may hold: the
// sentences of its text by the open table when the subtext is one of that
// text's, else the whole sentence field of a text. The sets hold numbers
// within their text, placed by adding the text's position: a larger number
// would land in another text.
SentencePosition unit_set_limit(const SubtextRecord* subtext)
{
    if (subtext && TextInfo && TextInfo->subtextChains && subtext->textNumber >= 0 &&
        subtext->textNumber < TextInfo->textCount)
        for (const SubtextRecord* s = TextInfo->subtextChains[subtext->textNumber]; s; s = s->next)
            if (s == subtext)
                return text_sentence_count(TextInfo, subtext->textNumber);
    return SentenceMask;
}

// The set at the record's offset of the open unit-set file, bounded by
// `limit`, or a copy of the set it holds in memory.
HitSetChunk* read_unit_set(std::int32_t ssi_offset, const HitSetChunk* memory_set, std::int32_t unit_count,
                           SentencePosition limit, std::uint32_t& count, std::FILE* file)
{
    if (ssi_offset != -1) {
        if (!file || ssi_offset < 0 || std::fseek(file, ssi_offset, SEEK_SET) != 0)
            return nullptr;
        std::uint32_t total = 0;
        return ReadHitSet(nullptr, file, count, total, limit);
    }
    if (memory_set) {
        count = static_cast<std::uint32_t>(unit_count);
        return CopyHitSet(nullptr, memory_set);
    }
    return nullptr;
}

HitSetChunk* load_unit_set(std::int32_t ssi_offset, const HitSetChunk* memory_set, std::int32_t unit_count,
                           SentencePosition limit, int text_number, std::uint32_t& count)
{
    const std::string path = std::string(VariablesFolder ? VariablesFolder : "") + "\\textinfo.SSI";
    std::FILE* file = FileOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    HitSetChunk* set = read_unit_set(ssi_offset, memory_set, unit_count, limit, count, file);
    std::fclose(file);
    if (set)
        OffsetHitSet(
            set, static_cast<std::int32_t>(MakeSentencePosition(static_cast<std::uint32_t>(text_number), 0)));
    return set;
}

} // namespace

void ClearTextInfoTable(TextInfoTable* table)
{
    const std::int32_t count = table->textCount;
    std::memset(table, 0, sizeof *table);
    table->textCount = count;
}

void InitTextInfoTable(TextInfoTable* table, int text_count)
{
    table->textCount = text_count > 0 ? text_count : 0;
    const std::size_t n = static_cast<std::size_t>(table->textCount > 0 ? table->textCount : 1);
    table->subtextChains = static_cast<SubtextRecord**>(PoolAlloc(n * sizeof(SubtextRecord*)));
    if (table->subtextChains)
        std::memset(table->subtextChains, 0, n * sizeof(SubtextRecord*));
    for (std::int32_t** array : {&table->subtextCounts, &table->pairFirst, &table->pairSecond,
                                 &table->starredFirst, &table->starredSecond})
        *array = new_numbers(table->textCount, 0);
    table->extraNumbers = nullptr;
    table->valueArrays = nullptr;
    table->nameBuffer = static_cast<char*>(PoolAlloc(TextInfoNameBufferSize));
    if (table->nameBuffer)
        table->nameBuffer[0] = '\0';
}

TextInfoTable* ReadTextInfoFile(TextInfoTable* table, std::FILE* file)
{
    InitTextInfoTable(table, TotalTexts);
    if (!file || !table->subtextChains)
        return table;
    for (;;) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        std::ungetc(c, file);
        ReadTextInfoLine(table, file);
    }
    return table;
}

void ReadTextInfoLine(TextInfoTable* table, std::FILE* file)
{
    const long text = field_up_to(file, '[');
    if (std::feof(file) || std::ferror(file))
        return;
    long subtexts = field_up_to(file, ',');
    std::int32_t pair_first, pair_second, starred_first = 0, starred_second = 0;
    int c = read_pairs(file, pair_first, pair_second, starred_first, starred_second, false);
    if (c == '*')
        c = read_char(file);
    bool has_extra = false;
    std::int32_t extra = -1;
    if (c != ']') {
        extra = run_taken(file);
        has_extra = true;
    }

    const bool in_range = text >= 0 && text < table->textCount;
    if (!in_range)
        ShowErrorf("Text information for text number %ld, which the corpus does not have, is left out.",
                   text);
    if (subtexts < 0 || subtexts > max_subtexts()) {
        ShowErrorf("Text information gives a text %ld subtexts: none are read.", subtexts);
        subtexts = 0;
    }

    // The entry's records are read in any case, so that the next entry is
    // read from its own start; an entry out of range is then dropped.
    SubtextRecord* first = new_record<SubtextRecord>();
    if (first) {
        clear_subtext(first);
        BuildSubtextChain(first, file, static_cast<int>(subtexts), in_range ? static_cast<int>(text) : 0);
    }
    read_char(file);

    if (!in_range) {
        free_subtext_chain(first);
        return;
    }
    const auto t = static_cast<std::size_t>(text);
    free_subtext_chain(table->subtextChains[t]);
    table->subtextChains[t] = first;
    table->subtextCounts[t] = static_cast<std::int32_t>(subtexts);
    table->pairFirst[t] = pair_first;
    table->pairSecond[t] = pair_second;
    table->starredFirst[t] = starred_first;
    table->starredSecond[t] = starred_second;
    if (has_extra && !table->extraNumbers)
        table->extraNumbers = new_numbers(table->textCount, -1);
    if (table->extraNumbers)
        table->extraNumbers[t] = has_extra ? extra : -1;
}

SubtextRecord* BuildSubtextChain(SubtextRecord* first, std::FILE* file, int subtexts, int text_number)
{
    clear_subtext(first);
    SubtextRecord* record = first;
    for (int i = 0; i < subtexts; ++i) {
        if (i > 0) {
            SubtextRecord* next = new_record<SubtextRecord>();
            if (!next)
                break;
            clear_subtext(next);
            record->next = next;
            record = next;
        }
        record->textNumber = text_number;
        ReadSubtextRecord(record, file);
    }
    return first;
}

void ReadSubtextRecord(SubtextRecord* record, std::FILE* file)
{
    record->memorySet = nullptr;
    read_char(file);
    record->leadingNumber = static_cast<std::int32_t>(field_up_to(file, ','));
    record->firstUnit = static_cast<std::int32_t>(field_up_to(file, ','));
    long speakers = field_up_to(file, ',');
    if (speakers < 0 || speakers > MaxSpeakers) {
        ShowErrorf("Text information gives a subtext %ld speakers: none are read.", speakers);
        speakers = 0;
    }
    record->speakerCount = static_cast<std::int8_t>(speakers);
    read_pairs(file, record->pairFirst, record->pairSecond, record->starredFirst, record->starredSecond,
               true);
    read_units(file, record->unitCount, record->ssiOffset, record->extraNumber);

    SpeakerRecord* first = new_record<SpeakerRecord>();
    record->speakers = first;
    if (!first)
        return;
    clear_speaker(first);
    BuildSpeakerChain(first, file, record->speakerCount, record);
}

SpeakerRecord* BuildSpeakerChain(SpeakerRecord* first, std::FILE* file, int speakers, SubtextRecord* subtext)
{
    clear_speaker(first);
    SpeakerRecord* record = first;
    for (int i = 0; i < speakers; ++i) {
        if (i > 0) {
            SpeakerRecord* next = new_record<SpeakerRecord>();
            if (!next)
                break;
            clear_speaker(next);
            record->next = next;
            record = next;
        }
        record->owner = subtext;
        ReadSpeakerRecord(record, file);
    }
    return first;
}

void ReadSpeakerRecord(SpeakerRecord* record, std::FILE* file)
{
    record->memorySet = nullptr;
    const int letter = read_char(file);
    record->letter = letter == EOF ? '\0' : static_cast<char>(letter);
    read_char(file);
    read_pairs(file, record->pairFirst, record->pairSecond, record->starredFirst, record->starredSecond,
               true);
    read_units(file, record->unitCount, record->ssiOffset, record->extraNumber);
}

void FreeTextInfoTable(TextInfoTable* table)
{
    if (!table)
        return;
    if (table->subtextChains)
        for (std::int32_t t = 0; t < table->textCount; ++t)
            free_subtext_chain(table->subtextChains[t]);
    FreeBlock(table->subtextChains);
    for (std::int32_t* array : {table->subtextCounts, table->pairFirst, table->pairSecond,
                                table->starredFirst, table->starredSecond, table->extraNumbers})
        FreeBlock(array);
    FreeBlock(table->nameBuffer);
    ClearTextInfoTable(table);
}

HitSetChunk* MakeTextUnitSet(const TextInfoTable* table, int text_number, std::uint32_t& count)
{
    count = 0;
    // The positions of one text stay within its sentence field.
    const std::uint32_t sum = text_sentence_count(table, text_number);
    if (sum == 0)
        return nullptr;
    HitSetChunk* set = NewHitSet();
    if (!set)
        return nullptr;
    InitConsecutiveHitSet(set, MakeSentencePosition(static_cast<std::uint32_t>(text_number), 1), sum);
    count = sum;
    return set;
}

SubtextRecord* GetSubtextRecord(SubtextRecord* first, int number)
{
    SubtextRecord* record = first;
    for (int i = 1; record && i < number; ++i)
        record = record->next;
    return record;
}

SpeakerRecord* FindSpeakerRecord(SpeakerRecord* first, char letter)
{
    for (SpeakerRecord* record = first; record; record = record->next)
        if (record->letter == letter)
            return record;
    return nullptr;
}

HitSetChunk* ReadSubtextUnitSet(const SubtextRecord* record, std::uint32_t& count, std::FILE* file)
{
    return read_unit_set(record->ssiOffset, record->memorySet, record->unitCount, unit_set_limit(record),
                         count, file);
}

HitSetChunk* ReadSpeakerUnitSet(const SpeakerRecord* record, std::uint32_t& count, std::FILE* file)
{
    return read_unit_set(record->ssiOffset, record->memorySet, record->unitCount,
                         unit_set_limit(record->owner), count, file);
}

HitSetChunk* LoadSubtextUnitSet(const SubtextRecord* record, std::uint32_t& count)
{
    if (!record)
        return nullptr;
    return load_unit_set(record->ssiOffset, record->memorySet, record->unitCount, unit_set_limit(record),
                         record->textNumber, count);
}

HitSetChunk* LoadSpeakerUnitSet(const SpeakerRecord* record, std::uint32_t& count)
{
    if (!record || !record->owner)
        return nullptr;
    return load_unit_set(record->ssiOffset, record->memorySet, record->unitCount,
                         unit_set_limit(record->owner), record->owner->textNumber, count);
}

void StripSingleSubtext(char* reference)
{
    if (!reference || !TextInfo || !TextInfo->subtextCounts)
        return;
    char* first_colon = std::strchr(reference, ':');
    if (!first_colon)
        return;
    char* second_colon = std::strchr(first_colon + 1, ':');
    if (!second_colon)
        return;
    *first_colon = '\0';
    const int text = ParseTextCode(reference);
    *first_colon = ':';
    if (text < 0 || text >= TextInfo->textCount || TextInfo->subtextCounts[text] != 1)
        return;
    std::memmove(first_colon + 1, second_colon + 1, std::strlen(second_colon + 1) + 1);
}
