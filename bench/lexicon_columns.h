// lexicon_columns.h: the benchmark corpus opened for a Lexicon with its three
// count columns (Normal, Ignored, Both), as the Lexicon benchmarks start.
#pragma once

#include "bench_corpus.h"
#include "bench_support.h"

#include "cmap/column_spec.h"
#include "cmap/table_cells.h"
#include "cmap/table_columns.h"
#include "corpus/corpus_loading.h"

#include <string>

namespace bench {

// The corpus read, its indexes open and the three columns made current;
// none, with the reason in `why`, when the corpus is not there.
inline HEADFRAME* OpenLexiconColumns(std::string& why)
{
    static const char kTitles[] = "Normal\0\0\0\0\0\0\0\0\0\0"
                                  "Ignored\0\0\0\0\0\0\0\0\0"
                                  "Both\0\0\0\0\0\0\0\0\0\0\0\0";
    if (!ReadBuiltCorpus(BenchCorpusFolder(), why))
        return nullptr;
    ReadWordLengthLimit();
    if (!OpenSearchIndexes()) {
        why = "the indexes of the benchmark corpus do not open";
        return nullptr;
    }
    auto* columns = new HEADFRAME;
    AddPlainColumns(columns, kTitles, 3, 16, ColumnNormal, MapTypeLexicon);
    SetCurrentColumnList(columns);
    BuildFixedColumnOrder(columns);
    return columns;
}

} // namespace bench
