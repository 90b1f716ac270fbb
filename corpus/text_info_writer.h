// text_info_writer.h: the bytes of "TEXTINFO.TIO" and its unit-set file
// ("textinfo.SSI") for a corpus's texts, subtexts and speakers, in the layout
// text_info.h reads: one entry per text, a subtext line per subtext (led by a
// blank, which the reader skips), a line per speaker, an empty line after the
// entry. Unit sets hold sentence numbers within the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each part's pair of counts is written as "ELEMENTS:WORDS": the leaves of
// its trees, and those of them that are neither punctuation nor pauses. A
// text's pair is the sum of its subtexts'.
struct TextInfoSpeakerSpec {
    char letter = 0;
    std::vector<std::uint32_t> sentences; // ascending sentence numbers within the text
    std::uint32_t elements = 0;
    std::uint32_t words = 0;
};

struct TextInfoSubtextSpec {
    std::int32_t number = 1;     // the subtext's own number (from 1)
    std::uint32_t firstUnit = 1; // its first sentence
    std::uint32_t unitCount = 0; // its sentences are firstUnit .. firstUnit + unitCount - 1
    std::vector<TextInfoSpeakerSpec> speakers;
    std::uint32_t elements = 0;
    std::uint32_t words = 0;
};

struct TextInfoTextSpec {
    std::int32_t textNumber = 0;
    std::vector<TextInfoSubtextSpec> subtexts;
};

// Appends the entries of the texts to `tio` and their unit sets to `ssi`
// (whose current length is the offset of the next set). False, with a reason,
// for what the reader could not take back: more than 127 speakers in a
// subtext, a speaker letter that is a blank or line end, sentences out of
// order.
bool AppendTextInfo(const TextInfoTextSpec& text, std::string& tio, std::string& ssi, std::string& why);
