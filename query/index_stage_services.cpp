// index_stage_services.cpp: the matcher's index stage connected to the corpus
// indexes (its lookups by kind, the set of all sentences, whether the ldb
// index is there and which words it can answer), and the index query's test
// of stored entries against a fragment node.
#include "query/index_stage_services.h"

#include "corpus/corpus_index.h"
#include "corpus/corpus_sets.h"
#include "corpus/hitset.h"
#include "corpus/index_hash.h"
#include "corpus/index_lookups.h"
#include "corpus/tree_node.h"
#include "corpus/word_record.h"
#include "query/fragment_index_keys.h"
#include "query/index_stage.h"
#include "query/pattern_chars.h"

#include <cstring>

namespace {

HitSetChunk* search_by_kind(TreeNode* node, int kind, int mask, PostingTotals* totals, int candidateMode,
                            std::uint32_t& count, std::uint32_t& total)
{
    count = 0;
    total = 0;
    const void* term = node;
    // Kind 0 asks by the word's text.
    if (kind == IndexSearchWord) {
        if (!node || !node->word || !node->word->text)
            return nullptr;
        term = node->word->text;
    }
    int flag = 2;
    return SearchIndexByKind(term, count, total, mask, totals, candidateMode != 0, nullptr, flag, kind);
}

HitSetChunk* all_sentences(std::uint32_t& count, std::uint32_t& total)
{
    HitSetChunk* set = ReadCorpusUniverseSet(count);
    total = count;
    return set;
}

bool ldb_present() { return LdbIndex != nullptr; }

// With the ldb index every word pattern but a lone star is narrowed by its
// word forms; the lexical index answers plain words and first-letter keys.
bool word_has_key(const WordRecord* word)
{
    if (!word || !word->text || !*word->text || IsStarOnlyPattern(word->text))
        return false;
    if (LdbIndex)
        return true;
    if (!LexicalIndex)
        return false;
    bool letterKey = false;
    return !IsWildcardKey(word->text, letterKey) || letterKey;
}

} // namespace

void ConnectIndexStage()
{
    const IndexStageServices services{search_by_kind, all_sentences, ldb_present, word_has_key};
    SetIndexStageServices(&services);
    ReadIndexEntriesMatching = ReadIndexEntriesMatchingNode;
}
