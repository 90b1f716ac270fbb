// predefined_sets.h: the predefined character sets of word patterns, read
// from "predefs.dat": each a key letter (a pattern writes "^" and the key for
// one character of the set), a name and a set text in the set syntax of
// compiled patterns ("a-z,A-Z", "^" escapes), grown by the entities of the
// entity list that the name's class holds.
//
// "predefs.dat": the number of sets N, then one line per set:
//   <key>[word rest ignored] <name> ["<set text>"[ <element>]]
// A set text runs from the opening quote to the last quote of its line (at
// most 79 bytes after the opening quote are read; a longer line is cut and
// its rest skipped). The element names the node of the entity name tree under
// which the set is offered; without one, the set's own name is that node.
#pragma once

#include "core/code_strings.h"

// The number of sets.
extern int PredefCount;
// The set names (PredefCount owned texts).
extern char** PredefNames;
// The key letter of each set in file order, zero-terminated.
extern char* PredefKeys;
// The set text of each set (owned code strings, each may be null).
extern CharCode** PredefSetTexts;

// Reads "predefs.dat" from the data-file prefix in force (required: a missing
// file ends the program) and makes FindPredefByName the character set's
// lookup of set names in patterns. Needs the entity list and its name tree.
void ReadPredefsFile();
// Frees the names, the set texts and the three arrays, and takes the lookup back.
void FreePredefs();

// The key letter of the set of this name: the first set of exactly that name,
// else the last one whose name equals it ignoring case; 0 when none does.
int FindPredefByName(const char* name);

// True for a code below 256 (and not 0) that is the key letter of a set.
bool IsPredefKey(CharCode code);
// The set text of the first set with this key letter; null when there is
// none or the set has no text.
const CharCode* PredefSetTextOfKey(CharCode key);

// Adds to *setText the characters of the entity list in the class of the
// named set: for "vowel" and "consonant" (any case) the entities under the
// kind "accent" ("Accent" when the name begins with a capital) whose names
// begin with a letter of the set text as written; for any other name the
// entities that carry the name as an alias. The old text and the added
// characters, as ranges, are joined by ",". The text stays when nothing is added.
void ExpandCharClass(const char* name, CharCode** setText);
