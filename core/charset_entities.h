// charset_entities.h: named entities ("&eacute;") and the text marks of the
// character set: decoding entity references into bytes and escape pairs, the
// accent-free spelling of index keys.
//
// The character set asks the grammar store for the entities through the
// lookups below (the core cannot read grammar files itself).
#pragma once

// The entity list, as the grammar store answers for it (it reads the list
// from "sgmlfil3.dat" and numbers it; these are defined beside that reader). Each lookup takes the name of a
// reference and tries it exactly, then, with `ignoreCase`, ignoring the case
// of ASCII letters.
// The entity's value: a decimal byte value ("233"), or "n" and the entity
// number ("n6"); null when there is no such entity.
const char* FindEntityValue(const char* name, bool ignoreCase);
// Alias `index` as listed in the file ("accent", "ligature"); null when none.
const char* FindEntityAlias(const char* name, bool ignoreCase, int index);
// The number of those aliases; 0 when there is no such entity.
int FindEntityAliasCount(const char* name, bool ignoreCase);

// The lookups the character set goes through: the grammar store's above
// unless a test installs its own.
struct EntityLookups {
    const char* (*value)(const char* name, bool ignoreCase);
    const char* (*alias)(const char* name, bool ignoreCase, int index);
    int (*aliasCount)(const char* name, bool ignoreCase);
};
// Installs the lookups (null restores the grammar store's) and returns those
// it replaces.
EntityLookups SetEntityLookups(const EntityLookups* lookups);

// The predefined character sets of the wildcard patterns: the key letter of
// the set of this name, or 0. The pattern engine installs the lookup; until
// then no name is a set.
using PredefSetLookup = int (*)(const char* name);
// Installs the lookup (null restores the default) and returns the one it replaces.
PredefSetLookup SetPredefSetLookup(PredefSetLookup lookup);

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
