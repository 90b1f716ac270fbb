// Fuzz target: the grammar files. The first byte picks one of the eleven
// files (its low six bits modulo 11) and the grammar it joins (its top two
// bits both set: the sample grammar, else the small test grammar); the rest
// of the input takes the picked file's place among that grammar's valid files.
// The grammar is read and freed again; whatever the file holds, the lists,
// arrays and indexes built must agree with each other.
//
// Every file of a grammar is read in one pass that links each file's terms to
// those of the files before it, so the file under test is always read with
// the whole grammar around it. The sample grammar reads about eight times
// slower than the small one, so it joins a quarter of the inputs.
#include "fuzz_support.h"

#include "corpus/entities.h"
#include "corpus/grammar_files.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"

#include <map>
#include <string>
#include <vector>

namespace {

struct Grammar {
    const char* source;   // the valid files, in the source tree
    const char* relative; // their copy below the work folder
};

constexpr Grammar kGrammars[2] = {
    {"tests/data/grammar/small", "small"},
    {"sample/kavdata", "sample"},
};

// The grammar's folder in the work folder, copied there on first use.
std::string copied_folder(const Grammar& grammar)
{
    static bool copied[2] = {};
    bool& done = copied[&grammar == &kGrammars[1] ? 1 : 0];
    if (!done) {
        fuzz::CopyFolder(fuzz::SourcePath(grammar.source), grammar.relative);
        done = true;
    }
    return fuzz::WorkFolder() + "/" + grammar.relative;
}

// The bytes of a valid file of the grammar, read from the source tree once.
const std::vector<std::uint8_t>& valid_file(const Grammar& grammar, const char* name)
{
    static std::map<std::string, std::vector<std::uint8_t>> files;
    const std::string path = fuzz::SourcePath(grammar.source) + "/" + name;
    auto found = files.find(path);
    if (found == files.end())
        found = files.emplace(path, fuzz::ReadFile(path)).first;
    return found->second;
}

// Every term with an identifier is found by it in the list's name index.
void check_index(NameIndex* index, EL* head)
{
    for (EL* term = head; term; term = term->next) {
        if (term->identifier[0])
            FUZZ_CHECK(FindTerm<EL>(index, term->identifier) != nullptr);
    }
}

// Terms in a list whose head may be an empty term.
int count_terms(const EL* head)
{
    int count = 0;
    for (const EL* term = head; term; term = term->next)
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::InputReader input(data, size);
    std::uint8_t pick = input.byte();
    const Grammar& grammar = kGrammars[(pick & 0xc0) == 0xc0 ? 1 : 0];
    const char* name = GrammarFileNames[(pick & 0x3f) % std::size(GrammarFileNames)];
    std::string folder = copied_folder(grammar);
    std::string file = std::string(grammar.relative) + "/" + name;
    fuzz::WriteFile(file, input.rest());

    ReadGrammarFiles(folder.c_str(), folder.c_str());
    FUZZ_CHECK(FunctionList && CategoryList && FeatureList && EntityList);
    FUZZ_CHECK(FunctionCount >= 0 && CategoryCount >= 0 && FeatureCount >= 0);
    FUZZ_CHECK(count_terms(FunctionList) >= FunctionCount);
    FUZZ_CHECK(count_terms(CategoryList) >= CategoryCount);
    FUZZ_CHECK(count_terms(FeatureList) >= FeatureCount);
    for (int i = 0; i < FunctionCount; ++i)
        FUZZ_CHECK(FunctionArray[i] && FunctionArray[i]->number == static_cast<std::uint32_t>(i));
    for (int i = 0; i < CategoryCount; ++i)
        FUZZ_CHECK(CategoryArray[i] && CategoryArray[i]->number == static_cast<std::uint32_t>(i));
    check_index(FunctionIndex, FunctionList);
    check_index(CategoryIndex, CategoryList);
    check_index(FeatureIndex, FeatureList);
    FreeGrammarData();
    FUZZ_CHECK(!FunctionList && !CategoryList && !FeatureList && !EntityList);

    // The valid file back for the next input.
    fuzz::WriteFile(file, valid_file(grammar, name));
    fuzz::TakeErrorCount();
    return 0;
}
