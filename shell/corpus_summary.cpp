// corpus_summary.cpp: the start-up's report of the corpus it loaded.
#include "shell/corpus_summary.h"

#include "core/abstree.h"
#include "corpus/corpus_description.h"
#include "corpus/corpus_index.h"
#include "corpus/corpus_loading.h"
#include "corpus/grammar_state.h"
#include "corpus/services.h"
#include "corpus/text_info.h"
#include "query/predefined_sets.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {
// The index files that opened, named by their folders.
std::string opened_indexes()
{
    const std::pair<CorpusIndex*, const char*> indexes[] = {
        {NodalIndex, "nodal"}, {MarkupIndex, "mark-up"}, {LdbIndex, "ldb"}, {LexicalIndex, "lexical"}};
    std::string names;
    // A null pointer means the index did not open. With only the nodal and ldb ones open the
    // result is "nodal, ldb".
    for (const auto& [index, name] : indexes)
        if (index)
            names += (names.empty() ? "" : ", ") + std::string(name);
    return names.empty() ? "none" : names;
}
} // namespace

void PrintCorpusSummary()
{
    if (!CorpusLoaded())
        return;
    // The description's name keeps the quotes it was written with.
    const bool quoted = CorpusName[0] == '"';
    // The quotes go on only when the name does not begin with one, so a bare and a quoted name
    // print alike. The temporary string of index names lives until the whole call ends, which
    // keeps its c_str() valid here.
    std::printf("VORLAN III: corpus %s%s%s: %d texts; grammar of %d functions, %d categories, "
                "%d features; %d predefined character sets; %d variables%s; indexes: %s; editing %s; own "
                "screen font %s.\n",
                quoted ? "" : "\"", CorpusName, quoted ? "" : "\"", TotalTexts, FunctionCount, CategoryCount,
                FeatureCount, PredefCount, VariablesTree ? VariablesTree->childCount : 0,
                TextInfo ? " with text information" : "", opened_indexes().c_str(),
                EditAllowed ? "allowed" : "not allowed", PrivateFontPresent ? "loaded" : "not found");
    // Output to a pipe or file is usually held in a buffer; the flush makes the line readable
    // while the program still runs.
    std::fflush(stdout);
}
