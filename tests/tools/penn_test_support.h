// penn_test_support.h: converting Penn-style text in tests: the sample's
// mapping table and grammar, and each tree converted, built and written by
// the corpus library's writer.
#pragma once

#include "corpus/grammar_test_support.h"
#include "corpus/tree_test_support.h"
#include "support/error_double.h"
#include "tools/penn_convert/convert.h"
#include "tools/penn_convert/convert_files.h"
#include "tools/penn_convert/penn_map.h"
#include "tools/penn_convert/tree_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const std::string kPennMapPath = VORLAN_SOURCE_DIR "/sample/kavdata/pennmap.dat";

// The sample's mapping table, read once.
inline const penn::MapTable& SampleTable()
{
    static const penn::MapTable table = [] {
        penn::MapTable t;
        std::string text;
        penn::ReadWholeFile(kPennMapPath, text);
        t.Read(text);
        return t;
    }();
    return table;
}

// A table from its text.
inline penn::MapTable TableOf(const std::string& text)
{
    penn::MapTable table;
    table.Read(text);
    return table;
}

// The converted trees of a text, in our tree text as the library writes it.
// Messages are collected as "LINE: text".
struct Converted {
    std::string text;
    std::vector<std::string> messages;
    std::map<std::string, std::uint64_t> unlinked;
    penn::ConvertStats stats;
};

inline Converted ConvertPenn(const penn::MapTable& table, const std::string& penn)
{
    Converted result;
    penn::FileConverter converter(
        table, [&](penn::MessageKind, const std::string&, int line, const std::string& message) {
            result.messages.push_back(std::to_string(line) + ": " + message);
        });
    OutputText out;
    converter.ConvertText(penn, "test", out.get());
    result.text = out.text();
    result.unlinked = converter.Unlinked();
    result.stats = converter.Stats();
    return result;
}

// Loads the sample grammar with the error box recorded, for a fixture's life.
class SampleGrammarTest : public ::testing::Test {
protected:
    ErrorServiceDouble errors_;
    LoadedGrammar grammar_{kSampleGrammarFolder};
};
