// Fuzz target: the text information table "TEXTINFO.TIO" and the unit sets
// of "textinfo.SSI", within the sample corpus's description. The input is the
// table's text up to the first zero byte, then the unit-set file's bytes.
// The table is read as the loader reads it (TotalTexts texts); then for every
// text its whole-text set, and for every subtext and speaker its unit set,
// both from the open file and as the loader opens it. Besides "no crash":
// every set keeps the hit set's invariants and holds as many entries as it
// says; a set read from the file holds no sentence beyond its own text's
// sentences, and the loader's set lies wholly in the record's text, entry for
// entry the file's set moved there.
#include "fuzz_support.h"
#include "sample_description.h"

#include "corpus/hitset.h"
#include "corpus/hitset_verify.h"
#include "corpus/settings_paths.h"
#include "corpus/text_info.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The set's positions after checking its invariants and count; frees it.
std::vector<SentencePosition> take_set(HitSetChunk* set, std::uint32_t count)
{
    std::vector<SentencePosition> positions;
    if (!set)
        return positions;
    if (const char* fault = HitSetFault(set))
        fuzz::Fail(__FILE__, __LINE__, fault);
    for (const HitSetChunk* chunk = set; chunk; chunk = chunk->next)
        positions.insert(positions.end(), chunk->positions, chunk->positions + chunk->used);
    DeleteHitSet(set);
    FUZZ_CHECK(positions.size() == count);
    return positions;
}

// The file's set and the loader's agree, and neither leaves the text.
void check_unit_sets(HitSetChunk* read, std::uint32_t read_count, HitSetChunk* loaded,
                     std::uint32_t loaded_count, int text_number, std::uint32_t sentences)
{
    const std::vector<SentencePosition> within = take_set(read, read_count);
    const std::vector<SentencePosition> placed = take_set(loaded, loaded_count);
    FUZZ_CHECK(within.size() == placed.size());
    for (std::size_t i = 0; i < within.size(); ++i) {
        FUZZ_CHECK(TextOfPosition(within[i]) == 0 && SentenceOfPosition(within[i]) <= sentences);
        FUZZ_CHECK(TextOfPosition(placed[i]) == static_cast<std::uint32_t>(text_number));
        FUZZ_CHECK(SentenceOfPosition(placed[i]) == SentenceOfPosition(within[i]));
    }
}

std::uint32_t text_sentences(const TextInfoTable& table, int text)
{
    std::uint64_t sum = 0;
    for (const SubtextRecord* s = table.subtextChains[text]; s; s = s->next)
        if (s->unitCount > 0)
            sum += static_cast<std::uint64_t>(s->unitCount);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, SentenceMask));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::ReadSampleDescription();
    fuzz::InputReader input(data, size);
    std::string table_text(input.part('\0'));
    const std::string_view unit_sets = input.rest();
    fuzz::WriteFile("textinfo.SSI", unit_sets);
    ReplaceText(&VariablesFolder, fuzz::WorkFolder().c_str());

    std::FILE* file = fmemopen(table_text.data(), table_text.size(), "rb");
    if (!file)
        return 0; // fmemopen refuses an empty buffer
    TextInfo = new TextInfoTable{};
    ClearTextInfoTable(TextInfo);
    ReadTextInfoFile(TextInfo, file);
    std::fclose(file);
    const TextInfoTable& table = *TextInfo;
    FUZZ_CHECK(table.textCount == TotalTexts);

    std::FILE* ssi = std::fopen((fuzz::WorkFolder() + "/textinfo.SSI").c_str(), "rb");
    FUZZ_CHECK(ssi != nullptr);
    for (int text = 0; text < table.textCount; ++text) {
        std::uint32_t count = 0;
        HitSetChunk* whole_set = MakeTextUnitSet(&table, text, count);
        const std::vector<SentencePosition> whole = take_set(whole_set, count);
        const std::uint32_t sentences = text_sentences(table, text);
        FUZZ_CHECK(whole.size() == sentences);
        for (std::size_t i = 0; i < whole.size(); ++i)
            FUZZ_CHECK(whole[i] == MakeSentencePosition(static_cast<std::uint32_t>(text),
                                                        static_cast<std::uint32_t>(i + 1)));
        int subtexts = 0;
        for (const SubtextRecord* subtext = table.subtextChains[text]; subtext; subtext = subtext->next) {
            ++subtexts;
            // A text without subtexts keeps one blank record, never read.
            if (table.subtextCounts[text] > 0)
                FUZZ_CHECK(subtext->textNumber == text && subtext->speakers != nullptr);
            std::uint32_t read_count = 0, loaded_count = 0;
            HitSetChunk* read = ReadSubtextUnitSet(subtext, read_count, ssi);
            HitSetChunk* loaded = LoadSubtextUnitSet(subtext, loaded_count);
            check_unit_sets(read, read_count, loaded, loaded_count, text, sentences);
            for (const SpeakerRecord* speaker = subtext->speakers; speaker; speaker = speaker->next) {
                // A subtext without speakers keeps one blank record of no owner.
                FUZZ_CHECK(speaker->owner == subtext || (subtext->speakerCount == 0 && !speaker->owner));
                read_count = loaded_count = 0;
                read = ReadSpeakerUnitSet(speaker, read_count, ssi);
                loaded = LoadSpeakerUnitSet(speaker, loaded_count);
                check_unit_sets(read, read_count, loaded, loaded_count, text, sentences);
            }
        }
        FUZZ_CHECK(subtexts == 0 || subtexts == std::max(1, table.subtextCounts[text]));
    }
    std::fclose(ssi);
    FreeTextInfoTable(TextInfo);
    delete TextInfo;
    TextInfo = nullptr;
    fuzz::TakeErrorCount();
    return 0;
}
