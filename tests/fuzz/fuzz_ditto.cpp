// Fuzz target: "ditto.dat", the multi-word items under their categories, read
// with the sample grammar into the in-memory ditto index. The input is the
// file. Besides "no crash" (and no leak once the index is deleted): the index
// is the in-memory ditto kind, holds no more keys than the file has item
// lines, and every key is a label code, "!", and the item's word.
#include "fuzz_support.h"
#include "sample_grammar.h"

#include "corpus/corpus_index.h"
#include "corpus/index_entry.h"
#include "corpus/index_hash.h"
#include "corpus/settings_paths.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Lines that may become items: neither empty nor category lines. The line
// reader ends a line at a zero byte too (the data-file readers' end of text).
std::size_t item_lines(std::string_view text)
{
    std::size_t items = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of(std::string_view("\r\n\0", 3)), text.size());
        if (end > 0 && text[0] != '*')
            ++items;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile("ditto.dat", text);
    ReplaceText(&DataFolder, fuzz::WorkFolder().c_str());
    CorpusIndex* index = ReadDittoFile();
    FUZZ_CHECK(index != nullptr);
    FUZZ_CHECK(index->keyKind == KeyKindDitto && index->flag == IndexInMemory);
    std::size_t keys = 0;
    for (std::uint32_t b = 0; index->entryTable && b < index->bucketCount; ++b)
        for (std::uint32_t s = 0; s < index->slotsPerBucket; ++s)
            for (const IndexEntry* entry = index->entryTable[b][s]; entry; entry = entry->next) {
                ++keys;
                FUZZ_CHECK(entry->key != nullptr);
                FUZZ_CHECK(entry->key[0] != '\0' && std::strchr(entry->key + 1, '!') != nullptr);
            }
    FUZZ_CHECK(keys <= item_lines(text));
    DeleteCorpusIndex(index);
    fuzz::TakeErrorCount();
    return 0;
}
