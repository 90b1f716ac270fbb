// grammar_links.h: the grammar files that link terms read before: link.dat
// (functions to categories), catfreq.dat (category frequencies), classnam.dat
// and parsfilt.dat (the feature slots of categories), featlink.dat (the
// features of each slot), and the nesting of feature classes.
//
// Each reader takes the open file and reads it to its end. A name that is not
// found is shown with its message and reading goes on.
#pragma once

#include <cstdint>
#include <cstdio>

class EL;
class CAT;

// Most slots a category can have: the slot index shares a byte with the group bit.
inline constexpr int MaxCategorySlots = 127;
// Bit of a feature cell's flag byte: the feature starts a new group in its slot.
inline constexpr std::uint8_t FeatureGroupStart = 128;
// Link-flag bit of a slot cell named in parsfilt.dat.
inline constexpr std::uint8_t SlotParseFilter = 1;

// Per line "FUNC: CAT, CAT*, CAT!" ("*": link flag 4 on the function's side;
// "!": flag 8 on both sides).
void ReadLinkFile(std::FILE* file);
// Links the term with each name of the text, looked up in its LinkTargets.
void ParseLinkLine(EL* term, const char* text);
// Per entry "CAT: number".
void ReadCatFreqFile(std::FILE* file);
// Per line "CAT: class long name, class long name". Mode 0 (classnam.dat)
// gives the category a slot per class; mode 1 (parsfilt.dat) marks the named
// slots with SlotParseFilter.
void ReadClassNameFile(std::FILE* file, int mode);
void ParseClassNameLine(CAT* category, const char* text);
void SetSlotCellFlags(CAT* category, const char* text, std::uint8_t flags);
// Per line "CAT: feat, feat, /, feat, --, feat": the features of slot 0, then
// after each "--" of the next slot; "/" starts a new group with the next feature.
void ReadFeatLinkFile(std::FILE* file);
void ParseFeatLinkLine(CAT* category, const char* text);
// For every two classes X and Y with members, when all of Y's members are in
// X: Y's related list gets X (flag 0) and X's gets Y (flag 1).
void LinkNestedFeatureClasses();
