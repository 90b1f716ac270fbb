// node_descriptions.h: the words that describe a node's terms in tips, help
// texts and menu cells: a description builder (terms joined by the screen
// font's connective glyphs, negated terms kept apart and added after an
// exception glyph, groups ended by ";", cut at a bound with "...") and the
// describers of a node's functions, categories and features.
#pragma once

#include <cstddef>
#include <cstdint>

class WILD_PROP;

// The screen font's glyph strings of descriptions.
inline constexpr const char* DescriptionOrGlyph = " \x8D";
inline constexpr const char* DescriptionAndGlyph = " \x8C";
inline constexpr const char* DescriptionNotGlyph = "\x80";
inline constexpr const char* DescriptionExceptGlyph = " \x86 ";

// Starts a description written at `text` (room bytes, the terminator
// included), cut at `bound` characters; with `keepNegated` negated terms go
// to a part of their own, added when a group ends.
void StartDescription(char* text, std::size_t room, std::size_t bound, bool keepNegated);
// Adds a term: joined by the or-glyph (connective 1) or the and-glyph (0);
// `final` ends the group. 0 when it does not fit (twice the bound).
int AppendDescriptionTerm(const char* name, bool negated, int connective, bool final);
// Adds what is pending, removes a trailing ",", ";", tab or blank, and cuts
// a text past the bound at its last blank with "...".
void FinishDescription();

// The describers the query engine's descriptions call (see query/formula_words.h).
char* DescribeNodeTermsInWords(const WILD_PROP* node, std::size_t size, char* buffer, int kind,
                               bool recordHelp, const std::uint32_t* label);
char* AppendTermClauseInWords(const WILD_PROP* node, std::size_t size, char* buffer, int kind);
char* DescribeNodeFeaturesInWords(const std::uint32_t* label, const WILD_PROP* node, std::size_t size,
                                  char* buffer, int start, bool addNone);
// Installs them as the query engine's describing services.
void InstallNodeDescriptionServices();
