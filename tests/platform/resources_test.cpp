// The compiled-in resources: every string of the script loads by its id,
// LoadString bounds its copy, and the numbered strings the program's lower
// layers show are there with their texts.
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {
// A reading of the script's STRINGTABLE of its own, independent of the
// compiler: one `id, "text"` a line, with the escapes the script uses.
std::map<int, std::string> script_strings()
{
    // A file that cannot be opened makes the first getline fail, and the map comes back empty; the
    // size check in the test below catches that.
    std::ifstream in(VORLAN_SOURCE_DIR "/resources/vorlan.rc");
    std::map<int, std::string> strings;
    std::string line;
    bool inside = false;
    // The greedy (.*) runs to the last quote on the line, so quotes inside the text are kept. The
    // pattern itself contains )", which would end a plain raw string, hence the re delimiter.
    const std::regex entry(R"re(^\s*(\d+)\s*,\s*"(.*)"\s*$)re");
    while (std::getline(in, line)) {
        // STRINGTABLE has to start in the first column and END has to be the whole line for the
        // table to be entered and left.
        if (line.find("STRINGTABLE") == 0)
            inside = true;
        else if (inside && line == "END")
            inside = false;
        std::smatch m;
        if (!inside || !std::regex_match(line, m, entry))
            continue;
        std::string text;
        const std::string raw = m[2];
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                text += raw[i];
                continue;
            }
            const char c = raw[++i];
            // Exactly two hex digits are taken: for \x93q the value is 0x93, i moves on to the 3
            // and the loop's own step reaches q. The casts matter because isxdigit is undefined
            // for negative char values.
            if (c == 'x' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                text += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                i += 2;
                continue;
            }
            text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        strings[std::stoi(m[1])] = text;
    }
    return strings;
}

TEST(Resources, EveryStringOfTheScriptLoadsByItsId)
{
    const auto strings = script_strings();
    // Without this an unread script would let the loop below pass with nothing compared.
    ASSERT_GT(strings.size(), 60u) << "the script's string table was not found or not read";
    for (const auto& [id, text] : strings) {
        SCOPED_TRACE(id);
        // Has to be larger than the longest string, or the returned length would fall short.
        char buffer[512];
        EXPECT_EQ(LoadString(nullptr, static_cast<UINT>(id), buffer, sizeof buffer),
                  static_cast<int>(text.size()));
        EXPECT_EQ(std::string(buffer), text);
    }
    // And nothing else: the compiled table holds exactly the script's strings.
    std::vector<int> ids;
    for (const auto& entry : strings)
        ids.push_back(entry.first);
    // The vectors compare in order, and the map yields its ids ascending, so ResourceIds must do
    // so too.
    EXPECT_EQ(platform::ResourceIds(platform::ResourceType::String), ids);
}

TEST(Resources, StringsTheLowerLayersShowHaveTheirTexts)
{
    // Spelled out here because the test above only compares the compiled strings with the script
    // and would follow a changed text. The trailing space of 503 counts.
    const struct {
        UINT id;
        const char* text;
    } cases[] = {
        {287, "Suspected ID \"%s\" too long."},
        {296, "Deleting font, referrals = %d."},
        {299, "Corpus not found!\n\nEither the corpus has not been installed properly\nor VORLAN was run "
              "incorrectly."},
        {300, "brown"},
        {311, "olive"},
        {500, "Corpus index file %s not found."},
        {502, "Out of memory during QTF search.\n\nMake your QTF more specialised and try again."},
        {503, "Reference \"%s\" not recognised in "},
        {5206, "Stop &QTF Search\nStop!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[200];
        LoadString(nullptr, c.id, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(Resources, LoadStringCopiesWithinTheBufferAndGivesZeroForMissingIds)
{
    char buffer[6] = "xxxxx";
    // A size of 4 leaves room for three characters and the terminator, so "brown" is cut to "bro".
    EXPECT_EQ(LoadString(nullptr, 300, buffer, 4), 3);
    EXPECT_STREQ(buffer, "bro");
    EXPECT_EQ(LoadString(nullptr, 300, buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    // Refilled because the buffer is already empty, and the next check would otherwise prove
    // nothing.
    std::strcpy(buffer, "xxxxx");
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The low 16 bits of this id are 300, so cutting it to a WORD would wrongly find "brown".
    EXPECT_EQ(LoadString(nullptr, 0x10000 + 300, buffer, sizeof buffer), 0);
    EXPECT_EQ(LoadString(nullptr, 300, nullptr, 10), 0);
    EXPECT_EQ(platform::LoadStringResource(301), std::optional<std::string>("blue-green"));
    EXPECT_EQ(platform::LoadStringResource(1), std::nullopt);
}
} // namespace
