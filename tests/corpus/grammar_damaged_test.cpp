// Damaged grammar files: each fixture of tests/data/grammar/damaged (named
// "<file>.<fault>") stands in for one file of the small grammar; so do
// truncated, empty, overlong and random files made here. Loading shows the
// readers' own messages, naming what went missing, always finishes, and frees
// cleanly (the sanitizer build checks every read and free).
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
#include <regex>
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

// The forms of every message the grammar readers show, the name each quotes
// in "(.*)"; a message outside them, or one quoting a name that is in none of
// the grammar's files, is a fault of the readers. The error box cuts a message
// to 199 characters: one of that length need only begin like its form.
bool is_grammar_message(const std::string& message, std::string& quoted)
{
    static const char* const forms[] = {
        R"re(Suspected ID "(.*)" too long\.)re",
        R"re(Suspected ID alias "(.*)" too long\.)re",
        R"re(Suspected ID label "(.*)" not recognised\.)re",
        R"re(Suspected category "(.*)" not recognised\.)re",
        R"re(Suspected feature reference "(.*)" not recognised in category \S+)re",
        R"re(Insufficient features for category "(.*)"\.)re",
        R"re(Suspected category "(.*)" not recognised while reading classes\.)re",
        R"re(Suspected class name "(.*)" not recognised\.)re",
        R"re(Reference "(.*)" not recognised in \S+)re",
        R"re(Too many feature slots for category "(.*)"\.)re",
        R"re(Category "(.*)" has no feature slots\.)re",
        R"re(Entity "(.*)" left out: too many special characters\.)re",
        R"re(The grammar has ()\d+ pseudo-features; only the first ten are used\.)re",
        R"re(The grammar has term ids up to ()\d+; index keys hold ids up to 219 only, so labels with larger ids get no key)re",
    };
    constexpr std::size_t kCut = 199;
    for (const char* form : forms) {
        // A quoted name may hold any byte, line ends included.
        std::string pattern = form;
        const std::size_t name = pattern.find("(.*)");
        if (message.size() == kCut)
            pattern = pattern.substr(0, name) + "(.*)";
        if (name != std::string::npos)
            pattern.replace(name, 4, R"re(([\s\S]*))re");
        std::smatch match;
        if (std::regex_match(message, match, std::regex(pattern))) {
            quoted = match[1];
            return true;
        }
    }
    return false;
}

// Checks each message against the forms above and the folder's bytes.
void expect_grammar_messages(const std::vector<std::string>& messages, const std::string& all_bytes)
{
    for (const std::string& message : messages) {
        SCOPED_TRACE(message);
        std::string quoted;
        EXPECT_TRUE(is_grammar_message(message, quoted)) << "not a message of the grammar readers";
        EXPECT_NE(all_bytes.find(quoted), std::string::npos) << "quotes a name no grammar file holds";
        EXPECT_LE(message.size(), 199u);
    }
}

// The small grammar in a fresh folder with one file replaced.
struct DamagedGrammar {
    DamagedGrammar(const std::string& file, const std::string& bytes)
    {
        for (const auto& entry : fs::directory_iterator(kSmallGrammar))
            fs::copy_file(entry.path(), folder.path() / entry.path().filename());
        folder.write(file, bytes);
        // As the readers see them: text files, each CR LF read as one LF.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            all_bytes += std::regex_replace(read_file(entry.path()), std::regex("\r\n"), "\n") + "\n";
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
    std::string all_bytes; // every file of the folder, the replaced one included
};

} // namespace

TEST(DamagedGrammarFiles, FixturesNamedForTheirFaults)
{
    // Faults that lose a name the other files use are reported, first the name
    // lost; the others read quietly.
    struct Expected {
        const char* first; // "" for none
        std::size_t count;
    };
    const std::map<std::string, Expected> shown = {
        {"func.dat.truncated_in_identifier", {"Suspected ID label \"PRED\" not recognised.", 6}},
        {"cat.dat.truncated_in_long_name", {"Reference \"CL\" not recognised in SU", 12}},
        {"catfreq.dat.no_colons", {"", 0}},
        {"link.dat.unknown_names_and_bare_marks", {"Suspected ID label \"ZZ\" not recognised.", 7}},
        {"feat.dat.empty_long_name_mid_file",
         {"Suspected feature reference \"plu\" not recognised in category N", 6}},
        {"class.dat.line_without_separator", {"Suspected class name \"noun type\" not recognised.", 9}},
        {"classnam.dat.repeated_and_unknown_classes", {"Suspected class name \"nope\" not recognised.", 6}},
        {"parsfilt.dat.only_colons", {"Suspected category \"\" not recognised while reading classes.", 2}},
        {"featlink.dat.dashes_and_slashes_only", {"Insufficient features for category \"N\".", 1}},
        {"sgmlfil3.dat.odd_values_and_no_aliases", {"", 0}},
    };
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(kDamaged)) {
        std::string fixture = entry.path().filename().string();
        SCOPED_TRACE(fixture);
        ASSERT_EQ(shown.count(fixture), 1u);
        DamagedGrammar grammar(fixture.substr(0, fixture.find(".dat") + 4), read_file(entry.path()));
        std::vector<std::string> messages = grammar.load();
        const Expected& expected = shown.at(fixture);
        EXPECT_EQ(messages.empty() ? "" : messages.front(), expected.first);
        EXPECT_EQ(messages.size(), expected.count);
        expect_grammar_messages(messages, grammar.all_bytes);
        ++seen;
    }
    EXPECT_EQ(seen, 10);
}

