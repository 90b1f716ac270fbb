// feature_set_letters.cpp: character sets: folding letters in and out of a
// set of character codes through the letter classes and letter-match sets.
#include "core/feature_set.h"

#include "core/letter_classes.h"
#include "core/pool.h"

namespace {

// Adds the codes of a zero-terminated match set; with `only_if_linked`, only
// when it holds two codes or more and one of them is a member.
void add_match_set(FeatureSet* set, const CharCode* codes, bool only_if_linked)
{
    if (!codes)
        return;
    if (only_if_linked) {
        int count = 0;
        bool member = false;
        for (const CharCode* c = codes; *c; ++c) {
            ++count;
            member = member || set->HasBit(*c);
        }
        if (count < 2 || !member)
            return;
    }
    for (const CharCode* c = codes; *c; ++c)
        set->SetBit(*c);
}

} // namespace

void FeatureSet::ClearFoldedLetters()
{
    for (std::uint32_t code = 'A'; code <= 'Z'; ++code)
        ClearBit(code);
    for (int i = 0; i < LetterClasses.count; ++i)
        for (const CharCode* c = LetterClasses.codes[i]; c && *c; ++c)
            ClearBit(*c);
    ClearBit(508);
}

void FeatureSet::AddLetterCodes(std::uint32_t character, bool onlyIfLinked)
{
    CharCode* codes = GetLetterMatchSet(character);
    add_match_set(this, codes, onlyIfLinked);
    FreeBlock(codes);
}

void FeatureSet::CloseOverLetterFolding()
{
    for (std::uint32_t code = 32; code <= 255; ++code)
        AddLetterCodes(code, true);
}
