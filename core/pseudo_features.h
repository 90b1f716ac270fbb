// pseudo_features.h: the pseudo-feature combination sets: the allowed
// combination codes, the class summary of a set, and what the sets know of
// the loaded grammar (installed by the grammar store, which core cannot see).
//
// A combination code is the K-bit mask of the pseudo-features that are on in
// an item (bit v for pseudo-feature v); code c is bit c + 1 of a set.
#pragma once

#include "core/services.h"

#include "core/feature_set.h"

#include <cstdint>

// The only combination codes the program allows, in table order.
inline constexpr int AllowedCombinationCount = 7;
inline constexpr std::uint32_t AllowedCombinationCodes[AllowedCombinationCount] = {0, 1, 4, 2, 3, 9, 25};

// A grammar-sized set holding exactly the allowed codes; made when a grammar
// is installed, freed when it is reset (none before).
extern FeatureSet* AllowedCombinationSet;

// The class summary of the last set summarised: PseudoFeatureFixed[v] is 1
// when the set allows one value of pseudo-feature v only, PseudoFeatureOff[v]
// 1 when a combination with v off was seen (for a fixed one: fixed off).
inline constexpr int MaxSummaryPseudoFeatures = 10;
extern std::uint8_t PseudoFeatureFixed[MaxSummaryPseudoFeatures];
extern std::uint8_t PseudoFeatureOff[MaxSummaryPseudoFeatures];

// What the sets know of the loaded grammar (FeatureSetGrammar, installed by the
// grammar store through InstallFeatureSetGrammar) is declared in core/services.h.

// K as the combination sets use it (at most MaxSummaryPseudoFeatures).
int CombinationClassCount();
// The bits of a grammar-sized set. Besides the label ids, such a set has room
// for every feature-context id a term cell can hold (classes and
// pseudo-features number after the features) and for every combination code
// up to 2^K, so no grammar term or combination ever falls outside it.
std::uint32_t GrammarSetBits();

// Releases, on the current summary, the fixed pseudo-features that keep an
// allowed combination with v at its summary value from existing.
void ChooseCombinationForClass(int v);