TEST(DamagedGrammarFiles, TruncatedAndEmptyFilesOfEveryKind)
{
    // Each file cut to nothing, one byte, a third, a half and all but its last
    // byte: the first message shown (the first name the cut lost, "" for none)
    // and how many there are. Every message is one of the readers' own.
    struct Cut {
        const char* first;
        std::size_t count;
    };
    const char* const label = "Suspected ID label \"%s\" not recognised.";
    auto with = [](const char* form, const char* name) {
        std::string text = form;
        text.replace(text.find("%s"), 2, name);
        return text;
    };
    const std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> cuts = {
        {"func.dat",
         {{with(label, "SU"), 9},
          {with(label, "SU"), 9},
          {with(label, "PRED"), 6},
          {with(label, "CJ"), 4},
          {"", 0}}},
        {"cat.dat",
         {{"Reference \"NP\" not recognised in SU", 16},
          {"Reference \"NP\" not recognised in SU", 16},
          {"Reference \"CL\" not recognised in SU", 9},
          {"Reference \"CL\" not recognised in SU", 5},
          {"", 0}}},
        {"catfreq.dat", {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}}, // frequencies only
        {"link.dat", {{"", 0}, {with(label, "S"), 1}, {with(label, "P"), 1}, {"", 0}, {"", 0}}},
        {"feat.dat",
         {{"Suspected feature reference \"sing\" not recognised in category N", 8},
          {"Suspected feature reference \"sing\" not recognised in category N", 8},
          {"Suspected feature reference \"com\" not recognised in category N", 5},
          {"Suspected feature reference \"prop\" not recognised in category N", 4},
          {"", 0}}},
        {"class.dat",
         {{"Suspected class name \"number\" not recognised.", 11},
          {"Suspected class name \"number\" not recognised.", 11},
          {"Suspected class name \"noun type\" not recognised.", 7},
          {"Suspected class name \"noun type\" not recognised.", 7},
          {"", 0}}},
        {"pfeat.dat", {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}},
        {"classnam.dat",
         {{"Suspected class name \"noun type\" not recognised.", 6},
          {"Suspected class name \"noun type\" not recognised.", 6},
          {"Suspected class name \"tense\" not recognised.", 4},
          {"Category \"NP\" has no feature slots.", 2},
          {"", 0}}},
        {"parsfilt.dat",
         {{"", 0},
          {"", 0},
          {"Suspected class name \"noun\" not recognised.", 1},
          {"Suspected class name \"noun typ\" not recognised.", 1},
          {"", 0}}},
        {"featlink.dat",
         {{"", 0},
          {"Insufficient features for category \"N\".", 1},
          {"", 0},
          {"Suspected feature reference \"pr\" not recognised in category V", 1},
          {"", 0}}},
        {"sgmlfil3.dat",
         {{"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}}}, // entities are looked up by name only
    };
    for (const char* file : GrammarFileNames) {
        std::string whole = read_file(fs::path(kSmallGrammar) / file);
        const std::size_t lengths[] = {0, 1, whole.size() / 3, whole.size() / 2, whole.size() - 1};
        ASSERT_EQ(cuts.count(file), 1u) << file;
        for (std::size_t k = 0; k < 5; ++k) {
            SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(lengths[k]));
            DamagedGrammar grammar(file, whole.substr(0, lengths[k]));
            std::vector<std::string> messages = grammar.load();
            const auto& [first, count] = cuts.at(file)[k];
            EXPECT_EQ(messages.empty() ? "" : messages.front(), first);
            EXPECT_EQ(messages.size(), count);
            expect_grammar_messages(messages, grammar.all_bytes);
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
        expect_grammar_messages(messages, grammar.all_bytes);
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
            expect_grammar_messages(grammar.load(), grammar.all_bytes);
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
