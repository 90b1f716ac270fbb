// charset_entities.h: named entities ("&eacute;") and the text marks of the
// character set: decoding entity references into bytes and escape pairs, the
// accent-free spelling of index keys.
//
// The character set knows the entity list through the small table below,
// which the grammar reader fills after numbering the entities of
// "sgmlfil3.dat" (the core cannot read grammar files itself).
#pragma once

#include <cstdint>

// One entity as the character set sees it.
struct CharsetEntity {
    const char* name;         // the name written in references, "eacute"
    const char* value;        // a decimal byte value ("233"), or "n" and the entity number ("n6")
    const char* firstAlias;   // the kind under which it is offered ("accent"), or null
    const char* secondAlias;  // the next alias ("ligature"), or null
    int aliasCount;
};

// Empties the table and clears the extended letter ranges (charset.h).
void ClearCharsetEntities();
// Appends an entity (the texts are copied). Call in list order, after the
// numbering, so that each non-byte entity has its final value "n<k>". False
// for a null or empty name or value.
bool AddCharsetEntity(const char* name, const char* value, const char* first_alias,
                      const char* second_alias, int alias_count);
int CharsetEntityCount();
// The entity of a name: the first whose name equals it exactly, else the first
// that equals it ignoring case; null when none does.
const CharsetEntity* FindCharsetEntity(const char* name);
// The non-byte entity written with this code (code byte + 255); null when none.
const CharsetEntity* FindCharsetEntityByCode(std::uint32_t code);

// The predefined character sets of the wildcard patterns: the key letter of
// the set of this name, or 0. The pattern engine installs the lookup; until
// then no name is a set.
using PredefSetLookup = int (*)(const char* name);
// Installs the lookup (null restores the default) and returns the one it replaces.
PredefSetLookup SetPredefSetLookup(PredefSetLookup lookup);

// Flags of DecodeEntities.
inline constexpr int DecodePatternMode = 1;  // wildcard pattern: escape literals, predefined sets
inline constexpr int DecodeLineBreaks = 2;   // "<l-...>" and "<l>" become break points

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
