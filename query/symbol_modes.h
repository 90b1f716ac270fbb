// symbol_modes.h: the two symbol modes of the wildcard engine (lexical for
// the characters of words, tag for the ids of node labels) and the mappings
// from codes to the key classes and key-symbol bytes of the index files.
//
// The mode is program-wide state: whoever is about to match or build keys
// sets the mode it needs first; nothing restores it afterwards.
#pragma once

#include <cstdint>

// 1 in lexical mode, 0 in tag mode.
extern std::uint8_t SymbolModeLexical;
// Bits of the per-position class sets the key expansion builds: 32 lexical, 128 tag.
extern std::uint32_t KeyClassWidth;
// Code to key class: the letter index in lexical mode, the code itself in tag mode.
extern std::uint32_t (*KeyClassOf)(std::uint32_t code);
// Key class to key-symbol byte: MapLexicalSymbol or MapTagSymbol.
extern std::uint8_t (*KeySymbolOf)(std::uint32_t keyClass);
// The variant the position-set table builders read in tag mode (0, 1 or 2); 0 in lexical mode.
extern std::uint32_t TagKeyVariant;

// Chooses a mode and sets the five globals above; the variant is kept only in tag mode.
void SetSymbolMode(bool lexical, std::uint32_t tagKeyVariant);

// The letter index of a code: 1 to 26 for an ASCII letter of either case, the
// Latin-1 letters with accents by their base letter (the ligatures "ae" with
// A, "oe" with O), the ligature mark 508 as 5 (the "e" it stands for), 0 for
// everything else.
std::uint32_t LetterIndexOf(std::uint32_t code);

// Key class + 64: 0 (no letter) gives "@", 1 to 26 give "A" to "Z".
std::uint8_t MapLexicalSymbol(std::uint32_t keyClass);

// The key symbol of a label id: NoValueId 33, SpecialId1 34, SpecialId2 31,
// any other id + 34 as a byte, where 135 (the key terminator of the index
// entry files, id 101) becomes 254. Ids from 220 up collide with lower ones;
// the grammar keeps its ids below that.
std::uint8_t MapTagSymbol(std::uint32_t id);

// Puts the symbol mode back as it was when the scope began (for code that
// must leave the mode as it found it).
class SymbolModeScope {
public:
    SymbolModeScope() : lexical_(SymbolModeLexical), variant_(TagKeyVariant) {}
    ~SymbolModeScope()
    {
        if (SymbolModeLexical != lexical_ || TagKeyVariant != variant_)
            SetSymbolMode(lexical_ != 0, variant_);
    }
    SymbolModeScope(const SymbolModeScope&) = delete;
    SymbolModeScope& operator=(const SymbolModeScope&) = delete;

private:
    std::uint8_t lexical_;
    std::uint32_t variant_;
};
