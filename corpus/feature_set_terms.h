// feature_set_terms.h: what the feature sets learn of a loaded grammar: the
// size of grammar-sized sets, the pseudo-features and their names, and the
// set of allowed combinations. The grammar reader installs it.
#pragma once

// Tells the feature sets the loaded grammar's sizes and pseudo-feature names
// and makes AllowedCombinationSet. A grammar of more pseudo-features than the
// summaries hold is shown as an error and used with the first ten.
void InstallGrammarFeatureSets();
// Frees AllowedCombinationSet and forgets the grammar.
void ReleaseGrammarFeatureSets();
