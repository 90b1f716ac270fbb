// Fuzz target: the texts' alias table "MAPPING.TXT", read for a corpus of
// four texts in two sections. Whatever it holds, every display code and every
// identifier and alias it gives must look up again, and a table that names
// four texts must be the one the text codes use.
#include "fuzz_support.h"

#include "corpus/corpus_description.h"
#include "corpus/grammar_terms.h"
#include "corpus/mapping.h"
#include "corpus/settings_paths.h"
#include "corpus/text_codes.h"

#include <cstring>
#include <string>

namespace {

constexpr char kDescription[] = "name Fuzz ( FZ )\n"
                                "S Spoken\n"
                                "W Written\n"
                                "sections\n"
                                "SCV-%03d 2\n"
                                "WNW-%03d 2\n"
                                "end\n"
                                "sentences 1000\n";

void read_description()
{
    static bool read = false;
    if (read)
        return;
    read = true;
    SetDefaultPaths();
    std::string path = fuzz::WriteFile("corpus.def", kDescription);
    ReplaceText(&CorpusDefPath, path.c_str());
    FUZZ_CHECK(ReadCorpusDefinition());
    FUZZ_CHECK(TotalTexts == 4 && CorpusSectionCount == 2);
    ReplaceText(&TextsFolder, fuzz::WorkFolder().c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    read_description();
    fuzz::WriteFile("MAPPING.TXT", std::span(data, size));
    ReadMappingFile();

    FUZZ_CHECK(TextMappingCount >= 0);
    FUZZ_CHECK((TextMappingArray != nullptr) == (TextMappingCount == TotalTexts && TextMapping));
    for (int text = -1; text <= TotalTexts; ++text) {
        char code[64];
        const char* mapped = MappedTextCode(text);
        FUZZ_CHECK(!mapped || TextMappingArray);
        if (FormatTextCode(code, sizeof code, text, true))
            FUZZ_CHECK(std::strlen(code) < sizeof code);
    }
    int terms = 0;
    for (EL* term = TextMapping; term; term = term->next) {
        if (!term->longName)
            continue; // the head of an empty table
        ++terms;
        // Identifiers may repeat: the lookup finds one term of that name.
        if (term->identifier[0])
            FUZZ_CHECK(MappedTextNumber(term->identifier) >= 0);
        for (int a = 0; a < term->aliasCount; ++a)
            MappedTextNumber(term->aliases[a]);
        bool use_aliases = true;
        LookupTextNumber(term->identifier, &use_aliases);
        if (term->longName)
            ParseTextCode(term->longName);
    }
    FUZZ_CHECK(terms == TextMappingCount);

    FreeMappingData();
    fuzz::TakeErrorCount();
    return 0;
}
