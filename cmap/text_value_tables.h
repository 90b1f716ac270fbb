// text_value_tables.h: which value of each variable applies to every text,
// subtext and speaker, hung on the text information table at start-up.
//
// An entry is the most specific value that applies, the lowest node that
// covers the values of the unit's parts, the variable itself when the parts'
// values differ, or none. Variables of levels 1 to 3 (text, subtext, speaker)
// take the columns 0, 1, 2 ... in the order of the root's children; others
// take none. Speakers coded "?" or "Z" have no entries.
#pragma once

#include <cstdio>

class VAR;
struct SubtextRecord;
struct SpeakerRecord;

// Gives every text with subtexts, each subtext and each real speaker a
// zeroed array of `variables` entries; the table one array of them by text.
void AllocTextValueArrays(int variables);
// Reads each variable's per-text sets from the open "HEADER.SSO" and fills
// the arrays by the variable's level; the sets are freed again.
void LoadVariableValueTables(std::FILE* file);
void FreeTextValueArrays();

// Merges `value` into the text's entry and passes it down to the subtext
// (subtext -1: all of them) and its speakers ("*": all of them).
void SetTextVariableValue(VAR* variable, VAR* value, int column, int text, int subtext, int code);
void SetSubtextValue(SubtextRecord* subtext, VAR* variable, VAR* value, int column, int code);

// The entries; none for a unit without an array or a column out of range.
VAR* TextVariableValue(int text, int column);
VAR* SubtextVariableValue(const SubtextRecord* subtext, int column);
VAR* SpeakerVariableValue(const SpeakerRecord* speaker, int column);
// The number of columns the arrays were made with.
int TextValueColumns();

// The column of a variable (a child of the root) in the tables: levels 1 to
// 3 are numbered in the order of the root's children; -1 for any other
// node, which has no column.
int VariableColumn(const VAR* variable);

// A speaker code with no value entries of its own.
inline bool IsUnvaluedSpeaker(char letter) { return letter == '?' || letter == 'Z'; }
