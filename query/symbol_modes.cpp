// symbol_modes.cpp: the symbol-mode globals and the key-symbol mappings.
#include "query/symbol_modes.h"

#include "core/charset.h"
#include "corpus/grammar_state.h"

namespace {

std::uint32_t identity_class(std::uint32_t code) { return code; }

} // namespace

// These five initial values equal what SetSymbolMode(true, 0) sets, so keys built before the first
// call are lexical ones.
std::uint8_t SymbolModeLexical = 1;
std::uint32_t KeyClassWidth = 32;
std::uint32_t (*KeyClassOf)(std::uint32_t code) = LetterIndexOf;
std::uint8_t (*KeySymbolOf)(std::uint32_t keyClass) = MapLexicalSymbol;
std::uint32_t TagKeyVariant = 0;

void SetSymbolMode(bool lexical, std::uint32_t tagKeyVariant)
{
    SymbolModeLexical = lexical ? 1 : 0;
    KeyClassWidth = lexical ? 32 : 128;
    // The two function pointers must change as a pair: MapLexicalSymbol works on the small letter
    // indexes of LetterIndexOf, while MapTagSymbol needs the unchanged id.
    KeyClassOf = lexical ? LetterIndexOf : identity_class;
    KeySymbolOf = lexical ? MapLexicalSymbol : MapTagSymbol;
    TagKeyVariant = lexical ? 0 : tagKeyVariant;
}

std::uint32_t LetterIndexOf(std::uint32_t code)
{
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 1;
    if (code >= 'A' && code <= 'Z')
        return code - 'A' + 1;
    // The mark, 508, lies above the Latin-1 range tested next, so without this line it would end
    // as 0.
    if (code == LigatureMarkCode)
        return 'e' - 'a' + 1;
    if (code >= 128 && code <= 255)
        return AccentTable[code - 128];
    return 0;
}

std::uint8_t MapLexicalSymbol(std::uint32_t keyClass) { return static_cast<std::uint8_t>(keyClass + 64); }

std::uint8_t MapTagSymbol(std::uint32_t id)
{
    if (id == NoValueId)
        return 33;
    if (id == SpecialId1)
        return 34;
    if (id == SpecialId2)
        return 31;
    // The cast keeps only the low byte before the comparison: id 101 gives 135 and so 254, id 222
    // gives 0.
    auto symbol = static_cast<std::uint8_t>(id + 34);
    return symbol == 135 ? 254 : symbol;
}
