// Fuzz target: "predefs.dat", the predefined character sets, read over the
// sample grammar (loaded once per process). The sets hang in the entity name
// tree, the one part of the grammar the reader changes, so the tree is built
// afresh from the entity list after each input. Every set read must be found
// by its name and key, and must compile as "^" and its key into a pattern
// that can be matched.
#include "fuzz_support.h"
#include "sample_grammar.h"

#include "core/code_strings.h"
#include "core/data_file.h"
#include "core/letter_classes.h"
#include "core/pool.h"
#include "corpus/entities.h"
#include "query/pattern_match.h"
#include "query/predefined_sets.h"
#include "query/word_pattern.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::LoadSampleGrammar();
    static const bool letters = [] {
        BuildLetterClasses();
        return true;
    }();
    (void)letters;
    fuzz::WriteFile("predefs.dat", std::span(data, size));
    DataFolderPrefix = fuzz::WorkFolder().c_str();
    ReadPredefsFile();
    DataFolderPrefix = nullptr;

    FUZZ_CHECK(PredefCount >= 0);
    FUZZ_CHECK(!PredefKeys || std::strlen(PredefKeys) == static_cast<std::size_t>(PredefCount));
    for (int i = 0; i < PredefCount; ++i) {
        FUZZ_CHECK(PredefNames[i] != nullptr);
        auto key = static_cast<unsigned char>(PredefKeys[i]);
        // Names and keys may repeat: the lookups find some set of that name and key.
        FUZZ_CHECK(FindPredefByName(PredefNames[i]) != 0);
        FUZZ_CHECK(IsPredefKey(key));
        const CharCode pattern_text[] = {'^', key, 0};
        PatternSegment head{};
        CompilePattern(&head, pattern_text);
        const CharCode* set_text = PredefSetTextOfKey(key);
        MatchPattern(&head, set_text, CodeStringLength(set_text));
        FreePatternTail(&head);
        FreeBlock(head.literal);
        FreeCodeSet(head.set);
    }

    FreePredefs();
    // The tree as the grammar built it, for the next input.
    NameTreeNode::Delete(EntityNameTree);
    EntityNameTree = nullptr;
    BuildEntityNameTree();
    fuzz::TakeErrorCount();
    return 0;
}
