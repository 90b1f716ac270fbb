// code_set.cpp: FeatureSets as sets of character codes.
#include "query/code_set.h"

#include "core/charset.h"
#include "core/letter_classes.h"
#include "core/pool.h"

FeatureSet* NewCodeSet(bool all, int bits) { return FeatureSet::New(all, static_cast<std::uint32_t>(bits)); }

FeatureSet* CopyCodeSet(const FeatureSet* set)
{
    if (!set)
        return nullptr;
    FeatureSet* copy = FeatureSet::New(false, 0);
    if (copy && !copy->Copy(set)) {
        FeatureSet::Delete(copy);
        return nullptr;
    }
    return copy;
}

void FreeCodeSet(FeatureSet* set) { FeatureSet::Delete(set); }

bool CodeSetHas(const FeatureSet* set, CharCode code) { return set->HasBit(code) != CodeSetIsComplemented(set); }

void CodeSetPut(FeatureSet* set, CharCode code, bool on)
{
    if (on)
        set->SetBit(code);
    else
        set->ClearBit(code);
}

bool CodeSetIsComplemented(const FeatureSet* set) { return set->flags & FeatureSetComplemented; }

bool CodeSetsEqual(const FeatureSet* a, const FeatureSet* b) { return a && b && a->Equals(b); }

bool CodeSetBytesEmpty(const FeatureSet* set)
{
    for (std::uint32_t i = 0; i < set->byteCount; ++i) {
        if (set->bytes[i])
            return false;
    }
    return true;
}

void CodeSetClearFoldedLetters(FeatureSet* set)
{
    for (CharCode c = 'A'; c <= 'Z'; ++c)
        set->ClearBit(c);
    for (int i = 0; i < LetterClasses.count; ++i) {
        for (const CharCode* c = LetterClasses.codes[i]; c && *c; ++c)
            set->ClearBit(*c);
    }
    set->ClearBit(LigatureMarkCode);
}

void CodeSetAddLetterCodes(FeatureSet* set, CharCode code)
{
    CharCode* codes = GetLetterMatchSet(code);
    for (const CharCode* c = codes; c && *c; ++c)
        set->SetBit(*c);
    FreeBlock(codes);
}

void CodeSetCloseOverLetterFolding(FeatureSet* set)
{
    for (CharCode code = 32; code <= 255; ++code) {
        CharCode* codes = GetLetterMatchSet(code);
        int count = CodeStringLength(codes);
        bool shares = false;
        for (int i = 0; i < count && !shares; ++i)
            shares = set->HasBit(codes[i]);
        if (count >= 2 && shares) {
            for (int i = 0; i < count; ++i)
                set->SetBit(codes[i]);
        }
        FreeBlock(codes);
    }
}
