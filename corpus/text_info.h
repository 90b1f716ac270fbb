// text_info.h: the text information table: per text its subtexts, per
// subtext its speakers, with their unit counts and where their unit sets
// stand in the unit-set file ("textinfo.SSI" in VariablesFolder), read from
// "TEXTINFO.TIO" at load.
//
// "TEXTINFO.TIO" is read character by character. A text entry:
//   <text>[<subtexts>,<a>:<b>[*<c>,<d>][,<extra>]]
// then, per subtext, one skipped character and
//   <lead>,<first unit>,<speakers>,<a>:<b><x>[*<c>,<d>]<units>[,<ssi>[,<extra>]]
// and per speaker
//   <letter><x><a>:<b><x>[*<c>,<d>]<units>[,<ssi>[,<extra>]]
// and one skipped character after the entry (<x>: any one character; a lone
// "-" for a number reads as -1). The unit sets hold sentence numbers within
// their text; the loaders add the text's number in place.
//
// The file comes with the corpus and is trusted for its layout, but no number
// in it can make the reader write outside the table or read without end: an
// entry for a text number outside the corpus is read and dropped with a
// message, and counts are bounded.
#pragma once

#include "corpus/hitset.h"

#include <cstdint>
#include <cstdio>

struct SubtextRecord;

// One speaker of a subtext (a pool block), in file order.
struct SpeakerRecord {
    SubtextRecord* owner;
    HitSetChunk* memorySet; // a set held in memory, or none (the reader leaves it none)
    std::int32_t unitCount;
    std::int32_t pairFirst;
    std::int32_t pairSecond;
    std::int32_t starredFirst; // 0 when absent
    std::int32_t starredSecond;
    std::int32_t ssiOffset;   // of the unit set in the unit-set file; -1 none
    std::int32_t extraNumber; // -1 when absent
    char letter;              // as written, compared exactly
    SpeakerRecord* next;
    void* valueArray; // the variable values of the corpus map, made and freed there
};

// One subtext of a text (a pool block), in file order.
struct SubtextRecord {
    SpeakerRecord* speakers; // never none once read: a subtext without speakers has one zero record
    SubtextRecord* next;
    HitSetChunk* memorySet;
    std::int32_t unitCount;
    std::int32_t ssiOffset; // -1 none
    std::int32_t textNumber;
    std::int32_t leadingNumber;
    std::int32_t firstUnit; // sentence number (from 1) of its first unit
    std::int32_t pairFirst;
    std::int32_t pairSecond;
    std::int32_t starredFirst;
    std::int32_t starredSecond;
    std::int8_t speakerCount; // 0 to 127
    std::int32_t extraNumber; // -1 when absent
    void* valueArray;
};

struct TextInfoTable {
    SubtextRecord** subtextChains; // by text number; none for a text without entry
    std::int32_t* subtextCounts;
    std::int32_t* pairFirst;
    std::int32_t* pairSecond;
    std::int32_t* starredFirst;
    std::int32_t* starredSecond;
    std::int32_t* extraNumbers; // made at the first entry with an extra number, else none
    std::int32_t textCount;
    char* nameBuffer;   // 100 bytes of scratch for the corpus map's outline builder
    void** valueArrays; // by text number: the corpus map's value arrays, or none
};

// The table of the open corpus, or none when it has no "TEXTINFO.TIO".
// (The type of the same name is the table's layout.)
extern TextInfoTable* TextInfo;

inline constexpr int TextInfoNameBufferSize = 100;

void ClearTextInfoTable(TextInfoTable* table);
void InitTextInfoTable(TextInfoTable* table, int text_count);
// Reads every entry of the open file (TotalTexts texts) into the table.
TextInfoTable* ReadTextInfoFile(TextInfoTable* table, std::FILE* file);
void ReadTextInfoLine(TextInfoTable* table, std::FILE* file);
SubtextRecord* BuildSubtextChain(SubtextRecord* first, std::FILE* file, int subtexts, int text_number);
void ReadSubtextRecord(SubtextRecord* record, std::FILE* file);
SpeakerRecord* BuildSpeakerChain(SpeakerRecord* first, std::FILE* file, int speakers, SubtextRecord* subtext);
void ReadSpeakerRecord(SpeakerRecord* record, std::FILE* file);
// Frees every record and array of the table (not the table block itself).
// The corpus map's value arrays must have been freed before.
void FreeTextInfoTable(TextInfoTable* table);

// Every sentence of a text: the consecutive positions from its first, as many
// as its subtexts' unit counts add up to, each counted once; none (count 0)
// when that is 0 or the text has no entry.
HitSetChunk* MakeTextUnitSet(const TextInfoTable* table, int text_number, std::uint32_t& count);
// The number-th subtext counting from 1 (0 and 1 both give the first); none
// past the chain's end.
SubtextRecord* GetSubtextRecord(SubtextRecord* first, int number);
// The first speaker whose letter is exactly the byte.
SpeakerRecord* FindSpeakerRecord(SpeakerRecord* first, char letter);

// A subtext's or speaker's unit set as corpus positions, read from the
// unit-set file; none (count untouched) when the file is missing or the
// record has no set.
HitSetChunk* LoadSubtextUnitSet(const SubtextRecord* record, std::uint32_t& count);
HitSetChunk* LoadSpeakerUnitSet(const SpeakerRecord* record, std::uint32_t& count);
// The same from an open unit-set file, positions within the text.
HitSetChunk* ReadSubtextUnitSet(const SubtextRecord* record, std::uint32_t& count, std::FILE* file);
HitSetChunk* ReadSpeakerUnitSet(const SpeakerRecord* record, std::uint32_t& count, std::FILE* file);

// Turns "code:subtext:letter" into "code:letter" in place when the text has
// exactly one subtext; anything else is left as it is.
void StripSingleSubtext(char* reference);
