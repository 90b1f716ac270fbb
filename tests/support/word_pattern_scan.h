// word_pattern_scan.h: the sentences whose words match a word pattern, found
// by the program's own matcher over every word of a corpus, for checking the
// index's answers against.
#pragma once

#include "core/charset_entities.h"
#include "core/pool.h"
#include "corpus/sentence_position.h"
#include "query/node_logic.h"
#include "query/wild_prop.h"

#include <cstdint>
#include <map>
#include <string>

using WordCounts = std::map<SentencePosition, std::uint32_t>;

// Sums, over every word (as stored, entities written out) the pattern
// matches, the word's occurrences per sentence.
inline WordCounts ScanWordPattern(const std::map<std::string, WordCounts>& words, const char* pattern)
{
    WILD_PROP* logic = CompileWordLogic(pattern);
    WordCounts out;
    for (const auto& [word, counts] : words) {
        char* decoded = nullptr;
        DecodeEntities(word.c_str(), &decoded, 0);
        if (MatchWordText(logic, decoded ? decoded : word.c_str()))
            for (const auto& [position, n] : counts)
                out[position] += n;
        FreeBlock(decoded);
    }
    DeleteNodeLogic(logic);
    return out;
}
