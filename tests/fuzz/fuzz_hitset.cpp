// Fuzz target: hit-set text, as the search results and sets files hold it.
// The first byte picks the form: odd, the keyed form of sort orders; even,
// the plain form, read set after set from memory and from a file alike and
// loaded as a set file. Every set read must keep the hit set's invariants;
// in the plain form both readers must agree on it and on where it ends, and
// what the writer makes of it must read back equal.
#include "fuzz_support.h"

#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"

#include <cstdio>
#include <string>

namespace {

// The chain's invariants; answers its entries.
std::uint32_t check_chain(const HitSetChunk* set)
{
    std::uint32_t entries = 0;
    bool first = true;
    std::int32_t previous = 0;
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        FUZZ_CHECK(chunk->used <= chunk->capacity);
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < chunk->used; ++i) {
            auto position = static_cast<std::int32_t>(chunk->positions[i]);
            FUZZ_CHECK(position >= 0);
            FUZZ_CHECK(first || position > previous);
            first = false;
            previous = position;
            sum += chunk->counts[i];
        }
        FUZZ_CHECK(sum == chunk->total);
        entries += chunk->used;
    }
    return entries;
}

void read_sets(const std::string& text, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    // A set that reads nothing leaves the cursor in place; a few such sets end the walk.
    for (int sets = 0; sets < 64 && cursor < end; ++sets) {
        const char* start = cursor;
        std::uint32_t count = 0, total = 0;
        HitSetChunk* set = ReadHitSetFromMemory(nullptr, cursor, end, count, total);
        FUZZ_CHECK(set != nullptr);
        FUZZ_CHECK(cursor >= start && cursor <= end);
        FUZZ_CHECK(check_chain(set) == count);

        std::uint32_t file_count = 0, file_total = 0;
        FUZZ_CHECK(std::fseek(file, start - text.data(), SEEK_SET) == 0);
        HitSetChunk* from_file = ReadHitSet(nullptr, file, file_count, file_total);
        FUZZ_CHECK(from_file != nullptr);
        FUZZ_CHECK(file_count == count && file_total == total);
        FUZZ_CHECK(HitSetsEqual(set, from_file));
        FUZZ_CHECK(std::ftell(file) == cursor - text.data());
        DeleteHitSet(from_file);

        std::string written;
        AppendHitSetText(written, set, count, total);
        const char* again = written.data();
        std::uint32_t back_count = 0, back_total = 0;
        HitSetChunk* back =
            ReadHitSetFromMemory(nullptr, again, written.data() + written.size(), back_count, back_total);
        FUZZ_CHECK(back_count == count && back_total == total);
        FUZZ_CHECK(HitSetsEqual(set, back));
        // An empty set leaves its line end unread, as the reader always has.
        std::string_view unread(again, written.data() + written.size() - again);
        FUZZ_CHECK(unread.empty() || (count == 0 && unread == "\r\n"));
        DeleteHitSet(back);
        DeleteHitSet(set);
        if (cursor == start)
            break;
    }
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    bool keyed_form = (input.byte() & 1) != 0;
    std::string text(input.rest());
    std::string path = fuzz::WriteFile("hits.set", text);
    std::uint32_t count = 0, total = 0;
    if (!keyed_form) {
        read_sets(text, path);
        HitSetChunk* loaded = LoadHitSetFile(path.c_str(), count, total);
        FUZZ_CHECK(loaded != nullptr);
        FUZZ_CHECK(check_chain(loaded) == count);
        DeleteHitSet(loaded);
        return 0;
    }

    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    HitSetChunk* keyed = ReadKeyedHitSet(nullptr, file, count);
    FUZZ_CHECK(keyed != nullptr);
    FUZZ_CHECK(check_chain(keyed) == count);
    DeleteHitSet(keyed);
    std::fclose(file);
    return 0;
}
