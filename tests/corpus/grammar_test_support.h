// grammar_test_support.h: loading fixture grammars in tests, with the error
// box recorded and the grammar's messages served from the program's string table.
#pragma once

#include "corpus/grammar_files.h"
#include "corpus/grammar_messages.h"
#include "platform/resources.h"
#include "support/error_double.h"

#include <string>

inline const std::string kSmallGrammar = VORLAN_TEST_DATA "/grammar/small";

// Serves the texts of the grammar readers' messages to the double.
inline void ServeGrammarStrings(ErrorServiceDouble& errors)
{
    for (unsigned id : {287u, 288u, 289u, 290u, 291u, 292u, 293u, 294u, 295u, 503u}) {
        char text[200];
        if (LoadString(nullptr, id, text, sizeof text) > 0)
            errors.set_string(id, text);
    }
}

// Loads a grammar folder (data and support folder alike) for its lifetime.
class LoadedGrammar {
public:
    explicit LoadedGrammar(const std::string& folder) { ReadGrammarFiles(folder.c_str(), folder.c_str()); }
    ~LoadedGrammar() { FreeGrammarData(); }
    LoadedGrammar(const LoadedGrammar&) = delete;
    LoadedGrammar& operator=(const LoadedGrammar&) = delete;
};
