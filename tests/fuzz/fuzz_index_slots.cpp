// Fuzz target: an index's slot table (its IDX file) and the slot lists of its
// SID file. The first byte gives the bucket count (1 to 16); the IDX file's
// bytes follow up to the first zero byte, then the SID file's. A table read
// holds at least as many slots as its first line names, rounded to buckets,
// and no offset below -1; a slot outside it has none. For each of the first
// 256 slots the SID list is opened: a count it gives fits the file (five
// bytes an entry at least), and that many entries are read from it, each key
// cut to the scratch text it is read into and ending the reading at the file's end. (Entry
// offsets are kept as written, "-5" too: the posting readers refuse one
// outside their file.)
#include "fuzz_support.h"

#include "core/scratch.h"
#include "corpus/corpus_index.h"
#include "corpus/index_entry.h"
#include "corpus/index_hash.h"
#include "corpus/index_sid_reader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t kMaxSlotsRead = 256;

void read_list(std::FILE* sid, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* entry = new IndexEntry;
        FUZZ_CHECK(entry != nullptr);
        bool complete = false;
        ReadIndexEntry(entry, sid, true, &complete);
        if (entry->key)
            FUZZ_CHECK(std::strlen(entry->key) < ScratchTextSize);
        DeleteIndexEntry(entry);
        if (!complete)
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    const std::uint32_t buckets = 1 + input.byte() % 16;
    const std::string_view idx = input.part('\0');
    const std::string_view sid = input.rest();
    const std::string path = fuzz::WriteFile("slots.IDX", idx);
    fuzz::WriteFile("slots.SID", sid);

    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    auto* index = new CorpusIndex;
    FUZZ_CHECK(index != nullptr);
    const CorpusIndex* made = InitCorpusIndex(index, file, buckets, path.c_str(), nullptr, KeyKindWord, 0);
    std::fclose(file);
    if (made) {
        FUZZ_CHECK(index->bucketCount == buckets && index->slotsPerBucket > 0);
        FUZZ_CHECK(IndexSlotOffset(index, buckets, 0) == -1);
        FUZZ_CHECK(IndexSlotOffset(index, 0, index->slotsPerBucket) == -1);
        std::uint32_t read = 0;
        for (std::uint32_t b = 0; b < buckets; ++b)
            for (std::uint32_t s = 0; s < index->slotsPerBucket; ++s) {
                FUZZ_CHECK(IndexSlotOffset(index, b, s) >= -1);
                if (++read > kMaxSlotsRead)
                    continue;
                std::uint32_t count = 0;
                std::FILE* list = OpenSidSlotList(index, b, s, count);
                if (!list) {
                    FUZZ_CHECK(count == 0);
                    continue;
                }
                FUZZ_CHECK(count > 0 && static_cast<std::uint64_t>(count) * 5 <= sid.size());
                read_list(list, count);
            }
    }
    DeleteCorpusIndex(index);
    CloseIndexDataFiles();
    fuzz::TakeErrorCount();
    return 0;
}
