// Fuzz target: the corpus description "corpus.def", and the text codes that
// its patterns define (formatted, parsed back and looked up). The fields it
// fills must stay within their bounds, and a code parsed back must name one
// of the texts the description counts.
#include "fuzz_support.h"

#include "core/scratch.h"
#include "corpus/corpus_description.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"

#include <cstring>
#include <string>

namespace {

// The text codes of a few texts, formatted and parsed back in every form a
// reference takes.
void use_text_code(int text)
{
    char code[64];
    if (!FormatTextCode(code, sizeof code, text, false))
        return;
    FUZZ_CHECK(std::strlen(code) < sizeof code);
    int parsed = ParseTextCode(code);
    FUZZ_CHECK(parsed >= -1 && parsed < TotalTexts);
    GetSectionName(code);
    bool use_aliases = true;
    LookupTextNumber(code, &use_aliases);
    std::string reference = std::string(code) + ":12:B";
    int subtext = 0, speaker = 0;
    use_aliases = false;
    ParseTextCodeWithSubtext(reference.c_str(), &subtext, &speaker, &use_aliases);
    FUZZ_CHECK(subtext >= 0 && subtext <= 255);
    std::snprintf(ScratchWork, ScratchWorkSize, "%s", code);
    for (int position = 0; position <= TextCodePrefixLength + 1; ++position)
        TextNumberFromPartialCode(position);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    std::string path = fuzz::WriteFile("corpus.def", std::span(data, size));
    ReplaceText(&CorpusDefPath, path.c_str());
    FUZZ_CHECK(ReadCorpusDefinition());

    FUZZ_CHECK(std::strlen(CorpusName) < CorpusNameSize);
    FUZZ_CHECK(std::strlen(CorpusShortName) < CorpusShortNameSize);
    FUZZ_CHECK(CorpusSectionCount >= 0 && CorpusSectionCount <= MaxCorpusSections);
    FUZZ_CHECK(TextCodePatternCount >= 0 && TextCodePatternCount <= MaxTextCodePatterns);
    FUZZ_CHECK(TotalTexts >= 0);
    FUZZ_CHECK(TextCodeSize >= 1);
    FUZZ_CHECK(SentenceNumberDigits >= 1 && SentenceNumberDigits <= 9);
    for (int i = 0; i < CorpusSectionCount; ++i)
        FUZZ_CHECK(CorpusSections[i].code && CorpusSections[i].name);

    for (int text : {-1, 0, 1, 2, TotalTexts / 2, TotalTexts - 2, TotalTexts - 1, TotalTexts})
        use_text_code(text);
    // References made from the description's own words.
    for (int i = 0; i < CorpusSectionCount; ++i) {
        ParseTextCode(CorpusSections[i].code);
        int subtext = 0, speaker = 0;
        bool use_aliases = true;
        ParseTextCodeWithSubtext(CorpusSections[i].name, &subtext, &speaker, &use_aliases);
    }

    FreeCorpusDefinition();
    fuzz::TakeErrorCount();
    return 0;
}
