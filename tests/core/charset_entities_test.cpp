// Tests of entity references: the entity table, decoding in its three modes,
// the bytes of entity values and the accent-free spelling of keys.
#include "charset_test_support.h"
#include "core/charset.h"
#include "core/charset_entities.h"
#include "core/pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using charset_test::Bytes;

namespace {

// Fills a table double with a few entities before each test; the code under test reaches it
// without being passed it. A value in digits stands for that byte, while a value such as n5 names
// entity number 5, which decodes to the escape byte 27 and a code byte. The helper decode runs one
// text through DecodeEntities and turns the outcome into a string to compare.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        add("eacute", "233", "accent", "e", 2);
        add("Eacute", "201", "Accent", "E", 2);
        add("oelig", "156", "accent", "ligature", 2);
        add("AElig", "198", "Accent", "ligature", 2);
        add("aelig", "230", "accent", "ligature", 2);
        add("ast", "42", "punctuation", nullptr, 1);
        add("quest", "63", "punctuation", nullptr, 1);
        add("lcub", "123", "punctuation", nullptr, 1);
        add("mdash", "151", "punctuation", "dash", 2);
        add("Alpha", "n0", "A", "greek", 3);
        add("Epsilon", "n4", "E", "greek", 3);
        add("Phi", "n5", "F", "greek", 3);
        add("Gamma", "n6", "G", "greek", 3);
        add("semi", "n57", "x", "math", 2);
        add("cedilla", "184", "accent", nullptr, 1); // one alias only: never resolved
    }
    // The set lookup outlives the fixture, so it is cleared here even if a test stops before its
    // own reset.
    void TearDown() override { SetPredefSetLookup(nullptr); }
    // The count n decides how many aliases the row gets, and a2 is read only from 2 up. Rows with
    // a null a2 must keep n at 1, since a std::string cannot be built from null.
    void add(const char* name, const char* value, const char* a1, const char* a2, int n)
    {
        std::vector<std::string> aliases;
        if (n >= 1)
            aliases.push_back(a1);
        if (n >= 2)
            aliases.push_back(a2);
        for (int i = 2; i < n; ++i)
            aliases.push_back("more");
        table_.add(name, value, aliases);
    }
    charset_test::EntityTableDouble table_;
    // The decoded text, or "(none)" when nothing was replaced.
    static std::string decode(const std::string& text, int mode)
    {
        // The non-null start value shows that DecodeEntities itself sets the pointer to null when
        // it replaces nothing.
        char* out = reinterpret_cast<char*>(1);
        DecodeEntities(text.c_str(), &out, mode);
        if (!out)
            return "(none)";
        std::string result = out;
        FreeBlock(out);
        return result;
    }
};

TEST_F(EntityTest, LookupsGoToTheInstalledTableAndBack)
{
    EXPECT_EQ(decode("&eacute;", 0), Bytes({233}));
    EXPECT_EQ(decode("&Eacute;", 0), Bytes({201})) << "the exact name comes first";
    EXPECT_EQ(decode("&EACUTE;", 0), Bytes({233})) << "then the first ignoring case";
    {
        // While this second table lives it takes over the lookups, and being empty it finds
        // nothing. When it goes at the closing brace, the fixture's table must answer again.
        charset_test::EntityTableDouble empty;
        EXPECT_EQ(decode("&eacute;", 0), "(none)");
    }
    EXPECT_EQ(decode("&eacute;", 0), Bytes({233}));
    // The second byte of the pair is 244. The cast keeps it from turning negative where char is
    // signed, and 244 + 255 = 499 is the code that leads back to entity 6.
    EXPECT_EQ(EntityNumberOfCode(static_cast<unsigned char>(decode("&Gamma;", 0)[1]) + 255u), 6);
}

