// formula_text.h: the text form of node formulas, read and written.
//
//   expression  = ["~"] ( "(" alternative { connective alternative } ")" | formula )
//   connective  = "&" | "and " | "or " | nothing (or)          at most 100 alternatives
//   formula     = ["="] ["+"] names ["," names] ["(" feature { delim feature } ")"]
//   names       = "{" name { name } "}" | name                   name = ["~"] ["!"] identifier
//   feature     = ["~"] ["+" | "!"] identifier                     (features, classes, combination classes)
//
// In memory and in what FormatText writes, the not-sign is the byte 172;
// stored and exchanged texts have it replaced by "~" before they are read.
// A bracket whose first name is neither a function nor a category is the
// feature part of an empty formula, not a bracket of alternatives.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class WILD_PROP;

// The not-sign of formula texts in the program's character set.
inline constexpr char FormulaNotSign = static_cast<char>(172);

// Writer modes.
inline constexpr int FormulaFunctions = 32;
inline constexpr int FormulaCategories = 64;
inline constexpr int FormulaFeatures = 128;
inline constexpr int FormulaNoBrackets = 1024; // none around a node of fewer than two children
inline constexpr int FormulaNoNegation = 2048;
inline constexpr int FormulaLabelMode = 511;   // GetLabel
inline constexpr int FormulaStoredMode = 4607; // WriteWildPropText

// What a read could not place: names that are no term of the grammar. The
// reader drops them (a stored tree must still load), but tells its caller,
// so that a window can show what was left out.
struct FormulaReadReport {
    int dropped = 0;   // names dropped
    std::string names; // the first of them, blank-separated (about 200 characters at most)
};

// Fills the node (and its children) from the text at the cursor, which moves
// past what was read; returns the delimiter that ended the read (0 at the end
// of the text). `functionsAllowed` clear: names are categories only.
int ReadWildProp(WILD_PROP* node, const char** cursor, int functionsAllowed,
                 FormulaReadReport* report = nullptr);
// Reads one leaf formula into the node; its last delimiter.
int ReadNodeFormula(WILD_PROP* node, const char** cursor, int functionsAllowed,
                    FormulaReadReport* report = nullptr);
// Reads "&", "and" or "or" (the latter two followed by a blank, which stays
// unread); sets *andFlag. True when a word or "&" was consumed.
bool ReadConnective(const char** cursor, bool* andFlag);
// Moves the names that are both a function and a category to the category
// list when both lists are in use.
void SettleAmbiguousTerms(WILD_PROP* node);

// Appends the text of a set-form leaf (FormatText's leaf step).
char* FormatLeafText(const WILD_PROP* leaf, char* buffer, std::size_t size, int mode, int width);
// The formula into ScratchText (mode 4607, width 900), then the text to the
// file as it stands (no line end). False when the write failed.
bool WriteWildPropText(const WILD_PROP* node, std::FILE* file);
