// Fuzz target: hit-set text, as the search results and sets files hold it.
// The first byte picks the form (odd: the keyed form of sort orders; even:
// the plain form, read set after set from memory and from a file alike and
// loaded as a set file) and the position space (bit 1: positions up to 5000,
// else every position a set can hold, with runs of 2^22 entries at most). A
// set read must keep the hit set's invariants within the space, or the text
// is refused with no set; in the plain form both readers must agree, on the
// set and on where it ends, and what the writer makes of a set must read
// back equal.
#include "fuzz_support.h"

#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"
#include "corpus/hitset_verify.h"

#include <cstdio>
#include <string>

namespace {

// The position limit the sets are read within.
SentencePosition g_limit = MaxHitPosition;

// A set the reader gave keeps every invariant and holds `count` entries, none
// beyond the limit; a refused text gives no set and zero figures. (The total
// is the header's as written: a count too large for its code is written held,
// and files of other keys may total what they like.)
void check_set(const HitSetChunk* set, std::uint32_t count, std::uint32_t total)
{
    if (!set) {
        FUZZ_CHECK(count == 0 && total == 0);
        return;
    }
    if (const char* fault = HitSetFault(set))
        fuzz::Fail(__FILE__, __LINE__, fault);
    std::uint64_t entries = 0;
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next) {
        entries += chunk->used;
        if (chunk->used > 0)
            FUZZ_CHECK(chunk->positions[chunk->used - 1] <= g_limit);
    }
    FUZZ_CHECK(entries == count);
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
        HitSetChunk* set = ReadHitSetFromMemory(nullptr, cursor, end, count, total, g_limit);
        FUZZ_CHECK(cursor >= start && cursor <= end);
        check_set(set, count, total);

        std::uint32_t file_count = 0, file_total = 0;
        FUZZ_CHECK(std::fseek(file, start - text.data(), SEEK_SET) == 0);
        HitSetChunk* from_file = ReadHitSet(nullptr, file, file_count, file_total, g_limit);
        FUZZ_CHECK((set == nullptr) == (from_file == nullptr));
        FUZZ_CHECK(file_count == count && file_total == total);
        FUZZ_CHECK(!set || HitSetsEqual(set, from_file));
        FUZZ_CHECK(std::ftell(file) == cursor - text.data());
        DeleteHitSet(from_file);
        if (!set)
            break; // where a refused text ends is not promised

        std::string written;
        AppendHitSetText(written, set, count, total);
        const char* again = written.data();
        std::uint32_t back_count = 0, back_total = 0;
        HitSetChunk* back = ReadHitSetFromMemory(nullptr, again, written.data() + written.size(), back_count,
                                                 back_total, g_limit);
        FUZZ_CHECK(back != nullptr);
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

// A run "*k*" stands for k entries in a few bytes: within the whole position
// space runs may rightly ask for billions of them, gigabytes that no corpus
// of the program's size would hold. Texts whose runs ask for more than 2^22
// entries in all are left out; every position, the highest included, stays
// reachable through the differences.
constexpr std::uint64_t kMostRunEntries = 1u << 22;

bool runs_ask_too_much(const std::string& text)
{
    std::uint64_t entries = 0;
    for (std::size_t at = text.find('*'); at != std::string::npos; at = text.find('*', at + 1)) {
        std::uint64_t run = 0;
        for (std::size_t i = at + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if ((run = run * 10 + static_cast<std::uint64_t>(text[i] - '0')) > kMostRunEntries)
                return true;
        if ((entries += run) > kMostRunEntries)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    std::uint8_t form = input.byte();
    bool keyed_form = (form & 1) != 0;
    // A small position space now and then, so that the limit is met often.
    g_limit = (form & 2) ? 5000 : MaxHitPosition;
    std::string text(input.rest());
    if (g_limit > kMostRunEntries && runs_ask_too_much(text))
        return 0;
    std::string path = fuzz::WriteFile("hits.set", text);
    std::uint32_t count = 0, total = 0;
    if (!keyed_form) {
        read_sets(text, path);
        HitSetChunk* loaded = LoadHitSetFile(path.c_str(), count, total, g_limit);
        check_set(loaded, count, total);
        DeleteHitSet(loaded);
        return 0;
    }

    std::FILE* file = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    HitSetChunk* keyed = ReadKeyedHitSet(nullptr, file, count, g_limit);
    check_set(keyed, count, keyed ? count : 0);
    DeleteHitSet(keyed);
    std::fclose(file);
    return 0;
}
