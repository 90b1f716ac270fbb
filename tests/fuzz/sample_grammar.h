// sample_grammar.h: the sample grammar (sample/kavdata), loaded once per
// process with its word-class ids cached, for the targets whose readers look
// names up in a grammar. The error boxes of the load are not counted.
#pragma once

#include "fuzz_support.h"

#include "corpus/grammar_files.h"
#include "corpus/word_class_ids.h"

#include <string>

namespace fuzz {

inline void LoadSampleGrammar()
{
    static const bool loaded = [] {
        const std::string folder = SourcePath("sample/kavdata");
        ReadGrammarFiles(folder.c_str(), folder.c_str());
        CacheWordClassIds();
        TakeErrorCount();
        return true;
    }();
    (void)loaded;
}

} // namespace fuzz
