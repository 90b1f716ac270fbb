// mapping.cpp: reading and looking up the alias table of the texts.
#include "corpus/mapping.h"

#include "core/errors.h"
#include "core/pool.h"
#include "core/token_reader.h"
#include "corpus/corpus_description.h"
#include "corpus/grammar_messages.h"
#include "corpus/grammar_terms.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"
#include "platform/file_system.h"

#include <string>

// Loads the list of texts and answers two questions from it: the display code of a text number,
// and the number of an identifier or alias. Reading fills the list, adds the array and name index
// when the count is right, and then hooks the two lookups into the text codes. Freeing unhooks
// them before the table goes, so no lookup reaches freed terms.
EL* TextMapping = nullptr;
int TextMappingCount = 0;
EL** TextMappingArray = nullptr;
NameIndex* TextMappingIndex = nullptr;

void ReadMappingFile()
{
    // A table already loaded is kept; FreeMappingData must run before the file can be read again.
    if (CorpusSectionCount <= 0 || TextMapping)
        return;
    // An unset texts folder means the current folder, not the root.
    std::string path =
        TextsFolder && *TextsFolder ? std::string(TextsFolder) + "\\MAPPING.TXT" : "MAPPING.TXT";
    std::FILE* file = FileOpen(path.c_str(), "rt");
    if (!file)
        return;
    SetTokenStream(file);
    // The header line is skipped whole, however long it is.
    char header[80];
    ReadDelimited(header, sizeof header, '\n', sizeof header - 1);

    TextMapping = new EL;
    int counter = 0;
    if (TextMapping)
        TextMapping->ReadList(file, counter, '\t');
    std::fclose(file);
    // The shared token stream must not go on pointing at the closed file, but a stream set by
    // someone else is left alone.
    if (TokenStream == file)
        TokenStream = nullptr;
    if (!TextMapping)
        return;
    TextMappingCount = counter;

    if (TextMappingCount == TotalTexts) {
        TextMappingArray = MakeTermArray(TextMapping);
        TextMappingIndex = BuildMappingNameIndex(TextMapping);
    } else {
        ShowStringError(StringMappingInsufficient);
    }
    // Connected even when the count is wrong: numbers are then still found through the list, while
    // codes come back as none because there is no array.
    TextMappingCode = MappedTextCode;
    TextMappingLookup = MappedTextNumber;
}

void FreeMappingData()
{
    // Only this table's own functions are unhooked; a lookup installed by other code stays.
    if (TextMappingCode == MappedTextCode)
        TextMappingCode = nullptr;
    if (TextMappingLookup == MappedTextNumber)
        TextMappingLookup = nullptr;
    if (TextMappingIndex) {
        NameIndex::Clear(TextMappingIndex);
        NameIndex::Delete(TextMappingIndex);
        TextMappingIndex = nullptr;
    }
    // Frees just the array of pointers; the terms belong to the list and go with it below.
    FreeBlock(TextMappingArray);
    TextMappingArray = nullptr;
    FreeTermList(TextMapping);
    TextMapping = nullptr;
    TextMappingCount = 0;
}

const char* MappedTextCode(int text_number)
{
    // Text numbers start at 0 here, so with 10 texts the last valid one is 9.
    if (!TextMappingArray || text_number < 0 || text_number >= TextMappingCount)
        return nullptr;
    return TextMappingArray[text_number]->longName;
}

int MappedTextNumber(const char* code)
{
    if (!TextMapping || !code)
        return -1;
    EL* term = TextMappingIndex ? FindTerm<EL>(TextMappingIndex, code) : nullptr;
    // Also reached when the index exists but does not find the code.
    if (!term)
        term = FindTermByName(TextMapping, code);
    return term ? static_cast<int>(term->number) : -1;
}
