// text_info_writer.cpp: writing text information and its unit sets.
#include "corpus/text_info_writer.h"

#include "corpus/hitset.h"
#include "corpus/hitset_encoding.h"

#include <algorithm>
#include <cstdio>

namespace {

// Appends a set of the sentence numbers and answers its offset; "-" stands
// for no set, so an empty list gives -1.
std::int64_t append_set(const std::vector<std::uint32_t>& sentences, std::string& ssi)
{
    if (sentences.empty())
        return -1;
    HitSetChunk* set = NewHitSet();
    if (!set)
        return -1;
    for (std::uint32_t sentence : sentences)
        AppendToHitSet(set, sentence, 1);
    // Taken before the append, so ssi must hold the unit-set file from its first byte: with 40
    // bytes already there, this set stands at offset 40.
    const std::int64_t offset = static_cast<std::int64_t>(ssi.size());
    const auto n = static_cast<std::uint32_t>(sentences.size());
    AppendHitSetText(ssi, set, n, n);
    DeleteHitSet(set);
    return offset;
}

// Offset 0 is valid, being that of the first set in an empty ssi, so only negative values become a
// dash.
std::string number_or_dash(std::int64_t value) { return value < 0 ? "-" : std::to_string(value); }

// The reader keeps each count in 32 signed bits.
std::string pair(std::uint64_t elements, std::uint64_t words)
{
    constexpr std::uint64_t most = 0x7FFFFFFF;
    return std::to_string(std::min(elements, most)) + ":" + std::to_string(std::min(words, most));
}

} // namespace

// The whole text is checked before anything is appended, so a false return leaves tio and ssi as
// they were.
bool AppendTextInfo(const TextInfoTextSpec& text, std::string& tio, std::string& ssi, std::string& why)
{
    for (const TextInfoSubtextSpec& subtext : text.subtexts) {
        if (subtext.speakers.size() > 127) {
            why = "a subtext has more than 127 speakers";
            return false;
        }
        for (const TextInfoSpeakerSpec& speaker : subtext.speakers) {
            // The reader takes the line's first byte as the letter without skipping blanks.
            if (static_cast<unsigned char>(speaker.letter) <= ' ') {
                why = "a speaker has no letter";
                return false;
            }
            // Equal neighbours are refused too: 4, 4 fails just as 5, 4 does.
            for (std::size_t i = 1; i < speaker.sentences.size(); ++i)
                if (speaker.sentences[i] <= speaker.sentences[i - 1]) {
                    why = "a speaker's sentences are out of order";
                    return false;
                }
        }
    }
    // Summed in 64 bits and capped only when written: a total of 3000000000 becomes 2147483647.
    std::uint64_t elements = 0, words = 0;
    for (const TextInfoSubtextSpec& subtext : text.subtexts) {
        elements += subtext.elements;
        words += subtext.words;
    }
    std::string entry = std::to_string(text.textNumber) + "[" + std::to_string(text.subtexts.size()) + "," +
                        pair(elements, words) + "]\n";
    for (const TextInfoSubtextSpec& subtext : text.subtexts) {
        // First unit 5 with unit count 3 gives 5, 6, 7; a count of 0 leaves the list empty.
        std::vector<std::uint32_t> units;
        for (std::uint32_t i = 0; i < subtext.unitCount; ++i)
            units.push_back(subtext.firstUnit + i);
        const std::int64_t offset = append_set(units, ssi);
        // The reader consumes one character after the pair, hence the blank before the unit count.
        // It takes the newline together with the last dash, so the next byte it sees is a
        // speaker's letter or the next subtext's leading blank.
        entry += " " + std::to_string(subtext.number) + "," + std::to_string(subtext.firstUnit) + "," +
                 std::to_string(subtext.speakers.size()) + "," + pair(subtext.elements, subtext.words) + " " +
                 std::to_string(subtext.unitCount) + "," + number_or_dash(offset) + ",-\n";
        for (const TextInfoSpeakerSpec& speaker : subtext.speakers) {
            const std::int64_t speaker_offset = append_set(speaker.sentences, ssi);
            entry += std::string(1, speaker.letter) + " " + pair(speaker.elements, speaker.words) + " " +
                     std::to_string(speaker.sentences.size()) + "," + number_or_dash(speaker_offset) + ",-\n";
        }
    }
    // The reader skips one character after an entry; without this newline, a following "12[" would
    // lose its 1 and be read as text 2.
    entry += "\n";
    tio += entry;
    return true;
}