TEST_F(EntityTest, DecodingReplacesKnownReferences)
{
    // A code byte is usually the entity number plus 2, so 5 gives 7, but 6 would give the web mark
    // 8 and gets 244 instead. Pattern mode puts a caret before *, ? and {. The mark <l-text>
    // becomes 151, 27, 254 and loses its text, and <l> becomes a hyphen and the same pair. A >
    // right after byte 27 belongs to a pair and does not close the mark.
    struct Case {
        const char* what;
        std::string text;
        int mode;
        std::string result;
    } cases[] = {
        {"byte value", "caf&eacute;", 0, Bytes({'c', 'a', 'f', 233})},
        {"entity number 5", "&Phi;", 0, Bytes({27, 7})},
        {"entity number 0", "x&Alpha;y", 0, Bytes({'x', 27, 2, 'y'})},
        {"entity 6 avoids the web mark", "&Gamma;", 0, Bytes({27, 244})},
        {"entity 57 has a semicolon byte", "&semi;&semi;", 0, Bytes({27, 59, 27, 59})},
        {"ligature", "&oelig;", 0, Bytes({156, 27, 253})},
        {"ligature in a word", "C&aelig;sar", 0, Bytes({'C', 230, 27, 253, 's', 'a', 'r'})},
        {"name ignoring case", "&EACUTE;", 0, Bytes({233})},
        {"asterisk", "&ast;", 0, "*"},
        {"asterisk in a pattern", "&ast;", DecodePatternMode, "^*"},
        {"question mark in a pattern", "&quest;", DecodePatternMode, "^?"},
        {"brace in a pattern", "&lcub;", DecodePatternMode, "^{"},
        {"a letter in a pattern", "&eacute;", DecodePatternMode, Bytes({233})},
        {"unknown name", "&nosuch;", 0, "(none)"},
        {"unknown and known", "&nosuch;&eacute;", 0, Bytes({'&', 'n', 'o', 's', 'u', 'c', 'h', ';', 233})},
        {"no semicolon", "AT&T", 0, "(none)"},
        {"empty name", "&;", 0, "(none)"},
        {"two ampersands", "&&eacute;", 0, Bytes({'&', 233})},
        {"ampersand as a code byte", Bytes({27, '&', 'e', 'a', 'c', 'u', 't', 'e', ';'}), 0, "(none)"},
        {"nothing to do", "plain", 0, "(none)"},
        {"break mark", "well<l->known", DecodeLineBreaks,
         Bytes({'w', 'e', 'l', 'l', 151, 27, 254, 'k', 'n', 'o', 'w', 'n'})},
        {"break mark with text", "a<l-dash>b", DecodeLineBreaks, Bytes({'a', 151, 27, 254, 'b'})},
        {"hyphen break", "a<l>b", DecodeLineBreaks, Bytes({'a', '-', 27, 254, 'b'})},
        {"break marks need the mode", "a<l>b", 0, "(none)"},
        {"unclosed break mark", "a<l-b", DecodeLineBreaks, "(none)"},
        {"break mark closed after a pair", Bytes({'a', '<', 'l', '-', 27, '>', 'x', '>', 'b'}),
         DecodeLineBreaks, Bytes({'a', 151, 27, 254, 'b'})},
        {"break mark with a lone escape", Bytes({'a', '<', 'l', '-', 27}), DecodeLineBreaks, "(none)"},
        {"other tag", "a<lx>b", DecodeLineBreaks, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.text, c.mode), c.result);
    }
    char* out = reinterpret_cast<char*>(1);
    DecodeEntities(nullptr, &out, 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(EntityTest, LigatureDecodesToItsByteAndMarkAndShowsAsOneCharacter)
{
    std::string text = decode("&oelig;", 0);
    ASSERT_EQ(text, Bytes({156, 27, 253}));
    // Byte 156 is one code and the pair 27, 253 is another, so three bytes give two codes, of
    // which the mark is not shown.
    int codes = 0;
    EXPECT_EQ(DisplayLengthOwn(text.c_str(), &codes), 1);
    EXPECT_EQ(codes, 2);
}

// Also answers to Gamma, which the entity table holds too, so the test can tell which of the two
// is asked first. Zero means no such set.
int vowel_set(const char* name)
{
    return std::strcmp(name, "vowel") == 0 ? 'v' : std::strcmp(name, "Gamma") == 0 ? 'g' : 0;
}

TEST_F(EntityTest, PatternModeTurnsPredefinedSetNamesIntoTheirKeys)
{
    EXPECT_EQ(decode("&vowel;", DecodePatternMode), "(none)") << "no set lookup installed";
    // The setter returns the lookup it replaces: null here, vowel_set at the end.
    EXPECT_EQ(SetPredefSetLookup(vowel_set), nullptr);
    EXPECT_EQ(decode("b&vowel;d", DecodePatternMode), "b^vd");
    EXPECT_EQ(decode("b&vowel;d", 0), "(none)") << "sets only in patterns";
    EXPECT_EQ(decode("&Gamma;", DecodePatternMode), Bytes({27, 244})) << "an entity comes first";
    EXPECT_EQ(SetPredefSetLookup(nullptr), vowel_set);
}

TEST_F(EntityTest, EncodingWritesOnlyValuesThatCanStandInText)
{
    // The last number with a code is 241, whose byte is 241 + 2 = 243. The value 27 is refused
    // because it is the escape byte, and 12x because the digits must fill the whole value.
    struct Case {
        const char* value;
        bool pattern;
        std::string bytes;
    } cases[] = {
        {"233", false, Bytes({233})},
        {"n5", false, Bytes({27, 7})},
        {"n241", false, Bytes({27, 243})},
        {"156", false, Bytes({156, 27, 253})},
        {"140", true, Bytes({140, 27, 253})},
        {"42", true, "^*"},
        {"42", false, "*"},
        {"n242", false, ""}, // beyond the entities that have a code
        {"n", false, ""},
        {"nx", false, ""},
        {"0", false, ""},
        {"27", false, ""},
        {"256", false, ""},
        {"12x", false, ""},
        {"-65", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        char out[8] = {};
        char* end = EncodeEntityCode(out, c.value, c.pattern);
        // The length comes from the returned pointer, not from a terminator. A refused value
        // writes nothing, so end equals out and the string is empty.
        EXPECT_EQ(std::string(out, end), c.bytes);
    }
}

TEST_F(EntityTest, AccentEntitiesResolveToTheirLetters)
{
    // The letters come from the reference, not from the table: &EACUTE; finds the row eacute,
    // whose alias is e, yet gives E. A ligature keeps two letters, so oelig gives oe. Gamma has no
    // accent alias and stays as written.
    struct Case {
        const char* text;
        const char* result;
        bool changed;
    } cases[] = {
        {"caf&eacute;", "cafe", true},
        {"&Eacute;t&eacute;", "Ete", true},
        {"&oelig;uvre", "oeuvre", true},
        {"&AElig;", "AE", true},
        {"&EACUTE;", "E", true}, // the letters as the reference writes them
        {"&Gamma; &cedilla; &nosuch; AT&T", "&Gamma; &cedilla; &nosuch; AT&T", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails.
        bool changed = !c.changed;
        EXPECT_STREQ(ResolveAccentEntities(c.text, &changed), c.result);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(EntityTest, AccentResolutionStopsAt255CharactersAndNeverHalvesAPair)
{
    // After 254 characters one place is left, but the pair needs two, so the copy ends there. The
    // letter of the reference behind it must not slip into the free place.
    std::string long_text(254, 'x');
    long_text += Bytes({27, 7});
    long_text += "&eacute;";
    char* result = ResolveAccentEntities(long_text.c_str(), nullptr);
    EXPECT_EQ(std::strlen(result), 254u);

    // Here 253 + 2 = 255 meets the limit exactly, so the pair stays whole and yz is cut.
    std::string fits(253, 'x');
    fits += Bytes({27, 7});
    fits += "yz";
    EXPECT_EQ(std::string(ResolveAccentEntities(fits.c_str(), nullptr)), fits.substr(0, 255));
}

TEST(EntityGrammarTest, EveryEntityOfTheGrammarDecodesToACodeThatLeadsBackToIt)
{
    std::vector<charset_test::EntityLine> lines =
        charset_test::ReadEntityFile(charset_test::GrammarEntityFile());
    ASSERT_EQ(lines.size(), 240u) << charset_test::GrammarEntityFile();
    charset_test::EntityTableDouble table;
    std::vector<int> numbers = table.add_numbered(lines);
    int non_byte = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].name);
        std::string reference = "&" + lines[i].name + ";";
        char* decoded = nullptr;
        DecodeEntities(reference.c_str(), &decoded, 0);
        ASSERT_NE(decoded, nullptr);
        auto* bytes = reinterpret_cast<unsigned char*>(decoded);
        // A negative number marks a line whose value is a plain byte. Only the first decoded byte
        // is compared, because a ligature's byte is followed by its mark.
        if (numbers[i] < 0) {
            EXPECT_EQ(bytes[0], std::stoi(lines[i].value));
        } else {
            ++non_byte;
            ASSERT_EQ(std::strlen(decoded), 2u);
            EXPECT_EQ(bytes[0], 27);
            EXPECT_FALSE(IsReservedCodeByte(bytes[1]));
            EXPECT_EQ(EntityNumberOfCode(bytes[1] + 255u), numbers[i]);
        }
        FreeBlock(decoded);
    }
    EXPECT_EQ(non_byte, 125);
}

} // namespace
