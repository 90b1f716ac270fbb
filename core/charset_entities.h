// charset_entities.h: named entities ("&eacute;") and the text marks of the
// character set: decoding entity references into bytes and escape pairs, the
// accent-free spelling of index keys.
//
// The character set asks the grammar store for the entities through the
// lookups of core/services.h (the core cannot read grammar files itself).
#pragma once

#include "core/services.h"

// The entity lookups and the predefined-set lookup that the references below
// go through are installed from above: see core/services.h.

// Flags of DecodeEntities.
inline constexpr int DecodePatternMode = 1; // wildcard pattern: escape literals, predefined sets
inline constexpr int DecodeLineBreaks = 2;  // "<l-...>" and "<l>" become break points

// Writes the bytes of an entity value at `out` and returns the end of what it
// wrote (`out` itself when the value cannot be written): "n<k>" gives 27 and
// the code byte of entity k; a decimal byte value gives that byte (not 0 or
// 27), preceded in pattern mode by "^" when it is "*", "?" or "{", and
// followed by 27 253 when it is a ligature byte. At most 3 bytes; no terminator.
char* EncodeEntityCode(char* out, const char* value, bool pattern_mode);

// `*out` = a new pool copy of the text in which each reference "&name;" to a
// known entity is replaced by EncodeEntityCode of its value; null when nothing
// was replaced. In pattern mode a name that is no entity but names a
// predefined set becomes "^" and the set's key letter. With DecodeLineBreaks,
// "<l-" and everything up to the next ">" becomes 151 27 254, and "<l>"
// becomes "-" 27 254. Anything else, an "&" without ";" included, stays text.
void DecodeEntities(const char* text, char** out, int mode);

// A copy of the text (at most 255 characters) in ScratchSmall in which each
// reference to an entity whose first alias is "accent" and that has a second
// alias becomes the first letter of the entity's name, or its first two
// letters when the second alias is "ligature". `*changed` (when given) tells
// whether anything was replaced.
char* ResolveAccentEntities(const char* text, bool* changed);
