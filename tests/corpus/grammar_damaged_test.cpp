// Damaged grammar files: each fixture of tests/data/grammar/damaged (named
// "<file>.<fault>") stands in for one file of the small grammar; so do
// truncated, empty, overlong and random files made here. Loading shows
// messages where names go missing, always finishes, and frees cleanly (the
// sanitizer build checks every read and free).
#include "core/random.h"
#include "corpus/entities.h"
#include "corpus/grammar_state.h"
#include "corpus/grammar_terms.h"
#include "grammar_test_support.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kDamaged = VORLAN_TEST_DATA "/grammar/damaged";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The small grammar in a fresh folder with one file replaced.
struct DamagedGrammar {
    DamagedGrammar(const std::string& file, const std::string& bytes)
    {
        for (const auto& entry : fs::directory_iterator(kSmallGrammar))
            fs::copy_file(entry.path(), folder.path() / entry.path().filename());
        folder.write(file, bytes);
    }
    // Loads and frees the grammar; answers the messages shown.
    std::vector<std::string> load()
    {
        ErrorServiceDouble errors;
        ServeGrammarStrings(errors);
        ReadGrammarFiles(folder.path().c_str(), folder.path().c_str());
        EXPECT_NE(FunctionList, nullptr);
        EXPECT_NE(EntityNameTree, nullptr);
        // Whatever was read, the lists, arrays and counts agree.
        EXPECT_EQ(CountTerms(FeatureList), FeatureCount == 0 ? 1 : FeatureCount);
        for (int i = 0; i < FunctionCount; ++i)
            EXPECT_EQ(FunctionArray[i]->number, static_cast<std::uint32_t>(i));
        EXPECT_LE(EntityCount, MaxEntityCount);
        FreeGrammarData();
        return errors.texts();
    }
    TempFolder folder;
};

} // namespace

TEST(DamagedGrammarFiles, FixturesNamedForTheirFaults)
{
    // Faults that lose a name the other files use are reported; the others read quietly.
    const std::map<std::string, bool> shows_messages = {
        {"func.dat.truncated_in_identifier", true},
        {"cat.dat.truncated_in_long_name", true},
        {"catfreq.dat.no_colons", false},
        {"link.dat.unknown_names_and_bare_marks", true},
        {"feat.dat.empty_long_name_mid_file", true},
        {"class.dat.line_without_separator", true},
        {"classnam.dat.repeated_and_unknown_classes", true},
        {"parsfilt.dat.only_colons", true},
        {"featlink.dat.dashes_and_slashes_only", true},
        {"sgmlfil3.dat.odd_values_and_no_aliases", false},
    };
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(kDamaged)) {
        std::string fixture = entry.path().filename().string();
        SCOPED_TRACE(fixture);
        ASSERT_EQ(shows_messages.count(fixture), 1u);
        DamagedGrammar grammar(fixture.substr(0, fixture.find(".dat") + 4), read_file(entry.path()));
        std::vector<std::string> messages = grammar.load();
        EXPECT_EQ(!messages.empty(), shows_messages.at(fixture))
            << (messages.empty() ? "" : messages.front());
        ++seen;
    }
    EXPECT_EQ(seen, 10);
}

TEST(DamagedGrammarFiles, TruncatedAndEmptyFilesOfEveryKind)
{
    for (const char* file : GrammarFileNames) {
        std::string whole = read_file(fs::path(kSmallGrammar) / file);
        for (std::size_t length :
             {std::size_t{0}, std::size_t{1}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(length));
            DamagedGrammar grammar(file, whole.substr(0, length));
            grammar.load();
        }
    }
}

TEST(DamagedGrammarFiles, OverlongTokensAndLinesAreCutAndReported)
{
    const std::string token(450, 'x');
    const std::string line(1500, 'y');
    const std::string names = "N" + std::string(40, 'n');
    const std::map<std::string, std::string> files = {
        {"func.dat", "subject,SU\n" + line + "," + token + ", " + token + "\nno function,0\n"},
        {"cat.dat", "noun phrase,NP\nnoun," + token + "\nno category,0\n"},
        {"catfreq.dat", line + ": " + token + "\n" + names + ":" + line + "\n"},
        {"link.dat", token + ": NP\nSU: " + token + "*, " + line + "\n"},
        {"feat.dat", "singular," + token + "\nplural,plu, " + token + ", ok\n"},
        {"class.dat", "number,number\n" + line + ",big\n"},
        {"pfeat.dat", token + "," + token + "\n"},
        {"classnam.dat", "N: " + line + "\n" + names + ": number\n"},
        {"parsfilt.dat", "N: " + token + ", " + line + "\n"},
        {"featlink.dat", names + ": sing\nN: " + token + ", " + line + "\n"},
        {"sgmlfil3.dat", token + "," + token + ", " + token + "\n" + line + ",-" + line + "\n"},
    };
    for (const auto& [file, bytes] : files) {
        SCOPED_TRACE(file);
        DamagedGrammar grammar(file, bytes);
        std::vector<std::string> messages = grammar.load();
        EXPECT_EQ(messages.empty(), file == "catfreq.dat"); // unknown categories are skipped there
        for (const std::string& message : messages)
            EXPECT_LE(message.size(), 199u);
    }
}

TEST(DamagedGrammarFiles, RandomBytesInEveryFile)
{
    // Random bytes, with the bytes the syntax gives meaning to made common.
    const std::string meaningful = ",,::--//**!!??..;;\n\n\r\n    \t#0-9aAzZ";
    for (const char* file : GrammarFileNames) {
        for (std::uint32_t seed : {1u, 7u, 1234u}) {
            SCOPED_TRACE(std::string(file) + " seed " + std::to_string(seed));
            RandomGenerator random(seed);
            std::string bytes;
            for (int i = 0; i < 3000; ++i) {
                int r = random.next();
                bytes += r % 3 == 0 ? static_cast<char>(r >> 2)
                                    : meaningful[static_cast<std::size_t>(r) % meaningful.size()];
            }
            DamagedGrammar grammar(file, bytes);
            grammar.load();
        }
    }
}

TEST(DamagedGrammarFiles, EntitiesBeyondTheEscapeCodesAreLeftOut)
{
    std::string bytes = "eacute,233, accent, e\n";
    for (int i = 0; i < MaxEntityCount + 8; ++i)
        bytes += "sym" + std::to_string(i) + ",-" + std::to_string(i % 200 + 32) + ", symbol\n";
    DamagedGrammar grammar("sgmlfil3.dat", bytes);
    ErrorServiceDouble errors;
    ReadGrammarFiles(grammar.folder.path().c_str(), grammar.folder.path().c_str());
    EXPECT_EQ(EntityCount, MaxEntityCount);
    EXPECT_EQ(errors.texts().size(), 8u);
    EXPECT_EQ(errors.texts().front(),
              "Entity \"sym" + std::to_string(MaxEntityCount) + "\" left out: too many special characters.");
    EXPECT_EQ(FindEntityByName(("sym" + std::to_string(MaxEntityCount)).c_str()), nullptr);
    EXPECT_STREQ(FindEntityValue(("sym" + std::to_string(MaxEntityCount - 1)).c_str(), false),
                 ("n" + std::to_string(MaxEntityCount - 1)).c_str());
    EXPECT_EQ(CountTerms(EntityList), MaxEntityCount + 1);
    FreeGrammarData();
}
