// text_util.h: small text utilities of the data readers and the dialogs:
// quotes, plurals, the word-normalisation options of the input dialog, blank
// trimming, case-blind comparison, tildes, the help-file path, the growing text
// accumulator, letter positions and the current drive.
//
// Functions that work "on ScratchText" edit the shared 2048-byte text buffer
// (scratch.h) in place and never write past it.
#pragma once

#include <cstddef>

// Without its first and last character, copied into TokenBuffer, when the
// text begins with a double quote (a lone quote gives ""); else the text itself.
const char* StripQuotes(const char* text);

// The word in ScratchText made plural: a final "s" stays, a final "y" becomes
// "ies", anything else gets "s". An empty word stays empty.
void MakePlural();

// The word-normalisation options of the input dialog's edit field.
struct KeepOptionSet {
    bool blanks;               // " "
    bool leadingSign;          // "+"
    bool punctuation;          // ","
    bool firstPoint;           // "."
    bool allDigits;            // "0"
    bool digitsAfterFirst;     // "1"
    bool upperCase;            // "A"
    bool hyphensToUnderscores; // "_"
    bool lowerCase;            // "a"
    char literals[64];         // further characters kept as they are (zero-terminated)
};
extern KeepOptionSet KeepOptions;

// Clears KeepOptions and sets them from the option text ("Aa0:-" for text
// codes, "0" for a sample percentage); unknown characters become literals.
void ParseKeepOptions(const char* options);
// Normalises the text in place by KeepOptions and returns the position of the
// last character deleted, or -1 when none was. A text beginning with a
// double quote is left alone. An "_" is kept wherever blanks or hyphens are
// turned into "_", so that a field filtered at each key keeps what an earlier
// pass made.
int ApplyKeepOptions(char* text);

// Skips leading blanks (the result points into the text, which is not moved),
// cuts trailing ones, and turns each remaining run of blanks into one space.
// Byte 27 (the character set's escape) is never a blank here.
char* TrimBlanks(char* text);

// True when the two texts are the same but for the case of the letters A to Z
// (other bytes compare as they are); false when either is null.
bool SameTextIgnoringCase(const char* a, const char* b);

// In ScratchText, deletes every "~" that stands alone (at the start or after
// a blank, and before a blank or the end); when any went, the text passes
// through TrimBlanks and that result is returned, else ScratchText itself.
char* StripTildes();

// Writes the help-file path into ScratchText and returns it: a path that
// begins with "." gets the current folder and "\\" before it (a leading ".\\"
// dropped first); any other path is copied. Null path: nothing, null result.
char* ResolveHelpFilePath(const char* path);

// The text accumulator: a growing text of words, each followed by a blank.
// Start it on ScratchText; it moves into pool blocks when it outgrows it.
extern char* TextAccumulator;
extern std::size_t TextAccumulatorCapacity;
extern std::size_t TextAccumulatorLength;
// Starts an empty accumulator on ScratchText (capacity 2048).
void StartTextAccumulator();
// Makes room for n more bytes and the terminator, doubling the capacity;
// false (the text unchanged) when memory runs out.
bool GrowTextAccumulator(std::size_t n);
// Appends the word and a blank; false when there was no room to be had.
bool AppendToTextAccumulator(const char* word);

// The wording of a letter position in a word: 0 "length" ("word length");
// -1 "last", -p "last but p-1" (with " letter" after "last"); p > 0 "%d"
// with the suffix of its last digit ("1st", "2nd", "3rd", "4th", "11st").
char* DescribeLetterPosition(char* buffer, std::size_t size, int position, bool with_letter);

// The drive of the current folder, 0 for A: and so on; -2 when the current
// folder has no drive letter (always so on this system); -1 when it cannot be read.
int GetCurrentDriveIndex();
