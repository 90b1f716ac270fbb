// mapping.h: the alias table of the texts, "MAPPING.TXT" in the texts folder:
// a header line, then one text a line in text-number order,
//   display code <TAB> identifier[, alias, alias...]
// read with the grammar's term-list reader (a tab ends the long name).
#pragma once

#include "core/name_index.h"

class EL;

// The terms of the texts, one per text; a term's number is its text number.
extern EL* TextMapping;
extern int TextMappingCount;
// The terms by text number and a name index over their identifiers; both made
// only when the file names exactly TotalTexts texts.
extern EL** TextMappingArray;
extern NameIndex* TextMappingIndex;

// Reads "MAPPING.TXT" from TextsFolder when the corpus description has
// sections (nothing happens when the file is missing). A file that does not
// name exactly TotalTexts texts shows "Mapping insufficient." (string 295) and
// keeps its terms without the array and index. Connects the text codes to the
// table.
void ReadMappingFile();
// Frees the table and disconnects it from the text codes.
void FreeMappingData();

// The display code of a text from the table; none when there is no array or
// it has no term for the number.
const char* MappedTextCode(int text_number);
// The text number of an identifier or alias: through the index, else by name
// in the list (ignoring case); -1 when none matches.
int MappedTextNumber(const char* code);
