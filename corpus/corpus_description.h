// corpus_description.h: the corpus description "corpus.def": the corpus's
// names, its sections, the text-code patterns that name its texts, and the
// sentence capacity that splits a SentencePosition into text and sentence.
//
// Syntax (stream tokens; a token of several words is quoted, quotes kept):
//   name <name> [( <short name> )]
//   {<section code> <section name>} sections
//   {<pattern with one %d-like conversion> <text count>} <end marker>
//   sentences <capacity>
#pragma once

#include "core/section_names.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t CorpusNameSize = 16;     // 15 characters
inline constexpr std::size_t CorpusShortNameSize = 8; // 7 characters
inline constexpr int MaxCorpusSections = 10;
inline constexpr int MaxTextCodePatterns = 30;

// The corpus's name, shown by the windows and written into exports.
extern char CorpusName[CorpusNameSize];
// The base name of the corpus index files: the short name, else the name (cut).
extern char CorpusShortName[CorpusShortNameSize];

struct CorpusSection {
    char* code; // a prefix of the text codes of the section
    char* name;
};
extern CorpusSection CorpusSections[MaxCorpusSections];
extern int CorpusSectionCount;

// The text-code patterns (each a printf-like format with one number
// conversion, "SCV-%03d", and the number of texts it names, numbered 1 to
// count), in file order; the patterns are pool texts.
extern TextCodePattern TextCodePatterns[MaxTextCodePatterns];
extern int TextCodePatternCount;
// Where the "%" stands in the patterns (those of one corpus share it; the last
// pattern read decides).
extern int TextCodePrefixLength;
// The number of texts; text numbers run from 0 to TotalTexts - 1 in pattern order.
extern int TotalTexts;
// The number given after "sentences".
extern int SentenceCapacity;
// The length of text 0's code plus 1: the size of code columns and buffers.
extern int TextCodeSize;
// The decimal digits of SentenceCapacity, and "%0Nd" with N those digits.
extern int SentenceNumberDigits;
extern char SentenceNumberFormat[5];

// Reads the file CorpusDefPath names; false when it cannot be opened.
// Keyword faults are shown and reading goes on.
bool ReadCorpusDefinition();
// ReadCorpusDefinition; when the file is missing, shows string 299 ("Corpus
// not found!...") and ends the program with exit code -1.
void ReadCorpusDefinitionOrExit();
// Frees the patterns, the sections and clears the description.
void FreeCorpusDefinition();

// The name of the first section whose code begins the text (ignoring case), or none.
const char* GetSectionName(const char* text);

// The width of a number: the position of its highest set bit plus 1; 0 for 0.
int BitLength(std::uint64_t value);

inline constexpr unsigned CorpusNotFoundStringId = 299;
