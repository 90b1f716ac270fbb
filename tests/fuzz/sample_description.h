// sample_description.h: the sample corpus's description, made once per
// process from its source (sample/source/corpus.txt: the text-code patterns
// and the sentence capacity, as the corpus builder writes them into
// "corpus.def") and read, so that the readers bounded by the open corpus
// (sentence positions, text numbers) meet the sample's bounds. The error
// boxes of the read are not counted.
#pragma once

#include "fuzz_support.h"

#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"

#include <fstream>
#include <string>

namespace fuzz {

inline void ReadSampleDescription()
{
    static const bool read = [] {
        std::ifstream source(SourcePath("sample/source/corpus.txt"));
        std::string patterns, sentences, line;
        while (std::getline(source, line)) {
            const std::size_t bar = line.find(" | ");
            if (line.rfind("pattern ", 0) == 0 && bar != std::string::npos)
                patterns += line.substr(8, bar - 8) + " " + line.substr(bar + 3) + "\n";
            else if (line.rfind("sentences ", 0) == 0)
                sentences = line + "\n";
        }
        const std::string path =
            WriteFile("corpus.def", "name Sample\nsections\n" + patterns + "end\n" + sentences);
        ReplaceText(&CorpusDefPath, path.c_str());
        FUZZ_CHECK(ReadCorpusDefinition());
        FUZZ_CHECK(TotalTexts > 0 && SentenceCapacity > 1);
        TakeErrorCount();
        return true;
    }();
    (void)read;
}

} // namespace fuzz
