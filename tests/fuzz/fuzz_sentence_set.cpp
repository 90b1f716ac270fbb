// Fuzz target: the sentence-set files "<name>.ssi" of the edit folder, within
// the sample corpus's description. The first byte picks the set; the rest is
// its file. The set read keeps the hit set's invariants and holds as many
// entries as it says; when it holds any, the set written back (through the
// temporary file, read back and compared before it replaces the set file)
// must raise no error and read again equal.
#include "fuzz_support.h"
#include "sample_description.h"

#include "corpus/hitset.h"
#include "corpus/hitset_verify.h"
#include "corpus/sentence_sets.h"
#include "corpus/settings_paths.h"
#include "platform/file_system.h"

#include <string>
#include <vector>

namespace {

std::vector<SentencePosition> positions_of(const HitSetChunk* set, std::uint32_t count)
{
    std::vector<SentencePosition> positions;
    if (!set)
        return positions;
    if (const char* fault = HitSetFault(set))
        fuzz::Fail(__FILE__, __LINE__, fault);
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        positions.insert(positions.end(), chunk->positions, chunk->positions + chunk->used);
    FUZZ_CHECK(positions.size() == count);
    return positions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::ReadSampleDescription();
    fuzz::InputReader input(data, size);
    const int n = input.byte() % SentenceSetCount;
    const std::string_view bytes = input.rest();
    const std::string folder = fuzz::WorkFolder() + "/edit";
    ReplaceText(&EditFolder, folder.c_str());
    const std::string path = folder + "/" + SentenceSetNames[n] + ".ssi";
    // The last run's write left the file locked (read-only).
    SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    fuzz::WriteFile(std::string("edit/") + SentenceSetNames[n] + ".ssi", bytes);
    fuzz::TakeErrorCount();

    int changed = 0;
    // (The count is read only once the reader has set it.)
    const HitSetChunk* first = ReadSentenceSet(n, changed, false);
    const std::vector<SentencePosition> read = positions_of(first, SentenceSetCounts[n]);
    if (!read.empty()) {
        WriteSentenceSet(n);
        FUZZ_CHECK(fuzz::TakeErrorCount() == 0);
        const HitSetChunk* again = ReadSentenceSet(n, changed, false);
        FUZZ_CHECK(positions_of(again, SentenceSetCounts[n]) == read);
    }
    FreeSentenceSets();
    fuzz::TakeErrorCount();
    return 0;
}
