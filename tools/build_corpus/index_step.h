// index_step.h: the builder's index step: every tree of the corpus, loaded
// through the per-text files as the program loads it, goes into the corpus
// indexes, which are then written into the corpus folder.
#pragma once

#include "tools/build_corpus/corpus_builder.h"

namespace build {

// The step; with `lexicalIndex` the lexical index is written too (the
// program opens it only when there is no ldb index).
BuildStep MakeIndexStep(bool lexicalIndex);

} // namespace build
