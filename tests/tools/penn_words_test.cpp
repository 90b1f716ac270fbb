// Words of Penn-style trees into our words: Windows-1252 bytes, entities of
// the grammar for characters outside it, replacements counted, and an "&"
// that would start an entity reference escaped.
#include "tools/penn_convert/windows_1252.h"
#include "tools/penn_convert/word_text.h"
#include "tools/penn_test_support.h"

namespace {

TEST(PennWords, CharactersBecomeBytesEntitiesOrCountedReplacements)
{
    const penn::MapTable& table = SampleTable();
    struct Row {
        const char* name;
        const char* token;   // UTF-8
        const char* written; // Windows-1252
    };
    // Some literals are split because a hex escape takes in all hex digits that follow: without
    // the break, the "5" after \x92 or the "d" after \xB3 would become part of the escape. In the
    // replacement row the first and last letters change to L and z, while the accented o has a
    // byte, F3, and keeps it.
    const Row rows[] = {
        {"ASCII stays", "mice", "mice"},
        {"a Latin-1 letter is its byte", "caf\xC3\xA9", "caf\xE9"},
        {"a typographic quote is its byte", "\xE2\x80\x99s", "\x92s"},
        {"an en dash is its byte", "\xE2\x80\x93", "\x96"},
        {"a Greek letter is an entity", "\xCE\xB1-actin", "&alpha;-actin"},
        {"a capital Greek letter too", "\xCE\x94G", "&Delta;G"},
        {"the minus sign and the prime",
         "\xE2\x88\x92"
         "5\xE2\x80\xB2",
         "&minus;5&prime;"},
        {"the double dagger must not be a byte", "\xE2\x80\xA1", "&Dagger;"},
        {"y with diaeresis neither", "\xC3\xBF", "&yuml;"},
        {"a letter without an entity is replaced",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "L\xF3"
         "dz"},
        {"a hair space is dropped", "Xpd\xE2\x80\x8ATTD", "XpdTTD"},
        {"a character without a replacement is the unknown mark", "\xE6\xBC\xA2", "?"},
        {"the bracket tokens are brackets", "-LRB-", "("},
        {"a plain ampersand stays", "AT&T", "AT&T"},
        {"an ampersand before a name and ; is escaped", "&amp;", "&amp;amp;"},
        {"bytes that are no UTF-8 are Windows-1252", "caf\xE9", "caf\xE9"},
        {"a word made only of dropped characters is the unknown mark", "\xE2\x80\x8A", "?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new encoder for each row, so no row depends on what was encoded before it.
        penn::WordEncoder encoder(table);
        EXPECT_EQ(encoder.Encode(row.token), row.written);
    }
}

TEST(PennWords, UsesAreCountedByCharacter)
{
    penn::WordEncoder encoder(SampleTable());
    encoder.Encode("\xCE\xB1\xCE\xB1");     // alpha twice
    encoder.Encode("\xC5\x82\xE6\xBC\xA2"); // l-stroke, a CJK character
    encoder.Encode("caf\xE9");              // a byte that is no UTF-8
    const auto& uses = encoder.Uses();
    // Three entries only: alpha, the l with stroke and the CJK character. The stray byte E9 is not
    // listed here but counted by ForeignBytes, and the two characters that have no entity make up
    // WithoutEntity.
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses.at(0x3B1).way, penn::WordEncoder::Way::Entity);
    EXPECT_EQ(uses.at(0x3B1).count, 2u);
    EXPECT_EQ(uses.at(0x142).way, penn::WordEncoder::Way::Replaced);
    EXPECT_EQ(uses.at(0x142).text, "l");
    EXPECT_EQ(uses.at(0x6F22).way, penn::WordEncoder::Way::Unknown);
    EXPECT_EQ(encoder.WithoutEntity(), 2u);
    EXPECT_EQ(encoder.ForeignBytes(), 1u);
}

TEST(PennWords, EveryWindows1252CharacterRoundTrips)
{
    for (int byte = 0x20; byte < 0x100; ++byte) {
        SCOPED_TRACE(byte);
        const char32_t c = penn::Windows1252Character(static_cast<unsigned char>(byte));
        // Some bytes, such as 0x81, have no character in Windows-1252 and give 0. The character
        // with the same number, here U+0081, must then have no byte either, so the mapping cannot
        // slip through as an identity. 0x7F does have a character but is refused on the way back.
        if (byte == 0x7F || c == 0) {
            EXPECT_EQ(penn::Windows1252Byte(c == 0 ? static_cast<char32_t>(byte) : c), -1);
            continue;
        }
        EXPECT_EQ(penn::Windows1252Byte(c), byte);
    }
    // Control characters below the blank have no byte, even though their numbers would fit in one.
    EXPECT_EQ(penn::Windows1252Byte(U'\t'), -1);
    EXPECT_EQ(penn::Windows1252Byte(0x3B1), -1);
}

TEST(PennWords, MalformedUtf8IsTakenByteByByte)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<long> decoded;
    };
    // Each byte that cannot be decoded gives its own -1. C0 AF would be a slash in two bytes where
    // one is enough, ED A0 80 would be the surrogate D800, and F4 90 80 80 would be 0x110000, one
    // past the last character 0x10FFFF.
    const Row rows[] = {
        {"a lone continuation byte", "\x80", {-1}},
        {"an overlong slash", "\xC0\xAF", {-1, -1}},
        {"a surrogate", "\xED\xA0\x80", {-1, -1, -1}},
        {"a cut sequence", "\xE2\x82", {-1, -1}},
        {"past the last character", "\xF4\x90\x80\x80", {-1, -1, -1, -1}},
        {"the last character", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<long> decoded;
        std::size_t i = 0;
        // DecodeUtf8 moves the index on itself, so the loop ends only if it takes at least one
        // byte on each call, malformed or not.
        while (i < row.bytes.size())
            decoded.push_back(penn::DecodeUtf8(row.bytes, i));
        EXPECT_EQ(decoded, row.decoded);
    }
}

} // namespace
